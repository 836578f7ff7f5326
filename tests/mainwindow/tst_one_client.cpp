// One client per data folder, with the program itself under Xvfb, in both skins: bin/Zorvik started
// twice on one copied tree runs once; the second start says "Zorvik is already running with this data
// folder." (in the log, and in a box painted in the skin), and ends with 1 once its box is closed, while the
// first runs on; a client on another copied tree runs beside it; a kill -9 of the first leaves the folder
// usable at once by the next start; a program started by a restart waits for the one that restarted to end,
// then runs. A data folder on a file system without locks is used all the same, and each client says once
// that it is not protected.
#include "TestPaths.h"
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "AutoLoginConfig.h"
#include "CAppContext.h"
#include "LinkTree.h"
#include "PixelChecks.h"
#include "ScratchTree.h"
#include "TestWaits.h"
#include "TextCipher.h"
#include "XMLUserInfo.h"

namespace {

const QString kDist = TestPaths::BinDir() + QStringLiteral("/..");
const QByteArray kAlreadyRunning = "Zorvik is already running with this data folder.";
const QByteArray kUnprotected =
    "Zorvik.lock: the instance lock cannot be locked (No locks available); running "
    "without it";

// A short command's standard output; nothing when it failed or did not end in time.
std::optional<QString> TryRun(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(kScreenWaitMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString Run(const QString& program, const QStringList& args)
{
    return TryRun(program, args).value_or(QString());
}

// The temporary folder of every client the test starts: a killed client's instance socket stays there
// and goes with the folder when the test ends. One folder for all, so that clients find each other.
QString ClientTempFolder()
{
    static QTemporaryDir folder;
    return folder.path();
}

// bin/Zorvik of a tree, its output kept.
struct Client {
    QProcess process;
    QByteArray output;

    ~Client()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // restartOf: started as a restart of that process starts the program. noLocks: flock() on the data
    // folder's lock file fails with ENOLCK, as on a network share without its lock service.
    bool Start(const QTemporaryDir& root, qint64 restartOf = 0, bool noLocks = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), ClientTempFolder());
        if (restartOf > 0)
            environment.insert(QStringLiteral("ZORVIK_RESTART_OF"), QString::number(restartOf));
        if (noLocks) {
            environment.insert(QStringLiteral("LD_PRELOAD"),
                               TestPaths::BuildDir() + QStringLiteral("/" FLOCK_SHIM));
            environment.insert(QStringLiteral("ZORVIK_FLOCK_FAILS"), QStringLiteral("/Zorvik.lock"));
        }
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process, &QProcess::readyRead, [this] { output += process.readAll(); });
        process.start(root.filePath(QStringLiteral("bin/Zorvik")), {});
        return process.waitForStarted(kProgramWaitMs);
    }
    qint64 Pid() const { return process.processId(); }
};

} // namespace

class TstOneClient : public QObject {
    Q_OBJECT

    QByteArray m_userFile; // userinfo.xml with the user admin and the password admin
    QString m_rootWindow;

    // The visible top-level windows of a process (the root window left out; --all: of this process
    // only); a search that fails while a window it walks goes away is asked again.
    QStringList Windows(qint64 pid) const
    {
        std::optional<QString> found;
        for (int attempt = 0; attempt < 10 && !found; ++attempt)
            found = TryRun(QStringLiteral("xdotool"),
                           {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", ""});
        QStringList windows = found.value_or(QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        windows.removeAll(m_rootWindow);
        return windows;
    }

    // The geometry of an X window from xdotool.
    QRect Geometry(const QString& window) const
    {
        QRect rect;
        for (const QString& line : Run(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", window})
                                       .split(QLatin1Char('\n'))) {
            const int value = line.section(QLatin1Char('='), 1).toInt();
            if (line.startsWith(QLatin1String("X=")))
                rect.moveLeft(value);
            else if (line.startsWith(QLatin1String("Y=")))
                rect.moveTop(value);
            else if (line.startsWith(QLatin1String("WIDTH=")))
                rect.setWidth(value);
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                rect.setHeight(value);
        }
        return rect;
    }

    // The process shows its main window (1024 x 768).
    bool HasMainWindow(qint64 pid) const
    {
        for (const QString& w : Windows(pid)) {
            const QString text = Run(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", w});
            if (text.contains(QStringLiteral("WIDTH=1024")) && text.contains(QStringLiteral("HEIGHT=768")))
                return true;
        }
        return false;
    }

    // A tree of its own in a new folder: the program's files linked, skins and language shared, a data
    // folder with the user store and Config.ini set for an automatic login of admin.
    void MakeTree(const QTemporaryDir& root, int skin = 1)
    {
        QVERIFY(root.isValid());
        QVERIFY(LinkTree(kDist + QStringLiteral("/bin"), root.filePath(QStringLiteral("bin"))));
        for (const char* shared : {"Language", "ResourcesBlank", "ResourcesWhite", "sound", "User"})
            QFile::link(kDist + QLatin1Char('/') + QLatin1String(shared),
                        root.filePath(QLatin1String(shared)));
        const QString data = root.filePath(QStringLiteral("Organization"));
        QVERIFY(QDir().mkpath(data));
        QFile users(data + QStringLiteral("/userinfo.xml"));
        QVERIFY(users.open(QIODevice::WriteOnly));
        QCOMPARE(users.write(m_userFile), m_userFile.size());
        users.close();
        QVERIFY(WriteAutoLoginConfig(data + QStringLiteral("/Config.ini"), skin));
    }

    // The message box a process shows, as the operator sees it in the skin (painted, and kept as
    // oneclient-<name>-<skin>.png beside the build), answered with Return.
    void AnswerBox(qint64 pid, int skin, const QString& name)
    {
        QStringList box;
        QVERIFY(QTest::qWaitFor([&] { return !(box = Windows(pid)).isEmpty(); }, kScreenWaitMs));
        const QRect boxRect = Geometry(box.first());
        QImage shot;
        QVERIFY(QTest::qWaitFor(
            [&] {
                shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(boxRect);
                return DistinctColours(shot, shot.rect(), 1) > 8;
            },
            kScreenWaitMs));
        shot.save(TestPaths::BinDir() + QStringLiteral("/../../oneclient-%1-%2.png").arg(name).arg(skin));
        const int lightness = MeanColour(shot).lightness();
        QVERIFY2(skin == 1 ? lightness < 110 : lightness > 150, qPrintable(QString::number(lightness)));
        Run(QStringLiteral("xdotool"), {"windowfocus", "--sync", box.first()});
        Run(QStringLiteral("xdotool"), {"key", "Return"});
    }

private slots:
    void initTestCase()
    {
        if (Run(QStringLiteral("xdotool"), {"version"}).isEmpty())
            QSKIP("xdotool is missing (scripts/install-deps.sh installs it)");
        QVERIFY(QFileInfo::exists(kDist + QStringLiteral("/bin/Zorvik")));
        m_rootWindow = Run(QStringLiteral("xdotool"), {"search", "--maxdepth", "0", "--name", ""});
        QVERIFY(!m_rootWindow.isEmpty());
        QVERIFY(AdminUserFile(&m_userFile));
    }

    void oneClientPerDataFolder_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("dark") << 1;
        QTest::newRow("light") << 2;
    }
    void oneClientPerDataFolder()
    {
        QFETCH(int, skin);
        const QString pattern = TestPaths::BinDir() + QStringLiteral("/../../oneclient-XXXXXX");
        QTemporaryDir treeA(pattern), treeB(pattern);
        MakeTree(treeA, skin);
        MakeTree(treeB, skin);
        if (QTest::currentTestFailed())
            return;

        Client first;
        QVERIFY(first.Start(treeA));
        QVERIFY2(QTest::qWaitFor([&] { return HasMainWindow(first.Pid()); }, kProgramWaitMs),
                 first.output.constData());

        // The second start on the same folder says why it does not run, and ends once told.
        Client second;
        QVERIFY(second.Start(treeA));
        (void)QTest::qWaitFor(
            [&] {
                return second.output.contains(kAlreadyRunning) || HasMainWindow(second.Pid()) ||
                       second.process.state() == QProcess::NotRunning;
            },
            kProgramWaitMs);
        QVERIFY2(second.output.contains(kAlreadyRunning), second.output.constData());
        QVERIFY(!HasMainWindow(second.Pid()));
        AnswerBox(second.Pid(), skin, QStringLiteral("refused"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(second.process.waitForFinished(kProgramWaitMs), "the refused start did not end");
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 1);
        QCOMPARE(first.process.state(), QProcess::Running);

        // A client on another data folder runs beside the first.
        Client other;
        QVERIFY(other.Start(treeB));
        QVERIFY2(QTest::qWaitFor([&] { return HasMainWindow(other.Pid()); }, kProgramWaitMs),
                 other.output.constData());
        QVERIFY(!other.output.contains(kAlreadyRunning));

        // A kill of the first leaves its folder to the next start at once.
        first.process.kill();
        QVERIFY(first.process.waitForFinished(kProgramWaitMs));
        Client third;
        QVERIFY(third.Start(treeA));
        QVERIFY2(QTest::qWaitFor([&] { return HasMainWindow(third.Pid()); }, kProgramWaitMs),
                 third.output.constData());
        QVERIFY2(!third.output.contains(kAlreadyRunning), third.output.constData());
        QCOMPARE(other.process.state(), QProcess::Running);
    }

    // A data folder whose file system gives no locks: each client on it starts, says once (its log and
    // a box in the skin) that the folder is not protected, and runs; a second one runs beside the first,
    // since nothing can tell it of the first.
    void folderWithoutLocksIsUsedAndSaidSo_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("dark") << 1;
        QTest::newRow("light") << 2;
    }
    void folderWithoutLocksIsUsedAndSaidSo()
    {
        QFETCH(int, skin);
        QTemporaryDir tree(TestPaths::BinDir() + QStringLiteral("/../../oneclient-XXXXXX"));
        MakeTree(tree, skin);
        if (QTest::currentTestFailed())
            return;
        Client first, second;
        for (Client* client : {&first, &second}) {
            QVERIFY(client->Start(tree, 0, true));
            (void)QTest::qWaitFor(
                [&] {
                    return client->output.contains(kUnprotected) ||
                           client->output.contains(kAlreadyRunning) ||
                           client->process.state() == QProcess::NotRunning;
                },
                kProgramWaitMs);
            QVERIFY2(client->output.contains(kUnprotected), client->output.constData());
            QVERIFY2(client->process.state() == QProcess::Running, client->output.constData());
            AnswerBox(client->Pid(), skin, QStringLiteral("unprotected"));
            if (QTest::currentTestFailed())
                return;
            // The box came before the main window, which shows once it is answered: it came once.
            QVERIFY2(QTest::qWaitFor([&] { return HasMainWindow(client->Pid()); }, kProgramWaitMs),
                     client->output.constData());
            QCOMPARE(client->output.count(kUnprotected), 1);
            QVERIFY2(!client->output.contains(kAlreadyRunning), client->output.constData());
        }
        QCOMPARE(first.process.state(), QProcess::Running);
    }

    // A restart (a new skin or language) starts the program again while the old one still ends and
    // holds the folder: the new one waits for that end and then runs, it is not refused.
    void restartedProgramWaitsForTheEndingOne()
    {
        QTemporaryDir tree(TestPaths::BinDir() + QStringLiteral("/../../oneclient-XXXXXX"));
        MakeTree(tree);
        if (QTest::currentTestFailed())
            return;
        Client ending;
        QVERIFY(ending.Start(tree));
        QVERIFY2(QTest::qWaitFor([&] { return HasMainWindow(ending.Pid()); }, kProgramWaitMs),
                 ending.output.constData());
        Client restarted;
        QVERIFY(restarted.Start(tree, ending.Pid()));
        QVERIFY2(
            QTest::qWaitFor([&] { return restarted.output.contains("waiting for its end"); }, kProgramWaitMs),
            restarted.output.constData());
        ending.process.kill(); // its end, however it comes
        QVERIFY(ending.process.waitForFinished(kProgramWaitMs));
        QVERIFY2(QTest::qWaitFor([&] { return HasMainWindow(restarted.Pid()); }, kProgramWaitMs),
                 restarted.output.constData());
        QVERIFY2(!restarted.output.contains(kAlreadyRunning), restarted.output.constData());
    }
};

QTEST_MAIN(TstOneClient)
#include "tst_one_client.moc"
