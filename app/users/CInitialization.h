#pragma once
// The first-run wizard: on the first start the operator sets the password of the built-in user
// "admin" (page "page") and three security questions with their answers (page "page_2"). Finishing
// writes the first files (FirstRunStores: the user, role, view and device files and the first-run
// settings of Config.ini), reloads the settings and either logs "admin" in at once (its auto-login
// box checked) or leaves the login to the login dialog (the context's bShowLoginAfterWizard set).
//
// Next checks the password (PasswordRules) and turns to the questions; there is no way back.
// Finish checks that every answer is filled, then writes. When a file cannot be written the wizard
// says so in a message box and stays open; Login/First then still reads "true", so the wizard runs
// again at the next start. Cancel, the title bar's close button and Escape reject the wizard at any
// time, with nothing written.
//
// Start-up creates it without parent, resizes it to 568 x 376 and runs ExecWizard (1 accepted,
// 0 rejected). GUI thread only; it runs before the main window and before any logic thread.
#include "CPasswordPagesDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CInitialization : public CPasswordPagesDialog {
    Q_OBJECT
public:
    explicit CInitialization(QWidget* parent = nullptr);
    ~CInitialization() override;

    // Runs the wizard modally: 1 when it was finished, 0 when it was rejected.
    int ExecWizard();

public slots:
    // Password page: checks the new password and turns to the questions page.
    void butNext_click();
    // Questions page: checks the answers, writes the first files and accepts.
    void butFinsh_click();

private:
    QCheckBox* m_autoLogin = nullptr;
    QComboBox* m_questions[3] = {};
    QLabel* m_answerErrors[3] = {};
    QPushButton* m_finish = nullptr;
};
