#include "CHintDialog.h"

#include <QDebug>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "SkinStyleSheet.h"

namespace {

const char kDarkLineFrame[] = "QFrame{background:#000000;}";
const char kDarkTextButton[] =
    "QPushButton{padding-left:10px;text-align: left;background:#000000;border-image: "
    "url();background:#000000;border:0px;}QPushButton:hover{border-image: "
    "url();color:#ffffff;}QPushButton:pressed{border-image: "
    "url();color:#ffffff;}QPushButton:disabled{border-image: url();}";
const char kLightLineFrame[] = "QFrame{background:transparent;border:1px solid #898989;border-radius:2px;}";
const char kLightTextButton[] =
    "QPushButton{padding-left:10px;text-align: left;border-image: url();border:0px solid "
    ";}QPushButton:hover{border-image: url();color:#000000;}QPushButton:pressed{border-image: "
    "url();color:#000000;}QPushButton:disabled{border-image: url();}";
// Square corners of the notice in the light skin, appended to its dialog style sheet.
const char kSquareCorners[] =
    "QFrame#background{border-bottom-left-radius:0px; border-bottom-right-radius:0px;}"
    "QFrame#titlebar{border-top-left-radius:0px; border-top-right-radius:0px;}";

} // namespace

NoticeSlide NoticeSlideFor(const QRect& screen, const QSize& notice)
{
    const int right = screen.left() + screen.width() - 1;
    const int bottom = screen.top() + screen.height() - 1;
    const int x = right - notice.width();
    return {QRect(x, bottom, notice.width(), notice.height()),
            QRect(x, bottom - notice.height(), notice.width(), notice.height())};
}

QRect NoticeArea(const QRect& fullScreen, const QRect& workArea, bool maxToScreen, bool mainMaximized)
{
    return maxToScreen && mainMaximized ? fullScreen : workArea;
}

QString NoticeFolderOf(const QString& text)
{
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? text : text.left(slash);
}

CHintDialog::CHintDialog(QWidget* parent) : CTitleDialog(parent, false)
{
    m_context = CAppContext::GetInstance();

    QWidget* central = addInnerForm(QSize(400, 300));
    central->parentWidget()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* centralLayout = new QHBoxLayout(central);
    centralLayout->setObjectName(QStringLiteral("horizontalLayout"));
    centralLayout->setContentsMargins(9, 9, 9, 9);
    auto* frame = new QFrame(central);
    frame->setObjectName(QStringLiteral("Hintframe"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    centralLayout->addWidget(frame);
    m_frame = frame;

    setTitle(Translate("MyCtrl.Hint"));
    setTitleAlignLeft();

    m_stayTimer = new QTimer(this);
    m_closeTimer = new QTimer(this);
    connect(m_stayTimer, &QTimer::timeout, this, &CHintDialog::myStay);
    connect(m_closeTimer, &QTimer::timeout, this, &CHintDialog::myClose);
    m_fade = new QPropertyAnimation(this, "windowOpacity");
    m_fade->setParent(nullptr); // owned by the notice, deleted in its destructor
    m_slide = new QPropertyAnimation(this, "geometry");
    m_slide->setParent(nullptr);

    m_stayTimer->start(kStayMs);
    m_closeTimer->start(kCloseMs);

    m_lines = new QVBoxLayout(m_frame);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_folder = QString();
}

CHintDialog::~CHintDialog()
{
    delete m_stayTimer;
    delete m_closeTimer;
    delete m_fade;
    delete m_slide;
}

void CHintDialog::addHint(const QString& text, int kind)
{
    const bool dark = m_context->nSkinType == 1;
    auto* line = new QFrame(m_frame);
    line->setStyleSheet(QLatin1String(dark ? kDarkLineFrame : kLightLineFrame));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    auto* textButton = new QPushButton(text, line);
    textButton->setToolTip(text);
    textButton->setMinimumHeight(23);
    textButton->setIcon(
        m_context->CutPixmapRow(m_context->strSkinPath + QStringLiteral("/TabImages/TextTip.png"), 3, 0));
    textButton->setStyleSheet(QLatin1String(dark ? kDarkTextButton : kLightTextButton));
    row->addWidget(textButton);

    if (kind == 1) {
        m_folder = NoticeFolderOf(text);
        auto* folderButton = new QPushButton(line);
        folderButton->setObjectName(QStringLiteral("hintFolderButton"));
        folderButton->setFixedSize(23, 23); // the picture, not stretched across the line
        folderButton->setStyleSheet(QStringLiteral("border-image: url(") + m_context->strSkinPath +
                                    QStringLiteral("/Dialog/file.png);border: 0px solid;padding:0px"));
        connect(folderButton, &QPushButton::clicked, this, &CHintDialog::filebutton_click);
        row->addWidget(folderButton);
    } else if (kind == 2) {
        auto* remindButton = new QPushButton(Translate("No longer remind"), line);
        remindButton->setObjectName(QStringLiteral("hintRemindButton"));
        remindButton->setMinimumHeight(23);
        connect(remindButton, &QPushButton::clicked, this, &CHintDialog::sig_hintbutton_click);
        row->addWidget(remindButton);
    }
    m_lines->addWidget(line);
    m_lines->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Expanding, QSizePolicy::Expanding));
}

void CHintDialog::myShow()
{
    qDebug() << "hint show";
    m_stayTimer->start(kStayMs);
    m_closeTimer->start(kCloseMs);
    adjustSize();
    show();

    QRect screenRect;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenRect = m_context->bMaxtype && m_context->bMainMaximized ? screen->geometry()
                                                                      : screen->availableGeometry();
    const NoticeSlide slide = NoticeSlideFor(screenRect, size());

    if (m_context->nSkinType == 2)
        setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/dialogsheet.qss")) + QLatin1String(kSquareCorners));

    m_slide->setDuration(kSlideMs);
    m_slide->setStartValue(slide.start);
    m_slide->setEndValue(slide.end);
    m_slide->start();
}

void CHintDialog::myStay()
{
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    m_fade->start();
}

void CHintDialog::myClose()
{
    close();
    deleteLater();
}

void CHintDialog::filebutton_click()
{
    // A local-file URL of the folder; "file:///" glued to an absolute POSIX path would name "//path".
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_folder));
}

void CHintDialog::enterEvent(QEnterEvent* event)
{
    m_stayTimer->stop();
    m_closeTimer->stop();
    m_fade->stop();
    setWindowOpacity(1.0);
    CTitleDialog::enterEvent(event);
}

void CHintDialog::leaveEvent(QEvent* event)
{
    m_stayTimer->start(kStayMs);
    m_closeTimer->start(kCloseMs);
    CTitleDialog::leaveEvent(event);
}
