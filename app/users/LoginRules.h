#pragma once
// The rules of the login without its dialog: the check of a user name and password against the user
// store (userinfo.xml), the remembered name, password and automatic login of Config.ini's [Login]
// group, and what a successful login leaves behind in the application context and the data manager.
//
// Stored forms: a user's pwd attribute and Login/PW hold the hexadecimal cipher text of the password
// followed by the user name (TextCipher.h); a user's right attribute the decimal menu-rights mask
// followed by the user name.
//
// Threads: the GUI thread (the stores and the context's user fields are the GUI thread's).
#include <QString>

enum class LoginCheck {
    Accepted,
    UnknownUser,     // no user of that name (an empty name included), or no readable user store
    WrongPassword,   // the typed password is not the stored one (or longer than any stored one)
    DamagedPassword, // the user's stored password is absent, empty or does not decipher
};

// Checks the typed name and password (exact, letter case counts, nothing trimmed) against the user
// store. A stored password must decipher and end in the user's own name; anything else is damaged,
// and such a user cannot log in with any password.
LoginCheck CheckUserPassword(const QString& name, const QString& password);

// The deciphered password of a stored text with the owner's name as suffix: false when the text does
// not decipher or does not end in that name (the cipher of another owner or a damaged text).
bool DecipherOwnedText(const QString& hex, const QString& owner, QString* plain);
// The cipher text of text followed by the owner's name; false (nothing written) when the pair does
// not fit the cipher.
bool EncipherOwnedText(const QString& text, const QString& owner, QString* hex);

// The menu-rights mask stored for the user: its right attribute deciphered and read as a decimal
// number; 0 when it is absent, does not decipher or is no number.
int StoredMenuRights(const QString& name);

// Config.ini [Login] as the login dialog shows it at start.
struct LoginSettings {
    QString user;     // Login/User
    QString password; // Login/PW deciphered with the user as suffix, only while remember is on
    bool remember = false;
    bool autoLogin = false;
};

// Reads the settings from the INI file at path. Flags are on only for the exact text "true"; a PW
// that does not decipher leaves the password empty; a missing file gives empty settings.
LoginSettings ReadLoginSettings(const QString& path);

// Writes the settings after a successful login: User, RemeberPW and AutoLogin always; PW (the
// password enciphered with the user name) only while remember is on, and removed otherwise, so no
// password stays on disk that the user did not ask to keep. Automatic login goes only with a
// remembered password. False with an error text when the file cannot be written (it is then left as
// it was).
bool WriteLoginSettings(const QString& path, const LoginSettings& settings, QString* error = nullptr);

// Makes the user the logged-in user: the context's user name, menu-rights mask (StoredMenuRights),
// channel-rights map (the single entry "admin" -> "admin" for the user "admin", the stored channel
// rights otherwise; the previous user's entries are dropped) and device-rights map, then the data
// manager's current user and its start-up load. The login dialog and the first-run wizard's
// automatic login both end here.
void ApplyLogin(const QString& name);
