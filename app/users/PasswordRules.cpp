/*
 * Grades a password by its character classes, maps the grade to lit bars, builds the
 * allowed-character pattern and its validator, and runs the new-password checks in a fixed order
 * in which the first failure decides.
 */
#include "PasswordRules.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "TextKey.h"

int PasswordGrade(const QString& password)
{
    bool lower = false, upper = false, digit = false, other = false;
    // Classes are tested per UTF-16 unit; anything but an ASCII letter or digit, a non-ASCII
    // letter included, counts as "other". Example: "Abc12345" sets lower, upper and digit, grade
    // 3, which lights two bars.
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = true;
        else if (u >= u'a' && u <= u'z')
            lower = true;
        else if (u >= u'A' && u <= u'Z')
            upper = true;
        else
            other = true;
    }
    return int(lower) + int(upper) + int(digit) + int(other);
}

int LitBars(int grade)
{
    if (grade <= 0)
        return 0;
    if (grade == 1)
        return 1;
    if (grade < 4)
        return 2;
    return 3;
}

QString PasswordPattern()
{
    // The hyphen is escaped so that it never reads as a range; the double quote is one of the
    // accepted characters.
    return QStringLiteral("[a-zA-Z0-9\\-`=;',./~!@#$%^&*()_+|{}:\"<>?]{0,%1}").arg(kMaxPasswordBytes);
}

QValidator* NewPasswordValidator(QObject* parent)
{
    return new QRegularExpressionValidator(QRegularExpression(PasswordPattern()), parent);
}

PasswordCheck CheckNewPassword(const QString& password, const QString& confirm, int grade)
{
    if (password.isEmpty())
        return {PasswordVerdict::EmptyPassword, TEXT_KEY("Login.Password should not be empty!"),
                PasswordErrorLabel::Password};
    // size() counts UTF-16 units, which for the validator's ASCII-only set equals the characters
    // typed.
    if (password.size() < kMinPasswordChars)
        return {PasswordVerdict::TooShort, TEXT_KEY("Login.Password should not be less than 8 characters!"),
                PasswordErrorLabel::Password};
    if (confirm.isEmpty())
        return {PasswordVerdict::EmptyConfirm, TEXT_KEY("Login.Please confirm password!"),
                PasswordErrorLabel::Confirm};
    if (confirm != password)
        return {PasswordVerdict::Mismatch, TEXT_KEY("Login.Password is noy same!"),
                PasswordErrorLabel::Confirm};
    // Tested last, so an empty or differing confirmation is reported before a password with too
    // few classes.
    if (grade < kMinPasswordClasses)
        return {PasswordVerdict::TooFewClasses,
                TEXT_KEY("Login.Please enter a min of two different types of character!"),
                PasswordErrorLabel::Confirm};
    return {};
}
