/*
 * Decides the lock screen's outcome for a typed password. CheckUnlock separates empty input from a
 * real check made through the given IPasswordCheck. UnlockMessageKey maps the outcome to the
 * language key the screen shows. StoredPasswordCheck reads the user store again on every call.
 */
#include "UnlockCheck.h"

#include "LoginRules.h"
#include "TextKey.h"
#include "XMLUserInfo.h"

bool StoredPasswordCheck::IsUserPassword(const QString& user, const QString& password)
{
    // The login's own check: a stored password that does not decipher matches nothing.
    return !password.isEmpty() && CheckUserPassword(user, password) == LoginCheck::Accepted;
}

bool StoredPasswordCheck::HasStoredPassword(const QString& user)
{
    return !XMLUserInfo::GetUserPassword(user).isEmpty();
}

UnlockResult CheckUnlock(const QString& typed, const QString& user, IPasswordCheck& check)
{
    if (typed.isEmpty())
        return UnlockResult::NoInput;
    return check.IsUserPassword(user, typed) ? UnlockResult::Unlocked : UnlockResult::WrongPassword;
}

// Unlocked shows no message, so it leaves the switch and returns the empty key.
const char* UnlockMessageKey(UnlockResult result)
{
    switch (result) {
    case UnlockResult::NoInput:
        return TEXT_KEY("Main.Please input password!");
    case UnlockResult::WrongPassword:
        return TEXT_KEY("Main.Invalid Password!");
    case UnlockResult::Unlocked:
        break;
    }
    return "";
}
