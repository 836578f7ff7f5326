/*
 * Logs devices in and out through the plug-in of each device's family, retries failed or lost
 * logins, and turns plug-in alarm reports into GUI alarm messages. Three worker threads share
 * state with the module thread. The retry thread walks m_retry under m_retryMutex and calls Login.
 * The message thread drains events that OnEvent queues in m_messages into the per-device alarm
 * state in m_alarms, under m_alarmMutex. The status thread rescans that alarm state on a timer.
 * Login is the only path that fills the device record and creates a device's alarm state.
 */
#include "CLoginDeviceMdl.h"

#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QHostInfo>
#include <algorithm>
#include <cstring>

#include "CDataManager.h"
#include "CMyThread.h"
#include "DdnsServerInfo.h"
#include "SdkRegistry.h"

namespace {
constexpr int kReasonConnectionLost = 16;
constexpr int kConnectionLostKind = 7;
// Reads after a login: channel names wait as long as the plug-in's default, the others 1 s.
constexpr int kChannelNamesWaitMs = -1;
constexpr int kLoginReadWaitMs = 1000;
constexpr int kCmdChannelNames = 1;
constexpr int kCmdTalkAbility = 2;
constexpr int kCmdScreenSizes = 7;
// The worker takes queued messages without pausing; this bounds its wait on an empty queue, which a
// new message or stopping ends at once.
constexpr int kMessageIdleBoundMs = 1000;

// Whole seconds since the epoch, used as the alarm time stamp and for the alarm hold checks.
int64_t NowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Copies text into a fixed field, cut to fit with its terminator.
template <size_t N> void CopyField(char (&field)[N], const std::string& text)
{
    // Example: a 16-byte field with 20-character text copies 15 characters and zeroes the last
    // byte. With 3 characters, the other 13 bytes are all zeroed, so no old bytes remain.
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

template <size_t N> std::string FieldText(const char (&field)[N])
{
    // strnlen stops at N, so a field filled to its end with no terminator still yields at most N
    // characters.
    return std::string(field, strnlen(field, N));
}
} // namespace

// Falls back to the process-wide registry when the environment gives none. Callbacks are
// registered before the threads start, and only with the plug-ins loaded at this moment.
CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase* router, const LogicEnvironment& environment)
    : CProcessBase(router, false, LOGIC_MDL_LOGIN),
      m_registry(environment.registry ? environment.registry : SdkRegistry::GetInstance()),
      m_timing(environment.login), m_retryThread(std::make_unique<CMyThread>()),
      m_messageThread(std::make_unique<CMyThread>()), m_statusThread(std::make_unique<CMyThread>())
{
    RegisterCallbacks(true);
    m_retryThread->SetCallback(&CLoginDeviceMdl::RetryLoop, this);
    m_messageThread->SetCallback(&CLoginDeviceMdl::MessageLoop, this);
    m_statusThread->SetCallback(&CLoginDeviceMdl::StatusLoop, this);
    m_retryThread->start();
    m_messageThread->start();
    m_statusThread->start();
}

CLoginDeviceMdl::~CLoginDeviceMdl()
{
    // The module thread is stopped and the plug-in callbacks are removed first, so no new message
    // or event arrives. Each worker is then woken and joined in turn, and only then are the
    // remaining logins closed.
    Stop(-1);
    RegisterCallbacks(false);
    m_stopRetry = true;
    m_retryPacer.Wake();
    m_retryThread->wait();
    {
        std::lock_guard<std::mutex> lock(m_messageMutex);
        // The stop flag is set under the message lock, so the waiting loop cannot miss the wakeup
        // between its check and its wait.
        m_stopMessages = true;
    }
    m_messageCv.notify_all();
    m_messageThread->wait();
    m_stopStatus = true;
    m_statusPacer.Wake();
    m_statusThread->wait();
    LogoutAll();
}

void CLoginDeviceMdl::RegisterCallbacks(bool on)
{
    // Each family's plug-in gets the same two callbacks, with this module as the user value. With
    // on false, both callbacks are cleared together with a null user.
    for (NetSdkApi* api = m_registry->FirstNetSdk(); api; api = m_registry->NextNetSdk(api)) {
        api->SetMessageCallback(QUEN_MSG_NOTICE,
                                on ? reinterpret_cast<void*>(&CLoginDeviceMdl::OnNotice) : nullptr,
                                on ? this : nullptr);
        api->SetMessageCallback(QUEN_MSG_EVENT,
                                on ? reinterpret_cast<void*>(&CLoginDeviceMdl::OnEvent) : nullptr,
                                on ? this : nullptr);
    }
}

void CLoginDeviceMdl::LogoutAll()
{
    CDataManager* mgr = CDataManager::GetInstance();
    // d->Release drops the reference the iteration handed out, so the next device is fetched by
    // the saved id rather than through d.
    for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
        const int id = d->nDevID;
        // The handle is read and zeroed under the data lock, while the plug-in logout itself runs
        // outside the lock.
        mgr->Lock();
        const int handle = d->lLoginHandle;
        const int fac = d->devcFac;
        d->lLoginHandle = 0;
        mgr->Unlock();
        // A device that is not logged in (handle 0) keeps its login-table state.
        if (handle) {
            if (NetSdkApi* api = m_registry->GetNetSdk(fac))
                api->Logout(handle);
            mgr->SetDeviceLoginState(id, kLoginTableLoggedOut);
        }
        d->Release();
        d = mgr->GetNextDevice(id);
    }
}

// ---- Messages ----------------------------------------------------------------------------------

int CLoginDeviceMdl::OnRequest(const Inner_Msg_Ex_t& env)
{
    if (env.msg.id == MSG_LOGIN_DEVICE)
        return HandleLogin(env);
    return kLogicMissing;
}

int CLoginDeviceMdl::OnNotify(const Inner_Msg_Ex_t& env)
{
    const int devId = int(env.msg.param[6]);
    switch (env.msg.id) {
    case MSG_DEVICE_ADDED: {
        // A new device gets one fresh retry entry, so the retry thread logs it in; a device
        // already queued is not added twice.
        std::lock_guard<std::mutex> lock(m_retryMutex);
        if (!QueuedLocked(devId))
            m_retry.push_back(RetryEntry{devId, 0, 0});
        break;
    }
    case MSG_DEVICE_DELETED: {
        // Removes every queued entry of the device, so the retry thread stops logging it in.
        std::lock_guard<std::mutex> lock(m_retryMutex);
        m_retry.erase(std::remove_if(m_retry.begin(), m_retry.end(),
                                     [devId](const RetryEntry& e) { return e.devId == devId; }),
                      m_retry.end());
        break;
    }
    case MSG_DEVICE_MODIFIED:
        HandleModified(devId);
        break;
    case MSG_LOGOUT_DEVICE:
        // param[7] carries the handle and param[1] the reason, the order Logout takes them in.
        Logout(devId, int(env.msg.param[7]), int(env.msg.param[1]));
        break;
    default:
        break;
    }
    return 0;
}

int CLoginDeviceMdl::HandleLogin(const Inner_Msg_Ex_t& env)
{
    const int devId = int(env.msg.param[6]);
    int result = 0;
    bool changed = false;
    {
        // The login runs under the retry lock, so it never overlaps a retry pass or another queue
        // change.
        std::lock_guard<std::mutex> lock(m_retryMutex);
        auto it = std::find_if(m_retry.begin(), m_retry.end(),
                               [devId](const RetryEntry& e) { return e.devId == devId; });
        if (it != m_retry.end()) {
            RetryEntry entry = *it;
            m_retry.erase(it);
            result = Login(devId, &changed);
            // A negative result puts the entry back at the end after OneMoreTry; any other result
            // leaves it removed.
            if (result < 0) {
                entry.OneMoreTry();
                m_retry.push_back(entry);
            }
        } else {
            result = Login(devId, &changed);
            // A fresh failure queues the device for retries, unless the device or its plug-in is
            // missing or the device was already logged in.
            if (result != kLogicOk && result != kLogicNothingToDo && result != kLogicMissing)
                m_retry.push_back(RetryEntry{devId, 0, 0});
        }
    }
    // Failures are returned to the caller rather than answered here. Success or nothing-to-do
    // answers and also reports the login state to the GUI.
    if (result != kLogicOk && result != kLogicNothingToDo)
        return result;
    Answer(env, result);
    SendLoginState(devId, 0);
    return 0;
}

// A changed device that is logged in and not already waiting for retry is handled like a lost
// connection. The table shows connection lost, and both the GUI and playback receive the current
// handle. All of this runs under the retry lock.
void CLoginDeviceMdl::HandleModified(int devId)
{
    std::lock_guard<std::mutex> lock(m_retryMutex);
    if (QueuedLocked(devId))
        return;
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef dev(mgr->GetDevice(devId));
    if (!dev)
        return;
    mgr->Lock();
    const int handle = dev->lLoginHandle;
    mgr->Unlock();
    if (!handle)
        return;
    mgr->SetDeviceLoginState(devId, kLoginTableConnectionLost);
    SendLoginState(devId, handle);
    SendLoginGone(devId, handle);
}

bool CLoginDeviceMdl::QueuedLocked(int devId) const
{
    // Callers must hold m_retryMutex.
    return std::any_of(m_retry.begin(), m_retry.end(),
                       [devId](const RetryEntry& e) { return e.devId == devId; });
}

bool CLoginDeviceMdl::IsQueuedForRetry(int devId)
{
    std::lock_guard<std::mutex> lock(m_retryMutex);
    return QueuedLocked(devId);
}

void CLoginDeviceMdl::SendLoginState(int devId, int handleToLogOut)
{
    Inner_Msg_t msg = ZeroMsg();
    msg.id = MSG_GUI_LOGIN_STATE;
    msg.param[6] = devId;
    // Callers pass 0 after a login or a plain logout, and the lost login's handle after a
    // disconnect.
    msg.param[7] = handleToLogOut;
    NotifyGui(msg);
}

void CLoginDeviceMdl::SendLoginGone(int devId, int handle)
{
    // The playbacks and downloads of the login end now rather than at their stall checks.
    Inner_Msg_Ex_t gone = ZeroEnvelope();
    gone.source = ModuleId();
    gone.target = LOGIC_MDL_PLAYBACK;
    gone.msg.id = MSG_DEVICE_DISCONNECTED;
    gone.msg.kind = MSG_KIND_NOTIFY;
    gone.msg.param[6] = devId;
    gone.msg.param[7] = handle;
    Send(gone);
}

void CLoginDeviceMdl::SendDeviceNotice(int id, int devId)
{
    Inner_Msg_t msg = ZeroMsg();
    msg.id = id;
    msg.param[6] = devId;
    NotifyGui(msg);
}

void CLoginDeviceMdl::SendAlarm(int devId, int channel, int kind, int state, int64_t now)
{
    Inner_Msg_t msg = ZeroMsg();
    msg.id = MSG_GUI_DEVICE_ALARM;
    msg.param[0] = channel;
    msg.param[1] = kind;
    msg.param[2] = state;
    msg.param[6] = devId;
    msg.param[7] = intptr_t(now);
    NotifyGui(msg);
}

// ---- Login and logout --------------------------------------------------------------------------

int CLoginDeviceMdl::Login(int devId, bool* changed)
{
    *changed = false;
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef dev(mgr->GetDevice(devId));
    if (!dev)
        return kLogicMissing;

    // The fields are copied under the data lock and used after it, so the slow DDNS, name lookup
    // and plug-in calls never hold the lock.
    mgr->Lock();
    const int mode = dev->Model;
    const int fac = dev->devcFac;
    const std::string serial = FieldText(dev->szMac);
    mgr->Unlock();
    const int loginType = LoginTypeOfConnectMode(mode);

    // A serial-mode device is first looked up by its serial on the DDNS server, and the found
    // address and port overwrite the record before the login reads them. This runs even for a
    // device that is already logged in, and a failed lookup refuses the login.
    if (mode == CONNECT_SERIAL) {
        unsigned char answer[DdnsServerInfo::kAnswerBytes] = {};
        int error = 0;
        if (!DdnsServerInfo::GetInstance()->QueryDevice(serial.c_str(), answer, &error))
            return kLogicRefused;
        const DdnsDeviceAddress found = ReadDdnsAnswer(answer);
        mgr->Lock();
        CopyField(dev->szDevIP, found.address.toStdString());
        dev->dwPort = found.port;
        mgr->Unlock();
    }

    NetSdkApi* api = m_registry->GetNetSdk(fac);
    if (!api)
        return kLogicMissing;
    // An already logged-in device gives nothing-to-do without a new plug-in login.
    if (mgr->GetDeviceLoginState(devId) == kLoginTableLoggedIn)
        return kLogicNothingToDo;

    LOGIN_DEVICE_INFO info;
    std::memset(&info, 0, sizeof info);
    mgr->Lock();
    std::string address = FieldText(dev->szDevIP);
    const std::string user = FieldText(dev->szUserName);
    const std::string password = FieldText(dev->szPassWord);
    const int port = dev->dwPort;
    info.nTotalChannels = dev->nTotalChannel;
    info.nAlarmInputs = dev->nAlarmInChannel;
    info.nAlarmOutputs = dev->nAlarmOutChannel;
    info.nDigitalChannels = dev->nDigitChannel;
    info.nDeviceKind = dev->devcType;
    info.byExtraLogin = dev->bLoginFlag;
    mgr->Unlock();

    // A domain-mode address is resolved here and its first address is taken. If resolution fails
    // the address stays empty, and the plug-in login is still tried with it.
    if (mode == CONNECT_DOMAIN) {
        const QHostInfo host = QHostInfo::fromName(QString::fromStdString(address));
        address.clear();
        if (host.error() == QHostInfo::NoError && !host.addresses().isEmpty())
            address = host.addresses().first().toString().toStdString();
    }

    // error keeps kLoginErrorNotSet unless the plug-in writes it, and it is read only after a
    // failed login.
    int error = kLoginErrorNotSet;
    const int handle =
        api->LoginDevice(address.c_str(), port, user.c_str(), password.c_str(), &info, &error, loginType);
    int result = kLogicOk;
    int loginState = 0;
    if (handle) {
        mgr->Lock();
        *changed = info.nTotalChannels != dev->nTotalChannel || info.nAlarmInputs != dev->nAlarmInChannel;
        dev->bLoginFlag = info.byExtraLogin;
        dev->nAlarmInChannel = info.nAlarmInputs;
        dev->nAlarmOutChannel = info.nAlarmOutputs;
        dev->devcType = info.nDeviceKind;
        dev->nDigitChannel = info.nDigitalChannels;
        dev->nTotalChannel = info.nTotalChannels;
        dev->nVideoChannel = info.nVideoChannels;
        dev->nTalkChannel = info.nTalkChannels;
        dev->nLoginFlag = info.nDeviceValue;
        dev->nIPChannel = info.nIpChannelValue;
        dev->nLoginState = loginState = kLoginStateOnline;
        mgr->Unlock();

        // The three reads after a login are optional: a failed read leaves the earlier names, talk
        // ability or screen size in place.
        VG_CHANNELNAME_CFG names;
        std::memset(&names, 0, sizeof names);
        if (api->GetDevConfig(handle, kCmdChannelNames, -1, 0, &names, kChannelNamesWaitMs, 0, 0))
            mgr->SetDeviceChannelNames(devId, names);
        TALK_AUDIO_ABILITY talk;
        std::memset(&talk, 0, sizeof talk);
        if (api->GetDevConfig(handle, kCmdTalkAbility, -1, 0, &talk, kLoginReadWaitMs, 0, 0))
            mgr->SetDeviceTalkAbility(devId, talk);
        unsigned char sizes[kScreenSizeBlockBytes] = {};
        int width = 0, height = 0;
        const bool sized = api->GetDevConfig(handle, kCmdScreenSizes, -1, 0, sizes, kLoginReadWaitMs, 0, 0) &&
                           ScreenSizeFromBlock(sizes, &width, &height);

        mgr->Lock();
        if (sized) {
            dev->nScreenWidth = width;
            dev->nScreenHeight = height;
        }
        // The handle is stored after the reads and before the table shows the device as logged in.
        dev->lLoginHandle = handle;
        mgr->Unlock();
        mgr->SetDeviceLoginState(devId, kLoginTableLoggedIn);
        // Each login starts a fresh alarm state for the device, replacing any earlier one. The
        // message thread drops events for devices with no entry.
        std::lock_guard<std::mutex> lock(m_alarmMutex);
        m_alarms[devId] = DeviceAlarmState(devId);
    } else {
        result = kLogicRefused;
        // On failure the record's login state is the value mapped from the plug-in error.
        loginState = LoginStateOfError(error);
        mgr->Lock();
        dev->nLoginState = loginState;
        mgr->Unlock();
    }
    // The GUI hears of an update whenever the record's login state is nonzero: after a success, or
    // after a failure whose error maps to a nonzero state.
    if (loginState != 0)
        SendDeviceNotice(MSG_GUI_DEVICE_UPDATED, devId);
    if (*changed)
        SendDeviceNotice(MSG_GUI_DEVICE_SAVE, devId);
    return result;
}

NetSdkApi* CLoginDeviceMdl::CurrentLogin(DEVICE_INFO* dev, int* handle)
{
    CDataManager* mgr = CDataManager::GetInstance();
    // Family and handle are read together under the data lock. The returned plug-in may be null
    // while *handle is still set.
    mgr->Lock();
    const int fac = dev->devcFac;
    *handle = dev->lLoginHandle;
    mgr->Unlock();
    return m_registry->GetNetSdk(fac);
}

void CLoginDeviceMdl::ResetAlarms(int devId)
{
    std::lock_guard<std::mutex> lock(m_alarmMutex);
    auto it = m_alarms.find(devId);
    if (it != m_alarms.end())
        it->second.Reset();
}

int CLoginDeviceMdl::Logout(int devId, int handle, int reason)
{
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef dev(mgr->GetDevice(devId));
    // Handle 0 logs out whatever login the device has. A device already marked logged out returns
    // 0 without any plug-in call.
    if (handle == 0) {
        if (!dev)
            return kLogicMissing;
        if (mgr->GetDeviceLoginState(devId) == kLoginTableLoggedOut)
            return kLogicOk;
        int current = 0;
        NetSdkApi* api = CurrentLogin(dev.get(), &current);
        if (!api)
            return kLogicMissing;
        api->Logout(current);
        mgr->Lock();
        dev->lLoginHandle = 0;
        // Both the handle and the record's login state are cleared. The alarm state is reset but
        // kept for a later login.
        dev->nLoginState = 0;
        mgr->Unlock();
        mgr->SetDeviceLoginState(devId, kLoginTableLoggedOut);
        SendLoginState(devId, 0);
        ResetAlarms(devId);
        return kLogicOk;
    }
    // A lost connection names the handle that was lost.
    if (reason == kReasonConnectionLost) {
        if (!dev)
            return kLogicMissing;
        if (mgr->GetDeviceLoginState(devId) == kLoginTableLoggedOut)
            return kLogicOk;
        int current = 0;
        NetSdkApi* api = CurrentLogin(dev.get(), &current);
        if (!api || !current)
            return kLogicMissing;
        // A late or repeated report of a login that was replaced meanwhile: the device's present
        // login is not the one that was lost.
        if (current != handle)
            return kLogicOk;
        api->Logout(handle);
        mgr->Lock();
        dev->lLoginHandle = 0;
        mgr->Unlock();
        // Unlike a user logout, the record's login state is left as is, the channels are marked
        // closed, and a fresh retry entry is queued.
        mgr->SetDeviceLoginState(devId, kLoginTableConnectionLost);
        CHANNEL_STATE closed;
        closed.bOpen = 0;
        mgr->SetDeviceChannelStates(devId, closed);
        {
            std::lock_guard<std::mutex> lock(m_retryMutex);
            m_retry.push_back(RetryEntry{devId, 0, 0});
        }
        ResetAlarms(devId);
        return kLogicOk;
    }
    // Any other reason is taken as a plug-in family. No device record is needed, and the alarm
    // state is erased rather than reset, so the device's events are dropped until its next login.
    NetSdkApi* api = m_registry->GetNetSdk(reason);
    if (!api)
        return kLogicMissing;
    api->Logout(handle);
    std::lock_guard<std::mutex> lock(m_alarmMutex);
    m_alarms.erase(devId);
    return kLogicOk;
}

// ---- Threads -----------------------------------------------------------------------------------

void CLoginDeviceMdl::RetryOne()
{
    // One entry per pass is taken from the front. An entry that is not due goes through OneMoreTry
    // and moves to the back, so a pass may try nothing. A due entry is logged in under the lock. A
    // success reports the state, a missing device drops the entry, and any other failure requeues
    // it.
    std::lock_guard<std::mutex> lock(m_retryMutex);
    if (m_retry.empty())
        return;
    RetryEntry entry = m_retry.front();
    m_retry.pop_front();
    if (!entry.IsDue()) {
        entry.OneMoreTry();
        m_retry.push_back(entry);
        return;
    }
    bool changed = false;
    const int result = Login(entry.devId, &changed);
    if (result == kLogicOk || result == kLogicNothingToDo) {
        SendLoginState(entry.devId, 0);
    } else if (result != kLogicMissing) {
        entry.OneMoreTry();
        m_retry.push_back(entry);
    }
}

int CLoginDeviceMdl::RetryLoop(void* arg)
{
    auto* self = static_cast<CLoginDeviceMdl*>(arg);
    // Between passes the thread waits retryPassMs on the pacer. The destructor wakes the pacer, so
    // stopping never waits out a whole pass.
    while (!self->m_stopRetry) {
        self->RetryOne();
        if (!self->m_stopRetry)
            self->m_retryPacer.Wait(self->m_timing.retryPassMs);
    }
    return 0;
}

int CLoginDeviceMdl::MessageLoop(void* arg)
{
    auto* self = static_cast<CLoginDeviceMdl*>(arg);
    for (;;) {
        DeviceMessage message;
        {
            std::unique_lock<std::mutex> lock(self->m_messageMutex);
            // With its predicate, the wait returns at a message, at stop, or at the bound; the
            // checks below tell which.
            self->m_messageCv.wait_for(lock, std::chrono::milliseconds(kMessageIdleBoundMs),
                                       [self] { return !self->m_messages.empty() || self->m_stopMessages; });
            // Stop wins over queued messages: anything still queued at shutdown is dropped.
            if (self->m_stopMessages)
                return 0;
            if (self->m_messages.empty())
                continue;
            message = self->m_messages.front();
            self->m_messages.pop_front();
        }
        // The merge runs outside the queue lock, so OnEvent never waits on alarm work. Merges and
        // scans share m_alarmMutex, and SendAlarm runs under it from the Merge callback.
        const int64_t now = NowSeconds();
        std::lock_guard<std::mutex> lock(self->m_alarmMutex);
        auto it = self->m_alarms.find(message.devId);
        // Events for a device without alarm state are dropped: one never logged in here, or one
        // whose entry was erased.
        if (it == self->m_alarms.end())
            continue;
        it->second.Merge(message.type, message.payload, message.length, now, self->m_timing.alarmHoldS,
                         [self, &message, now](int kind, int channel, int state) {
                             self->SendAlarm(message.devId, channel, kind, state, now);
                         });
    }
}

int CLoginDeviceMdl::StatusLoop(void* arg)
{
    auto* self = static_cast<CLoginDeviceMdl*>(arg);
    while (!self->m_stopStatus) {
        // The wait comes first, so the first scan happens one statusPassMs after start.
        self->m_statusPacer.Wait(self->m_timing.statusPassMs);
        if (self->m_stopStatus)
            break;
        const int64_t now = NowSeconds();
        std::lock_guard<std::mutex> lock(self->m_alarmMutex);
        for (auto& [devId, state] : self->m_alarms) {
            const int id = devId;
            // Scan sends alarms through the callback with the scan time. The key is copied into id
            // because C++17 lambdas cannot capture structured bindings.
            state.Scan(now, self->m_timing.alarmHoldS, [self, id, now](int kind, int channel, int on) {
                self->SendAlarm(id, channel, kind, on, now);
            });
        }
    }
    return 0;
}

// ---- Plug-in callbacks (the plug-in's threads) -------------------------------------------------

int CLoginDeviceMdl::OnNotice(int loginHandle, int, int, void* user)
{
    // Any notice for a known, nonzero login handle is handled as a lost connection, and its other
    // arguments are ignored. It marks the table, raises the connection-lost alarm on channel 0
    // with state 1, and sends the GUI and playback the lost handle.
    auto* self = static_cast<CLoginDeviceMdl*>(user);
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef dev(mgr->GetDeviceByLoginHandle(loginHandle));
    if (!self || !dev || loginHandle == 0)
        return 0;
    const int devId = dev->nDevID;
    mgr->SetDeviceLoginState(devId, kLoginTableConnectionLost);
    self->SendAlarm(devId, 0, kConnectionLostKind, 1, NowSeconds());
    self->SendLoginState(devId, loginHandle);
    self->SendLoginGone(devId, loginHandle);
    return 0;
}

int CLoginDeviceMdl::OnEvent(int loginHandle, int type, unsigned char* states, int length, void* user)
{
    // Runs on a plug-in thread, so it only looks the device up and queues a copy; the message
    // thread does the alarm work.
    auto* self = static_cast<CLoginDeviceMdl*>(user);
    if (!self || loginHandle == 0)
        return 0;
    DeviceRef dev(CDataManager::GetInstance()->GetDeviceByLoginHandle(loginHandle));
    if (!dev)
        return 0;
    DeviceMessage message;
    message.devId = dev->nDevID;
    message.loginHandle = loginHandle;
    message.type = type;
    // Example: a length of -5 gives 0, and a report larger than the payload is cut to the payload
    // size. With null states no bytes are copied.
    message.length = std::clamp(length, 0, int(sizeof message.payload));
    if (states && message.length > 0)
        std::memcpy(message.payload, states, size_t(message.length));
    {
        std::lock_guard<std::mutex> lock(self->m_messageMutex);
        // The plug-in thread holds the queue lock only for the push. The states buffer is copied,
        // so it need not outlive the callback.
        self->m_messages.push_back(message);
    }
    self->m_messageCv.notify_one();
    return 0;
}
