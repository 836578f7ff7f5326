/*
 * Edits one alarm source's linkage in a private working entry and compares it with a snapshot,
 * m_saved, to detect unsaved edits. ChooseSource fills both from the store, ShowType picks or
 * creates the item the page edits, ItemShown folds what showing did into the snapshot, and Save
 * copies the working entry into the store and writes the file. The store is touched only under
 * AlarmLinkLock, which pairs the data manager's lock and unlock calls for a scope.
 */
#include "LinkageRules.h"

#include <algorithm>

#include "CDataManager.h"
#include "TextKey.h"
#include "UserRights.h"

namespace {

// Holds the data manager's alarm-link lock for a scope.
class AlarmLinkLock {
public:
    explicit AlarmLinkLock(CDataManager* data) : m_data(data) { m_data->LockAlarmLinks(); }
    ~AlarmLinkLock() { m_data->UnlockAlarmLinks(); }
    AlarmLinkLock(const AlarmLinkLock&) = delete;
    AlarmLinkLock& operator=(const AlarmLinkLock&) = delete;

private:
    CDataManager* m_data;
};

// The field of a switch (const or not, as the item).
template <class Item> auto SwitchField(Item& item, LinkageEditor::Switch which) -> decltype(&item.nOpen)
{
    // Returns a pointer to the item's field, so SetSwitch writes and SwitchOf reads the same
    // member; decltype keeps the pointer const for a const item.
    switch (which) {
    case LinkageEditor::Switch::Open:
        return &item.nOpen;
    case LinkageEditor::Switch::Emap:
        return &item.nEmap;
    case LinkageEditor::Switch::Capture:
        return &item.nCapture;
    case LinkageEditor::Switch::Sound:
        return &item.nSound;
    }
    return nullptr;
}

bool SameTargets(const AlarmLinkTarget& a, const AlarmLinkTarget& b)
{
    return a.nDevID == b.nDevID && a.nChannel == b.nChannel && a.nPreset == b.nPreset &&
           a.nWindow == b.nWindow && a.nStayTime == b.nStayTime && a.nStream == b.nStream &&
           a.nDecoder == b.nDecoder && a.nDecoderChannel == b.nDecoderChannel;
}

bool SamePeriods(const DefencePeriod& a, const DefencePeriod& b)
{
    return a.nBeginHour == b.nBeginHour && a.nBeginMin == b.nBeginMin && a.nBeginSec == b.nBeginSec &&
           a.nEndHour == b.nEndHour && a.nEndMin == b.nEndMin && a.nEndSec == b.nEndSec;
}

bool SameItems(const AlarmLinkItem& a, const AlarmLinkItem& b)
{
    if (a.nOpen != b.nOpen || a.nEmap != b.nEmap || a.nCapture != b.nCapture || a.nSound != b.nSound ||
        a.nRecord != b.nRecord || a.nTimeBefore != b.nTimeBefore || a.nTimeAfter != b.nTimeAfter ||
        a.nWndCount != b.nWndCount)
        return false;
    for (int day = 0; day < DefenceWeek::kDays; ++day)
        for (int period = 0; period < DefenceWeek::kPeriods; ++period)
            if (!SamePeriods(a.schedule.day[day][period], b.schedule.day[day][period]))
                return false;
    // The four-iterator form also fails on differing lengths, and order counts: the same targets
    // in another order make the items differ.
    return std::equal(a.Targets().begin(), a.Targets().end(), b.Targets().begin(), b.Targets().end(),
                      SameTargets);
}

} // namespace

LinkageEditor::LinkageEditor(CDataManager* data) : m_data(data) {}

AlarmLinkEntry* LinkageEditor::StoreEntryLocked()
{
    AlarmLinkStore& store = m_data->GetAlarmLinkStore();
    AlarmLinkEntry* entry = store.FindEntry(m_devId, m_channel, m_kind);
    return entry ? entry : store.AddEntry(m_devId, m_channel, m_kind);
}

void LinkageEditor::ChooseSource(int devId, int channel, int kind)
{
    // Cleared first, because replacing the working entry frees the items that m_current points
    // into.
    m_current = nullptr;
    m_devId = devId;
    m_channel = channel;
    m_kind = kind;
    m_hasSource = true;
    AlarmLinkLock lock(m_data);
    m_working.CopyFrom(StoreEntryLocked());
    // m_saved is copied from the working entry rather than the store, so no second lock is needed.
    m_saved.CopyFrom(&m_working);
    m_shownTypes.clear();
}

AlarmLinkItem* LinkageEditor::ShowType(int alarmType)
{
    m_current = m_working.FindItem(int16_t(alarmType));
    if (!m_current) {
        m_current = m_working.AddItem(int16_t(alarmType));
        // A new item gets the all-day schedule here; ItemShown later copies it into m_saved, so it
        // does not count as an operator edit.
        m_current->ResetSchedule();
    }
    return m_current;
}

void LinkageEditor::ItemShown()
{
    // insert reports false for a type already shown, so only the first showing copies the item
    // into the snapshot; later changes remain edits.
    if (!m_current || !m_shownTypes.insert(m_current->GetKind()).second)
        return;
    m_saved.AddItem(m_current->GetKind())->CopyFrom(m_current);
}

bool LinkageEditor::HasUnsavedChanges() const
{
    // Without a source this returns false. With one, differing item counts mean an item was
    // created but not yet shown, and the result is true.
    if (!m_hasSource || m_working.Items().size() != m_saved.Items().size())
        return m_hasSource;
    for (const auto& [kind, item] : m_working.Items()) {
        const AlarmLinkItem* saved = m_saved.FindItem(kind);
        if (!saved || !SameItems(*item, *saved))
            return true;
    }
    return false;
}

bool LinkageEditor::IsMarked(int alarmType) const
{
    const AlarmLinkItem* item = m_working.FindItem(int16_t(alarmType));
    return item && item->nOpen != 0;
}

void LinkageEditor::SetSwitch(Switch which, bool on)
{
    if (m_current)
        *SwitchField(*m_current, which) = on ? 1 : 0;
}

bool LinkageEditor::SwitchOf(const AlarmLinkItem& item, Switch which)
{
    return *SwitchField(item, which) != 0;
}

LinkageEditor::SaveResult LinkageEditor::Save()
{
    if (!HasSource())
        return SaveResult::NoSource;
    // Checked before the store entry takes the working copy, so a refusal changes nothing.
    if (!UserRights::MayChange(MenuRights::kEventCfg, "save the alarm linkage"))
        return SaveResult::NoRight;
    {
        AlarmLinkLock lock(m_data);
        // The store entry is replaced under the lock, so an alarm handler cloning under the same
        // lock sees either the old entry or the new one.
        StoreEntryLocked()->CopyFrom(&m_working);
    }
    // The snapshot is updated before the file write, so a failed write still leaves no unsaved
    // change; the store keeps the copy either way.
    m_saved.CopyFrom(&m_working);
    if (m_data->SaveAlarmLinks() == 0)
        return SaveResult::Saved;
    // A nonzero result is told apart by whether the file was found damaged at load.
    return m_data->IsAlarmLinkFileDamaged() ? SaveResult::Refused : SaveResult::Failed;
}

const char* LinkageEditor::SaveNoticeKey(SaveResult result)
{
    switch (result) {
    case SaveResult::NoSource:
        return nullptr;
    case SaveResult::NoRight:
        return UserRights::NoChangeRightKey();
    case SaveResult::Saved:
        return TEXT_KEY("EventCfg.Alarm scheme is saved sucessfully.");
    case SaveResult::Refused:
        return TEXT_KEY("EventCfg.alarmlink.xml is damaged and is kept; the alarm scheme is not saved.");
    case SaveResult::Failed:
        return TEXT_KEY("EventCfg.The alarm scheme could not be written to alarmlink.xml (%1). The change is "
                        "kept and written as soon as possible.");
    }
    return nullptr;
}
