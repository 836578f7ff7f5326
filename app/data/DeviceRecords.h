#pragma once
// The records of the device tree that the data manager, data.xml and every page and logic module
// exchange: a device with its own reference count, an organisation (device group), a channel placed
// in a group, and one entry of the organisation device tree.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class QTreeWidgetItem;

// Connection methods of a device (`Model`).
enum ConnectMode {
    CONNECT_IP = 0,
    CONNECT_DOMAIN = 1,
    CONNECT_SERIAL = 2,
    CONNECT_CLOUD_ID = 3,
};

// One device. Texts are zero-terminated UTF-8 in fixed fields.
//
// Ownership: a record handed out by CDataManager carries one reference that the caller gives back
// with Release(); the table keeps its own. A record that Release() may delete must come from new.
// A caller-built record (for AddDevice, ModifyDevice, comparisons) lives wherever the caller likes;
// its count means nothing.
//
// Threads: the count is atomic, so AddRef/Release may come from any thread without a lock. The
// other fields are plain data: ModifyDevice rewrites a shared record under the device-table lock
// (CDataManager::Lock), and the device-login logic writes the login fields of the record it holds.
struct DEVICE_INFO {
    int nDevID = 0;          // assigned by data.xml when the device is added
    char szDevName[64] = {}; // may be empty: the address is shown then
    char szDevIP[256] = {};  // IP address, domain name or cloud id, according to Model
    char szUserName[64] = {};
    char szPassWord[64] = {}; // plain text in memory and in data.xml
    char szMac[40] = {};      // MAC address or serial number (the key of CONNECT_SERIAL)
    int nTotalChannel = 0;    // a channel number equal to it shows the device's own screen
    int nAlarmInChannel = 0;
    int nAlarmOutChannel = 0;
    int nVideoChannel = 0;
    int nDigitChannel = 0;
    int nTalkChannel = 0;
    int nIPChannel = 0;
    int lLoginHandle = 0; // SDK login handle; 0 while not logged in
    int lAuxHandle = 0;   // second SDK handle; cleared when the device disconnects
    int dwPort = 0;
    int nOrgID = 0;
    QTreeWidgetItem* pTreeItem = nullptr; // the device's item in the device tree; not owned
    int devcType = 0;                     // 1 DVR, 2 IPC, 3 Merocam, 4 NVR, 5 HVR
    int devcFac = 0;                      // SDK family key: selects the device plug-in
    char szReserved[20] = {};             // copied with the record, read by nobody here
    int Model = 0;                        // ConnectMode
    uint8_t bLoginFlag = 0;
    uint8_t byReserved[11] = {};
    int nLoginFlag = 0;
    std::atomic<int> nRefCount{0};
    int nScreenWidth = 0;
    int nScreenHeight = 0;
    int nLoginState = 0; // 0 offline .. 11 online

    DEVICE_INFO() = default;
    // A copy is a new record: every field but the count, which starts at 0.
    DEVICE_INFO(const DEVICE_INFO& other) { CopyFields(other); }
    // Copies every field of other but keeps this record's own count.
    DEVICE_INFO& operator=(const DEVICE_INFO& other)
    {
        if (this != &other)
            CopyFields(other);
        return *this;
    }

    // Zeroes every field, the count included.
    void Clear();
    // Raises the count; returns the new count.
    int AddRef() { return nRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Lowers the count and deletes the record when it falls below 1. Returns the count left; at 0
    // or below the record is gone.
    int Release();

private:
    void CopyFields(const DEVICE_INFO& other);
};

// Gives a reference back when it goes out of scope: DeviceRef dev(mgr->GetDevice(id));
struct DeviceReleaser {
    void operator()(DEVICE_INFO* device) const
    {
        if (device)
            device->Release();
    }
};
using DeviceRef = std::unique_ptr<DEVICE_INFO, DeviceReleaser>;

// One organisation (device group). Copied whole; callers always receive copies.
struct ORG_INFO {
    int nParentID = 0;                    // the root (id 0) is its own parent
    int nOrgID = 0;                       // assigned by data.xml when the group is added
    QTreeWidgetItem* pTreeItem = nullptr; // kept by the table for the device tree; not in data.xml
    char szOrgName[64] = {};
    std::vector<int> childIds; // direct children, in the order added or loaded; not in data.xml
    int nOrgType = 0;
};

// One channel of a device placed into a group.
struct VIDEO_CHANNEL {
    int nDevID = 0;
    int nOrgID = 0;
    int nChannel = 0;
};

inline bool operator==(const VIDEO_CHANNEL& a, const VIDEO_CHANNEL& b)
{
    return a.nDevID == b.nDevID && a.nOrgID == b.nOrgID && a.nChannel == b.nChannel;
}

// One device of the organisation device tree handed to the GUI.
struct ORG_DEVICE_ITEM {
    int nDevID = 0;
    int nOrgID = 0;
    int lLoginHandle = 0;
    int devcFac = 0;
    int nLoginState = 0; // CDataManager::GetDeviceLoginState
};
