/*
 * Rules of the live handle, mostly computed from arguments: window codes pack page x 1000 +
 * window, PTZ panel commands become requests, clicks scale onto a device screen, and recordings
 * get index entries and a free-space probe. LiveWndState and ChannelShownInAWindow read
 * CAppContext's window tables, and ReadDeviceFacts reads the data manager.
 */
#include "LiveRules.h"

#include <QStorageInfo>
#include <algorithm>
#include <cstring>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CPlayWndInfo.h"
#include "FieldText.h"
#include "Inner_Msg_ID.h"
#include "Inner_Msg_t.h"
#include "UtilityFunctions.h"

namespace {
// Example: code 2005 is page 2, window 5, and LiveWndCode turns that record back into 2005; window
// numbers below 1000 keep the split reversible.
constexpr int kCodesPerPage = 1000;
constexpr size_t kIndexAddressBytes = 64;
} // namespace

bool IsLiveKind(int kind)
{
    // Any kind other than alarm, single and e-map counts as live, unknown values included.
    return kind != WND_KIND_ALARM && kind != WND_KIND_SINGLE && kind != WND_KIND_EMAP;
}

int WndTypeOfKind(int kind)
{
    switch (kind) {
    case WND_KIND_ALARM:
        return kWndTypeAlarm;
    case WND_KIND_SINGLE:
        return kWndTypeSingle;
    case WND_KIND_EMAP:
        return kWndTypeEmap;
    default:
        return kWndTypeLive;
    }
}

CPlayWndInfo* LiveWndState(int code, int kind)
{
    CAppContext* ctx = CAppContext::GetInstance();
    switch (kind) {
    case WND_KIND_ALARM:
        return ctx->GetAlarmWndState(code);
    case WND_KIND_SINGLE:
        return ctx->GetSingleWndState();
    case WND_KIND_EMAP:
        return ctx->GetEmapWndState(code);
    default:
        // A negative code would give a negative window of page 0: refuse it outright.
        return code < 0 ? nullptr : ctx->GetLiveWndState(code / kCodesPerPage, code % kCodesPerPage);
    }
}

int LiveWndCode(const CPlayWndInfo& record)
{
    return record.nPage * kCodesPerPage + record.nWndNo;
}

bool ShowsChannel(const CPlayWndInfo* record, int devId, int channel)
{
    return record && record->nState != 0 && record->IsChannel(devId, channel);
}

bool ChannelShownInAWindow(int devId, int channel)
{
    bool shown = false;
    // Once a window matches, the || skips ShowsChannel for every later window; the walk itself
    // still visits them all.
    const auto check = [&](const CPlayWndInfo* wnd) { shown = shown || ShowsChannel(wnd, devId, channel); };
    ForEachLiveWnd(check);
    ForEachAlarmWnd(check);
    CAppContext* ctx = CAppContext::GetInstance();
    check(ctx->GetSingleWndState());
    for (int n = 0; n < CAppContext::kEmapWindows; ++n)
        check(ctx->GetEmapWndState(n));
    return shown;
}

bool DeviceFacts::ipc() const
{
    return IsIpcDevice(devType);
}

DeviceFacts ReadDeviceFacts(int devId)
{
    DeviceFacts facts;
    CDataManager* mgr = CDataManager::GetInstance();
    // The record is looked up before the lock and its fields are copied under it, so the caller
    // keeps plain values after Unlock.
    DeviceRef device(mgr->GetDevice(devId));
    if (!device)
        return facts;
    mgr->Lock();
    facts.exists = true;
    facts.loginHandle = device->lLoginHandle;
    facts.devType = device->devcType;
    facts.fac = device->devcFac;
    facts.orgId = device->nOrgID;
    facts.totalChannels = device->nTotalChannel;
    facts.videoChannels = device->nVideoChannel;
    facts.digitalChannels = device->nDigitChannel;
    facts.ipChannels = device->nIPChannel;
    facts.alarmInputs = device->nAlarmInChannel;
    facts.alarmOutputs = device->nAlarmOutChannel;
    facts.screenWidth = device->nScreenWidth;
    facts.screenHeight = device->nScreenHeight;
    facts.treeItem = device->pTreeItem;
    const std::string name = FieldString(device->szDevName);
    // The address is cut to its first 64 bytes here, while the shown name falls back to the full
    // address text.
    facts.address = FieldString(device->szDevIP).substr(0, kIndexAddressBytes);
    facts.shownName = QString::fromStdString(name.empty() ? FieldString(device->szDevIP) : name);
    mgr->Unlock();
    return facts;
}

int ChannelItemCount(int totalChannels, int digitalChannels, int ipChannels)
{
    const int total = std::max(totalChannels, 0);
    // Example: 16 total, 4 digital and 8 IP give 4 beyond, so 20 items; with 2 IP channels beyond
    // is negative and the count stays 16.
    const int beyond = std::max(ipChannels, 0) - std::max(digitalChannels, 0);
    return beyond > 0 ? total + beyond : total;
}

int WantedStreamType(int showMode)
{
    // Show modes 1 to 3 ask for stream 1; 0, negative and larger modes ask for 2.
    return showMode >= 1 && showMode <= 3 ? 1 : 2;
}

bool MapPtzCommand(int command, int value, int speed, int preset, int tour, int aux, int pattern,
                   int ptzFunction, PtzRequest* out)
{
    PtzRequest r;
    switch (command) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 32:
    case 33:
    case 34:
    case 35:
    case 67:
    case 68: // pan and tilt
        r = PtzRequest{MSG_PTZ_MOVE, command, speed, value};
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: // zoom, focus, iris
        r = PtzRequest{MSG_PTZ_LENS, command, speed, value};
        break;
    case 11: // go to the selected preset; the button's release (value 1) sends nothing
        if (value != 0)
            return false;
        r = PtzRequest{MSG_PTZ_CONTROL, 11, preset, 0};
        break;
    case 14:
        r = PtzRequest{MSG_PTZ_CONTROL, 14, tour, value};
        break;
    case 15: // auxiliary switch on (54) or off (53)
        // The panel's value picks the command: nonzero switches the selected aux output on with
        // 54, zero switches it off with 53.
        r = PtzRequest{MSG_PTZ_CONTROL, value != 0 ? 54 : 53, aux, 0};
        break;
    case 16: // the wiper, auxiliary output 2
        r = PtzRequest{MSG_PTZ_CONTROL, value != 0 ? 54 : 53, 2, 0};
        break;
    case 40: // pan on, or off while it runs
        r = PtzRequest{MSG_PTZ_CONTROL, ptzFunction == 4 ? 41 : 40, 0, 0};
        break;
    case 42:
    case 43:
    case 44:
    case 45: // scan; a running scan (function 1) is stopped
        // Example: command 44 while function 1 is stored sends 45; with ptzFunction -1 it sends 44
        // unchanged. The scan argument is always 1.
        r = PtzRequest{MSG_PTZ_CONTROL, command == 44 && ptzFunction == 1 ? 45 : command, 1, 0};
        break;
    case 46:
    case 47:
    case 48:
    case 49: // the selected pattern: record start and end, run; a running pattern (function 2) is stopped
        r = PtzRequest{MSG_PTZ_CONTROL, command == 48 && ptzFunction == 2 ? 49 : command, pattern, 0};
        break;
    case 53:
    case 54: // aux 1 on and off
        r = PtzRequest{MSG_PTZ_CONTROL, command, 1, 0};
        break;
    default:
        return false;
    }
    *out = r;
    return true;
}

bool ScaleMouseClick(QPoint point, int width, int height, int screenWidth, int screenHeight, int* x, int* y)
{
    // Example: a 640x360 pane on a 1920x1080 screen maps the point (320, 180) to (960, 540).
    if (width <= 0 || height <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return false;
    // The product in 64 bits: a large screen times a far point must not overflow.
    *x = static_cast<int>(int64_t(screenWidth) * point.x() / width);
    *y = static_cast<int>(int64_t(screenHeight) * point.y() / height);
    return true;
}

bool IsIpcDevice(int devType)
{
    return devType == 2 || devType == 3;
}

TreeIcon ClosedChannelIcon(bool ipc)
{
    // IP cameras use image 0 closed and 2 opened, with the IPC flag; other devices use 1 closed
    // and 0 opened, without it.
    return ipc ? TreeIcon{0, true} : TreeIcon{1, false};
}

TreeIcon OpenedChannelIcon(bool ipc)
{
    return ipc ? TreeIcon{2, true} : TreeIcon{0, false};
}

int RecordImage(bool playing, bool recording)
{
    if (!playing)
        return 0;
    return recording ? 3 : 2;
}

int PictureRecordType(int captureKind)
{
    return captureKind == 16 || captureKind == 17 ? 11 : captureKind;
}

bool MakeIndexEntry(int devId, int channel, bool picture, int recordType, uint32_t start, uint32_t end,
                    const QString& path, int64_t sizeBytes, const std::string& address,
                    VG_Record_File_Info* out)
{
    const QByteArray utf8 = path.toUtf8();
    // The size test leaves at least one byte of szFileName that the memset below keeps zero, so
    // the stored path is always terminated.
    if (utf8.isEmpty() || size_t(utf8.size()) >= sizeof out->szFileName)
        return false;
    VG_Record_File_Info& entry = *out;
    std::memset(&entry, 0, sizeof entry);
    entry.nDeviceId = devId;
    entry.byPicture = picture ? 1 : 0;
    entry.byRecordType = static_cast<uint8_t>(recordType);
    entry.byChannel = static_cast<uint8_t>(channel);
    entry.tStart = start;
    entry.tEnd = end;
    std::memcpy(entry.szFileName, utf8.constData(), size_t(utf8.size()));
    // The size is stored in whole KiB, truncated and capped at INT32_MAX: 1,536,000 bytes gives
    // 1500.
    entry.nFileSize = static_cast<int32_t>(std::min<int64_t>(sizeBytes / 1024, INT32_MAX));
    std::memcpy(entry.szDeviceAddress, address.data(), std::min(address.size(), kIndexAddressBytes));
    return true;
}

bool UserFreeSpaceMiB(const QString& path, uint32_t* freeMiB)
{
    // A path not yet created is probed through its nearest existing folder, so free space can be
    // read before the recording folder exists.
    const QString probe = NearestExistingPath(path);
    if (probe.isEmpty())
        return false;
    QStorageInfo info(probe);
    if (!info.isValid())
        return false;
    // Shifting by 20 gives whole MiB, so 3 GiB becomes 3072; the result is capped at UINT32_MAX.
    const qint64 bytes = info.bytesAvailable();
    if (bytes < 0)
        return false;
    *freeMiB = uint32_t(std::min<qint64>(bytes >> 20, UINT32_MAX));
    return true;
}
