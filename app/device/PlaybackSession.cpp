#include "PlaybackSession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CDataManager.h"
#include "CDecodeChannel.h"
#include "CMyThread.h"
#include "CPlaybackStore.h"
#include "DecodeChannelPool.h"
#include "OwnFiles.h"
#include "SdkRegistry.h"

namespace {

// Opens a finished download with the desktop's default program, on the GUI thread.
void OpenWithDesktop(const QString& path)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    const QUrl url = QUrl::fromLocalFile(path);
    QMetaObject::invokeMethod(
        app, [url] { QDesktopServices::openUrl(url); }, Qt::QueuedConnection);
}

// The byte position of position per mille of a file of size bytes (the ratio as a float, the product
// truncated).
int BytePosition(int size, unsigned position)
{
    return static_cast<int>(static_cast<float>(size) * (static_cast<float>(position) / 1000.0f));
}

// The time position per mille into begin .. end.
uint32_t TimePosition(uint32_t begin, uint32_t end, unsigned position)
{
    if (end <= begin)
        return begin;
    return begin + static_cast<uint32_t>(static_cast<double>(end - begin) * (position / 1000.0));
}

} // namespace

PlaybackSession::PlaybackSession(IPlaybackListener* listener, SdkRegistry* registry, DecodeChannelPool* pool)
    : m_listener(listener), m_registry(registry ? registry : SdkRegistry::GetInstance()),
      m_pool(pool ? pool : DecodeChannelPool::GetInstance()), m_thread(new CMyThread),
      m_opener(&OpenWithDesktop)
{
    m_thread->SetCallback(&PlaybackSession::WatchLoop, this);
    Reset();
}

PlaybackSession::~PlaybackSession()
{
    Stop();
    delete m_thread;
}

bool PlaybackSession::SetSaveFileName(const char* utf8Path)
{
    // The name goes to the plug-in as it stands: a path of this system in UTF-8. A name that does not
    // fit the plug-in's buffer is refused whole rather than cut into the name of another file.
    if (!utf8Path || !*utf8Path || std::strlen(utf8Path) > size_t(kMaxSaveNameBytes)) {
        m_saveName.clear();
        return false;
    }
    m_saveName = utf8Path;
    return true;
}

QString PlaybackSession::SaveFileName() const
{
    return QString::fromStdString(m_saveName);
}

NetSdkApi* PlaybackSession::Api() const
{
    return m_registry->GetNetSdk(m_fac);
}

CDecodeChannel* PlaybackSession::WindowChannel() const
{
    if (m_window < 0 || m_window >= kPlaybackWindows)
        return nullptr;
    return m_pool->GetChannel(kPlaybackSlotBase + m_window);
}

CDecodeChannel* PlaybackSession::OpenWindowChannel(int window, QWidget* pane, void* nativeWindow, int fac)
{
    if (window < 0 || window >= kPlaybackWindows)
        return nullptr;
    CDecodeChannel* channel = m_pool->GetChannel(kPlaybackSlotBase + window);
    if (!channel)
        return nullptr;
    channel->AddWindow(pane, 0);
    if (!channel->OpenStream(fac, false) || !channel->StartPlay(nativeWindow)) {
        CloseWindowChannel(channel);
        return nullptr;
    }
    return channel;
}

void PlaybackSession::CloseWindowChannel(CDecodeChannel* channel)
{
    if (!channel)
        return;
    channel->StopPlay(); // also removes the windows
    channel->CloseStream();
}

int PlaybackSession::BeginRequest(bool download, int mode, int devId, int channel, int playNo, int* login)
{
    if (m_handle.load())
        Stop(); // a session runs one playback or download at a time
    m_download = download;
    m_mode = mode;
    {
        DeviceRef device(CDataManager::GetInstance()->GetDevice(devId));
        if (!device) {
            Reset();
            return -1;
        }
        m_fac = device->devcFac;
        *login = device->lLoginHandle;
    }
    m_login = *login;
    m_devId = devId;
    m_channel = channel;
    m_playNo = playNo;
    if (!Api()) {
        Reset();
        return 0;
    }
    PrepareRun();
    return 1;
}

CDecodeChannel* PlaybackSession::BeginWindow(int window, QWidget* pane, void* nativeWindow,
                                             uint32_t spanBegin, uint32_t spanEnd)
{
    CDecodeChannel* channel = OpenWindowChannel(window, pane, nativeWindow, m_fac);
    if (!channel) {
        Reset();
        return nullptr;
    }
    m_window = window;
    m_spanBegin = spanBegin;
    m_spanEnd = spanEnd;
    return channel;
}

int PlaybackSession::Settle(int handle, CDecodeChannel* channel)
{
    if (handle > 0)
        return Began(handle);
    CloseWindowChannel(channel);
    Reset();
    return 0;
}

int PlaybackSession::StartByFile(bool download, const Series_Play_Info_t* info, bool bySpan,
                                 unsigned position, int reserved)
{
    (void)reserved;
    if (!info)
        return 0;
    int login = 0;
    const int begun = BeginRequest(download, download ? DOWNLOAD_BY_FILE : PLAY_BY_FILE, info->nDevId,
                                   info->nChannel, info->nPlayNo, &login);
    if (begun <= 0)
        return begun;
    // The file index is checked before anything is opened, so a bad index leaves nothing behind.
    if (info->nFileIndex < 0 || size_t(info->nFileIndex) >= info->files.size()) {
        Reset();
        return 0;
    }
    const VG_Record_File_Info& file = info->files[size_t(info->nFileIndex)];
    position = std::min(position, 1000u);
    NetSdkApi* api = Api();

    if (download) {
        m_openAfterDownload = info->byOpenAfterDownload != 0;
        return Settle(m_saveName.empty() ? 0 : DownloadFile(api, login, file, *info), nullptr);
    }

    m_bySpan = bySpan;
    CDecodeChannel* channel =
        BeginWindow(info->nWnd, info->pRenderWidget, info->pRenderWindow, file.tStart, file.tEnd);
    if (!channel)
        return 0;
    if (m_bySpan)
        return Settle(api->PlaybackByTime(login, m_channel, TimePosition(file.tStart, file.tEnd, position),
                                          file.tEnd, &PlaybackSession::OnPosition, &PlaybackSession::OnData,
                                          this, info->pRenderWindow,
                                          CPlaybackStore::GetInstance()->GetStreamSelection()),
                      channel);
    // The plug-in starts at the file's beginning: go to the asked position (also for 0). What the device
    // sends before the seek's answer is the file's beginning, not for the window.
    m_discardData = true;
    const int handle = api->PlaybackByRecordFile(login, m_channel, &file, &PlaybackSession::OnPosition,
                                                 &PlaybackSession::OnData, this);
    const bool sought =
        handle > 0 && api->SeekPlayBack(handle, -1, BytePosition(file.nFileSize, position), 0, 0);
    m_discardData = false;
    if (handle > 0 && !sought) {
        m_handle = handle;
        Stop();
        return 0;
    }
    return Settle(handle, channel);
}

int PlaybackSession::DownloadFile(NetSdkApi* api, int login, const VG_Record_File_Info& file,
                                  const Series_Play_Info_t& info)
{
    if (info.nSaveIno == 0)
        return api->DownLoadByRecordFile(login, m_channel, &file, m_saveName.c_str(),
                                         &PlaybackSession::OnPosition, this);
    // The file the page made: opened without following a link and written only while the save name
    // holds that very file; the plug-in gets it by its descriptor, held open until the call returns
    // (the plug-in opens its own before), so nothing else at the name is ever written.
    struct stat st;
    const int fd =
        ownfiles::OpenKnownFile(m_saveName, {info.nSaveDev, info.nSaveIno}, &st, ownfiles::OpenFor::Writing);
    if (fd < 0) {
        qWarning("playback: %s no longer holds the download's file; the download is not started",
                 m_saveName.c_str());
        return 0;
    }
    const std::string lent = "/proc/self/fd/" + std::to_string(fd);
    const int handle =
        api->DownLoadByRecordFile(login, m_channel, &file, lent.c_str(), &PlaybackSession::OnPosition, this);
    ::close(fd);
    return handle;
}

int PlaybackSession::StartByTime(bool download, const Time_Play_Info_t* info)
{
    if (!info)
        return 0;
    int login = 0;
    const int begun = BeginRequest(download, download ? DOWNLOAD_BY_TIME : PLAY_BY_TIME, info->nDevId,
                                   info->nChannel, info->nPlayNo, &login);
    if (begun <= 0)
        return begun;
    NetSdkApi* api = Api();
    if (download)
        return Settle(m_saveName.empty()
                          ? 0
                          : api->DownLoadByTime(login, m_channel, info->tSpanBegin, info->tEnd, 0,
                                                m_saveName.c_str(), 0, &PlaybackSession::OnPosition, this, 0),
                      nullptr);
    CDecodeChannel* channel =
        BeginWindow(info->nWnd, info->pRenderWidget, info->pRenderWindow, info->tSpanBegin, info->tEnd);
    if (!channel)
        return 0;
    return Settle(api->PlaybackByTime(login, m_channel, info->tPlayFrom, info->tEnd,
                                      &PlaybackSession::OnPosition, &PlaybackSession::OnData, this,
                                      info->pRenderWindow,
                                      CPlaybackStore::GetInstance()->GetStreamSelection()),
                  channel);
}

void PlaybackSession::PrepareRun()
{
    m_total = 0;
    m_current = 0;
    m_lastProgress = 0;
    m_endReported = false;
    m_failReported = false;
    m_lastDataMs = NowMs(); // a run that never hears anything counts as stalled from its start
}

int PlaybackSession::Began(int handle)
{
    m_handle = handle;
    {
        // The first stall check after a start reports nothing: the stream may not have arrived yet.
        std::lock_guard<std::mutex> lock(m_stallMutex);
        m_grace = true;
        m_countSeen = m_dataCount.load();
    }
    StartWatch();
    return handle;
}

bool PlaybackSession::SeekByFile(unsigned position, const Series_Play_Info_t* info, bool restart)
{
    if (!m_handle.load() || !info)
        return false;
    position = std::min(position, 1000u);
    if (restart) {
        const bool bySpan = m_bySpan;
        Stop();
        return StartByFile(false, info, bySpan, position) > 0;
    }
    NetSdkApi* api = Api();
    if (!api || info->nFileIndex < 0 || size_t(info->nFileIndex) >= info->files.size())
        return false;
    const VG_Record_File_Info& file = info->files[size_t(info->nFileIndex)];
    // A file played by its time span runs as a playback by time: it moves by time, not by byte.
    if (m_bySpan)
        return api->SeekPlayBack(m_handle.load(), int(TimePosition(file.tStart, file.tEnd, position)), -1, 0,
                                 0);
    return api->SeekPlayBack(m_handle.load(), -1, BytePosition(file.nFileSize, position), 0, 0);
}

bool PlaybackSession::SeekByTime(int reserved, const Time_Play_Info_t* info, bool restart)
{
    (void)reserved;
    if (!m_handle.load() || !info)
        return false;
    if (restart) {
        Stop();
        return StartByTime(false, info) > 0;
    }
    NetSdkApi* api = Api();
    return api && api->SeekPlayBack(m_handle.load(), int(info->tPlayFrom), -1, 0, 0);
}

bool PlaybackSession::TogglePause()
{
    const int handle = m_handle.load();
    NetSdkApi* api = Api();
    if (!handle || !api)
        return false;
    const bool pause = !m_paused.load();
    CDecodeChannel* channel = m_download ? nullptr : WindowChannel();
    if (!m_download && !channel)
        return false;
    if (pause && channel && !channel->PlayPause(true))
        return false;
    if (!api->PausePlayback(handle, 0, 0, pause ? 1 : 0)) {
        if (pause && channel)
            channel->PlayPause(false); // the device plays on: so does its window
        return false;
    }
    if (!pause)
        m_lastDataMs = NowMs(); // a paused run hears nothing: its stall time starts again
    m_paused = pause;
    return pause || !channel || channel->PlayPause(false);
}

bool PlaybackSession::Control(int command, int value)
{
    const int handle = m_handle.load();
    NetSdkApi* api = Api();
    return handle && api && api->PlaybackControl(handle, command, value);
}

bool PlaybackSession::Stop()
{
    StopWatch();
    const int handle = m_handle.load();
    NetSdkApi* api = handle ? Api() : nullptr;
    if (handle && api) {
        if (!m_download) {
            api->StopPlayback(handle, 0, 0);
        } else {
            if (m_stopAsDownload)
                api->StopDownLoad(handle, 0, 0);
            else
                api->StopPlayback(handle, 0, 0);
            // Only a download that finished is worth showing; it is the download's own file.
            if (m_openAfterDownload && m_endReported.load() && m_opener)
                m_opener(QString::fromStdString(m_saveName));
        }
    }
    if (handle && !m_download)
        CloseWindowChannel(WindowChannel());
    Reset();
    return true;
}

void PlaybackSession::LinkLost(int loginHandle)
{
    if (m_handle.load() && loginHandle != 0 && loginHandle == m_login)
        ReportFailure(kFailureLinkLost);
}

int PlaybackSession::CheckDataStall()
{
    const int count = m_dataCount.load();
    const bool running = m_handle.load() != 0 && !m_download.load();
    std::lock_guard<std::mutex> lock(m_stallMutex);
    if (!running) {
        // A download's data is its position reports, which its own watch follows; an idle session has
        // none. A stall reported before the run ended is taken back.
        m_countSeen = count;
        if (!m_stalled)
            return 0;
        m_stalled = false;
        return 2;
    }
    if (m_stalled) {
        if (count == m_countSeen)
            return 0;
        m_stalled = false;
        m_countSeen = count;
        return 2;
    }
    if (count != m_countSeen) {
        m_countSeen = count;
        return 0;
    }
    if (m_grace) {
        m_grace = false;
        return 0;
    }
    m_stalled = true;
    return 1;
}

// ---- Callbacks (the plug-in's receive thread) ----------------------------------------------------------

void PlaybackSession::OnPosition(int, int total, int current, void* user)
{
    if (user)
        static_cast<PlaybackSession*>(user)->Position(total, current);
}

int PlaybackSession::OnData(int, int dataType, const unsigned char* data, int length, void* user)
{
    return user ? static_cast<PlaybackSession*>(user)->Data(dataType, data, length) : 0;
}

void PlaybackSession::Position(int total, int current)
{
    m_lastDataMs = NowMs();
    if (current == kPositionFileFailed && m_download) {
        ReportFailure(total > 0 ? total : 0);
        return;
    }
    if (current == -1 || (total > 0 && current == total)) {
        // The plug-in's end: the only thing that completes a run. Its end report may carry no total.
        if (total > 0)
            m_total = total;
        m_current = m_total.load();
        ReportEnd();
        return;
    }
    m_total = total;
    m_current = current;
    if (!m_download)
        return; // a playback's progress comes from the pictures shown, on the watch thread
    // Per mille of what the plug-in counts; a count outside 0..total says nothing more than its bound.
    const int progress = total > 0 ? static_cast<int>(std::clamp(current, 0, total) * 1000.0 / total) : 0;
    m_lastProgress = progress;
    std::lock_guard<std::mutex> lock(m_reportMutex);
    if (!m_endReported.load() && !m_failReported.load())
        Raise(PLAYBACK_EVENT_PROGRESS, progress);
}

int PlaybackSession::Data(int dataType, const unsigned char* data, int length)
{
    m_lastDataMs = NowMs();
    ++m_dataCount;
    if (m_download || m_discardData.load())
        return 0;
    CDecodeChannel* channel = WindowChannel();
    if (!channel || !channel->IsOpen())
        return 0;
    return channel->InputData(data, length, dataType) ? 1 : 0;
}

void PlaybackSession::ReportEnd()
{
    std::lock_guard<std::mutex> lock(m_reportMutex);
    if (m_failReported.load() || m_endReported.exchange(true))
        return; // a run reported failed has ended for its owner
    m_lastProgress = PLAYBACK_PROGRESS_END;
    Raise(PLAYBACK_EVENT_PROGRESS, PLAYBACK_PROGRESS_END);
}

void PlaybackSession::ReportFailure(int value)
{
    std::lock_guard<std::mutex> lock(m_reportMutex);
    if (m_endReported.load() || m_failReported.exchange(true))
        return;
    Raise(PLAYBACK_EVENT_FAILED, value);
}

void PlaybackSession::Raise(int event, int value)
{
    if (m_listener)
        m_listener->OnPlaybackEvent(event, this, value);
}

// ---- Watch thread ---------------------------------------------------------------------------------------

void PlaybackSession::StartWatch()
{
    if (m_thread->isRunning())
        return;
    m_stopWatch = false;
    m_lastReportSec = -1;
    m_thread->start(QThread::InheritPriority);
}

void PlaybackSession::StopWatch()
{
    m_stopWatch = true;
    m_thread->wait();
}

int PlaybackSession::WatchLoop(void* self)
{
    auto* session = static_cast<PlaybackSession*>(self);
    while (!session->m_stopWatch.load()) {
        session->WatchPass(NowMs());
        CMyThread::MSleep(kWatchPassMs);
    }
    return 0;
}

void PlaybackSession::WatchPass(int64_t nowMs)
{
    if (!m_handle.load() || !m_listener || m_paused.load())
        return;
    if (m_download) {
        if (nowMs - m_lastDataMs.load() >= m_stallMs)
            ReportFailure();
        return;
    }
    // At most one progress report per second of the wall clock.
    const int64_t second = QDateTime::currentSecsSinceEpoch();
    if (second == m_lastReportSec)
        return;
    int value = 0;
    if (!PlaybackProgress(&value))
        return;
    std::lock_guard<std::mutex> lock(m_reportMutex);
    if (m_endReported.load() || m_failReported.load())
        return;
    m_lastProgress = value;
    m_lastReportSec = second;
    Raise(PLAYBACK_EVENT_PROGRESS, value);
}

bool PlaybackSession::PlaybackProgress(int* value)
{
    CDecodeChannel* channel = WindowChannel();
    if (!channel || !channel->IsOpen() || !m_spanBegin || !m_spanEnd || m_spanEnd <= m_spanBegin)
        return false;
    uint32_t time = 0;
    if (!DecoderTime(&time))
        return false;
    if (m_mode == PLAY_BY_TIME) {
        *value = int(std::clamp(time, m_spanBegin, m_spanEnd));
        return true;
    }
    if (time <= m_spanBegin)
        *value = 0;
    else if (time >= m_spanEnd)
        *value = 1000; // the last picture shown; the end itself is the plug-in's to report
    else
        *value = int(uint64_t(time - m_spanBegin) * 1000 / (m_spanEnd - m_spanBegin));
    return true;
}

bool PlaybackSession::DecoderTime(uint32_t* time)
{
    CDecodeChannel* channel = WindowChannel();
    int32_t fields[6] = {};
    int returned = 0;
    if (!channel || !channel->QueryInfo(1, reinterpret_cast<char*>(fields), int(sizeof fields), &returned))
        return false;
    if (fields[0] <= 1970 || fields[1] == 0 || fields[2] == 0)
        return false;
    const QDateTime local(QDate(fields[0], fields[1], fields[2]), QTime(fields[3], fields[4], fields[5]));
    if (!local.isValid())
        return false;
    const qint64 seconds = local.toSecsSinceEpoch();
    if (seconds <= 0 || seconds > qint64(UINT32_MAX))
        return false;
    *time = uint32_t(seconds);
    return true;
}

void PlaybackSession::Reset()
{
    m_mode = PLAY_BY_FILE;
    m_playNo = 0;
    m_handle = 0;
    m_download = false;
    m_stopAsDownload = true;
    m_devId = 0;
    m_login = 0;
    m_channel = 0;
    m_window = -1;
    m_paused = false;
    m_total = 0;
    m_current = 0;
    m_fac = 2;
    m_bySpan = false;
    m_lastProgress = 0;
    m_lastReportSec = -1;
    m_spanBegin = 0;
    m_spanEnd = 0;
    m_lastDataMs = 0;
    m_endReported = false;
    m_failReported = false;
    m_openAfterDownload = false;
}

int64_t PlaybackSession::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
