#pragma once
// The rules of the login information dialog (CDeviceLogindialog), apart from its widgets: the group
// list it offers and the check of its Ok. The dialog asks once for the user name, password and group
// with which the LAN search stores every ticked device.
//
// GUI thread (reads the data manager's groups); no state of its own.
#include <QString>
#include <vector>

namespace LoginInfoRules {

// The stored user name and password are 64-byte UTF-8 fields with their terminating zero.
constexpr int kMaxCredentialBytes = 63;

extern const char* const kUserNameEmpty; // "Device.Please input a user name!"

struct GroupItem {
    int id = 0;
    QString name; // as stored, not translated
};

// Group rootId and every group below it, depth first, parents before their children, children in
// stored order; empty when rootId does not exist. A group met twice (a damaged tree) is listed once.
std::vector<GroupItem> GroupItems(int rootId);

// Null when Ok may accept; else the language key of the hint under the user name. A name that Add
// Device refuses (empty, or blanks only: DeviceAddRules::StoredUserName) is refused here too; the
// password may be empty.
const char* CheckUserName(const QString& userName);

} // namespace LoginInfoRules
