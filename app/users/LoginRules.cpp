/*
 * Checks a login against the user store, reads and writes the remembered login in Config.ini, and
 * makes a user the current one. A password or rights text stored for a user is enciphered with the
 * owner's name as its suffix; deciphering accepts it only when the deciphered bytes end with that
 * name. CheckUserPassword and StoredMenuRights read user-store values through that check, and the
 * Login settings store the remembered password the same way. ApplyLogin fills the application
 * context first and only then has the data manager load.
 */
#include "LoginRules.h"

#include <QSettings>

#include "CAppContext.h"
#include "CDataManager.h"
#include "ConfigValue.h"
#include "SafeFile.h"
#include "TextCipher.h"
#include "UserFieldLimits.h"
#include "XMLUserInfo.h"

namespace {
const QString kAdmin = QStringLiteral("admin");
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");
} // namespace

// The result is false when hex is empty, when the text cannot be deciphered, or when it does not
// end with the owner's name; *plain is written only on success.
bool DecipherOwnedText(const QString& hex, const QString& owner, QString* plain)
{
    if (hex.isEmpty())
        return false;
    // Deciphered without dropping a suffix, so the owner's name at the end can be compared.
    QByteArray whole;
    if (!DecryptFromHex(hex.toLatin1(), QByteArray(), &whole))
        return false;
    const QByteArray suffix = owner.toUtf8();
    if (!whole.endsWith(suffix))
        return false;
    *plain = QString::fromUtf8(whole.left(whole.size() - suffix.size()));
    return true;
}

bool EncipherOwnedText(const QString& text, const QString& owner, QString* hex)
{
    // When enciphering fails, *hex is left as it was and the caller gets false.
    QByteArray cipher;
    if (!EncryptToHex(text.toUtf8(), owner.toUtf8(), &cipher))
        return false;
    *hex = QString::fromLatin1(cipher);
    return true;
}

LoginCheck CheckUserPassword(const QString& name, const QString& password)
{
    // An empty name is rejected before the user store is asked.
    if (name.isEmpty() || !XMLUserInfo::UserExists(name))
        return LoginCheck::UnknownUser;
    QString stored;
    // The stored password is deciphered with this user's own name, so text stored for another name
    // fails the suffix check and reports DamagedPassword, not WrongPassword.
    if (!DecipherOwnedText(XMLUserInfo::GetUserPassword(name), name, &stored))
        return LoginCheck::DamagedPassword;
    return password == stored ? LoginCheck::Accepted : LoginCheck::WrongPassword;
}

int StoredMenuRights(const QString& name)
{
    QString text;
    // A rights text that cannot be deciphered yields 0, which means no menu rights.
    if (!DecipherOwnedText(XMLUserInfo::GetUserRight(name), name, &text))
        return 0;
    return WholeNumber(text);
}

LoginSettings ReadLoginSettings(const QString& path)
{
    LoginSettings settings;
    // With no path, the defaults of LoginSettings are returned and no file is opened.
    if (path.isEmpty())
        return settings;
    const QSettings config(path, QSettings::IniFormat);
    settings.user = SettingText(config, QStringLiteral("Login/User"));
    settings.remember = SettingFlag(config, QStringLiteral("Login/RemeberPW"));
    settings.autoLogin = SettingFlag(config, QStringLiteral("Login/AutoLogin"));
    // The password is read only when the remember flag is set, and it is deciphered with the
    // stored user name.
    if (settings.remember) {
        QString password;
        if (DecipherOwnedText(SettingText(config, QStringLiteral("Login/PW")), settings.user, &password))
            settings.password = password;
    }
    return settings;
}

bool WriteLoginSettings(const QString& path, const LoginSettings& settings, QString* error)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no data folder");
        return false;
    }
    QString cipher;
    // The password is remembered only when enciphering succeeds, and auto login is kept only when
    // the password is remembered, so the file never asks for auto login without a password.
    const bool remember = settings.remember && EncipherOwnedText(settings.password, settings.user, &cipher);
    const bool autoLogin = settings.autoLogin && remember;
    return SafeWriteIni(
        path,
        [&](QSettings& s) {
            s.setValue(QStringLiteral("Login/User"), settings.user);
            if (remember)
                s.setValue(QStringLiteral("Login/PW"), cipher);
            else
                s.remove(QStringLiteral("Login/PW"));
            s.setValue(QStringLiteral("Login/RemeberPW"), remember ? kTrue : kFalse);
            s.setValue(QStringLiteral("Login/AutoLogin"), autoLogin ? kTrue : kFalse);
        },
        error, WriteFailure::Keep);
}

void ApplyLogin(const QString& name)
{
    CAppContext* ctx = CAppContext::GetInstance();
    ctx->strUserName = name;
    ctx->nUserRight = StoredMenuRights(name);
    // The map is cleared first so that the channel rights of the previous user do not remain.
    ctx->mapChannelRight.clear();
    // admin gets a single entry mapping admin to admin instead of its rights from the user store.
    if (name == kAdmin)
        ctx->mapChannelRight.insert(kAdmin, kAdmin);
    else
        XMLUserInfo::GetUserChannelRights(ctx->mapChannelRight, name);
    // The rights map is built only after the user name, menu rights and channel map are all in
    // place.
    ctx->BuildRightsMap();
    CDataManager* data = CDataManager::GetInstance();
    data->currentUserName = name;
    // The data manager loads only after its currentUserName has been set to the new user.
    data->LoadAll();
}
