#pragma once
// The period dialog of one day of the arming schedule: six sections of begin and end times to the
// second, the day check boxes that choose the days the result is copied to (with copy to all), OK and
// Cancel. OK refuses a section that begins after it ends, with a modal message box, and keeps the
// dialog open; otherwise it stores an end of 23:59:xx as 24:00:00, merges the sections and accepts.
//
// Use: construct for one edit, SetPeriods with the day, SetDay, exec(); after 1 read Result() and
// CopyChoice() (the edited day is always chosen). Nothing outside the dialog changes before then.
//
// GUI thread only.
#include <QTimeEdit>
#include <array>

#include "AlarmLinkItem.h"
#include "CTitleDialog.h"
#include "DayPeriodRules.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

class CDefTimeSet : public CTitleDialog {
    Q_OBJECT
public:
    explicit CDefTimeSet(QWidget* parent = nullptr);
    ~CDefTimeSet() override;

    // Shows a day's six periods in the six sections; a time of 24:00:00 shows as 23:59:59.
    void SetPeriods(const DefencePeriod (&periods)[DefenceWeek::kPeriods]);
    // The day being edited (0 Sunday .. 6 Saturday): its box is checked and cannot be unchecked.
    void SetDay(int day);

    // After OK: the merged periods, and the days to copy them to.
    const DayPeriods::Day& Result() const { return m_result; }
    const DayPeriods::CopyDays& CopyChoice() const { return m_copy; }

public slots:
    void slot_onBtnOk();
    void slot_onBtnCancel();
    void slot_CheckAll();
    void slot_buttonClicked(QAbstractButton* button);

private:
    void ApplyTexts();
    void EnableOtherDays();

    std::array<QTimeEdit*, DayPeriods::kSlots> m_begins{};
    std::array<QTimeEdit*, DayPeriods::kSlots> m_ends{};
    std::array<QLabel*, DayPeriods::kSlots> m_sectionLabels{};
    std::array<QCheckBox*, DayPeriods::kDays> m_dayBoxes{};
    QLabel* m_lbStart = nullptr;
    QLabel* m_lbStop = nullptr;
    QCheckBox* m_copyAll = nullptr;
    QButtonGroup* m_dayGroup = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    DayPeriods::Day m_result{};
    DayPeriods::CopyDays m_copy;
};
