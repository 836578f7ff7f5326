#pragma once
// Restarting the program after a setting that needs it (the system configuration calls the main
// window's RestartApp): a question to the user; when accepted, the backup helper is asked to quit, the
// main window is hidden, the event loop is asked to end and the program file is started again without
// arguments. The steps go through IRestartActions, so tests check the order without restarting.
// The new process finds this one's id in kRestartOfVariable: this one still holds its data folder
// while it ends (CSingleInstance), and the new one waits for that end rather than refusing to start.
//
// GUI thread only.
#include <QPointer>
#include <QString>
#include <QStringList>

class CClient;

// The environment variable that names the process id of the program that restarted.
inline constexpr char kRestartOfVariable[] = "ZORVIK_RESTART_OF";
class QWidget;

class IRestartActions {
public:
    virtual ~IRestartActions() = default;
    // Asks "Main.Are you restarting?" (ProgramEndQuestion: said first when scheduled recording runs)
    // with a cancel button; true when accepted (the program's actions then
    // let the pages with unsaved edits ask about them, CGuiCenter::AskPagesToSave).
    virtual bool ConfirmRestart() = 0;
    virtual void QuitBackup() = 0;
    virtual void HideWindow() = 0;
    virtual void QuitApplication() = 0;
    // Starts the program detached; false when it could not be started.
    virtual bool StartProgram(const QString& path, const QStringList& arguments) = 0;
    // The program file to start again.
    virtual QString ProgramPath() const = 0;
};

// Runs the restart: false when the user declined (nothing else happens) or the new process did not
// start (logged; this one still ends, as the user asked).
bool RestartApp(IRestartActions& actions);

// The program's actions: a modal message box without parent, CClient::QuitProcess on the backup
// controller (when there is one), hiding the window, QCoreApplication::quit and QProcess::startDetached
// with QCoreApplication::applicationFilePath (kRestartOfVariable set to this process's id in its
// environment). The backup controller and the window are not owned.
class AppRestartActions : public IRestartActions {
public:
    AppRestartActions(CClient* backup, QWidget* window);
    bool ConfirmRestart() override;
    void QuitBackup() override;
    void HideWindow() override;
    void QuitApplication() override;
    bool StartProgram(const QString& path, const QStringList& arguments) override;
    QString ProgramPath() const override;

private:
    QPointer<CClient> m_backup;
    QPointer<QWidget> m_window;
};
