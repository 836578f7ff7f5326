#pragma once
// The main window's device and group edits for the pages (device list, device dialogs, organisation
// tree, view dialogs): they change the data manager's tables and tell the device trees (through the
// data notifier, DataNotifier.h) and the login module (notifications 203, 204, 205 and 206 through the
// registered main frame, IMainFrame). The order inside each edit is fixed: the store changes and the
// announcements follow each other as documented, so that a tree handling sig_DeviceRemoving still
// finds the device in the data manager, and the login module hears of a new device only after the
// trees were told.
//
// Threads: GUI thread only, so the notifier's signals reach the trees before each call returns. The
// records passed in are never kept.
#include <QObject>
#include <functional>
#include <vector>

#include "DeviceRecords.h"

class DeviceEdits : public QObject {
    Q_OBJECT
public:
    // Closes the live and alarm windows that show a deleted device and logs it out (the live-view
    // handle's CloseAndLogoutDevice). Called on the GUI thread with the device id, its login handle
    // and its device family.
    using CloseAndLogoutFn = std::function<void(int devId, int loginHandle, int family)>;

    // Without SetCloseAndLogout the device is logged out by notification 206 (param[6] device,
    // param[7] login handle, param[1] family), with no window to close.
    explicit DeviceEdits(QObject* parent = nullptr);
    void SetCloseAndLogout(CloseAndLogoutFn fn);

    // Every edit below changes the device store, which belongs to the Devices page: each refuses (-1 or, for
    // DelDevice, nothing done; nothing changed or announced, a log line) a user without the Devices page's
    // right (UserRights::MayChange), whichever page, tree or drag asks.
    //
    // Stores a new device: 0 after DeviceAdded and notification 203; -1 when the store refused it
    // (same address and port or serial, unknown group), with nothing announced or posted.
    int AddDevice(DEVICE_INFO device);
    // Stores several new devices in one step of the data manager (CDataManager::AddDevices), then
    // announces each stored one as AddDevice does: a result per device (0 stored, -1 refused).
    std::vector<int> AddDevices(std::vector<DEVICE_INFO> devices);
    // Deletes a device. When it is logged in (a login handle) or its connection was lost (state 3) it
    // is closed and logged out first; then DeviceRemoving(id, group), the deletion from the store and
    // notification 204. The login handle, group and family are taken from
    // the stored record (the caller's copy may be older than the login), else from the copy.
    void DelDevice(DEVICE_INFO device);
    // Copies the edited record over the stored one: 0, or -1 for an unknown id or a conflict with
    // another device. On success DeviceChanged, and notification 205 when the device is logged in
    // and a login field changed, so that it logs in again with the new data; a refused edit leaves
    // the connection alone.
    int ModifyDevice(DEVICE_INFO device);

    // Adds a group: 0 after GroupAdded with the new id (also written into *org); -1 without an
    // announcement when the name is used by any group, the record is null, or data.xml refuses it.
    int AddGroupOrg(ORG_INFO* org);
    // Deletes a group, its sub-groups and their devices (data.xml too); then every such device that
    // was logged in or lost its connection is closed and logged out (the login module drops a queued
    // device that no longer exists by itself), and GroupRemoved(id). Returns 0; -1 for a group the
    // store does not hold and for the root group (its own parent), which is never deleted.
    int DelGroupOrg(ORG_INFO org);
    // Renames or moves a group: the store's result; GroupChanged when it is 0.
    int EditGroupOrg(ORG_INFO org);

    // Tells the login module of every stored device (203 each), in ascending id order; the start-page
    // restore calls it once the live windows are reopened.
    void AnnounceAllDevices();

    // Any thread: a notification (kind 2) of this id about one device (param[6]) for the logic layer,
    // through the registered main frame.
    static void NotifyLogin(int id, int devId);

private:
    // Login state 3: the connection was lost and the login module may hold a handle to free.
    static constexpr int kConnectionLost = 3;

    CloseAndLogoutFn m_closeAndLogout;
};
