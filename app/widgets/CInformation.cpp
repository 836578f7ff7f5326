#include "CInformation.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CInitLanguage.h"

namespace {

// The message as the label shows it: a word wider than the label (a file's name, a path) gets a break
// opportunity, a zero-width space, after each "_", "/", "-" and ".", and a part still too wide after each
// character, so that it wraps at the label's edge instead of being cut there. Other words stay as they are.
QString WithBreaksInWideWords(const QString& text, const QFontMetrics& metrics, int width)
{
    const QChar breakHere(0x200B);
    const auto wide = [&](const QString& part) { return metrics.horizontalAdvance(part) > width; };
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words) {
            if (!wide(word))
                continue;
            QString broken;
            QString part;
            for (const QChar c : word) {
                part += c;
                if (QStringLiteral("_/-.").contains(c)) {
                    broken += part + breakHere;
                    part.clear();
                }
            }
            broken += part;
            QStringList parts = broken.split(breakHere);
            for (QString& p : parts)
                if (wide(p)) {
                    QString chars;
                    for (qsizetype i = 0; i < p.size(); ++i) {
                        chars += p[i];
                        // A surrogate pair is one character.
                        if (i + 1 < p.size() && !p[i + 1].isLowSurrogate())
                            chars += breakHere;
                    }
                    p = chars;
                }
            word = parts.join(breakHere);
        }
        line = words.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

CInformation::CInformation(QWidget* parent) : CTitleDialog(parent, true)
{
    // The form: its children sit at fixed places in the central widget.
    QWidget* central = addInnerForm(QSize(311, 131));
    central->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_text = new QLabel(central);
    m_text->setObjectName(QStringLiteral("labtext"));
    m_text->setGeometry(60, 20, 231, 81);
    m_text->setMinimumSize(0, 0);
    m_text->setMaximumWidth(300);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setOpenExternalLinks(false);

    m_icon = new QLabel(central);
    m_icon->setObjectName(QStringLiteral("labpix"));
    m_icon->setGeometry(20, 40, 34, 30);
    m_icon->setFixedSize(34, 30);

    auto* row = m_buttonRow = new QWidget(central);
    row->setObjectName(QStringLiteral("layoutWidget"));
    row->setGeometry(0, 100, 311, 25);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setObjectName(QStringLiteral("horizontalLayout"));
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_ok = new QPushButton(row);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setFixedSize(75, 23);
    rowLayout->addWidget(m_ok);
    m_cancel = new QPushButton(row);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setMinimumSize(75, 23);
    rowLayout->addWidget(m_cancel);

    setTitle(Translate("MyCtrl.Informasion"));
    m_text->setWordWrap(true);
    setIcon(Icon::Warning);
    m_ok->setText(Translate("MyCtrl.OK"));
    m_cancel->setText(Translate("MyCtrl.Cancel"));
    m_cancel->hide();

    connect(m_ok, &QPushButton::clicked, this, &CInformation::btnOk_click);
    connect(m_cancel, &QPushButton::clicked, this, &CInformation::btnCancel_click);
    resize(325, 169);
}

CInformation::~CInformation() = default;

void CInformation::setText(const QString& text)
{
    m_message = text;
    m_text->setText(text);
}

void CInformation::showEvent(QShowEvent* event)
{
    // The style sheet's font is in place by now: the label's height for its width is the one painted,
    // and the words too wide for it are the ones measured in that font.
    m_text->ensurePolished();
    m_text->setText(WithBreaksInWideWords(m_message, m_text->fontMetrics(), m_text->width()));
    const int extra = m_growsToText ? m_text->heightForWidth(m_text->width()) - m_text->height() : 0;
    if (extra > 0) {
        m_text->resize(m_text->width(), m_text->height() + extra);
        m_buttonRow->move(m_buttonRow->x(), m_buttonRow->y() + extra);
        resize(width(), height() + extra);
    }
    CTitleDialog::showEvent(event);
}

void CInformation::showCancel(bool show)
{
    m_cancel->setVisible(show);
}

void CInformation::setIcon(Icon icon)
{
    m_iconKind = icon;
    // A missing picture leaves the label empty.
    const QPixmap picture(CAppContext::GetInstance()->strSkinPath +
                          (icon == Icon::Information ? QStringLiteral("/TabImages/Information.png")
                                                     : QStringLiteral("/Common/Warning_tip.png")));
    m_icon->clear();
    if (!picture.isNull())
        m_icon->setPixmap(picture.scaled(m_icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CInformation::btnOk_click()
{
    accept();
}

void CInformation::btnCancel_click()
{
    reject();
}

void ShowNotice(const QString& text)
{
    auto* notice = new CInformation;
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setModal(true);
    notice->setText(text);
    notice->show();
}
