/*
 * Runs the playback module's request handlers on the module thread. A record query is handed to
 * its device's plug-in along with a saved context, and a refused query waits in its plug-in
 * family's line, whose first entry is reposted until its bound. Opens, closes, pauses, seeks and
 * speed changes use the one session kept per device channel in m_sessions. A stall thread walks
 * every session on a timed wait and tells the GUI of stalls and resumptions, and notification 101
 * passes a lost login to each session of that device. Query answers come on the plug-in's thread
 * and reach the module only while it is in the live set, which the constructor joins and the
 * destructor leaves first.
 */
#include "CPlayBackMdl.h"

#include <cstring>
#include <set>
#include <vector>

#include "CDataManager.h"
#include "CPlaybackStore.h"
#include "DeviceLoginRules.h"
#include "NetSdkApi.h"
#include "SdkRegistry.h"

namespace {

// Returned by the open handler when the data manager does not hold the device, and also when the
// session's start returns -1.
constexpr int kResultDeviceUnknown = -7;
// A device without a login, or whose link the plug-in reported lost: the code the live open gives it.
constexpr int kResultDeviceOffline = -3;

// The modules alive: a query answer that arrives after its module was destroyed finds it gone here.
std::mutex g_liveModulesMutex;
// An answer checks this set and is delivered while the mutex is held. The destructor erases the
// module under the same lock as its first step, so it waits until an answer already in progress
// has finished.
std::set<const void*> g_liveModules;
// Returned by the open handler when the device channel's session already has a non-zero handle.
constexpr int kResultChannelBusy = -10;

// Builds one key per device channel from the device id in the upper 32 bits and the channel in the
// lower 32. For example, device 5 channel 3 gives 0x0000000500000003. The channel is cast to
// uint32_t first, so a negative channel cannot spill its sign into the device bits.
int64_t SessionKey(int devId, int channel)
{
    return (int64_t(devId) << 32) | uint32_t(channel);
}

// The file modes keep their record in the store's file table, and the other two modes keep theirs
// in the time table.
bool IsFileMode(int mode)
{
    return mode == PLAY_BY_FILE || mode == DOWNLOAD_BY_FILE;
}

// The login handle and SDK family of a device; false when it is unknown.
bool DeviceLogin(int devId, int* handle, int* family)
{
    // Returns false only when the device is unknown. A known device that is not logged in comes
    // back with handle 0, and callers test for that themselves.
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef dev(mgr->GetDevice(devId));
    if (!dev)
        return false;
    // Reads the handle and the family as one pair under the data manager's lock, since the login
    // module writes these fields under it.
    mgr->Lock();
    *handle = dev->lLoginHandle;
    *family = dev->devcFac;
    mgr->Unlock();
    return true;
}

} // namespace

// Uses the registry singleton when the environment carries none. The stall thread starts before
// the module is entered into the live set.
CPlayBackMdl::CPlayBackMdl(CProcessBase* router, const LogicEnvironment& environment)
    : CProcessBase(router, false, LOGIC_MDL_PLAYBACK),
      m_registry(environment.registry ? environment.registry : SdkRegistry::GetInstance()),
      m_pool(environment.pool)
{
    m_stallThread = std::thread([this] { StallLoop(); });
    std::lock_guard<std::mutex> lock(g_liveModulesMutex);
    g_liveModules.insert(this);
}

// The steps run in this order for a reason. The module first leaves the live set, so a late query
// answer finds nothing. The stall thread stops before the module thread, so CheckStalls no longer
// walks the map. The sessions are then swapped out under the lock and destroyed outside it.
CPlayBackMdl::~CPlayBackMdl()
{
    {
        std::lock_guard<std::mutex> lock(g_liveModulesMutex);
        g_liveModules.erase(this);
    }
    {
        std::lock_guard<std::mutex> lock(m_stallMutex);
        m_stallStop = true;
    }
    m_stallCv.notify_all();
    m_stallThread.join();
    Stop(-1);
    std::map<int64_t, std::unique_ptr<PlaybackSession>> sessions;
    {
        std::lock_guard<std::mutex> lock(m_sessionsMutex);
        sessions.swap(m_sessions);
    }
    sessions.clear(); // each session stops what it runs
}

// Dispatches each request by its id, and an id not listed here returns -1.
int CPlayBackMdl::OnRequest(const Inner_Msg_Ex_t& env)
{
    switch (env.msg.id) {
    case MSG_PB_QUERY_RECORD:
        return OnQueryRecord(env);
    case MSG_PB_OPEN:
        return OnOpen(env);
    case MSG_PB_CLOSE:
        return OnClose(env);
    case MSG_PB_PAUSE:
        return OnPause(env);
    case MSG_PB_SEEK:
        return OnSeek(env);
    case MSG_PB_SPEED:
        return OnSpeed(env);
    default:
        return -1;
    }
}

// Reads the device from param[6] and its lost login handle from param[7]. Sessions are gathered
// under m_sessionsMutex but told outside it, so LinkLost does not run while holding the lock that
// the stall thread takes.
int CPlayBackMdl::OnNotify(const Inner_Msg_Ex_t& env)
{
    if (env.msg.id != MSG_DEVICE_DISCONNECTED)
        return -1;
    const int devId = int(env.msg.param[6]);
    const int login = int(env.msg.param[7]);
    std::vector<PlaybackSession*> runs;
    {
        std::lock_guard<std::mutex> lock(m_sessionsMutex);
        for (const auto& [key, session] : m_sessions)
            if (session->DeviceId() == devId)
                runs.push_back(session.get());
    }
    // Only this thread deletes sessions, so they outlive the loop.
    for (PlaybackSession* session : runs)
        session->LinkLost(login);
    return 0;
}

// Runs on a session's own thread. It copies the event, the mode, the play number and the value
// into notification 9.
int CPlayBackMdl::OnPlaybackEvent(int event, PlaybackSession* session, int value)
{
    Inner_Msg_t msg;
    std::memset(&msg, 0, sizeof msg);
    msg.id = MSG_GUI_PLAYBACK_EVENT;
    msg.param[0] = event;
    msg.param[1] = session->Mode();
    msg.param[6] = session->PlayNo();
    msg.param[7] = value;
    NotifyGui(msg);
    return 0;
}

bool CPlayBackMdl::PrepareQuery(const Inner_Msg_Ex_t& env, VG_Record_Query_Info* condition, NetSdkApi** api,
                                int* family)
{
    // Reads the stored condition under the query number in param[0], and any non-zero return means
    // there is none.
    if (CPlaybackStore::GetInstance()->GetQueryCondition(int(env.msg.param[0]), condition) != 0)
        return false;
    int login = 0;
    if (!DeviceLogin(condition->nDeviceId, &login, family) || login == 0)
        return false;
    *api = m_registry->GetNetSdk(*family);
    // Without the query function the plug-in would answer 0 and never call back.
    if (!*api || !(*api)->QueryRecrodFile.IsExported())
        return false;
    // Puts the device's present login into the condition in place of whatever handle was stored,
    // so every ask, retries included, uses the current login.
    condition->nLoginHandle = login;
    return true;
}

// Saves the request's context before asking, so an answer that arrives on the plug-in's thread
// right away can still find it. The callback owns the QueryContext once the plug-in accepts it. On
// a refusal the context is dropped and freed here.
bool CPlayBackMdl::AskPlugin(const Inner_Msg_Ex_t& env, VG_Record_Query_Info* condition, NetSdkApi* api)
{
    const int key = SaveContext(env);
    auto* context = new QueryContext{this, key};
    if (api->QueryRecrodFile(condition, &CPlayBackMdl::OnQueryAnswer, context) == 0)
        return true;
    // Refused: the callback never comes.
    Inner_Msg_Ex_t dropped;
    TakeContext(key, &dropped);
    delete context;
    return false;
}

// A retry is posted as the same message, so it arrives with the same seq. A message whose seq
// matches the first entry of a line is therefore a retry of that entry, not a new query.
int CPlayBackMdl::OnQueryRecord(const Inner_Msg_Ex_t& env)
{
    // The first query of a line comes back here when it is due to be asked again.
    for (const auto& [family, line] : m_queryLines)
        if (!line.empty() && line.front().env.msg.seq == env.msg.seq)
            return AskFirstInLine(family);
    VG_Record_Query_Info condition;
    NetSdkApi* api = nullptr;
    int family = 0;
    if (!PrepareQuery(env, &condition, &api, &family))
        return -1;
    // operator[] creates an empty line for the family. It is erased again when the first ask
    // succeeds, and a request that fails PrepareQuery never creates one.
    std::deque<WaitingQuery>& line = m_queryLines[family];
    // A query joins the line of its plug-in when one waits there already: the queries start in the
    // order they were asked.
    if (line.empty() && AskPlugin(env, &condition, api)) {
        m_queryLines.erase(family);
        return 0;
    }
    // The plug-in refused: another of its queries runs (-1 is its only refusal). This one waits in the
    // line for it, while the module serves the rest of its queue. Its bound counts from its turn, the
    // moment it is first in line: the queries before it may each take the plug-in for seconds.
    line.push_back({env, {}});
    // Only the first entry starts its bound here. Each later entry starts its own in
    // AskFirstInLine, when the entry ahead of it leaves the line.
    if (line.size() == 1)
        TakeTurn(&line.front());
    return 0;
}

// Sets the bound to now plus kQueryRetryBoundMs and reposts the request after kQueryRetryMs. With
// 10000 and 20, a query that becomes first at time t is asked at t+20, t+40 and so on, up to about
// 500 times.
void CPlayBackMdl::TakeTurn(WaitingQuery* first)
{
    first->until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQueryRetryBoundMs);
    PushMessageAfter(first->env, kQueryRetryMs);
}

int CPlayBackMdl::AskFirstInLine(int family)
{
    std::deque<WaitingQuery>& line = m_queryLines[family];
    // Takes a copy of the first entry because it may be popped below while its request is still
    // needed.
    const WaitingQuery first = line.front();
    // Each ask looks at the condition and the device again: one that went offline meanwhile is
    // answered at once.
    VG_Record_Query_Info condition;
    NetSdkApi* api = nullptr;
    int sameFamily = 0;
    int result = -1;
    if (PrepareQuery(first.env, &condition, &api, &sameFamily)) {
        if (AskPlugin(first.env, &condition, api)) {
            result = 0;
        } else if (std::chrono::steady_clock::now() < first.until && !IsStopping()) {
            PushMessageAfter(first.env, kQueryRetryMs);
            return 0; // still first in line
        }
    }
    // Reached when the query started (0), when PrepareQuery failed (for example the device went
    // offline), or when the bound ran out. In each case the next query in line takes its turn.
    line.pop_front();
    if (line.empty())
        m_queryLines.erase(family);
    else
        TakeTurn(&line.front());
    return result;
}

void CPlayBackMdl::OnQueryAnswer(VG_Record_File_Info* files, int count, void* user)
{
    // Runs on the plug-in's thread and takes ownership of the context, so the context is freed on
    // every return path.
    std::unique_ptr<QueryContext> context(static_cast<QueryContext*>(user));
    if (!context)
        return;
    // Holds the live-set lock through the whole delivery, so the module cannot finish being
    // destroyed while QueryAnswered runs.
    std::lock_guard<std::mutex> lock(g_liveModulesMutex);
    if (g_liveModules.count(context->module))
        context->module->QueryAnswered(context->key, files, count);
}

void CPlayBackMdl::QueryAnswered(int key, const VG_Record_File_Info* files, int count)
{
    Inner_Msg_Ex_t request;
    // Does nothing when the context has already been taken, for example after a refusal dropped
    // it.
    if (TakeContext(key, &request) != 0)
        return;
    int result = -1;
    // A negative count is a failed query and is answered -1. A non-negative count with null files
    // merges zero entries and is still answered 0.
    if (count >= 0) {
        CPlaybackStore::GetInstance()->MergeQueryResult(int(request.msg.param[0]), files, files ? count : 0);
        result = 0;
    }
    Inner_Msg_Ex_t response;
    MakeResponse(request, &response, result);
    response.msg.param[0] = result;
    Send(response);
}

// Copies the record into out. The session pointer stays usable after the lock is released only
// because the module thread alone deletes sessions.
bool CPlayBackMdl::FindSession(const Inner_Msg_Ex_t& env, bool fileTable, SessionTarget* out)
{
    const int playNo = int(env.msg.param[0]);
    CPlaybackStore* store = CPlaybackStore::GetInstance();
    if (fileTable) {
        if (!store->FindFilePlayInfo(playNo, &out->file))
            return false;
        out->key = SessionKey(out->file.nDevId, out->file.nChannel);
    } else {
        if (!store->FindTimePlayInfo(playNo, &out->time))
            return false;
        out->key = SessionKey(out->time.nDevId, out->time.nChannel);
    }
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    const auto it = m_sessions.find(out->key);
    out->session = it == m_sessions.end() ? nullptr : it->second.get();
    return out->session != nullptr;
}

int CPlayBackMdl::OnOpen(const Inner_Msg_Ex_t& env)
{
    const int playNo = int(env.msg.param[0]);
    const int mode = int(env.msg.param[1]);
    // Accepts only the four play modes, PLAY_BY_FILE through DOWNLOAD_BY_TIME.
    if (mode < PLAY_BY_FILE || mode > DOWNLOAD_BY_TIME)
        return -1;
    CPlaybackStore* store = CPlaybackStore::GetInstance();
    Series_Play_Info_t file;
    Time_Play_Info_t time;
    int devId = 0;
    int channel = 0;
    if (IsFileMode(mode)) {
        if (!store->FindFilePlayInfo(playNo, &file))
            return -1;
        devId = file.nDevId;
        channel = file.nChannel;
    } else {
        if (!store->FindTimePlayInfo(playNo, &time))
            return -1;
        devId = time.nDevId;
        channel = time.nChannel;
    }
    if (!DeviceRef(CDataManager::GetInstance()->GetDevice(devId)))
        return kResultDeviceUnknown;
    if (!DeviceLinkUp(devId))
        return kResultDeviceOffline;

    PlaybackSession* session = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_sessionsMutex);
        // operator[] creates an empty slot if none exists. A session whose handle is 0 is not
        // running, so it is reused instead of being treated as busy.
        std::unique_ptr<PlaybackSession>& slot = m_sessions[SessionKey(devId, channel)];
        if (slot && slot->Handle() != 0)
            return kResultChannelBusy;
        if (!slot)
            slot = std::make_unique<PlaybackSession>(this, m_registry, m_pool);
        session = slot.get();
    }
    const bool download = mode == DOWNLOAD_BY_FILE || mode == DOWNLOAD_BY_TIME;
    if (download) {
        // The buffer is one byte longer than text1 and zero-filled, so the name stays terminated
        // even when text1 is completely full.
        char target[sizeof env.msg.text1 + 1] = {};
        std::memcpy(target, env.msg.text1, sizeof env.msg.text1);
        session->SetSaveFileName(target);
    }
    // For file modes, param[6] carries the span flag that the GUI sends with a file open.
    const int handle = IsFileMode(mode) ? session->StartByFile(download, &file, env.msg.param[6] != 0, 0)
                                        : session->StartByTime(download, &time);
    // A start result of -1 is reported as an unknown device. Any other result of 0 or below is
    // decided by checking the device's link again.
    if (handle == -1)
        return kResultDeviceUnknown;
    // A start that the plug-in refused because the link went down meanwhile says so.
    if (handle <= 0)
        return DeviceLinkUp(devId) ? -1 : kResultDeviceOffline;
    Answer(env, 0);
    return 0;
}

int CPlayBackMdl::OnClose(const Inner_Msg_Ex_t& env)
{
    SessionTarget t;
    if (!FindSession(env, IsFileMode(int(env.msg.param[1])), &t))
        return -1;
    // The session is stopped first, then taken out of the map under the lock. It is deleted
    // outside the lock, when the stall thread can no longer reach it through the map.
    t.session->Stop();
    std::unique_ptr<PlaybackSession> removed;
    {
        std::lock_guard<std::mutex> lock(m_sessionsMutex);
        const auto it = m_sessions.find(t.key);
        if (it != m_sessions.end()) {
            removed = std::move(it->second);
            m_sessions.erase(it);
        }
    }
    removed.reset();
    Answer(env, 0);
    return 0;
}

int CPlayBackMdl::OnPause(const Inner_Msg_Ex_t& env)
{
    SessionTarget t;
    if (!FindSession(env, IsFileMode(int(env.msg.param[1])), &t))
        return -1;
    // A toggle that failed returns 1 rather than -1, which keeps it apart from a missing record or
    // session.
    if (!t.session->TogglePause())
        return 1;
    Answer(env, 0);
    return 0;
}

int CPlayBackMdl::OnSeek(const Inner_Msg_Ex_t& env)
{
    // Any mode other than PLAY_BY_FILE looks its record up in the time table. param[7] is the file
    // position in per mille, and param[6] non-zero asks the session to restart.
    const bool byFile = int(env.msg.param[1]) == PLAY_BY_FILE;
    SessionTarget t;
    if (!FindSession(env, byFile, &t))
        return -1;
    const bool restart = env.msg.param[6] != 0;
    const bool done = byFile ? t.session->SeekByFile(unsigned(env.msg.param[7]), &t.file, restart)
                             : t.session->SeekByTime(0, &t.time, restart);
    if (!done)
        return -1;
    Answer(env, 0);
    return 0;
}

int CPlayBackMdl::OnSpeed(const Inner_Msg_Ex_t& env)
{
    SessionTarget t;
    // param[2] and param[7] carry the command and code from the GUI's speed table.
    if (!FindSession(env, int(env.msg.param[1]) == PLAY_BY_FILE, &t) ||
        !t.session->Control(int(env.msg.param[2]), int(env.msg.param[7])))
        return -1;
    Answer(env, 0);
    return 0;
}

void CPlayBackMdl::CheckStalls()
{
    // Holds m_sessionsMutex for the whole pass. CheckDataStall returns 1 for data that stopped and
    // 2 for data that came back, and any other value sends nothing.
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    for (const auto& [key, session] : m_sessions) {
        const int state = session->CheckDataStall();
        if (state != 1 && state != 2)
            continue;
        Inner_Msg_t msg;
        std::memset(&msg, 0, sizeof msg);
        msg.id = state == 1 ? MSG_GUI_DATA_STALL : MSG_GUI_DATA_RESUME;
        msg.param[6] = session->DeviceId();
        msg.param[7] = session->Channel();
        msg.param[8] = 1; // playback
        NotifyGui(msg);
    }
}

int CPlayBackMdl::SessionCount()
{
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    return int(m_sessions.size());
}

// wait_for returns true once m_stallStop is set, which ends the loop. A timeout after kStallPassMs
// runs one pass with m_stallMutex released, so the destructor can set the flag during a pass and
// the next wait sees it.
void CPlayBackMdl::StallLoop()
{
    std::unique_lock<std::mutex> lock(m_stallMutex);
    while (
        !m_stallCv.wait_for(lock, std::chrono::milliseconds(kStallPassMs), [this] { return m_stallStop; })) {
        lock.unlock();
        CheckStalls();
        lock.lock();
    }
}
