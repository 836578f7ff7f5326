#pragma once
// The alarm linkage page's editing rules without widgets: the working copy of one alarm source's
// linkage (a video channel, an alarm input or a whole device), the item of the alarm type shown, its
// switches, and the save into the alarm-link store.
//
// Every edit goes into the editor's own working entry; the store changes only when a source is chosen
// (an entry that does not exist yet is added) and when the working entry is saved. Both change the
// store under the data manager's alarm-link lock, which the alarm handler holds while it clones an
// item. The working entry and its items belong to the editor and need no lock.
//
// Threads: GUI thread (the page's), like the saves of the store.
#include <memory>
#include <set>

#include "AlarmLinkEntry.h"

class CDataManager;

class LinkageEditor {
public:
    // The alarm-link lock is taken on data's mutex; data must outlive the editor.
    explicit LinkageEditor(CDataManager* data);

    // Makes (devId, channel, kind) the source: finds its store entry, adding an empty one when there
    // is none, and makes the working entry a deep copy of it. Edits not saved are dropped. The working
    // entry's old items are freed: whoever holds a pointer into them (the current item, a schedule
    // editor) lets go first. The current item is null afterwards.
    void ChooseSource(int devId, int channel, int kind);
    bool HasSource() const { return m_hasSource; }
    int SourceKind() const { return m_kind; }

    // Whether the source is (devId, channel, kind).
    bool IsSource(int devId, int channel, int kind) const
    {
        return m_hasSource && m_devId == devId && m_channel == channel && m_kind == kind;
    }
    int SourceDevice() const { return m_devId; }
    int SourceChannel() const { return m_channel; }

    // Makes the working entry's item of that alarm type current, creating it with the store's
    // defaults and an all-day schedule on every day when there is none. Returns it (owned by the
    // working entry, valid until the next ChooseSource).
    AlarmLinkItem* ShowType(int alarmType);

    // The current item as the page has shown it the first time since the source was chosen: showing
    // may have made or tidied it (a default item, a pane given twice keeping its later target), which
    // is no edit of the operator's.
    void ItemShown();
    // Whether the working entry holds edits that Save has not stored: it differs from the store
    // entry as it was chosen or last saved, apart from what showing its items did.
    bool HasUnsavedChanges() const;
    AlarmLinkItem* CurrentItem() const { return m_current; }

    // Whether the list row of that type carries its mark: the working entry has an item of the type
    // whose "Open" is on.
    bool IsMarked(int alarmType) const;

    // The switches of the current item (nothing without one).
    enum class Switch { Open, Emap, Capture, Sound };
    void SetSwitch(Switch which, bool on);
    static bool SwitchOf(const AlarmLinkItem& item, Switch which);

    // The outcome of a save and the text key of the notice the page shows for it (null: no notice).
    enum class SaveResult {
        NoSource, // no source chosen yet: nothing happened
        NoRight,  // the user lacks the Event Config page's right: nothing changed, in memory or file
        Saved,    // the store entry holds the working copy and alarmlink.xml was written
        Refused,  // alarmlink.xml was found damaged at load: the store holds the copy, the file is kept
        Failed,   // writing alarmlink.xml failed: the store holds the copy, the file is as before
    };
    SaveResult Save();
    static const char* SaveNoticeKey(SaveResult result);

    const AlarmLinkEntry& Working() const { return m_working; }

private:
    CDataManager* m_data;
    AlarmLinkEntry m_working{0, 0, 0};
    // The store entry as chosen or last saved, with the items as first shown: what the working entry
    // holds while nothing is edited.
    AlarmLinkEntry m_saved{0, 0, 0};
    std::set<int16_t> m_shownTypes; // the types shown since the source was chosen
    // Finds the source's store entry, adding an empty one when there is none; under the lock.
    AlarmLinkEntry* StoreEntryLocked();

    AlarmLinkItem* m_current = nullptr; // inside m_working
    // The source's key; no pointer into the store is kept past the lock.
    int m_devId = 0;
    int m_channel = 0;
    int m_kind = 0;
    bool m_hasSource = false;
};
