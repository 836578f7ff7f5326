#pragma once
// The main window's device and group edits and remote configuration as the pages reach them. The main window
// sits above this layer, so it registers itself as a port (LogicPort<IMainFrame>::Registration) while it
// exists; without it every edit is refused.
//
// Requests enter the logic layer through PostLogicMsg (LogicRoutes.h) and the pages hear answers and
// notifications from the service objects (LiveService, PlaybackService, ConfigureService,
// AlarmService), not through this interface.
//
// Threads: everything on the GUI thread (the group name dialog, the tree menus).
#include <vector>

#include "DeviceRecords.h"
#include "LogicPort.h"

struct ORG_INFO;

class IMainFrame {
public:
    virtual ~IMainFrame() = default;

    // The device and group edits need the Devices page's right: without it each refuses (-1, DelDevice
    // does nothing) and changes nothing.
    //
    // Stores a new device (id 0 in the record) and tells the trees and the login module: 0, or -1 when
    // the store refused it (its group does not exist, or another device has the same address and port
    // or the same non-empty MAC or serial text), with nothing announced.
    virtual int AddDevice(DEVICE_INFO device) = 0;
    // Stores several new devices as AddDevice does, in order, and tells the trees and the login module
    // of those stored: a result per device (0 stored, -1 refused). The main window stores a batch
    // under one hold of the data manager's lock with one write of data.xml.
    virtual std::vector<int> AddDevices(const std::vector<DEVICE_INFO>& devices)
    {
        std::vector<int> results;
        results.reserve(devices.size());
        for (const DEVICE_INFO& device : devices)
            results.push_back(AddDevice(device));
        return results;
    }
    // Replaces the stored record of the same id: 0, or -1 for an unknown id or a conflict with another
    // device. A logged-in device whose login data changed logs in again.
    virtual int ModifyDevice(DEVICE_INFO device) = 0;
    // Logs the device out when needed, closes its windows, removes it from the trees and the store.
    virtual void DelDevice(DEVICE_INFO device) = 0;

    // 0 when the group was added (its new id written into *org, announced to the trees); -1 when a
    // group of that name exists, the record is null or the store refused it.
    virtual int AddGroupOrg(ORG_INFO* org) = 0;
    // Renames or moves a group: the store's result (0 done), announced to the trees after a success.
    virtual int EditGroupOrg(ORG_INFO org) = 0;
    // Deletes a group with its sub-groups and their devices; 0, or -1 for an unknown group and the
    // root group, which is never deleted.
    virtual int DelGroupOrg(ORG_INFO org) = 0;

    // The device tree's "remote configuration" of a device: a known device opens the Device CFG page.
    virtual void ShowRemoteConfigure(int devId) = 0;
};

ZORVIK_LOGIC_PORT(IMainFrame);
