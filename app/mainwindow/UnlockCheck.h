#pragma once
// The rules of the lock screen without its widgets: whether a typed password ends the lock. The
// comparison with the user's stored password goes through IPasswordCheck, so that the users
// subsystem (or a test) can supply its own.
//
// Threads: the GUI thread (the user store is read from its file on each check).
#include <QString>

class IPasswordCheck {
public:
    virtual ~IPasswordCheck() = default;
    // True when password (non-empty) is the stored password of the user.
    virtual bool IsUserPassword(const QString& user, const QString& password) = 0;
};

// The users store's check, the same as the login's (CheckUserPassword): the user's pwd attribute
// deciphered, ending in the user's name, compared exactly (letter case counts). A user without a
// stored password, or a text that does not decipher, matches nothing.
class StoredPasswordCheck : public IPasswordCheck {
public:
    bool IsUserPassword(const QString& user, const QString& password) override;
    // True when the user store holds a password for the user, so a lock can end at all.
    static bool HasStoredPassword(const QString& user);
};

enum class UnlockResult {
    NoInput,       // "Main.Please input password!"
    WrongPassword, // "Main.Invalid Password!"
    Unlocked,
};

// The outcome of one press of OK with the typed text for the logged-in user.
UnlockResult CheckUnlock(const QString& typed, const QString& user, IPasswordCheck& check);
// The language key of the message an outcome shows; empty for Unlocked.
const char* UnlockMessageKey(UnlockResult result);
