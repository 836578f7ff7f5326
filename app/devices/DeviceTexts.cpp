/*
 * Maps a device's login state and type number to the language keys the device pages translate: a
 * state is looked up in a table indexed by the state itself, with state 11 handled on its own, and
 * a type goes through a switch.
 */
#include "DeviceTexts.h"

#include <iterator>

#include "TextKey.h"

namespace {

constexpr int kOnline = 11;

// By login state 0..10; the keys keep the spelling the language file uses.
constexpr const char* kOfflineKeys[] = {
    TEXT_KEY("Device.Offline"),
    TEXT_KEY("Device.Offline(Network errors)"),
    TEXT_KEY("Device.Offline(Can not find network host)"),
    TEXT_KEY("Device.Offline(Wrong password)"),
    TEXT_KEY("Device.Offine(The user does not exist)"),
    TEXT_KEY("Device.Offine(Time Out)"),
    TEXT_KEY("Device.Offine(In Used)"),
    TEXT_KEY("Device.Offine(Locked)"),
    TEXT_KEY("Device.Offine(In BlackList)"),
    TEXT_KEY("Device.Offine(System busy)"),
    TEXT_KEY("Device.Offine(Unknow Error)"),
};

} // namespace

DeviceStateText DeviceLoginStateText(int loginState, bool hasLoginHandle)
{
    // State 11 without a login handle shows as plain offline, so the online flag is only ever true
    // when both hold.
    if (loginState == kOnline)
        return hasLoginHandle ? DeviceStateText{TEXT_KEY("Device.Online"), true}
                              : DeviceStateText{kOfflineKeys[0], false};
    // Any other state outside 0..10, such as -1 or 12, falls through to plain offline instead of
    // reading past the table.
    if (loginState >= 0 && loginState < int(std::size(kOfflineKeys)))
        return {kOfflineKeys[loginState], false};
    return {kOfflineKeys[0], false};
}

const char* DeviceTypeKey(int devType)
{
    switch (devType) {
    case 2:
        return TEXT_KEY("Device.IPC");
    case 3:
        return TEXT_KEY("Device.Merocam");
    case 4:
        return TEXT_KEY("Device.NVR");
    case 5:
        return TEXT_KEY("Device.HVR");
    default:
        return TEXT_KEY("Device.DVR");
    }
}
