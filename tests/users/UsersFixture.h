#pragma once
// Scratch role and user stores for the users tests: an installation tree with a skin (and, on
// request, the English texts), fresh roleinfo.xml and userinfo.xml, the administrator's rights (the
// Users page's user changes roles and users), and helpers that store roles and users with plain masks
// and passwords and read them back deciphered, as the login does.
#include <QtTest>

#include "MenuRights.h"
#include "RestrictedUser.h"
#include "SkinFixture.h"
#include "TextCipher.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

class UsersFixture : public SkinFixture {
public:
    explicit UsersFixture(int style = 1, bool english = false) : SkinFixture(style, english)
    {
        Context()->nUserRight = MenuRights::kAll;
        XMLRoleInfo::CreateRoleFile();
        XMLUserInfo::CreateUserFile();
    }

    static void AddRole(const QString& name, int mask, const QMap<QString, QString>& chnl = {})
    {
        StoreRole(name, mask, chnl);
    }

    static void AddUser(const QString& name, const QString& password, const QString& role, int mask,
                        const QMap<QString, QString>& chnl = {})
    {
        StoreUser(name, password, role, mask, chnl);
    }

    // The password the login would compare: the stored text deciphered with the user's name.
    static QString PasswordOf(const QString& name)
    {
        QByteArray plain;
        if (!DecryptFromHex(XMLUserInfo::GetUserPassword(name).toUtf8(), name.toUtf8(), &plain))
            return QStringLiteral("<undecipherable>");
        return QString::fromUtf8(plain);
    }
    static int UserMask(const QString& name)
    {
        return MenuRights::DecipherMask(XMLUserInfo::GetUserRight(name), name);
    }
    static int RoleMask(const QString& name)
    {
        return MenuRights::DecipherMask(XMLRoleInfo::GetRoleRight(name), name);
    }
    static QMap<QString, QString> UserChannels(const QString& name)
    {
        QMap<QString, QString> out;
        XMLUserInfo::GetUserChannelRights(out, name);
        return out;
    }
    static QMap<QString, QString> RoleChannels(const QString& name)
    {
        QMap<QString, QString> out;
        XMLRoleInfo::GetRoleChannelRights(out, name);
        return out;
    }
};
