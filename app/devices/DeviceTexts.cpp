#include "DeviceTexts.h"

#include <iterator>

namespace {

constexpr int kOnline = 11;

// By login state 0..10; the keys keep the spelling the language file uses.
constexpr const char* kOfflineKeys[] = {
    "Device.Offline",
    "Device.Offline(Network errors)",
    "Device.Offline(Can not find network host)",
    "Device.Offline(Wrong password)",
    "Device.Offine(The user does not exist)",
    "Device.Offine(Time Out)",
    "Device.Offine(In Used)",
    "Device.Offine(Locked)",
    "Device.Offine(In BlackList)",
    "Device.Offine(System busy)",
    "Device.Offine(Unknow Error)",
};

} // namespace

DeviceStateText DeviceLoginStateText(int loginState, bool hasLoginHandle)
{
    if (loginState == kOnline)
        return hasLoginHandle ? DeviceStateText{"Device.Online", true}
                              : DeviceStateText{kOfflineKeys[0], false};
    if (loginState >= 0 && loginState < int(std::size(kOfflineKeys)))
        return {kOfflineKeys[loginState], false};
    return {kOfflineKeys[0], false};
}

const char* DeviceTypeKey(int devType)
{
    switch (devType) {
    case 2:
        return "Device.IPC";
    case 3:
        return "Device.Merocam";
    case 4:
        return "Device.NVR";
    case 5:
        return "Device.HVR";
    default:
        return "Device.DVR";
    }
}
