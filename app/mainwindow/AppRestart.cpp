/*
 * Restarts the program: RestartApp runs the steps of IRestartActions in a fixed order, and
 * AppRestartActions carries them out with a confirmation box, the backup process, the main window
 * and a detached new process.
 */
#include "AppRestart.h"

#include <QCoreApplication>
#include <QProcess>
#include <QWidget>

#include "BackupState.h"
#include "CClient.h"
#include "CGuiCenter.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "TextKey.h"

bool RestartApp(IRestartActions& actions)
{
    // A cancelled confirmation leaves everything running.
    if (!actions.ConfirmRestart())
        return false;
    actions.QuitBackup();
    actions.HideWindow();
    // quit only ends the event loop once control returns to it, so the new process is still
    // started from here.
    actions.QuitApplication();
    const QString program = actions.ProgramPath();
    if (!actions.StartProgram(program, QStringList())) {
        qWarning("restart: %s did not start", qPrintable(program));
        // The quit has already been requested, so nothing is reopened here.
        return false;
    }
    return true;
}

AppRestartActions::AppRestartActions(CClient* backup, QWidget* window) : m_backup(backup), m_window(window) {}

bool AppRestartActions::ConfirmRestart()
{
    CInformation box;
    box.setText(ProgramEndQuestion(ProgramEnd::Restart));
    box.setGrowsToText(true); // the recording note takes more lines than the box holds
    box.showCancel();
    // Only an exec result of 1 counts as a confirmation.
    if (box.exec() != 1)
        return false;
    // The program ends: edits the pages hold unsaved are asked about first.
    CGuiCenter::AskPagesToSave();
    return true;
}

void AppRestartActions::QuitBackup()
{
    if (m_backup)
        m_backup->QuitProcess();
}

void AppRestartActions::HideWindow()
{
    if (m_window)
        m_window->hide();
}

void AppRestartActions::QuitApplication()
{
    QCoreApplication::quit();
}

bool AppRestartActions::StartProgram(const QString& path, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The new process finds this process's id in the environment variable named by
    // kRestartOfVariable.
    environment.insert(QLatin1String(kRestartOfVariable),
                       QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
    // Detached, so the new process outlives this one and the QProcess object here.
    return process.startDetached();
}

QString AppRestartActions::ProgramPath() const
{
    return QCoreApplication::applicationFilePath();
}
