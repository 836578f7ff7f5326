// The start-up decisions: program name, style-sheet placeholder, window placement, the path through
// wizard, login and main window, and the stale lock a killed save of Config.ini leaves.
#include <QtTest>

#include "Inner_Msg_t.h"
#include "PlayRecords.h"
#include "QuenSDK.h"
#include "StaleLocks.h"
#include "StartupSteps.h"

// Registers StartStep with Qt's meta-type system, which a custom type needs before a QVariant or
// QTest data can hold it.
Q_DECLARE_METATYPE(StartStep)

class TstStartup : public QObject {
    Q_OBJECT
private slots:
    // The name is the last part of the path, split at either kind of separator, with only its last
    // extension dropped: "a.b.exe" gives "a.b", and a dot in a folder name such as "/x.y/" does
    // not count.
    void programName()
    {
        QCOMPARE(ProgramNameFromPath("/opt/zorvik/bin/Zorvik"), QString("Zorvik"));
        QCOMPARE(ProgramNameFromPath("C:/Program Files/a.b.exe"), QString("a.b"));
        QCOMPARE(ProgramNameFromPath("C:\\x\\Client.exe"), QString("Client"));
        QCOMPARE(ProgramNameFromPath("/x.y/Zorvik"), QString("Zorvik"));
    }

    void styleSheetPlaceholder()
    {
        // Each literal ".*?/" is the placeholder and becomes the skin path and a slash; the bare
        // ".*" in rule C is left as written.
        const QString qss = "A { image: url(.*?/a.png); } B { image: url(.*?/b.png); } C { x: .*; }";
        QCOMPARE(ApplySkinPath(qss, "/skin"),
                 QString("A { image: url(/skin/a.png); } B { image: url(/skin/b.png); } C { x: .*; }"));
    }

    void placement()
    {
        // The corner is the area's corner plus half the spare room: (1920-1024)/2 = 448 and
        // (1040-768)/2 = 136; with the panel, y is 32 + (1048-768)/2 = 172.
        QCOMPARE(CentredPosition(QRect(0, 0, 1920, 1040), QSize(1024, 768)), QPoint(448, 136));
        // A panel on top, a second screen right of the first.
        QCOMPARE(CentredPosition(QRect(0, 32, 1920, 1048), QSize(1024, 768)), QPoint(448, 172));
        // On the second screen x starts at that screen's left edge: 1920 + (1280-1024)/2 = 2048,
        // and y is (1024-768)/2 = 128.
        QCOMPARE(CentredPosition(QRect(1920, 0, 1280, 1024), QSize(1024, 768)), QPoint(2048, 128));
        // One spare pixel halves to 0 by integer division, so the corner stays at the area's own
        // (100, 50).
        QCOMPARE(CentredPosition(QRect(100, 50, 1025, 769), QSize(1024, 768)), QPoint(100, 50));
        // Larger than the area: its corner, never above or left of it.
        QCOMPARE(CentredPosition(QRect(0, 0, 800, 600), QSize(1024, 768)), QPoint(0, 0));
    }

    // Each row gives the stored first-run text, the wizard's result (1 accepted), whether login is
    // asked for, the login result and the expected walk.
    void decisions_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("wizardResult");
        QTest::addColumn<bool>("showLogin");
        QTest::addColumn<int>("loginResult");
        QTest::addColumn<QStringList>("path");
        QTest::newRow("first run, straight in") << "true" << 1 << false << 0 << QStringList{"wizard", "main"};
        QTest::newRow("first run, then login")
            << "true" << 1 << true << 1 << QStringList{"wizard", "login", "main"};
        QTest::newRow("first run, login rejected")
            << "true" << 1 << true << 0 << QStringList{"wizard", "login", "exit"};
        // A rejected wizard ends the start whatever the login settings say.
        QTest::newRow("wizard rejected") << "true" << 0 << true << 1 << QStringList{"wizard", "exit"};
        // "True", "1" and an absent value all begin at login; among these rows, lowercase "true"
        // is the one that starts the wizard.
        QTest::newRow("capital True") << "True" << 1 << false << 1 << QStringList{"login", "main"};
        QTest::newRow("one") << "1" << 1 << false << 0 << QStringList{"login", "exit"};
        QTest::newRow("absent") << "" << 1 << false << 1 << QStringList{"login", "main"};
    }
    // Drives the three step functions the way start-up would, recording each step until one that
    // is neither wizard nor login ends the walk as "main" or "exit".
    void decisions()
    {
        QFETCH(QString, first);
        QFETCH(int, wizardResult);
        QFETCH(bool, showLogin);
        QFETCH(int, loginResult);
        QFETCH(QStringList, path);
        QStringList walked;
        StartStep step = FirstStartStep(first);
        for (;;) {
            if (step == StartStep::Wizard) {
                walked << "wizard";
                step = StepAfterWizard(wizardResult, showLogin);
            } else if (step == StartStep::Login) {
                walked << "login";
                step = StepAfterLogin(loginResult);
            } else {
                walked << (step == StartStep::MainWindow ? "main" : "exit");
                break;
            }
        }
        QCOMPARE(walked, path);
    }

    // Queued connections find the records by name, in their value and reference forms.
    void recordTypesRegistered()
    {
        RegisterRecordTypes();
        const struct {
            const char* name;
            qsizetype size;
        } records[] = {{"Inner_Msg_t", qsizetype(sizeof(Inner_Msg_t))},
                       {"VG_Record_Result_Info", qsizetype(sizeof(VG_Record_Result_Info))},
                       {"LOGININFO", qsizetype(sizeof(LOGININFO))},
                       {"VG_NET_CONFIGURE", qsizetype(sizeof(VG_NET_CONFIGURE))},
                       {"VG_CONFIG_NET_COMMON", qsizetype(sizeof(VG_CONFIG_NET_COMMON))}};
        for (const auto& r : records) {
            // Each record is looked up both by its name and by the name with "&", so both forms
            // must be registered and must resolve to a type of the record's size.
            for (const QByteArray& name : {QByteArray(r.name), QByteArray(r.name) + '&'}) {
                const QMetaType type = QMetaType::fromName(name);
                QVERIFY2(type.isValid(), name.constData());
                QCOMPARE(type.sizeOf(), r.size);
            }
        }
    }

    // Config.ini.lock as Qt's settings writer leaves it when its process is killed mid-save: removed
    // at start when no running process of this host holds it, kept otherwise.
    void staleConfigLock_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a process that has ended") << "ended" << true;
        QTest::newRow("this process's own number") << "self" << true;
        // The PID is alive but its program is not the one the lock names, so the lock still counts
        // as stale.
        QTest::newRow("a number another program uses now") << "reused" << true;
        QTest::newRow("an empty lock (killed while making it)") << "empty" << true;
        // Here the lock names the program the living PID actually runs, so the lock is kept.
        QTest::newRow("a running process of the same program") << "running" << false;
        QTest::newRow("another host") << "host" << false;
    }
    void staleConfigLock()
    {
        QFETCH(QString, owner);
        QFETCH(bool, removed);
        QTemporaryDir data;
        QProcess sleeper;
        const QString host = QSysInfo::machineHostName();
        QByteArray content;
        // The lock text is three lines: PID, program name and host name, each ended by a line
        // feed.
        auto lockOf = [&](qint64 pid, const QString& program, const QString& onHost) {
            return QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + onHost.toUtf8() + '\n';
        };
        if (owner == "ended") {
            QProcess ended;
            // true exits at once; its PID is read while it runs and written into the lock only
            // after it has ended.
            ended.start("true");
            QVERIFY(ended.waitForStarted());
            const qint64 pid = ended.processId();
            QVERIFY(ended.waitForFinished());
            content = lockOf(pid, "Zorvik", host);
        } else if (owner == "self") {
            content = lockOf(QCoreApplication::applicationPid(), "Zorvik", host);
        } else if (owner == "empty") {
            content = QByteArray();
        } else {
            // sleep 30 gives a PID that stays alive through the check; the reused, running and
            // host rows all use it.
            sleeper.start("sleep", {"30"});
            QVERIFY(sleeper.waitForStarted());
            const qint64 pid = sleeper.processId();
            if (owner == "reused")
                content = lockOf(pid, "Zorvik", host);
            else if (owner == "running")
                content = lockOf(pid, "sleep", host);
            else
                content = lockOf(pid, "Zorvik", "another-host.example");
        }
        const QString lock = data.filePath("Config.ini.lock");
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        RemoveStaleConfigLock(data.path());
        QCOMPARE(!QFileInfo::exists(lock), removed);
        // Only the last three rows started the sleeper; killing it keeps a 30-second process from
        // outliving the row.
        if (sleeper.state() != QProcess::NotRunning) {
            sleeper.kill();
            sleeper.waitForFinished();
        }
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
