/*
 * Converts record periods between the hour-minute-second form the widgets use, the second spans of
 * the day-period rules, and the period and channel stores. A type mask of 0 is the free mark both
 * ways: ToSpan turns it into an empty Span, and FromSpan turns a free span back into the default
 * period, 00:00:00 to 23:59:59. ReadWeek and WriteWeek fill or replace the week's slots;
 * WriteChannels replaces the channel list. No store is saved here.
 */
#include "RecordPlanRules.h"

#include <algorithm>

#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"

namespace RecordPlan {

using DayPeriods::kDays;
using DayPeriods::kDaySeconds;
using DayPeriods::kSlots;
using DayPeriods::Span;

bool RecordPeriod::operator==(const RecordPeriod& o) const
{
    // All seven fields are compared, so two free slots whose times differ are not equal.
    return beginHour == o.beginHour && beginMinute == o.beginMinute && beginSecond == o.beginSecond &&
           endHour == o.endHour && endMinute == o.endMinute && endSecond == o.endSecond &&
           typeMask == o.typeMask;
}

RecordPeriod FromSpan(const Span& span)
{
    RecordPeriod p;
    if (span.IsFree())
        return p;
    DayPeriods::SplitSeconds(span.begin, &p.beginHour, &p.beginMinute, &p.beginSecond);
    DayPeriods::SplitSeconds(span.end, &p.endHour, &p.endMinute, &p.endSecond);
    p.typeMask = span.mask;
    return p;
}

Span ToSpan(const RecordPeriod& period)
{
    // The times of a period without a type are dropped.
    if (period.typeMask == 0)
        return Span();
    return {period.Begin(), period.End(), period.typeMask};
}

DayPeriods::Day ToDay(const RecordDay& day)
{
    DayPeriods::Day out{};
    for (int i = 0; i < kSlots; ++i)
        out[i] = ToSpan(day[i]);
    return out;
}

RecordDay FromDay(const DayPeriods::Day& day)
{
    RecordDay out{};
    for (int i = 0; i < kSlots; ++i)
        out[i] = FromSpan(day[i]);
    return out;
}

RecordWeek ReadWeek(const CXmlBackupPeriodTimeManager& store)
{
    RecordWeek week{};
    for (int d = 0; d < kDays; ++d) {
        const CXmlBackupWeek* stored = store.FindWeek(d);
        if (!stored)
            continue;
        int j = 0;
        stored->Periods().ForEach([&](const CXmlBackupPeriod& p) {
            // Damaged times are held to the day: a start of -5 becomes 0 and an end of 90000
            // becomes 86400.
            const int begin = std::clamp(p.nStartTime, 0, kDaySeconds);
            const int end = std::clamp(p.nEndTime, 0, kDaySeconds);
            // j moves on only for a kept period, so a zero-length period takes no slot; a period
            // that ends before it begins is still kept.
            if (j >= kSlots || begin == end)
                return;
            RecordPeriod& slot = week[d][j++];
            DayPeriods::SplitSeconds(begin, &slot.beginHour, &slot.beginMinute, &slot.beginSecond);
            DayPeriods::SplitSeconds(end, &slot.endHour, &slot.endMinute, &slot.endSecond);
            // Bits beyond the three types are dropped: a stored type of 9 gives 1, alarm only.
            slot.typeMask = p.nType & kAllTypes;
        });
    }
    return week;
}

void WriteWeek(const RecordWeek& week, CXmlBackupPeriodTimeManager& store)
{
    // Every week is cleared first, so weeks and periods not in the plan do not survive.
    store.ClearWeeks();
    for (int d = 0; d < kDays; ++d) {
        CXmlBackupWeek* stored = store.AddWeek(d);
        for (int j = 0; j < kSlots; ++j) {
            const RecordPeriod& p = week[d][j];
            const int begin = p.Begin();
            const int end = p.End();
            // A free slot reads 0 to 86399, so it is written with type 0; a slot whose end is not
            // after its begin is left out.
            if (begin < end && !stored->FindPeriod(j))
                stored->AddPeriod(j, kSavedStatus, begin, end, p.typeMask);
        }
    }
}

std::string StoredChannelName(const RecordChannelEntry& entry)
{
    switch (entry.channelType) {
    case kVideoChannel:
        // The number is stored as is, from 0: channel 0 is "Channel0".
        return "Channel" + std::to_string(entry.channelNo);
    case kPortChannel:
        return "Port" + std::to_string(entry.channelNo);
    default:
        return std::string();
    }
}

void WriteChannels(const std::vector<RecordChannelEntry>& entries, CXmlBackUpManager& store)
{
    store.ClearChannels();
    for (const RecordChannelEntry& e : entries) {
        const std::string name = StoredChannelName(e);
        if (!name.empty())
            store.AddChannel(e.devId, e.channelNo, name.c_str(), e.channelType);
    }
}

QString TileLabel(const QString& deviceName, int channelNo)
{
    // The label counts from 1: channel 0 of "Gate" reads "Gate:1".
    return deviceName + QLatin1Char(':') + QString::number(channelNo + 1);
}

} // namespace RecordPlan
