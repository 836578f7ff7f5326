#pragma once
// STAND-IN until the users subsystem lands: the first-run wizard, reduced to what start-up relies
// on. Accepting it writes Login/First "false" and the default storage folders to Config.ini, reloads
// the settings, writes the first data.xml where there is none, runs the data manager's start-up load
// for "admin", and either logs in as the administrator (its automatic-login box checked) or asks
// start-up to show the login dialog next. It creates no user account (the users subsystem will).
#include <QDialog>

class QCheckBox;

class CInitialization : public QDialog {
    Q_OBJECT
public:
    explicit CInitialization(QWidget* parent = nullptr);
    ~CInitialization() override;

    // Shows the wizard modally; 1 when accepted.
    int ExecWizard();

private:
    bool Finish();

    QCheckBox* m_autoLogin = nullptr;
};
