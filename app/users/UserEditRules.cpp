/*
 * Validates and saves the roles and users of the Users page into the XML role and user stores.
 * Save checks the right, the name and its length, enciphers the menu mask under the new name and
 * hands off to SaveRole or SaveUser. A mask or password is stored with its owner's name as cipher
 * suffix, so a rename re-enciphers the password and a move to another role re-enciphers the
 * narrowed mask. KeepUnshownRights carries over stored channel rights the device trees cannot
 * show. Store calls return 0 on success; another value becomes kSaveFailed or is passed back.
 */
#include "UserEditRules.h"

#include <QStringList>

#include "CDataManager.h"
#include "LoginRules.h"
#include "MenuRights.h"
#include "StoreErrors.h"
#include "TextKey.h"
#include "UserFieldLimits.h"
#include "UserRights.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"
#include "XmlStoreFile.h"

namespace UserEditRules {

const char* const kRoleNameExisted = TEXT_KEY("User.Role name existed.");
const char* const kRoleNameEmpty = TEXT_KEY("User.Role name should not be empty!");
const char* const kUserNameExisted = TEXT_KEY("User.User name existed.");
const char* const kUserNameEmpty = TEXT_KEY("User.User name should not be empty!");
const char* const kNameTooLong = TEXT_KEY("User.Name is too long!");
const char* const kNoRole = TEXT_KEY("User.Please select a role!");
const char* const kSaveFailed = TEXT_KEY("User.The change could not be saved.");
const char* const kPasswordEmpty = TEXT_KEY("User.Password should not be empty!");
const char* const kPasswordShort = TEXT_KEY("User.Password should not be less than 8 characters!");
const char* const kPasswordTooLong = TEXT_KEY("User.Password is too long!");
const char* const kConfirmEmpty = TEXT_KEY("User.Please confirm password!");
const char* const kPasswordDiffers = TEXT_KEY("User.Password is noy same!");
const char* const kPasswordClasses = TEXT_KEY("User.Please enter a min of two different types of character!");

namespace {

bool EncipherPassword(const QString& password, const QString& user, QString* hex)
{
    return EncipherOwnedText(password, user, hex);
}

// Every user name of the store, whatever its role.
QStringList AllUserNames()
{
    QStringList names;
    XMLUserInfo::GetUserNames(names);
    return names;
}

// Whether the device list holds the channel of key ("device id:channel index"), so that the edit
// page's trees can show it.
bool DeviceListHolds(const QString& key)
{
    // Example: "12:3" gives device 12 and channel 3, which must be below that device's channel
    // count. Without a colon the colon test makes the result false whatever the parsed parts give.
    const int colon = key.indexOf(QLatin1Char(':'));
    bool devOk = false, channelOk = false;
    const int devId = key.left(colon).toInt(&devOk);
    const int channel = key.mid(colon + 1).toInt(&channelOk);
    if (colon < 0 || !devOk || !channelOk || !CDataManager::HasInstance())
        return false;
    DeviceRef device{CDataManager::GetInstance()->GetDevice(devId)};
    return device && channel >= 0 && channel < device->nTotalChannel;
}

const char* SaveRole(const EditInput& in, const QString& right)
{
    int result = 0;
    // Editing keeps the role's id and adds back stored rights of channels the trees cannot show; a
    // new role stores the page's map as given.
    if (in.mode == kEditRole) {
        const QString id = XMLRoleInfo::GetRoleId(in.currentName);
        ChannelRightsMap stored;
        XMLRoleInfo::GetRoleChannelRights(stored, in.currentName);
        ChannelRightsMap chnl = in.chnl;
        KeepUnshownRights(stored, nullptr, chnl);
        result = XMLRoleInfo::ModifyRole(id, in.name, in.desc, right, chnl);
    } else {
        ROLE_INFO role;
        role.name = in.name;
        role.right = right;
        role.desc = in.desc;
        role.chnl = in.chnl;
        result = XMLRoleInfo::AddRole(role);
    }
    return result == 0 ? nullptr : kSaveFailed;
}

const char* SaveUser(const EditInput& in, const QString& right)
{
    const QString roleId = XMLRoleInfo::GetRoleId(in.roleName);
    if (roleId.isEmpty())
        return kNoRole; // a user without a role would vanish from the page
    const uint32_t roleNumber = roleId.toUInt();

    // The password to store: null keeps the stored text as it is.
    QString pwd;
    bool setPassword = true;
    // An unchanged password under the same name is not written (ModifyUser); under a new name it
    // is deciphered with the old name and enciphered with the new one. If the old text does not
    // decipher, it is left as stored.
    if (in.mode == kEditUser && in.passwordUnchanged) {
        setPassword = false;
        if (in.name != in.currentName) {
            // Stored under the old name as suffix: re-encipher it under the new one.
            QString plain;
            if (DecipherOwnedText(XMLUserInfo::GetUserPassword(in.currentName), in.currentName, &plain)) {
                if (!EncipherPassword(plain, in.name, &pwd))
                    return kNameTooLong;
                setPassword = true;
            }
        }
    } else {
        // A new or changed password must pass PasswordProblem before its cipher's length limit is
        // tried.
        if (const char* problem = PasswordProblem(in.password, in.confirm, in.passwordGrade))
            return problem;
        if (!EncipherPassword(in.password, in.name, &pwd))
            return kNameTooLong;
    }

    int result = 0;
    if (in.mode == kEditUser) {
        const QString id = XMLUserInfo::GetUserId(in.currentName);
        ChannelRightsMap stored;
        XMLUserInfo::GetUserChannelRights(stored, in.currentName);
        ChannelRightsMap chnl = in.chnl;
        // Under the admin role stored rights are kept as they were; under another role each kept
        // value is ANDed with what that role grants.
        if (IsAdmin(in.roleName)) {
            KeepUnshownRights(stored, nullptr, chnl);
        } else {
            ChannelRightsMap roleMap;
            XMLRoleInfo::GetRoleChannelRights(roleMap, in.roleName);
            KeepUnshownRights(stored, &roleMap, chnl);
        }
        result = setPassword
                     ? XMLUserInfo::ModifyUserWithPassword(id, in.name, roleNumber, pwd, in.desc, right, chnl)
                     : XMLUserInfo::ModifyUser(id, in.name, roleNumber, in.desc, right, chnl);
    } else {
        // A new user gets the page's channel map without any carried-over rights.
        USER_INFO user;
        user.name = in.name;
        user.pwd = pwd;
        user.roleID = roleNumber;
        user.right = right;
        user.desc = in.desc;
        user.chnl = in.chnl;
        result = XMLUserInfo::AddUser(user);
    }
    return result == 0 ? nullptr : kSaveFailed;
}

// Roles and users belong to the Users page: a change needs its right (a refusal is the store's
// reason the page shows).
bool MayChangeUsers(const char* action)
{
    return MayChangeStore(MenuRights::kUsers, action);
}

} // namespace

bool IsAdmin(const QString& name)
{
    return name == MenuRights::AdminName();
}

int PasswordGrade(const QString& text)
{
    bool digit = false, lower = false, upper = false, other = false;
    // A character outside Latin-1 becomes '?' in toLatin1 and so counts as "other". Example:
    // "Passw0rd" sets upper, lower and digit, grade 3.
    for (const char c : text.toLatin1()) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c >= 'a' && c <= 'z')
            lower = true;
        else if (c >= 'A' && c <= 'Z')
            upper = true;
        else
            other = true;
    }
    return int(digit) + int(lower) + int(upper) + int(other);
}

int LitBars(int grade)
{
    if (grade <= 0)
        return 0;
    if (grade == 1)
        return 1;
    // Two or three classes light two bars; only all four light the third.
    return grade >= 4 ? 3 : 2;
}

const char* PasswordProblem(const QString& password, const QString& confirm, int grade)
{
    if (password.isEmpty())
        return kPasswordEmpty;
    if (password.size() < kMinPasswordChars)
        return kPasswordShort;
    // The minimum counts UTF-16 units and the maximum UTF-8 bytes, so text with multi-byte
    // characters reaches the byte limit with fewer characters.
    if (!FitsUtf8Bytes(password, kMaxPasswordBytes))
        return kPasswordTooLong;
    if (confirm.isEmpty())
        return kConfirmEmpty;
    if (password != confirm)
        return kPasswordDiffers;
    // grade is the caller's value, not recomputed from password.
    if (grade < 2)
        return kPasswordClasses;
    return nullptr;
}

void KeepUnshownRights(const ChannelRightsMap& stored, const ChannelRightsMap* role, ChannelRightsMap& chnl)
{
    // A map that is the all-channels or no-channels marker adds nothing to chnl.
    if (ChannelRights::IsAllChannels(stored) || ChannelRights::IsNoChannels(stored))
        return; // a marker map holds no channel
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (DeviceListHolds(it.key()))
            continue; // shown by the trees: what they give is the operator's choice
        QString value = it.value();
        // Example: stored "3:0" -> "7" and the role grants "5": 5 & 7 = 5 is kept; with no grant
        // for "3:0" the entry is dropped; a role marked all-channels leaves 7 as it is.
        if (role && !ChannelRights::IsAllChannels(*role)) {
            const QString granted = role->value(it.key());
            if (granted.isEmpty())
                continue;
            value = QString::number(granted.toInt() & value.toInt());
        }
        // A value of 0 is not inserted, so no kept entry grants nothing.
        if (value.toInt() != 0)
            chnl.insert(it.key(), value);
    }
}

bool UserNameTaken(const QString& name, const QString& except)
{
    // The exact name is looked up first through its role id; the loop then compares
    // case-insensitively with every name but except, so "Bob" is taken when "bob" exists, and a
    // user's own current name never blocks its edit.
    if (name != except && !XMLUserInfo::GetUserRoleId(name).isEmpty())
        return true;
    for (const QString& other : AllUserNames()) {
        if (other == except)
            continue;
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

const char* Save(const EditInput& in)
{
    const bool role = in.mode == kEditRole || in.mode == kAddRole;
    const bool user = in.mode == kEditUser || in.mode == kAddUser;
    // Any other mode saves nothing and returns null, as a success does.
    if (!role && !user)
        return nullptr;
    // The right is checked before any name test, so without it no name message is shown.
    if (!MayChangeUsers(role ? "save a role" : "save a user"))
        return UserRights::NoChangeRightKey();
    const bool editing = in.mode == kEditRole || in.mode == kEditUser;

    if (role) {
        // A taken name is refused before an empty one; an edited role may keep its own name. The
        // empty test trims, so a name of blanks is refused, but a name that passes is stored
        // untrimmed.
        const bool exists = !XMLRoleInfo::GetRoleId(in.name).isEmpty();
        if (exists && (!editing || in.name != in.currentName))
            return kRoleNameExisted;
        if (in.name.trimmed().isEmpty())
            return kRoleNameEmpty;
    } else {
        if (UserNameTaken(in.name, editing ? in.currentName : QString()))
            return kUserNameExisted;
        if (in.name.trimmed().isEmpty())
            return kUserNameEmpty;
    }
    if (!FitsUtf8Bytes(in.name, kMaxUserNameBytes))
        return kNameTooLong;

    QString right;
    // The mask is enciphered with the new name, so the stored right follows a rename; a name too
    // long for the cipher is refused here.
    if (!MenuRights::EncipherMask(in.menuMask, in.name, &right))
        return kNameTooLong;
    return role ? SaveRole(in, right) : SaveUser(in, right);
}

int MoveUserToRole(const QString& user, const QString& role)
{
    if (!MayChangeUsers("move a user to another role"))
        return kStoreNoRight;
    // The new mask is the AND of the user's and the new role's masks, each deciphered under its
    // own owner; a text that does not decipher gives 0 and removes every bit.
    const int mask = MenuRights::DecipherMask(XMLUserInfo::GetUserRight(user), user) &
                     MenuRights::DecipherMask(XMLRoleInfo::GetRoleRight(role), role);
    QString right;
    if (!MenuRights::EncipherMask(mask, user, &right))
        return -202;
    ChannelRightsMap roleMap, userMap;
    XMLRoleInfo::GetRoleChannelRights(roleMap, role);
    XMLUserInfo::GetUserChannelRights(userMap, user);
    // Moving into the admin role stores the user's channel map as it was; for another role it
    // first goes through AndWithRole with the role's map.
    if (!IsAdmin(role))
        ChannelRights::AndWithRole(roleMap, userMap);
    return XMLUserInfo::ModifyUser(XMLUserInfo::GetUserId(user), user, XMLRoleInfo::GetRoleId(role).toUInt(),
                                   XMLUserInfo::GetUserDesc(user), right, userMap);
}

int DeleteUser(const QString& name)
{
    if (!MayChangeUsers("delete a user"))
        return kStoreNoRight;
    // The right is checked before the store sees the name; the store's result is returned
    // unchanged.
    return XMLUserInfo::DeleteUser(name);
}

int DeleteRole(const QString& name)
{
    if (!MayChangeUsers("delete a role"))
        return kStoreNoRight;
    return XMLRoleInfo::DeleteRole(name);
}

} // namespace UserEditRules
