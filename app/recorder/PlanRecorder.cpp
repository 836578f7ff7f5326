/*
 * Main-thread control of the recording. Load reads the settings, the devices and the plan, checks
 * the backup folder, starts or reuses the writer, groups the planned channels by device, and
 * starts one DeviceSession per device on a QThread of its own. Every kTickMs, Tick restarts a dead
 * writer, looks again at the free space while stopped for lack of it, and works out the current
 * window. When the result changes, it posts Apply to every session. Unload detaches the plug-in
 * notice callbacks, shuts each session down blocking and joins its thread. m_sessionsMutex is
 * shared with OnNotice, which runs on plug-in threads.
 */
#include "PlanRecorder.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <map>
#include <unistd.h>

#include "CAppContext.h"
#include "CDataManager.h"
#include "DdnsServerInfo.h"
#include "FieldText.h"
#include "LiveRules.h"
#include "MakeFolder.h"
#include "NetSdkApi.h"
#include "SdkRegistry.h"

namespace {

constexpr int kTickMs = 100; // how late a file may start or end after its window's edge
constexpr int kWriterWaitMs = 15000;
// Least time between two attempts to restart the writer.
constexpr int kWriterRetryMs = 5000;
constexpr int kSpaceCheckMs = 2000; // how often a recorder stopped for lack of space looks again
// The notice kind that OnNotice treats as a lost connection.
constexpr int kConnectionLost = 1;

// The device name is copied up to its first NUL, or in full when the field has none.
DeviceSession::Target TargetOf(const DEVICE_INFO& d)
{
    DeviceSession::Target t;
    t.devId = d.nDevID;
    t.fac = d.devcFac;
    t.name = QByteArray(d.szDevName, qsizetype(strnlen(d.szDevName, sizeof d.szDevName)));
    t.address = FieldString(d.szDevIP);
    t.port = d.dwPort;
    t.user = FieldString(d.szUserName);
    t.password = FieldString(d.szPassWord);
    t.connectMode = d.Model;
    t.serial = FieldString(d.szMac);
    t.loginInfo.nTotalChannels = d.nTotalChannel;
    t.loginInfo.nAlarmInputs = d.nAlarmInChannel;
    t.loginInfo.nAlarmOutputs = d.nAlarmOutChannel;
    t.loginInfo.nDigitalChannels = d.nDigitChannel;
    t.loginInfo.nDeviceKind = d.devcType;
    t.loginInfo.byExtraLogin = d.bLoginFlag;
    return t;
}

} // namespace

PlanRecorder::PlanRecorder(const Settings& settings, bool recording)
    : m_settings(settings), m_recording(recording)
{
    connect(&m_timer, &QTimer::timeout, this, &PlanRecorder::Tick);
}

PlanRecorder::~PlanRecorder()
{
    Stop();
}

void PlanRecorder::Start()
{
    // The registry is loaded before Load because each session takes its plug-in from it.
    SdkRegistry::GetInstance()->LoadAll();
    DdnsServerInfo::GetInstance()->LoadSettings();
    Load();
    m_timer.start(kTickMs);
    // Ticks at once so the sessions hear the window without waiting for the timer.
    Tick();
}

RecorderState PlanRecorder::CurrentState() const
{
    if (!m_recording)
        return RecorderState::Paused;
    if (m_noFolder)
        return RecorderState::NoFolder;
    if (m_noChannels)
        return RecorderState::NoChannels;
    if (m_plan.IsEmpty())
        return RecorderState::EmptyWeek;
    return m_noSpace ? RecorderState::NoSpace : RecorderState::Recording;
}

void PlanRecorder::SetRecording(bool on)
{
    // Resuming while stopped for space looks at the disk at once, even when recording is already
    // on.
    if (on && m_noSpace) {
        CheckSpace();
        Tick();
    }
    if (on == m_recording)
        return;
    m_recording = on;
    qInfo("recorder: timed recording %s", on ? "resumed" : "paused");
    Tick();
}

void PlanRecorder::Reload()
{
    qInfo("recorder: reading the plan again");
    Unload();
    m_noSpace = false; // the folder may be another one now: tried afresh
    // Dropping the store makes the GetInstance in Load build a new one that reads the files again.
    CDataManager::DestroyInstance();
    CAppContext::GetInstance()->LoadConfig();
    Load();
    Tick();
}

void PlanRecorder::Stop()
{
    m_timer.stop();
    // Sessions are shut down first, so their Close messages are queued before the link drains and
    // closes the pipe.
    Unload();
    m_link.Stop(kWriterWaitMs);
}

void PlanRecorder::Load()
{
    CAppContext* context = CAppContext::GetInstance();
    CDataManager* data = CDataManager::GetInstance();
    m_dataFolder = data->strDataPath;
    m_folder = context->GetStorageFolders().backupRecord;
    // Minutes to seconds; 0 means no packing. Example: 30 gives 1800, so windows are split into
    // half-hour pieces.
    m_packSeconds = context->nTimePackInterval.load() > 0 ? context->nTimePackInterval.load() * 60 : 0;
    m_applied = false;
    m_noChannels = true; // until a device session records a channel of the plan
    m_noFolder = false;
    m_plan = WeekPlan();
    if (m_dataFolder.isEmpty()) {
        qWarning("recorder: there is no data folder beside the program; nothing is recorded");
        return;
    }
    const int devices = data->LoadDevices();
    const int plans = data->LoadRecordPlans();
    // Nonzero results are only logged; loading continues with whatever was read.
    if (devices != 0 || plans != 0)
        qWarning("recorder: data.xml (%d) or the record plan (%d) cannot be read", devices, plans);
    m_plan = WeekPlanFromStore(data->GetBackupPeriodStore());
    const std::vector<PlannedChannel> planned = PlannedChannels(data->GetBackupStore());
    if (m_folder.isEmpty()) {
        m_noFolder = true;
        qWarning("recorder: Config.ini names no backup recording folder; nothing is recorded");
        return;
    }
    // A folder that cannot be written would only show as files that never come.
    int error = MakeFolder(m_folder);
    // MakeFolder returns an error number; write and search permission on the folder are both
    // required.
    if (error == 0 && ::access(QFile::encodeName(m_folder).constData(), W_OK | X_OK) != 0)
        error = errno;
    if (error != 0) {
        m_noFolder = true;
        qWarning("recorder: the backup recording folder \"%s\" of Config.ini cannot be used (%s); nothing "
                 "is recorded",
                 qPrintable(m_folder), std::strerror(error));
        return;
    }
    // A writer still running from before is reused. If none can be started, no session is made and
    // m_noChannels stays true.
    if (!m_link.Poll() && !StartWriter())
        return;

    std::map<int, DeviceSession::Target> targets; // by device id, channels in plan order
    for (const PlannedChannel& p : planned) {
        auto it = targets.find(p.devId);
        if (it == targets.end()) {
            // A device missing from the store is skipped; each of its later planned channels looks
            // again and warns again.
            DeviceRef dev(data->GetDevice(p.devId));
            if (!dev) {
                qWarning("recorder: device %d of the plan is not in data.xml", p.devId);
                continue;
            }
            data->Lock();
            // The device record is copied while the store is locked.
            it = targets.emplace(p.devId, TargetOf(*dev)).first;
            data->Unlock();
        }
        it->second.channels.push_back(p.channel);
    }
    DeviceSession::Settings s;
    s.folder = m_folder;
    s.retryMs = m_settings.retryMs;
    s.fileLimitBytes = m_settings.fileLimitBytes;
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    for (const auto& [devId, target] : targets) {
        NetSdkApi* api = SdkRegistry::GetInstance()->GetNetSdk(target.fac);
        if (!api) {
            qWarning("recorder: device %d: no device plug-in for its family %d", devId, target.fac);
            continue;
        }
        // Registered once per plug-in interface, with this as the user pointer.
        if (std::find(m_apis.begin(), m_apis.end(), api) == m_apis.end()) {
            api->SetMessageCallback(QUEN_MSG_NOTICE, reinterpret_cast<void*>(&PlanRecorder::OnNotice), this);
            m_apis.push_back(api);
        }
        Session entry;
        entry.thread = std::make_unique<QThread>();
        entry.session = new DeviceSession(target, api, &m_link, s);
        // Moved before its thread starts, so the session's slots and queued calls run there; it is
        // deleted once its thread finishes.
        entry.session->moveToThread(entry.thread.get());
        connect(entry.thread.get(), &QThread::finished, entry.session, &QObject::deleteLater);
        entry.thread->start();
        m_sessions.push_back(std::move(entry));
    }
    // Also true when every planned device lacked a plug-in.
    m_noChannels = m_sessions.empty();
    qInfo("recorder: %zu devices, %zu channels planned, files in %s%s", m_sessions.size(), planned.size(),
          qPrintable(m_folder), m_plan.IsEmpty() ? "; the weekly plan is empty" : "");
}

void PlanRecorder::Unload()
{
    // Callbacks first, so that none reaches a session that is going.
    for (NetSdkApi* api : m_apis)
        api->SetMessageCallback(QUEN_MSG_NOTICE, nullptr, nullptr);
    m_apis.clear();
    // The sessions are taken out under the lock, so OnNotice finds none, and are then shut down
    // without the lock held.
    std::vector<Session> sessions;
    {
        std::lock_guard<std::mutex> lock(m_sessionsMutex);
        sessions.swap(m_sessions);
    }
    for (Session& s : sessions)
        QMetaObject::invokeMethod(
            s.session, [session = s.session] { session->Shutdown(); }, Qt::BlockingQueuedConnection);
    for (Session& s : sessions) {
        s.thread->quit();
        s.thread->wait();
    }
}

void PlanRecorder::Tick()
{
    bool force = false;
    // The writer is checked only while there are sessions. An invalid timer, as before the first
    // restart, allows an attempt at once.
    if (!m_sessions.empty() && !m_link.Poll() &&
        (!m_writerRetry.isValid() || m_writerRetry.hasExpired(kWriterRetryMs))) {
        // The writer died: a new one recovers the files it had open (readable up to their last
        // fragment) and takes the next ones. A writer that cannot run is tried again now and then,
        // not at every tick.
        m_writerRetry.start();
        // force is true only after a successful restart, so the sessions open new files even
        // within the same window.
        force = StartWriter();
    }
    if (m_noSpace && m_spaceCheck.hasExpired(kSpaceCheckMs))
        CheckSpace();
    // The window's begin in seconds identifies it, so the next period or pack piece changes id.
    // Example: with 1800 s pieces, moving from 10:00 to 10:30 changes the id and starts new files.
    const RecordWindow window = WindowAt(m_plan, QDateTime::currentDateTime(), m_packSeconds);
    const bool active = m_recording && !m_noSpace && window.active;
    const int64_t id = active ? window.begin.toSecsSinceEpoch() : -1;
    // Load clears m_applied, so the first tick after it always posts.
    if (m_applied && active == m_active && id == m_window && !force)
        return;
    m_applied = true;
    m_active = active;
    m_window = id;
    ApplyAll(force);
}

bool PlanRecorder::StartWriter()
{
    // The writer's arguments are the data folder, the MP4 library and the log path.
    return m_link.Start(m_settings.writerProgram, {m_dataFolder, m_settings.mp4Library, m_settings.logPath},
                        [this](char note) { OnNote(note); });
}

void PlanRecorder::OnNote(char note)
{
    // Only the no-space note is acted on, and a repeated one is ignored while already stopped.
    if (note != recorderwire::kNoteNoSpace || m_noSpace)
        return;
    m_noSpace = true;
    m_spaceCheck.start();
    qWarning("recorder: the disk of %s is full: recording stops until %u MiB are free", qPrintable(m_folder),
             m_settings.resumeFreeMiB);
    // Tick now finds the window inactive and tells every session to close its files.
    Tick();
}

void PlanRecorder::CheckSpace()
{
    // The timer restarts even when the check fails, so the next check comes kSpaceCheckMs later;
    // an unreadable free space keeps the stop.
    m_spaceCheck.start();
    uint32_t freeMiB = 0;
    if (!UserFreeSpaceMiB(m_folder, &freeMiB) || freeMiB < m_settings.resumeFreeMiB)
        return;
    // Only the flag is cleared; the next Tick resumes recording. In Tick that is the same tick.
    m_noSpace = false;
    qInfo("recorder: %u MiB free in %s again; recording goes on", freeMiB, qPrintable(m_folder));
}

void PlanRecorder::ApplyAll(bool force)
{
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    for (Session& s : m_sessions)
        QMetaObject::invokeMethod(
            s.session,
            [session = s.session, active = m_active, id = m_window, force] {
                session->Apply(active, id, force);
            },
            Qt::QueuedConnection);
}

int PlanRecorder::OnNotice(int login, int kind, int, void* user)
{
    auto* self = static_cast<PlanRecorder*>(user);
    // Login 0 is skipped because it would match every session that is not logged in.
    if (!self || kind != kConnectionLost || login == 0)
        return 0;
    std::lock_guard<std::mutex> lock(self->m_sessionsMutex);
    for (Session& s : self->m_sessions)
        if (s.session->Login() == login)
            QMetaObject::invokeMethod(
                s.session, [session = s.session, login] { session->ConnectionLost(login); },
                Qt::QueuedConnection);
    return 0;
}
