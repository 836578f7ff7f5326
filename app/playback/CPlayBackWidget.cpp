/*
 * The playback page: it builds the Device and Local query tabs, the video panes, the search
 * results dialog and the download list, and wires them to the playback and live services, the
 * device notifier and the playback handle. Answers and notifications from the services arrive as
 * signals and go to the windows, the page's day time line, the download list or hidden picture
 * fetches. Time and file playback start from the results dialog, the time slider or the download
 * list. Per-window state lives in CAppContext and is read or written only under LockWndStates. The
 * page itself keeps the searched day's colours (m_dayColors), each window's last failure
 * (m_failures) and the pictures being fetched (m_pictures).
 */
#include "CPlayBackWidget.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "CAppContext.h"
#include "CDownloadDialog.h"
#include "CIconButton.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPaneron.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "CPlaybackStore.h"
#include "CSeachResultsDialog.h"
#include "DataNotifier.h"
#include "LiveService.h"
#include "LocalFileRights.h"
#include "LogicMessages.h"
#include "PicturePreview.h"
#include "PlaybackPageRules.h"
#include "PlaybackService.h"
#include "PlaybackSession.h"
#include "PlaybackWndFacts.h"
#include "ProgramDir.h"
#include "ResultTexts.h"
#include "SkinStyleSheet.h"
#include "TextKey.h"

using namespace PlaybackPageRules;

namespace {

// The status that FlushDownLoadStatus passes for a failed download; the download list fails the
// row on this code.
constexpr int kStatusFailed = 4;

// Shorthands for the handle and store singletons; each call asks GetInstance again.
CPlaybackHandle* Handle()
{
    return CPlaybackHandle::GetInstance();
}

CPlaybackStore* Store()
{
    return CPlaybackStore::GetInstance();
}

} // namespace

// A function-local static, so there is one set of hooks for the whole program and every page
// shares it. An empty hook means the real message box or desktop is used.
CPlayBackWidget::Hooks& CPlayBackWidget::PageHooks()
{
    static Hooks hooks;
    return hooks;
}

// Replaces every hook at once; passing a default-constructed Hooks brings back the real message
// box and desktop.
void CPlayBackWidget::SetHooks(Hooks hooks)
{
    PageHooks() = std::move(hooks);
}

// Returns the hook's result when a message hook is set, otherwise the box's exec() result;
// slot_Messagebox activates the page when this returns 1.
int CPlayBackWidget::Message(const QString& text)
{
    if (PageHooks().message)
        return PageHooks().message(text);
    CInformation box;
    // The page's messages name files (a refused local file, a download): the box grows to show them whole.
    box.setGrowsToText(true);
    box.setText(text);
    return box.exec();
}

// m_dayColors holds one colour per second of a day (kSecondsPerDay entries) for the time line. The
// order of steps matters: the form is built before the panes are put on its pages, and the
// download list exists before ConnectSignals connects to it.
CPlayBackWidget::CPlayBackWidget(QWidget* parent)
    : QWidget(parent), m_dayColors(new uint32_t[kSecondsPerDay]), m_port(this)
{
    // Registered so these types can travel through queued signal connections, which need the
    // metatype at run time.
    qRegisterMetaType<Btn_type_EX>("Btn_type_EX");
    qRegisterMetaType<VG_Record_Result_Info>();
    // The day starts all grey, meaning no records until a query fills it.
    std::fill_n(m_dayColors.get(), kSecondsPerDay, CPlaybackHandle::kTimeBarGrey);

    CAppContext* ctx = CAppContext::GetInstance();
    BuildForm();
    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/playbacksheet.qss")));
    m_btnDevice->setText(Translate(TEXT_KEY("PlayBack.Device")));
    m_btnLocal->setText(Translate(TEXT_KEY("PlayBack.Local")));
    m_bDeviceMode = true;
    // The text colours must be set before SetTabButtons, which builds its style sheets from them
    // and from m_bDeviceMode.
    m_strTextColor = ctx->nSkinType == 1 ? QStringLiteral("#ebebeb") : QStringLiteral("#000000");
    m_strDimColor = QStringLiteral("#7e7e7e");
    SetTabButtons();

    // The query panes go on the two stacked pages.
    auto* deviceGrid = new QGridLayout(m_devicePage);
    deviceGrid->setContentsMargins(0, 0, 0, 0);
    m_devicePane = new CPlaybackMenuwnd(m_devicePage, kDevicePane);
    deviceGrid->addWidget(m_devicePane, 0, 0);
    auto* localGrid = new QGridLayout(m_localPage);
    localGrid->setContentsMargins(0, 0, 0, 0);
    m_localPane = new CPlaybackMenuwnd(m_localPage, kLocalPane);
    localGrid->addWidget(m_localPane, 0, 0);
    // The results dialog is a child of the page; slot_ShowSearchResult positions and shows it.
    m_results = new CSeachResultsDialog(this);
    m_results->resize(600, 400);

    m_gridVideo = new QGridLayout(m_widget_2);
    m_gridVideo->setContentsMargins(0, 0, 0, 0);
    m_gridVideo->setSpacing(2);
    m_gridVideo->setSizeConstraint(QLayout::SetMaximumSize);
    m_pPaneron = new CPaneron(this, WND_TYPE_PLAYBACK, kWindows);
    m_gridVideo->addWidget(m_pPaneron, 0, 0);
    m_pPaneron->SetShowWndNo(kWindows);
    // Connected before the emit below, so the device pane receives the initial window count.
    connect(this, &CPlayBackWidget::sig_ShowwndNo, m_devicePane, &CPlaybackMenuwnd::slot_ShowWndNo);
    emit sig_ShowwndNo(kWindows);

    // Each pane's surface and native window id are registered in the context under the
    // window-states lock so playback can render into it; a pane without a surface is skipped.
    for (int pane = 0; pane < kWindows; ++pane) {
        if (auto* surface = static_cast<QWidget*>(m_pPaneron->GetHWND(pane))) {
            const auto lock = CAppContext::LockWndStates();
            ctx->SetPlaybackWindow(surface, surface->winId(), pane);
        }
    }
    // Created without a parent, so it is a top-level window; the unique_ptr ends it with the page.
    // It must exist before ConnectSignals, which connects its sig_OpenDownFile.
    m_download = std::make_unique<CDownloadDialog>();
    m_download->resize(750, 500);
    ConnectSignals();
    // Seeds the context's active window from the video panes so later reads of nPlaybackWnd start
    // right.
    ctx->nPlaybackWnd = m_pPaneron->activeWndNo();
}

CPlayBackWidget::~CPlayBackWidget()
{
    m_port.Reset();
}

// Builds the widgets by hand. The object names are what #name selectors in the page's style sheet
// match.
void CPlayBackWidget::BuildForm()
{
    setObjectName(QStringLiteral("CPlayBackWidgetClass"));
    resize(856, 558);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setWindowTitle(QStringLiteral("CPlayBackWidget"));
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_centralWidget = new QWidget(this);
    m_centralWidget->setObjectName(QStringLiteral("centralWidget"));
    outer->addWidget(m_centralWidget);
    auto* row = new QHBoxLayout(m_centralWidget);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(1, 1, 1, 1);
    m_widget = new QWidget(m_centralWidget);
    m_widget->setObjectName(QStringLiteral("widget"));
    // The query column is fixed at 210 pixels wide; the video area takes the rest.
    m_widget->setFixedWidth(210);
    m_widget_2 = new QWidget(m_centralWidget);
    m_widget_2->setObjectName(QStringLiteral("widget_2"));
    m_widget_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addWidget(m_widget);
    row->addWidget(m_widget_2);

    auto* column = new QVBoxLayout(m_widget);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QHBoxLayout;
    tabs->setObjectName(QStringLiteral("horizontalLayout_2"));
    tabs->setSpacing(0);
    m_btnDevice = new CIconButton(m_widget);
    m_btnDevice->setObjectName(QStringLiteral("btnDevice"));
    m_btnDevice->setFixedHeight(40);
    m_btnLocal = new CIconButton(m_widget);
    m_btnLocal->setObjectName(QStringLiteral("btnLocal"));
    m_btnLocal->setFixedHeight(40);
    tabs->addWidget(m_btnDevice);
    tabs->addWidget(m_btnLocal);
    column->addLayout(tabs);
    m_stackedWidget = new QStackedWidget(m_widget);
    m_stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // The pages are created without a parent and reparented by the stack. Index 0 is the Device
    // page and index 1 the Local page, the indices btnDeviceOrbtnLocal_click switches between.
    m_devicePage = new QWidget;
    m_devicePage->setObjectName(QStringLiteral("DevicePage"));
    m_localPage = new QWidget;
    m_localPage->setObjectName(QStringLiteral("LocalPage"));
    m_stackedWidget->addWidget(m_devicePage);
    m_stackedWidget->addWidget(m_localPage);
    m_stackedWidget->setCurrentIndex(0);
    column->addWidget(m_stackedWidget);
}

// The tab of the current mode gets the checktab image, its _n icon and the full text colour. The
// other tab gets unchecktab, its _d icon and the dim colour; hovering shows the full colour on
// either. Example: in device mode, btnDevice shows TreeDevice_n.png and btnLocal shows
// TreeLocal_d.png.
void CPlayBackWidget::SetTabButtons()
{
    const QString skin = CAppContext::GetInstance()->strSkinPath;
    const auto style = [&](bool checked) {
        return QStringLiteral("QPushButton{border-image: url(%1/Playback/%2.png);color:%3;}"
                              "QPushButton:hover{color:%4;}")
            .arg(skin, checked ? QStringLiteral("checktab") : QStringLiteral("unchecktab"),
                 checked ? m_strTextColor : m_strDimColor, m_strTextColor);
    };
    m_btnDevice->setIcon(QIcon(skin + (m_bDeviceMode ? QStringLiteral("/Playback/TreeDevice_n.png")
                                                     : QStringLiteral("/Playback/TreeDevice_d.png"))));
    m_btnDevice->setStyleSheet(style(m_bDeviceMode));
    m_btnLocal->setIcon(QIcon(skin + (m_bDeviceMode ? QStringLiteral("/Playback/TreeLocal_d.png")
                                                    : QStringLiteral("/Playback/TreeLocal_n.png"))));
    m_btnLocal->setStyleSheet(style(!m_bDeviceMode));
}

// All of the page's connections are made here once, after every widget they name exists.
void CPlayBackWidget::ConnectSignals()
{
    connect(m_btnDevice, &QPushButton::clicked, this, &CPlayBackWidget::btnDeviceOrbtnLocal_click);
    connect(m_btnLocal, &QPushButton::clicked, this, &CPlayBackWidget::btnDeviceOrbtnLocal_click);
    // A device being deleted stops what its windows play.
    connect(DataNotifier::Instance(), &DataNotifier::sig_DeviceRemoving, this,
            [this](int devId, int groupId) { DelDeviceFromDevWidget(devId, groupId); });
    connect(DataNotifier::Instance(), &DataNotifier::sig_DeviceLoggedIn, this, &CPlayBackWidget::DeviceBack);
    // A service whose instance is null gets no connections, and the page then never hears its
    // signals.
    if (LiveService* live = LiveService::Instance())
        connect(live, &LiveService::sig_PlaybackEnableRefresWnd, this, &CPlayBackWidget::slot_OnRefreshWnd);
    if (PlaybackService* service = PlaybackService::Instance()) {
        connect(service, &PlaybackService::sig_SetToolBtnEnable, this,
                &CPlayBackWidget::slot_SetToolBtnEnable);
        connect(service, &PlaybackService::sig_recordQueried, this, &CPlayBackWidget::OnQueryRecordAck);
        connect(service, &PlaybackService::sig_playControlled, this, &CPlayBackWidget::OnPlaybackAck);
        connect(service, &PlaybackService::sig_playbackEvent, this, &CPlayBackWidget::OnPlaybackNotify);
        connect(service, &PlaybackService::sig_SetWndMessage, this, &CPlayBackWidget::ShowWndMessage);
        connect(service, &PlaybackService::sig_SetWndTitle, this, &CPlayBackWidget::slot_SetWndTitle);
    }
    // A window that started playing while it is the active one refreshes the tool bar.
    connect(Handle(), &CPlaybackHandle::sig_activeWnd, this, &CPlayBackWidget::slot_onActiveWnd);

    CPaneron* video = m_pPaneron;
    connect(video, &CPaneron::sig_btnDownload_click, this, &CPlayBackWidget::slo_btnDownload_click);
    connect(video, &CPaneron::sig_activeWnd, this, &CPlayBackWidget::slot_onActiveWnd);
    connect(video, &CPaneron::sig_SliderMoved, this, &CPlayBackWidget::slot_SliderMoved);
    connect(video, &CPaneron::sig_VoiceChanged, this, &CPlayBackWidget::slot_VoiceChange);
    connect(video, &CPaneron::sig_OnWndBtnClick, this, &CPlayBackWidget::slot_BtnClicked);
    connect(video, &CPaneron::sig_OnRightMouseClick, this, &CPlayBackWidget::slot_OnRBtnWnd);
    connect(video, &CPaneron::sig_RectanglePoint, this, &CPlayBackWidget::slot_RectanglePoint);
    connect(video, &CPaneron::sig_SelectRegion, this, &CPlayBackWidget::slot_PlaybackRange);
    connect(video, &CPaneron::sig_TimerSliderdbClicked, this, &CPlayBackWidget::slot_StartTimePlayback);
    connect(video, &CPaneron::sig_TimerSliderReleased, this, &CPlayBackWidget::slot_SeekTimePlayback);
    connect(video, &CPaneron::sig_DbClickWnd, this, &CPlayBackWidget::slot_DbClickWnd);

    // These signals are connected to the page itself. With Qt's automatic connection, an emit from
    // another thread is queued to the page's thread before any widget is touched.
    connect(this, &CPlayBackWidget::sig_SetSpeedInfo, this, &CPlayBackWidget::slot_SetSpeedInfo);
    connect(this, &CPlayBackWidget::sig_SetWndBtnStatus, this, &CPlayBackWidget::slot_SetWndBtnStatus);
    connect(this, &CPlayBackWidget::sig_Messagebox, this, &CPlayBackWidget::slot_Messagebox);
    connect(this, &CPlayBackWidget::sig_ResetWndBtnStatus, this, &CPlayBackWidget::slot_ResetWndBtnStatus);
    connect(this, &CPlayBackWidget::sig_SetWndMessage, this, &CPlayBackWidget::slot_SetWndMessage);
    connect(this, &CPlayBackWidget::sig_FlushDownLoadStatus, this,
            &CPlayBackWidget::slot_FlushDownLoadStatus);
    connect(this, &CPlayBackWidget::sig_ClearSearchResult, m_results, &CSeachResultsDialog::slot_ClearResult);
    connect(this, &CPlayBackWidget::sig_ShowDevRecords, m_results, &CSeachResultsDialog::slot_InsertRecords);
    connect(this, &CPlayBackWidget::sig_wndPose, this, &CPlayBackWidget::slot_SetWndPose);

    CPlaybackMenuwnd* device = m_devicePane;
    // A search goes both to the results dialog and to the page, which switches the panes to the
    // time line.
    connect(device, &CPlaybackMenuwnd::sig_Searched, m_results, &CSeachResultsDialog::slot_onSearched);
    connect(device, &CPlaybackMenuwnd::sig_ShowSearchResults, this, &CPlayBackWidget::slot_ShowSearchResult);
    connect(device, &CPlaybackMenuwnd::sig_Searched, this, &CPlayBackWidget::slot_onSearched);
    connect(device, &CPlaybackMenuwnd::sig_MultiChecked, m_results,
            &CSeachResultsDialog::slot_onMultiChecked);
    connect(device, &CPlaybackMenuwnd::sig_chanelListChange, m_results,
            &CSeachResultsDialog::slot_chanelListChange);
    connect(device, &CPlaybackMenuwnd::sig_chanelListChange, this, &CPlayBackWidget::slot_chanelListChange);

    CPlaybackMenuwnd* local = m_localPane;
    connect(local, &CPlaybackMenuwnd::sig_ShowSearchResults, this, &CPlayBackWidget::slot_ShowSearchResult);
    connect(local, &CPlaybackMenuwnd::sig_setWndPose, this, &CPlayBackWidget::slot_SetWndPose);
    connect(local, &CPlaybackMenuwnd::sig_ClearResult, this, &CPlayBackWidget::sig_ClearSearchResult);
    connect(local, &CPlaybackMenuwnd::sig_Searched, m_results, &CSeachResultsDialog::slot_onSearched);
    connect(local, &CPlaybackMenuwnd::sig_InsertRecords, m_results, &CSeachResultsDialog::slot_InsertRecords);

    connect(m_results, &CSeachResultsDialog::sig_startfilePlayback, this,
            &CPlayBackWidget::slot_StartFilePlayback);
    connect(m_results, &CSeachResultsDialog::sig_ShowDevQueryResult, device,
            &CPlaybackMenuwnd::slot_ShowLastQueryResult);
    // A download request from the results dialog becomes a DownloadItem through QueueDownload.
    connect(m_results, &CSeachResultsDialog::sig_DownloadRecord, this, &CPlayBackWidget::QueueDownload);
    connect(m_download.get(), &CDownloadDialog::sig_OpenDownFile, this, &CPlayBackWidget::slot_OpenDownFile);
}

// The window's state in the app context. Callers check the result for null before using it, for
// instance for a window number outside the panes.
CPlayWndInfo* CPlayBackWidget::Record(int wnd) const
{
    return CAppContext::GetInstance()->GetPlaybackWndState(wnd);
}

// ---- IPlaybackPage ------------------------------------------------------------------------------------

void CPlayBackWidget::ResetWndBtnStatus(int wnd)
{
    // Window numbers outside 0..kWindows-1 are ignored.
    if (wnd >= 0 && wnd < kWindows)
        emit sig_ResetWndBtnStatus(wnd);
}

// Emitted instead of calling the list directly, so the list's GUI-thread method runs through
// slot_FlushDownLoadStatus.
void CPlayBackWidget::FlushDownLoadStatus(int playNo, int status, const QString& text)
{
    emit sig_FlushDownLoadStatus(static_cast<unsigned long>(playNo), status, text);
}

// ---- Answers and notifications ------------------------------------------------------------------------

void CPlayBackWidget::OnPlaybackNotify(const PlaybackEventNotice& notice)
{
    // Progress notices go to OnPlaybackProgress and failures are handled by play mode. Every
    // notice, from either branch, is then handed to the handle's OnLogicMsgNotify at the end.
    if (notice.event == PLAYBACK_EVENT_PROGRESS) {
        OnPlaybackProgress(notice);
    } else if (notice.event == PLAYBACK_EVENT_FAILED) {
        const int playNo = notice.playNo;
        // A play fails when its device's link is lost: its window stops and says so.
        const QString failure = GetResultText(notice.Pack());
        switch (notice.mode) {
        case PLAY_BY_FILE: {
            Series_Play_Info_t request;
            // Only a play the store still knows is stopped and reported, so a failure of a play
            // that has already ended changes nothing.
            if (Store()->FindFilePlayInfo(playNo, &request)) {
                Handle()->StopFilePlayback(playNo, true, -1, 0, false);
                ShowFailure(request.nWnd, failure, request.nDevId);
            }
            break;
        }
        case DOWNLOAD_BY_FILE:
            // The list's row fails with the notice's text before the handle stops the download. A
            // hidden picture fetch has no row, so its failure is shown in a message box instead,
            // once, because erase removes the entry.
            if (Store()->FindFilePlayInfo(playNo, nullptr)) {
                FlushDownLoadStatus(playNo, kStatusFailed, failure);
                Handle()->StopDownloadByFile(playNo);
                // A picture fetched to be shown has no row to say it.
                if (m_pictures.erase(playNo))
                    emit sig_Messagebox(failure);
            }
            break;
        case PLAY_BY_TIME: {
            Time_Play_Info_t request;
            if (Store()->FindTimePlayInfo(playNo, &request)) {
                Handle()->StopTimePlayback(playNo, 0, false);
                ShowFailure(request.nWnd, failure, request.nDevId);
            }
            break;
        }
        // A download by time is only reported to the list; it is not stopped here.
        case DOWNLOAD_BY_TIME:
            if (Store()->FindTimePlayInfo(playNo, nullptr))
                FlushDownLoadStatus(playNo, kStatusFailed, failure);
            break;
        default:
            break;
        }
    }
    Handle()->OnLogicMsgNotify(notice.Pack());
}

// Progress reaches a window only while that window still plays this play number, so late progress
// of an earlier play is dropped.
void CPlayBackWidget::OnPlaybackProgress(const PlaybackEventNotice& notice)
{
    const int playNo = notice.playNo;
    const int active = CAppContext::GetInstance()->nPlaybackWnd.load();
    switch (notice.mode) {
    case PLAY_BY_FILE: {
        Series_Play_Info_t request;
        if (!Store()->FindFilePlayInfo(playNo, &request))
            return;
        CPlayWndInfo* ws = Record(request.nWnd);
        const WndFacts wnd = ReadWnd(ws);
        if (!wnd.exists || wnd.playNo != playNo)
            return;
        // ShowsFileProgress decides from whether the window is active, its pending seek and that
        // seek's stamp against the current time. When the progress is shown, the pending seek time
        // is cleared under the lock.
        if (ShowsFileProgress(request.nWnd == active, wnd.seekPending, wnd.seekStamp,
                              QDateTime::currentSecsSinceEpoch())) {
            {
                const auto lock = CAppContext::LockWndStates();
                ws->nSeekTime = 0;
            }
            emit sig_wndPose(request.nWnd, static_cast<unsigned long>(notice.value), false);
        }
        // At the end of a file, last is true only for the final file of the series. Example:
        // nFileIndex 2 with 3 files gives 3 >= 3, so last is true; nFileIndex 0 with 3 files gives
        // false.
        if (notice.value == kFileEnd) {
            const bool last = size_t(request.nFileIndex) + 1 >= request.files.size();
            Handle()->StopFilePlayback(playNo, last, -1, 0, false);
        }
        break;
    }
    case DOWNLOAD_BY_FILE: {
        Series_Play_Info_t request;
        if (!Store()->FindFilePlayInfo(playNo, &request))
            return;
        // A picture fetched to be shown carries the hidden-download flag; the download list's
        // downloads (pictures among them) never do, and report their progress to the list.
        const bool hidden = request.byOpenAfterDownload != 0;
        // A listed download reports every value to the download list. A hidden picture fetch waits
        // for the file's end, then stops the download and opens the picture.
        if (!hidden) {
            DownloadProgress(playNo, notice.value);
        } else if (notice.value == kFileEnd) {
            Handle()->StopDownloadByFile(playNo);
            PictureFetched(playNo);
        }
        break;
    }
    case PLAY_BY_TIME: {
        Time_Play_Info_t request;
        if (!Store()->FindTimePlayInfo(playNo, &request))
            return;
        const WndFacts wnd = ReadWnd(Record(request.nWnd));
        if (!wnd.exists || wnd.playNo != playNo)
            return;
        // A time play moves the slider only for the active window without a pending seek. The
        // value is seconds since the epoch, which ShowWndPose turns into a time of day.
        if (request.nWnd == active && !wnd.seekPending)
            emit sig_wndPose(request.nWnd, static_cast<unsigned long>(uint32_t(notice.value)), true);
        // Reaching the request's end time stops the play.
        if (uint32_t(notice.value) == request.tEnd)
            Handle()->StopTimePlayback(playNo, 0, false);
        break;
    }
    default:
        break;
    }
}

// Opens and closes are handled by the playback handle, so only seek answers act here. The window's
// speed goes back to normal, its play state and waiting flag are set, and the linked window's
// speed is reset too. A window number with no state is skipped.
void CPlayBackWidget::OnPlaybackAck(const PlayControlAnswer& answer)
{
    // Opens and closes are the handle's (the service hands them over); a seek resets the speed.
    if (answer.id != MSG_PB_SEEK)
        return;
    if (CPlayWndInfo* a = Record(answer.window)) {
        {
            const auto lock = CAppContext::LockWndStates();
            a->nSpeed = CPlaybackHandle::kNormalSpeed;
            a->nPlayStatus = 1;
            a->bWaitAnswer = 0;
        }
        emit sig_SetSpeedInfo(answer.window, CPlaybackHandle::kNormalSpeed);
        emit sig_SetWndBtnStatus(answer.window, BTN_PLAY_PAUSE, 0);
    }
    if (CPlayWndInfo* b = Record(answer.linked)) {
        {
            const auto lock = CAppContext::LockWndStates();
            b->nSpeed = CPlaybackHandle::kNormalSpeed;
        }
        emit sig_SetSpeedInfo(answer.linked, CPlaybackHandle::kNormalSpeed);
    }
}

// known means the store still holds the query's condition (GetQueryCondition returns 0); local
// means the condition carries a client mark. A known query sets the device, channel and day that
// ShowQueryResult and later answers use.
void CPlayBackWidget::OnQueryRecordAck(const RecordQueryAnswer& answer)
{
    const int queryNo = answer.queryNo;
    VG_Record_Query_Info condition;
    const bool known = Store()->GetQueryCondition(queryNo, &condition) == 0;
    const bool local = known && condition.nClientMark != 0;
    const auto drop = [&] {
        Store()->RemoveQueryCondition(queryNo);
        Store()->RemoveQueryResult(queryNo);
    };
    if (known) {
        m_nQueryDev = condition.nDeviceId;
        m_nQueryChannel = condition.nChannel;
        m_queryDay = QDateTime::fromSecsSinceEpoch(condition.tBegin).date();
        const QString address =
            QString::fromUtf8(condition.szDeviceAddress,
                              int(strnlen(condition.szDeviceAddress, sizeof condition.szDeviceAddress)));
        // The channel is shown counting from 1. Example: channel 2 of a device gives "address:3"
        // before the message text.
        const QString where = QStringLiteral("%1:%2").arg(address).arg(condition.nChannel + 1);
        // An answer to a device query that is no longer the pane's current one is dropped. Search
        // is re-enabled, and the function returns before asking for the next channel.
        if (!local && IsStaleQuery(queryNo)) {
            drop();
            EnableDeviceSearch();
            return;
        }
        VG_Record_Result_Info result;
        // A failed answer drops the query and says so. A query whose result the store cannot give
        // is dropped silently. A result with files is shown only for the pane's first query. An
        // empty result clears the results and greys the time line.
        if (answer.result != 0) {
            drop();
            emit sig_Messagebox(where + Translate(TEXT_KEY("PlayBack.Query Failed!")));
        } else if (Store()->GetQueryResult(queryNo, &result) != 0) {
            drop();
        } else if (!result.files.empty()) {
            if (!local && IsFirstQuery(queryNo))
                ShowQueryResult(result);
        } else {
            emit sig_ClearSearchResult();
            ClearTimeBar();
            m_pPaneron->SetTimerPeriod(m_dayColors.get());
            emit sig_Messagebox(where + Translate(condition.byPicture ? TEXT_KEY("PlayBack.No Picture!")
                                                                      : TEXT_KEY("PlayBack.No record!")));
        }
    }
    // Device queries, including answers whose condition is unknown, move the pane on to its next
    // channel; local ones do not.
    if (!local)
        QueryNextDeviceChannel();
}

// The text is shown only on a window that exists and is not idle; anywhere else an empty text
// clears the pane's message.
void CPlayBackWidget::ShowWndMessage(int wnd, const QString& text)
{
    const WndFacts f = ReadWnd(Record(wnd));
    emit sig_SetWndMessage(wnd, f.exists && f.state != kStateIdle ? text : QString());
}

// ---- The time line --------------------------------------------------------------------------------------

void CPlayBackWidget::ClearTimeBar()
{
    std::fill_n(m_dayColors.get(), kSecondsPerDay, CPlaybackHandle::kTimeBarGrey);
}

// The results dialog gets the records, then the page's day line is rebuilt. Whether the line is
// shown depends on what the active window plays.
void CPlayBackWidget::ShowQueryResult(const VG_Record_Result_Info& result)
{
    emit sig_ShowDevRecords(result);
    CPlayWndInfo* ws = Record(CAppContext::GetInstance()->nPlaybackWnd.load());
    const WndFacts wnd = ReadWnd(ws);
    const bool playsByTime = wnd.state == kStateRemote && wnd.byTime;
    const bool sameChannel = wnd.devId == m_nQueryDev && wnd.channel == m_nQueryChannel;
    ClearTimeBar();
    // The searched day; without one, the day of the last entry (a day's first entry may begin the
    // evening before).
    QDate day = m_queryDay;
    // With no searched day, the last entry's start day is used, or today when there are no
    // entries.
    if (!day.isValid())
        day = result.files.empty() ? QDate::currentDate()
                                   : QDateTime::fromSecsSinceEpoch(result.files.back().tStart).date();
    CPlaybackHandle::FillTimeBarColors(m_dayColors.get(), result, day);
    // The active window's play by time of another channel keeps its own day on the line; the searched
    // day is kept for the line of an idle or stopped window.
    if (playsByTime && !sameChannel)
        return;
    // The window keeps a copy of the day, and slot_onActiveWnd shows that copy when the window
    // becomes active again.
    if (playsByTime && sameChannel)
        ws->KeepFrame(m_dayColors.get());
    m_pPaneron->SetTimerPeriod(m_dayColors.get());
}

// File progress goes to the window's progress bar. A time value is converted to a local time of
// day on the page's single time slider, which takes no window number.
void CPlayBackWidget::ShowWndPose(int wnd, unsigned long value, bool isTime)
{
    if (!isTime) {
        m_pPaneron->SetProgressValue(wnd, int(value));
        return;
    }
    const QTime t = QDateTime::fromSecsSinceEpoch(qint64(value)).time();
    short h = short(t.hour()), m = short(t.minute()), s = short(t.second());
    m_pPaneron->SetTimerSliderPose(h, m, s);
}

void CPlayBackWidget::slot_SetWndPose(int wnd, unsigned long value, bool isTime)
{
    ShowWndPose(wnd, value, isTime);
}

// ---- Time playback ------------------------------------------------------------------------------------

void CPlayBackWidget::slot_StartTimePlayback()
{
    // In synchronous time play, a remote or by-time window seeks and the tool bar is enabled,
    // while any other window stops every play. Otherwise a remote or by-time window seeks, and
    // only the Device tab starts a new time play.
    const int active = CAppContext::GetInstance()->nPlaybackWnd.load();
    CPlayWndInfo* ws = Record(active);
    if (!ws) {
        slot_Messagebox(Translate(TEXT_KEY("PlayBack.Please select one Window!")));
        return;
    }
    const WndFacts wnd = ReadWnd(ws);
    const bool remoteOrTime = wnd.state == kStateRemote || wnd.byTime;
    if (Handle()->IsSynchronousTimePlay()) {
        if (remoteOrTime) {
            slot_SeekTimePlayback(active);
            m_pPaneron->SetToolBtnEnable(true, true);
        } else {
            Handle()->StopAll();
        }
        return;
    }
    if (remoteOrTime) {
        slot_SeekTimePlayback(active);
        return;
    }
    if (!m_bDeviceMode)
        return;
    short h1 = 0, m1 = 0, s1 = 0, h2 = 0, m2 = 0, s2 = 0;
    m_pPaneron->GetSelectedTime(h1, m1, s1, h2, m2, s2);
    bool several = false;
    // The list is built from the slider's start time; several tells whether the device pane gave
    // more than one channel.
    std::vector<Time_Play_Info_t> list = TimePlayList(h1, m1, s1, &several);
    StartTimePlayback(std::move(list), several);
}

// The list is cut to kWindows entries. A single play goes to the active window and the panes show
// one window. Several plays go to windows 0, 1, 2 and so on in list order; a window without a
// state is skipped, and all of them start in one call.
void CPlayBackWidget::StartTimePlayback(std::vector<Time_Play_Info_t> list, bool several)
{
    if (list.empty())
        return;
    if (list.size() > size_t(kWindows))
        list.resize(size_t(kWindows));
    CAppContext* ctx = CAppContext::GetInstance();
    if (!several) {
        const int active = ctx->nPlaybackWnd.load();
        CPlayWndInfo* ws = Record(active);
        if (!ws)
            return;
        Time_Play_Info_t& record = list.front();
        {
            // The lock is held only while the window's number and render targets are copied into
            // the request.
            const auto lock = CAppContext::LockWndStates();
            record.nWnd = ws->nWndNo;
            record.pRenderWidget = ws->pWnd;
            record.pRenderWindow = reinterpret_cast<void*>(ws->hWnd);
        }
        Handle()->PlayByTime(&record, false);
        m_pPaneron->SetShowWndNo(1);
        emit sig_ShowwndNo(1);
        return;
    }
    std::vector<Time_Play_Info_t> shown;
    for (size_t i = 0; i < list.size(); ++i) {
        CPlayWndInfo* ws = Record(int(i));
        if (!ws)
            continue;
        Time_Play_Info_t record = list[i];
        {
            const auto lock = CAppContext::LockWndStates();
            record.nWnd = ws->nWndNo;
            record.pRenderWidget = ws->pWnd;
            record.pRenderWindow = reinterpret_cast<void*>(ws->hWnd);
        }
        shown.push_back(record);
    }
    // TimePlaySplit turns the number of plays into the layout's window count.
    const int count = TimePlaySplit(int(list.size()), true);
    m_pPaneron->SetShowWndNo(count);
    emit sig_ShowwndNo(count);
    m_pPaneron->ChangePlaybackViewType(PLAYBACK_VIEW_TIMELINE);
    Handle()->PlayByTimeList(shown);
    m_pPaneron->SetToolBtnEnable(true, true);
}

// Only a window playing remotely seeks. The new start is the slider's start time on the day of the
// request's end time. Example: with the slider at 14:05:00, the play goes to 14:05:00 of that day.
// The store is updated before the handle seeks.
void CPlayBackWidget::slot_SeekTimePlayback(int wnd)
{
    const WndFacts f = ReadWnd(Record(wnd));
    if (f.state != kStateRemote)
        return;
    Time_Play_Info_t request;
    if (!Store()->FindTimePlayInfo(f.playNo, &request))
        return;
    short h1 = 0, m1 = 0, s1 = 0, h2 = 0, m2 = 0, s2 = 0;
    m_pPaneron->GetSelectedTime(h1, m1, s1, h2, m2, s2);
    const QDate day = QDateTime::fromSecsSinceEpoch(request.tEnd).date();
    const QDateTime target(day, QTime(h1, m1, s1));
    request.tPlayFrom = uint32_t(target.toSecsSinceEpoch());
    Store()->SetTimePlayFrom(request.nPlayNo, request.tPlayFrom);
    Handle()->SeekTimePlayback(&request);
}

// ---- File playback ------------------------------------------------------------------------------------

void CPlayBackWidget::slot_StartFilePlayback(Series_Play_Info_t request)
{
    // A file play ends any synchronous time play first.
    if (Handle()->IsSynchronousTimePlay())
        Handle()->StopAll();
    const int active = CAppContext::GetInstance()->nPlaybackWnd.load();
    CPlayWndInfo* ws = Record(active);
    if (!ws) {
        slot_Messagebox(Translate(TEXT_KEY("PlayBack.Please select one Window!")));
        return;
    }
    if (request.files.empty())
        return;
    {
        const auto lock = CAppContext::LockWndStates();
        request.pRenderWidget = ws->pWnd;
        request.nWnd = ws->nWndNo;
        request.pRenderWindow = reinterpret_cast<void*>(ws->hWnd);
    }
    const VG_Record_File_Info& first = request.files.front();
    const bool picture = first.byPicture != 0;
    // A device recording plays in the active window on the file slider. A device picture is
    // fetched to a file and then opened on the desktop.
    if (first.byLocal == 0) {
        if (!picture) {
            m_pPaneron->ChangePlaybackViewType(PLAYBACK_VIEW_SLIDER);
            Handle()->PlayByFile(&request);
            m_pPaneron->SetToolBtnEnable(true, true);
        } else {
            FetchPicture(&request);
        }
        return;
    }
    // The Local pane lists what the user may play; what reaches this slot is judged again, every file of
    // it, once: here for a picture, by the playback handle for recordings.
    if (picture) {
        const QString name =
            QString::fromUtf8(first.szFileName, int(strnlen(first.szFileName, sizeof first.szFileName)));
        if (!MayPlayLocalFile(name)) {
            emit sig_Messagebox(NoLocalFileRightText(name));
            return;
        }
        ShowWithDesktop(name);
        return;
    }
    // Recordings of every kind, the record plan's MP4 files among them, play in the window.
    PlayLocalRequest(request);
}

// The handle names a refused file in refused. In that case the operator is told, and the view is
// left as it was.
void CPlayBackWidget::PlayLocalRequest(const Series_Play_Info_t& request)
{
    QString refused;
    Handle()->PlayLocalFile(request, true, &refused);
    if (!refused.isEmpty()) {
        emit sig_Messagebox(NoLocalFileRightText(refused));
        return;
    }
    m_pPaneron->ChangePlaybackViewType(PLAYBACK_VIEW_SLIDER);
}

// The suffix compare ignores case, so a.JPG and a.jpg are both shown as pictures. An empty path
// has no suffix, so it falls through to the check below.
void CPlayBackWidget::slot_OpenDownFile(QString path)
{
    // A downloaded picture is shown as Play shows a picture, not played in a window.
    if (QFileInfo(path).suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0) {
        if (!MayPlayLocalFile(path)) {
            emit sig_Messagebox(NoLocalFileRightText(path));
            return;
        }
        ShowWithDesktop(path);
        return;
    }
    const int wnd = m_pPaneron->activeWndNo();
    if (!Record(wnd))
        return;
    // A downloaded recording does not play while a synchronous time play runs; the operator is
    // asked to close that play first.
    if (Handle()->IsSynchronousTimePlay()) {
        emit sig_Messagebox(Translate(TEXT_KEY("PlayBack.Multiplaying now,please first close multiplay!")));
        return;
    }
    if (path.isEmpty())
        return;
    PlayLocalPath(wnd, path);
    m_pPaneron->SetToolBtnEnable(true, true);
}

// Builds a one-file request for a window. It returns false when the window has no state or the
// path is too long for the file name field.
bool CPlayBackWidget::LocalFileRequest(int wnd, const QString& path, Series_Play_Info_t* request) const
{
    CPlayWndInfo* ws = Record(wnd);
    if (!ws || !FitsFileNameField(path))
        return false;
    VG_Record_File_Info file;
    // The record is zeroed first, so the copied name, which carries no terminator of its own, is
    // still terminated, and every other field of the record is zero.
    std::memset(&file, 0, sizeof file);
    const QByteArray utf8 = path.toUtf8();
    std::memcpy(file.szFileName, utf8.constData(), size_t(utf8.size()));
    request->files.assign(1, file);
    request->nFileIndex = 0;
    request->nDecodeType = 0;
    const auto lock = CAppContext::LockWndStates();
    request->nWnd = ws->nWndNo;
    request->pRenderWidget = ws->pWnd;
    request->pRenderWindow = reinterpret_cast<void*>(ws->hWnd);
    return true;
}

// The length check is made here for the message. LocalFileRequest repeats it, and there a failure
// only returns false.
void CPlayBackWidget::PlayLocalPath(int wnd, const QString& path)
{
    // The path travels in the request's file record (VG_Record_File_Info::szFileName, 256 bytes with its
    // terminator) to the store and the decoder: a longer one cannot be played, and the operator hears why.
    if (!FitsFileNameField(path)) {
        emit sig_Messagebox(
            Translate(TEXT_KEY("PlayBack.The path of the file is too long to play (255 bytes at most).")));
        return;
    }
    Series_Play_Info_t request;
    if (!LocalFileRequest(wnd, path, &request))
        return;
    PlayLocalRequest(request);
}

// ---- The active window ----------------------------------------------------------------------------

void CPlayBackWidget::slot_onActiveWnd(int wnd)
{
    CAppContext* ctx = CAppContext::GetInstance();
    // exchange publishes the new active window and returns the one it replaces, whose sound is
    // switched off below.
    const int previous = ctx->nPlaybackWnd.exchange(wnd);
    CPlayWndInfo* ws = Record(wnd);
    const WndFacts f = ReadWnd(ws);
    // An idle window gets its sound off, its audio button released and its pane reset. For a
    // playing window, sound follows it only while lTalkDevID is 0. The audio button is pressed
    // only when the window's sound was on and enabling it succeeds.
    if (f.exists && f.state == kStateIdle) {
        Handle()->EnableSound(wnd, false);
        SetWndBtnState(wnd, BTN_AUDIO, 0);
        ResetPane(wnd);
    } else if (f.exists) {
        if (ctx->lTalkDevID.load() == 0) {
            if (previous != wnd)
                Handle()->EnableSound(previous, false);
            SetWndBtnState(wnd, BTN_AUDIO, 0);
            if (f.soundOn && Handle()->EnableSound(wnd, true)) {
                SetWndBtnState(wnd, BTN_AUDIO, 1);
                m_pPaneron->SetVoiceValue(wnd, Handle()->GetVolume(wnd));
            }
        }
        // A remote window with kept colours shows its own day. The colours are copied under the
        // lock and handed to the panes after the lock is released.
        if (f.state == kStateRemote && f.hasColors) {
            std::vector<uint32_t> colors(kSecondsPerDay);
            {
                const auto lock = CAppContext::LockWndStates();
                if (const uint32_t* kept = ws->TimeBarColors())
                    std::copy_n(kept, kSecondsPerDay, colors.begin());
            }
            m_pPaneron->SetTimerPeriod(colors.data());
            m_pPaneron->ChangePlaybackViewType(PLAYBACK_VIEW_TIMELINE);
        } else {
            m_pPaneron->ChangePlaybackViewType(PLAYBACK_VIEW_SLIDER);
        }
        SetWndBtnState(wnd, BTN_PLAY_PAUSE, f.playStatus != 1 ? 1 : 0);
        SetWndBtnState(wnd, BTN_LOCAL_RECORD, f.localRecord ? 1 : 0);
        m_pPaneron->SetToolBtnEnable(true, true);
        Series_Play_Info_t request;
        // A file play whose decode type IsOwnWindowFamily accepts gets the local record button set
        // to -1.
        if (Store()->FindFilePlayInfo(f.playNo, &request) && IsOwnWindowFamily(request.nDecodeType))
            SetWndBtnState(wnd, BTN_LOCAL_RECORD, -1);
    }
    // ChooseView has the last word over the view chosen above, and it also picks the results
    // dialog's source.
    UpdatePlaybackViewType();
}

void CPlayBackWidget::UpdatePlaybackViewType()
{
    const WndFacts f = ReadWnd(Record(CAppContext::GetInstance()->nPlaybackWnd.load()));
    const ViewChoice choice = ChooseView(f.exists, f.state, f.byTime, m_bDeviceMode);
    m_pPaneron->ChangePlaybackViewType(PlaybackViewType(choice.view));
    SetResultsSource(choice.localSource);
}

void CPlayBackWidget::SetWndBtnState(int wnd, Btn_type_EX button, int state)
{
    if (wnd >= 0 && wnd < kWindows)
        m_pPaneron->SetWndBtnState(wnd, button, state);
}

// ---- Small slots --------------------------------------------------------------------------------------

void CPlayBackWidget::DelDeviceFromDevWidget(long devId, long)
{
    // The query panes drop the device's tree items themselves on the same notice.
    for (int wnd = 0; wnd < kWindows; ++wnd) {
        const WndFacts f = ReadWnd(Record(wnd));
        if (f.state != kStateRemote || f.devId != devId)
            continue;
        if (Handle()->IsSynchronousTimePlay()) {
            Handle()->StopAll();
            return;
        }
        Handle()->StopWindow(wnd);
    }
}

void CPlayBackWidget::slot_OnRefreshWnd(int wnd, bool on)
{
    if (wnd < 0 || wnd >= kWindows)
        return;
    // A window whose playStatus is 2 keeps its refresh state.
    if (ReadWnd(Record(wnd)).playStatus == 2)
        return;
    m_pPaneron->EnableRefresh(wnd, on);
}

void CPlayBackWidget::btnDeviceOrbtnLocal_click()
{
    // Stack index 0 is the Device page and index 1 the Local page, as BuildForm adds them.
    m_bDeviceMode = !m_bDeviceMode;
    m_stackedWidget->setCurrentIndex(m_bDeviceMode ? 0 : 1);
    SetTabButtons();
    // The tool bar and the results follow the tab: the Local tab shows no device's searched day (its
    // files play on the file slider), the Device tab shows it again.
    UpdatePlaybackViewType();
}

void CPlayBackWidget::slot_SetSpeedInfo(int wnd, int speed)
{
    m_pPaneron->SetSpeedInfo(wnd, speed);
}

void CPlayBackWidget::slot_SetWndBtnStatus(int wnd, Btn_type_EX button, int state)
{
    m_pPaneron->SetWndBtnState(wnd, button, state);
}

void CPlayBackWidget::slot_Messagebox(QString text)
{
    if (Message(text) == 1) {
        setWindowState(windowState() | Qt::WindowActive);
        activateWindow();
    }
}

void CPlayBackWidget::slot_ResetWndBtnStatus(int wnd)
{
    // Resetting the pane first leaves ShowPlayingMarks to read the window states after the play
    // has ended.
    ResetPane(wnd);
    // The window's play has ended: a download of its channel no longer says that it plays.
    m_download->ShowPlayingMarks();
}

// Resetting a pane clears its title and text. A busy window gets back the title of what it plays
// now, and a remembered failure is shown again.
void CPlayBackWidget::ResetPane(int wnd)
{
    m_pPaneron->ResetWnd(wnd);
    // The video window greys the time line when its active pane is reset; the day searched last stays
    // on it (an idle window has no day of its own) until the next search.
    if (wnd == m_pPaneron->activeWndNo())
        m_pPaneron->SetTimerPeriod(m_dayColors.get());
    // The late end of a window's earlier play leaves the title of what it plays now.
    const CPlayWndInfo* ws = Record(wnd);
    if (ReadWnd(ws).busy()) {
        QString title;
        {
            const auto lock = CAppContext::LockWndStates();
            title = ws->strTitle;
        }
        m_pPaneron->SetTitle(wnd, title);
    }
    // The reset clears the pane's text; a failure stays said until the window plays again.
    if (const auto failed = m_failures.find(wnd); failed != m_failures.end())
        m_pPaneron->SetMessage(wnd, failed->second.text);
}

// Each window remembers only its latest failure, with the device it concerns, until
// slot_SetWndTitle clears it.
void CPlayBackWidget::ShowFailure(int wnd, const QString& text, int devId)
{
    if (wnd < 0 || wnd >= kWindows)
        return;
    m_failures[wnd] = {text, devId};
    m_pPaneron->SetMessage(wnd, text);
}

// Only failures whose text is exactly the device-offline text of that device are changed. A busy
// window keeps what it shows, but the stored text is updated, so ResetPane shows the new text
// later.
void CPlayBackWidget::DeviceBack(int devId)
{
    const QString offline = DeviceNotOnlineText();
    for (auto& [wnd, failure] : m_failures) {
        if (failure.devId != devId || failure.text != offline)
            continue;
        failure.text = Translate(TEXT_KEY("PlayBack.The device is online again. Play it again."));
        // A window that plays something else by now shows that, not the failure of its earlier play.
        if (!ReadWnd(Record(wnd)).busy())
            m_pPaneron->SetMessage(wnd, failure.text);
    }
}

void CPlayBackWidget::slot_SetWndTitle(int wnd, QString title)
{
    if (wnd < 0 || wnd >= kWindows)
        return;
    // The window plays again: what it says of an earlier failure goes.
    if (m_failures.erase(wnd))
        m_pPaneron->SetMessage(wnd, QString());
    m_pPaneron->SetTitle(wnd, title);
}

void CPlayBackWidget::slot_SetWndMessage(int wnd, QString text)
{
    m_pPaneron->SetMessage(wnd, text);
}

// A search always switches the panes to the time line.
void CPlayBackWidget::slot_onSearched(long, int, QString, int)
{
    m_pPaneron->ChangePlaybackViewType(PLAYBACK_VIEW_TIMELINE);
}

void CPlayBackWidget::slot_SetToolBtnEnable(bool enable, bool audio)
{
    m_pPaneron->SetToolBtnEnable(enable, audio);
}

// ---- Pictures and the desktop ---------------------------------------------------------------------------

bool CPlayBackWidget::OpenWithDesktop(const QString& path)
{
    // A test hook replaces the desktop; the result tells whether anything opened the file.
    const QUrl url = QUrl::fromLocalFile(path);
    if (PageHooks().openUrl)
        return PageHooks().openUrl(url);
    return QDesktopServices::openUrl(url);
}

void CPlayBackWidget::ShowWithDesktop(const QString& path)
{
    // A desktop without a program for the file opens nothing: the operator is told, not left waiting.
    if (!OpenWithDesktop(path))
        emit sig_Messagebox(Translate(TEXT_KEY("PlayBack.No program opens this file:")) + QLatin1Char(' ') +
                            QDir::toNativeSeparators(path));
}

// The request number makes each preview's file name unique. Only a download the handle accepted is
// recorded, so that its file end or failure can find it.
void CPlayBackWidget::FetchPicture(Series_Play_Info_t* request)
{
    // A file of its own per picture: two previews never write into one file.
    const QString path = PicturePreviewPath(CAppContext::GetInstance()->NextRequestNumber(), DataFolder());
    if (path.isEmpty()) {
        qWarning(
            "playback: no folder to fetch the picture to (neither the temporary folder nor the data folder)");
        return;
    }
    if (Handle()->DownloadByFile(request, path))
        m_pictures[request->nPlayNo] = path;
}

// The entry is erased before the file is shown, so a second end notice for the same play opens
// nothing.
void CPlayBackWidget::PictureFetched(int playNo)
{
    const auto it = m_pictures.find(playNo);
    if (it == m_pictures.end())
        return;
    const QString path = it->second;
    m_pictures.erase(it);
    ShowWithDesktop(path);
}

// ---- The query panes, the results dialog and the download list ---------------------------------------

bool CPlayBackWidget::IsStaleQuery(int queryNo) const
{
    // Only the device pane's current query counts; an answer to any earlier one is stale.
    return queryNo != m_devicePane->CurrentQueryNumber();
}

bool CPlayBackWidget::IsFirstQuery(int queryNo) const
{
    return queryNo == m_devicePane->GetQueryNumber(0, false);
}

void CPlayBackWidget::EnableDeviceSearch()
{
    m_devicePane->EnableSearch(true);
}

void CPlayBackWidget::QueryNextDeviceChannel()
{
    m_devicePane->QueryNextChannel();
}

// The buffer has room for kWindows plays, and the device pane's count is clamped to 0..kWindows.
// Example: a count of -1 gives an empty list.
std::vector<Time_Play_Info_t> CPlayBackWidget::TimePlayList(int hour, int minute, int second, bool* several)
{
    std::vector<Time_Play_Info_t> list(kWindows);
    *several = false;
    const int count = m_devicePane->GetTimePlayList(list.data(), hour, minute, second, several);
    list.resize(size_t(std::clamp(count, 0, kWindows)));
    return list;
}

void CPlayBackWidget::SetResultsSource(bool local)
{
    m_results->SetSource(local ? 1 : 0);
}

// The new item passes to the download list, which owns it from AddDownload on; the item is one
// file of one channel.
void CPlayBackWidget::QueueDownload(const VG_Record_File_Info& entry)
{
    auto* item = new DownloadItem;
    item->nDevId = entry.nDeviceId;
    item->nChannel = entry.byChannel;
    item->files.push_back(entry);
    AddDownload(item);
}

bool CPlayBackWidget::AddDownload(DownloadItem* item)
{
    return m_download->AddDownload(item);
}

// SetDownLoadPose may be called from any thread and queues the value to the list.
void CPlayBackWidget::DownloadProgress(int playNo, int value)
{
    m_download->SetDownLoadPose(static_cast<unsigned long>(playNo), value);
}

// Shows the list and brings it to the front.
void CPlayBackWidget::slo_btnDownload_click()
{
    m_download->show();
    m_download->setWindowState(m_download->windowState() | Qt::WindowActive);
    m_download->activateWindow();
    m_download->raise();
}

void CPlayBackWidget::slot_ShowSearchResult()
{
    // The dialog's left edge goes to the page's middle, 200 pixels above its centre, then it is
    // clamped into the screen's free area. Example: with the area's right edge at 1919 and a
    // 600-wide dialog, x is at most 1320.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    QPoint at(origin.x() + width() / 2, origin.y() + height() / 2 - 200);
    // Kept whole on the screen: on a small screen the page's middle leaves no room to its right.
    if (const QScreen* shown = screen()) {
        const QRect area = shown->availableGeometry();
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - m_results->width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - m_results->height())));
    }
    m_results->move(at);
    m_results->show();
    m_results->setWindowState(m_results->windowState() | Qt::WindowActive);
    m_results->activateWindow();
    m_results->raise();
}

void CPlayBackWidget::slot_chanelListChange(long devId, int channel, QDateTime begin, QDateTime, int queryNo)
{
    VG_Record_Result_Info result;
    // A result the store cannot give is replaced by an empty one, so the line shows the channel's
    // day as all grey.
    if (Store()->GetQueryResult(queryNo, &result) != 0)
        result = VG_Record_Result_Info();
    m_nQueryDev = int(devId);
    m_nQueryChannel = channel;
    m_queryDay = begin.date();
    ShowQueryResult(result);
}

void CPlayBackWidget::slot_FlushDownLoadStatus(unsigned long playNo, int status, QString text)
{
    // Runs on the page's thread, which the download list's FlushDownLoadStatus requires.
    m_download->FlushDownLoadStatus(playNo, status, text);
}
