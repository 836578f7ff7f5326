#pragma once
// The language keys under which the device pages show a device's login state and type. Stateless;
// any thread (the keys are translated by the caller, on the GUI thread).

// The state shown for a device: its login state (0 offline .. 11 online) counts as online only while
// the device also holds a login handle.
struct DeviceStateText {
    const char* key; // "Device.Online", "Device.Offline", "Device.Offline(Network errors)", ...
    bool online;
};
DeviceStateText DeviceLoginStateText(int loginState, bool hasLoginHandle);

// "Device.DVR" (1 and every unknown value), "Device.IPC" (2), "Device.Merocam" (3), "Device.NVR" (4),
// "Device.HVR" (5).
const char* DeviceTypeKey(int devType);
