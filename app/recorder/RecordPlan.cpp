/*
 * Builds a weekly record plan from the period store, finds the file window that holds a given
 * time, and lists the planned video channels from the channel store. WeekPlanFromStore turns each
 * weekday's periods into sorted, merged spans. WindowAt then looks only at the spans of its time's
 * weekday and cuts the matching span into pieces of packSeconds. PlannedChannels walks the channel
 * store's cursor from first to next. The functions share no state.
 */
#include "RecordPlan.h"

#include <algorithm>

#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"

namespace {

constexpr int kDaySeconds = 86400;
constexpr int kPeriodsPerDay = 6;
// A period counts when its type has any of the bits 4, 2 or 1.
constexpr int kRecordTypes = 4 | 2 | 1;
constexpr int kVideoChannelType = 2;

} // namespace

bool WeekPlan::IsEmpty() const
{
    return std::all_of(days.begin(), days.end(), [](const auto& d) { return d.empty(); });
}

WeekPlan WeekPlanFromStore(const CXmlBackupPeriodTimeManager& store)
{
    WeekPlan plan;
    for (int day = 0; day < 7; ++day) {
        const CXmlBackupWeek* week = store.FindWeek(day);
        if (!week)
            continue;
        std::vector<std::pair<int, int>> spans;
        int taken = 0;
        week->Periods().ForEach([&](const CXmlBackupPeriod& p) {
            // Empty periods do not use up one of the six places. Invalid ones do, because taken is
            // raised before the validity check.
            if (taken >= kPeriodsPerDay || p.nStartTime == p.nEndTime)
                return;
            ++taken;
            if ((p.nType & kRecordTypes) == 0 || p.nStartTime < 0 || p.nEndTime > kDaySeconds ||
                p.nStartTime > p.nEndTime)
                return;
            spans.emplace_back(p.nStartTime, p.nEndTime);
        });
        std::sort(spans.begin(), spans.end());
        auto& merged = plan.days[size_t(day)];
        for (const auto& s : spans) {
            // Touching spans join as well, because the test is <=. For example, (0,3600) and
            // (3600,7200) become (0,7200).
            if (!merged.empty() && s.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, s.second);
            else
                merged.push_back(s);
        }
    }
    return plan;
}

RecordWindow WindowAt(const WeekPlan& plan, const QDateTime& at, int packSeconds)
{
    RecordWindow window;
    const QDate date = at.date();
    // Sunday's 7 becomes 0, which matches the plan's day index.
    const int day = date.dayOfWeek() % 7; // Qt counts Monday 1 .. Sunday 7
    const int second = at.time().msecsSinceStartOfDay() / 1000;
    // Plan times are times of the day on the wall clock, also on a day that changes to summer time.
    const auto timeOfDay = [&](int s) {
        // A span end of 86400 maps to midnight of the next day.
        return s >= kDaySeconds ? QDateTime(date.addDays(1), QTime(0, 0), at.timeSpec())
                                : QDateTime(date, QTime(0, 0).addSecs(s), at.timeSpec());
    };
    for (const auto& span : plan.days[size_t(day)]) {
        // Spans are half-open, so the second at a span's end belongs to the next span.
        if (second < span.first || second >= span.second)
            continue;
        int begin = span.first;
        int end = span.second;
        if (packSeconds > 0) {
            // Pieces count from the span's start. With span (3600,10800), packSeconds 1800 and
            // second 5500: begin = 3600 + 1900/1800*1800 = 5400, and end = min(10800, 7200) =
            // 7200.
            begin = span.first + (second - span.first) / packSeconds * packSeconds;
            end = std::min(span.second, begin + packSeconds);
        }
        window.active = true;
        window.begin = timeOfDay(begin);
        window.end = timeOfDay(end);
        return window;
    }
    return window;
}

std::vector<PlannedChannel> PlannedChannels(CXmlBackUpManager& store)
{
    std::vector<PlannedChannel> channels;
    for (CXmlBackupChannel* c = store.GetFirstChannel(); c; c = store.GetNextChannel()) {
        if (c->nChannelType != kVideoChannelType || c->nChannelNo < 0)
            continue;
        // A linear search over the list drops repeats of a (devId, channel) pair and keeps the
        // first one in cursor order.
        const bool known = std::any_of(channels.begin(), channels.end(), [&](const PlannedChannel& p) {
            return p.devId == c->nDevID && p.channel == c->nChannelNo;
        });
        if (!known)
            channels.push_back({c->nDevID, c->nChannelNo});
    }
    return channels;
}
