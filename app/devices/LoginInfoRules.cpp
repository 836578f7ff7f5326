/*
 * Builds the login dialog's group list by walking the data manager's group tree from a root, and
 * checks the user name by the same rule Add Device stores it with.
 */
#include "LoginInfoRules.h"

#include <set>

#include "CDataManager.h"
#include "DeviceAddRules.h"
#include "TextKey.h"

namespace LoginInfoRules {

const char* const kUserNameEmpty = TEXT_KEY("Device.Please input a user name!");

namespace {

void AddGroup(int id, std::set<int>* seen, std::vector<GroupItem>* out)
{
    ORG_INFO org;
    // The id goes into the seen set before the read, so a cycle in a damaged tree cannot recurse
    // forever; a group that cannot be read is left out together with everything below it.
    if (!seen->insert(id).second || CDataManager::GetInstance()->GetOrg(id, &org) != 0)
        return;
    out->push_back(
        GroupItem{id, QString::fromUtf8(org.szOrgName, int(strnlen(org.szOrgName, sizeof org.szOrgName)))});
    for (int child : org.childIds)
        AddGroup(child, seen, out);
}

} // namespace

std::vector<GroupItem> GroupItems(int rootId)
{
    std::vector<GroupItem> out;
    std::set<int> seen;
    AddGroup(rootId, &seen, &out);
    return out;
}

const char* CheckUserName(const QString& userName)
{
    return DeviceAddRules::StoredUserName(userName).isEmpty() ? kUserNameEmpty : nullptr;
}

} // namespace LoginInfoRules
