#pragma once
// The login dialog, the gate to the program: a frameless, translucent window painted with the skin's
// background picture and styled by the skin's loginsheet.qss. It checks a user name and password
// against the user store (LoginRules.h), remembers the last user name, optionally the password, and
// can log in automatically at the next start without showing itself. For the user "admin" it offers
// the password reset.
//
// Start-up creates it on the stack without parent, resizes it to 754 x 478 and calls ExecLogin.
// A successful login hides the dialog, writes Config.ini [Login], makes the user the context's and
// the data manager's current user, runs the data manager's start-up load and accepts.
//
// GUI thread only; it runs before the main window and the logic threads exist.
#include <QDialog>
#include <QPixmap>
#include <QPoint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The dialog's form: every control at a fixed place in centralWidget.
struct CLoginClass {
    QWidget* centralWidget = nullptr;
    QLineEdit* lineUserName = nullptr;
    QLineEdit* linePassword = nullptr;
    QLabel* labUserName = nullptr;
    QLabel* labPassword = nullptr;
    QCheckBox* checkRemember = nullptr;
    QCheckBox* checkAutoLogin = nullptr;
    QPushButton* butLogin = nullptr;
    QPushButton* butForget = nullptr;
    QPushButton* butclose = nullptr;
    QLabel* labImageCode = nullptr;
    QLineEdit* lineImageCode = nullptr;
    QPushButton* btnSee = nullptr;

    // Builds the form (754 x 478) on form.
    void setupUi(QWidget* form);
};

class CLogin : public QDialog {
    Q_OBJECT
public:
    explicit CLogin(QWidget* parent = nullptr);
    ~CLogin() override;

    // With automatic login set, logs in at once and returns 1 unless that fails (the dialog is then
    // never shown); otherwise, or after a failed automatic login, runs the dialog modally and returns
    // its result (1 logged in, 0 closed).
    int ExecLogin();

    // The form, for the start-up code and tests.
    const CLoginClass& form() const { return ui; }
    // True once any attempt has failed.
    bool loginFailed() const { return m_loginFailed; }

public slots:
    void btnSee_click();
    void butclose_click();
    // Runs the password reset of the user "admin".
    void butForget_click();
    // Automatic login goes with a remembered password: checking it checks Remember Password.
    void autologin_click();
    // Unchecking Remember Password unchecks Auto Login.
    void remember_click();
    // Checks the typed name and password; accepts on success, otherwise shows the failure message
    // and leaves the dialog as it was.
    void butLogin_click();
    // Shows Forget Password only for the user "admin" (exact), and only while Config.ini holds the
    // three security questions with their answers (read when the dialog is made): without them no
    // answer can match.
    void lineUserName_Changed(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CLoginClass ui;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_loginFailed = false;
    bool m_resetPossible = false; // the security questions are stored
    QPixmap m_background;
    QVBoxLayout* m_layout = nullptr;
};

// The skin's loginsheet.qss with the skin folder put in for ".*?"; empty when it cannot be read.
// Shared by the login dialog and the loading splash.
QString LoginStyleSheet();
