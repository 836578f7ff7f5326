#pragma once
// The lock screen: a modal password dialog on the dialog base that covers all interaction with the
// program until the logged-in user's password is typed. It has no close button; Escape, reject() and
// the window system's close leave it open, so the right password is the only way out. Each wrong
// attempt replaces the red message; attempts are not limited.
//
// The frame's lock command creates it without parent, resizes it to 325 x 169 and runs it modally
// (exec(), which returns 1 once unlocked); the creator owns and deletes it afterwards.
//
// GUI thread only. The password check is not owned and must outlive the dialog.
#include "CTitleDialog.h"
#include "UnlockCheck.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CLockDialog : public CTitleDialog {
    Q_OBJECT
public:
    // user: the logged-in user whose password unlocks; check: how that password is checked.
    CLockDialog(const QString& user, IPasswordCheck& check, QWidget* parent = nullptr);
    ~CLockDialog() override;

    bool IsUnlocked() const { return m_unlocked; }

public slots:
    // Checks the typed password: unlocks (accept) or shows why not; the typed text stays.
    void slo_btnOk_click();
    // Refused: the lock ends only through the password.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_user;
    IPasswordCheck& m_check;
    bool m_unlocked = false;
    QPushButton* m_ok = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_prompt = nullptr;
    QLineEdit* m_password = nullptr;
};
