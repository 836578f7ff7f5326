#pragma once
// The per-handle tables of the plug-in's context. Each table has its own lock, held only while a record
// is copied in or out: nothing here calls out, so callers call the program back after the lock is gone.
// Any thread.

#include "ModuleRecords.h"
#include "QuenSDK.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace quensdk {

// Live streams opened by Quenda_StartRealPlay: stream handle -> the program's data callback.
struct StreamEntry {
    QUENDA_RealDataCallback callback = nullptr;
    void* user = nullptr;
    int loginHandle = 0;
};

class StreamTable {
public:
    void Put(int streamHandle, const StreamEntry& entry);
    bool Find(int streamHandle, StreamEntry* out) const;
    void Erase(int streamHandle);
    // Drops the entries of a login's streams (the device module closed them with the login).
    void EraseLogin(int loginHandle);
    size_t Size() const;

private:
    mutable std::mutex m_mutex;
    std::map<int, StreamEntry> m_entries; // guarded by m_mutex
};

// The last alarm states of each login: 7 rows of one byte per channel (1 = active), one row per event
// kind; a row covers every channel a login can report, so no channel's alarm is dropped.
class AlarmStates {
public:
    static constexpr int kChannels = kMaxLoginChannels;
    static constexpr int kRows = 7;

    // The event kind and row of a device module alarm type; false for a type the program does not know.
    static bool MapAlarmType(int alarmType, int* eventKind, int* row);

    // Sets channel's byte of a login's row to state (0/1) and copies the whole row out. The caller has
    // checked channel and row.
    void Set(int loginHandle, int row, int channel, uint8_t state, uint8_t rowOut[kChannels]);
    void EraseLogin(int loginHandle);

private:
    struct Block {
        uint8_t rows[kRows][kChannels] = {};
    };
    std::mutex m_mutex;
    std::map<int, Block> m_blocks; // guarded by m_mutex
};

// Per login: whether the device's firmware has channel links (configuration id 50): 1 that release or
// later, 0 older firmware, -1 not known yet. Each login decides its own on its first read of id 50.
class FirmwareGates {
public:
    int Get(int loginHandle) const;
    void Set(int loginHandle, int gate);
    void EraseLogin(int loginHandle);

private:
    mutable std::mutex m_mutex;
    std::map<int, int> m_gates; // guarded by m_mutex
};

// One P2P login of kind 3, 5 or 6, keyed by the device id it was made with.
struct P2PConnectionInfo {
    char deviceId[64] = {};
    int loginHandle = 0;    // 0 = not logged in
    int localPort = 0;      // local port mapped by the port-mapping module (kind 3)
    int mappingState = -24; // 0 = port mapped, -1 = the last login failed; 0..2 count as mapped
    int loginType = 0;
    int reserved[2] = {0, 0};
    int reserved2[2] = {-1, -1};

    bool Mapped() const { return mappingState >= 0 && mappingState <= 2; }
};

class P2PTable {
public:
    // Copies the record of a device id out; false when there is none.
    bool FindById(const std::string& deviceId, P2PConnectionInfo* out) const;
    // Copies the record that holds a login handle out; false when none does.
    bool FindByLogin(int loginHandle, P2PConnectionInfo* out) const;
    // Inserts or replaces the record under its device id.
    void Store(const P2PConnectionInfo& record);

    // For P2P providers: a mapped device without a login gives 127.0.0.1 and its local port (0); one
    // that is logged in gives its login handle; anything else 0.
    static int MappedAddress(const P2PConnectionInfo& record, std::string* address, int* port);
    // The login handle of a mapped device that is logged in, else 0.
    static int ExistingLogin(const P2PConnectionInfo& record);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, P2PConnectionInfo> m_records; // guarded by m_mutex
};

} // namespace quensdk
