#pragma once
// Roles and users as the administrator stores them on the Users page (roleinfo.xml and userinfo.xml of
// the installation the data manager uses; password, menu-rights mask and channel rights enciphered as
// the page writes them), and the login of such a user as the login dialog's OK makes it: the password
// checked against the store, then ApplyLogin (the context's rights, the data manager's start-up load).
// A missing role or user file is made first (EnsureRoleFile, EnsureUserFile). The helpers check with
// QVERIFY/QCOMPARE: a caller tests QTest::currentTestFailed() after them. GUI thread; link zorvik_users.
#include <QtTest>

#include "CAppContext.h"
#include "CDataManager.h"
#include "ChannelRights.h"
#include "LoginRules.h"
#include "MenuRights.h"
#include "TextCipher.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

// Points the context's role and user files at the data folder of the data manager in use (a context
// made before the test's installation tree still names an earlier one).
inline void UseDataFolderForUsers()
{
    const QString data = CDataManager::GetInstance()->strDataPath;
    if (data.isEmpty())
        return;
    CAppContext* ctx = CAppContext::GetInstance();
    ctx->strRoleInfoPath = data + QStringLiteral("/roleinfo.xml");
    ctx->strUserInfoPath = data + QStringLiteral("/userinfo.xml");
}

inline void StoreRole(const QString& name, int mask, const ChannelRightsMap& chnl = {})
{
    ROLE_INFO role;
    role.name = name;
    QVERIFY(MenuRights::EncipherMask(mask, name, &role.right));
    role.desc = name + QStringLiteral(" remark");
    role.chnl = chnl;
    QCOMPARE(XMLRoleInfo::EnsureRoleFile(), 0);
    QCOMPARE(XMLRoleInfo::AddRole(role), 0);
}

inline void StoreUser(const QString& name, const QString& password, const QString& role, int mask,
                      const ChannelRightsMap& chnl = {})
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
    QCOMPARE(XMLUserInfo::EnsureUserFile(), 0);
    QCOMPARE(XMLUserInfo::AddUser(user), 0);
}

// A role of the mask and channel rights ("<name>s") with the user `name` in it, holding the same, logged
// in with its password.
inline void LogInRestrictedUser(const QString& name, const QString& password, int mask,
                                const ChannelRightsMap& chnl)
{
    const QString role = name + QLatin1Char('s');
    UseDataFolderForUsers();
    StoreRole(role, mask, chnl);
    if (QTest::currentTestFailed())
        return;
    StoreUser(name, password, role, mask, chnl);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(CheckUserPassword(name, password), LoginCheck::Accepted);
    ApplyLogin(name);
}
