/*
 * Keeps the plug-in's single context, creating it lazily with double-checked locking and
 * destroying it on Release, after which the next Get builds a new one. Init registers NoticeBridge
 * and AlarmBridge with the device module, passing the context as the user pointer, so the module's
 * threads reach the program's callbacks through it. StreamBridge is registered per stream and
 * finds its callback in the stream table. InitP2PServerAddress stores the P2P server texts under
 * m_p2pMutex for the later port mapping of a login.
 */
#include "PluginContext.h"

#include "ModuleRecords.h"
#include "PluginTrace.h"

#include <cstdlib>
#include <cstring>

namespace quensdk {

namespace {

std::mutex g_contextMutex;
std::atomic<PluginContext*> g_context{nullptr};

// Field sizes of the P2P server settings: longer texts are refused.
constexpr size_t kServerTextBytes = 256;   // kind 2 address and text
constexpr size_t kMapServerBytes = 259;    // kind 3 address
constexpr size_t kMapCredentialBytes = 64; // kind 3 account and password

// A text fits a field of size bytes when it leaves room for its terminator.
bool Fits(const char* text, size_t size)
{
    // A null text counts as fitting and is stored as an empty string; for size 256 a 255-byte text
    // passes, while a 256-byte one gives strnlen 256, not below 256, and is refused.
    return !text || strnlen(text, size) < size;
}

} // namespace

PluginContext* PluginContext::Get()
{
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees a fully built context without taking the lock.
    PluginContext* c = g_context.load(std::memory_order_acquire);
    if (c)
        return c;
    std::lock_guard<std::mutex> lock(g_contextMutex);
    // Relaxed is enough under the mutex; the second check covers another thread that created the
    // context between the first load and taking the lock.
    c = g_context.load(std::memory_order_relaxed);
    if (!c) {
        c = new PluginContext();
        g_context.store(c, std::memory_order_release);
    }
    return c;
}

void PluginContext::Release()
{
    std::lock_guard<std::mutex> lock(g_contextMutex);
    LW_Cleanup();
    // The module keeps our bridges; it must not call them with a context that is gone.
    LW_SetConnectCallback(nullptr, nullptr);
    LW_SetAlarmCallback(nullptr, nullptr);
    // The pointer is nulled as the object is deleted, so a later Get creates a fresh context.
    delete g_context.exchange(nullptr);
}

PluginContext::PluginContext()
    : m_queries(new RecordQueryWorker([](int loginHandle, const LW_RECORD_COND& cond, LW_RECORD_FILE* files,
                                         int* count) {
          // One page: the buffer size is given in bytes, kRecordPageFiles records long.
          return LW_FindRecordFiles(loginHandle, &cond, files, kRecordPageFiles * int(sizeof(LW_RECORD_FILE)),
                                    count, kRecordPageTimeoutMs);
      }))
{
}

PluginContext::~PluginContext()
{
    m_flowLog.Stop();
    m_queries.reset();
}

bool PluginContext::Init(int familyKey)
{
    m_familyKey = familyKey;
    // The alarm callback and connect time are only set when the step before succeeded; identity,
    // tunnels and flow log run regardless, and the result reflects only the first three steps.
    bool ok = LW_SetConnectCallback(&PluginContext::NoticeBridge, this) > 0;
    if (ok) {
        ok = LW_SetAlarmCallback(&PluginContext::AlarmBridge, this) != 0;
        if (ok)
            ok = LW_SetConnectTime(5000, 1) != 0;
    }
    LW_SetClientIdentity("QuenClient", "20141102", LW_IDENTITY_KEY, 101, 2);
    NET_SDK_InitTunnelA();
    NET_SDK_InitTunnelB();
    // The flow log starts only when that environment variable names a folder.
    if (const char* folder = std::getenv(FlowLog::kEnvironment))
        m_flowLog.Start(folder);
    return ok;
}

void PluginContext::SetMessageCallback(int kind, void* callback, void* user)
{
    // Any other kind is ignored without a result.
    if (kind == QUEN_MSG_EVENT)
        m_eventCallback.Set(reinterpret_cast<QUENDA_EventCallback>(callback), user);
    else if (kind == QUEN_MSG_NOTICE)
        m_noticeCallback.Set(reinterpret_cast<QUENDA_NoticeCallback>(callback), user);
}

bool PluginContext::InitP2PServerAddress(const char* server, int value, const char* text1, const char* text2,
                                         int kind)
{
    if (kind == 2) {
        // A null or empty server keeps the earlier kind 2 settings and still succeeds; text1 is
        // not used for this kind.
        if (!server || !*server)
            return true;
        if (!Fits(server, kServerTextBytes) || !Fits(text2, kServerTextBytes))
            return false;
        std::lock_guard<std::mutex> lock(m_p2pMutex);
        m_p2pSettings.server = server;
        m_p2pSettings.value = value;
        m_p2pSettings.serverText = text2 ? text2 : "";
        return true;
    }
    if (kind == 3) {
        if (!Fits(server, kMapServerBytes) || !Fits(text1, kMapCredentialBytes) ||
            !Fits(text2, kMapCredentialBytes))
            return false;
        std::lock_guard<std::mutex> lock(m_p2pMutex);
        m_p2pSettings.mapServer = server ? server : "";
        // The port is always 8888 and value is ignored for kind 3.
        m_p2pSettings.mapPort = 8888;
        m_p2pSettings.account = text1 ? text1 : "";
        m_p2pSettings.password = text2 ? text2 : "";
        return false; // the program expects false for this kind
    }
    // Other kinds are accepted and change nothing.
    return true;
}

int PluginContext::NoticeBridge(int loginHandle, int kind, int value, void* user)
{
    auto* self = static_cast<PluginContext*>(user);
    if (!self)
        return 0;
    // Use holds the callback for the duration of the call; with none registered the bridge answers
    // 0.
    const ProgramCallback<QUENDA_NoticeCallback>::Use notice(self->m_noticeCallback);
    return notice ? notice.fn(loginHandle, kind, value, notice.user) : 0;
}

int PluginContext::AlarmBridge(int loginHandle, LW_ALARM_INFO* alarm, int length, void* user)
{
    auto* self = static_cast<PluginContext*>(user);
    // The buffer must cover every field before reserved; shorter or missing alarms are dropped,
    // and the bridge answers 1 in every case.
    if (!self || !alarm || length < int(offsetof(LW_ALARM_INFO, reserved)))
        return 1;
    const ProgramCallback<QUENDA_EventCallback>::Use event(self->m_eventCallback);
    if (!event)
        return 1;
    const int channel = alarm->channel;
    // The device reports 0 for an alarm that began: the program's states are 1 for active.
    alarm->status = alarm->status == 0 ? 1 : 0;
    int eventKind = 0, row = 0;
    if (!AlarmStates::MapAlarmType(alarm->alarmType, &eventKind, &row))
        return 1;
    if (channel < 0 || channel >= AlarmStates::kChannels)
        return 1; // beyond the channels a login can report
    // The whole row is copied out under the table's lock, so the program reads it after the lock
    // is gone.
    uint8_t states[AlarmStates::kChannels];
    self->m_alarms.Set(loginHandle, row, channel, uint8_t(alarm->status), states);
    event.fn(loginHandle, eventKind, states, AlarmStates::kChannels, event.user);
    return 1;
}

int PluginContext::StreamBridge(int streamHandle, LW_FRAME_DESC* frame, void* user)
{
    auto* self = static_cast<PluginContext*>(user);
    if (!self || !frame)
        return 1;
    StreamEntry entry;
    // An entry without a callback or user pointer drops the frame; the entry is a copy, so the
    // call runs without the table's lock.
    if (!self->m_streams.Find(streamHandle, &entry) || !entry.callback || !entry.user)
        return 1;
    entry.callback(streamHandle, frame->dataType, frame->data, frame->length, entry.user);
    return 1;
}

} // namespace quensdk
