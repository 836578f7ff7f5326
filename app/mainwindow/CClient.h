#pragma once
// The backup controller: finds out whether the backup helper (bin/Rivelta.exe) already runs, starts
// or adopts it, sends it one-line commands over TCP 127.0.0.1:9800 (one command per connection),
// turns its replies into the shared backup state (CAppContext RunState.nBackupState, BackupState.h:
// 0 none, 2 recording, 3 paused, 4 recording stopped for lack of space, 5 running with a plan that
// records no channel, 6 with an empty weekly plan, 7 without a usable recording folder) and reports
// when it ends.
//
// A helper already running is the process that listens on the port when it runs from this
// installation's helper program file (ProgramPath), or, with nothing on the port, one running from
// that file; it is adopted and its status asked. Any other program on the port (another
// installation's helper, anything else) is told (logged; a start also says so through sig_Tip) and
// left alone: it is never adopted, sent a command or killed. A command goes out only when the process
// under control holds the port's listener, and an adopted helper is killed only while it still runs
// from that file. While a helper is under
// control its status is asked every Settings::statusPollMs, so that a helper that stops for lack of
// space, goes on again, or (adopted) ends is shown as it is; a helper left alone by a controller that
// crashed goes on only while some controller asks (CommandServer.h).
//
// Threads: GUI thread only (every method, slot and signal). Nothing here blocks longer than one
// connect or send (Settings::connectTimeoutMs / writeTimeoutMs) or one start (startTimeoutMs); the
// wait for a quitting helper runs on a timer, never in a loop.
//
// Exit contract with the main window: before QuitProcess for an exit, the window stores
// RunState.bExiting = 1 and RunState.bExitArg. QuitProcess returning true means "wait": the controller
// later emits sig_ExitResume(bExitArg) exactly once, when the helper ended, whether by itself, killed
// after a failed send, or killed after Settings::quitTimeoutMs. False means no helper was under
// control: the exit goes on at once.
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <memory>

#include "IProcessProbe.h"

class QTcpSocket;

class CClient : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString programPath;         // empty: ProgramDir() + "/Rivelta.exe"
        int connectTimeoutMs = 5000; // connect bound; refused connects retry within it while an
                                     // owned helper runs (it may not listen yet)
        int writeTimeoutMs = 5000;   // send bound
        int startTimeoutMs = 30000;  // process start bound
        int quitTimeoutMs = 45000;   // after a quit command: then the helper is killed
        int watchIntervalMs = 1000;  // how often the quit watch looks
        int statusPollMs = 3000;     // how often a helper under control is asked its status; 0 never
        quint16 port = 9800;
    };

    // `probe` null: the /proc probe.
    explicit CClient(QObject* parent = nullptr, std::unique_ptr<IProcessProbe> probe = nullptr);
    ~CClient() override;

    void SetSettings(const Settings& settings);
    const Settings& GetSettings() const { return m_settings; }
    QString ProgramPath() const;

    // Starts the helper with the logged-in user's name and "TimeRecord" (true) or "NoTimeRecord", or
    // adopts one found running (then asks its status). Does nothing while a helper is under control;
    // while the one under control quits, the start follows its end (then sig_BackStatusChange).
    // A start that fails emits sig_Tip("Tip.Start backup error!") and leaves the state unchanged; the
    // next call tries again. Always true.
    bool StartProcess(bool timeRecord);
    // At program start without a start of its own: adopts a helper found running (a crashed client's
    // left behind, or another's) and asks its status, so that its real state is shown. False when
    // none runs.
    bool AdoptRunning();
    // Sends the quit command (see the exit contract above); the backup state is 0 afterwards.
    bool QuitProcess();
    // Send code 0, 1 or 4 on a fresh connection; false when connecting or sending failed (logged and
    // reported through sig_SendFailed).
    bool SendStart();
    bool SendPause();
    bool SendRestart();
    // Connects to the helper's port; true on success.
    bool ConnectToBackup();
    bool IsConnected() const;

    // A helper is under control (started by us or adopted).
    bool HasProcess() const;
    bool IsAdopted() const { return m_adoptedPid > 0; }
    // Process id of the helper under control, 0 when none.
    qint64 ProcessId() const;

signals:
    // The backup state changed (a reply, or the helper ended).
    void sig_BackStatusChange();
    // The exit that waited for the helper may finish: on_closeBtn_clicked(bExit, false).
    void sig_ExitResume(bool bExit);
    // A translated message for an information box ("Tip.Start backup error!",
    // "Tip.The backup progress brake down!", the port held by another program).
    void sig_Tip(const QString& text);
    // A command (code 0..5) could not be delivered.
    void sig_SendFailed(int code);

public slots:
    void slot_sessionOpened();
    void slot_OnDataReceive();
    void slot_OnDisconnect();
    void slot_Finished(int exitCode, QProcess::ExitStatus status);
    // Kills the helper under control (the quit watch's last resort).
    void slot_closebackupProcess();

private:
    // What listens on the port or runs from the helper's program file.
    struct Running {
        qint64 pid = 0;        // the helper, or the stranger's process when seen; 0 none or unseen
        bool stranger = false; // the port is held by a process that is not this installation's helper
    };
    Running FindRunning() const;
    // The process runs from this installation's helper program file.
    bool IsOurHelper(qint64 pid) const;
    // Logs who holds the port; tell: also says so in sig_Tip.
    void TellStranger(const Running& found, bool tell);
    void Adopt(qint64 pid, int state);
    void OnPollTick();
    // quiet: a status poll, whose failure is only logged once.
    bool SendCommand(int code, bool quiet = false);
    // retryRefused: refused connects are tried again within the bound while our helper runs.
    bool Connect(bool retryRefused);
    void EnsureSocket();
    void SetBackupState(int state);
    void StartWatch();
    void OnWatchTick();
    // The helper is gone (adopted one vanished, or given up on): state 0, signals, exit resume.
    void HelperEnded(bool expected);

    Settings m_settings;
    std::unique_ptr<IProcessProbe> m_probe;
    QTcpSocket* m_socket = nullptr; // child; created at the first successful start
    QProcess* m_process = nullptr;  // child; the helper we started
    qint64 m_adoptedPid = 0;        // the helper found running, not our child
    bool m_quitting = false;        // set by QuitProcess, cleared by a start once none quits
    bool m_connected = true;        // cleared on disconnection
    bool m_killed = false;          // the quit watch or a failed send killed the helper
    QByteArray m_reply;             // reply bytes up to the line feed
    QTimer m_watch;                 // the quit watch
    QTimer m_poll;                  // the status poll while a helper is under control
    bool m_pollFailed = false;      // the last poll could not be delivered (logged once)
    QElapsedTimer m_sinceQuit;

    // A start asked while the helper under control quits, made once it ended.
    enum { kNoStartAfterQuit, kStartTimeRecord, kStartNoTimeRecord };
    int m_startAfterQuit = kNoStartAfterQuit;
};
