// The backup controller against the real helper (bin/Rivelta.exe) on 127.0.0.1:9800, through each
// of the helper's failure knobs, and with a stand-in process probe where the helper must be absent;
// a helper left alone by a controller that crashed is found by its port and adopted by a new one, or
// ends by itself; the status poll shows what the helper does meanwhile. Peers the client never is (a
// listener on both stacks, a client over IPv6 or from 127.0.0.2, another user's) are tcp_peer.cpp.
#include "TestPaths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

#include "BackupHelperPort.h"
#include "CAppContext.h"
#include "CClient.h"
#include "LinkTree.h"
#include "ProcProcessProbe.h"

namespace {

// The helper of the test's own tree (initTestCase): the program's files linked, the demo data folder's
// settings and devices, and a plan that records the demo recorder's first channel all week, so that
// the helper answers as recording (without a channel or a period it would say so, "qprocess::nochannel"
// or "qprocess::noweek").
QString kHelper;
const QString kTcpPeer = TestPaths::BuildDir() + QStringLiteral("/" TCP_PEER);
const char* const kKnobs[] = {"RIVELTA_COMMAND_LOG", "RIVELTA_IGNORE_QUIT", "RIVELTA_CRASH",
                              "RIVELTA_NO_REPLY",    "RIVELTA_SLOW_MS",     "RIVELTA_GARBAGE",
                              "RIVELTA_SPLIT",       "RIVELTA_ORPHAN_MS",   "RIVELTA_LOG"};

int State()
{
    return CAppContext::GetInstance()->GetRunState().nBackupState;
}

void SetState(int state, bool exiting = false, bool exitArg = false)
{
    RunStateInfo run = CAppContext::GetInstance()->GetRunState();
    run.nBackupState = state;
    run.bExiting = exiting ? 1 : 0;
    run.bExitArg = exitArg ? 1 : 0;
    CAppContext::GetInstance()->SetRunState(run);
}

bool PortFree()
{
    return HelperPortFree();
}

bool Listening()
{
    return HelperListening();
}

// A probe that reports one given process as the running helper.
class FixedProbe : public IProcessProbe {
public:
    explicit FixedProbe(qint64 pid) : m_pid(pid) {}
    QList<qint64> FindProcesses(const QString&) const override { return {m_pid}; }
    qint64 FindListener(quint16) const override { return 0; }
    bool IsAlive(qint64 pid) const override { return m_real.IsAlive(pid); }
    bool Kill(qint64 pid) const override { return m_real.Kill(pid); }

private:
    qint64 m_pid;
    ProcProcessProbe m_real;
};

} // namespace

class TestBackupClient : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_log;

    CClient::Settings FastSettings() const
    {
        CClient::Settings s;
        s.programPath = kHelper;
        s.connectTimeoutMs = 2000;
        s.writeTimeoutMs = 2000;
        s.startTimeoutMs = 5000;
        s.quitTimeoutMs = 800;
        s.watchIntervalMs = 50;
        s.statusPollMs = 0; // the commands of a case are its own, but where a case polls
        return s;
    }

    QStringList Commands() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Quits the helper for an exit and waits until it ended and the exit resumed.
    static constexpr int kQuitOnABusyMachineMs = 6000; // below QuitAndWait's 8 s wait for the resume
    void QuitAndWait(CClient& client)
    {
        QSignalSpy resumed(&client, &CClient::sig_ExitResume);
        SetState(State(), true, true);
        QVERIFY(client.QuitProcess());
        QCOMPARE(State(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(resumed.count(), 1, 8000);
        QCOMPARE(resumed.at(0).at(0).toBool(), true);
        QVERIFY(!client.HasProcess());
        QTRY_VERIFY_WITH_TIMEOUT(PortFree(), 5000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(PortFree(), "port 9800 is taken");
        QVERIFY(m_dir.isValid());
        QVERIFY(LinkTree(TestPaths::BinDir(), m_dir.filePath(QStringLiteral("tree/bin"))));
        const QString org = m_dir.filePath(QStringLiteral("tree/Organization"));
        QVERIFY(QDir().mkpath(org));
        for (const char* file : {"Config.ini", "data.xml"})
            QVERIFY(
                QFile::copy(TestPaths::BinDir() + QStringLiteral("/../Organization/") + QLatin1String(file),
                            org + QLatin1Char('/') + QLatin1String(file)));
        QFile plan(org + QStringLiteral("/backup.xml"));
        QVERIFY(plan.open(QIODevice::WriteOnly));
        plan.write("<?xml version=\"1.0\"?><BackupManager><ChannelS>"
                   "<Channel DevID=\"1\" ChannelNo=\"0\" Name=\"Channel0\" channeltype=\"2\"/>"
                   "</ChannelS></BackupManager>");
        plan.close();
        QFile week(org + QStringLiteral("/backupPeriod.xml"));
        QVERIFY(week.open(QIODevice::WriteOnly));
        week.write("<?xml version=\"1.0\"?><BackupManager><Weeks>");
        for (int day = 0; day < 7; ++day)
            week.write(QStringLiteral("<Week WeekNo=\"%1\"><Period Status=\"2\" StartTime=\"0\" "
                                      "EndTime=\"86400\" type=\"4\"/></Week>")
                           .arg(day)
                           .toUtf8());
        week.write("</Weeks></BackupManager>");
        week.close();
        kHelper = m_dir.filePath(QStringLiteral("tree/bin/Rivelta.exe"));
        QVERIFY(QFile::exists(kHelper));
        m_log = m_dir.filePath(QStringLiteral("commands.log"));
    }

    void init()
    {
        for (const char* knob : kKnobs) {
            qunsetenv(knob);
        }
        QFile::remove(m_log);
        qputenv("RIVELTA_COMMAND_LOG", m_log.toLocal8Bit());
        SetState(0);
    }

    void cleanup() { QTRY_VERIFY_WITH_TIMEOUT(PortFree(), 5000); }

    // Start, pause, start, restart; each reply sets the state and closes the connection.
    void commandsAndReplies()
    {
        CClient client;
        client.SetSettings(FastSettings());
        QSignalSpy status(&client, &CClient::sig_BackStatusChange);
        QSignalSpy tips(&client, &CClient::sig_Tip);
        QVERIFY(client.StartProcess(true));
        QVERIFY(client.HasProcess());
        QVERIFY(!client.IsAdopted());
        QCOMPARE(State(), 2);
        QVERIFY(client.StartProcess(false)); // already under control: nothing changes
        QCOMPARE(State(), 2);

        QVERIFY(client.SendPause());
        QTRY_COMPARE_WITH_TIMEOUT(State(), 3, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!client.IsConnected(), 5000);
        QVERIFY(client.SendStart());
        QTRY_COMPARE_WITH_TIMEOUT(State(), 2, 5000);
        QVERIFY(client.SendPause());
        QTRY_COMPARE_WITH_TIMEOUT(State(), 3, 5000);
        QVERIFY(client.SendRestart());
        QTRY_COMPARE_WITH_TIMEOUT(State(), 2, 5000);
        QCOMPARE(status.count(), 4);

        QuitAndWait(client);
        QCOMPARE(Commands(), QStringList({"qprocess::pause", "qprocess::start", "qprocess::pause",
                                          "qprocess::restart", "qprocess::quite"}));
        QCOMPARE(tips.count(), 0); // a quit is no breakdown
        // Started again after the quit.
        QVERIFY(client.StartProcess(false));
        QCOMPARE(State(), 3);
        QuitAndWait(client);
    }

    // Knobs that change the reply: slow and split replies still count; garbage is ignored.
    void replyKnobs_data()
    {
        QTest::addColumn<QByteArray>("knob");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("stateAfterPause");
        QTest::newRow("slow") << QByteArray("RIVELTA_SLOW_MS") << QByteArray("400") << 3;
        QTest::newRow("split") << QByteArray("RIVELTA_SPLIT") << QByteArray("1") << 3;
        QTest::newRow("garbage") << QByteArray("RIVELTA_GARBAGE") << QByteArray("1") << 2;
        QTest::newRow("no reply") << QByteArray("RIVELTA_NO_REPLY") << QByteArray("1") << 2;
    }
    void replyKnobs()
    {
        QFETCH(QByteArray, knob);
        QFETCH(QByteArray, value);
        QFETCH(int, stateAfterPause);
        qputenv(knob.constData(), value);
        CClient client;
        client.SetSettings(FastSettings());
        QSignalSpy status(&client, &CClient::sig_BackStatusChange);
        QVERIFY(client.StartProcess(true));
        QVERIFY(client.SendPause());
        if (stateAfterPause == 3) {
            QTRY_COMPARE_WITH_TIMEOUT(State(), 3, 5000);
            QCOMPARE(status.count(), 1);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(Commands().size(), 1, 5000);
            if (knob == "RIVELTA_GARBAGE") {
                QTRY_VERIFY_WITH_TIMEOUT(!client.IsConnected(), 5000);
            }
            QCOMPARE(State(), 2);
            QCOMPARE(status.count(), 0);
        }
        // The next command goes out on a fresh connection even when the last one got no answer.
        QVERIFY(client.SendStart());
        QTRY_COMPARE_WITH_TIMEOUT(Commands().size(), 2, 5000);
        QuitAndWait(client);
        QCOMPARE(Commands().last(), QStringLiteral("qprocess::quite"));
    }

    // The helper dying unasked: state 0, a status signal, the breakdown tip; a later start works.
    void crashReportsBreakdown()
    {
        qputenv("RIVELTA_CRASH", "pause");
        CClient client;
        client.SetSettings(FastSettings());
        QSignalSpy status(&client, &CClient::sig_BackStatusChange);
        QSignalSpy tips(&client, &CClient::sig_Tip);
        QSignalSpy resumed(&client, &CClient::sig_ExitResume);
        QVERIFY(client.StartProcess(true));
        client.SendPause();
        QTRY_COMPARE_WITH_TIMEOUT(tips.count(), 1, 5000);
        QVERIFY(!client.HasProcess());
        QCOMPARE(State(), 0);
        QCOMPARE(status.count(), 1);
        QCOMPARE(resumed.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(PortFree(), 5000);
        qunsetenv("RIVELTA_CRASH");
        QVERIFY(client.StartProcess(true));
        QVERIFY(client.HasProcess());
        QuitAndWait(client);
    }

    // A helper that ignores quit is killed after the quit bound and the exit finishes. The bound is
    // shortened once the helper has taken the quit and runs on, so that a busy machine, slow to start
    // the helper or to hand it the line, cannot have it killed before it read the quit.
    void ignoredQuitIsKilled()
    {
        qputenv("RIVELTA_IGNORE_QUIT", "1");
        CClient client;
        CClient::Settings settings = FastSettings();
        settings.connectTimeoutMs = 30000;
        settings.quitTimeoutMs = 600000;
        client.SetSettings(settings);
        QVERIFY(client.StartProcess(true));
        const qint64 helper = client.ProcessId();
        QTRY_VERIFY_WITH_TIMEOUT(Listening(), 30000);
        QSignalSpy resumed(&client, &CClient::sig_ExitResume);
        SetState(State(), true, true);
        QVERIFY(client.QuitProcess());
        QCOMPARE(State(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(Commands(), QStringList{"qprocess::quite"}, 30000);
        QVERIFY(ProcProcessProbe().IsAlive(helper)); // it took the quit and runs on
        QCOMPARE(resumed.count(), 0);
        settings.quitTimeoutMs = FastSettings().quitTimeoutMs;
        client.SetSettings(settings);
        QTRY_COMPARE_WITH_TIMEOUT(resumed.count(), 1, 30000);
        QCOMPARE(resumed.at(0).at(0).toBool(), true);
        QVERIFY(!client.HasProcess());
        QTRY_VERIFY_WITH_TIMEOUT(!ProcProcessProbe().IsAlive(helper), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(PortFree(), 5000);
        QCOMPARE(Commands(), QStringList{"qprocess::quite"});
    }

    // Run pressed again while the helper told to quit still finishes: the start follows its end, with
    // a helper of its own, and no breakdown is told.
    void startWhileTheHelperQuits()
    {
        CClient client;
        CClient::Settings settings = FastSettings();
        settings.quitTimeoutMs = kQuitOnABusyMachineMs;
        client.SetSettings(settings);
        QSignalSpy tips(&client, &CClient::sig_Tip);
        QSignalSpy status(&client, &CClient::sig_BackStatusChange);
        QVERIFY(client.StartProcess(false));
        const qint64 quitting = client.ProcessId();
        QTRY_VERIFY_WITH_TIMEOUT(Listening(), 5000);
        QVERIFY(client.QuitProcess());
        QVERIFY(client.StartProcess(true)); // before the quitting helper's end can be seen
        QTRY_VERIFY_WITH_TIMEOUT(client.HasProcess() && client.ProcessId() != quitting, 10000);
        QVERIFY(!client.IsAdopted());
        QCOMPARE(State(), 2);
        QVERIFY(status.count() >= 2); // the end, then the start
        QTRY_VERIFY_WITH_TIMEOUT(Listening(), 5000);
        QCOMPARE(tips.count(), 0);
        QuitAndWait(client);
        QCOMPARE(Commands(), QStringList({"qprocess::quite", "qprocess::quite"}));
    }

    // A helper found running is adopted: its status reply sets the state; quit waits for it, and a
    // helper that ignores quit is killed after the bound also when it is not our child.
    void adoptedHelper_data()
    {
        QTest::addColumn<bool>("ignoreQuit");
        QTest::newRow("quits") << false;
        QTest::newRow("ignores quit") << true;
    }
    void adoptedHelper()
    {
        QFETCH(bool, ignoreQuit);
        if (ignoreQuit) {
            qputenv("RIVELTA_IGNORE_QUIT", "1");
        }
        QProcess running;
        running.start(kHelper, {QStringLiteral("admin"), QStringLiteral("NoTimeRecord")});
        QVERIFY(running.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(Listening(), 5000);
        QFile::remove(m_log);

        CClient client;
        CClient::Settings settings = FastSettings();
        // A helper that quits may take seconds to end on a busy machine: only the one that ignores
        // the quit is left to the short bound and its kill.
        if (!ignoreQuit)
            settings.quitTimeoutMs = kQuitOnABusyMachineMs;
        client.SetSettings(settings);
        QVERIFY(client.StartProcess(true));
        QVERIFY(client.IsAdopted());
        QCOMPARE(client.ProcessId(), running.processId());
        QTRY_COMPARE_WITH_TIMEOUT(State(), 3, 5000); // "qprocess::pause\n" answered the status
        QCOMPARE(Commands(), QStringList{"qprocess::status"});
        QuitAndWait(client);
        QTRY_COMPARE_WITH_TIMEOUT(running.state(), QProcess::NotRunning, 5000);
        QCOMPARE(running.exitStatus(), ignoreQuit ? QProcess::CrashExit : QProcess::NormalExit);
    }

    // Another program on the port: the helper of another installation (the same program file name,
    // run from another folder), a program listening on every address of both stacks (::, in
    // /proc/net/tcp6 only), or one listening on :: for IPv6 alone (IPV6_V6ONLY, which the table does
    // not show). The first two hold 127.0.0.1:9800: not adopted, no command, not ended; the start says
    // why the backup cannot run (no helper is started to fail on the port); the client's exit does not
    // wait for it. The IPv6-only one leaves 127.0.0.1:9800 free: the helper starts beside it, takes the
    // commands, and the listener is left alone.
    void strangerOnThePortIsLeftAlone_data()
    {
        QTest::addColumn<QStringList>("listener"); // tcp_peer's arguments; empty: another installation
        QTest::addColumn<bool>("holdsThePort");
        const QString any6 = QStringLiteral("::"), port = QStringLiteral("9800");
        QTest::newRow("another installation's helper") << QStringList() << true;
        QTest::newRow("a listener on both stacks")
            << QStringList{QStringLiteral("listen"), any6, port} << true;
        QTest::newRow("a listener on IPv6 alone")
            << QStringList{QStringLiteral("listen"), any6, port, QStringLiteral("v6only")} << false;
    }
    void strangerOnThePortIsLeftAlone()
    {
        QFETCH(QStringList, listener);
        QFETCH(bool, holdsThePort);
        QTemporaryDir other(TestPaths::BuildDir() + QStringLiteral("/stranger-XXXXXX")); // hard links
        QProcess stranger;
        if (!listener.isEmpty()) {
            stranger.start(kTcpPeer, listener);
            QVERIFY(QTest::qWaitFor(
                [&] { return stranger.canReadLine() || stranger.state() == QProcess::NotRunning; }, 30000));
            if (stranger.state() == QProcess::NotRunning && stranger.exitCode() == 3)
                QSKIP("no IPv6 on this machine");
            QCOMPARE(stranger.readLine(), QByteArray("listening\n"));
        } else {
            QVERIFY(LinkTree(TestPaths::BinDir(), other.filePath(QStringLiteral("bin"))));
            stranger.start(other.filePath(QStringLiteral("bin/Rivelta.exe")),
                           {QStringLiteral("admin"), QStringLiteral("NoTimeRecord")});
            QVERIFY(stranger.waitForStarted(5000));
        }
        QTRY_VERIFY_WITH_TIMEOUT(Listening() == holdsThePort, 30000);
        QFile::remove(m_log);

        CClient client;
        CClient::Settings s = FastSettings();
        s.statusPollMs = 100;
        client.SetSettings(s);
        QSignalSpy tips(&client, &CClient::sig_Tip);
        QVERIFY(!client.AdoptRunning());
        QCOMPARE(tips.count(), 0); // at program start: logged only
        QVERIFY(client.StartProcess(true));
        if (!holdsThePort) {
            QVERIFY2(tips.isEmpty(), qPrintable(tips.value(0).value(0).toString()));
            QVERIFY(client.HasProcess());
            QVERIFY(!client.IsAdopted());
            QCOMPARE(State(), 2);
            QTRY_VERIFY_WITH_TIMEOUT(Listening(), 30000);
            QVERIFY(client.SendPause());
            QTRY_VERIFY_WITH_TIMEOUT(Commands().contains(QStringLiteral("qprocess::pause")), 30000);
            QCOMPARE(stranger.state(), QProcess::Running);
            QuitAndWait(client);
            QCOMPARE(stranger.state(), QProcess::Running);
            stranger.kill();
            QVERIFY(stranger.waitForFinished(5000));
            return;
        }
        QVERIFY(!client.HasProcess());
        QVERIFY(!client.IsAdopted());
        QCOMPARE(State(), 0);
        QCOMPARE(tips.count(), 1);
        QVERIFY2(tips.at(0).at(0).toString().contains(QStringLiteral("another program")),
                 qPrintable(tips.at(0).at(0).toString()));
        QVERIFY(!client.SendPause());
        QVERIFY(!client.QuitProcess()); // nothing to wait for
        QTest::qWait(300);
        QCOMPARE(Commands(), QStringList());
        QCOMPARE(stranger.state(), QProcess::Running);
        stranger.kill();
        QVERIFY(stranger.waitForFinished(5000));
    }

    // A start that fails reports it, keeps the state, and can be tried again.
    void failedStartCanBeRetried()
    {
        CClient client;
        CClient::Settings s = FastSettings();
        s.programPath = m_dir.filePath(QStringLiteral("missing/Rivelta.exe"));
        client.SetSettings(s);
        QSignalSpy tips(&client, &CClient::sig_Tip);
        QVERIFY(client.StartProcess(true));
        QCOMPARE(tips.count(), 1);
        QVERIFY(!client.HasProcess());
        QCOMPARE(State(), 0);
        QVERIFY(!client.QuitProcess()); // nothing to wait for
        client.SetSettings(FastSettings());
        QVERIFY(client.StartProcess(true));
        QVERIFY(client.HasProcess());
        QCOMPARE(State(), 2);
        QuitAndWait(client);
    }

    // A helper that cannot be reached: commands fail and say so; quit kills it and the exit goes on.
    void unreachableHelper()
    {
        QProcess stuck; // stands for a helper that does not listen
        stuck.start(QStringLiteral("/bin/cat"), {});
        QVERIFY(stuck.waitForStarted(5000));
        CClient client(nullptr, std::make_unique<FixedProbe>(stuck.processId()));
        CClient::Settings s = FastSettings();
        s.connectTimeoutMs = 300;
        client.SetSettings(s);
        QSignalSpy failed(&client, &CClient::sig_SendFailed);
        QVERIFY(client.StartProcess(false));
        QVERIFY(client.IsAdopted());
        QCOMPARE(failed.count(), 1); // the status request
        QVERIFY(!client.SendPause());
        QCOMPARE(failed.count(), 2);
        QCOMPARE(failed.at(1).at(0).toInt(), 1);
        QCOMPARE(State(), 3);
        QuitAndWait(client);
        QTRY_COMPARE_WITH_TIMEOUT(stuck.state(), QProcess::NotRunning, 5000);
        QCOMPARE(stuck.exitStatus(), QProcess::CrashExit);
    }

    // A controller crashed and left its helper alone (the helper's parent ended). A new controller
    // finds it on its port, shows its real state and keeps it by asking; without a controller it ends
    // by itself once the grace time passed.
    void helperLeftAlone_data()
    {
        QTest::addColumn<bool>("adopted");
        QTest::newRow("adopted by a new controller") << true;
        QTest::newRow("no controller") << false;
    }
    void helperLeftAlone()
    {
        QFETCH(bool, adopted);
        qputenv("RIVELTA_ORPHAN_MS", "1500");
        qputenv("RIVELTA_LOG", m_dir.filePath(QStringLiteral("alone.log")).toLocal8Bit());
        // The controller that crashes: a shell that starts the helper and ends once it listens.
        const QString ended = m_dir.filePath(QStringLiteral("controller-ends"));
        QFile::remove(ended);
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("\"$0\" admin NoTimeRecord >/dev/null 2>&1 & echo $!; "
                                    "while [ ! -e \"$1\" ]; do sleep 0.05; done"),
                     kHelper, ended});
        QVERIFY(shell.waitForReadyRead(5000));
        const qint64 pid = shell.readAllStandardOutput().trimmed().toLongLong();
        QVERIFY(pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(Listening(), 5000);
        QFile(ended).open(QIODevice::WriteOnly);
        QVERIFY(shell.waitForFinished(5000));
        const ProcProcessProbe probe;
        if (!adopted) {
            QTRY_VERIFY_WITH_TIMEOUT(!probe.IsAlive(pid), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(PortFree(), 5000);
            QFile log(m_dir.filePath(QStringLiteral("alone.log")));
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY(log.readAll().contains("no controller asked"));
            return;
        }
        CClient client;
        CClient::Settings s = FastSettings();
        s.statusPollMs = 200;
        client.SetSettings(s);
        QVERIFY(client.AdoptRunning());
        QVERIFY(client.IsAdopted());
        QCOMPARE(client.ProcessId(), pid);
        QTRY_COMPARE_WITH_TIMEOUT(State(), 3, 5000); // it was started paused: shown as it is
        QTest::qWait(3000);                          // twice the grace: asked, it stays
        QVERIFY(probe.IsAlive(pid));
        QVERIFY(Commands().contains(QStringLiteral("qprocess::status")));
        QuitAndWait(client);
        QTRY_VERIFY_WITH_TIMEOUT(!probe.IsAlive(pid), 5000);
    }

    // The poll shows what the helper does meanwhile (here another connection pauses it), and an
    // adopted helper that ends is seen ending.
    void pollShowsTheHelper()
    {
        QProcess running;
        running.start(kHelper, {QStringLiteral("admin"), QStringLiteral("TimeRecord")});
        QVERIFY(running.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(Listening(), 5000);
        CClient client;
        CClient::Settings s = FastSettings();
        s.statusPollMs = 100;
        client.SetSettings(s);
        QSignalSpy status(&client, &CClient::sig_BackStatusChange);
        QSignalSpy tips(&client, &CClient::sig_Tip);
        QVERIFY(client.AdoptRunning());
        QTRY_COMPARE_WITH_TIMEOUT(State(), 2, 5000);
        QCOMPARE(HelperCommand("pause"), QByteArray("qprocess::pause\n"));
        QTRY_COMPARE_WITH_TIMEOUT(State(), 3, 5000);
        QCOMPARE(HelperCommand("resum"), QByteArray("qprocess::start\n"));
        QTRY_COMPARE_WITH_TIMEOUT(State(), 2, 5000);
        QVERIFY(status.count() >= 3);
        running.kill();
        QTRY_COMPARE_WITH_TIMEOUT(State(), 0, 5000);
        QVERIFY(!client.HasProcess());
        QCOMPARE(tips.count(), 1); // "The backup progress brake down!"
    }

    // Another process on the machine quits the helper (any process reaches the port, as a second
    // client that adopted it does): the controller that started it says that its helper ended
    // unasked, and the helper's log names the process that sent the quit.
    void quitFromAnotherProcessIsNamed()
    {
        const QString logPath = m_dir.filePath(QStringLiteral("quit.log"));
        QFile::remove(logPath);
        qputenv("RIVELTA_LOG", logPath.toLocal8Bit());
        CClient client;
        client.SetSettings(FastSettings());
        QSignalSpy tips(&client, &CClient::sig_Tip);
        QVERIFY(client.StartProcess(true));
        QTRY_VERIFY_WITH_TIMEOUT(Listening(), 5000);
        QTest::ignoreMessage(QtWarningMsg, "backup: the helper ended unasked (exit code 0)");
        QProcess other; // bash's /dev/tcp: one command line, one reply line
        other.start(QStringLiteral("/bin/bash"),
                    {QStringLiteral("-c"), QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/9800 && "
                                                          "printf 'qprocess::quite\\n' >&3 && "
                                                          "read -r -t 5 reply <&3; echo \"$reply\"")});
        QVERIFY(other.waitForStarted(5000));
        const qint64 sender = other.processId();
        QVERIFY(other.waitForFinished(5000));
        QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("qprocess::quite"));
        QTRY_COMPARE_WITH_TIMEOUT(tips.count(), 1, 5000); // "The backup progress brake down!"
        QVERIFY(!client.HasProcess());
        QCOMPARE(State(), 0);
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        const QByteArray named =
            "rivelta: quit asked by process " + QByteArray::number(sender) + " (" +
            QFile::encodeName(QFileInfo(QStringLiteral("/bin/bash")).canonicalFilePath()) + ")\n";
        QVERIFY2(text.contains(named), text.constData());
    }

    // Only this user's processes command the helper, whichever road they take to 127.0.0.1:9800: over
    // IPv4 from 127.0.0.1 or from 127.0.0.2, or over IPv6 through the IPv4-mapped ::ffff:127.0.0.1. The
    // helper finds the client's end in /proc/net/tcp or tcp6: a process of this user is answered; one
    // of another user (nobody, through setpriv; needs root) gets no reply, its command is not read and
    // the helper records on.
    void commandsOfThisUserOnly_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("otherUser");
        for (const bool other : {false, true}) {
            const char* who = other ? "another user" : "this user";
            QTest::addRow("%s, 127.0.0.1", who)
                << QStringLiteral("-") << QStringLiteral("127.0.0.1") << other;
            QTest::addRow("%s, from 127.0.0.2", who)
                << QStringLiteral("127.0.0.2") << QStringLiteral("127.0.0.1") << other;
            QTest::addRow("%s, IPv4-mapped IPv6", who)
                << QStringLiteral("-") << QStringLiteral("::ffff:127.0.0.1") << other;
        }
    }
    void commandsOfThisUserOnly()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(bool, otherUser);
        if (otherUser &&
            (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()))
            QSKIP("needs root and setpriv to run a process of another user");
        // A copy the other user may run, whatever the rights on the build folder.
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        QVERIFY(QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadOther | QFile::ExeOther));
        const QString peer = shared.filePath(QStringLiteral("tcp_peer"));
        QVERIFY(QFile::copy(kTcpPeer, peer));
        QVERIFY(QFile::setPermissions(peer, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                QFile::ExeOther));

        const QString logPath = m_dir.filePath(QStringLiteral("roads.log"));
        QFile::remove(logPath);
        qputenv("RIVELTA_LOG", logPath.toLocal8Bit());
        QProcess running;
        running.start(kHelper, {QStringLiteral("admin"), QStringLiteral("TimeRecord")});
        QVERIFY(running.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(Listening(), 30000);
        QFile::remove(m_log);
        QStringList command{QStringLiteral("send"), source, destination, QStringLiteral("9800"),
                            QStringLiteral("pause")};
        QString program = peer;
        if (otherUser) {
            command = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"), peer} +
                      command;
            program = QStringLiteral("setpriv");
        }
        QProcess other;
        other.start(program, command);
        QVERIFY(other.waitForFinished(30000));
        const QByteArray errors = other.readAllStandardError();
        if (other.exitCode() == 3)
            QSKIP(qPrintable("this road cannot be taken here: " + QString::fromLocal8Bit(errors)));
        QVERIFY2(other.exitCode() == 0, errors.constData());
        const QByteArray reply = other.readAllStandardOutput().trimmed();
        if (otherUser) {
            QCOMPARE(reply, QByteArray("[]"));
            QCOMPARE(Commands(), QStringList());
            QCOMPARE(HelperCommand("status"), QByteArray("qprocess::start\n")); // still recording
            QFile log(logPath);
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QByteArray text = log.readAll();
            QVERIFY2(text.contains("(user 65534, process ") && text.contains(") refused;"), text.constData());
        } else {
            QCOMPARE(reply, QByteArray("[qprocess::pause]"));
            QCOMPARE(Commands(), QStringList{"qprocess::pause"});
            QCOMPARE(HelperCommand("status"), QByteArray("qprocess::pause\n"));
        }
        running.kill();
        QVERIFY(running.waitForFinished(5000));
    }

    void statText()
    {
        QCOMPARE(ProcProcessProbe::ParseStatState("42 (Rivelta.exe) S 1 2"), 'S');
        QCOMPARE(ProcProcessProbe::ParseStatState("42 (a) b) Z 1"), 'Z');
        QCOMPARE(ProcProcessProbe::ParseStatState("42 (broken"), char(0));
        QCOMPARE(ProcProcessProbe::ParseStatState("42 (x)"), char(0));
        QCOMPARE(ProcProcessProbe::ParseStatState(""), char(0));
    }

    void listenerInTcpTable_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QByteArray>("inode");
        QTest::addColumn<bool>("anyIPv6TakesIPv4"); // a listener on :: counts
        const QByteArray head =
            "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
            "timeout inode\n";
        QTest::newRow("loopback") << head +
                                         "   0: 0100007F:2648 00000000:0000 0A 00000000:00000000 00:00000000 "
                                         "00000000     0        0 4711 1 0 100 0 0 10 0\n"
                                  << QByteArray("4711") << true;
        QTest::newRow("every address") << head + "   1: 00000000:2648 00000000:0000 0A 00000000:00000000 "
                                                 "00:00000000 00000000  1000        0 99 1\n"
                                       << QByteArray("99") << true;
        QTest::newRow("connected, not listening")
            << head + "   2: 0100007F:2648 0100007F:D2F0 01 00000000:00000000 00:00000000 00000000 0 0 5 1\n"
            << QByteArray() << true;
        QTest::newRow("another port") << head + "   3: 0100007F:2649 00000000:0000 0A 0:0 00:0 0 0 0 7 1\n"
                                      << QByteArray() << true;
        QTest::newRow("another address") << head + "   4: 0200007F:2648 00000000:0000 0A 0:0 00:0 0 0 0 8 1\n"
                                         << QByteArray() << true;
        QTest::newRow("cut line") << head + "   5: 0100007F:2648 00000000:0000 0A\n" << QByteArray() << true;
        QTest::newRow("empty") << QByteArray() << QByteArray() << true;
        const QByteArray head6 =
            "  sl  local_address                         remote_address                        st "
            "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
        const QByteArray any6 = "00000000000000000000000000000000";
        QTest::newRow("both stacks (::)")
            << head + head6 + "   0: " + any6 + ":2648 " + any6 +
                   ":0000 0A 00000000:00000000 00:00000000 00000000 0 0 5150 1\n"
            << QByteArray("5150") << true;
        QTest::newRow("IPv6 alone (::, IPV6_V6ONLY)")
            << head6 + "   0: " + any6 + ":2648 " + any6 + ":0000 0A 0:0 00:0 0 0 0 5150 1\n"
            << QByteArray() << false;
        QTest::newRow("IPv4 beside IPv6 alone")
            << head + "   0: 00000000:2648 00000000:0000 0A 0:0 00:0 0 0 0 99 1\n" + head6 + "   0: " + any6 +
                   ":2648 " + any6 + ":0000 0A 0:0 00:0 0 0 0 5150 1\n"
            << QByteArray("99") << false;
        QTest::newRow("IPv4-mapped loopback") << head6 + "   0: 0000000000000000FFFF00000100007F:2648 " +
                                                     any6 + ":0000 0A 0:0 00:0 0 0 0 5151 1\n"
                                              << QByteArray("5151") << true;
        // A listener on ::1 alone leaves 127.0.0.1:9800 to the helper and takes none of its connections.
        QTest::newRow("IPv6 loopback only") << head6 + "   0: 00000000000000000000000001000000:2648 " + any6 +
                                                   ":0000 0A 0:0 00:0 0 0 0 5152 1\n"
                                            << QByteArray() << true;
        QTest::newRow("IPv4 before IPv6")
            << head + "   0: 0100007F:2648 00000000:0000 0A 0:0 00:0 0 0 0 4711 1\n" + head6 +
                   "   0: " + any6 + ":2648 " + any6 + ":0000 0A 0:0 00:0 0 0 0 5150 1\n"
            << QByteArray("4711") << true;
    }
    void listenerInTcpTable()
    {
        QFETCH(QByteArray, table);
        QFETCH(QByteArray, inode);
        QFETCH(bool, anyIPv6TakesIPv4);
        QCOMPARE(ProcProcessProbe::ParseListenerInode(table, 9800, anyIPv6TakesIPv4), inode);
    }

    // The client's end of a connection to 127.0.0.1:9800 from port 53488 (D0F0): its socket inode and
    // user id, in tcp or tcp6 rows, from 127.0.0.1, 127.0.0.2 or IPv4-mapped IPv6.
    void connectionInTcpTables_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QByteArray>("inode");
        QTest::addColumn<qint64>("uid");
        const QByteArray head = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when\n";
        const QByteArray head6 =
            "  sl  local_address                         remote_address                        st\n";
        const QByteArray listener = "   0: 0100007F:2648 00000000:0000 0A 0:0 00:0 0 0 0 11 1\n";
        const QByteArray server = "   1: 0100007F:2648 0100007F:D0F0 01 0:0 00:0 0 0 0 12 1\n";
        const QByteArray mapped = "0000000000000000FFFF00000100007F";
        QTest::newRow("client end") << head + listener + server +
                                           "   2: 0100007F:D0F0 0100007F:2648 01 0:0 00:0 0 1000 0 13 1\n"
                                    << QStringLiteral("127.0.0.1") << QByteArray("13") << qint64(1000);
        QTest::newRow("close wait") << head + "   3: 0100007F:d0f0 0100007F:2648 08 0:0 00:0 0 0 0 14 1\n"
                                    << QStringLiteral("127.0.0.1") << QByteArray("14") << qint64(0);
        QTest::newRow("server end only")
            << head + listener + server << QStringLiteral("127.0.0.1") << QByteArray() << qint64(-1);
        QTest::newRow("from 127.0.0.2")
            << head + "   1: 0100007F:2648 0200007F:D0F0 01 0:0 00:0 0 0 0 12 1\n" +
                   "   2: 0200007F:D0F0 0100007F:2648 01 0:0 00:0 0 65534 0 15 1\n"
            << QStringLiteral("127.0.0.2") << QByteArray("15") << qint64(65534);
        QTest::newRow("another source") << head + "   4: 0200007F:D0F0 0100007F:2648 01 0:0 00:0 0 0 0 15 1\n"
                                        << QStringLiteral("127.0.0.1") << QByteArray() << qint64(-1);
        QTest::newRow("IPv4-mapped IPv6, after the tcp table")
            << head + listener + server + head6 + "   0: " + mapped + ":D0F0 " + mapped +
                   ":2648 01 0:0 00:0 0 65534 0 16 1\n"
            << QStringLiteral("127.0.0.1") << QByteArray("16") << qint64(65534);
        QTest::newRow("given as IPv6")
            << head6 + "   0: " + mapped + ":D0F0 " + mapped + ":2648 01 0:0 00:0 0 1000 0 16 1\n"
            << QStringLiteral("::ffff:127.0.0.1") << QByteArray("16") << qint64(1000);
        QTest::newRow("held by no process (inode 0)")
            << head + "   2: 0100007F:D0F0 0100007F:2648 04 0:0 00:0 0 0 0 0 1\n"
            << QStringLiteral("127.0.0.1") << QByteArray() << qint64(-1);
        QTest::newRow("uid malformed") << head + "   2: 0100007F:D0F0 0100007F:2648 01 0:0 00:0 0 x 0 13 1\n"
                                       << QStringLiteral("127.0.0.1") << QByteArray("13") << qint64(-1);
        QTest::newRow("address malformed")
            << head + "   2: 0100007:D0F0 0100007F:2648 01 0:0 00:0 0 0 0 13 1\n"
            << QStringLiteral("127.0.0.1") << QByteArray() << qint64(-1);
        QTest::newRow("cut line") << head + "   5: 0100007F:D0F0 0100007F:2648 01\n"
                                  << QStringLiteral("127.0.0.1") << QByteArray() << qint64(-1);
    }
    void connectionInTcpTables()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, client);
        QFETCH(QByteArray, inode);
        QFETCH(qint64, uid);
        const ProcProcessProbe::SocketRow row = ProcProcessProbe::ParseConnection(
            table, QHostAddress(client), 53488, QHostAddress(QHostAddress::LocalHost), 9800);
        QCOMPARE(row.inode, inode);
        if (!inode.isEmpty())
            QCOMPARE(row.uid, uid);
    }
};

QTEST_MAIN(TestBackupClient)
#include "tst_backup_client.moc"
