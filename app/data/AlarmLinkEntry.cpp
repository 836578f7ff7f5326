/*
 * Keeps one channel's items in a map keyed by kind, each held by a unique_ptr, so replacing,
 * erasing or clearing a kind deletes its item.
 */
#include "AlarmLinkEntry.h"

AlarmLinkEntry::AlarmLinkEntry(int devId, int16_t channel, int16_t channelType)
    : m_devId(devId), m_channel(channel), m_channelType(channelType)
{
}

AlarmLinkEntry::~AlarmLinkEntry() = default;

AlarmLinkItem* AlarmLinkEntry::FindItem(int16_t kind) const
{
    const auto it = m_items.find(kind);
    return it == m_items.end() ? nullptr : it->second.get();
}

AlarmLinkItem* AlarmLinkEntry::AddItem(int16_t kind)
{
    // operator[] creates the slot if it is missing; assigning the new item deletes any earlier
    // one.
    auto& slot = m_items[kind];
    slot = std::make_unique<AlarmLinkItem>(kind);
    return slot.get();
}

int AlarmLinkEntry::RemoveItem(int16_t kind)
{
    return m_items.erase(kind) ? 0 : -1;
}

void AlarmLinkEntry::ClearItems()
{
    m_items.clear();
}

int AlarmLinkEntry::CopyFrom(const AlarmLinkEntry* other)
{
    if (!other)
        return -1;
    // This check comes before the clear, because clearing first would delete the very items that
    // are to be cloned.
    if (other == this)
        return 0;
    m_items.clear();
    m_devId = other->m_devId;
    m_channel = other->m_channel;
    for (const auto& [kind, item] : other->m_items) {
        if (AlarmLinkItem* copy = item->Clone())
            m_items[kind].reset(copy);
    }
    return 0;
}

AlarmLinkEntry* AlarmLinkEntry::Clone() const
{
    return NewCopyOf(*this, m_devId, m_channel, m_channelType);
}
