#pragma once
// The rules of a new password for the user "admin", shared by the first-run wizard and the password
// reset: the characters a password may hold, its strength grade (how many character classes it
// mixes), which strength bars the grade lights, and the checks a confirmed password must pass, in
// their order and with their messages. Plain functions without widgets; the dialogs' new-password
// block (NewPasswordFields) applies them to its edits and labels.
//
// Stateless; any thread (the validator, like every widget helper, lives on the GUI thread).
#include <QString>

#include "UserFieldLimits.h"

class QObject;
class QValidator;

// A password needs at least this many characters ...
constexpr int kMinPasswordChars = 8;
// ... and at least this many character classes.
constexpr int kMinPasswordClasses = 2;

// Style sheets of a dark (unlit) and an orange (lit) strength bar. Opaque colours are written as
// rgb(): the style-sheet parser refuses an rgba() without its alpha value and leaves the bar bare.
constexpr const char kBarDarkStyle[] = "background-color:rgb(20,25,30);";
constexpr const char kBarOrangeStyle[] = "background-color:rgb(237,70,2);";

// Number of character classes in the text, 0 to 4: lower-case letters, upper-case letters, digits
// and any other character. 0 for an empty text.
int PasswordGrade(const QString& password);

// How many of the three strength bars a grade lights, from the first: 0 for 0, 1 for 1, 2 for 2 or
// 3, and 3 only for all four classes.
int LitBars(int grade);

// The characters a password may hold: the printable ASCII characters except the space, the two
// square brackets and the backslash (91 characters), at most kMaxPasswordBytes of them, so that
// every password typed can be enciphered with the suffix "admin" and read back at login.
QString PasswordPattern();
// A validator with that pattern (a keystroke or paste that breaks it is refused); owned by parent.
QValidator* NewPasswordValidator(QObject* parent);

// The outcome of the confirming button's check, in the order the rules are tested.
enum class PasswordVerdict {
    Pass,
    EmptyPassword, // "Login.Password should not be empty!" under the password
    TooShort,      // "Login.Password should not be less than 8 characters!" under the password
    EmptyConfirm,  // "Login.Please confirm password!" under the confirmation
    Mismatch,      // "Login.Password is noy same!" under the confirmation
    TooFewClasses, // "Login.Please enter a min of two different types of character!" under the confirmation
};

// Where a failing check shows its message.
enum class PasswordErrorLabel {
    None,
    Password, // the label under the password line; the one under the confirmation keeps its state
    Confirm,  // the label under the confirmation line; the one under the password is hidden
};

struct PasswordCheck {
    PasswordVerdict verdict = PasswordVerdict::Pass;
    const char* messageKey = ""; // language key of the message; empty on Pass
    PasswordErrorLabel label = PasswordErrorLabel::None;
};

// The checks of a new password: the first that fails decides. grade is the grade of the password
// line as the meter last computed it (the class test comes after the confirmation tests).
PasswordCheck CheckNewPassword(const QString& password, const QString& confirm, int grade);
