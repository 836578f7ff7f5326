#pragma once
// The rules of the live request handle (CRealPlayHandle) that need no message bus: window kinds and
// codes, the PTZ command mapping, the scaling of a click onto a device's own screen, the stream a
// window wants, the device-tree icon codes, the recording index entries and the free space of a
// recording volume. Plain functions of their arguments; any thread (LiveWndState and LiveWndCode read
// the context's tables: hold CAppContext::LockWndStates() while using a record).
#include <QPoint>
#include <QString>
#include <cstdint>
#include <string>

#include "CAppContext.h"
#include "QuenSDK.h" // VG_Record_File_Info

class CPlayWndInfo;
class QTreeWidgetItem;

// The window types of the main window's emitters.
enum LiveWndType {
    kWndTypeLive = 0,
    kWndTypeAlarm = 1,
    kWndTypePlayback = 2,
    kWndTypeSingle = 4,
    kWndTypeEmap = 5
};

// Kinds 0, 1 and 3 open live-view windows.
bool IsLiveKind(int kind);
// The window type of a kind's emitter calls: 2 alarm -> 1, 4 -> 4, 5 -> 5, the live kinds -> 0.
int WndTypeOfKind(int kind);
// The record of a window code of a kind: kind 2 the alarm window of the code, 4 the single window,
// 5 the e-map window of the code, any other kind the live window page = code / 1000, window =
// code % 1000. Null for a code outside the tables.
CPlayWndInfo* LiveWndState(int code, int kind);
// A live record's code: page x 1000 + window number.
int LiveWndCode(const CPlayWndInfo& record);
// The record plays (device, channel): not idle and showing them.
bool ShowsChannel(const CPlayWndInfo* record, int devId, int channel);

// Some window shows (device, channel): a live, alarm, single or e-map window. Hold
// CAppContext::LockWndStates().
bool ChannelShownInAWindow(int devId, int channel);

// Calls fn(record) for every live window (pages 0..3, windows 0..74) / every alarm window (0..74).
// Hold CAppContext::LockWndStates().
template <class Fn> void ForEachLiveWnd(Fn&& fn)
{
    CAppContext* ctx = CAppContext::GetInstance();
    for (int page = 0; page < CAppContext::kLivePages; ++page)
        for (int n = 0; n < CAppContext::kLiveWindows; ++n)
            if (CPlayWndInfo* wnd = ctx->GetLiveWndState(page, n))
                fn(wnd);
}
template <class Fn> void ForEachAlarmWnd(Fn&& fn)
{
    CAppContext* ctx = CAppContext::GetInstance();
    for (int n = 0; n < CAppContext::kAlarmWindows; ++n)
        if (CPlayWndInfo* wnd = ctx->GetAlarmWndState(n))
            fn(wnd);
}

// What the live handle reads of a device record, copied under the data manager's device lock.
struct DeviceFacts {
    bool exists = false;
    int loginHandle = 0;
    int devType = 0;
    int fac = 0;
    int orgId = 0;
    int totalChannels = 0;
    int videoChannels = 0;
    int digitalChannels = 0;
    int ipChannels = 0;
    int alarmInputs = 0;
    int alarmOutputs = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    QTreeWidgetItem* treeItem = nullptr;
    QString shownName;   // the name, or the address when the name is empty
    std::string address; // the address text, at most its first 64 bytes
    bool ipc() const;
};
// Any thread; never call it holding the window-state lock (the device lock comes first).
DeviceFacts ReadDeviceFacts(int devId);

// How many channel items a logged-in device shows in the trees: its total channels (analog and
// digital) and, above them, the channels that only the IP-channel value of the login answer reports
// (from index totalChannels on: the device's own screen, for remote control). That value counts the
// device's digital channels as well, which the total already holds, so only what it reports beyond
// them is added; negative counts count as 0.
int ChannelItemCount(int totalChannels, int digitalChannels, int ipChannels);

// Stream wanted by a window in the video window's show mode: 1 (main) for one pane per page (1), one
// pane enlarged (2) and 3; 2 (sub) for the grid (0) and anything else.
int WantedStreamType(int showMode);

// A PTZ request: message id (259, 260 or 261), param[1] command, param[2] argument, param[8] value.
struct PtzRequest {
    int id = 0;
    int command = 0;
    int argument = 0;
    int value = 0;
};
// The request of a PTZ panel command. preset, tour, aux and pattern are the panel's selections;
// ptzFunction is the first int of the channel's PTZ status, -1 when none is stored (commands go
// unchanged then). False for a command that sends nothing (an unknown one, or 11 with a value other
// than 0).
bool MapPtzCommand(int command, int value, int speed, int preset, int tour, int aux, int pattern,
                   int ptzFunction, PtzRequest* out);

// A click at point in a pane of width x height, on a device screen of screenWidth x screenHeight:
// each coordinate is screen size x point / pane size, the quotient truncated toward zero. False
// (outputs untouched) when a pane or screen size is not above 0.
bool ScaleMouseClick(QPoint point, int width, int height, int screenWidth, int screenHeight, int* x, int* y);

// Device types 2 and 3 are IP cameras: the trees show them as one item.
bool IsIpcDevice(int devType);
// A channel item's icon: image code and the IPC flag of SetChannelImage.
struct TreeIcon {
    int image;
    bool ipc;
};
TreeIcon ClosedChannelIcon(bool ipc); // no longer open, the stream ended or failed
TreeIcon OpenedChannelIcon(bool ipc);
// The icon of a window after its recording changed: 3 recording, 2 not, 0 when the window is idle.
int RecordImage(bool playing, bool recording);

// Record type of a picture in the index: 11 for the capture kinds 16 and 17 (alarm pictures of the
// device), else the capture kind itself (14 a manual snapshot).
int PictureRecordType(int captureKind);
// A recording index entry: the path (UTF-8), the size in whole KiB, the first 64 bytes of the device
// address. False (out untouched) for an empty path or one that does not fit the 256-byte field with
// its terminator: a cut path would name another file, which the recycler might then delete.
bool MakeIndexEntry(int devId, int channel, bool picture, int recordType, uint32_t start, uint32_t end,
                    const QString& path, int64_t sizeBytes, const std::string& address,
                    VG_Record_File_Info* out);

// The free space of the volume holding path (its nearest existing folder) that the user may write, in
// MiB; false when it cannot be read.
bool UserFreeSpaceMiB(const QString& path, uint32_t* freeMiB);
