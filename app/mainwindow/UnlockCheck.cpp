#include "UnlockCheck.h"

#include "TextCipher.h"
#include "TextKey.h"
#include "XMLUserInfo.h"

bool StoredPasswordCheck::IsUserPassword(const QString& user, const QString& password)
{
    const QByteArray stored = XMLUserInfo::GetUserPassword(user).toLatin1();
    const QByteArray suffix = user.toUtf8();
    char plain[256] = {};
    if (!DecryptString(stored.constData(), plain, suffix.constData()))
        plain[0] = '\0'; // nothing deciphered: only an empty text would match, and that is refused
    const QString deciphered = QString::fromUtf8(plain, static_cast<qsizetype>(strnlen(plain, sizeof plain)));
    return !password.isEmpty() && password == deciphered;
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
