#pragma once
// The period dialog of one day of the arming schedule (CDayPeriodDialog without type boxes: every
// section that does not begin where it ends is armed), titled "Defence Time".
//
// Use: construct for one edit, SetPeriods with the day, SetDay, exec(); after 1 read Result() and
// CopyChoice() (the edited day is always chosen). Nothing outside the dialog changes before then.
//
// GUI thread only.
#include "AlarmLinkItem.h"
#include "CDayPeriodDialog.h"

class CDefTimeSet : public CDayPeriodDialog {
    Q_OBJECT
public:
    explicit CDefTimeSet(QWidget* parent = nullptr);

    // Shows a day's six periods in the six sections; a time of 24:00:00 shows as 23:59:59.
    void SetPeriods(const DefencePeriod (&periods)[DefenceWeek::kPeriods]);
};
