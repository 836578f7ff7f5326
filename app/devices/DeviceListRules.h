#pragma once
// The device list page's rules without widgets: the family and operation-log texts of a device.
// Texts are translated (CInitLanguage); GUI thread, or any thread once the language is loaded.
#include <QString>

struct DEVICE_INFO;

// The translated display name of the device family (the data manager's family table); "Device.Quen"
// for a family it does not know.
QString DeviceFamilyText(int family);

// The name shown for a device: its name, or its address when the name is empty.
QString DeviceDisplayName(const DEVICE_INFO& device);

enum class DeviceLogAction { Add, Edit, Delete };

// The operation-log text of a device edit: the translated key of the action and the connection
// method ("Device.Del device,Ip:", "...,Domain:", "...,Serial:", "...,CloudID:") directly followed by
// the field that names the device: the address for IP (0 and below) and domain (1) devices, the MAC
// or serial text for serial (2) and cloud-id or P2P (3 and above) devices. When that field is empty
// the other one is taken, so the text never ends without naming the device.
QString DeviceLogText(DeviceLogAction action, int connectMode, const QString& address,
                      const QString& macOrSerial);
QString DeviceLogText(DeviceLogAction action, const DEVICE_INFO& device);
