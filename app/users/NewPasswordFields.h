#pragma once
// The new-password block of the first-run wizard and of the password reset: the password and
// confirmation lines (one password validator on both), a red error label under each, and the
// strength meter (caption and three bars). It builds its rows into the caller's vertical layout and
// applies PasswordRules to them; the dialog connects the password line's textChanged to its own
// GradeChanged slot, which calls UpdateMeter, and runs Check from its confirming slot.
//
// Object names, as the skins' style sheets and the tests know them: linePassword, lineConfirm,
// labPassword, labConfirm, labError1, labError2, labSrtength, labGrade1..labGrade3.
//
// GUI thread only. The widgets and the validator belong to the parent widget given to the
// constructor; this object only points at them and must not outlive them.
#include <QString>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

class NewPasswordFields {
public:
    // Builds the five rows (password, its error, strength, confirmation, its error) into layout,
    // whose widget is parent. lineMinHeight is the lines' minimum height (0 for none). The error
    // labels start hidden and the bars dark; a shown one hides again when the user edits either line.
    NewPasswordFields(QWidget* parent, QVBoxLayout* layout, int lineMinHeight);

    // Recomputes the grade from the password line's text and restyles the three bars.
    void UpdateMeter(const QString& text);
    // The new-password checks on both lines: true when the password passes; otherwise the one
    // message is shown under the line it concerns.
    bool Check();
    // Shows a message under the confirmation line (and hides the one under the password line).
    void ShowConfirmError(const QString& text);

    int Grade() const { return m_grade; }
    QString Password() const;

    QLineEdit* passwordLine = nullptr;
    QLineEdit* confirmLine = nullptr;
    QLabel* passwordLabel = nullptr;
    QLabel* confirmLabel = nullptr;
    QLabel* strengthLabel = nullptr;
    QLabel* error1 = nullptr;
    QLabel* error2 = nullptr;
    QLabel* bars[3] = {};

private:
    int m_grade = 0;
};
