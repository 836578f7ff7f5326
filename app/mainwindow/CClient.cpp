#include "CClient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include "BackupState.h"
#include "CAppContext.h"
#include "CInitLanguage.h"
#include "ProcProcessProbe.h"
#include "ProgramDir.h"
#include "ResultTexts.h"
#include "TextKey.h"

namespace {

constexpr int kCodeStart = 0;
constexpr int kCodePause = 1;
constexpr int kCodeResume = 2;
constexpr int kCodeQuit = 3;
constexpr int kCodeRestart = 4;
constexpr int kCodeStatus = 5;
constexpr int kCodeDiskFull = 6;     // a reply only
constexpr int kCodeNoChannel = 7;    // a reply only
constexpr int kCodeEmptyWeek = 8;    // a reply only
constexpr int kCodeNoFolder = 9;     // a reply only
constexpr int kMaxReplyBytes = 256;  // a reply without a line feed this long is dropped
constexpr int kRefusedRetryMs = 50;  // pause between connects while a fresh helper opens its port
constexpr int kKilledGraceMs = 5000; // after a kill, how long the watch waits to see the end

} // namespace

CClient::CClient(QObject* parent, std::unique_ptr<IProcessProbe> probe)
    : QObject(parent), m_probe(std::move(probe))
{
    if (!m_probe) {
        m_probe = std::make_unique<ProcProcessProbe>();
    }
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    m_watch.setInterval(m_settings.watchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &CClient::OnWatchTick);
    connect(&m_poll, &QTimer::timeout, this, &CClient::OnPollTick);
}

CClient::~CClient()
{
    m_watch.stop();
    if (m_process) {
        // The program ends: the helper is not waited for here.
        m_process->disconnect(this);
    }
}

void CClient::SetSettings(const Settings& settings)
{
    m_settings = settings;
    m_watch.setInterval(qMax(1, settings.watchIntervalMs));
    if (settings.statusPollMs > 0) {
        m_poll.setInterval(settings.statusPollMs);
    } else {
        m_poll.stop();
    }
}

QString CClient::ProgramPath() const
{
    return m_settings.programPath.isEmpty() ? ProgramDir() + QStringLiteral("/Rivelta.exe")
                                            : m_settings.programPath;
}

bool CClient::HasProcess() const
{
    return m_process != nullptr || m_adoptedPid > 0;
}

qint64 CClient::ProcessId() const
{
    return m_process ? m_process->processId() : m_adoptedPid;
}

void CClient::SetBackupState(int state)
{
    CAppContext* ctx = CAppContext::GetInstance();
    RunStateInfo run = ctx->GetRunState();
    run.nBackupState = state;
    ctx->SetRunState(run);
}

void CClient::EnsureSocket()
{
    if (m_socket) {
        return;
    }
    m_socket = new QTcpSocket(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 0);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &CClient::slot_OnDataReceive);
    connect(m_socket, &QTcpSocket::disconnected, this, &CClient::slot_OnDisconnect);
}

CClient::Running CClient::FindRunning() const
{
    Running found;
    const QList<qint64> helpers = m_probe->FindProcesses(ProgramPath());
    const qint64 listener = m_probe->FindListener(m_settings.port);
    if (listener > 0 && !helpers.contains(listener)) {
        found.stranger = true;
        found.pid = listener;
    } else if (listener > 0) {
        found.pid = listener;
    } else if (m_probe->IsListening(m_settings.port)) {
        found.stranger = true; // a listener whose process cannot be seen (another user's)
    } else if (!helpers.isEmpty()) {
        found.pid = helpers.first();
    }
    return found;
}

bool CClient::IsOurHelper(qint64 pid) const
{
    return pid > 0 && m_probe->FindProcesses(ProgramPath()).contains(pid);
}

void CClient::TellStranger(const Running& found, bool tell)
{
    QString holder = QStringLiteral("a process that cannot be seen");
    if (found.pid > 0) {
        const QString program = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(found.pid));
        holder = QStringLiteral("process %1 (%2)")
                     .arg(found.pid)
                     .arg(program.isEmpty() ? QStringLiteral("program unknown") : program);
    }
    qWarning("backup: port %u is held by %s, not by this installation's helper %s; it is left alone",
             unsigned(m_settings.port), qPrintable(holder), qPrintable(ProgramPath()));
    if (tell) {
        emit sig_Tip(Translate(TEXT_KEY("Tip.The backup port is held by another program; the backup "
                                        "helper of this installation cannot run.")));
    }
}

void CClient::Adopt(qint64 pid, int state)
{
    qInfo("backup: helper %lld found running; adopted", pid);
    m_adoptedPid = pid;
    m_killed = false;
    SetBackupState(state);
    EnsureSocket();
    // The reply tells whether the running helper records, pauses or lacks space.
    SendCommand(kCodeStatus);
    if (m_settings.statusPollMs > 0) {
        m_poll.start(m_settings.statusPollMs);
    }
}

bool CClient::AdoptRunning()
{
    if (HasProcess()) {
        return true;
    }
    const Running found = FindRunning();
    if (found.stranger) {
        TellStranger(found, false);
        return false;
    }
    if (found.pid <= 0) {
        return false;
    }
    m_quitting = false;
    // Until it answers: running, not known to record.
    Adopt(found.pid, kBackupStatePaused);
    return true;
}

bool CClient::StartProcess(bool timeRecord)
{
    if (m_quitting && HasProcess()) {
        // The helper told to quit is still finishing its files: the start follows its end, so that
        // it is neither taken for the ending helper nor clashes with it on the port.
        qInfo("backup: start after the quitting helper %lld ended", ProcessId());
        m_startAfterQuit = timeRecord ? kStartTimeRecord : kStartNoTimeRecord;
        return true;
    }
    m_quitting = false;
    m_startAfterQuit = kNoStartAfterQuit;
    if (HasProcess()) {
        return true;
    }
    const int state = timeRecord ? kBackupStateRecording : kBackupStatePaused;
    const QString program = ProgramPath();
    const Running found = FindRunning();
    if (found.stranger) {
        // Our helper could not listen beside it; the other program gets no command and no kill.
        TellStranger(found, true);
        return true;
    }
    if (found.pid > 0) {
        Adopt(found.pid, state);
        return true;
    }

    m_process = new QProcess(this);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this, &CClient::slot_Finished);
    const QStringList args{CAppContext::GetInstance()->strUserName,
                           timeRecord ? QStringLiteral("TimeRecord") : QStringLiteral("NoTimeRecord")};
    m_process->start(program, args);
    if (!m_process->waitForStarted(m_settings.startTimeoutMs)) {
        qWarning("backup: %s did not start: %s", qPrintable(program), qPrintable(m_process->errorString()));
        // Dropped so that a later start tries again.
        m_process->disconnect(this);
        m_process->kill();
        m_process->deleteLater();
        m_process = nullptr;
        emit sig_Tip(Translate("Tip.Start backup error!"));
        return true;
    }
    m_killed = false;
    SetBackupState(state);
    EnsureSocket();
    if (m_settings.statusPollMs > 0) {
        m_poll.start(m_settings.statusPollMs);
    }
    return true;
}

void CClient::OnPollTick()
{
    if (m_quitting || !HasProcess()) {
        m_poll.stop();
        return;
    }
    if (m_adoptedPid > 0 && !m_probe->IsAlive(m_adoptedPid)) {
        // The adopted helper is no child of ours: its end is seen here.
        qWarning("backup: the adopted helper %lld ended unasked", m_adoptedPid);
        HelperEnded(false);
        return;
    }
    // A command still waiting for its reply goes first.
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState) {
        return;
    }
    SendCommand(kCodeStatus, true);
}

bool CClient::QuitProcess()
{
    m_quitting = true;
    m_startAfterQuit = kNoStartAfterQuit;
    m_poll.stop();
    if (!HasProcess()) {
        SetBackupState(kBackupStateNone);
        return false;
    }
    if (SendCommand(kCodeQuit)) {
        m_killed = false;
    } else {
        // Undeliverable: the helper cannot be told, so it is ended; the watch sees the end.
        slot_closebackupProcess();
    }
    m_sinceQuit.start();
    StartWatch();
    SetBackupState(kBackupStateNone);
    return true;
}

void CClient::StartWatch()
{
    if (!m_watch.isActive()) {
        m_watch.start();
    }
}

void CClient::OnWatchTick()
{
    if (!HasProcess()) {
        m_watch.stop();
        return;
    }
    if (m_adoptedPid > 0 && !m_probe->IsAlive(m_adoptedPid)) {
        HelperEnded(true);
        return;
    }
    if (!m_killed && m_sinceQuit.isValid() && m_sinceQuit.hasExpired(m_settings.quitTimeoutMs)) {
        qWarning("backup: the helper did not end %d ms after quit; killing it", m_settings.quitTimeoutMs);
        slot_closebackupProcess();
        m_sinceQuit.start();
        return;
    }
    if (m_killed && m_sinceQuit.hasExpired(kKilledGraceMs)) {
        // Killed but still seen: give up on it so that the exit is not held forever.
        qWarning("backup: the killed helper is still listed; going on without it");
        if (m_process) {
            m_process->disconnect(this);
            m_process->deleteLater();
            m_process = nullptr;
        }
        HelperEnded(true);
    }
}

void CClient::slot_closebackupProcess()
{
    if (m_process) {
        m_killed = true;
        m_process->kill();
    } else if (m_adoptedPid > 0) {
        m_killed = true;
        if (!IsOurHelper(m_adoptedPid)) {
            // Its number may belong to another program by now: the watch gives up on it.
            qWarning("backup: process %lld is no helper of this installation now; not killed", m_adoptedPid);
        } else if (!m_probe->Kill(m_adoptedPid)) {
            qWarning("backup: could not kill helper %lld", m_adoptedPid);
        }
    }
    if (m_killed) {
        // The end arrives through slot_Finished or the watch.
        m_sinceQuit.start();
        StartWatch();
    }
}

void CClient::slot_Finished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_quitting) {
        // Told apart from a quit of ours: a crash, or a quit sent by another client on the machine
        // (the helper's log names who sent it).
        qWarning("backup: the helper ended unasked (%s %d)",
                 status == QProcess::CrashExit ? "crashed; exit code" : "exit code", exitCode);
    }
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
    }
    HelperEnded(m_quitting);
}

void CClient::HelperEnded(bool expected)
{
    m_watch.stop();
    m_poll.stop();
    m_sinceQuit.invalidate();
    m_adoptedPid = 0;
    m_killed = false;
    if (m_socket) {
        m_socket->abort();
    }
    m_reply.clear();
    SetBackupState(kBackupStateNone);
    emit sig_BackStatusChange();
    const RunStateInfo run = CAppContext::GetInstance()->GetRunState();
    const int startAfterQuit = m_startAfterQuit;
    m_startAfterQuit = kNoStartAfterQuit;
    if (run.bExiting) {
        emit sig_ExitResume(run.bExitArg != 0);
    } else if (!expected) {
        emit sig_Tip(Translate("Tip.The backup progress brake down!"));
    } else if (startAfterQuit != kNoStartAfterQuit) {
        StartProcess(startAfterQuit == kStartTimeRecord);
        emit sig_BackStatusChange();
    }
}

bool CClient::SendStart()
{
    return SendCommand(kCodeStart);
}

bool CClient::SendPause()
{
    return SendCommand(kCodePause);
}

bool CClient::SendRestart()
{
    return SendCommand(kCodeRestart);
}

bool CClient::SendCommand(int code, bool quiet)
{
    QString text;
    GetBackupCommandText(code, &text);
    // One command per connection: a connection still waiting for an earlier reply is dropped.
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_socket->abort();
    }
    m_reply.clear();
    // A poll tries once: a helper that does not listen yet is asked at the next poll instead of
    // holding the GUI thread now.
    if (!Connect(!quiet)) {
        if (!quiet || !m_pollFailed) {
            qWarning("backup: cannot connect to the helper for command %d", code);
        }
        m_pollFailed = quiet;
        if (!quiet) {
            emit sig_SendFailed(code);
        }
        return false;
    }
    m_pollFailed = false;
    // Only the helper under control is told anything: another program that took the port (after our
    // helper ended, or before it could listen) is left alone.
    if (!m_probe->HoldsListener(ProcessId(), m_settings.port)) {
        m_socket->abort();
        qWarning("backup: the listener on port %u is not the helper under control; command %d not sent",
                 unsigned(m_settings.port), code);
        if (!quiet) {
            emit sig_SendFailed(code);
        }
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    const qint64 written = m_socket->write(bytes);
    const bool sent = written == bytes.size() && (m_socket->bytesToWrite() == 0 ||
                                                  m_socket->waitForBytesWritten(m_settings.writeTimeoutMs));
    if (!sent) {
        qWarning("backup: sending command %d failed: %s", code, qPrintable(m_socket->errorString()));
        m_socket->abort();
        emit sig_SendFailed(code);
        return false;
    }
    return true;
}

bool CClient::ConnectToBackup()
{
    return Connect(true);
}

bool CClient::Connect(bool retryRefused)
{
    if (!m_socket) {
        return false;
    }
    const QDeadlineTimer deadline(m_settings.connectTimeoutMs);
    for (;;) {
        m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), m_settings.port, QIODevice::ReadWrite);
        if (m_socket->waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
            m_connected = true;
            return true;
        }
        const bool refused = m_socket->error() == QAbstractSocket::ConnectionRefusedError;
        m_socket->abort();
        // A helper just started may not listen yet; nothing else is worth another try.
        const bool helperRuns = m_process && m_process->state() == QProcess::Running;
        if (!retryRefused || !refused || !helperRuns || deadline.remainingTime() <= kRefusedRetryMs) {
            return false;
        }
        QThread::msleep(kRefusedRetryMs);
    }
}

bool CClient::IsConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState && m_connected;
}

void CClient::slot_sessionOpened()
{
    ConnectToBackup();
}

void CClient::slot_OnDataReceive()
{
    if (!m_socket) {
        return;
    }
    m_reply += m_socket->readAll();
    const qsizetype end = m_reply.indexOf('\n');
    if (end < 0) {
        if (m_reply.size() > kMaxReplyBytes) {
            qWarning("backup: reply without a line feed dropped");
            m_reply.clear();
            m_socket->abort();
        }
        return;
    }
    const QString line = QString::fromUtf8(m_reply.left(end + 1));
    m_reply.clear();
    // One reply per connection.
    m_socket->abort();
    int code = -1;
    ParseBackupCommandText(line, &code);
    if (code < 0) {
        qWarning("backup: unknown reply ignored");
        return;
    }
    if (m_quitting || !HasProcess()) {
        return;
    }
    int state = kBackupStateNone;
    if (code == kCodeStart || code == kCodeResume) {
        state = kBackupStateRecording;
    } else if (code == kCodePause) {
        state = kBackupStatePaused;
    } else if (code == kCodeDiskFull) {
        state = kBackupStateNoSpace;
    } else if (code == kCodeNoChannel) {
        state = kBackupStateNoChannel;
    } else if (code == kCodeEmptyWeek) {
        state = kBackupStateEmptyWeek;
    } else if (code == kCodeNoFolder) {
        state = kBackupStateNoFolder;
    } else {
        return;
    }
    if (state == CAppContext::GetInstance()->GetRunState().nBackupState) {
        return;
    }
    SetBackupState(state);
    emit sig_BackStatusChange();
}

void CClient::slot_OnDisconnect()
{
    m_connected = false;
    if (m_socket) {
        m_socket->close();
    }
}
