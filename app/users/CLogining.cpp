/*
 * Builds the loading splash: a centred picture row and text row between spacers on a holder dialog
 * that fills the splash, the shared login style sheet, the skin's background and a spinner that
 * starts turning at once. paintEvent stretches the background over the whole window and paints
 * "loading..." beneath the spinner in textColour, the same colour the spinner's spokes get, so
 * text and spokes always match the skin.
 */
#include "CLogining.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CLogin.h"
#include "CWaitingDialog.h"

namespace {
// The form on its parentless holder: spacers above and below, the picture row and the text row.
void BuildForm(QDialog* holder, QLabel** labGif, QLabel** labtext)
{
    // The two labels are handed back through labGif and labtext so the splash keeps them; this
    // function only gives them their size and font.
    holder->setObjectName(QStringLiteral("CLogining"));
    holder->setWindowTitle(QStringLiteral("CLogining"));
    holder->resize(754, 478);
    auto* gridLayout = new QGridLayout(holder);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    auto* centralWidget = new QWidget(holder);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    gridLayout->addWidget(centralWidget, 0, 0);
    auto* verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    // The matching 156-high expanding spacer at the bottom keeps the two rows centred vertically.
    verticalLayout->addSpacerItem(new QSpacerItem(20, 156, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    *labGif = new QLabel(centralWidget);
    (*labGif)->setObjectName(QStringLiteral("labGif"));
    (*labGif)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    (*labGif)->setMinimumSize(100, 100);
    horizontalLayout_2->addWidget(*labGif);
    horizontalLayout_2->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout_2);

    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    *labtext = new QLabel(centralWidget);
    (*labtext)->setObjectName(QStringLiteral("labtext"));
    QFont font = (*labtext)->font();
    font.setPointSize(15);
    (*labtext)->setFont(font);
    (*labtext)->setAlignment(Qt::AlignCenter);
    horizontalLayout->addWidget(*labtext);
    horizontalLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);
    verticalLayout->addSpacerItem(new QSpacerItem(20, 156, QSizePolicy::Minimum, QSizePolicy::Expanding));
}
} // namespace

CLogining::CLogining(QWidget* parent) : QDialog(parent)
{
    // The holder has no parent until addWidget puts it into the splash's layout, which then
    // deletes it with the splash.
    auto* holder = new QDialog;
    BuildForm(holder, &labGif, &labtext);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(holder);

    setStyleSheet(LoginStyleSheet());
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_background = QPixmap(CAppContext::GetInstance()->strSkinPath + QStringLiteral("/TabImages/bg.png"));
    if (!m_background.isNull())
        resize(m_background.size());

    // The spinner alone shows the waiting; the picture label stays empty.
    m_spinner = new CWaitingDialog(this);
    // Placed by absolute coordinates, outside any layout; the painted text's rectangle (320, 300,
    // 100, 30) lies under it, starting 20 pixels below its bottom edge at 280.
    m_spinner->setGeometry(320, 180, 100, 100);
    m_spinner->setShowWhenStopped(true);
    // Spokes in the text's colour, so they show on the dark skin too.
    m_spinner->setSpokeColour(textColour());
    m_spinner->startWaiting();
    // The wait cursor shows over the whole splash while it is open.
    setCursor(Qt::WaitCursor);
}

CLogining::~CLogining() = default;

QColor CLogining::textColour() const
{
    if (CAppContext::GetInstance()->nSkinType == 1)
        return QColor(220, 220, 220, 255);
    // A default QPen is black.
    return QPen().color();
}

void CLogining::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!m_background.isNull())
        painter.drawPixmap(rect(), m_background);
    painter.setPen(textColour());
    // Qt substitutes another family when the named font is not installed.
    painter.setFont(QFont(QStringLiteral("微软雅黑"), 14));
    painter.drawText(QRect(320, 300, 100, 30), Qt::AlignCenter, QStringLiteral("loading..."));
    // The painter is ended before the base class paints, so two painters are never open on the
    // widget at once.
    painter.end();
    QDialog::paintEvent(event);
}
