// The exported C functions of libLinkwright. Each is a thin layer over Module and Session.

#include "Linkwright.h"
#include "LwAnswers.h"
#include "LwDiscovery.h"
#include "LwModule.h"
#include "LwSession.h"
#include "OwnFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using linkwright::addSearchAnswer;
using linkwright::copyRecordAnswer;
using linkwright::Module;
using linkwright::readRecordFiles;
using linkwright::readResultAnswer;
using linkwright::Reply;
using linkwright::Session;
using linkwright::setLastError;
using linkwright::Sink;
using lwwire::BodyWriter;
using lwwire::MsgType;

namespace {

// Timeouts for calls that take none. boundTimeout maps 0 or a negative value to 3000 ms, and
// 900000 to 600000.
constexpr int kDefaultCallMs = 3000;  // wait for answers of calls that take no timeout
constexpr int kLogoutAnswerMs = 1000; // a logout does not wait longer for the device's goodbye
constexpr int kMaxTimeoutMs = 600000; // bounds a caller's timeout (a firmware write may take minutes)
constexpr int kMaxTalkFrameBytes = 64 * 1024;

std::mutex g_identityMutex;
std::string g_clientName = "Linkwright";   // guarded by g_identityMutex
// Ids enter this set through LW_CheckP2PId. LW_ReleaseP2PId erases them, and so does any P2P login
// naming them, whether or not that login succeeds.
std::set<std::string> g_heldIds;           // guarded by g_identityMutex: P2P ids between check and login
bool g_tunnelA = false, g_tunnelB = false; // guarded by g_identityMutex

// Records code as the last error and returns 0, so an export can return fail(...) as its false
// result or as an invalid handle.
int fail(int code)
{
    setLastError(code);
    return 0;
}

int boundTimeout(int ms)
{
    return ms <= 0 ? kDefaultCallMs : std::min(ms, kMaxTimeoutMs);
}

std::shared_ptr<Session> sessionOf(int loginHandle)
{
    // A handle the module does not know gives null, with LW_ERR_INVALID_HANDLE as the last error.
    auto s = Module::instance().login(loginHandle);
    if (!s)
        setLastError(LW_ERR_INVALID_HANDLE);
    return s;
}

// Sends a request; on an answer of result 0 returns it, otherwise sets the last error.
bool request(const std::shared_ptr<Session>& s, MsgType type, BodyWriter& w, int timeoutMs,
             Reply* out = nullptr)
{
    // Any result other than LW_OK becomes the last error. On success the last error is reset to
    // LW_OK, and the reply is moved out only when the caller asked for it.
    Reply r = s->call(type, w.data(), timeoutMs);
    if (r.result != LW_OK) {
        setLastError(r.result);
        return false;
    }
    setLastError(LW_OK);
    if (out)
        *out = std::move(r);
    return true;
}

bool simpleCall(int loginHandle, MsgType type, BodyWriter& w, int timeoutMs = kDefaultCallMs)
{
    auto s = sessionOf(loginHandle);
    return s && request(s, type, w, timeoutMs);
}

// The message that ends what a start message of this type opened.
MsgType closeOf(MsgType start)
{
    switch (start) {
    case MsgType::StreamOpen:
        return MsgType::StreamClose;
    case MsgType::TalkStart:
        return MsgType::TalkStop;
    default: // PlayFile, PlayTime
        return MsgType::PlayStop;
    }
}

// Registers a sink for a start function, sends its request, and undoes the registration on failure.
int startSink(const std::shared_ptr<Session>& s, const std::shared_ptr<Sink>& sink, MsgType type,
              BodyWriter& w, int timeoutMs)
{
    // The sink is known to the session and the module before the request goes out, so data the
    // device sends right after accepting finds a sink for its handle.
    sink->session = s;
    s->addSink(sink);
    Module::instance().addSink(sink);
    if (!request(s, type, w, timeoutMs)) {
        // The failure code is kept so that it can be set again after the close message is posted.
        const int error = LW_GetLastError();
        Module::instance().takeSink(sink->handle);
        s->takeSink(sink->handle);
        // Closing the gate after both registrations are gone means no callback of this handle runs
        // once the start function returns 0.
        sink->gate.close();
        // A device that answers after the wait has still opened it: it takes requests in order, so the
        // close that follows ends it instead of leaving it sending for the rest of the login.
        if (error == LW_ERR_TIMEOUT) {
            BodyWriter close;
            close.u32(uint32_t(sink->handle));
            s->post(closeOf(type), close.data());
            setLastError(error);
        }
        return 0;
    }
    // The new sink's handle is the start function's result; 0 always means failure.
    return sink->handle;
}

// Ends a sink: no callback of it runs once this returns; the device is told without waiting.
bool stopSink(int handle, std::initializer_list<Sink::Kind> kinds, MsgType closeType)
{
    auto& m = Module::instance();
    auto sink = m.sink(handle);
    // A handle of another kind fails as invalid, so LW_StopTalk cannot end a live stream.
    if (!sink || std::find(kinds.begin(), kinds.end(), sink->kind) == kinds.end())
        return fail(LW_ERR_INVALID_HANDLE);
    // The gate closes while the handle is still known: a stop of the same handle on another thread
    // (a logout, a second stop) either finds it and waits at the gate too, or comes after the gate
    // closed; neither returns while a callback of the handle runs.
    sink->gate.close();
    m.takeSink(handle);
    // The file is closed only after the gate is shut, so no callback is writing to it when it
    // closes.
    sink->closeFile();
    // The session is held weakly. When the login is already gone, only the local cleanup runs and
    // the device is not told.
    if (auto s = sink->session.lock()) {
        s->takeSink(handle);
        BodyWriter w;
        w.u32(uint32_t(handle));
        s->post(closeType, w.data());
    }
    setLastError(LW_OK);
    return true;
}

// Resolves a P2P id to a local service port through the discovery port; 0 when unknown.
int resolveId(const char* id, int waitMs)
{
    return lwwire::resolveDeviceId(Module::instance().discoveryPortOrDefault(), id, waitMs);
}

// Size 0 asks for the record's own size: one channel's entry when a channel of a per-channel record is
// named, else the whole record.
int configSize(int command, int channel, int size)
{
    // A non-zero size is taken as given.
    if (size != 0)
        return size;
    const lwwire::ConfigLayout* l = lwwire::configLayout(command);
    if (!l)
        return 0;
    // For a layout of 4 entries, channel 2 asks for entryBytes and channel -1 for the whole
    // record. An unknown command gives 0, which the callers reject as LW_ERR_PARAM.
    return l->entries > 1 && channel >= 0 ? l->entryBytes : lwwire::wholeSize(*l);
}

bool readRecord(int loginHandle, BodyWriter& w, MsgType type, void* buffer, int size, int* returned,
                int timeoutMs)
{
    auto s = sessionOf(loginHandle);
    if (!s)
        return false;
    Reply r;
    if (!request(s, type, w, boundTimeout(timeoutMs), &r))
        return false;
    // The request itself succeeded here, so a body whose block cannot be read is reported as a
    // protocol error.
    if (!copyRecordAnswer(r.body.data(), r.body.size(), buffer, size, returned))
        return fail(LW_ERR_PROTOCOL);
    return true;
}

int startPlayback(int loginHandle, LW_PlayDataCallback data, void* dataUser, LW_PosCallback pos,
                  void* posUser, MsgType type, const void* record, size_t recordSize)
{
    if (!record)
        return fail(LW_ERR_PARAM);
    auto s = sessionOf(loginHandle);
    if (!s)
        return 0;
    // Playback takes both a data callback and a position callback, each with its own user pointer.
    auto sink = std::make_shared<Sink>(Sink::Kind::Playback, Module::instance().newHandle(), loginHandle);
    sink->pos = pos;
    sink->posUser = posUser;
    sink->data = data;
    sink->dataUser = dataUser;
    BodyWriter w;
    // The request body is the sink handle, then the record bytes, then a flag: 0 here for
    // playback, and 1 in startDownload for a download.
    w.u32(uint32_t(sink->handle)).bytes(record, recordSize).u8(0);
    return startSink(s, sink, type, w, kDefaultCallMs);
}

} // namespace

extern "C" {

LW_API int LW_SetConnectCallback(LW_ConnectCallback cb, void* user)
{
    Module::instance().setConnectCallback(cb, user);
    return 1;
}

LW_API LW_BOOL LW_Cleanup(void)
{
    // Every login is logged out before the dispatchers stop, so each login's queued callbacks are
    // withdrawn by its own logout first.
    for (int h : Module::instance().loginHandles())
        LW_Logout(h);
    Module::instance().stopDispatchers();
    return 1;
}

LW_API LW_BOOL LW_SetConnectTime(int waitMs, int tryTimes)
{
    // Out-of-range values are clamped, not refused: 50 ms becomes 100, and 20 tries become 10.
    Module::instance().connectWaitMs = std::clamp(waitMs, 100, 60000);
    Module::instance().connectTries = std::clamp(tryTimes, 1, 10);
    return 1;
}

LW_API int LW_Login(const char* address, uint16_t port, const char* user, const char* password,
                    LW_DEVICE_INFO* info, int extraFlags, int* outValue, int waitMs, int p2pFlag)
{
    // scratch lets *out be written on every path, even when the caller passed no pointer.
    int scratch = 0;
    int* out = outValue ? outValue : &scratch;
    if (!address || !user || !password || !info) {
        *out = LW_ERR_PARAM;
        return fail(LW_ERR_PARAM);
    }
    auto& m = Module::instance();
    // A wait of 0 uses the module's connect wait, and 90000 becomes 60000.
    const int wait = waitMs > 0 ? std::min(waitMs, 60000) : int(m.connectWaitMs);
    std::string host = address;
    // With any P2P flag, the address is a P2P id. It is resolved to a local service port, and the
    // login then connects to loopback on that port.
    if (extraFlags & (LW_LOGIN_P2P_ID | LW_LOGIN_P2P_TUNNEL_A | LW_LOGIN_P2P_TUNNEL_B)) {
        {
            std::lock_guard<std::mutex> lock(g_identityMutex);
            // The id flag alone counts as an open tunnel. Each tunnel flag needs its
            // NET_SDK_InitTunnel call made first.
            const bool tunnelUp = (extraFlags & LW_LOGIN_P2P_ID) ||
                                  ((extraFlags & LW_LOGIN_P2P_TUNNEL_A) && g_tunnelA) ||
                                  ((extraFlags & LW_LOGIN_P2P_TUNNEL_B) && g_tunnelB);
            g_heldIds.erase(address);
            if (!tunnelUp) {
                *out = LW_ERR_NETWORK;
                return fail(LW_ERR_NOT_INITIALIZED);
            }
        }
        // The id lookup waits at most 2000 ms, even when the login wait is longer.
        const int mapped = resolveId(address, std::min(wait, 2000));
        if (mapped == 0) {
            *out = LW_ERR_HOST_NOT_FOUND;
            return fail(LW_ERR_HOST_NOT_FOUND);
        }
        host = "127.0.0.1";
        port = uint16_t(mapped);
    }
    std::string clientName;
    {
        std::lock_guard<std::mutex> lock(g_identityMutex);
        clientName = g_clientName;
    }
    int error = LW_OK, extra = 0;
    LW_DEVICE_INFO answer{};
    auto s =
        Session::open(host, port, user, password, clientName, wait, m.connectTries, &answer, &extra, &error);
    if (!s) {
        *out = error;
        // *out keeps the raw code, while the last error reports a network failure as
        // LW_ERR_DISCONNECTED.
        return fail(error == LW_ERR_NETWORK ? LW_ERR_DISCONNECTED : error);
    }
    *info = answer;
    // The login is added to the module before start, so the handle can already be found once the
    // session begins using it.
    const int h = m.newHandle();
    m.addLogin(h, s);
    s->start(h);
    *out = extra;
    (void)p2pFlag;
    setLastError(LW_OK);
    return h;
}

LW_API LW_BOOL LW_Logout(int loginHandle)
{
    auto& m = Module::instance();
    // The login is removed from the module first, so other calls with this handle fail as invalid
    // while the logout runs.
    auto s = m.takeLogin(loginHandle);
    if (!s)
        return fail(LW_ERR_INVALID_HANDLE);
    s->beginClose(); // the device closes the link after its goodbye: that is no loss
    for (auto& sink : s->takeAllSinks()) {
        sink->gate.close(); // before the handle is forgotten: see stopSink
        m.takeSink(sink->handle);
        sink->closeFile();
    }
    if (s->alive()) {
        BodyWriter w;
        // On the receive thread the goodbye is only posted: waiting there for an answer that this
        // same thread must read would block it.
        if (s->onReceiveThread())
            s->post(MsgType::Logout, w.data());
        else
            s->call(MsgType::Logout, w.data(), kLogoutAnswerMs);
    }
    s->close();
    // Callbacks still queued for this login are withdrawn after the link is closed, and any that
    // is running is waited for, unless it is this very call.
    m.cancelCallbacks(loginHandle);
    setLastError(LW_OK);
    return 1;
}

LW_API LW_BOOL LW_SetAlarmCallback(LW_AlarmCallback cb, void* user)
{
    Module::instance().setAlarmCallback(cb, user);
    return 1;
}

LW_API LW_BOOL LW_OpenAlarmChannel(int loginHandle)
{
    auto s = sessionOf(loginHandle);
    BodyWriter w;
    if (!s || !request(s, MsgType::AlarmOpen, w, kDefaultCallMs))
        return 0;
    // The alarm channel is marked open only after the device accepts the request.
    s->setAlarmOpen(true);
    return 1;
}

LW_API LW_BOOL LW_CloseAlarmChannel(int loginHandle)
{
    auto s = sessionOf(loginHandle);
    if (!s)
        return 0;
    s->setAlarmOpen(false); // no alarm is delivered from now on, whatever the device answers
    BodyWriter w;
    return request(s, MsgType::AlarmClose, w, kDefaultCallMs);
}

LW_API int LW_GetConfig(int loginHandle, int command, int channel, void* buffer, int size, int* returned,
                        int timeoutMs)
{
    // A size of 0 is replaced by the record's own size before the bounds are checked.
    size = configSize(command, channel, size);
    if (!buffer || size <= 0 || uint32_t(size) > lwwire::kMaxConfigBodyBytes)
        return fail(LW_ERR_PARAM);
    BodyWriter w;
    // The body is command, channel and the number of bytes asked for. The answer is copied into
    // buffer and cut to size.
    w.i32(command).i32(channel).u32(uint32_t(size));
    return readRecord(loginHandle, w, MsgType::GetConfig, buffer, size, returned, timeoutMs);
}

LW_API int LW_SetConfig(int loginHandle, int command, int channel, const void* buffer, int size,
                        int timeoutMs)
{
    size = configSize(command, channel, size);
    if (!buffer || size <= 0 || uint32_t(size) > lwwire::kMaxConfigBodyBytes - 64)
        return fail(LW_ERR_PARAM);
    BodyWriter w;
    w.i32(command).i32(channel).bytes(buffer, size_t(size));
    return simpleCall(loginHandle, MsgType::SetConfig, w, boundTimeout(timeoutMs));
}

LW_API int LW_SetConfigOverNet(int command, int channel, const void* buffer, int size, int timeoutMs)
{
    // Unlike the other exports, this one returns the error code itself, and it takes only a block
    // of exactly LW_NET_BLOCK's size.
    if (!buffer || size != int(sizeof(LW_NET_BLOCK)))
        return LW_ERR_PARAM;
    BodyWriter w;
    w.i32(command).i32(channel).bytes(buffer, size_t(size));
    // Without any answer, the result stays LW_ERR_TIMEOUT. Each readable answer replaces it, so
    // the last answer received decides.
    int result = LW_ERR_TIMEOUT;
    lwwire::discoveryExchange(
        Module::instance().discoveryPortOrDefault(), lwwire::DiscoveryType::SetNet, w.data(),
        std::clamp(timeoutMs, 50, 10000), false,
        [&](const uint8_t* body, size_t len) { result = readResultAnswer(body, len, result); });
    setLastError(result);
    // Success gives 1; any other result is returned as its code.
    return result == LW_OK ? 1 : result;
}

LW_API LW_BOOL LW_GetClientTable(int loginHandle, int value, void* buffer, int size, int timeoutMs)
{
    if (!buffer || size <= 0 || uint32_t(size) > lwwire::kMaxConfigBodyBytes)
        return fail(LW_ERR_PARAM);
    BodyWriter w;
    // A special request is its kind, then the two words and value that the kind uses, then the
    // number of bytes asked for.
    w.i32(int32_t(lwwire::SpecialKind::ClientTable)).i32(0).i32(value).i32(0).u32(uint32_t(size));
    return readRecord(loginHandle, w, MsgType::Special, buffer, size, nullptr, timeoutMs);
}

LW_API LW_BOOL LW_GetAbility(int loginHandle, void* buffer100)
{
    if (!buffer100)
        return fail(LW_ERR_PARAM);
    BodyWriter w;
    // The ability record is asked for at a fixed 100 bytes, and copied into 100 bytes of the
    // caller's buffer.
    w.i32(int32_t(lwwire::SpecialKind::Ability)).i32(0).i32(0).i32(0).u32(100);
    return readRecord(loginHandle, w, MsgType::Special, buffer100, 100, nullptr, kDefaultCallMs);
}

LW_API LW_BOOL LW_GetChannelStatus(int loginHandle, int channel, void* buffer, int timeoutMs)
{
    if (!buffer)
        return fail(LW_ERR_PARAM);
    BodyWriter w;
    // Channel status is asked for at a fixed 9220 bytes, and the caller's buffer must hold that
    // many.
    w.i32(int32_t(lwwire::SpecialKind::ChannelStatus)).i32(0).i32(channel).i32(0).u32(9220);
    return readRecord(loginHandle, w, MsgType::Special, buffer, 9220, nullptr, timeoutMs);
}

LW_API int NET_SDK_GetDevConfigV2(int loginHandle, int command, int channel, int condition, int conditionSize,
                                  void* buffer, int size, int* returned, int timeoutMs)
{
    // The condition size must lie between 0 and 32. Only condition itself goes into the body.
    if (!buffer || size <= 0 || uint32_t(size) > lwwire::kMaxConfigBodyBytes || conditionSize < 0 ||
        conditionSize > 32)
        return fail(LW_ERR_PARAM);
    BodyWriter w;
    w.i32(int32_t(lwwire::SpecialKind::ConfigV2))
        .i32(command)
        .i32(channel)
        .i32(condition)
        .u32(uint32_t(size));
    return readRecord(loginHandle, w, MsgType::Special, buffer, size, returned, timeoutMs);
}

LW_API LW_BOOL LW_DeviceAction(int loginHandle, int action, int timeoutMs)
{
    BodyWriter w;
    w.i32(action);
    return simpleCall(loginHandle, MsgType::DeviceAction, w, boundTimeout(timeoutMs));
}

LW_API int LW_StartRealPlay(int loginHandle, const LW_STREAM_REQUEST* request, int waitMs)
{
    // Only stream kinds 0 and 1 are accepted.
    if (!request || request->streamKind < 0 || request->streamKind > 1)
        return fail(LW_ERR_PARAM);
    auto s = sessionOf(loginHandle);
    if (!s)
        return 0;
    auto& m = Module::instance();
    auto sink = std::make_shared<Sink>(Sink::Kind::Live, m.newHandle(), loginHandle);
    BodyWriter w;
    w.u32(uint32_t(sink->handle)).i32(request->channel).i32(request->streamKind);
    // The open waits as long as a login would: the given wait capped at 60000 ms, or the module's
    // connect wait.
    return startSink(s, sink, MsgType::StreamOpen, w,
                     waitMs > 0 ? std::min(waitMs, 60000) : int(m.connectWaitMs));
}

LW_API LW_BOOL LW_StopRealPlay(int streamHandle)
{
    return stopSink(streamHandle, {Sink::Kind::Live}, MsgType::StreamClose);
}

LW_API LW_BOOL LW_SetRealDataCallback(int streamHandle, LW_RealDataCallback cb, void* user)
{
    auto sink = Module::instance().sink(streamHandle);
    if (!sink || sink->kind != Sink::Kind::Live)
        return fail(LW_ERR_INVALID_HANDLE);
    // The callback and its user pointer change together under the sink's mutex, so a frame never
    // pairs one with the other's old value.
    std::lock_guard<std::mutex> lock(sink->cbMutex);
    sink->live = cb;
    sink->liveUser = user;
    return 1;
}

LW_API LW_BOOL LW_RemoveRealDataCallback(int streamHandle, LW_RealDataCallback cb, void* user)
{
    auto sink = Module::instance().sink(streamHandle);
    if (!sink || sink->kind != Sink::Kind::Live)
        return fail(LW_ERR_INVALID_HANDLE);
    {
        std::lock_guard<std::mutex> lock(sink->cbMutex);
        // Only the exact callback and user pointer that are installed can be removed; any other
        // pair fails with LW_ERR_PARAM.
        if (sink->live != cb || sink->liveUser != user)
            return fail(LW_ERR_PARAM);
        sink->live = nullptr;
        sink->liveUser = nullptr;
    }
    sink->gate.drain(); // a frame already handed to the old callback finishes before we return
    return 1;
}

LW_API LW_BOOL LW_MakeKeyFrame(int loginHandle, int channel, int sub)
{
    BodyWriter w;
    // Any non-zero sub is sent as 1.
    w.i32(channel).i32(sub ? 1 : 0);
    return simpleCall(loginHandle, MsgType::KeyFrame, w);
}

LW_API LW_BOOL LW_AudioEnable(int streamHandle, int enable)
{
    auto sink = Module::instance().sink(streamHandle);
    // A sink whose login is gone counts as an invalid handle.
    auto s = sink ? sink->session.lock() : nullptr;
    if (!s || sink->kind != Sink::Kind::Live)
        return fail(LW_ERR_INVALID_HANDLE);
    BodyWriter w;
    w.u32(uint32_t(streamHandle)).i32(enable ? 1 : 0);
    return request(s, MsgType::AudioEnable, w, kDefaultCallMs);
}

LW_API int LW_FindRecordFiles(int loginHandle, const LW_RECORD_COND* cond, LW_RECORD_FILE* buffer, int size,
                              int* count, int timeoutMs)
{
    // The page holds as many whole entries as size fits, capped at kRecordPageMax. With 100-byte
    // entries, a size of 1050 gives 10.
    const int max = std::min(size / int(sizeof(LW_RECORD_FILE)), lwwire::kRecordPageMax);
    if (!cond || !buffer || !count || max <= 0)
        return fail(LW_ERR_PARAM);
    auto s = sessionOf(loginHandle);
    if (!s)
        return 0;
    BodyWriter w;
    // The body is the whole condition, followed by the most entries the caller can take.
    w.bytes(cond, sizeof *cond).u32(uint32_t(max));
    Reply r;
    if (!request(s, MsgType::RecordFind, w, boundTimeout(timeoutMs), &r))
        return 0;
    // An answer that is longer than max entries, or that is not whole entries, is a protocol
    // error.
    if (!readRecordFiles(r.body.data(), r.body.size(), max, buffer, count))
        return fail(LW_ERR_PROTOCOL);
    return 1;
}

LW_API int LW_PlayBackByFile(int loginHandle, const LW_RECORD_FILE* file, LW_PosCallback pos,
                             LW_PlayDataCallback data, void* user)
{
    // By file, one user pointer serves both the data callback and the position callback.
    return startPlayback(loginHandle, data, user, pos, user, MsgType::PlayFile, file, sizeof(LW_RECORD_FILE));
}

LW_API int LW_PlayBackByTime(int loginHandle, const LW_RECORD_COND* cond, LW_PlayDataCallback data,
                             void* dataUser, LW_PosCallback pos, void* posUser)
{
    return startPlayback(loginHandle, data, dataUser, pos, posUser, MsgType::PlayTime, cond,
                         sizeof(LW_RECORD_COND));
}

LW_API LW_BOOL LW_StopPlayBack(int handle)
{
    // Either stop function ends a playback or a download, since both are ended on the device with
    // PlayStop.
    return stopSink(handle, {Sink::Kind::Playback, Sink::Kind::Download}, MsgType::PlayStop);
}

LW_API LW_BOOL LW_StopDownload(int handle)
{
    return stopSink(handle, {Sink::Kind::Download, Sink::Kind::Playback}, MsgType::PlayStop);
}

LW_API LW_BOOL LW_PlayBackControl(int handle, int command, int value)
{
    auto sink = Module::instance().sink(handle);
    auto s = sink ? sink->session.lock() : nullptr;
    if (!s)
        return fail(LW_ERR_INVALID_HANDLE);
    // Commands outside LW_PLAY_PAUSE to LW_PLAY_SLOWER are refused before anything is sent.
    if (command < LW_PLAY_PAUSE || command > LW_PLAY_SLOWER)
        return fail(LW_ERR_PARAM);
    BodyWriter w;
    w.u32(uint32_t(handle)).i32(command).i32(value);
    return request(s, MsgType::PlayControl, w, kDefaultCallMs);
}

namespace {

// Removes the file at path when it is still the one this call made (device and inode), never a file
// another process put in its place since.
void removeIfMade(const char* path, const struct stat& made)
{
    // A zero inode means the descriptor could not be checked, so nothing is removed. lstat does
    // not follow a link that now stands at the name.
    struct stat now {};
    if (made.st_ino != 0 && ::lstat(path, &now) == 0 && now.st_dev == made.st_dev &&
        now.st_ino == made.st_ino)
        ::unlink(path);
}

// The caller's own open file, named by its descriptor ("/proc/self/fd/<n>"): -1 for any other name.
int lentDescriptor(const char* localFile)
{
    static constexpr char kPrefix[] = "/proc/self/fd/";
    // "/proc/self/fd/7" gives 7. "/proc/self/fd/", "/proc/self/fd/7x" and "/proc/self/fd/-3" give
    // -1.
    if (std::strncmp(localFile, kPrefix, sizeof kPrefix - 1) != 0)
        return -1;
    const char* digits = localFile + sizeof kPrefix - 1;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(digits, &end, 10);
    if (end == digits || *end != '\0' || errno != 0 || n < 0 || n > INT_MAX)
        return -1;
    return int(n);
}

// Opens the download's file: the caller's open file lent by its descriptor (a regular file, written
// from its start; the caller made and judged it), or a file made new at localFile.
int openDownloadFile(const char* localFile, bool* lent)
{
    *lent = lentDescriptor(localFile) >= 0;
    if (!*lent)
        return ownfiles::CreateNewFile(localFile);
    // O_NONBLOCK keeps the open from waiting on a FIFO. Anything that is not a regular file is
    // closed and refused with EPERM. A regular file is emptied, so writing starts at its start.
    const int fd = ::open(localFile, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

int startDownload(int loginHandle, const char* localFile, LW_PosCallback pos, void* user, MsgType type,
                  const void* record, size_t recordSize)
{
    if (!localFile || !*localFile || !record)
        return fail(LW_ERR_PARAM);
    auto s = sessionOf(loginHandle);
    if (!s)
        return 0;
    // Made new by this call, never an existing file nor through a link at its name (a name in a folder
    // other users could write would otherwise let them aim the download at any file of this user's),
    // readable by its owner only: the pictures and recordings are a camera's. A file the caller made
    // itself comes by its descriptor, never by a name.
    bool lent = false;
    const int fd = openDownloadFile(localFile, &lent);
    if (fd < 0)
        return fail(LW_ERR_FILE);
    struct stat made {};
    // The device and inode of the opened file are kept, so that a later removal touches only this
    // file. fdopen hands the descriptor to the FILE.
    FILE* f = ::fstat(fd, &made) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!f) {
        ::close(fd);
        // A file the caller lent is never removed; only one this call made is.
        if (!lent)
            removeIfMade(localFile, made);
        return fail(LW_ERR_FILE);
    }
    auto sink = std::make_shared<Sink>(Sink::Kind::Download, Module::instance().newHandle(), loginHandle);
    sink->file = f;
    sink->pos = pos;
    sink->posUser = user;
    BodyWriter w;
    // The trailing 1 marks the request as a download. Its data goes to the file, and positions go
    // to the callback.
    w.u32(uint32_t(sink->handle)).bytes(record, recordSize).u8(1);
    const int h = startSink(s, sink, type, w, kDefaultCallMs);
    // On a failed start the file is closed. A file this call made is removed, while a lent one
    // stays.
    if (!h) {
        sink->closeFile();
        if (!lent)
            removeIfMade(localFile, made);
    }
    return h;
}

} // namespace

LW_API int LW_DownloadByFile(int loginHandle, const LW_RECORD_FILE* file, const char* localFile,
                             LW_PosCallback pos, void* user)
{
    return startDownload(loginHandle, localFile, pos, user, MsgType::PlayFile, file, sizeof(LW_RECORD_FILE));
}

LW_API int LW_DownloadByTime(int loginHandle, const LW_RECORD_COND* cond, const char* localFile, int flag,
                             LW_PosCallback pos, void* user, int mode)
{
    (void)flag;
    (void)mode;
    return startDownload(loginHandle, localFile, pos, user, MsgType::PlayTime, cond, sizeof(LW_RECORD_COND));
}

LW_API LW_BOOL LW_PtzControl(int loginHandle, int channel, int command, int x, int y, int z, int flag)
{
    BodyWriter w;
    w.i32(channel).i32(command).i32(x).i32(y).i32(z).i32(flag);
    return simpleCall(loginHandle, MsgType::Ptz, w);
}

LW_API LW_BOOL LW_GetPtzPresets(int loginHandle, int channel, unsigned char* numbers, int size, int* count)
{
    if (!numbers || !count || size <= 0)
        return fail(LW_ERR_PARAM);
    // The ask is cut to kMaxPresets, and the count reported is the number of bytes the device's
    // answer filled.
    size = std::min(size, lwwire::kMaxPresets);
    BodyWriter w;
    w.i32(int32_t(lwwire::SpecialKind::PtzPresets)).i32(0).i32(channel).i32(0).u32(uint32_t(size));
    int returned = 0;
    if (!readRecord(loginHandle, w, MsgType::Special, numbers, size, &returned, kDefaultCallMs))
        return false;
    *count = returned;
    return true;
}

LW_API LW_BOOL NET_SDK_ClickMouse(int loginHandle, const LW_MOUSE_CLICK* click)
{
    if (!click)
        return fail(LW_ERR_PARAM);
    BodyWriter w;
    w.bytes(click, sizeof *click);
    return simpleCall(loginHandle, MsgType::MouseClick, w);
}

LW_API LW_BOOL LW_SearchDevice(void* buffer, int size, int* bytes, int waitMs)
{
    // The buffer holds size divided by the answer size, as whole answers; a size smaller than one
    // answer is refused.
    const int max = size / int(sizeof(LW_SEARCH_ANSWER));
    if (!buffer || !bytes || max <= 0)
        return fail(LW_ERR_PARAM);
    int found = 0;
    std::set<std::string> macs; // one answer per device even when it answers twice
    lwwire::discoveryExchange(Module::instance().discoveryPortOrDefault(), lwwire::DiscoveryType::Search, {},
                              std::clamp(waitMs, 50, 10000), true, [&](const uint8_t* body, size_t len) {
                                  addSearchAnswer(body, len, max, buffer, &found, &macs);
                              });
    if (found == 0)
        return fail(LW_ERR_TIMEOUT);
    *bytes = found * int(sizeof(LW_SEARCH_ANSWER));
    setLastError(LW_OK);
    return 1;
}

LW_API void LW_SetDiscoveryPort(int port)
{
    // A port outside 1 to 65535 is ignored, and the previous port stays.
    if (port > 0 && port < 65536)
        Module::instance().discoveryPort = port;
}

LW_API int LW_StartTalk(int loginHandle, LW_TalkCallback cb, void* user)
{
    auto s = sessionOf(loginHandle);
    if (!s)
        return 0;
    auto sink = std::make_shared<Sink>(Sink::Kind::Talk, Module::instance().newHandle(), loginHandle);
    sink->talk = cb;
    sink->talkUser = user;
    BodyWriter w;
    w.u32(uint32_t(sink->handle));
    return startSink(s, sink, MsgType::TalkStart, w, kDefaultCallMs);
}

LW_API LW_BOOL LW_SendTalkData(int talkHandle, const char* data, int length)
{
    // A talk frame must hold 1 to 64 KiB.
    if (!data || length <= 0 || length > kMaxTalkFrameBytes)
        return fail(LW_ERR_PARAM);
    auto sink = Module::instance().sink(talkHandle);
    auto s = sink ? sink->session.lock() : nullptr;
    if (!s || sink->kind != Sink::Kind::Talk)
        return fail(LW_ERR_INVALID_HANDLE);
    BodyWriter w;
    w.u32(uint32_t(talkHandle)).bytes(data, size_t(length));
    // The frame is posted without waiting. A post that fails means the link is gone.
    if (!s->post(MsgType::TalkData, w.data()))
        return fail(LW_ERR_DISCONNECTED);
    return 1;
}

LW_API LW_BOOL LW_StopTalk(int talkHandle)
{
    return stopSink(talkHandle, {Sink::Kind::Talk}, MsgType::TalkStop);
}

LW_API LW_BOOL LW_SetClientIdentity(const char* clientName, const char* dateText, int identityKey,
                                    int version, int kind)
{
    (void)dateText;
    (void)version;
    (void)kind;
    // The call is refused unless the key matches; the date, version and kind are ignored.
    if (identityKey != LW_IDENTITY_KEY)
        return fail(LW_ERR_PARAM);
    std::lock_guard<std::mutex> lock(g_identityMutex);
    if (clientName && *clientName)
        g_clientName.assign(clientName, strnlen(clientName, lwwire::kMaxTextBytes));
    return 1;
}

LW_API int LW_CheckP2PId(const char* id)
{
    // An id must be 1 to 63 characters.
    if (!id || !*id || strnlen(id, 64) >= 64)
        return LW_ERR_PARAM;
    {
        std::lock_guard<std::mutex> lock(g_identityMutex);
        if (g_heldIds.count(id))
            return LW_ERR_P2P_ID_HELD;
    }
    // The lookup runs outside the lock, since it may wait up to 2000 ms while other calls use the
    // identity state.
    if (resolveId(id, 2000) == 0)
        return LW_ERR_HOST_NOT_FOUND;
    std::lock_guard<std::mutex> lock(g_identityMutex);
    g_heldIds.insert(id);
    return 0;
}

LW_API int LW_ReleaseP2PId(const char* id)
{
    if (!id)
        return LW_ERR_PARAM;
    std::lock_guard<std::mutex> lock(g_identityMutex);
    // The id is cut to 64 characters before it is erased, and releasing an id that is not held
    // still returns 0.
    g_heldIds.erase(std::string(id, strnlen(id, 64)));
    return 0;
}

LW_API LW_BOOL NET_SDK_InitTunnelA(void)
{
    std::lock_guard<std::mutex> lock(g_identityMutex);
    g_tunnelA = true;
    return 1;
}

LW_API LW_BOOL NET_SDK_InitTunnelB(void)
{
    std::lock_guard<std::mutex> lock(g_identityMutex);
    g_tunnelB = true;
    return 1;
}

LW_API int LW_ConfigRecordSize(int command)
{
    // Channel -1 asks for the whole record's size, and an unknown command gives 0.
    return configSize(command, -1, 0);
}

} // extern "C"
