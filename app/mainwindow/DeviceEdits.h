#pragma once
// The main window's device edits for the pages: they change the data manager's tables and tell the
// login module (notifications 203 and 205 through the registered main frame) and the device trees
// (the signals).
//
// Threads: GUI thread only. Signals go to receivers on the GUI thread (direct).
#include <QObject>

#include "DeviceRecords.h"

class DeviceEdits : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Stores a new device: 0 after sig_AddDevice and notification 203; -1 when the store refused it
    // (same address and port or serial, unknown group), with nothing emitted or posted.
    int AddDevice(DEVICE_INFO device);
    // Copies the edited record over the stored one: 0, or -1 for an unknown id or a conflict with
    // another device. On success sig_UpdateDevice, and notification 205 when the device is logged in
    // and a login field changed, so that it logs in again with the new data; a refused edit leaves
    // the connection alone.
    int ModifyDevice(DEVICE_INFO device);

signals:
    void sig_AddDevice(long devId);
    void sig_UpdateDevice(long devId);
};
