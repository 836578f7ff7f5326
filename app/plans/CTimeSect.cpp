/*
 * Sets the record-plan dialog's title and fills each section from the day's record with the same
 * index, type mask included.
 */
#include "CTimeSect.h"

#include "CInitLanguage.h"

CTimeSect::CTimeSect(QWidget* parent) : CDayPeriodDialog(parent, QSize(514, 331), 0)
{
    setTitle(Translate("RecordPlan.Record Plan Time"));
}

void CTimeSect::SetPeriods(const RecordPlan::RecordDay& periods)
{
    for (int i = 0; i < DayPeriods::kSlots; ++i)
        ShowSection(i, periods[i].Begin(), periods[i].End(), periods[i].typeMask);
}
