#pragma once
// STAND-IN until the users subsystem lands: the login dialog, reduced to what start-up relies on.
// It accepts only the user "admin" (any password). A successful login sets the user and rights in
// the context, sets the data manager's current user and runs its start-up load, and writes
// Login/User, Login/PW (enciphered), Login/RemeberPW and Login/AutoLogin to Config.ini.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QLabel;

class CLogin : public QDialog {
    Q_OBJECT
public:
    explicit CLogin(QWidget* parent = nullptr);
    ~CLogin() override;

    // With automatic login set, logs in at once and returns 1 unless that fails; otherwise (or after
    // a failed automatic login) shows the dialog modally and returns its result.
    int ExecLogin();

private:
    bool TryLogin(const QString& user, const QString& password);

    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_remember = nullptr;
    QCheckBox* m_autoLogin = nullptr;
    QLabel* m_error = nullptr;
};
