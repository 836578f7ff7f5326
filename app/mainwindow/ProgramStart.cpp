#include "ProgramStart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScreen>
#include <QSettings>
#include <algorithm>

#include "AppRestart.h"
#include "CAppContext.h"
#include "CDataManager.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CInitialization.h"
#include "CLogin.h"
#include "CSingleInstance.h"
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
#include "TextKey.h"
#include "XMLUserInfo.h"

QString ProgramStyleSheet(const CAppContext* ctx)
{
    QFile file(ctx->strQssPath + QStringLiteral("/mystylesheet.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return ApplySkinPath(QString::fromUtf8(file.readAll()), ctx->strSkinPath);
}

QString DamagedStoreFilesText()
{
    const CDataManager* data = CDataManager::GetInstance();
    QStringList lines;
    // Refused for its size, the file is sound: the words say which of the two it was.
    if (data->IsDeviceFileTooLarge())
        lines << Translate(
            TEXT_KEY("Main.The device list is too large to be read; it is kept, and changes are not saved."));
    else if (data->IsDeviceFileDamaged())
        lines << Translate(
            TEXT_KEY("Main.The device list cannot be read; it is kept, and device changes are not saved."));
    if (data->IsAlarmLinkFileDamaged())
        lines << Translate(TEXT_KEY("Main.The alarm linkage (alarmlink.xml) cannot be read; it is kept, and "
                                    "alarm linkage changes are not saved. Every device alarm is listed on "
                                    "the Event page without its linked actions; mend the file and restart "
                                    "the program to have the linkage again."));
    for (const QString& name : data->OtherDamagedFiles())
        lines << Translate(TEXT_KEY("Main.%1 cannot be read; it is kept, and changes to it are not saved."))
                     .arg(name);
    return lines.join(QLatin1Char('\n'));
}

void ShowDamagedStoreFiles()
{
    const QString text = DamagedStoreFilesText();
    if (text.isEmpty())
        return;
    CInformation box;
    box.setText(text);
    box.setGrowsToText(true); // a paragraph per file
    box.exec();
}

void ShowRepairedConfigFile(const ConfigRepair& repair)
{
    const QString text = ConfigRepairText(repair);
    if (text.isEmpty())
        return;
    CInformation box;
    box.setText(text);
    box.setGrowsToText(true); // the list of settings reset has no bound the box's label holds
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

QString UnwrittenFilesText(const QList<UnwrittenFiles::Entry>& entries)
{
    // The message box does not grow: a few names say enough, the log has them all.
    constexpr int kShownNames = 3;
    // The files by the reason they share, in the order they come.
    QStringList reasons;
    QMap<QString, QStringList> names;
    for (const UnwrittenFiles::Entry& e : entries) {
        if (!names.contains(e.reason))
            reasons << e.reason;
        names[e.reason] << QFileInfo(e.path).fileName();
    }
    const QString more = QStringLiteral(" \u2026");
    QStringList parts;
    int shown = 0;
    bool reasonsLeftOut = false;
    for (const QString& reason : reasons) {
        const int room = kShownNames - shown;
        if (room <= 0) {
            reasonsLeftOut = true;
            break;
        }
        QStringList files = names.value(reason);
        files.sort(Qt::CaseInsensitive);
        QString list = files.mid(0, room).join(QStringLiteral(", "));
        if (files.size() > room)
            list += more;
        shown += std::min(room, int(files.size()));
        parts << QStringLiteral("%1 (%2)").arg(list, reason);
    }
    QString listed = parts.join(QStringLiteral("; "));
    if (reasonsLeftOut)
        listed += more;
    return Translate(
               TEXT_KEY("Main.Not written: %1. OK tries again; Cancel ends, and these changes are lost."))
        .arg(listed);
}

bool TellUnwrittenFiles()
{
    UnwrittenFiles* files = UnwrittenFiles::Instance();
    while (files->RetryNow() > 0) {
        CInformation box;
        box.showCancel();
        box.setText(UnwrittenFilesText(files->Entries()));
        // The main loop may have ended already: the box gets a loop of its own.
        int answer = 0;
        QObject::connect(&box, &QDialog::finished, [&answer](int result) {
            answer = result;
            QCoreApplication::exit(0);
        });
        box.setModal(true);
        box.show();
        QApplication::exec();
        if (answer != 1) {
            for (const UnwrittenFiles::Entry& e : files->Entries())
                qWarning("exit: %s is not written (%s); its changes are lost", qPrintable(e.path),
                         qPrintable(e.reason));
            return false;
        }
    }
    return true;
}

namespace {

// How long a program started by a restart waits for the program that restarted to end.
constexpr int kRestartWaitMs = 60000;
// The message a later start sends the running program: come to the front.
const char kShowMessage[] = "show";

// The running program's visible windows come to the front (a later start asked).
void BringForward()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    }
}

// A start on a data folder that another client uses: the running one is asked to come to the front,
// and a box (in the installation's language and skin, read without writing anything) says why this
// one ends. Returns the exit code.
int RefuseSecondStart(CSingleInstance& guard, const QString& programDir)
{
    guard.sendMessage(QLatin1String(kShowMessage), 2000);
    CInitLanguage* language = CInitLanguage::GetInstance();
    language->Init(programDir);
    language->SelectLanguage(programDir + QStringLiteral("/../Organization/Config.ini"));
    const QString text = Translate(TEXT_KEY("Main.Zorvik is already running with this data folder."));
    qWarning("%s (process %lld holds %s)", qPrintable(text), guard.holderPid(), qPrintable(guard.lockPath()));
    qApp->setStyleSheet(ProgramStyleSheet(CAppContext::GetInstance()));
    CInformation box;
    box.setText(text);
    box.exec();
    return 1;
}

int RunMainWindow(const QString& programName)
{
    ShowDamagedStoreFiles();
    int result = 0;
    {
        FatherTabWidget window;
        ShowMainWindow(window, programName);
        result = QApplication::exec();
    }
    // The window's end stopped the stores, which wrote what they held: what could not be written is
    // told before the program ends.
    TellUnwrittenFiles();
    return result;
}

} // namespace

int RunProgram()
{
    const QString programName = ProgramNameFromPath(QCoreApplication::applicationFilePath());
    const QString programDir = ProgramDir();

    InstallCrashHandler("Test.dmp");

    const QString dataFolder = QDir(programDir + QStringLiteral("/../Organization")).absolutePath();
    // One client per data folder: two would each write their own copy of the stores over the other's.
    // Taken before anything is written there; a program started by a restart waits for the one that
    // restarted to end. A folder that cannot be locked is used all the same, and the operator is told.
    CSingleInstance guard(CSingleInstance::DataFolderId(dataFolder),
                          CSingleInstance::DataFolderLockPath(dataFolder));
    const qint64 restartOf = qgetenv(kRestartOfVariable).toLongLong();
    qunsetenv(kRestartOfVariable);
    if (guard.isRunning() && restartOf > 0 && guard.holderPid() == restartOf) {
        qInfo("start: the data folder is held by process %lld, which restarted this program; waiting for its "
              "end",
              restartOf);
        guard.waitForHolder(restartOf, kRestartWaitMs);
    }
    if (guard.isRunning())
        return RefuseSecondStart(guard, programDir);
    QObject::connect(&guard, &CSingleInstance::messageReceived, [](const QString& message) {
        if (message == QLatin1String(kShowMessage))
            BringForward();
    });
    // A process killed while it saved Config.ini leaves the file's lock behind.
    RemoveStaleConfigLock(dataFolder);
    // A fresh runnable tree has no installer: a start without Config.ini where no user exists writes
    // the installation's settings, and the first-run wizard is due. A folder whose settings were lost
    // or removed keeps its users: its Config.ini is rebuilt as a damaged one is, the operator is told,
    // and the login dialog comes next.
    const bool firstRunDue = XMLUserInfo::FileHoldsNoUser(dataFolder + QStringLiteral("/userinfo.xml"));
    if (firstRunDue)
        WriteInstallDefaults(dataFolder);

    // A damaged Config.ini is kept aside and written anew before anything reads it.
    const ConfigRepair repair =
        StartLanguageAndSettings(programDir, firstRunDue ? MissingConfig::Leave : MissingConfig::Rebuild);

    RegisterRecordTypes();
    // Qt 6 reads and writes UTF-8 throughout: there is no codec to set.

    CAppContext* ctx = CAppContext::GetInstance();
    // The DDNS server settings (User/Config.ini), read once for the whole run; a missing folder leaves
    // them empty, and a lookup then fails with "cannot connect".
    DdnsServerInfo::GetInstance()->LoadSettings();
    qApp->setStyleSheet(ProgramStyleSheet(ctx));
    InstallStoreNotices(); // stores tell the user through message boxes from here on
    ShowRepairedConfigFile(repair);
    if (CInitLanguage::GetInstance()->ClaimMissingLanguageNotice()) {
        CInformation box;
        box.setText(CInitLanguage::GetInstance()->MissingLanguageText());
        box.exec();
    }
    if (guard.isUnprotected()) {
        // The lock's log line says why; the operator learns that a second client is not kept away.
        CInformation box;
        box.setText(Translate(TEXT_KEY("Main.The data folder cannot be locked: it is not protected from a "
                                       "second client, whose changes may overwrite this one's.")));
        box.exec();
    }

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
            TellUnwrittenFiles();
            return 0;
        }
    }
}
