/*
 * Implements the login rules as lookups from connection mode to plug-in login type and from login
 * error to record state, plus the link test and the screen-size block reader.
 */
#include "DeviceLoginRules.h"

#include <QString>
#include <cstring>

#include "CDataManager.h"
#include "UtilityFunctions.h"

int LoginTypeOfConnectMode(int connectMode)
{
    switch (connectMode) {
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 7:
        return 5;
    case 8:
        return 6;
    case 9:
        return 7;
    default:
        return 0;
    }
}

bool LinkUp(int loginHandle, int loginTableState)
{
    return loginHandle != 0 && loginTableState != kLoginTableConnectionLost;
}

bool DeviceLinkUp(int devId)
{
    CDataManager* mgr = CDataManager::GetInstance();
    int handle = 0;
    {
        // The handle is read under the data manager's lock; the login-state table is queried only
        // after that lock is released.
        DeviceRef dev(mgr->GetDevice(devId));
        if (!dev)
            return false;
        mgr->Lock();
        handle = dev->lLoginHandle;
        mgr->Unlock();
    }
    return LinkUp(handle, mgr->GetDeviceLoginState(devId));
}

int LoginStateOfError(int error)
{
    switch (error) {
    case -11307:
        return 2; // host not found
    case -11306:
        return 10; // unknown error
    case -11305:
        return 6; // in use
    case -11304:
        return 8; // blacklisted
    case -11303:
        return 7; // locked
    case -11302:
        return 4; // no such user
    case -11301:
        return 3; // wrong password
    case -10005:
        return 5; // time-out
    case 0:
        return 1; // network error
    case 7:
        return 9; // busy
    case kLoginErrorNotSet:
        return 0;
    // An error not listed maps to 10, the same state as -11306.
    default:
        return 10;
    }
}

namespace {
// memcpy reads the int in host byte order from an offset that may not be aligned.
int32_t IntAt(const unsigned char* bytes, size_t offset)
{
    int32_t v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}
} // namespace

bool ScreenSizeFromBlock(const unsigned char* block, int* width, int* height)
{
    constexpr int kTexts = 16;
    constexpr int kTextBytes = 32;
    // The 16 texts fill bytes 0..511, so the first int sits at 512 and the index at 516.
    const int32_t index = IntAt(block, kTexts * kTextBytes + 4);
    if (index < 0 || index >= kTexts)
        return false;
    // Example: index 2 selects the text starting at byte 64.
    const char* text = reinterpret_cast<const char*>(block + index * kTextBytes);
    // strnlen stops at 32 bytes, so a text without a terminator ends at its own slot.
    const QString size = QString::fromUtf8(text, int(strnlen(text, kTextBytes)));
    int w = -1, h = -1;
    ParseSizeText(size, &w, &h);
    // w and h start at -1, so a text that does not parse fails here and the outputs are left
    // untouched.
    if (w < 0 || h < 0)
        return false;
    *width = w;
    *height = h;
    return true;
}
