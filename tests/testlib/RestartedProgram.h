#pragma once
// The program started again by a restart (a switch of user, a setting that needs a restart) in the
// end-to-end tests that run the program in-process, where the program file is the test binary: the
// test's main() calls RestartedProgram::RunIfRestarted first, which runs the program's own start-up
// (RunProgram) on the installation the test named instead of the test functions. Its login dialog is
// typed with the user and password the test named; once its main window is up, it opens the launcher
// in a new tab and the live page from it and leaves a report (the user, the skin, the launcher's tiles,
// the live page's devices and channels) and a screenshot of its window, then ends by the title bar's
// close button as the operator does. The notices start-up shows before the login dialog are answered
// with OK and their texts kept in notices.ini. The test arms a RestartedProgram before the action that
// restarts, and waits for the report and the end with WaitForEnd.
//
// GUI thread. Link zorvik_mainwindow, devsim_testsupport and devsim_core (FirstSession.h).
#include <QDir>
#include <QSettings>
#include <QTimer>
#include <cstdlib>

#include "BoxAnswerer.h"
#include "CDeviceTreeWidget.h"
#include "CLiveViewWidget.h"
#include "CLogin.h"
#include "COrganizationswnd.h"
#include "CPictureToolButton.h"
#include "FirstSession.h"
#include "ProgramDir.h"
#include "ProgramStart.h"
#include "SkinShots.h"
#include "TreeItemRecord.h"

class RestartedProgram {
public:
    // Set in the environment of the restarted program: the installation's root folder, the folder for
    // its report, the user and password it logs in with.
    static constexpr char kRootVariable[] = "ZORVIK_TEST_RESTART_ROOT";
    static constexpr char kReportVariable[] = "ZORVIK_TEST_RESTART_REPORT";
    static constexpr char kUserVariable[] = "ZORVIK_TEST_RESTART_USER";
    static constexpr char kPasswordVariable[] = "ZORVIK_TEST_RESTART_PASSWORD";

    // Arms the next start of the program file: on the installation at root, logging in as user;
    // the report goes to root/<name>. The environment is cleared again by the destructor.
    RestartedProgram(const QString& root, const QString& name, const QString& user, const QString& password)
        : m_dir(root + QLatin1Char('/') + name)
    {
        QDir(m_dir).removeRecursively();
        qputenv(kRootVariable, QFile::encodeName(root));
        qputenv(kReportVariable, QFile::encodeName(m_dir));
        qputenv(kUserVariable, user.toUtf8());
        qputenv(kPasswordVariable, password.toUtf8());
    }
    ~RestartedProgram()
    {
        for (const char* name : {kRootVariable, kReportVariable, kUserVariable, kPasswordVariable})
            qunsetenv(name);
    }
    RestartedProgram(const RestartedProgram&) = delete;
    RestartedProgram& operator=(const RestartedProgram&) = delete;

    // Waits, with the event loop running, until the restarted program has left its report and ended;
    // false when it has not within ms.
    bool WaitForEnd(int ms) const
    {
        return QTest::qWaitFor([&] { return QFile::exists(Path(QStringLiteral("exit.ini"))); }, ms) &&
               QFile::exists(Path(QStringLiteral("report.ini")));
    }
    // The texts of the notices the restarted program showed before its login dialog, in order.
    QStringList Notices() const
    {
        return QSettings(Path(QStringLiteral("notices.ini")), QSettings::IniFormat)
            .value("texts")
            .toStringList();
    }
    // What the restarted program saw: user, skin, tiles (the launcher's tile names), devices (the live
    // page's device names), channels ("device id:0-based channel" of the live page's tree: the channels
    // of devices with more than one camera), tile (the
    // launcher's live-view tile in the window, when shown); the exit code in exit.ini.
    QSettings Report() const { return QSettings(Path(QStringLiteral("report.ini")), QSettings::IniFormat); }
    int ExitCode() const
    {
        return QSettings(Path(QStringLiteral("exit.ini")), QSettings::IniFormat).value("code", -1).toInt();
    }
    // The screenshot of its main window on the launcher, and on the live page.
    QImage LauncherShot() const { return QImage(Path(QStringLiteral("launcher.png"))); }
    QImage LiveShot() const { return QImage(Path(QStringLiteral("live.png"))); }
    QString Path(const QString& name) const { return m_dir + QLatin1Char('/') + name; }

    // In the test's main(), after the application object: when this process is a restarted program,
    // runs it and returns true with its exit code in *code.
    static bool RunIfRestarted(int* code)
    {
        const QByteArray root = qgetenv(kRootVariable);
        if (root.isEmpty())
            return false;
        *code = Run(QFile::decodeName(root), QFile::decodeName(qgetenv(kReportVariable)),
                    QString::fromUtf8(qgetenv(kUserVariable)), QString::fromUtf8(qgetenv(kPasswordVariable)));
        return true;
    }

private:
    QString m_dir;

    template <typename T> static T* VisibleTopLevel()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<T*>(w); found && found->isVisible())
                return found;
        return nullptr;
    }

    static int Run(const QString& root, const QString& out, const QString& user, const QString& password)
    {
        // Never outlives the test that started it, whatever it waits for.
        QTimer::singleShot(kProgramWaitMs, [] { std::_Exit(4); });
        QDir().mkpath(out);
        OverrideProgramDir(root + QStringLiteral("/bin"));
        // Start-up's notices come before the login dialog: each is kept and answered, until the
        // dialog shows.
        auto* notices = new BoxAnswerer({}, [out](CInformation* box) {
            QSettings kept(out + QStringLiteral("/notices.ini"), QSettings::IniFormat);
            kept.setValue("texts", kept.value("texts").toStringList() << box->text());
        });
        WhenWindow([] { return VisibleTopLevel<CLogin>(); }, [notices](QWidget*) { notices->deleteLater(); },
                   kProgramWaitMs);
        int colours = 0;
        DriveDialog([] { return VisibleTopLevel<CLogin>(); }, 20, &colours,
                    [user, password](QWidget* login) {
                        // A remembered user puts the focus on the password: each field is clicked first.
                        for (const auto& [field, text] :
                             {std::pair{"lineUserName", user}, {"linePassword", password}}) {
                            auto* edit = login->findChild<QLineEdit*>(QLatin1String(field));
                            if (!edit)
                                return;
                            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, edit->height() / 2));
                            PressKey(Qt::Key_A, Qt::ControlModifier);
                            PressKey(Qt::Key_Backspace);
                            TypeText(text);
                        }
                        PressKey(Qt::Key_Return);
                    },
                    [](QWidget* login) { static_cast<CLogin*>(login)->reject(); });
        WhenWindow([] { return VisibleTopLevel<FatherTabWidget>(); },
                   [out](QWidget* w) { ReportThenExit(static_cast<FatherTabWidget*>(w), out); },
                   kProgramWaitMs);
        const int code = RunProgram();
        QSettings(out + QStringLiteral("/exit.ini"), QSettings::IniFormat).setValue("code", code);
        return code;
    }

    // Runs on the restarted program's event loop once its main window is up.
    static void ReportThenExit(FatherTabWidget* window, const QString& out)
    {
        if (!QTest::qWaitForWindowExposed(window, kScreenWaitMs))
            return; // the bound ends the process; the test finds no report
        CAppContext* ctx = CAppContext::GetInstance();
        CTitleBar* title = window->TitleBar();
        QTest::mouseClick(title, Qt::LeftButton, {}, title->Layout().ButtonRect(kBtnNewTab).center());
        (void)QTest::qWaitFor([&] { return qobject_cast<CNewtab*>(window->currentWidget()) != nullptr; },
                              kScreenWaitMs);
        QStringList tiles;
        QRect liveTile;
        auto* launcher = qobject_cast<CNewtab*>(window->currentWidget());
        if (launcher) {
            for (const CPictureToolButton* b : launcher->findChildren<CPictureToolButton*>())
                tiles << b->objectName();
            if (auto* live = launcher->findChild<QAbstractButton*>(QStringLiteral("LiveView")))
                liveTile = RectIn(live, window);
        }
        // The launcher painted in the skin: the tile's background is not the unstyled grey.
        QImage shot;
        (void)QTest::qWaitFor(
            [&] {
                shot = GrabScreen(window);
                return DistinctColours(shot, liveTile.isEmpty() ? QRect() : liveTile, 2) > 3;
            },
            kScreenWaitMs);
        shot.save(out + QStringLiteral("/launcher.png"));

        QStringList devices, channels;
        if (launcher && tiles.contains(QStringLiteral("LiveView"))) {
            auto* tile = launcher->findChild<QAbstractButton*>(QStringLiteral("LiveView"));
            (void)QTest::qWaitFor([&] { return tile->isVisible(); }, kScreenWaitMs);
            QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
            (void)QTest::qWaitFor(
                [&] { return qobject_cast<CLiveViewWidget*>(window->currentWidget()) != nullptr; },
                kScreenWaitMs);
            if (auto* live = qobject_cast<CLiveViewWidget*>(window->currentWidget())) {
                QTreeWidget* tree = live->DeviceTree()->Devicetree;
                // The channels come into the tree as their devices log in (the login reports them).
                const auto listed = [&] {
                    devices.clear();
                    channels.clear();
                    bool allOnline = true;
                    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                        const TreeItemRecord* r = TreeRecordOf(*it);
                        if (r && r->nKind == kTreeDevice) {
                            devices << (*it)->text(0);
                            allOnline =
                                allOnline && CDataManager::GetInstance()->GetDeviceLoginState(r->nId) == 11;
                        } else if (r && r->nKind == kTreeChannel) {
                            channels << QStringLiteral("%1:%2").arg(r->nId).arg(r->nChannel);
                        }
                    }
                    return allOnline && !devices.isEmpty() && !channels.isEmpty();
                };
                (void)QTest::qWaitFor(listed, kScreenWaitMs);
                // Opened, as the operator opens it to see its cameras, and painted so before the shot.
                const QImage collapsed = GrabScreenOf(tree->viewport());
                tree->expandAll();
                (void)QTest::qWaitFor([&] { return GrabScreenOf(tree->viewport()) != collapsed; },
                                      kScreenWaitMs);
                GrabScreen(window).save(out + QStringLiteral("/live.png"));
            }
        }

        // Written under another name first: the test reads the report once it exists whole.
        {
            QSettings report(out + QStringLiteral("/report.tmp"), QSettings::IniFormat);
            report.setValue("user", ctx->strUserName);
            report.setValue("skin", ctx->nSkinType);
            report.setValue("tiles", tiles);
            report.setValue("tile", liveTile);
            report.setValue("devices", devices);
            report.setValue("channels", channels);
        }
        QFile::rename(out + QStringLiteral("/report.tmp"), out + QStringLiteral("/report.ini"));

        // The title bar's close button and its question's OK end the program's event loop.
        WhenWindow([] { return QApplication::activeModalWidget(); },
                   [](QWidget* box) {
                       ActivateWindow(box);
                       QTest::keyClick(box, Qt::Key_Return);
                   },
                   kScreenWaitMs);
        QTimer::singleShot(0, title, [title] {
            QTest::mouseClick(title, Qt::LeftButton, {}, title->Layout().ButtonRect(kBtnClose).center());
        });
    }
};
