#include "CHintDialog.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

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

// Room around the line of a notice that rests in the title strip.
constexpr int kStripMarginPx = 2;
// Room beside the words of a button in the strip.
constexpr int kStripButtonPaddingPx = 24;
// A band narrower than this holds no readable notice: the notice takes the corner instead.
constexpr int kMinBandWidthPx = 60;

NoticeBand& FreeBand()
{
    static NoticeBand band;
    return band;
}

// The notices that Notify may fold into.
QList<QPointer<CHintDialog>>& Foldable()
{
    static QList<QPointer<CHintDialog>> notices;
    return notices;
}

} // namespace

bool NoticeCornerIsFree(const QRect& rect, const QWidget* notice)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == notice || !w->isVisible() || qobject_cast<CHintDialog*>(w))
            continue;
        if (w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
            continue;
        if (w->frameGeometry().intersects(rect))
            return false;
    }
    return true;
}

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
    // A notice informs; it never takes the activation or the keyboard focus from the window the
    // operator works in (a click there would only give it back).
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);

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
    textButton->setProperty("fullText", text);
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

    QRect screenRect;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenRect = m_context->bMaxtype && m_context->bMainMaximized ? screen->geometry()
                                                                      : screen->availableGeometry();
    const NoticeSlide slide = NoticeSlideFor(screenRect, size());
    // The corner is the notice's place while no window of the program lies there; else it rests in
    // the title strip's free part, where it covers no control of a page.
    const QRect band = FreeBand() ? FreeBand()() : QRect();
    if (!NoticeCornerIsFree(slide.end, this) && band.width() >= kMinBandWidthPx && band.height() > 0) {
        RestInBand(band);
        show();
        return;
    }
    show();

    if (m_context->nSkinType == 2)
        setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/dialogsheet.qss")) + QLatin1String(kSquareCorners));

    m_slide->setDuration(kSlideMs);
    m_slide->setStartValue(slide.start);
    m_slide->setEndValue(slide.end);
    m_slide->start();
}

CHintDialog* CHintDialog::Notify(QWidget* parent, const QString& text, int kind, const QString& countText)
{
    const QString key = QString::number(kind) + QLatin1Char('\n') + text;
    QList<QPointer<CHintDialog>>& notices = Foldable();
    notices.removeAll(QPointer<CHintDialog>());
    for (const QPointer<CHintDialog>& shown : notices) {
        if (shown->m_foldKey == key && !shown->m_closing) {
            ++shown->m_count;
            shown->ShowCount();
            shown->RestartTimers();
            return shown;
        }
    }
    auto* notice = new CHintDialog(parent);
    notice->m_foldKey = key;
    notice->m_countText = countText;
    notice->addHint(text, kind);
    notices.append(notice);
    notice->myShow();
    return notice;
}

QList<QPushButton*> CHintDialog::textButtons() const
{
    QList<QPushButton*> texts;
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->property("fullText").isValid())
            texts << b;
    return texts;
}

void CHintDialog::SetFreeBand(NoticeBand band)
{
    FreeBand() = std::move(band);
}

void CHintDialog::RestartTimers()
{
    m_fade->stop();
    setWindowOpacity(1.0);
    // While the mouse rests on the notice its timers stay stopped; leaving starts them.
    if (underMouse())
        return;
    m_stayTimer->start(kStayMs);
    m_closeTimer->start(kCloseMs);
}

void CHintDialog::ShowCount()
{
    if (m_countText.isEmpty())
        return; // the same words again: the notice just stays
    const QList<QPushButton*> texts = textButtons();
    if (texts.isEmpty())
        return;
    QPushButton* text = texts.first();
    const QString counted = m_countText.arg(m_count);
    text->setProperty("fullText", counted);
    text->setText(counted);
    text->setToolTip(counted);
    if (m_inStrip) {
        if (const QRect band = FreeBand() ? FreeBand()() : QRect(); band.width() >= kMinBandWidthPx)
            RestInBand(band);
        return;
    }
    // In the corner the notice keeps its bottom-right corner and grows to the left.
    const QRect before =
        m_slide->state() == QAbstractAnimation::Running ? m_slide->endValue().toRect() : geometry();
    m_slide->stop();
    adjustSize();
    QRect after(QPoint(0, 0), size());
    after.moveBottomRight(before.bottomRight());
    setGeometry(after);
}

void CHintDialog::RestInBand(const QRect& band)
{
    m_inStrip = true;
    m_slide->stop();
    if (auto* title = findChild<QFrame*>(QStringLiteral("titlebar")))
        title->hide();
    if (QLayout* around = m_frame->parentWidget()->layout())
        around->setContentsMargins(kStripMarginPx, kStripMarginPx, kStripMarginPx, kStripMarginPx);
    for (int i = 0; i < m_lines->count(); ++i)
        if (QSpacerItem* spacer = m_lines->itemAt(i)->spacerItem())
            spacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Without its title bar the notice carries its close button on its first line.
    QWidget* firstLine = m_lines->count() > 0 ? m_lines->itemAt(0)->widget() : nullptr;
    if (firstLine && !firstLine->findChild<QToolButton*>(QStringLiteral("close"))) {
        auto* close = new QToolButton(firstLine);
        close->setObjectName(QStringLiteral("close")); // the dialog style sheet's close button
        close->setFixedSize(18, 18);
        connect(close, &QToolButton::clicked, this, &CHintDialog::slot_Closewindow);
        firstLine->layout()->addWidget(close);
    }
    // The remind button as wide as its words (the skin's sheet gives buttons a wide minimum).
    for (QPushButton* remind : findChildren<QPushButton*>(QStringLiteral("hintRemindButton")))
        remind->setStyleSheet(
            QStringLiteral("QPushButton{min-width:0px;padding-left:%1px;padding-right:%1px;}")
                .arg(kStripButtonPaddingPx / 2));
    // The texts give way (elided, whole in their tool tips) so that the line fits the band.
    const QList<QPushButton*> texts = textButtons();
    for (QPushButton* text : texts) {
        text->setText(text->property("fullText").toString());
        text->setMinimumWidth(0);
        text->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->activate();
    const int excess = sizeHint().width() - band.width();
    if (excess > 0) {
        for (QPushButton* text : texts) {
            const QString full = text->property("fullText").toString();
            const int natural = text->sizeHint().width();
            // The icon and the padding keep their part of the button; the words take the rest.
            const int aside = natural - text->fontMetrics().horizontalAdvance(full);
            const int room = std::max(aside, natural - excess);
            text->setText(text->fontMetrics().elidedText(full, Qt::ElideRight, room - aside));
            text->setFixedWidth(room);
        }
        layout()->activate();
    }
    adjustSize();
    const QSize fitted(std::min(width(), band.width()), std::min(height(), band.height()));
    setFixedSize(fitted);
    move(band.right() - fitted.width() + 1, band.top() + (band.height() - fitted.height()) / 2);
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
    m_closing = true;
    close();
    deleteLater();
}

void CHintDialog::slot_Closewindow()
{
    // Hidden now and destroyed by its close timer; nothing folds into it any more.
    m_closing = true;
    emit sig_closedByUser();
    CTitleDialog::slot_Closewindow();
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
