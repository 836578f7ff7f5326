/*
 * Carries out the device and group edits for the pages. Every edit first checks the Devices page
 * right, then changes the data manager's store, then announces the change through the data
 * notifier and posts login-module notifications with NotifyLogin. Deleting a device or group logs
 * its devices out first through the close-and-logout callback. That callback defaults to posting a
 * logout notification and can be replaced with SetCloseAndLogout. A stored device record is taken
 * as a DeviceRef first and read only between the manager's Lock and Unlock.
 */
#include "DeviceEdits.h"

#include "CDataManager.h"
#include "DataNotifier.h"
#include "FieldText.h"
#include "Inner_Msg_ID.h"
#include "LogicRoutes.h"
#include "UserRights.h"

// Builds a zero-filled notify message with the device id in param[6] and hands it to PostLogicMsg;
// the caller learns nothing of whether it was routed.
void DeviceEdits::NotifyLogin(int id, int devId)
{
    Inner_Msg_t msg{};
    msg.id = id;
    msg.kind = MSG_KIND_NOTIFY;
    msg.param[6] = devId;
    PostLogicMsg(&msg);
}

namespace {
// Logs a device out without closing windows: the login module frees the handle it is given, since
// the device record may be gone by the time it runs.
void PostLogout(int devId, int loginHandle, int family)
{
    Inner_Msg_t msg{};
    msg.id = MSG_LOGOUT_DEVICE;
    msg.kind = MSG_KIND_NOTIFY;
    msg.param[6] = devId;
    msg.param[7] = loginHandle;
    msg.param[1] = family;
    PostLogicMsg(&msg);
}
} // namespace

DeviceEdits::DeviceEdits(QObject* parent) : QObject(parent), m_closeAndLogout(&PostLogout) {}

void DeviceEdits::SetCloseAndLogout(CloseAndLogoutFn fn)
{
    // m_closeAndLogout is never empty: the constructor sets the default, and an empty function
    // passed here falls back to it. The edits below can therefore call it without a check.
    m_closeAndLogout = fn ? std::move(fn) : CloseAndLogoutFn(&PostLogout);
}

int DeviceEdits::AddDevice(DEVICE_INFO device)
{
    if (!UserRights::MayChange(MenuRights::kDevices, "add a device"))
        return -1;
    // A non-positive id means the store refused the record; nothing is announced or posted then.
    const int devId = CDataManager::GetInstance()->AddDevice(device);
    if (devId <= 0)
        return -1;
    // The trees are told before the login module hears of the new device.
    DataNotifier::Instance()->DeviceAdded(devId);
    NotifyLogin(MSG_DEVICE_ADDED, devId);
    return 0;
}

std::vector<int> DeviceEdits::AddDevices(std::vector<DEVICE_INFO> devices)
{
    // Refused as a whole: one -1 per device passed, so the result still lines up with the input.
    if (!UserRights::MayChange(MenuRights::kDevices, "add devices"))
        return std::vector<int>(devices.size(), -1);
    const std::vector<int> ids = CDataManager::GetInstance()->AddDevices(devices);
    // Sized by the store's ids; an entry stays -1 unless its id is positive. Example: ids {7, -1,
    // 9} give results {0, -1, 0}, with two announcements and two notifications.
    std::vector<int> results(ids.size(), -1);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] <= 0)
            continue;
        DataNotifier::Instance()->DeviceAdded(ids[i]);
        NotifyLogin(MSG_DEVICE_ADDED, ids[i]);
        results[i] = 0;
    }
    return results;
}

void DeviceEdits::DelDevice(DEVICE_INFO device)
{
    if (!UserRights::MayChange(MenuRights::kDevices, "delete a device"))
        return;
    CDataManager* mgr = CDataManager::GetInstance();
    // The caller's copy supplies the defaults; when the store still holds the device, its handle,
    // group and family replace them, read under the manager's lock.
    const int devId = device.nDevID;
    int handle = device.lLoginHandle;
    int orgId = device.nOrgID;
    int family = device.devcFac;
    if (DeviceRef stored{mgr->GetDevice(devId)}) {
        mgr->Lock();
        handle = stored->lLoginHandle;
        orgId = stored->nOrgID;
        family = stored->devcFac;
        mgr->Unlock();
    }
    // A logout is due for any non-zero handle, or for a lost connection even without a handle; any
    // other device goes straight to removal.
    if (handle != 0 || mgr->GetDeviceLoginState(devId) == kConnectionLost)
        m_closeAndLogout(devId, handle, family);
    // DeviceRemoving is sent before DeleteDevice, so the trees can still look the device up in the
    // store while handling it.
    DataNotifier::Instance()->DeviceRemoving(devId, orgId);
    mgr->DeleteDevice(devId);
    NotifyLogin(MSG_DEVICE_DELETED, devId);
}

int DeviceEdits::ModifyDevice(DEVICE_INFO device)
{
    if (!UserRights::MayChange(MenuRights::kDevices, "change a device"))
        return -1;
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef stored(mgr->GetDevice(device.nDevID));
    if (!stored)
        return -1;
    // The change kind and the login state come from the stored record before ModifyDevice
    // overwrites it; afterwards the old values would be gone.
    mgr->Lock();
    const int change = CDataManager::CompareDeviceInfo(*stored, device);
    const bool loggedIn = stored->lLoginHandle != 0;
    mgr->Unlock();
    const int result = mgr->ModifyDevice(device.nDevID, &device);
    if (result != 0)
        return result; // refused: the device keeps its connection and its stored data
    DataNotifier::Instance()->DeviceChanged(device.nDevID);
    // Only a logged-in device whose comparison gives 1 (a login field changed) is asked to log in
    // again; any other accepted change reaches the trees only.
    if (loggedIn && change == 1)
        NotifyLogin(MSG_DEVICE_MODIFIED, device.nDevID);
    return 0;
}

int DeviceEdits::AddGroupOrg(ORG_INFO* org)
{
    if (!org || !UserRights::MayChange(MenuRights::kDevices, "add a group"))
        return -1;
    CDataManager* mgr = CDataManager::GetInstance();
    // The record's name field may fill all its bytes: the store sees it terminated.
    const std::string name = FieldString(org->szOrgName);
    // A duplicate name is refused before anything is stored or announced.
    if (mgr->IsOrgNameUsed(name.c_str()))
        return -1;
    const int orgId = mgr->AddOrg(org);
    if (orgId < 0)
        return -1;
    // The new id reaches the caller's record only when the store accepted it.
    org->nOrgID = orgId;
    DataNotifier::Instance()->GroupAdded(orgId);
    return 0;
}

int DeviceEdits::DelGroupOrg(ORG_INFO org)
{
    if (!UserRights::MayChange(MenuRights::kDevices, "delete a group"))
        return -1;
    CDataManager* mgr = CDataManager::GetInstance();
    // The root group (its own parent) holds every group and device: it is never deleted.
    ORG_INFO stored;
    // A group the store cannot return is refused as well, with nothing deleted.
    if (mgr->GetOrg(org.nOrgID, &stored) != 0 || stored.nParentID == stored.nOrgID)
        return -1;
    std::vector<ORG_DEVICE_ITEM> devices;
    // The devices of the group's tree are collected before the deletion, while the store still
    // holds them. If the collection fails, the group is deleted all the same but no device is
    // logged out.
    const bool collected = mgr->GetOrgDeviceTree(org.nOrgID, &devices) == 0;
    mgr->DeleteOrg(org.nOrgID, true);
    if (collected) {
        for (const ORG_DEVICE_ITEM& d : devices) {
            // The collected login state decides, since the store no longer holds these devices.
            if (d.lLoginHandle > 0 || d.nLoginState == kConnectionLost)
                m_closeAndLogout(d.nDevID, d.lLoginHandle, d.devcFac);
        }
    }
    DataNotifier::Instance()->GroupRemoved(org.nOrgID);
    return 0;
}

int DeviceEdits::EditGroupOrg(ORG_INFO org)
{
    if (!UserRights::MayChange(MenuRights::kDevices, "change a group"))
        return -1;
    const int result = CDataManager::GetInstance()->ModifyOrg(org);
    if (result == 0)
        DataNotifier::Instance()->GroupChanged(org.nOrgID);
    return result;
}

void DeviceEdits::AnnounceAllDevices()
{
    CDataManager* mgr = CDataManager::GetInstance();
    // The walk goes by id: each record is released before its notification, and the next device is
    // looked up from the remembered id, so no record is held while posting.
    for (DEVICE_INFO* dev = mgr->GetFirstDevice(); dev;) {
        const int devId = dev->nDevID;
        dev->Release();
        NotifyLogin(MSG_DEVICE_ADDED, devId);
        dev = mgr->GetNextDevice(devId);
    }
}
