#include "FirstRunStores.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "ConfigValue.h"
#include "LoginRules.h"
#include "ProgramDir.h"
#include "SafeFile.h"
#include "XMLDeviceInfo.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"
#include "XMLViewInfo.h"

namespace {

const QString kAdmin = QStringLiteral("admin");
// Every menu right.
const QString kAllMenuRights = QStringLiteral("65535");

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The reason shown to the operator names the file; the folder is the data folder they know.
QString CannotWrite(const QString& path)
{
    return QStringLiteral("%1 could not be written").arg(QFileInfo(path).fileName());
}

QString CannotReadOrWrite(const QString& path)
{
    return QStringLiteral("%1 could not be read or written").arg(QFileInfo(path).fileName());
}

// The stored form of a text owned by a user (password, rights): enciphered with the owner's name;
// empty when it does not fit the cipher.
QString Encipher(const QString& text, const QString& owner)
{
    QString hex;
    return EncipherOwnedText(text, owner, &hex) ? hex : QString();
}

// A readable device list that holds something of the operator's: a device, a channel placed in a
// group, a group besides the root (at any depth), or ids handed out before (GlobalID beyond 1). A
// first run (after the other stores were lost or the wizard was forced) must not throw it away. A
// missing file holds nothing; a damaged one is not readable here and is kept by CreateDefaultXml.
bool HoldsSomethingToKeep(const QString& path)
{
    XMLDeviceInfo store;
    if (store.Load(path) != XMLDeviceInfo::kOk)
        return false;
    DEVICE_INFO device;
    VIDEO_CHANNEL video;
    if (store.GetFirstDevice(&device) == 0 || store.GetFirstVideo(&video) == 0)
        return true;
    ORG_INFO org;
    for (int more = store.GetFirstOrg(&org); more == 0; more = store.GetNextOrg(&org)) {
        std::vector<ORG_INFO> children;
        store.GetChildOrgs(org.nOrgID, &children, false);
        if (org.nOrgID != 0 || !children.empty())
            return true;
    }
    int nextId = 0;
    return store.ReadGlobalId(&nextId) == 0 && nextId > 1;
}

} // namespace

bool WriteFirstRunStores(const FirstRunInput& input, QString* error)
{
    CAppContext* ctx = CAppContext::GetInstance();
    const QString data = ctx->strDataPath;
    if (data.isEmpty())
        return Fail(error, QStringLiteral("there is no data folder"));

    // Everything that is enciphered is enciphered first: nothing is written for input that cannot be.
    const QString password = Encipher(input.password, kAdmin);
    const QString rights = Encipher(kAllMenuRights, kAdmin);
    if (password.isEmpty() || rights.isEmpty())
        return Fail(error, QStringLiteral("the password is too long to be stored"));
    ThreeTexts answers;
    for (int i = 0; i < kSecurityQuestions; ++i) {
        answers[i] = EncipherAnswer(input.answers[i]);
        if (answers[i].isEmpty())
            return Fail(error, QStringLiteral("answer %1 is too long to be stored").arg(i + 1));
    }

    // The operator's users, roles and saved views stay: only admin's role and admin are set. A file
    // that exists but cannot be read is never replaced, and fails the first run before anything is
    // written.
    if (XMLRoleInfo::EnsureRoleFile() != 0)
        return Fail(error, CannotReadOrWrite(ctx->strRoleInfoPath));
    if (XMLUserInfo::EnsureUserFile() != 0)
        return Fail(error, CannotReadOrWrite(ctx->strUserInfoPath));
    QMap<QString, QString> viewGroups;
    if (XMLViewInfo::GetViewGroups(viewGroups) != 0)
        return Fail(error, CannotReadOrWrite(ctx->strViewInfoPath));

    // admin's role and admin: changed where they are, added (with the next id) where they are not.
    const ROLE_INFO role{kAdmin, rights, QStringLiteral("admin role"), {}};
    const QString oldRoleId = XMLRoleInfo::GetRoleId(kAdmin);
    const int roleWritten =
        oldRoleId.isEmpty() ? XMLRoleInfo::AddRole(role)
                            : XMLRoleInfo::ModifyRole(oldRoleId, role.name, role.desc, role.right, role.chnl);
    // Read back: a record that lacks an attribute keeps its old value, which is no admin role.
    const QString roleId = XMLRoleInfo::GetRoleId(kAdmin);
    bool roleIdOk = false;
    const USER_INFO user{kAdmin, password, roleId.toUInt(&roleIdOk), rights, QStringLiteral("admin user"),
                         {}};
    if (roleWritten != 0 || !roleIdOk || XMLRoleInfo::GetRoleRight(kAdmin) != rights)
        return Fail(error, CannotWrite(ctx->strRoleInfoPath));
    const QString userId = XMLUserInfo::GetUserId(kAdmin);
    const int userWritten =
        userId.isEmpty() ? XMLUserInfo::AddUser(user)
                         : XMLUserInfo::ModifyUserWithPassword(userId, user.name, user.roleID, user.pwd,
                                                               user.desc, user.right, user.chnl);
    if (userWritten != 0 || XMLUserInfo::GetUserPassword(kAdmin) != password ||
        XMLUserInfo::GetUserRoleId(kAdmin) != roleId || XMLUserInfo::GetUserRight(kAdmin) != rights)
        return Fail(error, CannotWrite(ctx->strUserInfoPath));

    // A view group only where there is none: the file then holds nothing to keep, and is made anew.
    if (viewGroups.isEmpty() && XMLViewInfo::CreateViewFile(Translate("ViewGroud")) != 0)
        return Fail(error, CannotWrite(ctx->strViewInfoPath));

    // data.xml only where there is none or it holds nothing to keep (the root group alone).
    if (!HoldsSomethingToKeep(data + QStringLiteral("/data.xml")) &&
        XMLDeviceInfo::CreateDefaultXml(data) != XMLDeviceInfo::kOk)
        return Fail(error, CannotWrite(data + QStringLiteral("/data.xml")));

    const QString configPath = ctx->ConfigPath();
    QString language;
    {
        const QSettings config(configPath, QSettings::IniFormat);
        language = SettingText(config, QStringLiteral("System/Language"));
    }
    const QList<QPair<QString, QString>> sounds = FirstRunAlarmSounds(language);
    const bool written = SafeWriteIni(configPath, [&](QSettings& s) {
        s.setValue(QStringLiteral("Login/First"), QStringLiteral("false"));
        for (int i = 0; i < kSecurityQuestions; ++i)
            s.setValue(QStringLiteral("Login/Question%1").arg(i + 1), input.questions[i]);
        for (int i = 0; i < kSecurityQuestions; ++i)
            s.setValue(QStringLiteral("Login/Answer%1").arg(i + 1), answers[i]);
        for (const auto& folder : FirstRunStorageFolders(data))
            s.setValue(folder.first, folder.second);
        for (const auto& sound : sounds)
            s.setValue(sound.first, sound.second);
    });
    if (!written)
        return Fail(error, CannotWrite(configPath));
    return true;
}
