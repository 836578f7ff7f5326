#pragma once
// A new installation's first session, in-process on a real X server against devsim's fleet, for the
// tests that drive the program as an operator does: a runnable tree of the test's own (the program's
// plug-ins, skins and language linked from the build, an empty data folder), devsim started with the
// fleet, the program's start-up steps, the first-run wizard and the login dialog driven by keyboard,
// the main window shown on its launcher, its tiles, the devices entered through the Devices page's add
// dialog, the lock screen, and the exit by the title bar's close button. Skin 1 (dark) or 2 (light, chosen in
// Config.ini before the first start).
//
// The helpers check with QVERIFY/QCOMPARE: a caller tests QTest::currentTestFailed() after them.
// Link zorvik_mainwindow, devsim_testsupport and devsim_core. GUI thread.
#include "TestPaths.h"
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDeviceAddDialog.h"
#include "CInitLanguage.h"
#include "CInitialization.h"
#include "CLockDialog.h"
#include "CLogin.h"
#include "CNewtab.h"
#include "CTitleBar.h"
#include "ConfigValue.h"
#include "DevsimFleet.h"
#include "FatherTabWidget.h"
#include "HeldLoadMonitor.h"
#include "InstallDefaults.h"
#include "LibrarySettings.h"
#include "MenuDriving.h"
#include "ModalDriver.h"
#include "ProgramStart.h"
#include "ScratchTree.h"
#include "ScreenPixels.h"
#include "StartupSteps.h"
#include "StoreNotices.h"
#include "TestWaits.h"

// Keys and text to the widget with the keyboard focus, as typed by the user.
inline void TypeText(const QString& text)
{
    if (QWidget* w = QApplication::focusWidget())
        QTest::keyClicks(w, text, Qt::NoModifier, 20);
}
inline void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget* w = QApplication::focusWidget())
        QTest::keyClick(w, key, modifiers);
}

// Makes a top-level window the active one (the keyboard goes there); false when it stays inactive.
inline bool ActivateWindow(QWidget* window)
{
    window->activateWindow();
    if (QTest::qWaitForWindowActive(window, 3000))
        return true;
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window, 2000);
}

// Arms a driver for a dialog that the code under test runs in a loop of its own (exec): once find
// returns it, it is made the active window, its colours on the screen are counted into *colours until
// there are more than minColours (it has painted), and type drives it. A dialog still open afterwards
// is ended with end, so a failure never leaves the test inside the dialog's loop.
inline void DriveDialog(std::function<QWidget*()> find, int minColours, int* colours,
                        std::function<void(QWidget*)> type, std::function<void(QWidget*)> end)
{
    WhenWindow(
        std::move(find),
        [=](QWidget* dialog) {
            auto endOnFailure = qScopeGuard([&] {
                if (dialog->isVisible())
                    end(dialog);
            });
            if (!ActivateWindow(dialog))
                return;
            if (!QTest::qWaitFor(
                    [&] {
                        return (*colours = DistinctColours(GrabScreenOf(dialog), QRect(), 2)) > minColours;
                    },
                    kScreenWaitMs))
                return;
            type(dialog);
        },
        kScreenWaitMs);
}

// One device as the add dialog takes it.
struct DeviceEntry {
    QString name;
    QString address;
    int port = 0;
    int type = 1; // the dialog's device type: 1 DVR, 2 IPC, 4 NVR, 5 HVR (the login reports the real one)
    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
};

class FirstSession {
public:
    std::unique_ptr<ScratchTree> tree;
    DevsimProcess sim;
    std::unique_ptr<FatherTabWidget> window;
    int skin = 1;

    ~FirstSession() { Stop(); }

    CAppContext* ctx() const { return CAppContext::GetInstance(); }
    QString DataPath(const QString& name) const { return tree->Path(QStringLiteral("Organization/") + name); }

    // The runnable tree with an empty data folder, devsim's fleet (the NVR with nvrChannels digital
    // channels when above 0) and the start-up steps up to the wizard.
    void Start(int skinNumber, int nvrChannels)
    {
        skin = skinNumber;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        tree = std::make_unique<ScratchTree>();
        LinkProgramFiles(*tree);
        tree->MakeDir(QStringLiteral("Organization"));
        if (skin == 2) {
            // The light skin chosen before the first start, with the wizard still due.
            QSettings config(DataPath(QStringLiteral("Config.ini")), QSettings::IniFormat);
            config.setValue(QStringLiteral("Login/First"), QStringLiteral("true"));
            config.setValue(QStringLiteral("System/Language"), QStringLiteral("English"));
            config.setValue(QStringLiteral("style/style"), 2);
        }
        QVERIFY2(sim.start(DevsimFleetText(nvrChannels)), qPrintable(sim.error()));

        // The program's start-up, step by step as main runs it.
        QCOMPARE(WriteInstallDefaults(tree->Path(QStringLiteral("Organization"))), skin != 2);
        CInitLanguage::Release();
        CInitLanguage::GetInstance()->Init(tree->Bin());
        CInitLanguage::GetInstance()->SelectLanguage(DataPath(QStringLiteral("Config.ini")));
        RegisterRecordTypes();
        CAppContext::Destroy();
        LibrarySettings::resetInstance(tree->Bin());
        qApp->setStyleSheet(ProgramStyleSheet(ctx()));
        QVERIFY2(!qApp->styleSheet().isEmpty(), "the skin's style sheet was not read");
        InstallStoreNotices();
        const QSettings config(ctx()->ConfigPath(), QSettings::IniFormat);
        QCOMPARE(FirstStartStep(SettingText(config, QStringLiteral("Login/First"))), StartStep::Wizard);
    }

    // The skin a test runs in: ZORVIK_TEST_SKIN (1 dark, the default; 2 light).
    static int SkinFromEnvironment()
    {
        return qEnvironmentVariableIsSet("ZORVIK_TEST_SKIN")
                   ? qEnvironmentVariableIntValue("ZORVIK_TEST_SKIN")
                   : 1;
    }

    // A new installation up to its main window: Start, the wizard, the login and the main window shown;
    // ends at the first step that fails (the caller checks QTest::currentTestFailed()).
    void StartToMainWindow(int skinNumber, int nvrChannels, const QString& password)
    {
        Start(skinNumber, nvrChannels);
        if (QTest::currentTestFailed())
            return;
        RunWizard(password);
        if (QTest::currentTestFailed())
            return;
        RunLogin(password);
        if (QTest::currentTestFailed())
            return;
        ShowMain();
    }

    // The wizard, by keyboard: the password twice, Next, three answers, Finish.
    void RunWizard(const QString& password)
    {
        CInitialization wizard;
        wizard.resize(568, 376);
        int colours = 0;
        DriveDialog([&]() -> QWidget* { return wizard.isVisible() ? &wizard : nullptr; }, 20, &colours,
                    [password](QWidget*) {
                        TypeText(password);
                        PressKey(Qt::Key_Tab);
                        TypeText(password);
                        PressKey(Qt::Key_Tab); // past Auto Login
                        PressKey(Qt::Key_Tab);
                        PressKey(Qt::Key_Space); // Next
                        for (int i = 0; i < 3; ++i) {
                            TypeText(QStringLiteral("blue"));
                            PressKey(Qt::Key_Tab);
                            PressKey(i < 2 ? Qt::Key_Tab : Qt::Key_Space); // the next answer, or Finish
                        }
                    },
                    [&](QWidget*) { wizard.reject(); });
        const int result = wizard.ExecWizard();
        QVERIFY2(colours > 20,
                 qPrintable(QStringLiteral("the wizard looked blank (%1 colours)").arg(colours)));
        QCOMPARE(result, 1);
        QCOMPARE(StepAfterWizard(result, ctx()->bShowLoginAfterWizard), StartStep::Login);
    }

    // The login dialog as "admin" with the password; whileUp runs once the dialog is up, before its
    // OK loads the stores.
    void RunLogin(const QString& password, std::function<void()> whileUp = {})
    {
        CLogin login;
        login.resize(754, 478);
        login.setWindowTitle(QStringLiteral("Zorvik"));
        int colours = 0;
        bool seen = false;
        DriveDialog(
            [&]() -> QWidget* {
                if (!login.isVisible())
                    return nullptr;
                if (!seen && whileUp)
                    whileUp();
                seen = true;
                return &login;
            },
            20, &colours,
            [password](QWidget*) {
                PressKey(Qt::Key_A, Qt::ControlModifier);
                TypeText(QStringLiteral("admin"));
                PressKey(Qt::Key_Tab);
                TypeText(password);
                PressKey(Qt::Key_Return);
            },
            [&](QWidget*) { login.reject(); });
        const int result = login.ExecLogin();
        QVERIFY(seen);
        QVERIFY2(colours > 20, qPrintable(QStringLiteral("the login dialog looked blank (%1)").arg(colours)));
        QCOMPARE(result, 1);
        QCOMPARE(StepAfterLogin(result), StartStep::MainWindow);
        QCOMPARE(ctx()->strUserName, QStringLiteral("admin"));
    }

    // The main window, shown as start-up shows it.
    void ShowMain()
    {
        ShowDamagedStoreFiles();
        window = std::make_unique<FatherTabWidget>();
        HoldLoadMonitor(*window);
        ShowMainWindow(*window, QStringLiteral("Zorvik"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kScreenWaitMs));
    }

    // Clicks the tile of an object name ("Device", "LiveView") on the launcher: the current tab's, or
    // with newTab a new launcher tab's, opened by the title bar's new-tab button.
    void OpenFromLauncher(const char* tileName, bool newTab)
    {
        QVERIFY(window);
        if (newTab) {
            CTitleBar* title = window->TitleBar();
            QTest::mouseClick(title, Qt::LeftButton, {}, title->Layout().ButtonRect(kBtnNewTab).center());
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CNewtab*>(window->currentWidget()), kScreenWaitMs);
        }
        auto* launcher = qobject_cast<CNewtab*>(window->currentWidget());
        QVERIFY2(launcher, qPrintable(window->currentWidget()->objectName()));
        auto* tile = launcher->findChild<QAbstractButton*>(QLatin1String(tileName));
        QVERIFY(tile && tile->isVisible());
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    }

    // The fleet's devices as the operator enters them: on loopback at the ports devsim serves them on,
    // with the dialog's first type (the device reports its own at its login).
    QList<DeviceEntry> FleetEntries() const
    {
        QList<DeviceEntry> entries;
        for (const DeviceSpec& d : FleetConfig::defaultFleet().devices) {
            DeviceEntry e;
            e.name = d.name;
            e.address = QStringLiteral("127.0.0.1");
            e.port = sim.port(d.name);
            e.user = d.user;
            e.password = d.password;
            entries << e;
        }
        return entries;
    }

    // The id of the stored device at the address and port, 0 when none.
    static int DeviceIdAt(const QString& address, int port)
    {
        DEVICE_INFO* dev = CDataManager::GetInstance()->GetDeviceByAddress(
            QStringLiteral("%1:%2").arg(address).arg(port).toUtf8().constData());
        const int id = dev ? dev->nDevID : 0;
        if (dev)
            dev->Release();
        return id;
    }

    // The title bar's user menu locks the program: the lock screen shows, a wrong password leaves it
    // locked, the password opens it.
    void LockAndUnlock(const QString& password)
    {
        QVERIFY(window);
        CTitleBar* title = window->TitleBar();
        bool locked = false, refused = false, unlocked = false;
        int colours = 0;
        WhenWindow([] { return PopupNamed(QStringLiteral("userMenu")); },
                   [&](QWidget* menu) { ChooseEntry(menu, Translate("Main.Lock screen")); }, kScreenWaitMs);
        DriveDialog(
            [&]() -> QWidget* {
                auto* lock = qobject_cast<CLockDialog*>(QApplication::activeModalWidget());
                locked = locked || lock;
                return lock;
            },
            10, &colours,
            [&](QWidget* w) {
                auto* lock = static_cast<CLockDialog*>(w);
                const QStringList before = ShownTexts(lock);
                TypeText(QStringLiteral("wrong"));
                PressKey(Qt::Key_Return);
                // A refusal shows its message in place of the prompt's.
                refused = QTest::qWaitFor([&] { return ShownTexts(lock) != before; }, kScreenWaitMs) &&
                          lock->isVisible() && !lock->IsUnlocked();
                PressKey(Qt::Key_A, Qt::ControlModifier);
                PressKey(Qt::Key_Backspace);
                TypeText(password);
                PressKey(Qt::Key_Return);
                unlocked = lock->IsUnlocked() && !lock->isVisible();
            },
            // The lock ends only through the password or done().
            [](QWidget* lock) { static_cast<CLockDialog*>(lock)->done(0); });
        QTest::mouseClick(title, Qt::LeftButton, {}, title->Layout().ButtonRect(kBtnUser).center());
        QTRY_VERIFY_WITH_TIMEOUT(locked, kScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kScreenWaitMs);
        QVERIFY2(colours > 10, "the lock screen looked blank");
        QVERIFY2(refused, "a wrong password unlocked the screen");
        QVERIFY2(unlocked, "the user's password did not unlock the screen");
        QVERIFY(window->isVisible());
    }

    // The title bar's close button asks first; its OK closes the windows and ends the event loop with
    // the program's exit code.
    void ExitByCloseButton()
    {
        QVERIFY(window);
        CTitleBar* title = window->TitleBar();
        QString question;
        WhenWindow([] { return QApplication::activeModalWidget(); },
                   [&](QWidget* box) {
                       const QList<QLabel*> labels = box->findChildren<QLabel*>();
                       for (const QLabel* l : labels)
                           question += l->text();
                       ActivateWindow(box);
                       QTest::keyClick(box, Qt::Key_Return);
                   },
                   kScreenWaitMs);
        QTimer::singleShot(0, title, [title] {
            QTest::mouseClick(title, Qt::LeftButton, {}, title->Layout().ButtonRect(kBtnClose).center());
        });
        // Bound: an exit that never comes ends the loop with -1.
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        bound.start(30000);
        const int code = QApplication::exec();
        bound.stop();
        QVERIFY2(question.contains(Translate("Main.Are you sure to exit application?")),
                 qPrintable(question));
        QCOMPARE(code, FatherTabWidget::kExitCode);
        QVERIFY(!window->isVisible());
    }

    void Stop()
    {
        window.reset();
        sim.stop();
        tree.reset();
    }
};

// Enters the devices through the add dialog that the button opens: each device but the last by
// "Save and Continue", the last by "Add", which closes the dialog. While the dialog is up, shot (when
// set) is called with it once the first device is typed in, before it is saved.
inline void AddDevicesThroughDialog(QAbstractButton* addButton, const QList<DeviceEntry>& devices,
                                    std::function<void(CDeviceAddDialog*)> shot = {})
{
    bool driven = false;
    QString failure;
    int colours = 0;
    DriveDialog(
        []() -> QWidget* { return qobject_cast<CDeviceAddDialog*>(QApplication::activeModalWidget()); }, 20,
        &colours,
        [&](QWidget* w) {
            auto* dialog = static_cast<CDeviceAddDialog*>(w);
            const auto child = [dialog](const char* name) {
                return dialog->findChild<QWidget*>(QLatin1String(name));
            };
            for (int i = 0; i < devices.size(); ++i) {
                const DeviceEntry& d = devices[i];
                auto* type = static_cast<QComboBox*>(child("cmbType"));
                type->setCurrentIndex(type->findData(d.type));
                // The operator's keys into each field.
                const std::pair<const char*, QString> fields[] = {{"lineDeviceName", d.name},
                                                                  {"lineIPDomain", d.address},
                                                                  {"linePort", QString::number(d.port)},
                                                                  {"lineUserName", d.user},
                                                                  {"linePassword", d.password}};
                for (const auto& [name, text] : fields) {
                    auto* edit = static_cast<QLineEdit*>(child(name));
                    edit->setFocus();
                    edit->selectAll();
                    PressKey(Qt::Key_Backspace);
                    TypeText(text);
                }
                if (i == 0 && shot)
                    shot(dialog);
                const bool last = i + 1 == devices.size();
                QTest::mouseClick(static_cast<QPushButton*>(child(last ? "btnadd" : "btnSaveContinue")),
                                  Qt::LeftButton);
                const bool stored = QTest::qWaitFor(
                    [&] { return FirstSession::DeviceIdAt(d.address, d.port) > 0; }, kScreenWaitMs);
                if (!stored) {
                    failure = QStringLiteral("%1 was not stored").arg(d.name);
                    return;
                }
            }
            driven = true;
        },
        [](QWidget* w) { static_cast<CDeviceAddDialog*>(w)->reject(); });
    QTest::mouseClick(addButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(driven || !failure.isEmpty(), kScreenWaitMs * 2);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(colours > 20, qPrintable(QStringLiteral("the add dialog looked blank (%1)").arg(colours)));
    QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<CDeviceAddDialog*>(QApplication::activeModalWidget()),
                             kScreenWaitMs);
}
