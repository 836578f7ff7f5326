#include "ProgramStart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSettings>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CInitialization.h"
#include "CLogin.h"
#include "ConfigRepair.h"
#include "ConfigValue.h"
#include "CrashReport.h"
#include "DdnsServerInfo.h"
#include "FatherTabWidget.h"
#include "InstallDefaults.h"
#include "ProgramDir.h"
#include "StaleLocks.h"
#include "StartupSteps.h"
#include "StoreNotices.h"

QString ProgramStyleSheet(const CAppContext* ctx)
{
    QFile file(ctx->strQssPath + QStringLiteral("/mystylesheet.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return ApplySkinPath(QString::fromUtf8(file.readAll()), ctx->strSkinPath);
}

void ShowDamagedDeviceFile()
{
    if (!CDataManager::GetInstance()->IsDeviceFileDamaged())
        return;
    CInformation box;
    box.setText(
        Translate("Main.The device list cannot be read; it is kept, and device changes are not saved."));
    box.exec();
}

void ShowRepairedConfigFile(const ConfigRepair& repair)
{
    const QString text = ConfigRepairText(repair);
    if (text.isEmpty())
        return;
    CInformation box;
    box.setText(text);
    box.exec();
}

void ShowMainWindow(FatherTabWidget& window, const QString& programName)
{
    window.setWindowTitle(programName);
    window.resize(1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(CentredPosition(screen->availableGeometry(), window.size()));
    window.RestoreStartPage();
    window.show();
}

namespace {

int RunMainWindow(const QString& programName)
{
    ShowDamagedDeviceFile();
    FatherTabWidget window;
    ShowMainWindow(window, programName);
    return QApplication::exec();
}

} // namespace

int RunProgram()
{
    const QString programName = ProgramNameFromPath(QCoreApplication::applicationFilePath());
    const QString programDir = ProgramDir();

    InstallCrashHandler("Test.dmp");

    const QString dataFolder = QDir(programDir + QStringLiteral("/../Organization")).absolutePath();
    // A process killed while it saved Config.ini leaves the file's lock behind.
    RemoveStaleConfigLock(dataFolder);
    // A fresh runnable tree has no installer: its first start writes the installation's settings.
    WriteInstallDefaults(dataFolder);

    // A damaged Config.ini is kept aside and written anew before anything reads it.
    const ConfigRepair repair = StartLanguageAndSettings(programDir);

    RegisterRecordTypes();
    // Qt 6 reads and writes UTF-8 throughout: there is no codec to set.

    CAppContext* ctx = CAppContext::GetInstance();
    // The DDNS server settings (User/Config.ini), read once for the whole run; a missing folder leaves
    // them empty, and a lookup then fails with "cannot connect".
    DdnsServerInfo::GetInstance()->LoadSettings();
    qApp->setStyleSheet(ProgramStyleSheet(ctx));
    InstallStoreNotices(); // stores tell the user through message boxes from here on
    ShowRepairedConfigFile(repair);

    const QSettings config(ctx->ConfigPath(), QSettings::IniFormat);
    StartStep step = FirstStartStep(SettingText(config, QStringLiteral("Login/First")));
    for (;;) {
        switch (step) {
        case StartStep::Wizard: {
            CInitialization wizard;
            wizard.resize(568, 376);
            const int result = wizard.ExecWizard();
            step = StepAfterWizard(result, ctx->bShowLoginAfterWizard);
            break;
        }
        case StartStep::Login: {
            CLogin login;
            login.resize(754, 478);
            login.setWindowTitle(programName);
            const int result = login.ExecLogin();
            step = StepAfterLogin(result);
            break;
        }
        case StartStep::MainWindow:
            return RunMainWindow(programName);
        case StartStep::Exit:
            // A wizard may have loaded the stores before the login was refused: stop their threads.
            CDataManager::DestroyInstance();
            return 0;
        }
    }
}
