#pragma once
// The period dialog of one day of the record plan: the day's six periods as six sections, each
// with its begin, its end and a box per record type (regular, motion detection, alarm), and the days
// the result is copied to (CDayPeriodDialog with type boxes). OK merges the sections into at most six
// periods; a section that begins after it ends is refused and the dialog stays open.
//
// Use: construct for one edit, SetPeriods with the day's records, SetDay, exec(); after 1 read
// Periods() and CopyDay(). Nothing outside the dialog changes before then.
//
// GUI thread only.
#include "CDayPeriodDialog.h"
#include "RecordPlanRules.h"

class CTimeSect : public CDayPeriodDialog {
    Q_OBJECT
public:
    explicit CTimeSect(QWidget* parent = nullptr);

    // Shows record N in section N (a time of 24:00:00 shows as 23:59:59).
    void SetPeriods(const RecordPlan::RecordDay& periods);
    // After OK: the six merged periods (free slots 00:00:00 to 23:59:59 with no type).
    RecordPlan::RecordDay Periods() const { return RecordPlan::FromDay(Result()); }
    // After OK: whether the result goes to that day (0 Sunday .. 6 Saturday); the edited day does.
    bool CopyDay(int day) const { return CopyChoice().IsSet(day); }
};
