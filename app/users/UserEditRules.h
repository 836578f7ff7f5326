#pragma once
// The rules of the users page's editor, apart from its widgets: password grading and the password
// rules, the name checks, and what a save or a move of a user to another role writes to the role
// and user stores (XMLRoleInfo, XMLUserInfo).
//
// - Names: a role or user name must not be empty or blanks only (the tree would show nothing), must
//   fit kMaxUserNameBytes of UTF-8 (rights and passwords are enciphered with it as suffix), and must
//   not be taken by another role or user. The rules hold for a save: a stored name of blanks
//   still loads and can be renamed.
//   User names are compared without regard to case, because the per-user log tables do not tell
//   "Bob" from "bob"; role names exactly.
// - Renaming a user re-enciphers everything stored under the name: the menu rights are built with
//   the new name, and a password left unchanged is deciphered with the old name and enciphered
//   again with the new one, so the user still logs in and unlocks.
// - A save of an edited role or user keeps the stored channel rights the page cannot show
//   (KeepUnshownRights), so an unreadable device list loses nobody's rights.
// - A store call that fails is reported (kSaveFailed) and the editor keeps what was typed.
// - Roles and users belong to the Users page: every change here (save, move, delete) is the stores'
//   entry for a user's request and is refused, with nothing written and a log line, when the
//   logged-in user lacks that page's right (UserRights::MayChange), whichever road asks. The
//   first-run wizard writes its stores itself (FirstRunStores.h), on no user's request.
//
// GUI thread (the stores are GUI-thread only); no state of its own.
#include <QString>

#include "ChannelRights.h"

namespace UserEditRules {

// What the edit page is doing.
enum EditMode { kNoEdit = 0, kEditRole = 1, kEditUser = 2, kAddRole = 3, kAddUser = 4 };

// Messages of a refused save (language keys).
extern const char* const kRoleNameExisted;
extern const char* const kRoleNameEmpty;
extern const char* const kUserNameExisted;
extern const char* const kUserNameEmpty;
extern const char* const kNameTooLong;
extern const char* const kNoRole;
extern const char* const kSaveFailed;
extern const char* const kPasswordEmpty;
extern const char* const kPasswordShort;
extern const char* const kPasswordTooLong;
extern const char* const kConfirmEmpty;
extern const char* const kPasswordDiffers;
extern const char* const kPasswordClasses;

constexpr int kMinPasswordChars = 8;

bool IsAdmin(const QString& name);

// The number of character classes (digits, lower-case, upper-case, any other byte) among the
// Latin-1 bytes of text: 0 to 4.
int PasswordGrade(const QString& text);
// How many of the three strength bars a grade lights: 0, 1 (grade 1), 2 (grades 2 and 3), 3 (4).
int LitBars(int grade);
// The first password rule the pair breaks (empty, fewer than 8 characters, longer than
// kMaxPasswordBytes, confirmation empty, confirmation differs, fewer than two classes), as its
// language key; null when it passes.
const char* PasswordProblem(const QString& password, const QString& confirm, int grade);

// True when a user other than except has name, compared without regard to case.
bool UserNameTaken(const QString& name, const QString& except = QString());

// Adds to chnl (what the edit page's trees give) each stored right whose channel the device list
// does not hold (a device no longer there, or every device while data.xml cannot be read): the trees
// cannot show it, so the operator cannot have removed it, and a save keeps it. With role (a user's
// role other than "admin") a kept right is cut to what the role grants, as moving the user to the
// role cuts it. Rights of channels the list holds are left to the trees.
void KeepUnshownRights(const ChannelRightsMap& stored, const ChannelRightsMap* role, ChannelRightsMap& chnl);

// What the editor holds when the operator saves.
struct EditInput {
    int mode = kNoEdit;
    QString name;        // the name typed
    QString currentName; // the role or user being edited (edit modes)
    QString desc;
    QString roleName; // the role chosen for a user
    int menuMask = 0; // the checked menu rights
    ChannelRightsMap chnl;
    bool passwordUnchanged = false; // the password fields hold the stored text (edit user)
    QString password;
    QString confirm;
    int passwordGrade = 0;
};

// Checks the input and writes it to the stores. Null when it was saved (or the mode saves nothing),
// else the language key of the message to show (UserRights::NoChangeRightKey() without the Users
// right); nothing is written then.
const char* Save(const EditInput& in);

// Moves the user to the role: its menu mask becomes its own AND the role's, its channel rights are
// cut to the role's (kept whole under the role "admin"); password and remark stay. 0 when written,
// else the store's error code (kStoreNoRight without the Users right).
int MoveUserToRole(const QString& user, const QString& role);

// Deletes the user of that name (XMLUserInfo::DeleteUser), or the role and its users
// (XMLRoleInfo::DeleteRole): the store's result, kStoreNoRight without the Users right.
int DeleteUser(const QString& name);
int DeleteRole(const QString& name);

} // namespace UserEditRules
