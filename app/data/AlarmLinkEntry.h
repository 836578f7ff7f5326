#pragma once
// The alarm linkage of one channel: its key (device id, channel, channel type) and one owned
// AlarmLinkItem per alarm kind, in ascending kind. No lock; see AlarmLinkStore for who guards the
// stored entries.
#include <cstdint>
#include <map>
#include <memory>

#include "AlarmLinkItem.h"

// The key fields of an entry.
struct AlarmLinkKey {
    AlarmLinkKey(int devId, int16_t channel, int16_t channelType)
        : nDevID(devId), nChannel(channel), nChannelType(channelType)
    {
    }
    int nDevID;
    int16_t nChannel;
    int16_t nChannelType;
};

class AlarmLinkEntry {
public:
    AlarmLinkEntry(int devId, int16_t channel, int16_t channelType);
    ~AlarmLinkEntry();
    AlarmLinkEntry(const AlarmLinkEntry&) = delete;
    AlarmLinkEntry& operator=(const AlarmLinkEntry&) = delete;

    // The stored item of that kind (owned by the entry), or null.
    AlarmLinkItem* FindItem(int16_t kind) const;
    bool HasItem(int16_t kind) const { return FindItem(kind) != nullptr; }
    // A new item with the constructor's defaults (schedule all zero) under the kind, replacing and
    // deleting any item stored there.
    AlarmLinkItem* AddItem(int16_t kind);
    // 0, or -1 when there is no item of that kind.
    int RemoveItem(int16_t kind);
    void ClearItems();
    // -1 for null; else drops its items, takes the other's device id and channel (its own channel
    // type stays) and clones of the other's items (an item that cannot be cloned is left out); 0.
    int CopyFrom(const AlarmLinkEntry* other);
    // A new entry with the same key and clones of all items, owned by the caller; null on failure.
    AlarmLinkEntry* Clone() const;

    int GetDeviceId() const { return m_devId; }
    int16_t GetChannel() const { return m_channel; }
    int16_t GetChannelType() const { return m_channelType; }
    const std::map<int16_t, std::unique_ptr<AlarmLinkItem>>& Items() const { return m_items; }

private:
    int m_devId;
    int16_t m_channel;
    int16_t m_channelType;
    std::map<int16_t, std::unique_ptr<AlarmLinkItem>> m_items;
};
