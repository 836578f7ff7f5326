#pragma once
// The password reset of the user "admin": the operator answers the three security questions that
// the first-run wizard stored in Config.ini and, when all three match, sets a new password with the
// same rules and strength meter as the wizard. Only the pwd attribute of "admin" in userinfo.xml
// changes, whatever user name the login dialog holds.
//
// Two pages: the questions first ("page_2"), then the new password ("page"); there is no way back.
// Next checks the answers (empty ones first, then the comparison, letter case and blanks counting;
// attempts are not limited). OK checks the new password and stores it: the dialog is accepted only
// when the password was written; otherwise it stays open with a red message. Cancel, the title
// bar's close button and Escape leave everything as it was.
//
// The login dialog creates it without parent, resizes it to 541 x 377 and runs it with exec()
// (1 after a stored password, 0 otherwise). GUI thread only; it runs before the main window exists.
#include "CPasswordPagesDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CForgotpwd : public CPasswordPagesDialog {
    Q_OBJECT
public:
    explicit CForgotpwd(QWidget* parent = nullptr);
    ~CForgotpwd() override;

public slots:
    // Questions page: checks the answers and turns to the new-password page when all three match.
    void butNext_click();
    // New-password page: checks the password and stores it for "admin".
    void butOK_click();

private:
    QLabel* m_questions[3] = {};
    QLabel* m_answerError = nullptr;
    QPushButton* m_ok = nullptr;
};
