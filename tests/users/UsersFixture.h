#pragma once
// Scratch role and user stores for the users tests: an installation tree with a skin (and, on
// request, the English texts), fresh roleinfo.xml and userinfo.xml, and helpers that store roles and
// users with plain masks and passwords and read them back deciphered, as the login does.
#include <QtTest>

#include "MenuRights.h"
#include "SkinFixture.h"
#include "TextCipher.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

class UsersFixture : public SkinFixture {
public:
    explicit UsersFixture(int style = 1, bool english = false) : SkinFixture(style, english)
    {
        XMLRoleInfo::CreateRoleFile();
        XMLUserInfo::CreateUserFile();
    }

    static void AddRole(const QString& name, int mask, const QMap<QString, QString>& chnl = {})
    {
        ROLE_INFO role;
        role.name = name;
        QVERIFY(MenuRights::EncipherMask(mask, name, &role.right));
        role.desc = name + QStringLiteral(" remark");
        role.chnl = chnl;
        QCOMPARE(XMLRoleInfo::AddRole(role), 0);
    }

    static void AddUser(const QString& name, const QString& password, const QString& role, int mask,
                        const QMap<QString, QString>& chnl = {})
    {
        USER_INFO user;
        user.name = name;
        QByteArray pwd;
        QVERIFY(EncryptToHex(password.toUtf8(), name.toUtf8(), &pwd));
        user.pwd = QString::fromLatin1(pwd);
        user.roleID = XMLRoleInfo::GetRoleId(role).toUInt();
        QVERIFY(user.roleID > 0);
        QVERIFY(MenuRights::EncipherMask(mask, name, &user.right));
        user.desc = name + QStringLiteral(" remark");
        user.chnl = chnl;
        QCOMPARE(XMLUserInfo::AddUser(user), 0);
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
