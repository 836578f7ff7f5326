/*
 * Runs live viewing of device channels. It keeps one LiveSession per device and channel under a
 * "devId:channel" key, opens streams into GUI windows, stops them, records them to files, takes
 * snapshots, and reports each outcome to the GUI as a notify message. Requests arrive through
 * OnRequest and notifies through OnNotify, while CDataManager keeps each channel's state (open
 * flag, stream type, window kind mask, gates) beside the session map. Four worker threads share
 * that map under m_sessionMutex: a stall watcher and a snapshot taker started at construction, a
 * disk checker started by the first recording, and a status thread started by the SDK's stream
 * status callback. Each loop sleeps in WaitFor on one condition variable, so the destructor stops
 * them all by setting their flags and waking them before it waits for them.
 */
#include "CRealPlayMdl.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <cstring>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "CMyThread.h"
#include "CRecordIndex.h"
#include "LiveRules.h"
#include "LiveSession.h"
#include "MakeFolder.h"
#include "NetSdkApi.h"
#include "PlayApi.h"
#include "RecordFileName.h"
#include "ResultTexts.h"
#include "SdkRegistry.h"
#include "TextKey.h"
#include "UtilityFunctions.h"

namespace {

// Result codes sent in param[1] of the open answer: kOpenTwice when the window kind already shows
// the channel, kOpenNotLoggedIn when the device's login state is not 2, and kOpenNoDevice when the
// data manager has no such device.
constexpr int kOpenTwice = -14;
constexpr int kOpenNotLoggedIn = -3;
constexpr int kOpenNoDevice = -7;
// Window kinds from param[2] of an open. The four kinds named here may join a stream already open
// on the same type, and only tours and e-map pop-ups may show a channel twice.
constexpr int kWndAlarm = 2;
constexpr int kWndTour = 3;
constexpr int kWndSingle = 4;
constexpr int kWndEmap = 5;
constexpr int kTextBytes = 256; // the text fields of Inner_Msg_t
// A snapshot's path leaves room in the text for the number a taken name gets ("_9999").
constexpr int kPicturePathBytes = kTextBytes - 5;

// Reasons sent in param[1] of MSG_GUI_RECORD_STOPPED. kStopSplit marks a file closed so that a new
// one can start, and kStopDeviceGone is used only when a device disappears.
enum RecordStopReason { kStopRequested = 0, kStopSplit = 1, kStopDiskFull = 2, kStopDeviceGone = 3 };

// Default-constructed state, stored when a channel's stream ends and used when the data manager
// holds no state for a key.
CHANNEL_STATE ClosedState()
{
    return CHANNEL_STATE{};
}

// Window kind -> its bit in the channel state's mask: kind 1 bit 0 ... kind 0 bit 31.
int KindBit(int kind)
{
    // Only the low five bits of kind - 1 count. Kind 3 gives 1 << 2 = 4, and kind 33 wraps to bit
    // 0 like kind 1.
    return int(1u << unsigned((kind - 1) & 31));
}

// The array reference makes the field size part of the type, so only full kTextBytes fields of a
// message can be passed.
void CopyText(const QString& text, char (&field)[kTextBytes])
{
    CopyToCharBuffer(text, field, kTextBytes);
}

// Point of a rectangle text field: two native ints.
void ReadPoint(const char* text, int* x, int* y)
{
    // memcpy reads the ints without assuming the char field is aligned: x from the first
    // sizeof(int) bytes, y from the next.
    std::memcpy(x, text, sizeof(int));
    std::memcpy(y, text + sizeof(int), sizeof(int));
}

} // namespace

// Registers the status callback with every NetSdk in the registry, using the environment's
// registry or else the global one, and starts the stall and snapshot threads at once. The disk and
// status threads start only when first needed.
CRealPlayMdl::CRealPlayMdl(CProcessBase* router, const LogicEnvironment& environment)
    : CProcessBase(router, false, LOGIC_MDL_REALPLAY), m_environment(environment)
{
    SdkRegistry* registry = m_environment.registry ? m_environment.registry : SdkRegistry::GetInstance();
    for (NetSdkApi* api = registry->FirstNetSdk(); api; api = registry->NextNetSdk(api))
        api->SetMessageCallback(kStreamStatusMessage,
                                reinterpret_cast<void*>(&CRealPlayMdl::StreamStatusCallback), this);
    m_stallThread = std::make_unique<CMyThread>();
    m_stallThread->SetCallback(&CRealPlayMdl::StallWatchLoop, this);
    m_stallThread->start();
    m_captureThread = std::make_unique<CMyThread>();
    m_captureThread->SetCallback(&CRealPlayMdl::CaptureLoop, this);
    m_captureThread->start();
}

CRealPlayMdl::~CRealPlayMdl()
{
    Stop(-1);
    // The callbacks are cleared before the threads stop, so the SDK keeps no pointer to this
    // object after it is gone.
    SdkRegistry* registry = m_environment.registry ? m_environment.registry : SdkRegistry::GetInstance();
    for (NetSdkApi* api = registry->FirstNetSdk(); api; api = registry->NextNetSdk(api))
        api->SetMessageCallback(kStreamStatusMessage, nullptr, nullptr);
    {
        // The flags are set under the wake mutex that WaitFor sleeps on, so a loop checks them
        // after notify_all and cannot miss the wakeup and sleep through a full pass.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_diskStop = true;
        m_statusStop = true;
        m_stallStop = true;
        m_captureStop = true;
    }
    m_wakeCv.notify_all();
    {
        // Waiting under the thread mutex keeps StartDiskCheck from restarting the disk thread
        // meanwhile; it also sees m_statusStop set and returns.
        std::lock_guard<std::mutex> lock(m_threadMutex);
        if (m_diskThread)
            m_diskThread->wait();
    }
    // The status loop takes the status lock, so the wait runs outside it; with the stop flag set no
    // report starts the thread any more.
    CMyThread* status = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_statusMutex);
        status = m_statusThread.get();
    }
    if (status)
        status->wait();
    m_stallThread->wait();
    m_captureThread->wait();
    // Sessions are deleted only after every thread that walks the map has ended.
    DeleteAllSessions();
}

std::string CRealPlayMdl::SessionKey(int devId, int channel)
{
    // Device 7, channel 0 gives "7:0". CDataManager uses the same key for the channel state.
    return std::to_string(devId) + ":" + std::to_string(channel);
}

bool CRealPlayMdl::HasSession(int devId, int channel)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    return FindSession(SessionKey(devId, channel)) != nullptr;
}

int CRealPlayMdl::SessionPort(int devId, int channel)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    LiveSession* session = FindSession(SessionKey(devId, channel));
    // -1 when there is no session, the same value OnStopChannel reads as no decoder.
    return session ? session->DecodePort() : -1;
}

int CRealPlayMdl::SessionHandle(int devId, int channel)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    LiveSession* session = FindSession(SessionKey(devId, channel));
    // 0 when there is no session, the same value used throughout to mean no stream.
    return session ? session->StreamHandle() : 0;
}

// Like AddSession, RemoveSession and FindSessionByHandle, this expects the caller to hold
// m_sessionMutex.
LiveSession* CRealPlayMdl::FindSession(const std::string& key)
{
    auto it = m_sessions.find(key);
    return it == m_sessions.end() ? nullptr : it->second;
}

LiveSession* CRealPlayMdl::FindSessionByHandle(int streamHandle)
{
    // Linear scan that returns the first session using the handle.
    for (auto& [key, session] : m_sessions)
        if (session->StreamHandle() == streamHandle)
            return session;
    return nullptr;
}

void CRealPlayMdl::AddSession(const std::string& key, LiveSession* session)
{
    // The map owns the pointer, and RemoveSession, EndDeviceStreams and DeleteAllSessions delete
    // it.
    m_sessions[key] = session;
}

void CRealPlayMdl::RemoveSession(const std::string& key)
{
    auto it = m_sessions.find(key);
    if (it == m_sessions.end())
        return;
    // The owned session is deleted before its entry is erased. An unknown key does nothing.
    delete it->second;
    m_sessions.erase(it);
}

void CRealPlayMdl::DeleteAllSessions()
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    for (auto& [key, session] : m_sessions)
        delete session;
    m_sessions.clear();
}

// ---- Dispatch ------------------------------------------------------------------------------------

int CRealPlayMdl::OnRequest(const Inner_Msg_Ex_t& env)
{
    // Each handler answers the sender and returns 0, or returns kLogicMissing without an answer
    // when the id is unknown or the session is missing.
    switch (env.msg.id) {
    case MSG_RP_CLOSE_VIEW:
        return OnCloseView(env);
    case MSG_RP_STOP_CHANNEL:
        return OnStopChannel(env);
    case MSG_RP_CLOSE_DEVICE:
        return OnCloseDevice(env);
    case MSG_RP_SWAP_WINDOWS:
        return OnSwapWindows(env);
    case MSG_RP_START_RECORD:
        return OnStartRecord(env);
    case MSG_RP_STOP_RECORD:
        return OnStopRecord(env);
    case MSG_RP_SWITCH_STREAM:
        return OnSwitchStream(env);
    default:
        return kLogicMissing;
    }
}

int CRealPlayMdl::OnNotify(const Inner_Msg_Ex_t& env)
{
    // Notifies never answer the sender. Any reply goes to the GUI as a separate message.
    switch (env.msg.id) {
    case MSG_RP_OPEN_VIEW:
        OnOpenView(env);
        break;
    case MSG_RP_CAPTURE:
        OnCapture(env);
        break;
    case MSG_RP_SOUND_ON:
    case MSG_RP_SOUND_OFF:
    case MSG_RP_SET_COLOR:
    case MSG_RP_GET_COLOR:
    case MSG_RP_SET_VOLUME:
    case MSG_RP_GET_VOLUME:
    case MSG_RP_PTZ_RECT:
    case MSG_RP_ZOOM_RECT:
        OnSessionCall(env);
        break;
    case MSG_RP_DEVICE_GONE:
        OnDeviceGone(env);
        break;
    default:
        break;
    }
    return 0;
}

void CRealPlayMdl::SendGui(Inner_Msg_t msg)
{
    // Every GUI message is sent as a notify, whatever kind the caller set.
    msg.kind = MSG_KIND_NOTIFY;
    NotifyGui(msg);
}

void CRealPlayMdl::StoreClosedState(const std::string& key)
{
    CDataManager::GetInstance()->SetChannelState(key, ClosedState());
}

// ---- Opening ------------------------------------------------------------------------------------

void CRealPlayMdl::OnOpenView(const Inner_Msg_Ex_t& env)
{
    const Inner_Msg_t& m = env.msg;
    // Message layout: param[6] device, [0] channel, [1] stream type, [2] window kind, [3] snapshot
    // kind, [4] pane widget, [5] native handle, [7] snapshot wanted, [8] passed to Start and
    // echoed, [9] open parameter, [10] draw callback.
    const int devId = int(m.param[6]);
    const int channel = int(m.param[0]);
    const int streamType = int(m.param[1]);
    const int kind = int(m.param[2]);
    auto* pane = reinterpret_cast<QWidget*>(m.param[4]);
    auto* native = reinterpret_cast<void*>(m.param[5]);
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef device(mgr->GetDevice(devId));
    const std::string key = SessionKey(devId, channel);
    CHANNEL_STATE state;
    if (!mgr->GetChannelState(key, &state))
        state = ClosedState();
    // A second live window of a channel already open on its stream type is left unanswered; the
    // windows that share the open stream (the alarm pop-up, the single window, a tour's window, the
    // e-map pop-up) go on and are added to it, or told why not.
    if (state.bOpen == 1 && state.nStreamType == streamType && kind != kWndAlarm && kind != kWndSingle &&
        kind != kWndTour && kind != kWndEmap)
        return;

    // The answer echoes the channel, param[8], the device and the kind, so the GUI can match it to
    // the window that asked.
    Inner_Msg_t answer = ZeroMsg();
    answer.id = MSG_GUI_OPEN_RESULT;
    answer.param[0] = channel;
    answer.param[3] = m.param[8];
    answer.param[6] = devId;
    answer.param[7] = kind;
    if (!device) {
        answer.param[1] = kOpenNoDevice;
        SendGui(answer);
        return;
    }
    // Opens proceed only while the device's login state is 2.
    if (mgr->GetDeviceLoginState(devId) != 2) {
        answer.param[1] = kOpenNotLoggedIn;
        SendGui(answer);
        return;
    }

    // The lock lasts to the end, which also covers m_pendingCaptures, the queue the snapshot
    // thread reads under this mutex.
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    LiveSession* session = FindSession(key);
    if (!session) {
        session = new LiveSession(devId, channel, m_environment.pool, m_environment.registry);
        AddSession(key, session);
    }
    int result = 0;
    // A running stream only gains a window; the stream type asked for is not applied to it.
    if (session->StreamHandle() != 0) {
        // Only the mask changes: the GUI side may be turning the channel's gates meanwhile.
        const int bit = KindBit(kind);
        // A false return from the lambda rejects the open. With mask 1, kind 1 is refused as
        // kOpenTwice, while kind 3 with mask 4 is accepted and the mask stays 4.
        if (mgr->ModifyChannelState(key, true, [bit, kind](CHANNEL_STATE& s) {
                // Tour windows and the two e-map pop-ups may show the same channel more than once.
                if ((s.nWndKindMask & bit) && kind != kWndTour && kind != kWndEmap)
                    return false;
                s.nWndKindMask |= bit;
                return true;
            }))
            session->AddWindow(pane, native, kind);
        else
            result = kOpenTwice;
    } else {
        // With no stream yet, the session starts one. Channel state is stored only when Start
        // returns 0; on failure the session stays in the map without a stream, and a later open
        // runs Start on it again.
        session->SetStreamType(streamType);
        const int started = session->Start(pane, native, int(m.param[8]), kind);
        if (started == 0) {
            CHANNEL_STATE open;
            open.bOpen = 1;
            open.nStreamType = streamType;
            open.nWndKindMask = KindBit(kind);
            open.bOpenGate = 1;
            open.nOpenParam = int(m.param[9]);
            open.bSwitchGate = 1;
            mgr->SetChannelState(key, open);
        }
        // MapOpenErrorCode turns Start's return into the result code the GUI gets.
        MapOpenErrorCode(started, &result);
    }
    answer.param[1] = result;
    SendGui(answer);
    if (result != 0)
        return;
    // A snapshot asked for with the open is queued, not taken now. The snapshot thread keeps
    // trying until a picture is written or captureWaitMs has passed, using the picture format read
    // at this moment.
    if (m.param[7]) {
        const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
        m_pendingCaptures.push_back(PendingCapture{key, devId, channel, int(m.param[3]),
                                                   CAppContext::GetInstance()->nPictureType.load(),
                                                   now + m_environment.live.captureWaitMs});
    }
    // param[10] points at a LiveDrawBack; only its callback and user value reach the session.
    if (m.param[10]) {
        const auto* drawBack = reinterpret_cast<const LiveDrawBack*>(m.param[10]);
        session->SetDrawBack(pane, drawBack->callback, drawBack->user);
    }
}

// ---- Requests -----------------------------------------------------------------------------------

int CRealPlayMdl::OnCloseView(const Inner_Msg_Ex_t& env)
{
    const Inner_Msg_t& m = env.msg;
    const int devId = int(m.param[6]);
    const int channel = int(m.param[0]);
    auto* pane = reinterpret_cast<QWidget*>(m.param[4]);
    // Kind 0 is treated as kind 1.
    int kind = int(m.param[3]);
    if (kind == 0)
        kind = 1;
    const std::string key = SessionKey(devId, channel);
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        LiveSession* session = FindSession(key);
        if (!session)
            return kLogicMissing;
        // Recording belongs to the stream, so it stops when the caller asks (param[2]) or when
        // this pane is the stream's only window.
        const bool recordsHere =
            m.param[2] != 0 || (session->GetWindowCount() == 1 && session->HasWindow(pane));
        if (recordsHere && session->IsRecording())
            StopRecording(session, kStopRequested);
        session->Stop(pane, reinterpret_cast<void*>(m.param[5]));
        CDataManager* mgr = CDataManager::GetInstance();
        if (session->StreamHandle() != 0) {
            // Kinds 1 to 3 clear their own bit. Any other kind keeps only bits 0 to 2, so kind 5
            // turns mask 0x13 into 0x3.
            mgr->ModifyChannelState(key, true, [kind](CHANNEL_STATE& state) {
                if (kind >= 1 && kind <= 3)
                    state.nWndKindMask &= ~(1 << (kind - 1));
                else
                    state.nWndKindMask &= 7;
                return true;
            });
        } else {
            // With no stream left, the session is deleted and the channel is marked closed.
            RemoveSession(key);
            StoreClosedState(key);
        }
    }
    Answer(env, 0);
    return 0;
}

int CRealPlayMdl::OnStopChannel(const Inner_Msg_Ex_t& env)
{
    const std::string key = SessionKey(int(env.msg.param[6]), int(env.msg.param[0]));
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        LiveSession* session = FindSession(key);
        if (!session)
            return kLogicMissing;
        // Only a session whose decode port is not -1 is stopped. It stays in the map, unlike after
        // closing its last view.
        if (session->DecodePort() != -1) {
            if (session->IsRecording())
                StopRecording(session, kStopRequested);
            session->Stop(nullptr, nullptr);
            StoreClosedState(key);
        }
    }
    Answer(env, 0);
    return 0;
}

int CRealPlayMdl::OnCloseDevice(const Inner_Msg_Ex_t& env)
{
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        // With no sessions at all the request is not answered. Otherwise it is answered even if
        // none belongs to the device.
        if (m_sessions.empty())
            return kLogicMissing;
        EndDeviceStreams(int(env.msg.param[6]), kStopRequested, true);
    }
    Answer(env, 0);
    return 0;
}

// The caller holds m_sessionMutex. Sessions of the device without a stream are skipped and remain
// in the map.
void CRealPlayMdl::EndDeviceStreams(int devId, int recordStopReason, bool storeClosedState)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        LiveSession* session = it->second;
        if (session->DeviceId() != devId || session->StreamHandle() == 0) {
            ++it;
            continue;
        }
        if (session->IsRecording())
            StopRecording(session, recordStopReason);
        session->Stop(nullptr, nullptr);
        const std::string key = it->first;
        delete session;
        // erase returns the next position, so the loop goes on while deleting. The key is copied
        // first because erasing frees it.
        it = m_sessions.erase(it);
        if (storeClosedState)
            StoreClosedState(key);
    }
}

int CRealPlayMdl::OnSwapWindows(const Inner_Msg_Ex_t& env)
{
    const Inner_Msg_t& m = env.msg;
    auto* a = reinterpret_cast<QWidget*>(m.param[4]);
    auto* b = reinterpret_cast<QWidget*>(m.param[5]);
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        // param[0] and [2] name the session shown in pane a, param[1] and [3] the one in pane b;
        // each moves its window to the other pane. A missing session is skipped, and the answer is
        // always 0.
        if (LiveSession* s = FindSession(SessionKey(int(m.param[0]), int(m.param[2]))))
            s->MoveWindow(a, b);
        if (LiveSession* s = FindSession(SessionKey(int(m.param[1]), int(m.param[3]))))
            s->MoveWindow(b, a);
    }
    Answer(env, 0);
    return 0;
}

int CRealPlayMdl::OnStartRecord(const Inner_Msg_Ex_t& env)
{
    const std::string key = SessionKey(int(env.msg.param[6]), int(env.msg.param[0]));
    bool started = false;
    int why = 0; // the system's reason of a file the decoder could not make
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        LiveSession* session = FindSession(key);
        if (session && !session->IsRecording()) {
            // param[1] goes to StartRecord, and the channel's recording flag is stored whether or
            // not the start worked.
            started = session->StartRecord(int(env.msg.param[1]), &why);
            CDataManager::GetInstance()->SetChannelRecording(key, started ? 1 : 0);
            // The index note made at the start lets the next program start index the file if the
            // program is killed while recording.
            if (started)
                NoteRecording(*session);
        }
    }
    // After sending this response the method returns 0. A failure without a reason returns
    // kLogicMissing instead, with no answer.
    if (!started && why != 0) {
        // The answer carries the reason, which the operator reads.
        Inner_Msg_Ex_t response = ZeroEnvelope();
        MakeResponse(env, &response, kLogicMissing);
        response.msg.param[8] = why;
        Send(response);
        return 0;
    }
    if (!started)
        return kLogicMissing;
    // Every successful start makes sure the disk check runs, restarting it if it ended on a full
    // disk.
    StartDiskCheck();
    Answer(env, 0);
    return 0;
}

int CRealPlayMdl::OnStopRecord(const Inner_Msg_Ex_t& env)
{
    const int devId = int(env.msg.param[6]);
    const int channel = int(env.msg.param[0]);
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    LiveSession* session = FindSession(SessionKey(devId, channel));
    if (!session || !session->IsRecording())
        return kLogicMissing;
    StopRecording(session, kStopRequested);
    Answer(env, 0);
    return 0;
}

int CRealPlayMdl::OnSwitchStream(const Inner_Msg_Ex_t& env)
{
    const int devId = int(env.msg.param[6]);
    const int channel = int(env.msg.param[0]);
    const std::string key = SessionKey(devId, channel);
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    LiveSession* session = FindSession(key);
    if (!session)
        return kLogicMissing;
    // Read before the switch, because a failed switch ends the recording inside the session.
    const bool recording = session->IsRecording();
    const int result = session->SwitchStream();
    CDataManager* mgr = CDataManager::GetInstance();
    if (result == 0) {
        const int streamType = session->StreamType();
        mgr->ModifyChannelState(key, true, [streamType](CHANNEL_STATE& state) {
            state.nStreamType = streamType;
            state.bSwitchGate = 1;
            return true;
        });
        // The other stream has its own picture size: its pictures go into a file of their own.
        if (recording)
            SplitRecording(session);
        Answer(env, 0);
        return 0;
    }
    if (recording) // the failed switch stopped it
        RecordingStopped(*session, kStopRequested);
    // After a failed switch the session is deleted, the channel is marked closed, and the switch's
    // own result is returned without an answer.
    RemoveSession(key);
    StoreClosedState(key);
    return result;
}

// ---- Snapshot and recording reports ------------------------------------------------------------------

QString CRealPlayMdl::MakeCaptureFileName(int devId, int channel, int captureKind, time_t* captureTime,
                                          int* folderError)
{
    *captureTime = 0;
    // Returns an empty path when the device is missing, no picture folder is set, the folder
    // cannot be made (its error goes to folderError), or the path is too long; captureTime is set
    // only on success.
    DeviceRef device(CDataManager::GetInstance()->GetDevice(devId));
    if (!device)
        return QString();
    CAppContext* app = CAppContext::GetInstance();
    const QString folder = app->GetStorageFolders().picture;
    if (folder.isEmpty())
        return QString();
    if (const int error = MakeFolder(folder)) {
        if (folderError)
            *folderError = error;
        return QString();
    }
    // A non-zero nPictureType gives .bmp, zero gives .jpg.
    const QString extension = app->nPictureType.load() != 0 ? QStringLiteral(".bmp") : QStringLiteral(".jpg");
    // The device name is used, or the IP address when the name gives nothing.
    QString name = RecordNamePart(device->szDevName, sizeof device->szDevName);
    if (name.isEmpty())
        name = RecordNamePart(device->szDevIP, sizeof device->szDevIP);
    const QDateTime now = QDateTime::currentDateTime();
    const QString time = now.toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString file;
    if (captureKind == kCaptureLive) {
        // Device "Door", channel 0 gives "[RealCapture][Door_1]" followed by the time text and
        // ".jpg"; channels are shown one-based.
        file = QStringLiteral("%1[%2_%3]%4%5")
                   .arg(QStringLiteral("[RealCapture]"), name, QString::number(channel + 1), time, extension);
    } else {
        static const char* const kKindKeys[] = {TEXT_KEY("Alarm.AlarmSensor"), TEXT_KEY("Alarm.Motion"),
                                                TEXT_KEY("Alarm.Shelter"), TEXT_KEY("Alarm.Lost")};
        int kind = 0;
        // Alarm types map to the four labels; any kind outside 0 to 3 falls back to the first
        // label.
        AlarmTypeToKind(captureKind, &kind);
        if (kind < 0 || kind > 3)
            kind = 0;
        const QByteArray label = Translate(kKindKeys[kind]).toUtf8();
        const QString kindText =
            QStringLiteral("[%1]").arg(RecordNamePart(label.constData(), size_t(label.size())));
        file = QStringLiteral("%1[%2_%3]%4%5")
                   .arg(kindText, name, QString::number(channel + 1), time, extension);
    }
    const QString path = folder + QLatin1Char('/') + file;
    // The path travels in a 256-byte text; a cut path would name another file.
    if (path.toUtf8().size() >= kPicturePathBytes)
        return QString();
    *captureTime = time_t(now.toSecsSinceEpoch());
    return path;
}

bool CRealPlayMdl::Capture(LiveSession* session, int devId, int channel, int captureKind, int pictureFormat,
                           const QString& givenPath, bool reportFailure, bool* reported)
{
    if (reported)
        *reported = false;
    // Every outcome is told as MSG_GUI_FILE_WRITTEN with result -1 unless a picture is written.
    Inner_Msg_t msg = ZeroMsg();
    msg.id = MSG_GUI_FILE_WRITTEN;
    msg.result = -1;
    msg.param[0] = channel;
    msg.param[1] = captureKind;
    msg.param[6] = devId;
    int writeError = 0; // the system's error number of a picture or folder that could not be written
    if (session) {
        time_t when = 0;
        QString path;
        // An empty path asks for a generated name. A given path too long for the text is not tried
        // at all: the result stays -1 with writeError 0.
        if (givenPath.isEmpty()) {
            path = MakeCaptureFileName(devId, channel, captureKind, &when, &writeError);
        } else if (givenPath.toUtf8().size() < kPicturePathBytes) {
            writeError = MakeFolder(QFileInfo(givenPath).absolutePath());
            if (writeError == 0) {
                path = givenPath;
                when = time_t(QDateTime::currentSecsSinceEpoch());
            } else {
                // When the folder cannot be made, the given path still goes into text1 so the GUI
                // can name the file that failed.
                CopyText(givenPath, msg.text1);
            }
        }
        if (!path.isEmpty()) {
            CopyText(path, msg.text1);
            msg.param[7] = when;
            QString written; // path, or a numbered name beside it when path is taken
            // The decoder writes to the path as copied into text1, and text1 then gets the name
            // actually written.
            msg.result = session->CatchPic(msg.text1, pictureFormat, &writeError, &written) ? 0 : -1;
            if (msg.result == 0)
                CopyText(written, msg.text1);
        }
    }
    msg.param[8] = writeError;
    // A picture that could not be written is told even when a later try was planned: the disk decides.
    if (msg.result != 0 && !reportFailure && writeError == 0)
        return false;
    SendGui(msg);
    if (reported)
        *reported = true;
    return msg.result == 0;
}

void CRealPlayMdl::TakePendingCaptures()
{
    // The queue shares m_sessionMutex with OnOpenView, which adds to it.
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    if (m_pendingCaptures.empty())
        return;
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    for (auto it = m_pendingCaptures.begin(); it != m_pendingCaptures.end();) {
        LiveSession* session = FindSession(it->key);
        if (session && session->StreamHandle() == 0)
            session = nullptr; // a stream that stopped has no picture to take
        // This is the last try when the stream is gone or the deadline has passed, and the failure
        // is then reported.
        const bool lastTry = !session || now >= it->deadlineMs;
        bool reported = false;
        const bool taken = Capture(session, it->devId, it->channel, it->captureKind, it->pictureFormat,
                                   QString(), lastTry, &reported);
        // An entry is dropped once its picture is taken, its last try is made, or any report went
        // out; a reported write error ends its retries.
        if (taken || lastTry || reported)
            it = m_pendingCaptures.erase(it);
        else
            ++it;
    }
}

int CRealPlayMdl::CaptureLoop(void* arg)
{
    auto* self = static_cast<CRealPlayMdl*>(arg);
    // WaitFor returns false once the stop flag is set, so each pass runs after a capturePassMs
    // pause and none runs after shutdown.
    while (self->WaitFor(self->m_environment.live.capturePassMs, self->m_captureStop))
        self->TakePendingCaptures();
    return 0;
}

void CRealPlayMdl::OnCapture(const Inner_Msg_Ex_t& env)
{
    const int devId = int(env.msg.param[6]);
    // Snapshots are taken only while the device's login state is 2; otherwise nothing is sent.
    if (CDataManager::GetInstance()->GetDeviceLoginState(devId) != 2)
        return;
    const int channel = int(env.msg.param[0]);
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    // text1 holds the page's path of an operator's snapshot (UTF-8, zero-terminated), or nothing.
    const QString path =
        QString::fromUtf8(env.msg.text1, qsizetype(strnlen(env.msg.text1, sizeof env.msg.text1)));
    // A channel without a session still reaches Capture, which then has no picture to write.
    Capture(FindSession(SessionKey(devId, channel)), devId, channel, int(env.msg.param[1]),
            int(env.msg.param[7]), path);
}

void CRealPlayMdl::SendRecordStopped(int devId, int channel, int reason, int startTime, int stopTime,
                                     const QString& file, const QString& folder)
{
    // Layout: param[0] channel, [1] reason, [6] device, [7] start and [8] stop time; text1 holds
    // the file name, text2 the folder.
    Inner_Msg_t msg = ZeroMsg();
    msg.id = MSG_GUI_RECORD_STOPPED;
    msg.param[0] = channel;
    msg.param[1] = reason;
    msg.param[6] = devId;
    msg.param[7] = startTime;
    msg.param[8] = stopTime;
    CopyText(file, msg.text1);
    CopyText(folder, msg.text2);
    SendGui(msg);
}

void CRealPlayMdl::NoteRecording(const LiveSession& session)
{
    // The entry is a manual recording with the session's start time, full path and the device's
    // address, tied to the file's device and inode numbers. If noting fails, only a warning is
    // logged.
    VG_Record_File_Info entry;
    const QString path = QDir(session.RecordFolder()).filePath(session.RecordFileName());
    if (!MakeIndexEntry(session.DeviceId(), session.Channel(), false, CRecordIndexDb::kManualRecordType,
                        uint32_t(session.RecordStartTime()), 0, path, 0,
                        ReadDeviceFacts(session.DeviceId()).address, &entry) ||
        !CRecordIndex::NoteRecording(entry, {session.RecordFileDevice(), session.RecordFileInode()}))
        qWarning("live: %s cannot be noted; if the program is killed now, the next start cannot index it",
                 qUtf8Printable(path));
}

void CRealPlayMdl::StopRecording(LiveSession* session, int reason)
{
    // Every stop goes through here, so the index and the GUI learn of each one.
    session->StopRecord();
    RecordingStopped(*session, reason);
}

void CRealPlayMdl::RecordingStopped(const LiveSession& session, int reason)
{
    // The note made at the start names the planned path; the file kept may be another (a numbered name
    // beside it), or none: the note goes to the file kept, so that a later start never takes a file at
    // the planned name, which is not the program's, for the recording.
    const QString planned = session.PlannedRecordPath();
    const QString kept = session.RecordFileName().isEmpty()
                             ? QString()
                             : QDir(session.RecordFolder()).filePath(session.RecordFileName());
    // When the kept file is the planned path, the note made at the start already names it and
    // nothing changes.
    if (!planned.isEmpty() && kept != planned) {
        if (!kept.isEmpty())
            NoteRecording(session);
        CRecordIndex::ForgetRecording(planned);
    }
    // The report carries the session's start and stop times, and an empty file name when no file
    // was kept.
    SendRecordStopped(session.DeviceId(), session.Channel(), reason, session.RecordStartTime(),
                      session.RecordStopTime(), session.RecordFileName(), session.RecordFolder());
}

// ---- Session settings ---------------------------------------------------------------------------------

void CRealPlayMdl::OnSessionCall(const Inner_Msg_Ex_t& env)
{
    const Inner_Msg_t& m = env.msg;
    const int devId = int(m.param[6]);
    const int channel = int(m.param[0]);
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    LiveSession* session = FindSession(SessionKey(devId, channel));
    auto* window = reinterpret_cast<QWidget*>(m.param[4]);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Both points are read for every message, even those that are not rectangles; two ints fit
    // well inside each text field.
    ReadPoint(m.text1, &x1, &y1);
    ReadPoint(m.text2, &x2, &y2);
    switch (m.id) {
    case MSG_RP_SOUND_ON:
        if (session)
            session->OpenSound(m.param[1] != 0);
        break;
    case MSG_RP_SOUND_OFF:
        if (session)
            session->CloseSound();
        break;
    case MSG_RP_SET_COLOR:
        if (session)
            session->SetColor(int(m.param[1]), int(m.param[2]), m.context, m.seq);
        break;
    case MSG_RP_GET_COLOR: {
        // Without a session, or when GetColor fails, all four values are 64; an answer is sent
        // either way, with the fourth value in param[7].
        int b = 64, c = 64, s = 64, h = 64;
        if (session && !session->GetColor(&b, &c, &s, &h))
            b = c = s = h = 64;
        Inner_Msg_t msg = ZeroMsg();
        msg.id = MSG_GUI_COLOR;
        msg.param[0] = channel;
        msg.param[1] = b;
        msg.param[2] = c;
        msg.param[3] = s;
        msg.param[6] = devId;
        msg.param[7] = h;
        SendGui(msg);
        break;
    }
    case MSG_RP_SET_VOLUME:
        if (session)
            session->SetVolume(int(m.param[1]));
        break;
    case MSG_RP_GET_VOLUME: {
        // Without a session, or when reading fails, the level reported is 0.
        int level = 0;
        if (session && !session->GetVolume(&level))
            level = 0;
        Inner_Msg_t msg = ZeroMsg();
        msg.id = MSG_GUI_VOLUME;
        msg.param[0] = channel;
        msg.param[1] = level;
        msg.param[6] = devId;
        SendGui(msg);
        break;
    }
    case MSG_RP_PTZ_RECT:
        if (session)
            session->SetDrawRect(window, x1, y1, x2, y2);
        break;
    case MSG_RP_ZOOM_RECT:
        if (session)
            session->SetZoomRect(window, x1, y1, x2, y2, m.param[2] != 0);
        break;
    default:
        break;
    }
}

void CRealPlayMdl::OnDeviceGone(const Inner_Msg_Ex_t& env)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    // Streams of the vanished device end with kStopDeviceGone, and no closed state is stored for
    // them.
    EndDeviceStreams(int(env.msg.param[6]), kStopDeviceGone, false);
}

// ---- Loops --------------------------------------------------------------------------------------

bool CRealPlayMdl::WaitFor(int ms, const std::atomic<bool>& stop)
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    // The predicate runs under m_wakeMutex. The result is true after a plain timeout and false
    // once stop is set, and the loops use it as their keep-going test.
    m_wakeCv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop.load(); });
    return !stop.load();
}

void CRealPlayMdl::StartDiskCheck()
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    // Nothing to do while the check runs. A running thread with m_diskStop set is ending after a
    // full disk, so it is waited for and started again.
    if (m_diskThread && m_diskThread->isRunning() && !m_diskStop.load())
        return;
    if (m_diskThread)
        m_diskThread->wait(); // a check that is ending (a full disk) ends first
    {
        std::lock_guard<std::mutex> wake(m_wakeMutex);
        if (m_statusStop) // the destructor runs
            return;
        m_diskStop = false;
    }
    // The thread object is made once and reused by each restart.
    if (!m_diskThread) {
        m_diskThread = std::make_unique<CMyThread>();
        m_diskThread->SetCallback(&CRealPlayMdl::DiskCheckLoop, this);
    }
    m_diskThread->start();
}

bool CRealPlayMdl::IsDiskFull()
{
    char folder[kTextBytes] = {};
    CopyToCharBuffer(CAppContext::GetInstance()->GetStorageFolders().handleRecord, folder, sizeof folder);
    const QString path = QString::fromUtf8(folder);
    uint32_t freeMiB = 0;
    const bool known =
        m_environment.freeSpace ? m_environment.freeSpace(path, &freeMiB) : UserFreeSpaceMiB(path, &freeMiB);
    // Free space that cannot be read counts as a full disk. The environment's freeSpace hook
    // replaces UserFreeSpaceMiB when set.
    return !known || freeMiB < kMinimumFreeMiB;
}

int CRealPlayMdl::DiskCheckLoop(void* arg)
{
    auto* self = static_cast<CRealPlayMdl*>(arg);
    while (!self->m_diskStop.load()) {
        if (self->IsDiskFull()) {
            // With bIsCover set, a full disk only warns the GUI each pass and recording goes on;
            // otherwise every recording stops and the check ends.
            if (CAppContext::GetInstance()->bIsCover.load()) {
                Inner_Msg_t msg = ZeroMsg();
                msg.id = MSG_GUI_DISK_LOW;
                self->SendGui(msg);
            } else {
                // The check ends: marked before the stops are reported, so that a start that follows
                // them waits for this thread and runs the check again.
                self->m_diskStop = true;
                self->StopAllRecordings();
                return 0;
            }
        }
        // Each pass first handles files the decoder ended, then splits recordings that have run
        // past the interval.
        self->EndRecordingsTheDecoderEnded();
        self->SplitRecordings();
        if (!self->WaitFor(self->m_environment.live.diskPassMs, self->m_diskStop))
            break;
    }
    return 0;
}

void CRealPlayMdl::StopAllRecordings()
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    for (auto& [key, session] : m_sessions)
        if (session->IsRecording())
            StopRecording(session, kStopDiskFull);
}

void CRealPlayMdl::EndRecordingsTheDecoderEnded()
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    for (auto& [key, session] : m_sessions) {
        if (!session->IsRecording())
            continue;
        // A full disk stops the recording, an ended file is split into a new one, and a failed
        // file stops it with no file named.
        switch (session->RecordState()) {
        case PLAYAPI_RECORD_STATE_DISK_FULL:
            StopRecording(session, kStopDiskFull);
            break;
        case PLAYAPI_RECORD_STATE_ENDED:
            SplitRecording(session);
            break;
        case PLAYAPI_RECORD_STATE_FAILED: // no file kept, none named
            StopRecording(session, kStopRequested);
            break;
        default:
            break;
        }
    }
}

void CRealPlayMdl::SplitRecordings()
{
    // A setting of 0 or less means 30 minutes, so a recording is split once 1800 seconds have
    // passed since it started.
    int minutes = CAppContext::GetInstance()->nHandlePackInterval.load();
    if (minutes <= 0)
        minutes = 30;
    const uint32_t now = uint32_t(QDateTime::currentSecsSinceEpoch());
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    for (auto& [key, session] : m_sessions) {
        if (!session->IsRecording() || now - uint32_t(session->RecordStartTime()) < uint32_t(minutes) * 60u)
            continue;
        SplitRecording(session);
    }
}

void CRealPlayMdl::SplitRecording(LiveSession* session)
{
    StopRecording(session, kStopSplit);
    // If a new file starts, it is noted in the index at once, as in OnStartRecord.
    if (session->StartRecord(-1)) {
        NoteRecording(*session);
        return;
    }
    // No new file: the recording is over, and the button must say so.
    SendRecordStopped(session->DeviceId(), session->Channel(), kStopRequested, session->RecordStopTime(),
                      session->RecordStopTime(), QString(), QString());
}

int CRealPlayMdl::StallWatchLoop(void* arg)
{
    auto* self = static_cast<CRealPlayMdl*>(arg);
    // Each pass asks every session about a stall change and tells the GUI, with the device in
    // param[6] and the channel in param[7].
    while (self->WaitFor(self->m_environment.live.stallPassMs, self->m_stallStop)) {
        std::lock_guard<std::mutex> lock(self->m_sessionMutex);
        for (auto& [key, session] : self->m_sessions) {
            const int report = session->CheckDataStall();
            if (report == LiveSession::kStallNone)
                continue;
            Inner_Msg_t msg = ZeroMsg();
            msg.id = report == LiveSession::kStallStopped ? MSG_GUI_DATA_STALL : MSG_GUI_DATA_RESUME;
            msg.param[6] = session->DeviceId();
            msg.param[7] = session->Channel();
            self->SendGui(msg);
        }
    }
    return 0;
}

// Called by the SDK: it only queues the report under the status mutex and starts the status thread
// at the first report. All handling runs on that thread, never here.
int CRealPlayMdl::StreamStatusCallback(int streamHandle, int status, void* user)
{
    auto* self = static_cast<CRealPlayMdl*>(user);
    if (!self)
        return -1;
    std::lock_guard<std::mutex> lock(self->m_statusMutex);
    if (self->m_statusStop.load())
        return 0;
    self->m_statusQueue.push_back(StatusItem{streamHandle, status, 0});
    if (!self->m_statusThread) {
        self->m_statusThread = std::make_unique<CMyThread>();
        self->m_statusThread->SetCallback(&CRealPlayMdl::StatusLoop, self);
        self->m_statusThread->start();
    }
    return 0;
}

int CRealPlayMdl::StatusLoop(void* arg)
{
    auto* self = static_cast<CRealPlayMdl*>(arg);
    while (!self->m_statusStop.load()) {
        // At most one report is handled per pass, so five queued reports take five statusPassMs
        // pauses.
        StatusItem item{0, -1, 0};
        bool have = false;
        {
            std::lock_guard<std::mutex> lock(self->m_statusMutex);
            if (!self->m_statusQueue.empty()) {
                item = self->m_statusQueue.front();
                self->m_statusQueue.pop_front();
                have = true;
            }
        }
        if (have)
            self->ProcessStatus(item.handle, item.status);
        if (!self->WaitFor(self->m_environment.live.statusPassMs, self->m_statusStop))
            break;
    }
    return 0;
}

void CRealPlayMdl::ProcessStatus(int streamHandle, int status)
{
    // Reports with handle 0, statuses outside 0 to 8, or status 7 are ignored.
    if (streamHandle == 0 || status < 0 || status > 8 || status == 7)
        return;
    int result = 0;
    // MapStreamStatus turns the SDK status into the result the GUI gets.
    MapStreamStatus(status, &result);
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    LiveSession* session = FindSessionByHandle(streamHandle);
    if (!session)
        return;
    const int devId = session->DeviceId();
    const int channel = session->Channel();
    if (session->IsRecording())
        StopRecording(session, kStopRequested);
    // The session stays in the map without its stream, the channel is marked closed, and the GUI
    // is told with param[0] set to 1.
    session->Stop(nullptr, nullptr);
    StoreClosedState(SessionKey(devId, channel));
    Inner_Msg_t msg = ZeroMsg();
    msg.id = MSG_GUI_STREAM_STATUS;
    msg.param[0] = 1;
    msg.param[1] = result;
    msg.param[6] = devId;
    msg.param[7] = channel;
    SendGui(msg);
}
