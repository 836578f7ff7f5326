#pragma once
// What the library makes of the records it exchanges with the page, without widgets: the login
// summary, the network settings read from a device (texts that may lack their terminator) and the
// checks of the settings the operator typed. Plain functions; any thread.
#include "Setwright.h"

#include <QString>

namespace setwright {

// The text key of a device type (1 DVR, 2 IPC, 3 Merocam, 4 NVR, 5 HVR; others "Unknown device").
const char* DeviceTypeKey(int devType);

// A zero-terminated text field of a device record, read at most up to its size.
QString FieldText(const char* field, size_t size);

// The operator's network settings in text form.
struct NetForm {
    QString ip, mask, gateway, port;
};

// The settings of a record as the form shows them.
NetForm FormOf(const SETWRIGHT_NET_SETTINGS& net);

// Checks the form in field order (address, mask, gateway, port) and, when every field holds, writes
// address, mask, gateway and port into net (the other fields stay). Returns the text key of the first
// fault, or null when the form was taken.
const char* TakeForm(const NetForm& form, SETWRIGHT_NET_SETTINGS* net);

// A dotted IPv4 address of four decimal octets 0..255 (no blanks, no leading "+").
bool IsIPv4(const QString& text);

} // namespace setwright
