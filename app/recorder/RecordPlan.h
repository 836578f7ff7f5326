#pragma once
// What the backup helper records and when, read from the record plan's two stores: the channels of
// backup.xml and the weekly periods of backupPeriod.xml.
//
// Pure functions over the stores and a given time; no clock, no threads (any thread).
#include <QDateTime>
#include <array>
#include <utility>
#include <vector>

class CXmlBackUpManager;
class CXmlBackupPeriodTimeManager;

// For each day of the week (0 Sunday .. 6 Saturday) the spans [begin, end) in seconds of the day in
// which the planned channels record, sorted, with overlapping and touching periods joined.
struct WeekPlan {
    std::array<std::vector<std::pair<int, int>>, 7> days;
    bool IsEmpty() const;
};

// A day takes what the record-plan editor shows of its week: the first six periods that are not empty
// (StartTime equal to EndTime), in file order. A period records when its type holds a record type
// (regular 4, motion 2, alarm 1); periods outside 0..86400 or ending before they begin are skipped.
// The first week of each number counts.
WeekPlan WeekPlanFromStore(const CXmlBackupPeriodTimeManager& store);

// The file window that holds `at`: inside a span of its day, the span cut into pieces of packSeconds
// counted from the span's begin (one piece when packSeconds is 0 or less). A span ends at the end of
// its day at the latest, so a recording across midnight changes files at midnight.
struct RecordWindow {
    bool active = false;
    QDateTime begin; // valid when active
    QDateTime end;
};
RecordWindow WindowAt(const WeekPlan& plan, const QDateTime& at, int packSeconds);

// The video channels (type 2) of backup.xml in file order, each once; ports (type 3) and other types
// are not recorded.
struct PlannedChannel {
    int devId = 0;
    int channel = 0; // 0-based
};
std::vector<PlannedChannel> PlannedChannels(CXmlBackUpManager& store);
