#include "CTitleBar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <algorithm>

#include "BackupState.h"
#include "CAboutDialog.h"
#include "CAction.h"
#include "CAlarmEventDialog.h"
#include "CAppContext.h"
#include "CGuiCenter.h"
#include "CHintDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPUandRAM.h"
#include "CPageTabs.h"
#include "PageTabRules.h"
#include "SafeFile.h"
#include "TabWindowRules.h"
#include "UserRights.h"

namespace {

constexpr int kCountCheckMs = 1000; // the unhandled-alarm count is repainted within a second

const QImage& Picture(TitlePicture p)
{
    return CAppContext::GetInstance()->GetTabImage(p);
}

// The tab widget's top-left corner widget: the tab widget places its tab bar after the corner
// widget's size hint, so this keeps the left cap's width free. It paints nothing and lets the mouse
// through to the title bar under it.
class CapSpace : public QWidget {
public:
    explicit CapSpace(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("titleCapSpace"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // Read at every layout, so pictures loaded later still count.
    QSize sizeHint() const override { return QSize(std::max(1, Picture(kPicTitle).width()), 1); }
};

QString Tr(const char* key)
{
    return CInitLanguage::GetInstance()->Translate(key);
}

// The "+" and tab-list pictures keep their own size, centred in the full height of their area (the
// light skin's bar is twice their height; stretched, the "+" became a line).
void DrawUpright(QPainter& p, const QRect& area, const QImage& picture)
{
    QRect r(QPoint(0, 0), picture.size());
    r.moveCenter(area.center());
    r.moveLeft(area.left());
    p.drawImage(r.topLeft(), picture);
}

} // namespace

CTitleBar::CTitleBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("titleBar"));
    setMouseTracking(true);
    if (parent)
        parent->installEventFilter(this);
    m_paintedCount = CAppContext::GetInstance()->nEventCount[1];
    m_countTimer = startTimer(kCountCheckMs);
    FollowParent();
}

CTitleBar::~CTitleBar() = default;

void CTitleBar::SetTabWidget(QTabWidget* tabs)
{
    if (m_tabs)
        m_tabs->tabBar()->removeEventFilter(this);
    m_tabs = tabs;
    if (!tabs)
        return;
    tabs->tabBar()->installEventFilter(this);
    // The tab bar starts after the left cap.
    delete m_capSpace.data();
    m_capSpace = new CapSpace(tabs);
    tabs->setCornerWidget(m_capSpace, Qt::TopLeftCorner);
    FollowParent();
    update();
}

void CTitleBar::SetShownTabCount(int shown)
{
    m_shownTabs = shown;
    update();
}

void CTitleBar::SetClockLabel(QWidget* clock)
{
    m_clock = clock;
    // The clock's box reaches into the window buttons' lowest rows; clicks there belong to them.
    if (clock)
        clock->setAttribute(Qt::WA_TransparentForMouseEvents);
    FollowParent();
}

void CTitleBar::SetLoadPopup(CPUandRAM* popup)
{
    m_loadPopup = popup;
    if (!popup)
        return;
    connect(popup, &CPUandRAM::sig_red, this, &CTitleBar::slo_red);
    connect(popup, &CPUandRAM::sig_normal, this, &CTitleBar::slo_normal);
    connect(popup, &CPUandRAM::sig_full, this, &CTitleBar::slot_full);
}

int CTitleBar::TabCount() const
{
    return m_tabs ? m_tabs->count() : 0;
}

TitleBarLayout CTitleBar::Layout() const
{
    const CAppContext* ctx = CAppContext::GetInstance();
    TitleBarState s;
    for (int i = 0; i < kTitlePictures; ++i)
        s.pictures[i] = ctx->GetTabImage(i).size();
    s.width = width();
    if (m_tabs) {
        s.barWidth = m_tabs->tabBar()->width();
        s.barHeight = m_tabs->tabBar()->height();
    } else {
        s.barHeight = height();
    }
    s.buttonTop = ctx->nTabTop;
    s.skinStyle = ctx->nSkinType;
    s.tabListShown = m_shownTabs < TabCount();
    s.maximized = ctx->bMainMaximized;
    return TitleBarLayout(s);
}

void CTitleBar::FollowParent()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // Every button lies whole on the bar even when the tab bar is lower than the buttons reach;
    // below the tab bar the bar paints nothing, so the page shows through.
    setGeometry(0, 0, parent->width(), std::max(1, Layout().Height()));
    StackUnderTabBar();
    update();
    if (m_clock) {
        m_clock->setGeometry(Layout().ClockGeometry());
        m_clock->show();
        m_clock->raise();
    }
}

void CTitleBar::StackUnderTabBar()
{
    // Above the pages, so that no page covers a button, and under the tab bar and its corner.
    if (m_tabs)
        stackUnder(m_tabs->tabBar());
    else
        lower();
}

bool CTitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
            FollowParent();
            FollowWindowWithPopup();
            break;
        case QEvent::Move:
            FollowWindowWithPopup();
            break;
        case QEvent::Hide:
            if (m_loadPopup)
                m_loadPopup->hide();
            break;
        case QEvent::WindowStateChange:
            if (m_loadPopup && window()->isMinimized())
                m_loadPopup->hide();
            break;
        default:
            break;
        }
    } else if (m_tabs && watched == m_tabs->tabBar() &&
               (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        FollowParent();
    return QWidget::eventFilter(watched, event);
}

void CTitleBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_countTimer)
        return QWidget::timerEvent(event);
    if (CAppContext::GetInstance()->nEventCount[1] != m_paintedCount)
        update();
}

void CTitleBar::paintEvent(QPaintEvent*)
{
    if (TabCount() < 1)
        return;
    const CAppContext* ctx = CAppContext::GetInstance();
    const TitleBarLayout layout = Layout();
    QPainter p(this);
    p.drawImage(layout.Area(kAreaBackground), Picture(kPicBlank));
    p.drawImage(layout.Area(kAreaLeftCap), Picture(kPicTitle));
    if (layout.Area(kAreaTabList).isValid())
        DrawUpright(p, layout.Area(kAreaTabList), Picture(kPicTabList));
    DrawUpright(p, layout.Area(kAreaNewTab), Picture(kPicAddTab));
    p.drawImage(layout.Area(kAreaBarRest), Picture(kPicBlank));
    p.drawImage(layout.Area(kAreaClose).topLeft(), Picture(kPicClose));
    p.drawImage(layout.Area(kAreaMax).topLeft(), Picture(ctx->bMainMaximized ? kPicReinstate : kPicMax));
    p.drawImage(layout.Area(kAreaMin).topLeft(), Picture(kPicMin));
    p.drawImage(layout.Area(kAreaLoad).topLeft(), Picture(m_loadRed ? kPicCpuRed : kPicCpu));
    p.drawImage(layout.Area(kAreaSetting).topLeft(), Picture(kPicSetting));
    p.drawImage(layout.Area(kAreaUser).topLeft(), Picture(kPicUser));
    const QRect count = layout.Area(kAreaAlarmCount);
    p.drawImage(count.topLeft(), Picture(kPicAlarmWarning));
    m_paintedCount = ctx->nEventCount[1];
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(10);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255));
    p.drawText(count, Qt::AlignCenter, CAlarmEventDialog::CountText(m_paintedCount));
    p.drawImage(layout.Area(kAreaAlarmSound).topLeft(),
                Picture(ctx->bAlarmVoice ? kPicAlarmVoiceOn : kPicAlarmVoiceOff));

    switch (m_hover) {
    case kBtnNewTab:
        DrawUpright(p, layout.Area(kAreaNewTab), Picture(kPicAddTabPass));
        break;
    case kBtnTabList:
        if (layout.Area(kAreaTabList).isValid())
            DrawUpright(p, layout.Area(kAreaTabList), Picture(kPicTabListPass));
        break;
    case kBtnClose:
        p.drawImage(layout.Area(kAreaClose).topLeft(), Picture(kPicClosePass));
        break;
    case kBtnMax:
        p.drawImage(layout.Area(kAreaMax).topLeft(), Picture(kPicMaxPass));
        break;
    case kBtnRestore:
        p.drawImage(layout.Area(kAreaMax).topLeft(), Picture(kPicReinstatePass));
        break;
    case kBtnMin:
        p.drawImage(layout.Area(kAreaMin).topLeft(), Picture(kPicMinPass));
        break;
    case kBtnSetting:
        p.drawImage(layout.Area(kAreaSetting).topLeft(), Picture(kPicSettingPass));
        break;
    case kBtnUser:
        p.drawImage(layout.Area(kAreaUser).topLeft(), Picture(kPicUserPass));
        break;
    default:
        break;
    }
}

void CTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_titlePressed && !CAppContext::GetInstance()->bMainMaximized) {
        // While the bar is dragged the press point stays and no hover mark changes.
        window()->move(event->globalPosition().toPoint() - m_pressPos);
        return;
    }
    m_pressPos = mapTo(window(), pos);
    int tip = kBtnNone;
    const int hover = Layout().HoverAfterMove(m_hover, pos, &tip);
    if (tip != kBtnNone)
        QTimer::singleShot(kTipDelayMs, this, [this, tip] { ShowTip(static_cast<TitleButton>(tip)); });
    if (hover != m_hover || tip != kBtnNone) {
        m_hover = hover;
        update();
    }
}

void CTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        if (pos.y() < Picture(kPicTitle).height()) {
            m_titlePressed = true;
            m_pressPos = mapTo(window(), pos);
        }
        PressButton(Layout().PressAt(pos));
    }
    QWidget::mousePressEvent(event);
}

void CTitleBar::PressButton(TitleButton button)
{
    CAppContext* ctx = CAppContext::GetInstance();
    if (button != kBtnNone)
        QToolTip::hideText();
    switch (button) {
    case kBtnTabList: {
        QMenu* menu = BuildTabListMenu();
        const int barBottom = m_tabs ? m_tabs->tabBar()->geometry().bottom() + 1 : height();
        menu->exec(Layout().TabListMenuPos(window()->pos(), barBottom));
        delete menu;
        // The menu took the release: without this the next move over the bar would drag.
        m_titlePressed = false;
        break;
    }
    case kBtnNewTab:
        if (ctx->nTabCount < kMaxOpenTabs) {
            emit sig_AddHomeTab();
            update();
        }
        break;
    case kBtnClose:
        emit sig_CloseClicked();
        // The exit question took the release (the exit was declined if we are still here).
        m_titlePressed = false;
        break;
    case kBtnMax:
    case kBtnRestore:
        ToggleMaximized();
        break;
    case kBtnMin:
        if (window()->windowState() != Qt::WindowMinimized) {
            window()->setWindowState(Qt::WindowMinimized);
            m_titlePressed = false;
            update();
        }
        break;
    case kBtnLoad:
        if (m_loadPopup) {
            ShowLoadPopup();
            m_loadPopup->setFocus();
        }
        break;
    case kBtnSetting:
        m_titlePressed = false;
        if (!UserRights::HasMenuRight(MenuRights::kSystemCfg)) {
            CInformation refusal;
            refusal.setText(Tr(UserRights::NoSystemConfigRightKey()));
            refusal.exec();
            break;
        }
        emit sig_SystemConfig();
        break;
    case kBtnUser: {
        QMenu* menu = BuildUserMenu();
        menu->exec(Layout().UserMenuPos(window()->pos()));
        delete menu;
        m_titlePressed = false;
        break;
    }
    case kBtnAlarmSound:
        ctx->bAlarmVoice = !ctx->bAlarmVoice;
        update();
        emit sig_AlarmSoundChanged(ctx->bAlarmVoice);
        break;
    case kBtnNone:
    case kBtnAlarmCount:
        break;
    }
}

void CTitleBar::ToggleMaximized()
{
    CAppContext* ctx = CAppContext::GetInstance();
    QWidget* win = window();
    if (!ctx->bMainMaximized) {
        ctx->bMainMaximized = true;
        m_normalGeometry = win->geometry();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            win->setGeometry(ctx->bMaxtype ? screen->geometry() : screen->availableGeometry());
    } else {
        ctx->bMainMaximized = false;
        win->setGeometry(m_normalGeometry);
    }
    update();
}

void CTitleBar::ShowLoadPopup()
{
    PlaceLoadPopup(true);
    m_loadPopup->show();
}

bool CTitleBar::PlaceLoadPopup(bool asked)
{
    // Beside its button in the strip's free part, at the part's right end, where it covers no
    // control of a page.
    const QRect band = StripBand();
    const QSize want = m_loadPopup->sizeHint();
    constexpr int kMinPopupHeightPx = 20; // the bars and figures stay readable
    const int height = std::min(want.height(), band.height());
    if (band.width() >= want.width() && height >= kMinPopupHeightPx) {
        m_loadPopup->setGeometry(QRect(band.right() - want.width() + 1,
                                       band.top() + (band.height() - height) / 2, want.width(), height));
        m_loadPopupInStrip = true;
        return true;
    }
    m_loadPopupInStrip = false;
    // No room in the strip (many tabs): a click opens it below its button, as a menu opens, gone at
    // the next click elsewhere. Not asked (it stood in the strip of a window that changed): none.
    if (!asked)
        return false;
    m_loadPopup->resize(want);
    int freeTo = 0;
    if (QWidget* page = m_tabs ? m_tabs->currentWidget() : nullptr; page && m_loadPopupKeepFree > 0)
        freeTo = page->mapTo(window(), QPoint(0, 0)).y() + m_loadPopupKeepFree;
    const QPoint at = Layout().LoadPopupPos(window()->pos(), m_loadPopup->width(), freeTo);
    m_loadPopup->move(
        TabWindowRules::FitInside(QRect(at, m_loadPopup->size()), TabWindowRules::AvailableAreaAt(at))
            .topLeft());
    return true;
}

void CTitleBar::FollowWindowWithPopup()
{
    // The popup is a window of its own: it stays under its button while the main window moves,
    // maximises or is restored.
    if (m_loadPopup && m_loadPopup->isVisible() && !PlaceLoadPopup(!m_loadPopupInStrip))
        m_loadPopup->hide();
}

void CTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_titlePressed = false;
    QWidget::mouseReleaseEvent(event);
}

void CTitleBar::leaveEvent(QEvent* event)
{
    if (m_hover != kBtnNone) {
        m_hover = kBtnNone;
        update();
    }
    m_titlePressed = false;
    QWidget::leaveEvent(event);
}

void CTitleBar::ShowTip(TitleButton button)
{
    // A tip comes a second after the hover: by then a press may have opened a menu or a dialog (the
    // lock screen, the configuration) that the tip must not cover.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    const QPoint cursor = QCursor::pos();
    if (Layout().TipZoneContains(button, mapFromGlobal(cursor)))
        QToolTip::showText(cursor, Tr(TitleBarLayout::TipKey(button)), this);
}

QMenu* CTitleBar::BuildTabListMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("tabListMenu"));
    m_tabListActions.clear();
    for (int i = m_shownTabs; i < TabCount(); ++i) {
        auto* action = new CAction(PageTabRules::TabText(CPageTabs::TitleOf(m_tabs, i)), menu);
        m_tabListActions.append(action);
        menu->addAction(action);
        connect(action, &QAction::triggered, this, &CTitleBar::SetTabSelectedSlot);
    }
    return menu;
}

void CTitleBar::SetTabSelectedSlot()
{
    for (int e = 0; e < m_tabListActions.size(); ++e) {
        if (m_tabListActions[e]->isTriggered()) {
            m_titlePressed = false;
            emit sig_TabListChosen(e + m_shownTabs);
            return;
        }
    }
}

QMenu* CTitleBar::BuildUserMenu()
{
    const CAppContext* ctx = CAppContext::GetInstance();
    // The icons are four-column strips: column 0 for the dark skin, 3 for the light one.
    const int column = ctx->nSkinType == 1 ? 0 : 3;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("userMenu"));
    const struct {
        const char* key;
        const char* picture;
        void (CTitleBar::*slot)();
    } entries[] = {
        {TEXT_KEY("Main.Lock screen"), "/TabImages/lock.png", &CTitleBar::slo_Lock_click},
        {TEXT_KEY("Main.Switch User"), "/TabImages/switchuser.png", &CTitleBar::slo_Switch_click},
        {TEXT_KEY("Main.Help manual"), "/TabImages/Document.png", &CTitleBar::slo_Help_click},
        {TEXT_KEY("Main.About"), "/TabImages/about.png", &CTitleBar::slo_About_click},
    };
    for (const auto& entry : entries) {
        QAction* action = menu->addAction(
            QIcon(ctx->CutPixmapColumn(ctx->strSkinPath + QLatin1String(entry.picture), 4, column)),
            Tr(entry.key));
        connect(action, &QAction::triggered, this, entry.slot);
    }
    return menu;
}

void CTitleBar::slo_Lock_click()
{
    emit sig_LockScreen();
}

void CTitleBar::slo_About_click()
{
    CAboutDialog about;
    about.resize(325, 169);
    about.exec();
}

void CTitleBar::slo_Help_click()
{
    // The manual's file name is itself a language entry, so each language can ship its own manual.
    // The key is passed through a variable: it has no group, and the English file would otherwise
    // hold only the text after its first dot.
    const QString key = QStringLiteral("Zorvik USER MANUA.pdf");
    const QString path = QDir::toNativeSeparators(CAppContext::GetInstance()->strSkinPath + QLatin1Char('/') +
                                                  CInitLanguage::GetInstance()->Translate(key));
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void CTitleBar::slo_Switch_click()
{
    CInformation question;
    question.setText(ProgramEndQuestion(ProgramEnd::SwitchUser));
    question.setGrowsToText(true); // the recording note takes more lines than the box holds
    question.showCancel();
    if (question.exec() == 1)
        SwitchUserConfirmed();
}

bool CTitleBar::SwitchUserConfirmed()
{
    // The program ends for the next user's login: edits the pages hold unsaved are asked about first.
    CGuiCenter::AskPagesToSave();
    const QString config = CAppContext::GetInstance()->ConfigPath();
    QString error;
    // The login dialog's own "false": anything but "true" turns automatic login off, and the next
    // start's check of Config.ini reads the value as sound.
    const bool written =
        !config.isEmpty() &&
        SafeWriteIni(
            config,
            [](QSettings& s) { s.setValue(QStringLiteral("Login/AutoLogin"), QStringLiteral("false")); },
            &error, WriteFailure::Keep);
    if (!written)
        qWarning("switch user: Config.ini not written: %s", qPrintable(error));
    emit sig_SwitchUser();
    return written;
}

void CTitleBar::slo_red()
{
    m_loadRed = true;
    update();
}

void CTitleBar::slo_normal()
{
    m_loadRed = false;
    update();
}

void CTitleBar::slot_full(bool memory)
{
    // The indicator is red and the notice says why, in the strip's free part: the strip has no room
    // for the popup beside it as well, so the popup opens on a click on the indicator only.
    if (!m_loadWarnEnabled)
        return;
    CHintDialog* notice =
        CHintDialog::Notify(window(),
                            memory ? Tr(TEXT_KEY("Main.Excessive RAM will cause program exceptions."))
                                   : Tr(TEXT_KEY("Main.Excessive CPU will cause program exceptions.")),
                            2);
    // "No longer remind" ends the warnings until the program restarts; the close button closes this
    // notice only. Each says so in its tool tip.
    notice->SetRemindTip(Tr(TEXT_KEY("Main.No more load warnings until the program restarts.")));
    notice->SetCloseTip(Tr(TEXT_KEY("Main.Close this notice: later load warnings still show.")));
    connect(notice, &CHintDialog::sig_hintbutton_click, this, &CTitleBar::slot_hintbutton_click,
            Qt::UniqueConnection);
    m_loadNotices.removeAll(QPointer<CHintDialog>());
    if (!m_loadNotices.contains(notice))
        m_loadNotices.append(notice);
}

void CTitleBar::slot_hintbutton_click()
{
    // The answer holds for this run only: nothing is kept for the next start.
    EndLoadWarnings();
}

void CTitleBar::EndLoadWarnings()
{
    m_loadWarnEnabled = false;
    if (m_loadPopup)
        m_loadPopup->hide();
    // The answer is given: every warning notice goes at once instead of staying its six seconds.
    for (const QPointer<CHintDialog>& notice : std::as_const(m_loadNotices))
        if (notice)
            notice->myClose();
    m_loadNotices.clear();
}

QRect CTitleBar::StripBand() const
{
    if (!isVisible() || window()->isMinimized() || TabCount() < 1)
        return QRect();
    constexpr int kGapPx = 4; // between the band and the buttons beside it
    const TitleBarLayout layout = Layout();
    const int left = layout.Area(kAreaBarRest).left() + kGapPx;
    const int right = layout.Area(kAreaAlarmSound).left() - kGapPx;
    const int bottom = m_tabs ? m_tabs->tabBar()->geometry().bottom() : height() - 1;
    if (right <= left || bottom <= 0)
        return QRect();
    return QRect(mapToGlobal(QPoint(left, 0)), mapToGlobal(QPoint(right - 1, bottom)));
}

QRect CTitleBar::FreeBand() const
{
    QRect band = StripBand();
    // Left of the load popup while it stands in the strip.
    if (m_loadPopup && m_loadPopup->isVisible() && m_loadPopupInStrip && band.isValid())
        band.setRight(std::min(band.right(), m_loadPopup->geometry().left() - 5));
    if (!band.isValid())
        return QRect();
    // Another window of the program over the strip (the e-map viewer, a page in a window of its
    // own): a notice resting there would float over that window, away from anything it names.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == window() || w == m_loadPopup || !w->isVisible() || qobject_cast<CHintDialog*>(w) ||
            w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
            continue;
        if (w->frameGeometry().intersects(band))
            return QRect();
    }
    return band;
}
