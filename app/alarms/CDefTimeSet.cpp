/*
 * Fills the day-period dialog with one arming day: each stored period becomes a section, with
 * begin and end held to 0..day length, and every section is marked armed.
 */
#include "CDefTimeSet.h"

#include <algorithm>

#include "CInitLanguage.h"

CDefTimeSet::CDefTimeSet(QWidget* parent) : CDayPeriodDialog(parent, QSize(314, 330), DayPeriods::kArmedMask)
{
    setTitle(Translate("EventCfg.Defence Time"));
}

void CDefTimeSet::SetPeriods(const DefencePeriod (&periods)[DefenceWeek::kPeriods])
{
    for (int i = 0; i < DefenceWeek::kPeriods; ++i) {
        // Shown as stored, held to the day.
        const int64_t begin = std::clamp<int64_t>(periods[i].Begin(), 0, DayPeriods::kDaySeconds);
        const int64_t end = std::clamp<int64_t>(periods[i].End(), 0, DayPeriods::kDaySeconds);
        ShowSection(i, int(begin), int(end), DayPeriods::kArmedMask);
    }
}
