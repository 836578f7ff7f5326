/*
 * Drives the playback windows from the GUI side. It fills the window states under the app
 * context's window-state lock and the store's play records, posts open, close, pause, seek and
 * speed requests to the playback module, and finishes each play when OnLogicMsgAck brings the
 * answer back onto the object's own thread. A remote play puts its window in state 2, while a
 * local file plays straight on the window's decoder channel in state 3. A local file's end is
 * queued back with a per-window generation, so an end arriving after the window moved on is
 * ignored. Plays by time started as a list share a SyncPlayClock, which ends when the last play by
 * time stops. Manual recordings and snapshots are indexed in CRecordIndex under the device
 * channels the window shows.
 */
#include "CPlaybackHandle.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDecodeChannel.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CPlaybackStore.h"
#include "CRecordIndex.h"
#include "DecodeChannelPool.h"
#include "DeviceLoginRules.h"
#include "IPlaybackPage.h"
#include "KeptRecording.h"
#include "LiveRules.h"
#include "LiveService.h"
#include "LocalFileRights.h"
#include "LogicMessages.h"
#include "LogicRoutes.h"
#include "MsgPayloads.h"
#include "OwnFiles.h"
#include "PlaybackService.h"
#include "PlaybackSession.h"
#include "ResultTexts.h"
#include "SdkRegistry.h"
#include "SyncPlayClock.h"

namespace {

// Pairs the letter of a "[X]" tag in a file name with the record type that the time bar colours it
// by.
struct TagType {
    char letter;
    int type;
};
// The types here run from 1 to 5, and each one indexes kTypeColors.
constexpr TagType kTags[] = {{'A', 1}, {'D', 2}, {'R', 3}, {'M', 4}, {'I', 5}};

// Opaque RGB as QRgb holds it (0xffRRGGBB).
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    // Builds an opaque colour from its parts. For example, Rgb(255, 0, 0) gives 0xffff0000.
    return 0xff000000u | (r << 16) | (g << 8) | b;
}
// Holds six colours indexed by record type, 0 to 5. TimeBarColor turns any other type grey.
constexpr uint32_t kTypeColors[] = {Rgb(255, 241, 0), Rgb(0, 0, 255), Rgb(231, 129, 39),
                                    Rgb(0, 255, 0),   Rgb(255, 0, 0), Rgb(145, 65, 255)};

// Seconds since the start of the day of a local time.
int SecondOfDay(const QDateTime& t)
{
    // Converts milliseconds since midnight to whole seconds. For example, 13:05:30 gives 47130.
    return t.time().msecsSinceStartOfDay() / 1000;
}

// The open result the module gives when the device channel already plays or downloads. Only a play
// by time shows a tip for it.
constexpr int kResultChannelBusy = -10;
// The status handed to the download list when a download has started.
constexpr int kStatusLoading = 1;

// What a play needs of a device record, read under the data manager's lock.
struct PlayDeviceFacts {
    bool cloud = false;      // connected by cloud id
    bool spanAnswer = false; // the first login-answer flag: the device plays files by their span
    int videoChannels = 0;   // channels below it are analog
};
PlayDeviceFacts ReadDevice(int devId)
{
    PlayDeviceFacts facts;
    CDataManager* mgr = CDataManager::GetInstance();
    const DeviceRef dev(mgr->GetDevice(devId));
    // An unknown device returns default facts: not cloud, no span answer and 0 video channels, so
    // no channel counts as analog.
    if (!dev)
        return facts;
    mgr->Lock();
    facts.cloud = dev->Model == CONNECT_CLOUD_ID;
    facts.spanAnswer = dev->bLoginFlag != 0;
    facts.videoChannels = dev->nVideoChannel;
    mgr->Unlock();
    return facts;
}

// The file of the list being played, or null when the index is outside the list.
const VG_Record_File_Info* CurrentFile(const Series_Play_Info_t& info)
{
    // A negative index or one past the end gives null. Callers use that to end a series or to
    // refuse a play.
    if (info.nFileIndex < 0 || size_t(info.nFileIndex) >= info.files.size())
        return nullptr;
    return &info.files[size_t(info.nFileIndex)];
}

int LinkedNumber(const CPlayWndInfo* ws)
{
    // Gives -1 when no window is linked. Requests carry this value in param[3].
    return ws && ws->pLinked ? ws->pLinked->nWndNo : -1;
}

// The title of a window that plays a device channel: "<device>:<channel name>", as a live window's
// (empty for a device the data manager does not hold). Read before the window-state lock: the device
// lock comes first.
QString RemoteTitle(int devId, int channel)
{
    return CDataManager::GetInstance()->GetChannelDisplayName(devId, channel);
}

// The title of a window that plays a local file: the file's name.
QString LocalTitle(const VG_Record_File_Info& file)
{
    const QString path =
        QString::fromUtf8(file.szFileName, int(strnlen(file.szFileName, sizeof file.szFileName)));
    return QFileInfo(path).fileName();
}

// Resets a window and the window linked to it.
void ResetWithLinked(CPlayWndInfo* ws)
{
    // Resets both windows while one hold of the lock is kept, so no reader sees only one of them
    // reset.
    auto lock = CAppContext::LockWndStates();
    if (ws->pLinked)
        ws->pLinked->Reset();
    ws->Reset();
}

// Sets param[0] to the play number and param[1] to the mode, which is where the playback module
// reads them.
Inner_Msg_t Request(int id, int playNo, int mode)
{
    Inner_Msg_t msg = ZeroMsg();
    msg.id = id;
    msg.kind = MSG_KIND_REQUEST;
    msg.param[0] = playNo;
    msg.param[1] = mode;
    return msg;
}

} // namespace

CPlaybackHandle* CPlaybackHandle::s_instance = nullptr;

// Creates the handle on first use from the pool and registry singletons. DestroyInstance clears
// the pointer, so a later call creates a new one.
CPlaybackHandle* CPlaybackHandle::GetInstance()
{
    if (!s_instance)
        s_instance = new CPlaybackHandle(DecodeChannelPool::GetInstance(), SdkRegistry::GetInstance());
    return s_instance;
}

void CPlaybackHandle::DestroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CPlaybackHandle::CPlaybackHandle(DecodeChannelPool* pool, SdkRegistry* registry, QObject* parent)
    : QObject(parent), m_pool(pool), m_registry(registry)
{
}

CPlaybackHandle::~CPlaybackHandle()
{
    // A local file still playing would call OnFileEnd on a deleted handle.
    for (int wnd = 0; wnd < kWindows; ++wnd) {
        CPlayWndInfo* ws = Wnd(wnd);
        bool local = false;
        {
            auto lock = CAppContext::LockWndStates();
            // State 3 is a local file. The state is read under the lock and the window is stopped
            // after it is released, since StopWindow takes the lock itself.
            local = ws && ws->nState == 3;
        }
        if (local)
            StopWindow(wnd);
    }
    // Detaches every window's decoder from the shared clock before the handle goes away.
    EndSyncClock();
}

CPlayWndInfo* CPlaybackHandle::Wnd(int wnd) const
{
    return CAppContext::GetInstance()->GetPlaybackWndState(wnd);
}

CDecodeChannel* CPlaybackHandle::Channel(int wnd) const
{
    // Each window uses decoder slot kSlotBase + wnd. The result is null without a pool or for a
    // window outside 0 to kWindows - 1.
    if (!m_pool || wnd < 0 || wnd >= kWindows)
        return nullptr;
    return m_pool->GetChannel(kSlotBase + wnd);
}

CDecodeChannel* CPlaybackHandle::PictureChannel(int wnd) const
{
    CPlayWndInfo* ws = Wnd(wnd);
    if (!ws)
        return nullptr;
    auto lock = CAppContext::LockWndStates();
    // A linked window that does not own the link shows its partner's picture, so the partner's
    // decoder is the one returned.
    if (ws->pLinked && !ws->bLinkOwner)
        return Channel(ws->pLinked->nWndNo);
    return Channel(wnd);
}

void CPlaybackHandle::Post(Inner_Msg_t* msg)
{
    PostLogicMsg(msg);
}

int CPlaybackHandle::QueryRecord(int queryNo, bool flag)
{
    // Returns what PostLogicMsg returns. The module answers the query later.
    Inner_Msg_t msg = RecordQueryRequest{queryNo, flag}.Pack();
    return PostLogicMsg(&msg);
}

void CPlaybackHandle::ShowFile(CPlayWndInfo* ws, const VG_Record_File_Info& file)
{
    auto lock = CAppContext::LockWndStates();
    // Copies the file's size, local flag and span into the window, which is how the pane shows the
    // file being played.
    ws->nFileSize = file.nFileSize;
    ws->bLocalSource = file.byLocal;
    ws->nBeginTime = int(file.tStart);
    ws->nEndTime = int(file.tEnd);
}

bool CPlaybackHandle::PlayByFile(Series_Play_Info_t* info)
{
    CPlayWndInfo* ws = info ? Wnd(info->nWnd) : nullptr;
    if (!ws || !CurrentFile(*info))
        return false;
    // Reads the device facts and the title before taking the window-state lock, because the device
    // lock must come first.
    const PlayDeviceFacts dev = ReadDevice(info->nDevId);
    // A cloud-id device that did not confirm spans at login plays the file by its name.
    const int bySpan = dev.cloud && !dev.spanAnswer ? 0 : 1;
    // A channel below the device's video channel count is analog. For example, with 4 video
    // channels, channel 2 is analog and channel 5 is not.
    const bool analog = info->nChannel < dev.videoChannels;
    const QString title = RemoteTitle(info->nDevId, info->nChannel);
    // Stops whatever the window played before it is given a new play number.
    StopWindow(info->nWnd);
    info->nPlayNo = CAppContext::GetInstance()->NextRequestNumber();
    {
        auto lock = CAppContext::LockWndStates();
        // Falls back to the window's own pane when the record names no render widget.
        if (!info->pRenderWidget)
            info->pRenderWidget = ws->pWnd;
    }
    // Stores the record before the open is posted, because the module reads it under the play
    // number in param[0].
    CPlaybackStore::GetInstance()->PutFilePlayInfo(info->nPlayNo, info);
    {
        auto lock = CAppContext::LockWndStates();
        ws->lDevID = info->nDevId;
        ws->nChannel = info->nChannel;
        ShowFile(ws, *CurrentFile(*info));
        ws->nPlayID = info->nPlayNo;
        // State 2 marks a remote play, and status 1 means it is playing rather than paused.
        ws->nState = 2;
        ws->nPlayStatus = 1;
        ws->nPlayMode = PLAY_BY_FILE;
        ws->bAnalog = analog ? 1 : 0;
        ws->strTitle = title;
    }
    Inner_Msg_t msg = Request(MSG_PB_OPEN, info->nPlayNo, PLAY_BY_FILE);
    // The module passes param[6] to the session's start by file.
    msg.param[6] = bySpan;
    Post(&msg);
    return true;
}

bool CPlaybackHandle::PostStop(int playNo, int mode, int wnd, bool remove, int localPlayNo, bool keepLocal,
                               CPlayWndInfo** shown)
{
    // Posts nothing and returns false unless the window still shows this play number in state 2.
    CPlayWndInfo* ws = Wnd(wnd);
    if (!ws)
        return false;
    int linked = -1;
    {
        auto lock = CAppContext::LockWndStates();
        if (ws->nPlayID != playNo || ws->nState != 2)
            return false;
        linked = LinkedNumber(ws);
    }
    // CloseAnswered reads back these fields: param[2] keeps the local file from replaying,
    // param[3] is the linked window, param[6] removes the record, param[7] is the local play to
    // resume, and param[8] is the window.
    Inner_Msg_t msg = Request(MSG_PB_CLOSE, playNo, mode);
    msg.param[2] = keepLocal ? 1 : 0;
    msg.param[3] = linked;
    msg.param[6] = remove ? 1 : 0;
    msg.param[7] = localPlayNo;
    msg.param[8] = wnd;
    Post(&msg);
    *shown = ws;
    return true;
}

bool CPlaybackHandle::StopFilePlayback(int playNo, bool stop, int nextIndex, int localPlayNo, bool keepLocal)
{
    Series_Play_Info_t info;
    CPlayWndInfo* ws = nullptr;
    // The answer removes the record only when the play ends.
    if (!CPlaybackStore::GetInstance()->FindFilePlayInfo(playNo, &info) ||
        !PostStop(playNo, PLAY_BY_FILE, info.nWnd, stop, localPlayNo, keepLocal, &ws))
        return false;
    // A stop resets the window and its linked one straight away, without waiting for the answer.
    if (stop) {
        ResetWithLinked(ws);
        return true;
    }

    // With nextIndex -1 the play moves to the following file, so index 2 becomes 3. Any other
    // value jumps to that index.
    info.nFileIndex = nextIndex == -1 ? info.nFileIndex + 1 : nextIndex;
    CPlaybackStore::GetInstance()->SetFilePlayIndex(playNo, info.nFileIndex);
    // An index past the list is left to the module, whose start then fails and is answered.
    if (const VG_Record_File_Info* file = CurrentFile(info)) {
        auto lock = CAppContext::LockWndStates();
        // The window and its linked one go back to normal speed and show the span of the new file.
        ws->nSpeed = kNormalSpeed;
        ShowFile(ws, *file);
        if (ws->pLinked) {
            ws->pLinked->nSpeed = kNormalSpeed;
            ShowFile(ws->pLinked, *file);
        }
    }
    // The following file of a cloud-id device is always asked for by its name.
    const int bySpan = ReadDevice(info.nDevId).cloud ? 0 : 1;
    Inner_Msg_t open = Request(MSG_PB_OPEN, playNo, PLAY_BY_FILE);
    open.param[6] = bySpan;
    Post(&open);
    return true;
}

bool CPlaybackHandle::PlayByTime(Time_Play_Info_t* info, bool /*flag*/)
{
    CPlayWndInfo* ws = info ? Wnd(info->nWnd) : nullptr;
    if (!ws)
        return false;
    StopWindow(info->nWnd);
    // Stops the window first, then reads the device facts and title before the window-state lock
    // is taken.
    const bool analog = info->nChannel < ReadDevice(info->nDevId).videoChannels;
    const QString title = RemoteTitle(info->nDevId, info->nChannel);
    info->nPlayNo = CAppContext::GetInstance()->NextRequestNumber();
    {
        auto lock = CAppContext::LockWndStates();
        info->nWnd = ws->nWndNo;
        info->pRenderWidget = ws->pWnd;
        ws->lDevID = info->nDevId;
        ws->nChannel = info->nChannel;
        ws->nBeginTime = int(info->tSpanBegin);
        ws->nEndTime = int(info->tEnd);
        ws->nPlayID = info->nPlayNo;
        ws->bAnalog = analog ? 1 : 0;
        ws->nState = 2;
        ws->bByTime = 1;
        ws->nPlayStatus = 1;
        ws->nPlayMode = PLAY_BY_TIME;
        // bWaitAnswer stays set until OpenAnswered clears it, or until a later seek sets it again.
        ws->bWaitAnswer = 1;
        ws->strTitle = title;
    }
    CPlaybackStore* store = CPlaybackStore::GetInstance();
    store->PutTimePlayInfo(info->nPlayNo, info);

    // Starts with every second of the day grey. The stored query result of this device channel
    // then colours its entries for the day of tSpanBegin, and the bar goes to the window.
    std::vector<uint32_t> bar(kSecondsPerDay, kTimeBarGrey);
    VG_Record_Result_Info result;
    if (store->FindQueryResultFor(info->nDevId, info->nChannel, &result))
        FillTimeBarColors(bar.data(), result, QDateTime::fromSecsSinceEpoch(info->tSpanBegin).date());
    ws->KeepFrame(bar.data());

    Inner_Msg_t msg = Request(MSG_PB_OPEN, info->nPlayNo, PLAY_BY_TIME);
    Post(&msg);
    // Counts time plays started. OneLessTimePlay takes one off when a play stops or its open
    // fails.
    ++m_runningTimePlays;
    return true;
}

bool CPlaybackHandle::StopTimePlayback(int playNo, int localPlayNo, bool keepLocal)
{
    Time_Play_Info_t info;
    CPlayWndInfo* ws = nullptr;
    if (!CPlaybackStore::GetInstance()->FindTimePlayInfo(playNo, &info) ||
        !PostStop(playNo, PLAY_BY_TIME, info.nWnd, false, localPlayNo, keepLocal, &ws))
        return false;
    // Resets the windows without waiting for the answer, then takes the play out of the count and
    // out of the synchronous play.
    ResetWithLinked(ws);
    OneLessTimePlay();
    LeaveSyncPlay(info.nWnd);
    return true;
}

void CPlaybackHandle::OneLessTimePlay()
{
    int running = m_runningTimePlays.load();
    // Takes one off without ever going below zero: 3 becomes 2, and 0 stays 0. A failed compare
    // reloads running and tries again if another thread changed the count meanwhile.
    while (running > 0 && !m_runningTimePlays.compare_exchange_weak(running, running - 1)) {
    }
}

bool CPlaybackHandle::StartDownload(int playNo, int mode, const QByteArray& path)
{
    Inner_Msg_t msg = Request(MSG_PB_OPEN, playNo, mode);
    // Copies the path into text1 and terminates it. The download callers refuse any path longer
    // than kMaxPathBytes before getting here.
    std::memcpy(msg.text1, path.constData(), size_t(path.size()));
    msg.text1[path.size()] = '\0';
    Post(&msg);
    return true;
}

bool CPlaybackHandle::DownloadByFile(Series_Play_Info_t* info, const QString& path)
{
    const QByteArray target = path.toUtf8();
    // An empty or overlong path is refused before a play number is taken or a record stored.
    if (!info || target.isEmpty() || target.size() > kMaxPathBytes)
        return false;
    info->nPlayNo = CAppContext::GetInstance()->NextRequestNumber();
    CPlaybackStore::GetInstance()->PutFilePlayInfo(info->nPlayNo, info);
    return StartDownload(info->nPlayNo, DOWNLOAD_BY_FILE, target);
}

bool CPlaybackHandle::DownloadByTime(Time_Play_Info_t* info, const QString& path)
{
    const QByteArray target = path.toUtf8();
    if (!info || target.isEmpty() || target.size() > kMaxPathBytes)
        return false;
    info->nPlayNo = CAppContext::GetInstance()->NextRequestNumber();
    CPlaybackStore::GetInstance()->PutTimePlayInfo(info->nPlayNo, info);
    return StartDownload(info->nPlayNo, DOWNLOAD_BY_TIME, target);
}

bool CPlaybackHandle::StopDownloadByFile(int playNo)
{
    Inner_Msg_t msg = Request(MSG_PB_CLOSE, playNo, DOWNLOAD_BY_FILE);
    // The answer removes the record, as it does for a download by time.
    msg.param[6] = 1;
    Post(&msg);
    return true;
}

bool CPlaybackHandle::StopDownloadByTime(int playNo)
{
    Inner_Msg_t msg = Request(MSG_PB_CLOSE, playNo, DOWNLOAD_BY_TIME);
    // No flag is needed here, because CloseAnswered always removes the record of a time mode.
    Post(&msg);
    return true;
}

int CPlaybackHandle::PlayByTimeList(std::vector<Time_Play_Info_t>& list)
{
    // Ends any previous clock and detaches every channel from it before the new clock is handed
    // out.
    EndSyncClock();
    // The channels hold the clock before the module opens them for the plays below.
    auto clock = std::make_shared<SyncPlayClock>(m_syncTime);
    for (const Time_Play_Info_t& info : list) {
        if (CDecodeChannel* channel = Channel(info.nWnd))
            channel->SetSyncClock(clock);
    }
    m_syncClock = clock;
    // While this flag is set, PlayByTime's StopWindow neither removes clock members nor ends the
    // clock that is being set up.
    m_startingList = true;
    int started = 0;
    std::vector<int> ports;
    for (Time_Play_Info_t& info : list) {
        if (!PlayByTime(&info, false))
            continue;
        ++started;
        ports.push_back(kSlotBase + info.nWnd);
    }
    m_startingList = false;
    // The clock's members are the decoder slots of the plays actually posted. The return value
    // counts those plays.
    clock->SetMembers(ports);
    m_syncTimePlay = true;
    return started;
}

void CPlaybackHandle::LeaveSyncClock(int wnd)
{
    // Does nothing while a list is starting or when no clock exists.
    if (!m_syncClock || m_startingList || wnd < 0 || wnd >= kWindows)
        return;
    m_syncClock->RemoveMember(kSlotBase + wnd);
    if (CDecodeChannel* channel = Channel(wnd))
        channel->SetSyncClock(nullptr);
}

void CPlaybackHandle::LeaveSyncPlay(int wnd)
{
    LeaveSyncClock(wnd);
    // The sync ends only when no window is still in state 2 playing by time. One such window is
    // enough to keep it.
    if (!m_syncTimePlay || m_startingList)
        return;
    {
        auto lock = CAppContext::LockWndStates();
        for (int w = 0; w < kWindows; ++w) {
            const CPlayWndInfo* ws = Wnd(w);
            if (ws && ws->nState == 2 && ws->bByTime)
                return;
        }
    }
    // Nothing is left to keep in step: a new play by time starts afresh rather than being taken
    // for a move of this one.
    EndSyncClock();
    m_syncTimePlay = false;
}

void CPlaybackHandle::EndSyncClock()
{
    if (!m_syncClock)
        return;
    // Detaches every window's decoder, not only the clock's members.
    for (int wnd = 0; wnd < kWindows; ++wnd) {
        if (CDecodeChannel* channel = Channel(wnd))
            channel->SetSyncClock(nullptr);
    }
    m_syncClock.reset();
}

bool CPlaybackHandle::SeekTimePlayback(const Time_Play_Info_t* info)
{
    if (!info)
        return false;
    CPlaybackStore* store = CPlaybackStore::GetInstance();
    // The answer names the window that moved (param[8]) and the window linked to it (param[3]).
    const auto seek = [this](int playNo, int wnd) {
        Inner_Msg_t msg = Request(MSG_PB_SEEK, playNo, PLAY_BY_TIME);
        CPlayWndInfo* ws = Wnd(wnd);
        {
            auto lock = CAppContext::LockWndStates();
            msg.param[3] = LinkedNumber(ws);
            if (ws)
                ws->bWaitAnswer = 1;
        }
        msg.param[6] = 1;
        msg.param[8] = wnd;
        return PostLogicMsg(&msg) == 0;
    };
    // Without synchronous play, only the given window seeks.
    if (!m_syncTimePlay)
        return seek(info->nPlayNo, info->nWnd);
    if (m_syncClock) // the windows start together again from their first pictures at the new time
        m_syncClock->Restart();
    bool posted = false;
    // Every window in state 2 whose time record still exists gets the new start time and its own
    // seek. The result is true if any seek was posted.
    for (int wnd = 0; wnd < kWindows; ++wnd) {
        CPlayWndInfo* ws = Wnd(wnd);
        int playNo = 0;
        {
            auto lock = CAppContext::LockWndStates();
            if (!ws || ws->nState != 2)
                continue;
            playNo = ws->nPlayID;
        }
        if (!store->FindTimePlayInfo(playNo, nullptr))
            continue;
        store->SetTimePlayFrom(playNo, info->tPlayFrom);
        posted = seek(playNo, wnd) || posted;
    }
    return posted;
}

bool CPlaybackHandle::SetPlayPos(int wnd, int permille)
{
    CPlayWndInfo* ws = Wnd(wnd);
    if (!ws)
        return false;
    int state = 0;
    int playNo = 0;
    bool byTime = false;
    {
        auto lock = CAppContext::LockWndStates();
        state = ws->nState;
        playNo = ws->nPlayID;
        byTime = ws->bByTime != 0;
    }
    CDecodeChannel* channel = Channel(wnd);
    // For a remote play the module seeks to the per-mille position in param[7]. param[3] is -1
    // because no linked window is named.
    if (state == 2) {
        if (m_syncClock)
            m_syncClock->Restart();
        Inner_Msg_t msg = Request(MSG_PB_SEEK, playNo, byTime ? PLAY_BY_TIME : PLAY_BY_FILE);
        msg.param[3] = -1;
        msg.param[6] = 1;
        msg.param[7] = permille;
        msg.param[8] = wnd;
        Post(&msg);
        {
            auto lock = CAppContext::LockWndStates();
            ws->bWaitAnswer = 1;
            ws->nSeekTime = int(QDateTime::currentSecsSinceEpoch());
        }
        if (channel)
            channel->SetPlayPos(-1.0f);
        return true;
    }
    // A local file seeks on its decoder directly, as a fraction: 250 per mille becomes 0.25.
    if (state == 3)
        return channel && channel->SetPlayPos(float(permille) / 1000.0f);
    return false;
}

bool CPlaybackHandle::PauseOrResume(int wnd)
{
    CPlayWndInfo* ws = Wnd(wnd);
    if (!ws)
        return false;
    int state = 0;
    int playNo = 0;
    int playStatus = 0;
    int mode = 0;
    int linked = -1;
    {
        auto lock = CAppContext::LockWndStates();
        state = ws->nState;
        playNo = ws->nPlayID;
        playStatus = ws->nPlayStatus;
        mode = ws->nPlayMode;
        linked = LinkedNumber(ws);
    }
    // Status 1 means playing, so the call pauses, and any other status resumes. The resulting
    // status is 2 for paused or 1 for playing.
    const bool pause = playStatus == 1;
    if (state == 2) {
        // Every window of a synchronous play stops at the same moment, whenever its device pauses.
        if (m_syncClock)
            m_syncClock->SetPaused(pause);
        // The window stills at once: its decoder pauses here, not when the playback module gets to the
        // request, which may still wait on the device for an earlier one. The module's pause of the
        // decoder then finds it paused.
        if (pause)
            if (CDecodeChannel* channel = PictureChannel(wnd))
                channel->PlayPause(true);
        // param[6] is 1 to pause or 0 to resume. A resume of a remote play is left to the module's
        // answer path and is not applied to the decoder here.
        Inner_Msg_t msg = Request(MSG_PB_PAUSE, playNo, mode);
        msg.param[3] = linked;
        msg.param[6] = pause ? 1 : 0;
        msg.param[8] = wnd;
        Post(&msg);
    } else if (state == 3) {
        CDecodeChannel* channel = PictureChannel(wnd);
        // A local file pauses or resumes on its decoder, and a failure leaves the window's status
        // unchanged.
        if (!channel || !channel->PlayPause(pause))
            return false;
    } else {
        return false;
    }
    auto lock = CAppContext::LockWndStates();
    ws->nPlayStatus = pause ? 2 : 1;
    // The linked window copies the whole state so that both panes show the same status.
    if (ws->pLinked)
        ws->pLinked->CopyFrom(*ws);
    return true;
}

bool CPlaybackHandle::SpeedRequestFor(int speed, SpeedRequest* out)
{
    // Maps each speed to its request. Speeds above 1024 use command 1 with the number of doublings
    // as code, and speeds below use command 0 with the number of halvings. For example, 4096 gives
    // {1, 2} and 256 gives {0, 2}. A speed not in the table returns false.
    static const struct {
        int speed;
        SpeedRequest request;
    } kSteps[] = {{1024, {1, 0}}, {2048, {1, 1}}, {4096, {1, 2}}, {8192, {1, 3}},
                  {512, {0, 1}},  {256, {0, 2}},  {128, {0, 3}}};
    for (const auto& step : kSteps) {
        if (step.speed == speed) {
            if (out)
                *out = step.request;
            return true;
        }
    }
    return false;
}

bool CPlaybackHandle::PlayFast(int wnd)
{
    return ChangeSpeed(wnd, true);
}

bool CPlaybackHandle::PlaySlow(int wnd)
{
    return ChangeSpeed(wnd, false);
}

bool CPlaybackHandle::ChangeSpeed(int wnd, bool faster)
{
    CPlayWndInfo* ws = Wnd(wnd);
    CDecodeChannel* channel = Channel(wnd);
    if (!ws)
        return false;
    int state = 0;
    int speed = 0;
    int playNo = 0;
    int mode = 0;
    {
        auto lock = CAppContext::LockWndStates();
        state = ws->nState;
        speed = ws->nSpeed;
        playNo = ws->nPlayID;
        mode = ws->nPlayMode;
        if (state != 2 && state != 3)
            return false;
        // Refused while paused, and at the limit in the direction asked.
        if (ws->nPlayStatus == 2 || speed == (faster ? kMaxSpeed : kMinSpeed))
            return false;
    }
    // Doubles or halves the speed, so 2048 made faster becomes 4096. Only a speed found in the
    // table goes ahead.
    const int next = faster ? speed * 2 : speed / 2;
    SpeedRequest request;
    if (!SpeedRequestFor(next, &request) || !channel)
        return false;
    if (state == 2) {
        if (m_syncClock)
            m_syncClock->SetSpeed(next);
        Inner_Msg_t msg = Request(MSG_PB_SPEED, playNo, mode);
        msg.param[2] = request.command;
        msg.param[7] = request.code;
        Post(&msg);
    }
    // The decoder steps its speed for both remote and local plays. A remote play also sends the
    // module's request and sets the clock speed.
    if (faster)
        channel->PlayFast();
    else
        channel->PlaySlow();
    auto lock = CAppContext::LockWndStates();
    ws->nSpeed = next;
    if (ws->pLinked)
        ws->pLinked->nSpeed = next;
    return true;
}

bool CPlaybackHandle::EnableSound(int wnd, bool on)
{
    CPlayWndInfo* ws = Wnd(wnd);
    CDecodeChannel* channel = Channel(wnd);
    if (!ws)
        return false;
    if (!on) {
        // Turning sound off stops every sound and returns false even when it succeeds.
        if (m_registry)
            StopAllSound(*m_registry);
        auto lock = CAppContext::LockWndStates();
        ws->bSoundOn = 0;
        return false;
    }
    int state = 0;
    {
        auto lock = CAppContext::LockWndStates();
        state = ws->nState;
    }
    // Refused during a talk, when lTalkDevID is non-zero, and for a window that is not playing.
    if ((state != 2 && state != 3) || CAppContext::GetInstance()->lTalkDevID.load() != 0 || !channel)
        return false;
    // Stops all other sound first, so only this window is heard.
    if (m_registry)
        StopAllSound(*m_registry);
    {
        auto lock = CAppContext::LockWndStates();
        ws->bSoundOn = 1;
    }
    return channel->PlaySound();
}

bool CPlaybackHandle::SetVolume(int wnd, int level)
{
    CDecodeChannel* channel = Channel(wnd);
    if (!channel)
        return false;
    // Clamps the level to 0 to 10 and scales it by kVolumeStep.
    level = std::clamp(level, 0, 10);
    return channel->SetVolume(level * kVolumeStep);
}

int CPlaybackHandle::VolumeLevel(int volume)
{
    // Maps 0 to 65535 onto levels 1 to 10. 0 gives 0 and then 1, 32767 gives 4 and then 5, and
    // 65535 gives 10 and stays 10.
    const int level = std::clamp(volume, 0, 65535) * 10 / 65535;
    return level == 10 ? level : level + 1;
}

int CPlaybackHandle::GetVolume(int wnd)
{
    CPlayWndInfo* ws = Wnd(wnd);
    CDecodeChannel* channel = Channel(wnd);
    // An absent or idle window reports level 1.
    if (!ws || !channel)
        return 1;
    {
        auto lock = CAppContext::LockWndStates();
        if (ws->nState == 0)
            return 1;
    }
    return VolumeLevel(channel->GetVolume());
}

void CPlaybackHandle::StopWindow(int wnd)
{
    CPlayWndInfo* ws = Wnd(wnd);
    if (!ws)
        return;
    // Takes the window out of the shared clock before anything else is stopped.
    LeaveSyncClock(wnd);
    int state = 0;
    int mode = 0;
    int playNo = 0;
    bool recording = false;
    {
        auto lock = CAppContext::LockWndStates();
        state = ws->nState;
        mode = ws->nPlayMode;
        playNo = ws->nPlayID;
        recording = ws->bLocalRecord != 0;
    }
    if (state == 2) {
        // The recording ends before the play (closing the decoder would end it unindexed, its note left).
        if (recording)
            if (CDecodeChannel* channel = PictureChannel(wnd))
                StopAndIndexRecording(wnd, channel);
        // A stop that fails because the record is gone goes on to the fallback below.
        const bool stopped = mode == PLAY_BY_TIME ? StopTimePlayback(playNo, 0, false)
                                                  : StopFilePlayback(playNo, true, -1, 0, false);
        // A play whose record is gone has nothing left to stop in the module; the window still
        // goes idle.
        if (!stopped) {
            if (mode == PLAY_BY_TIME)
                OneLessTimePlay();
            ResetWithLinked(ws);
            LeaveSyncPlay(wnd);
        }
        return;
    }
    if (state != 3)
        return;
    // A local file's decoder is stopped and its file closed. A recording is ended and indexed
    // before that.
    if (CDecodeChannel* channel = Channel(wnd)) {
        if (recording)
            StopAndIndexRecording(wnd, channel);
        channel->StopPlay();
        channel->CloseFile();
    }
    // The decoder has stopped: an end of this file still on its way is stale from here on.
    ++m_localGeneration[wnd];
    int linked = -1;
    {
        auto lock = CAppContext::LockWndStates();
        linked = LinkedNumber(ws);
    }
    ResetWithLinked(ws);
    // A local file has no stop answer to reset its panes (a remote play's does): the page resets them
    // here, so no last picture or title of the file stays behind.
    if (IPlaybackPage* page = LogicPort<IPlaybackPage>::Get()) {
        page->ResetWndBtnStatus(wnd);
        if (linked >= 0)
            page->ResetWndBtnStatus(linked);
    }
}

void CPlaybackHandle::StopAll()
{
    for (int wnd = 0; wnd < kWindows; ++wnd)
        StopWindow(wnd);
    EndSyncClock();
    m_syncTimePlay = false;
}

void CPlaybackHandle::AfterStart(int wnd)
{
    if (LiveService* frame = LiveService::Instance())
        frame->EnableRefresWnd(wnd, false, kWndTypePlayback);
    if (PlaybackService* service = PlaybackService::Instance()) {
        service->SetToolBtnEnable(true, true);
        if (CPlayWndInfo* ws = Wnd(wnd)) {
            QString title;
            {
                auto lock = CAppContext::LockWndStates();
                title = ws->strTitle;
            }
            service->SetWndTitle(wnd, title);
        }
    }
    if (CAppContext::GetInstance()->nPlaybackWnd.load() == wnd)
        emit sig_activeWnd(wnd);
}

bool CPlaybackHandle::PlayLocalFile(Series_Play_Info_t info, bool newNumber, QString* refused)
{
    if (refused)
        refused->clear();
    CPlayWndInfo* ws = Wnd(info.nWnd);
    if (!ws)
        return false;
    // The one gate of every road to a local file: a recording of a channel the user may not play back
    // is not opened, whichever page or list asked. A new series is judged whole, once, before its first
    // file plays (the page tells the operator which file was refused); a later file of a stored series
    // is judged as it opens.
    QStringList paths;
    if (newNumber) {
        for (const VG_Record_File_Info& file : info.files)
            paths << QString::fromUtf8(file.szFileName,
                                       qsizetype(strnlen(file.szFileName, sizeof file.szFileName)));
    } else if (const VG_Record_File_Info* wanted = CurrentFile(info)) {
        paths << QString::fromUtf8(wanted->szFileName,
                                   qsizetype(strnlen(wanted->szFileName, sizeof wanted->szFileName)));
    }
    // An empty result means no file was refused.
    if (const QString first = FirstLocalFileRefused(paths); !first.isEmpty()) {
        if (refused)
            *refused = first;
        return false;
    }
    CPlaybackStore* store = CPlaybackStore::GetInstance();
    // A new series gets a play number and its record. A later file of a stored series keeps its
    // own number.
    if (newNumber) {
        info.nPlayNo = CAppContext::GetInstance()->NextRequestNumber();
        store->PutFilePlayInfo(info.nPlayNo, &info);
    }
    // Stops the window's current play after the rights check, so a refused file leaves that play
    // running.
    StopWindow(info.nWnd);
    const VG_Record_File_Info* file = CurrentFile(info);
    CDecodeChannel* channel = Channel(info.nWnd);
    bool ok = false;
    if (file && channel) {
        // Reads at most one byte less than the field, so the std::string never covers the field's
        // last byte.
        const size_t length = strnlen(file->szFileName, sizeof file->szFileName - 1);
        const std::string path(file->szFileName, length);
        ok = channel->OpenFile(path.c_str());
        if (ok) {
            store->SetFilePlayPort(info.nPlayNo, channel->DecodeType());
            if (info.pRenderWidget)
                channel->AddWindow(info.pRenderWidget, 0);
            ok = channel->StartPlay(info.pRenderWindow);
            if (!ok) {
                // The port is left closed, so the window's next file opens cleanly.
                channel->StopPlay();
                channel->CloseFile();
            }
        }
    }
    if (ok) {
        // The end callback is set only after a successful start, with this handle as its user
        // pointer.
        channel->SetFileEndCallBack(&CPlaybackHandle::OnFileEnd, this);
        auto lock = CAppContext::LockWndStates();
        ws->bSoundOn = 1;
        ws->nState = 3;
        ws->nPlayID = info.nPlayNo;
        ws->nPlayStatus = 1;
        ws->bAnalog = 1;
        ws->strTitle = LocalTitle(*file);
    }
    // Called on failure too, so the page refreshes the window either way.
    AfterStart(info.nWnd);
    return ok;
}

bool CPlaybackHandle::CapturePicture(int wnd, const QString& path, int type, int* error)
{
    if (error)
        *error = 0;
    CDecodeChannel* channel = PictureChannel(wnd);
    QString written;
    if (!channel || !channel->CatchPic(path.toUtf8().constData(), type, error, &written))
        return false;
    const uint32_t now = uint32_t(QDateTime::currentSecsSinceEpoch());
    // The file the decoder wrote is indexed as a manual snapshot of the window's source channels,
    // with start and end both set to now.
    IndexMadeFile(SourceChannels(wnd), true, kManualSnapshotType, now, now, written);
    return true;
}

bool CPlaybackHandle::SetLocalRecord(int wnd, const QString& path, int type, bool on, int* error)
{
    if (error)
        *error = 0;
    CPlayWndInfo* ws = Wnd(wnd);
    CDecodeChannel* channel = PictureChannel(wnd);
    if (!ws || !channel)
        return false;
    // When stopping, the call counts as successful only if the recording was kept.
    const bool ok = on ? channel->StartDataRecord(path.toUtf8().constData(), type, error)
                       : StopAndIndexRecording(wnd, channel).outcome == RecordingStop::Outcome::Kept;
    if (on && ok)
        NoteRecording(wnd, path, channel);
    auto lock = CAppContext::LockWndStates();
    // bLocalRecord is set only after a start that succeeded, and is cleared by any stop, whatever
    // its outcome.
    if (on && ok)
        ws->bLocalRecord = 1;
    else if (!on)
        ws->bLocalRecord = 0;
    return ok;
}

CPlaybackHandle::RecordingStop CPlaybackHandle::StopLocalRecord(int wnd)
{
    CPlayWndInfo* ws = Wnd(wnd);
    CDecodeChannel* channel = PictureChannel(wnd);
    // Without a window or channel an empty RecordingStop is returned.
    if (!ws || !channel)
        return {};
    const RecordingStop stop = StopAndIndexRecording(wnd, channel);
    auto lock = CAppContext::LockWndStates();
    ws->bLocalRecord = 0;
    return stop;
}

QList<QPair<int, int>> CPlaybackHandle::SourceChannels(int wnd) const
{
    CPlayWndInfo* ws = Wnd(wnd);
    if (!ws)
        return {};
    int state = 0, devId = 0, channel = 0, playNo = 0;
    {
        auto lock = CAppContext::LockWndStates();
        // The picture of a linked window that does not own it is the linked window's (PictureChannel).
        const CPlayWndInfo* source = ws->pLinked && !ws->bLinkOwner ? ws->pLinked : ws;
        state = source->nState;
        devId = int(source->lDevID);
        channel = source->nChannel;
        playNo = source->nPlayID;
    }
    // A remote play gives its own device channel. A local file gives the channels that
    // LocalFileChannels finds for the current file's name. Any other state gives none.
    if (state == 2)
        return {{devId, channel}};
    Series_Play_Info_t info;
    if (state != 3 || !CPlaybackStore::GetInstance()->FindFilePlayInfo(playNo, &info))
        return {};
    const VG_Record_File_Info* file = CurrentFile(info);
    if (!file)
        return {};
    return LocalFileChannels(
        QString::fromUtf8(file->szFileName, qsizetype(strnlen(file->szFileName, sizeof file->szFileName))));
}

void CPlaybackHandle::IndexMadeFile(const QList<QPair<int, int>>& channels, bool picture, int recordType,
                                    uint32_t start, uint32_t end, const QString& path)
{
    // Judged on the opened file, as a recording is: only this user's regular file, reached without a
    // link, is indexed, with the size of the file opened.
    struct stat st;
    // OpenOwnFile fills st from the descriptor it opened. The descriptor is closed at once and
    // only that size is kept.
    const int fd = path.isEmpty() ? -1 : ownfiles::OpenOwnFile(QFile::encodeName(path).toStdString(), &st);
    if (fd < 0)
        return;
    ::close(fd);
    IndexFile(channels, picture, recordType, start, end, path, int64_t(st.st_size));
}

void CPlaybackHandle::IndexFile(const QList<QPair<int, int>>& channels, bool picture, int recordType,
                                uint32_t start, uint32_t end, const QString& path, int64_t bytes)
{
    CRecordIndex* index = CRecordIndex::GetInstance();
    // Adds one entry per channel. A channel whose entry cannot be built is skipped.
    for (const auto& [devId, channel] : channels) {
        VG_Record_File_Info entry;
        if (index && MakeIndexEntry(devId, channel, picture, recordType, start, end, path, qint64(bytes),
                                    ReadDeviceFacts(devId).address, &entry))
            index->AddRecord(entry);
    }
}

void CPlaybackHandle::NoteRecording(int wnd, const QString& path, CDecodeChannel* channel)
{
    RecordingNote& note = m_recordings[wnd];
    note.channels = SourceChannels(wnd);
    note.path = path;
    note.start = uint32_t(QDateTime::currentSecsSinceEpoch());
    // Noted in the index while it is written (by its first channel: a path is noted once), so that it is
    // judged by its channel at once, and indexed by the next start should this process end first: the
    // file the decoder made is noted with it, so that the next start never takes another file at the
    // name for it.
    CRecordIndexDb::OpenFileId file;
    // Both ids are zeroed when the decoder cannot tell which file it made.
    if (!channel->RecordFileId(&file.device, &file.inode))
        file = {};
    VG_Record_File_Info entry;
    if (!note.channels.isEmpty() &&
        MakeIndexEntry(note.channels.first().first, note.channels.first().second, false,
                       CRecordIndexDb::kManualRecordType, note.start, 0, path, 0,
                       ReadDeviceFacts(note.channels.first().first).address, &entry))
        CRecordIndex::NoteRecording(entry, file);
}

CPlaybackHandle::RecordingStop CPlaybackHandle::StopAndIndexRecording(int wnd, CDecodeChannel* channel)
{
    RecordingStop stop;
    {
        auto lock = CAppContext::LockWndStates();
        if (const CPlayWndInfo* ws = Wnd(wnd))
            stop.paused = ws->nPlayStatus == 2;
    }
    QString kept;
    int error = 0;
    const bool ok = channel->StopDataRecord(&kept, &error);
    // Takes the note out of the map, which leaves the window's note empty whatever the outcome.
    const RecordingNote note = std::exchange(m_recordings[wnd], RecordingNote{});
    // The recording is finished (kept) or discarded by now: its note ends whatever the outcome. The file
    // kept (the planned name, or one beside it when something took that name meanwhile) is judged on
    // the file opened and indexed; the operator's file at the planned name is never taken for it.
    if (!note.path.isEmpty())
        CRecordIndex::ForgetRecording(note.path);
    if (!ok) {
        // ENODATA counts as nothing recorded and reports error 0. Any other error counts as a
        // failure and keeps its code.
        stop.outcome =
            error == ENODATA ? RecordingStop::Outcome::NothingRecorded : RecordingStop::Outcome::Failed;
        stop.error = error == ENODATA ? 0 : error;
        return stop;
    }
    const KeptRecording judged = JudgeKeptRecording(kept, "playback");
    switch (judged.verdict) {
    case KeptRecording::Verdict::Kept:
        IndexFile(note.channels, false, CRecordIndexDb::kManualRecordType, note.start,
                  uint32_t(QDateTime::currentSecsSinceEpoch()), kept, judged.bytes);
        stop.outcome = RecordingStop::Outcome::Kept;
        stop.kept = kept;
        break;
    case KeptRecording::Verdict::Removed:
        stop.outcome = RecordingStop::Outcome::NothingRecorded;
        break;
    case KeptRecording::Verdict::NotOwn:
        // A decoder that cannot tell the file it kept names nothing, or what stands there is not ours.
        stop.outcome = RecordingStop::Outcome::Failed;
        break;
    }
    return stop;
}

CDecodeChannel* CPlaybackHandle::PictureChannel(int wnd, QWidget** pane) const
{
    CPlayWndInfo* ws = Wnd(wnd);
    CDecodeChannel* channel = PictureChannel(wnd);
    if (!ws || !channel)
        return nullptr;
    auto lock = CAppContext::LockWndStates();
    *pane = ws->pWnd;
    return channel;
}

bool CPlaybackHandle::DrawRectangle(int wnd, QPoint p1, QPoint p2)
{
    QWidget* pane = nullptr;
    CDecodeChannel* channel = PictureChannel(wnd, &pane);
    if (!channel)
        return false;
    channel->SetDrawRect(pane, p1, p2);
    return true;
}

bool CPlaybackHandle::SetZoomRange(int wnd, QPoint start, QPoint end)
{
    QWidget* pane = nullptr;
    CDecodeChannel* channel = PictureChannel(wnd, &pane);
    if (!channel)
        return false;
    // The last argument is true when end lies at or to the right of start.
    channel->SetZoomRect(pane, start, end, end.x() >= start.x());
    return true;
}

int CPlaybackHandle::OnLogicMsgAck(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    // Only open and close answers are handled. Other answers return 0 untouched.
    if (request.id != MSG_PB_OPEN && request.id != MSG_PB_CLOSE)
        return 0;
    if (QThread::currentThread() != thread()) {
        // An answer arriving on another thread is queued to the object's thread together with
        // copies of both messages.
        QMetaObject::invokeMethod(
            this, [this, request, response] { HandleAck(request, response); }, Qt::QueuedConnection);
        return 0;
    }
    HandleAck(request, response);
    return 0;
}

int CPlaybackHandle::OnLogicMsgNotify(const Inner_Msg_t& /*msg*/)
{
    return 0;
}

void CPlaybackHandle::HandleAck(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    if (request.id == MSG_PB_OPEN)
        OpenAnswered(request, response);
    else
        CloseAnswered(request);
}

void CPlaybackHandle::OpenAnswered(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    const int playNo = int(request.param[0]);
    const int mode = int(request.param[1]);
    const bool ok = response.result == 0;
    CPlaybackStore* store = CPlaybackStore::GetInstance();
    IPlaybackPage* page = LogicPort<IPlaybackPage>::Get();

    if (mode == DOWNLOAD_BY_FILE || mode == DOWNLOAD_BY_TIME) {
        // For a download, success only updates the list. Failure removes the record, shows the
        // refusal and deletes the target file.
        if (ok) {
            if (page)
                page->FlushDownLoadStatus(playNo, kStatusLoading, Translate("Playback.Down Loading"));
            return;
        }
        int devId = 0;
        if (mode == DOWNLOAD_BY_FILE) {
            Series_Play_Info_t info;
            if (store->FindFilePlayInfo(playNo, &info))
                devId = info.nDevId;
            store->RemoveFilePlayInfo(playNo);
        } else {
            Time_Play_Info_t info;
            if (store->FindTimePlayInfo(playNo, &info))
                devId = info.nDevId;
            store->RemoveTimePlayInfo(playNo);
        }
        if (page) {
            // The plug-in tells of a lost link on a thread of its own: a start it refused for that reason
            // can reach the module before the loss does, but not the list, which hears of it later.
            const DownloadRefusal refusal = GetDownloadRefusal(response, devId == 0 || DeviceLinkUp(devId));
            page->FlushDownLoadStatus(playNo, refusal.status, refusal.text);
        }
        const QByteArray target(request.text1, int(strnlen(request.text1, sizeof request.text1)));
        if (!target.isEmpty())
            QFile::remove(QString::fromUtf8(target));
        return;
    }
    // Answers for a mode outside the four play modes are ignored.
    if (mode != PLAY_BY_FILE && mode != PLAY_BY_TIME)
        return;

    const bool byTime = mode == PLAY_BY_TIME;
    int wnd = -1;
    if (byTime) {
        Time_Play_Info_t info;
        // A record that is already gone means the window has been dealt with, so nothing more is
        // done.
        if (!store->FindTimePlayInfo(playNo, &info))
            return;
        wnd = info.nWnd;
    } else {
        Series_Play_Info_t info;
        if (!store->FindFilePlayInfo(playNo, &info))
            return;
        wnd = info.nWnd;
    }
    CPlayWndInfo* ws = Wnd(wnd);
    if (!ws)
        return;
    bool shows = false;
    {
        auto lock = CAppContext::LockWndStates();
        shows = ws->nPlayID == playNo && ws->nState == 2;
        // A window that moved on to another play keeps that play's pending start.
        if (shows)
            ws->bWaitAnswer = 0;
    }
    if (ok) {
        AfterStart(wnd);
        return;
    }
    // Only a window still showing this play is reset. Its linked window is reset only when it
    // shows the same play.
    if (shows) {
        if (byTime) {
            OneLessTimePlay();
        }
        {
            auto lock = CAppContext::LockWndStates();
            if (ws->pLinked && ws->pLinked->nPlayID == playNo)
                ws->pLinked->Reset();
            ws->Reset();
        }
        if (byTime)
            LeaveSyncPlay(wnd);
    }
    // A failed open always removes its record. The busy tip is shown only for a play by time.
    if (byTime) {
        store->RemoveTimePlayInfo(playNo);
        if (response.result == kResultChannelBusy) {
            if (LiveService* frame = LiveService::Instance())
                frame->showTipMessage(Translate("Tip.Download or open!"), true, 0);
        }
    } else {
        store->RemoveFilePlayInfo(playNo);
    }
    if (CAppContext::GetInstance()->nPlaybackWnd.load() == wnd)
        emit sig_activeWnd(wnd);
}

void CPlaybackHandle::PlayLocalAgain(int localPlayNo)
{
    Series_Play_Info_t local;
    if (localPlayNo != 0 && CPlaybackStore::GetInstance()->FindFilePlayInfo(localPlayNo, &local))
        PlayLocalFile(local, false);
}

bool CPlaybackHandle::ShowsAnotherPlay(int wnd, int playNo) const
{
    const CPlayWndInfo* ws = Wnd(wnd);
    if (!ws)
        return false;
    auto lock = CAppContext::LockWndStates();
    return ws->nState != 0 && ws->nPlayID != playNo;
}

void CPlaybackHandle::CloseAnswered(const Inner_Msg_t& request)
{
    const int playNo = int(request.param[0]);
    const int mode = int(request.param[1]);
    const bool keepLocal = request.param[2] != 0;
    const int localPlayNo = int(request.param[7]);
    if (mode == PLAY_BY_FILE || mode == PLAY_BY_TIME) {
        if (IPlaybackPage* page = LogicPort<IPlaybackPage>::Get()) {
            // Resets the buttons of the window in param[8] and the linked window in param[3],
            // unless a new play has taken either of them meanwhile.
            for (const intptr_t wnd : {request.param[8], request.param[3]})
                if (wnd >= 0 && !ShowsAnotherPlay(int(wnd), playNo))
                    page->ResetWndBtnStatus(int(wnd));
        }
    }
    CPlaybackStore* store = CPlaybackStore::GetInstance();
    if (mode == PLAY_BY_FILE || mode == DOWNLOAD_BY_FILE) {
        // A file play that moves on to its next file keeps its record and does not resume a local
        // file.
        if (request.param[6] == 0)
            return;
        store->RemoveFilePlayInfo(playNo);
    } else if (mode == PLAY_BY_TIME || mode == DOWNLOAD_BY_TIME) {
        store->RemoveTimePlayInfo(playNo);
    } else {
        return;
    }
    // Resumes the local play numbered in param[7] unless the request asked to keep it off.
    if (!keepLocal)
        PlayLocalAgain(localPlayNo);
}

void CPlaybackHandle::OnFileEnd(int port, void* user)
{
    auto* self = static_cast<CPlaybackHandle*>(user);
    // The decoder slot becomes the window number again. A slot outside the windows is ignored.
    const int wnd = port - kSlotBase;
    if (!self || wnd < 0 || wnd >= kWindows)
        return;
    // The generation is captured on the decoder's thread. The queued call compares it with the
    // current one, so an end that comes after the window stopped is dropped.
    const unsigned generation = self->m_localGeneration[wnd].load();
    QMetaObject::invokeMethod(
        self, [self, wnd, generation] { self->LocalFileEnded(wnd, generation); }, Qt::QueuedConnection);
}

void CPlaybackHandle::LocalFileEnded(int wnd, unsigned generation)
{
    // A different generation means the window stopped or reopened after this end was sent.
    if (generation != m_localGeneration[wnd].load())
        return;
    CPlayWndInfo* ws = Wnd(wnd);
    if (!ws)
        return;
    int playNo = 0;
    {
        auto lock = CAppContext::LockWndStates();
        if (ws->nState != 3)
            return;
        playNo = ws->nPlayID;
    }
    CPlaybackStore* store = CPlaybackStore::GetInstance();
    Series_Play_Info_t info;
    if (!store->FindFilePlayInfo(playNo, &info))
        return;
    // Moves to the next file. Past the end of the list the window stays stopped.
    ++info.nFileIndex;
    store->SetFilePlayIndex(playNo, info.nFileIndex);
    StopWindow(wnd); // resets the window and its linked one on the page
    if (CurrentFile(info))
        PlayLocalFile(info, false);
}

int CPlaybackHandle::TimeBarType(const VG_Record_File_Info& entry)
{
    const size_t length = strnlen(entry.szFileName, sizeof entry.szFileName);
    // Only the first '[' is examined. The check that at + 2 < length keeps the ']' inside the
    // name. For example, "...[M]..." gives 4, and a name without a known tag gives the entry's
    // byRecordType.
    const char* open = static_cast<const char*>(std::memchr(entry.szFileName, '[', length));
    if (open) {
        const size_t at = size_t(open - entry.szFileName);
        if (at + 2 < length && open[2] == ']') {
            for (const TagType& tag : kTags) {
                if (open[1] == tag.letter)
                    return tag.type;
            }
        }
    }
    return entry.byRecordType;
}

uint32_t CPlaybackHandle::TimeBarColor(int recordType)
{
    // A type outside the colour table is drawn grey.
    if (recordType < 0 || recordType >= int(std::size(kTypeColors)))
        return kTimeBarGrey;
    return kTypeColors[recordType];
}

int CPlaybackHandle::FillTimeBarColors(uint32_t* colors, const VG_Record_Result_Info& result, QDate shownDay)
{
    if (!colors)
        return 0;
    for (const VG_Record_File_Info& entry : result.files) {
        // An entry that ends before it starts is skipped, and so is one that does not touch the
        // shown day.
        if (entry.tEnd < entry.tStart)
            continue;
        const QDateTime start = QDateTime::fromSecsSinceEpoch(entry.tStart);
        const QDateTime end = QDateTime::fromSecsSinceEpoch(entry.tEnd);
        if (end.date() < shownDay || start.date() > shownDay)
            continue;
        // Clips the entry to the shown day: a start on an earlier day begins at second 0, and an
        // end on a later day stops at the last second. Seconds from start up to, but not
        // including, end are coloured, so 01:00:00 to 01:00:10 fills 3600 to 3609. A later entry
        // overwrites an earlier one.
        const int from = start.date() < shownDay ? 0 : SecondOfDay(start);
        const int to = end.date() > shownDay ? kSecondsPerDay - 1 : SecondOfDay(end);
        const uint32_t color = TimeBarColor(TimeBarType(entry));
        for (int s = from; s < to; ++s)
            colors[s] = color;
    }
    // Returns the number of entries in the result, including those that were not drawn.
    return int(result.files.size());
}
