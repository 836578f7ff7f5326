#pragma once
// STAND-IN until the users subsystem lands: the first-run wizard, reduced to what start-up relies
// on. Accepting it writes Login/First "false" and the default storage folders to Config.ini, reloads
// the settings, and either logs in as the administrator (its automatic-login box checked) or asks
// start-up to show the login dialog next. There is no user store yet, so no user is created.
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
