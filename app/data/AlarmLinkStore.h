#pragma once
// The alarm-linkage configuration of every channel, kept as alarmlink.xml in the data folder: one
// AlarmLinkEntry per (device id, channel, channel type), found by the key text "dev:ch:type" (device
// id unsigned), ordered as text (device 10 before device 2).
//
// Threads and locks: the store takes no lock of its own. Its owner (the data manager) keeps the
// alarm-link mutex beside it; every change of the stored entries (Load, an editor copying its working
// copy back, adding entries) and every find-and-clone of the alarm handler holds that mutex. Nobody
// keeps a pointer into the store past the lock: the alarm handler works on its clone.
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "AlarmLinkEntry.h"
#include "WalkCursor.h"
#include "XmlStoreFile.h"

namespace tinyxml2 {
class XMLDocument;
}

// Settings of one alarm kind for all channels. Kept in memory only; alarmlink.xml holds none.
struct AlarmSetRecord {
    explicit AlarmSetRecord(int16_t kind) : nKind(kind) {}
    int16_t nKind;
    int16_t nEnable = 0;
    int16_t nSound = 0;
    char szSoundPath[256] = {};
    int16_t nCapture = 0;
};

class AlarmLinkStore {
public:
    AlarmLinkStore();
    ~AlarmLinkStore();
    AlarmLinkStore(const AlarmLinkStore&) = delete;
    AlarmLinkStore& operator=(const AlarmLinkStore&) = delete;

    // -101 for a null path; -102 when the file cannot be loaded, -201 without the AlarmLink root
    // (the entries stay as they were: XmlStoreFile); else replaces every entry by the file's and
    // returns ReadXml's result. After a load that failed on an existing file, Save refuses to write
    // over it (-102) until a load succeeds.
    int Load(const char* path);
    // -101 for a null path; writes every entry through a temporary file and a rename; 0 or -102.
    int Save(const char* path);
    // The last load found the file damaged (unreadable, not parsing, no root, or a record it could not
    // read): Save refuses to write over it until a load of it succeeds.
    bool IsFileKept() const { return m_file.IsKept(); }
    // 0; -201 without the AlarmLink root; -401 at the first missing required attribute (what was
    // read before stays).
    int ReadXml(tinyxml2::XMLDocument& doc);
    // Appends the declaration and the AlarmLink tree; 0.
    int WriteXml(tinyxml2::XMLDocument& doc);

    // Stored entries are owned by the store; pointers stay valid until the entry is replaced,
    // removed or the store is loaded, cleared or copied into.
    AlarmLinkEntry* FindEntry(int devId, int channel, int channelType) const;
    bool HasEntry(int devId, int channel, int channelType) const;
    // A new empty entry under its key, replacing and deleting any entry stored there.
    AlarmLinkEntry* AddEntry(int devId, int channel, int channelType);
    // Takes the entry over and stores it under the key of its own fields (replacing any there).
    void PutEntry(AlarmLinkEntry* entry);
    int RemoveEntry(int devId, int channel, int channelType);
    void ClearEntries();
    // Walk in key order: each call returns the entry at the walk position and moves on; null at the
    // end. The walk survives changes of the map (it continues after the last key returned).
    AlarmLinkEntry* GetFirstEntry();
    AlarmLinkEntry* GetNextEntry();

    // -1 for null; else replaces every entry and alarm-set record by copies of the other's; 0.
    int CopyFrom(const AlarmLinkStore* other);
    // A new store holding a copy of this one, owned by the caller; null on failure.
    AlarmLinkStore* Clone() const;

    AlarmSetRecord* AddAlarmSet(int kind);
    AlarmSetRecord* FindAlarmSet(int kind) const;
    int RemoveAlarmSet(int kind);
    void ClearAlarmSets();

    // Merges the period (begin h:m:s, end h:m:s) into one day's six periods: the first of the rules
    // "covers the period: replace it", "lies inside: keep", "begins earlier and reaches in: move
    // the begin", "same begin, ends later: move the end", "empty period: take it" that holds for a
    // period, in order 0..5, stops the merge; when none does, the new period is dropped.
    static void MergePeriod(DefencePeriod day[DefenceWeek::kPeriods], int beginHour, int beginMin,
                            int beginSec, int endHour, int endMin, int endSec);

    // The key text of an entry.
    static std::string MakeKey(int devId, int16_t channel, int16_t channelType);

private:
    std::map<std::string, std::unique_ptr<AlarmLinkEntry>> m_entries;
    std::map<int, std::unique_ptr<AlarmSetRecord>> m_alarmSets;
    WalkCursor<std::map<std::string, std::unique_ptr<AlarmLinkEntry>>> m_walk;
    XmlStoreFile m_file;
};
