// The program as its user meets it, under Xvfb, in both skins: on a fresh data folder the first-run
// wizard, the login dialog and then the main window; bin/Zorvik on a copy of the demo data
// folder (its devices served by a devsim the test starts, a stale lock of a killed save of Config.ini
// beside it, which the start removes), logged in automatically, shows its main
// window centred with the title area and a Live View tab; the screenshot is checked by its pixels;
// the user menu locks the screen and the user's password unlocks it; then the close button and the
// confirmation end the program with exit code 773, and the log holds no complaint about widgets used off the
// GUI thread.
#include "TestPaths.h"
#include <QDirIterator>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QtTest>
#include <functional>
#include <optional>
#include <unistd.h>
#include <utility>

#include "AutoLoginConfig.h"
#include "CAppContext.h"
#include "DamagedConfig.h"
#include "DevsimFleet.h"
#include "DevsimProcess.h"
#include "FatherTabWidget.h"
#include "LinkTree.h"
#include "ScratchTree.h"
#include "ScreenPixels.h"
#include "TestWaits.h"
#include "TextCipher.h"
#include "XMLUserInfo.h"

namespace {
const QString kDist = (TestPaths::BinDir() + QStringLiteral("/.."));

// Seconds since the test program started, for the lines that tell where a slow walk spent its time.
double Clock()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed() / 1000.0;
}

// A line naming a step of a walk and when it was reached: a walk that runs past its bound on a
// busy machine shows which step it waited on.
void Step(const QString& what)
{
    qInfo("%7.1f s  %s", Clock(), qPrintable(what));
}

// Runs a short command: its standard output, or nothing when it failed or did not end in time.
// A command that did not end or took long is named with its time (a search that finds nothing fails
// at once, as it does while a window is awaited: not named).
std::optional<QString> TryRun(const QString& program, const QStringList& args)
{
    const double start = Clock();
    QProcess p;
    p.start(program, args);
    const bool ended = p.waitForFinished(kScreenWaitMs);
    const bool ok = ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ended || Clock() - start > 2.0)
        Step(QStringLiteral("%1 %2: %3 after %4 s")
                 .arg(program, args.join(QLatin1Char(' ')),
                      !ended ? QStringLiteral("did not end")
                      : ok   ? QStringLiteral("done")
                             : QStringLiteral("failed"))
                 .arg(Clock() - start, 0, 'f', 1));
    if (!ok)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Runs a short command and returns its standard output (empty after a failure or a time-out).
QString Run(const QString& program, const QStringList& args)
{
    return TryRun(program, args).value_or(QString());
}

} // namespace

class TstWalk : public QObject {
    Q_OBJECT

    // The visible top-level windows of a process (xdotool lists the root window with them: left out).
    // A search fails (BadWindow) when a window it walks is destroyed meanwhile, as a closing menu is:
    // it is asked again (within one screen wait), so a failed search never reads as "no windows".
    QStringList Windows(qint64 pid) const
    {
        std::optional<QString> found;
        QElapsedTimer asking;
        asking.start();
        for (int attempt = 0; attempt < 10 && !found && !asking.hasExpired(kScreenWaitMs); ++attempt)
            found = TryRun(QStringLiteral("xdotool"),
                           {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", ""});
        QStringList windows = found.value_or(QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        windows.removeAll(m_rootWindow);
        return windows;
    }

    // The geometry of an X window: position and size from xdotool.
    QRect Geometry(const QString& window) const
    {
        const QString text = Run(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", window});
        QRect rect;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const QString value = line.section(QLatin1Char('='), 1);
            if (line.startsWith(QLatin1String("X=")))
                rect.moveLeft(value.toInt());
            else if (line.startsWith(QLatin1String("Y=")))
                rect.moveTop(value.toInt());
            else if (line.startsWith(QLatin1String("WIDTH=")))
                rect.setWidth(value.toInt());
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                rect.setHeight(value.toInt());
        }
        return rect;
    }

    // While the process shows a window besides its main window (what the program opened on its own:
    // the load popup, which takes the keyboard, when the machine is busy), presses Escape, which
    // closes a popup.
    void ClosePopups(qint64 pid, const QString& mainWindow) const
    {
        const QStringList windows = Windows(pid);
        if (windows.size() > 1 || (windows.size() == 1 && windows.first() != mainWindow))
            Run(QStringLiteral("xdotool"), {"key", "Escape"});
    }

    static void Click(const QPoint& at)
    {
        Run(QStringLiteral("xdotool"),
            {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }

    QByteArray m_userFile; // userinfo.xml with the user admin and the password admin
    QString m_rootWindow;
    QByteArray m_programLog; // what the running program wrote so far

    // The program's log so far (its lines carry the seconds since it started).
    const QByteArray& ProgramLog(QProcess* program)
    {
        m_programLog += program->readAll();
        return m_programLog;
    }

    // The login dialog's answer to the name and the password, entered as a person enters them: a click
    // into each field, its text selected and replaced, the text seen in the field, then Return; the
    // answer is the program's own log line ("refused", or "logged in"). Keys sent while the dialog did
    // not have the keyboard are lost: a field that does not show its text is typed again, and a try the
    // program never answered is made again. Empty when no try was answered.
    QByteArray EnterLogin(QProcess* program, const QString& login, const QString& user,
                          const QString& password)
    {
        const QRect frame = Geometry(login);
        // Right of the icon that covers each field's left end, left of the password's eye button.
        const QRect userField(frame.x() + 260 + 41, frame.y() + 130, 160, 41);
        const QRect passwordField(frame.x() + 260 + 41, frame.y() + 180, 160, 41);
        const auto grab = [](const QRect& rect) {
            return QGuiApplication::primaryScreen()
                ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        // The pixels of a field unlike its background: a few for the text cursor, many for text.
        const auto inked = [&](const QRect& field) {
            const QImage shot = grab(field);
            const QRgb ground = shot.pixel(shot.width() - 8, 8);
            return PixelsUnlike(shot, shot.rect().adjusted(0, 6, 0, -6), ground, 90);
        };
        // A field's text replaced: false when the field did not show itself emptied, then holding text.
        const auto fill = [&](const QRect& field, const QString& text) {
            Click(field.center());
            Run(QStringLiteral("xdotool"), {"key", "ctrl+a", "BackSpace"});
            if (!QTest::qWaitFor([&] { return inked(field) < 30; }, kScreenWaitMs / 3))
                return false;
            Run(QStringLiteral("xdotool"), {"type", "--delay", "30", text});
            return QTest::qWaitFor([&] { return inked(field) > 60; }, kScreenWaitMs / 3);
        };
        static const QRegularExpression answer(QStringLiteral("login: (refused|\"[^\"]*\" logged in)"));
        for (int attempt = 1; attempt <= 3; ++attempt) {
            Step(QStringLiteral("login try %1").arg(attempt));
            const qsizetype seen = ProgramLog(program).size();
            Run(QStringLiteral("xdotool"), {"windowfocus", "--sync", login});
            if (!fill(userField, user) || !fill(passwordField, password)) {
                Step(QStringLiteral("login try %1: a field did not show its text").arg(attempt));
                continue;
            }
            Run(QStringLiteral("xdotool"), {"key", "Return"});
            QRegularExpressionMatch match;
            if (QTest::qWaitFor(
                    [&] {
                        match = answer.match(QString::fromUtf8(ProgramLog(program).mid(seen)));
                        return match.hasMatch();
                    },
                    kProgramWaitMs / 2)) {
                Step(QStringLiteral("login answered: %1").arg(match.captured(1)));
                return match.captured(1) == QLatin1String("refused") ? QByteArray("refused")
                                                                     : QByteArray("logged in");
            }
            Step(QStringLiteral("login try %1: no answer").arg(attempt));
        }
        return QByteArray();
    }

    // A runnable tree of our own in root: the program's files linked, the skins and language shared,
    // the demo data folder copied with the user store, devsim serving its devices (when sim is given)
    // and Config.ini set for an automatic login in the skin.
    void MakeTree(const QTemporaryDir& root, int skin, DevsimProcess* sim)
    {
        QVERIFY(root.isValid());
        QVERIFY(LinkTree(kDist + QStringLiteral("/bin"), root.filePath(QStringLiteral("bin"))));
        for (const char* shared : {"Language", "ResourcesBlank", "ResourcesWhite", "sound", "User"})
            QFile::link(kDist + QLatin1Char('/') + QLatin1String(shared),
                        root.filePath(QLatin1String(shared)));
        const QString data = root.filePath(QStringLiteral("Organization"));
        QDir().mkpath(data);
        QVERIFY(QFile::copy(kDist + QStringLiteral("/Organization/data.xml"),
                            data + QStringLiteral("/data.xml")));

        QFile users(data + QStringLiteral("/userinfo.xml"));
        QVERIFY(users.open(QIODevice::WriteOnly));
        QCOMPARE(users.write(m_userFile), m_userFile.size());
        users.close();

        if (sim) {
            QVERIFY2(sim->start(DevsimFleetText()), qPrintable(sim->error()));
            const QByteArray xml = DemoDataForSim(data + QStringLiteral("/data.xml"), *sim);
            QVERIFY(!xml.isEmpty());
            QFile file(data + QStringLiteral("/data.xml"));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(xml), xml.size());
        }
        QVERIFY(WriteAutoLoginConfig(data + QStringLiteral("/Config.ini"), skin));
        {
            QSettings config(data + QStringLiteral("/Config.ini"), QSettings::IniFormat);
            config.setValue(QStringLiteral("Basic/RecoverPreview"), QStringLiteral("true"));
        }
    }

    // Starts bin/Zorvik of the tree; the guard kills it when the test ends early.
    auto StartProgram(const QTemporaryDir& root, QProcess* program)
    {
        program->setProcessChannelMode(QProcess::MergedChannels);
        // Each line of the program's log with its seconds since the start, beside the test's steps.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time process} s  %{message}"));
        program->setProcessEnvironment(env);
        m_programLog.clear();
        program->start(root.filePath(QStringLiteral("bin/Zorvik")), {});
        if (!program->waitForStarted(kProgramWaitMs))
            QTest::qFail(qPrintable(program->errorString()), __FILE__, __LINE__);
        return qScopeGuard([program] {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(5000);
            }
        });
    }

    // The main window: the program's visible window of 1024 x 768.
    bool FindMainWindow(qint64 pid, QString* window, QRect* frame) const
    {
        for (const QString& w : Windows(pid)) {
            if (Geometry(w).size() == QSize(1024, 768)) {
                *window = w;
                *frame = Geometry(w);
                return true;
            }
        }
        return false;
    }

    // The main window as the screen shows it, matched against the skin's own title pictures.
    struct TitleLook {
        QImage window;   // the window's part of the screen
        QRect closeRect; // the best match of the close button, window coordinates
        QRect userRect;  // of the user button
        qint64 closeBest = 0;
        qint64 userBest = 0;
        int capDistance = 0; // mean colour of the left cap against the skin's
        int pageColours = 0; // distinct colours below the title area
        bool Painted() const
        {
            return closeBest < 12 && userBest < 12 && capDistance < 40 && pageColours > 2;
        }
    };

    // Looks at the main window (frame) with the pictures of the skin folder until it has painted its
    // title and page, at most kProgramWaitMs; a popup the program opens on its own over it meanwhile
    // (the load popup, when the machine is busy) is closed as a user would.
    TitleLook LookAtTitle(qint64 pid, const QString& window, const QRect& frame, const QString& folder) const
    {
        const QString pictures = kDist + QLatin1Char('/') + folder + QStringLiteral("/TabImages/");
        const QImage cap(pictures + QStringLiteral("title.png"));
        const QImage close(pictures + QStringLiteral("close.png"));
        const QImage user(pictures + QStringLiteral("user.png"));
        const QImage blank(pictures + QStringLiteral("blank.png"));
        TitleLook look;
        if (cap.isNull() || close.isNull() || user.isNull() || blank.isNull())
            return look;
        const QColor barColour = MeanColour(blank.convertToFormat(QImage::Format_RGB32), blank.rect());
        const QRect capRect(0, 0, cap.width(), qMin(cap.height(), 20));
        // The bar draws the close button at its right end, a few pixels from the edges (the skin
        // decides how many), and the user button left of it: the best matches of the pictures there.
        (void)QTest::qWaitFor(
            [&] {
                ClosePopups(pid, window);
                const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
                    QImage::Format_RGB32);
                look.window = shot.copy(frame);
                const QImage& in = look.window;
                look.closeRect = FindPicture(
                    in, close, barColour, QRect(in.width() - close.width() - 16, 0, close.width() + 16, 40),
                    &look.closeBest);
                look.userRect =
                    FindPicture(in, user, barColour, QRect(in.width() - 420, 0, 320, 48), &look.userBest);
                look.capDistance = Distance(MeanColour(in, capRect), MeanColour(cap, capRect));
                look.pageColours = DistinctColours(in, QRect(0, 80, in.width(), in.height() - 80), 2);
                return look.Painted();
            },
            kProgramWaitMs);
        return look;
    }

    static void CheckTitle(const TitleLook& look)
    {
        QVERIFY2(!look.window.isNull(), "no skin pictures to compare with");
        QVERIFY2(DistinctColours(look.window, look.window.rect(), 2) > 20, "the window is blank");
        // The title area: the skin's left cap at the top left, the close button at the top right.
        QVERIFY2(look.capDistance < 40, "no title cap at the top left");
        QVERIFY2(look.closeBest < 12,
                 qPrintable(QStringLiteral("no close button at the top right (%1)").arg(look.closeBest)));
        // The page area below the title holds the live view tab's page, not an empty window.
        QVERIFY2(look.pageColours > 2, "the page area is empty");
        QVERIFY2(look.userBest < 12,
                 qPrintable(QStringLiteral("no user button in the title bar (%1)").arg(look.userBest)));
    }

    // Close button, then OK in the confirmation: the program ends with 773, and its log holds no
    // complaint about widgets used off the GUI thread.
    void ExitThroughCloseButton(QProcess* program, const QString& window, const QPoint& closeButton)
    {
        // Close button, then OK in the confirmation: the program ends with 773.
        Step(QStringLiteral("close button"));
        Click(closeButton);
        // The confirmation box takes the keyboard focus; Return chooses its OK.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QString focus = Run(QStringLiteral("xdotool"), {"getwindowfocus"});
                return focus != window && Windows(program->processId()).contains(focus);
            }(),
            kScreenWaitMs);
        Step(QStringLiteral("exit confirmation"));
        Run(QStringLiteral("xdotool"), {"key", "Return"});
        QVERIFY2(program->waitForFinished(kProgramWaitMs),
                 "the program did not end after the confirmed exit");
        const QString log = QString::fromUtf8(ProgramLog(program));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        // The event loop ends with 773; a Linux process status keeps its low 8 bits.
        QVERIFY2(
            program->exitCode() == (FatherTabWidget::kExitCode & 0xff),
            qPrintable(
                QStringLiteral("exit status %1; log:\n%2").arg(program->exitCode()).arg(log.right(2000))));
        static const QRegularExpression offThread(QStringLiteral(
            "different thread|another thread|QObject::startTimer|QBasicTimer|QPixmap: It is not safe"));
        QVERIFY2(!log.contains(offThread), qPrintable(log));
    }

private slots:
    void initTestCase()
    {
        if (Run(QStringLiteral("xdotool"), {"version"}).isEmpty())
            QSKIP("xdotool is missing (scripts/install-deps.sh installs it)");
        QVERIFY(QFileInfo::exists(kDist + QStringLiteral("/bin/Zorvik")));
        QVERIFY(QFileInfo::exists(kDist + QStringLiteral("/Organization/data.xml")));
        m_rootWindow = Run(QStringLiteral("xdotool"), {"search", "--maxdepth", "0", "--name", ""});
        QVERIFY(!m_rootWindow.isEmpty());
        // The user store the lock screen checks: written once in a scratch tree, copied per walk.
        QVERIFY(AdminUserFile(&m_userFile));
    }

    void walk_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QString>("folder");
        QTest::newRow("dark") << 1 << "ResourcesBlank";
        QTest::newRow("light") << 2 << "ResourcesWhite";
    }
    void walk()
    {
        QFETCH(int, skin);
        QFETCH(QString, folder);

        QTemporaryDir root((TestPaths::BinDir() + QStringLiteral("/../../walk-XXXXXX")));
        DevsimProcess sim;
        MakeTree(root, skin, &sim);
        if (QTest::currentTestFailed())
            return;
        const QString data = root.filePath(QStringLiteral("Organization"));
        // A save of Config.ini killed in an earlier run left its lock: the start removes it.
        const QString staleLock = data + QStringLiteral("/Config.ini.lock");
        {
            QProcess ended;
            ended.start(QStringLiteral("true"));
            QVERIFY(ended.waitForStarted());
            const qint64 pid = ended.processId();
            QVERIFY(ended.waitForFinished());
            QFile lock(staleLock);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(QByteArray::number(pid) + "\nZorvik\n" + QSysInfo::machineHostName().toUtf8() + '\n');
        }

        QProcess program;
        Step(QStringLiteral("start on the demo folder"));
        auto stopProgram = StartProgram(root, &program);
        QString window;
        QRect frame;
        QTRY_VERIFY_WITH_TIMEOUT(FindMainWindow(program.processId(), &window, &frame), kProgramWaitMs);
        Step(QStringLiteral("main window"));
        QVERIFY2(!QFileInfo::exists(staleLock), "the start left the stale lock of Config.ini");
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY2(qAbs(frame.center().x() - screen.center().x()) <= 2, qPrintable(QString::number(frame.x())));

        // Until the window has painted its title and page; a popup the program opens on its own over
        // it meanwhile (the load popup, when the machine is busy) is closed as a user would.
        const TitleLook look = LookAtTitle(program.processId(), window, frame, folder);
        look.window.save((TestPaths::BinDir() + QStringLiteral("/../../walk-%1.png")).arg(folder));
        CheckTitle(look);
        if (QTest::currentTestFailed())
            return;
        const QRect userRect = look.userRect;
        Step(QStringLiteral("title painted"));

        // The user menu's first entry locks the screen; the logged-in user's password unlocks it. The
        // entry is clicked, not chosen by keys: a busy machine maps the menu before it holds the keyboard,
        // and keys sent in between go to the main window. A popup the program opens on its own can take
        // the click: the walk then closes it and tries again.
        QString lock;
        for (int attempt = 0; attempt < 3 && lock.isEmpty(); ++attempt) {
            ClosePopups(program.processId(), window);
            const QStringList beforeMenu = Windows(program.processId());
            Click(frame.topLeft() + userRect.center());
            QRect menu;
            if (!QTest::qWaitFor(
                    [&] {
                        for (const QString& w : Windows(program.processId()))
                            if (!beforeMenu.contains(w))
                                menu = Geometry(w);
                        return menu.isValid() && menu.height() > 8;
                    },
                    kScreenWaitMs))
                continue;
            // Four entries of equal height: the middle of the first.
            Click(QPoint(menu.center().x(), menu.top() + menu.height() / 8));
            (void)QTest::qWaitFor(
                [&] {
                    for (const QString& w : Windows(program.processId()))
                        if (!beforeMenu.contains(w) && Geometry(w).size() == QSize(325, 169))
                            lock = w;
                    return !lock.isEmpty();
                },
                kScreenWaitMs);
        }
        QVERIFY2(!lock.isEmpty(), "the user menu did not lock the screen");
        Step(QStringLiteral("screen locked"));
        Run(QStringLiteral("xdotool"), {"windowfocus", "--sync", lock});
        Run(QStringLiteral("xdotool"), {"type", "--delay", "30", "wrong"});
        Run(QStringLiteral("xdotool"), {"key", "Return"});
        // A wrong password keeps the lock and shows why in red.
        const QRect lockRect = Geometry(lock);
        const auto redMessage = [&] {
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(lockRect);
            int red = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QRgb p = shot.pixel(x, y);
                    red += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
                }
            return red >= 5;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(redMessage(), "a wrong password showed no message", kScreenWaitMs);
        QVERIFY2(Windows(program.processId()).contains(lock), "a wrong password unlocked the screen");
        Run(QStringLiteral("xdotool"), {"key", "ctrl+a", "BackSpace"});
        Run(QStringLiteral("xdotool"), {"type", "--delay", "30", "admin"});
        Run(QStringLiteral("xdotool"), {"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(!Windows(program.processId()).contains(lock), kScreenWaitMs);
        Step(QStringLiteral("screen unlocked"));

        ExitThroughCloseButton(&program, window, frame.topLeft() + look.closeRect.center());
    }

    // A fresh data folder, as a new installation meets the program: the first-run wizard sets the
    // password of "admin" and the security answers, the login dialog (automatic login left off)
    // refuses a wrong password and takes the new one, and the main window opens. Each window is
    // checked by the pixels of a screenshot; the typing goes through the keyboard, as the user's.
    void freshFolderWizardThenLogin_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QColor>("card");
        QTest::addColumn<QColor>("accent");
        QTest::newRow("dark") << 1 << "ResourcesBlank" << QColor("#2b2d31") << QColor("#3d8bfd");
        QTest::newRow("light") << 2 << "ResourcesWhite" << QColor("#f4f5f7") << QColor("#0b66e4");
    }
    void freshFolderWizardThenLogin()
    {
        QFETCH(int, skin);
        QFETCH(QString, folder);
        QFETCH(QColor, card);
        QFETCH(QColor, accent);
        QTemporaryDir root((TestPaths::BinDir() + QStringLiteral("/../../walk-XXXXXX")));
        QVERIFY(root.isValid());
        QVERIFY(LinkTree(kDist + QStringLiteral("/bin"), root.filePath(QStringLiteral("bin"))));
        for (const char* shared : {"Language", "ResourcesBlank", "ResourcesWhite", "sound", "User"})
            QFile::link(kDist + QLatin1Char('/') + QLatin1String(shared),
                        root.filePath(QLatin1String(shared)));
        const QString data = root.filePath(QStringLiteral("Organization"));
        QVERIFY(QDir().mkpath(data));
        // The dark skin is the installation's own choice; the light one is chosen before the first
        // start, with the wizard still due.
        if (skin == 2) {
            QSettings config(data + QStringLiteral("/Config.ini"), QSettings::IniFormat);
            config.setValue(QStringLiteral("Login/First"), QStringLiteral("true"));
            config.setValue(QStringLiteral("System/Language"), QStringLiteral("English"));
            config.setValue(QStringLiteral("style/style"), 2);
        }

        QProcess program;
        Step(QStringLiteral("start on a fresh folder"));
        auto stopProgram = StartProgram(root, &program);
        const auto findWindow = [&](QSize size, QString* found) {
            for (const QString& w : Windows(program.processId()))
                if (Geometry(w).size() == size)
                    *found = w;
            return !found->isEmpty();
        };
        const auto grab = [&](const QString& window) {
            return QGuiApplication::primaryScreen()
                ->grabWindow(0)
                .toImage()
                .convertToFormat(QImage::Format_RGB32)
                .copy(Geometry(window));
        };
        // The window once it shows what ready() looks for (or when the wait gave up), saved for a look.
        const auto shoot = [&](const QString& window, const QString& name,
                               const std::function<bool(const QImage&)>& ready) {
            QImage shot;
            (void)QTest::qWaitFor([&] { return shot = grab(window), ready(shot); }, kScreenWaitMs);
            shot.save((TestPaths::BinDir() + QStringLiteral("/../../walk-%1-%2.png")).arg(name, folder));
            return shot;
        };
        // The window once two pictures of it a moment apart are alike: what was typed is painted.
        const auto settled = [&](const QString& window) {
            QImage last = grab(window);
            QImage now;
            (void)QTest::qWaitFor(
                [&] {
                    QTest::qWait(150);
                    now = grab(window);
                    return std::exchange(last, now) == now;
                },
                kScreenWaitMs);
            return now;
        };

        // The wizard: password twice, on to the questions, three answers, Finish.
        QString wizard;
        QTRY_VERIFY_WITH_TIMEOUT(findWindow(QSize(568, 376), &wizard), kProgramWaitMs);
        Step(QStringLiteral("wizard"));
        const auto notBlank = [](const QImage& shot) { return DistinctColours(shot, shot.rect(), 2) > 20; };
        QVERIFY2(notBlank(shoot(wizard, QStringLiteral("wizard"), notBlank)), "the wizard is blank");
        Run(QStringLiteral("xdotool"), {"windowfocus", "--sync", wizard});
        const QString password = QStringLiteral("Zorvik-42");
        Run(QStringLiteral("xdotool"), {"type", "--delay", "30", password});
        Run(QStringLiteral("xdotool"), {"key", "Tab"});
        Run(QStringLiteral("xdotool"), {"type", "--delay", "30", password});
        Run(QStringLiteral("xdotool"), {"key", "Tab", "Tab"}); // past Auto Login, onto Next
        const QImage passwordPage = settled(wizard);
        Run(QStringLiteral("xdotool"), {"key", "space"});
        // The answers go to the questions page only once it is shown.
        QVERIFY2(QTest::qWaitFor([&] { return grab(wizard) != passwordPage; }, kScreenWaitMs),
                 "the wizard did not go on to the questions");
        Step(QStringLiteral("wizard questions"));
        settled(wizard);
        for (int i = 0; i < 3; ++i) {
            Run(QStringLiteral("xdotool"), {"type", "--delay", "30", "blue"});
            Run(QStringLiteral("xdotool"), {"key", "Tab", i < 2 ? "Tab" : "space"}); // Finish after the last
        }
        Run(QStringLiteral("xdotool"), {"key", "space"});

        // The login dialog: the skin's card and the accent Login button; a wrong password is refused
        // with the message box, the right one opens the main window.
        QString login;
        QTRY_VERIFY_WITH_TIMEOUT(findWindow(QSize(754, 478), &login), kProgramWaitMs);
        Step(QStringLiteral("login dialog"));
        const QImage loginShot = shoot(login, QStringLiteral("login"), [&](const QImage& shot) {
            return Distance(MeanColour(shot, QRect(40, 280, 40, 40)), card) < 30 &&
                   Distance(MeanColour(shot, QRect(290, 340, 20, 30)), accent) < 30;
        });
        QVERIFY2(Distance(MeanColour(loginShot, QRect(40, 280, 40, 40)), card) < 30, "no background card");
        QVERIFY2(Distance(MeanColour(loginShot, QRect(290, 340, 20, 30)), accent) < 30, "no Login button");
        QVERIFY2(DistinctColours(loginShot, QRect(260, 130, 41, 41), 2) > 3, "no user icon");
        // The program's log on a failure: where it spent its time.
        const auto logTail = [&] { return QString::fromUtf8(ProgramLog(&program).right(3000)); };
        QVERIFY2(EnterLogin(&program, login, QStringLiteral("admin"), QStringLiteral("wrong-pass")) ==
                     "refused",
                 qPrintable(logTail()));
        QString box;
        QTRY_VERIFY_WITH_TIMEOUT(findWindow(QSize(325, 169), &box), kScreenWaitMs);
        Step(QStringLiteral("refusal of the wrong password"));
        Run(QStringLiteral("xdotool"), {"windowfocus", "--sync", box});
        Run(QStringLiteral("xdotool"), {"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(!Windows(program.processId()).contains(box), kScreenWaitMs);
        Step(QStringLiteral("refusal closed"));
        QVERIFY2(EnterLogin(&program, login, QStringLiteral("admin"), password) == "logged in",
                 qPrintable(logTail()));

        QString window;
        QRect frame;
        QVERIFY2(QTest::qWaitFor([&] { return FindMainWindow(program.processId(), &window, &frame); },
                                 kProgramWaitMs),
                 qPrintable(logTail()));
        Step(QStringLiteral("main window"));
        const QImage cap(kDist + QLatin1Char('/') + folder + QStringLiteral("/TabImages/title.png"));
        const QRect capRect(0, 0, cap.width(), qMin(cap.height(), 20));
        const QImage inWindow = shoot(window, QStringLiteral("main"), [&](const QImage& shot) {
            return Distance(MeanColour(shot, capRect), MeanColour(cap, capRect)) < 40;
        });
        QVERIFY2(Distance(MeanColour(inWindow, capRect), MeanColour(cap, capRect)) < 40,
                 "no title cap at the top left");

        // What the login left in Config.ini: the user, no password kept, no automatic login.
        const QSettings config(data + QStringLiteral("/Config.ini"), QSettings::IniFormat);
        QCOMPARE(config.value(QStringLiteral("Login/First")).toString(), QStringLiteral("false"));
        QCOMPARE(config.value(QStringLiteral("Login/User")).toString(), QStringLiteral("admin"));
        QVERIFY(!config.contains(QStringLiteral("Login/PW")));
        QCOMPARE(config.value(QStringLiteral("Login/AutoLogin")).toString(), QStringLiteral("false"));

        const QImage close(kDist + QLatin1Char('/') + folder + QStringLiteral("/TabImages/close.png"));
        const QImage blank(kDist + QLatin1Char('/') + folder + QStringLiteral("/TabImages/blank.png"));
        qint64 best = 0;
        const QRect closeRect = FindPicture(
            inWindow, close, MeanColour(blank.convertToFormat(QImage::Format_RGB32), blank.rect()),
            QRect(inWindow.width() - close.width() - 16, 0, close.width() + 16, 40), &best);
        QVERIFY(best < 12);
        ExitThroughCloseButton(&program, window, frame.topLeft() + closeRect.center());
    }

    // A data.xml that cannot be read: the user is told before the main window opens, the program
    // runs and exits as usual, and the file is kept byte for byte.
    void damagedDeviceFileIsShownAndKept()
    {
        QTemporaryDir root((TestPaths::BinDir() + QStringLiteral("/../../walk-XXXXXX")));
        MakeTree(root, 1, nullptr);
        if (QTest::currentTestFailed())
            return;
        const QString path = root.filePath(QStringLiteral("Organization/data.xml"));
        const QByteArray damaged = "<?xml version=\"1.0\"?>\n<DeviceInfo><Device ID=\"1\" Port=";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();

        QProcess program;
        auto stopProgram = StartProgram(root, &program);
        // The message box comes first and takes the focus; no main window yet.
        QTRY_VERIFY_WITH_TIMEOUT(
            Windows(program.processId()).contains(Run(QStringLiteral("xdotool"), {"getwindowfocus"})),
            kProgramWaitMs);
        QString window;
        QRect frame;
        QVERIFY(!FindMainWindow(program.processId(), &window, &frame));
        Run(QStringLiteral("xdotool"), {"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(FindMainWindow(program.processId(), &window, &frame), kProgramWaitMs);

        const QImage close(kDist + QStringLiteral("/ResourcesBlank/TabImages/close.png"));
        const QImage blank(kDist + QStringLiteral("/ResourcesBlank/TabImages/blank.png"));
        qint64 best = 0;
        QRect closeRect;
        // Until the window has painted its close button.
        (void)QTest::qWaitFor(
            [&] {
                const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
                    QImage::Format_RGB32);
                closeRect =
                    FindPicture(shot.copy(frame), close,
                                MeanColour(blank.convertToFormat(QImage::Format_RGB32), blank.rect()),
                                QRect(frame.width() - close.width() - 16, 0, close.width() + 16, 40), &best);
                return best < 12;
            },
            kScreenWaitMs);
        QVERIFY(best < 12);
        ExitThroughCloseButton(&program, window, frame.topLeft() + closeRect.center());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), damaged);
    }

    // A damaged Config.ini (an unknown skin after binary garbage): start-up says so before anything
    // else, keeps the damaged file beside the new one, and the main window opens in the first skin
    // with its title bar, close button and texts, and closes through that button.
    void damagedConfigGivesASkinnedWindow()
    {
        QTemporaryDir root((TestPaths::BinDir() + QStringLiteral("/../../walk-XXXXXX")));
        MakeTree(root, 2, nullptr);
        if (QTest::currentTestFailed())
            return;
        const QString path = root.filePath(QStringLiteral("Organization/Config.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray damaged = ConfigGarbage() + file.readAll();
        file.close();
        QVERIFY(damaged.contains("style=2"));
        damaged.replace("style=2", ConfigWithUnknownSkin());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(damaged), damaged.size());
        file.close();

        QProcess program;
        auto stopProgram = StartProgram(root, &program);
        // The notice comes first and takes the focus; no main window yet.
        QTRY_VERIFY_WITH_TIMEOUT(
            Windows(program.processId()).contains(Run(QStringLiteral("xdotool"), {"getwindowfocus"})),
            kProgramWaitMs);
        QString window;
        QRect frame;
        QVERIFY(!FindMainWindow(program.processId(), &window, &frame));
        Run(QStringLiteral("xdotool"), {"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(FindMainWindow(program.processId(), &window, &frame), kProgramWaitMs);

        const TitleLook look =
            LookAtTitle(program.processId(), window, frame, QStringLiteral("ResourcesBlank"));
        look.window.save((TestPaths::BinDir() + QStringLiteral("/../../walk-damaged-config.png")));
        CheckTitle(look);
        if (QTest::currentTestFailed())
            return;
        // The first tab's title is written on the tab bar, right of the left cap.
        const QImage cap(kDist + QStringLiteral("/ResourcesBlank/TabImages/title.png"));
        const QImage blank(kDist + QStringLiteral("/ResourcesBlank/TabImages/blank.png"));
        const QRgb bar = MeanColour(blank.convertToFormat(QImage::Format_RGB32), blank.rect()).rgb();
        QVERIFY2(PixelsUnlike(look.window, QRect(cap.width(), 0, 100, cap.height()), bar, 150) > 10,
                 "no tab title");
        ExitThroughCloseButton(&program, window, frame.topLeft() + look.closeRect.center());

        QFile kept(path + QStringLiteral(".damaged"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        QSettings repaired(path, QSettings::IniFormat);
        QCOMPARE(repaired.value(QStringLiteral("style/style")).toString(), QStringLiteral("1"));
    }
};

QTEST_MAIN(TstWalk)
#include "tst_walk.moc"
