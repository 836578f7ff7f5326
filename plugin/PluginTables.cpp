/*
 * Implements the context's per-handle tables: each method takes its table's own lock, copies one
 * record in or out, and returns, so callers act on copies after the lock is gone. Stream, alarm
 * and gate tables are keyed by stream or login handle, and their EraseLogin drops a login's state
 * on logout. The P2P table is keyed by device id, and a lookup by login handle scans every record.
 */
#include "PluginTables.h"

#include <cstring>

namespace quensdk {

void StreamTable::Put(int streamHandle, const StreamEntry& entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces any entry already held under the same handle.
    m_entries[streamHandle] = entry;
}

bool StreamTable::Find(int streamHandle, StreamEntry* out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(streamHandle);
    if (it == m_entries.end())
        return false;
    *out = it->second;
    return true;
}

void StreamTable::Erase(int streamHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.erase(streamHandle);
}

void StreamTable::EraseLogin(int loginHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it->second.loginHandle == loginHandle ? m_entries.erase(it) : std::next(it);
}

size_t StreamTable::Size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

int FirmwareGates::Get(int loginHandle) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_gates.find(loginHandle);
    // A login that never set its gate reads -1, the not-known-yet value.
    return it == m_gates.end() ? -1 : it->second;
}

void FirmwareGates::Set(int loginHandle, int gate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_gates[loginHandle] = gate;
}

void FirmwareGates::EraseLogin(int loginHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_gates.erase(loginHandle);
}

// Several device types share one row: 1 and 2 share row 1, and 11, 15 and 16 share row 5, so they
// overwrite each other's state per channel.
bool AlarmStates::MapAlarmType(int alarmType, int* eventKind, int* row)
{
    switch (alarmType) {
    case 1: // alarm input of the device
    case 2: // alarm input of a camera behind a recorder
        *eventKind = QUEN_EVENT_ALARM_INPUT;
        *row = 1;
        return true;
    case 4:
        *eventKind = QUEN_EVENT_MOTION;
        *row = 0;
        return true;
    case 5:
        *eventKind = QUEN_EVENT_VIDEO_LOSS;
        *row = 2;
        return true;
    case 6:
        *eventKind = QUEN_EVENT_VIDEO_COVER;
        *row = 3;
        return true;
    case 12:
        *eventKind = QUEN_EVENT_DISK_FULL;
        *row = 4;
        return true;
    case 11: // disk error, no disk, disk write error
    case 15:
    case 16:
        *eventKind = QUEN_EVENT_DISK_ERROR;
        *row = 5;
        return true;
    case 25:
        *eventKind = QUEN_EVENT_ANALYSIS;
        *row = 6;
        return true;
    default:
        return false;
    }
}

void AlarmStates::Set(int loginHandle, int row, int channel, uint8_t state, uint8_t rowOut[kChannels])
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first alarm of a login creates its block with every state 0.
    Block& block = m_blocks[loginHandle];
    block.rows[row][channel] = state;
    // Copies all kChannels bytes of the row, the changed one included.
    std::memcpy(rowOut, block.rows[row], kChannels);
}

void AlarmStates::EraseLogin(int loginHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_blocks.erase(loginHandle);
}

bool P2PTable::FindById(const std::string& deviceId, P2PConnectionInfo* out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_records.find(deviceId);
    if (it == m_records.end())
        return false;
    *out = it->second;
    return true;
}

bool P2PTable::FindByLogin(int loginHandle, P2PConnectionInfo* out) const
{
    // 0 means not logged in, so it never matches records that have no login.
    if (loginHandle == 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns the first record holding the handle.
    for (const auto& kv : m_records)
        if (kv.second.loginHandle == loginHandle) {
            *out = kv.second;
            return true;
        }
    return false;
}

void P2PTable::Store(const P2PConnectionInfo& record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The key stops at the first NUL or after 64 bytes, so an id filling the whole field still
    // gets a key, matching FindById's string for terminated ids.
    m_records[std::string(record.deviceId, strnlen(record.deviceId, sizeof record.deviceId))] = record;
}

int P2PTable::MappedAddress(const P2PConnectionInfo& record, std::string* address, int* port)
{
    if (!record.Mapped())
        return 0;
    // A logged-in device returns its handle and leaves address and port untouched.
    if (record.loginHandle != 0)
        return record.loginHandle;
    *address = "127.0.0.1";
    *port = record.localPort;
    // Here the address is filled but the result is 0, the same as for an unmapped record.
    return 0;
}

int P2PTable::ExistingLogin(const P2PConnectionInfo& record)
{
    // Mapped states are 0 to 2; any other state yields 0 even when a handle is stored.
    return record.Mapped() ? record.loginHandle : 0;
}

} // namespace quensdk
