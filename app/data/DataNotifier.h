#pragma once
// The one announcer of changes to the data manager's devices and groups, the devices' login state, the
// icons of the device trees and the saved views. Whoever changes these tells the notifier (the main
// window's device and group edits, the organisation tree's drags, the live-view handle through the main
// window, the view dialogs); every device tree, list and view tree connects to its signals with
// pointer-to-member syntax. Ids are the data manager's device and group ids.
//
// Threads: the announcing methods may be called on any thread. The signals are always emitted on the
// thread the notifier lives on, the GUI thread (the application's thread; Instance() puts it there):
//  - called on the GUI thread, the signal is emitted before the call returns, so receivers see the data
//    manager as the caller left it at that moment (this is what the "before" guarantees below rely on);
//  - called on another thread, the emission is queued to the GUI thread, in the order of the calls made
//    by that thread; the data manager may have changed again by the time it arrives.
// Receivers therefore run on the GUI thread and may touch widgets; a receiver must not expect to find
// a device that a queued signal names.
//
// Ownership: Instance() is made on first use and lives until the program ends; receivers disconnect by
// being destroyed.
#include <QObject>

class DataNotifier : public QObject {
    Q_OBJECT
public:
    // The program's notifier, living on the application's thread.
    static DataNotifier* Instance();

    // ---- Devices: called after the data manager stored the change unless said otherwise -------------
    void DeviceAdded(int devId);
    // Before the data manager deletes the device: the device and its group are still stored.
    void DeviceRemoving(int devId, int groupId);
    void DeviceChanged(int devId);
    // Before the data manager writes the device's new group: its record still names the old one.
    void DeviceMoving(int devId, int newGroupId);

    // ---- Groups ------------------------------------------------------------------------------------
    void GroupAdded(int groupId);
    // Renamed or given another parent by an edit.
    void GroupChanged(int groupId);
    // Moved under another group by a drag inside a tree.
    void GroupMoved(int childId, int parentId);
    // The group, its sub-groups and their devices are gone from the data manager.
    void GroupRemoved(int groupId);

    // ---- Login state and tree icons (the live-view handle, through the main window) ---------------
    void DeviceLoggedIn(int devId);
    void DeviceLoggedOut(int devId, int groupId);
    // The login module reports a change of the device's login state; the data manager's login-state
    // table (CDataManager::GetDeviceLoginState) holds the new one.
    void LoginStateChanged(int devId);
    // A logged-in device has this many channel items (video and remote-control) and alarm outputs.
    void DeviceChannelsKnown(int devId, int channels, int alarmOutputs, bool ipc);
    // Icon states as the live-view handle numbers them (CRealPlayHandle).
    void DeviceIconChanged(int devId, int image, bool ipc);
    void ChannelIconChanged(int devId, int channel, int image, bool ipc, bool alarmOutput);

    // ---- Saved views (viewinfo.xml) ----------------------------------------------------------------
    void ViewsChanged();

signals:
    void sig_DeviceAdded(int devId);
    void sig_DeviceRemoving(int devId, int groupId);
    void sig_DeviceChanged(int devId);
    void sig_DeviceMoving(int devId, int newGroupId);
    void sig_GroupAdded(int groupId);
    void sig_GroupChanged(int groupId);
    void sig_GroupMoved(int childId, int parentId);
    void sig_GroupRemoved(int groupId);
    void sig_DeviceLoggedIn(int devId);
    void sig_DeviceLoggedOut(int devId, int groupId);
    void sig_LoginStateChanged(int devId);
    void sig_DeviceChannelsKnown(int devId, int channels, int alarmOutputs, bool ipc);
    void sig_DeviceIconChanged(int devId, int image, bool ipc);
    void sig_ChannelIconChanged(int devId, int channel, int image, bool ipc, bool alarmOutput);
    void sig_ViewsChanged();

private:
    DataNotifier() = default;
    // Runs emitSignal now on the notifier's thread, else queues it there.
    template <typename Emit> void Announce(Emit emitSignal);
};
