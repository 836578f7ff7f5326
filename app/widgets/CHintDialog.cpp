#include "CHintDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDebug>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "SkinStyleSheet.h"

namespace {

const char kDarkLineFrame[] = "QFrame{background:#000000;}";
const char kDarkTextButton[] =
    "QPushButton{padding-left:10px;text-align: left;color:#e6e6e6;background:#000000;border-image: "
    "url();border:0px;}QPushButton:hover{border-image: "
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
// Room around the lines of a notice in the corner (the form's margins).
constexpr int kCornerMarginPx = 9;
// Between the lines of a notice in the strip, which stand side by side.
constexpr int kStripLineGapPx = 8;
// Between two notices that rest side by side in the strip, or one above the other in the corner.
constexpr int kNoticeGapPx = 4;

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

// The buttons and choosers a person may be about to use: those shown in the program's windows (not
// in notices, menus or tool tips), in global coordinates, cut to what their window and parents show.
QList<QRect> ShownControls()
{
    QList<QRect> controls;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized() || qobject_cast<CHintDialog*>(window) ||
            window->windowType() == Qt::ToolTip || window->windowType() == Qt::Popup)
            continue;
        const QRect shown(window->mapToGlobal(QPoint(0, 0)), window->size());
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!(qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) ||
                w->window() != window || !w->isVisible())
                continue;
            QRect r = QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) & shown;
            for (QWidget* p = w->parentWidget(); p && p != window && !r.isEmpty(); p = p->parentWidget())
                r &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
            if (!r.isEmpty())
                controls << r;
        }
    }
    return controls;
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
    connect(m_stayTimer, &QTimer::timeout, this, [this] {
        if (!KeptUnderPointer())
            myStay();
    });
    connect(m_closeTimer, &QTimer::timeout, this, [this] {
        if (!KeptUnderPointer())
            myClose();
    });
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
    m_stayTimer->start(kStayMs);
    m_closeTimer->start(kCloseMs);
    adjustSize();

    // The corner is the notice's place while no window of the program lies there; else it rests in
    // the title strip's free part, where it covers no control of a page, when every text of it fits
    // there whole. A text the strip would cut goes to the corner all the same: a verdict or a reason
    // nobody can read tells nothing.
    if (!NoticeCornerIsFree(CornerSlide().end, this) && RestInFreeBand()) {
        show();
        return;
    }
    ShowInCorner(true);
}

QList<const CHintDialog*> CHintDialog::OtherShownNotices() const
{
    QList<const CHintDialog*> others;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const auto* other = qobject_cast<const CHintDialog*>(w);
        if (other && other != this && other->isVisible() && !other->m_closing)
            others << other;
    }
    return others;
}

QRect CHintDialog::RestingGeometry() const
{
    return m_slide->state() == QAbstractAnimation::Running ? m_slide->endValue().toRect() : geometry();
}

bool CHintDialog::RestInFreeBand()
{
    const QRect band = FreeBand() ? FreeBand()() : QRect();
    if (band.width() < kMinBandWidthPx || band.height() <= 0)
        return false;
    // The parts of the band that no other notice takes, the rightmost first: notices rest side by
    // side there, none over another.
    QList<QPair<int, int>> taken;
    for (const CHintDialog* other : OtherShownNotices()) {
        const QRect at = other->RestingGeometry();
        if (other->m_inStrip && at.intersects(band))
            taken.append({at.left() - kNoticeGapPx, at.right() + kNoticeGapPx});
    }
    std::sort(taken.begin(), taken.end());
    QList<QRect> pieces;
    int from = band.left();
    for (const auto& [left, right] : taken) {
        if (left > from)
            pieces.prepend(QRect(QPoint(from, band.top()), QPoint(left - 1, band.bottom())));
        from = std::max(from, right + 1);
    }
    if (from <= band.right())
        pieces.prepend(QRect(QPoint(from, band.top()), band.bottomRight()));
    for (const QRect& piece : std::as_const(pieces))
        if (piece.width() >= kMinBandWidthPx && RestInBand(piece))
            return true;
    return false;
}

NoticeSlide CHintDialog::CornerSlide() const
{
    QRect screenRect;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenRect = m_context->bMaxtype && m_context->bMainMaximized ? screen->geometry()
                                                                      : screen->availableGeometry();
    // Notices already in the corner keep their place: this one rises to just above the highest of
    // them, while the screen has room for it there.
    int bottom = screenRect.bottom();
    for (const CHintDialog* other : OtherShownNotices()) {
        const QRect at = other->RestingGeometry();
        if (!other->m_inStrip && at.intersects(screenRect))
            bottom = std::min(bottom, at.top() - kNoticeGapPx);
    }
    if (bottom - height() >= screenRect.top())
        screenRect.setBottom(bottom);
    // A window's buttons may lie in the corner (a dialog's Save and Cancel, a page's split and
    // full-screen buttons): the notice rises above those it would cover, in the same right-hand
    // column, while the screen has room; where every place there covers one, it takes the place
    // that covers the fewest, the lowest of them.
    const QList<QRect> controls = ShownControls();
    QRect area = screenRect;
    NoticeSlide best = NoticeSlideFor(area, size());
    int fewest = -1;
    for (;;) {
        const NoticeSlide slide = NoticeSlideFor(area, size());
        int covered = 0;
        int highest = area.bottom();
        for (const QRect& control : controls) {
            if (control.intersects(slide.end)) {
                ++covered;
                highest = std::min(highest, control.top());
            }
        }
        if (fewest < 0 || covered < fewest) {
            best = slide;
            fewest = covered;
        }
        if (covered == 0)
            break;
        const int next = highest - kNoticeGapPx;
        if (next - height() < screenRect.top())
            break;
        area.setBottom(next);
    }
    return best;
}

void CHintDialog::ShowInCorner(bool slideIn)
{
    SetStripForm(false);
    if (m_context->nSkinType == 2)
        setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/dialogsheet.qss")) + QLatin1String(kSquareCorners));
    adjustSize();
    const NoticeSlide slide = CornerSlide();
    // Placed before it is shown: a dialog shown where nobody placed it first appears over the middle
    // of its parent, there (for a moment) taking the pointer's enter and leave and a press meant for
    // the page under it.
    m_slide->stop();
    setGeometry(slideIn ? slide.start : slide.end);
    show();
    if (!slideIn)
        return;
    m_slide->setDuration(kSlideMs);
    m_slide->setStartValue(slide.start);
    m_slide->setEndValue(slide.end);
    // A press on a button while the notice slides holds the slide (eventFilter).
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->installEventFilter(this);
    m_slide->start();
}

bool CHintDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A button that slid on under the pointer between the press and the release would take no click:
    // the slide holds still from a press until the release has been handled, then goes on.
    if (event->type() == QEvent::MouseButtonPress && m_slide->state() == QAbstractAnimation::Running) {
        m_slide->pause();
    } else if (event->type() == QEvent::MouseButtonRelease &&
               m_slide->state() == QAbstractAnimation::Paused) {
        QTimer::singleShot(0, this, [this] {
            if (m_slide->state() == QAbstractAnimation::Paused)
                m_slide->resume();
        });
    }
    return CTitleDialog::eventFilter(watched, event);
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

bool CHintDialog::KeptUnderPointer()
{
    if (!isVisible() || m_closing)
        return false;
    // The pointer as the window system has it now, besides the arrival handled: on a busy machine the
    // pointer's arrival (and a click made there) may still wait among the events not yet handled when
    // the time runs out.
    if (!underMouse() && !frameGeometry().contains(QCursor::pos()))
        return false;
    // As while hovered: whole, and its time counted again from now (the leave, when it comes, starts
    // it once more; a pointer still there at the next time-out keeps it again).
    m_fade->stop();
    setWindowOpacity(1.0);
    m_stayTimer->start(kStayMs);
    m_closeTimer->start(kCloseMs);
    return true;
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
        if (RestInFreeBand())
            return;
        // The counted words no longer fit the strip whole: the corner holds them.
        ShowInCorner(false);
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

void CHintDialog::SetStripForm(bool strip)
{
    if (m_inStrip == strip)
        return;
    m_inStrip = strip;
    if (auto* title = findChild<QFrame*>(QStringLiteral("titlebar")))
        title->setVisible(!strip);
    if (QLayout* around = m_frame->parentWidget()->layout()) {
        const int margin = strip ? kStripMarginPx : kCornerMarginPx;
        around->setContentsMargins(margin, margin, margin, margin);
    }
    // In the strip the lines stand side by side: the verdict first, its reasons after it.
    m_lines->setDirection(strip ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_lines->setSpacing(strip ? kStripLineGapPx : 0);
    for (int i = 0; i < m_lines->count(); ++i) {
        if (QSpacerItem* spacer = m_lines->itemAt(i)->spacerItem()) {
            if (strip)
                spacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
            else
                spacer->changeSize(20, 40, QSizePolicy::Expanding, QSizePolicy::Expanding);
        } else if (QWidget* line = m_lines->itemAt(i)->widget()) {
            line->setVisible(true);
        }
    }
    // Without its title bar the notice carries its close button on its first line.
    QWidget* firstLine = m_lines->count() > 0 ? m_lines->itemAt(0)->widget() : nullptr;
    if (firstLine) {
        QToolButton* close = firstLine->findChild<QToolButton*>(QStringLiteral("close"));
        if (strip && !close) {
            close = new QToolButton(firstLine);
            close->setObjectName(QStringLiteral("close")); // the dialog style sheet's close button
            close->setFixedSize(18, 18);
            connect(close, &QToolButton::clicked, this, &CHintDialog::slot_Closewindow);
            firstLine->layout()->addWidget(close);
        }
        if (close)
            close->setVisible(strip);
    }
    ShowCloseTip(); // the strip's close button may be new
    // The remind button as wide as its words in the strip (the skin's sheet gives buttons a wide
    // minimum); the skin's look in the corner.
    for (QPushButton* remind : findChildren<QPushButton*>(QStringLiteral("hintRemindButton"))) {
        remind->setStyleSheet(
            strip ? QStringLiteral("QPushButton{min-width:0px;padding-left:%1px;padding-right:%1px;}")
                        .arg(kStripButtonPaddingPx / 2)
                  : QString());
    }
    // Every text whole.
    for (QPushButton* text : textButtons()) {
        text->setText(text->property("fullText").toString());
        text->setToolTip(text->property("fullText").toString());
    }
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    Relayout();
}

void CHintDialog::SetCloseTip(const QString& tip)
{
    m_closeTip = tip;
    ShowCloseTip();
}

void CHintDialog::SetRemindTip(const QString& tip)
{
    for (QPushButton* remind : findChildren<QPushButton*>(QStringLiteral("hintRemindButton")))
        remind->setToolTip(tip);
}

void CHintDialog::ShowCloseTip()
{
    // The title bar's close button (the corner form) and the first line's (the strip form).
    for (QToolButton* close : findChildren<QToolButton*>(QStringLiteral("close")))
        close->setToolTip(m_closeTip);
}

void CHintDialog::Relayout()
{
    // Every layout of the notice forgets its cached sizes, then the chain from the lines up to the
    // notice lays out again.
    for (QWidget* w : findChildren<QWidget*>())
        w->updateGeometry();
    for (QLayout* l : findChildren<QLayout*>())
        l->invalidate();
    for (QWidget* w = m_frame; w; w = w == this ? nullptr : w->parentWidget())
        if (QLayout* l = w->layout())
            l->activate();
}

bool CHintDialog::RestInBand(const QRect& band)
{
    m_slide->stop();
    // From the whole form each time: a count that grew may have changed what fits.
    SetStripForm(false);
    SetStripForm(true);
    Relayout();
    const QSize want = sizeHint();
    if (want.width() > band.width() || want.height() > band.height()) {
        // One of its texts (the verdict or a reason) or of its choices would be cut or left out: the
        // strip cannot hold this notice, which reads whole in the corner. The choices ("No longer
        // remind", the close) stay the same at every width.
        SetStripForm(false);
        return false;
    }
    adjustSize();
    const QSize fitted(std::min(width(), band.width()), std::min(height(), band.height()));
    setFixedSize(fitted);
    move(band.right() - fitted.width() + 1, band.top() + (band.height() - fitted.height()) / 2);
    return true;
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

void CHintDialog::AnswerOverModal()
{
    QWindow* own = windowHandle();
    QWindow* modal = QGuiApplication::modalWindow(); // the topmost modal window, widget or not
    if (!own || !modal || modal == own || modal->isAncestorOf(own, QWindow::IncludeTransients))
        return;
    own->setTransientParent(modal);
}

void CHintDialog::showEvent(QShowEvent* event)
{
    // Before the window is mapped: its blocking is judged and the window system told its parent.
    AnswerOverModal();
    CTitleDialog::showEvent(event);
}

bool CHintDialog::event(QEvent* event)
{
    if (event->type() == QEvent::WindowBlocked) {
        // A modal dialog opened while the notice shows: the notice stays above it, answering.
        AnswerOverModal();
        if (isVisible())
            raise();
    }
    return CTitleDialog::event(event);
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
