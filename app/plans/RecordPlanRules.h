#pragma once
// The record plan's data without widgets: the period record that the day table, the weekly editor
// and the period dialog exchange, its form in the shared day-period rules (DayPeriodRules.h), the
// weekly plan read from and written to the period store (backupPeriod.xml), and the recorded
// channels written to the backup channel store (backup.xml).
//
// Any thread for the values; the store functions run where the stores live (the GUI thread).
#include <QString>
#include <array>
#include <string>
#include <vector>

#include "DayPeriodRules.h"
#include "TextKey.h"

class CXmlBackUpManager;
class CXmlBackupPeriodTimeManager;

namespace RecordPlan {

// Shown when a store could not be written, %1 the system's reason: the store keeps the change and
// writes it later (the file on disk stays as it was until then).
constexpr const char* kPlanNotSavedKey = TEXT_KEY(
    "RecordPlan.The record plan could not be written to backupPeriod.xml (%1). The change is kept and "
    "written as soon as possible.");
constexpr const char* kPlanFileKeptKey = TEXT_KEY(
    "RecordPlan.backupPeriod.xml could not be read and is kept as it is; the record plan is not written "
    "to it.");
constexpr const char* kChannelsFileKeptKey = TEXT_KEY(
    "RecordPlan.backup.xml could not be read and is kept as it is; the channels are not written to it.");
constexpr const char* kChannelsNotSavedKey = TEXT_KEY(
    "RecordPlan.The channels could not be written to backup.xml (%1). The change is kept and written as "
    "soon as possible.");

// Record-type bits: regular (green), motion detection "MD" (yellow), alarm (red), in any sum.
constexpr int kRegularMask = 4;
constexpr int kMotionMask = 2;
constexpr int kAlarmMask = 1;
constexpr int kAllTypes = kRegularMask | kMotionMask | kAlarmMask;

// Channel types of the backup channel store.
constexpr int kVideoChannel = 2;
constexpr int kPortChannel = 3;

// The status every saved period carries.
constexpr int kSavedStatus = 2;

// One period of a day; a type mask of 0 marks a free slot, which reads 00:00:00 to 23:59:59. An end
// of 24:00:00 is allowed.
struct RecordPeriod {
    int beginHour = 0;
    int beginMinute = 0;
    int beginSecond = 0;
    int endHour = 23;
    int endMinute = 59;
    int endSecond = 59;
    int typeMask = 0;

    int Begin() const { return beginHour * 3600 + beginMinute * 60 + beginSecond; }
    int End() const { return endHour * 3600 + endMinute * 60 + endSecond; }
    bool operator==(const RecordPeriod& o) const;
    bool operator!=(const RecordPeriod& o) const { return !(*this == o); }
};
using RecordDay = std::array<RecordPeriod, DayPeriods::kSlots>;
using RecordWeek = std::array<RecordDay, DayPeriods::kDays>;

// A period from seconds of the day (86400 is 24:00:00); a free span gives the free slot.
RecordPeriod FromSpan(const DayPeriods::Span& span);
DayPeriods::Span ToSpan(const RecordPeriod& period);
DayPeriods::Day ToDay(const RecordDay& day);
RecordDay FromDay(const DayPeriods::Day& day);

// The weekly plan of the period store: day d is the week numbered d (a missing week leaves free
// slots). A week's periods fill the slots in file order; one that begins where it ends takes no
// slot, and those after the sixth are left out. Damaged values are made safe: times are held to
// 00:00:00 .. 24:00:00 and types to the three record types.
RecordWeek ReadWeek(const CXmlBackupPeriodTimeManager& store);
// Replaces every week of the store by the plan: seven weeks 0..6, each with those of its slots
// that begin before they end (free slots as 0 to 86399 with type 0), numbered by slot, status 2.
// The store is not saved here.
void WriteWeek(const RecordWeek& week, CXmlBackupPeriodTimeManager& store);

// A recorded channel: device id, channel number from 0, channel type (2 video channel, 3 port).
struct RecordChannelEntry {
    int devId = 0;
    int channelNo = 0;
    int channelType = kVideoChannel;
    bool operator==(const RecordChannelEntry& o) const
    {
        return devId == o.devId && channelNo == o.channelNo && channelType == o.channelType;
    }
};
// The name a channel is stored under: "Channel<n>" for a video channel, "Port<n>" for a port (n
// from 0); empty for any other type, which is not stored.
std::string StoredChannelName(const RecordChannelEntry& entry);
// Replaces the channel list of the store by the entries, in order; entries of other types are left
// out. The store is not saved here.
void WriteChannels(const std::vector<RecordChannelEntry>& entries, CXmlBackUpManager& store);
// A channel tile's label: the device's name, a colon and the channel number from 1 ("Gate:1").
QString TileLabel(const QString& deviceName, int channelNo);

} // namespace RecordPlan
