#pragma once
// The period dialog of one day (the arming schedule's, the record plan's): six sections of begin
// and end times to the second, optionally with three record-type boxes each (regular, motion
// detection, alarm: mask 4, 2, 1), the day boxes that choose the days the result is copied to (with
// copy to all), OK and Cancel. OK refuses a section that begins after it ends with a modal message
// box and keeps the dialog open; otherwise it stores an end of 23:59:xx as 24:00:00, merges the
// sections into six slots and accepts.
//
// Use: construct for one edit, show the day (ShowSection per slot), SetDay, exec(); after 1 read
// Result() and CopyChoice() (the edited day is always chosen). Nothing outside the dialog changes
// before then.
//
// GUI thread only.
#include <QSize>
#include <QTime>
#include <array>

#include "CTitleDialog.h"
#include "DayPeriodRules.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimeEdit;

class CDayPeriodDialog : public CTitleDialog {
    Q_OBJECT
public:
    static constexpr int kTypes = 3;
    // The masks of a section's type boxes, in column order.
    static constexpr int kTypeMasks[kTypes] = {4, 2, 1};

    // The day being edited (0 Sunday .. 6 Saturday): its box is checked, disabled and chosen.
    void SetDay(int day);
    // Shows a slot in its section: times clamped to the day (24:00:00 shows as 23:59:59) and, with
    // type boxes, the mask's boxes checked.
    void ShowSection(int slot, int begin, int end, int mask);

    // After OK: the merged periods, and the days to copy them to.
    const DayPeriods::Day& Result() const { return m_result; }
    const DayPeriods::CopyDays& CopyChoice() const { return m_copy; }

public slots:
    void slot_onBtnOk();
    void slot_onBtnCancel();
    void slot_CheckAll();
    void slot_buttonClicked(QAbstractButton* button);

protected:
    // formSize: the inner form's size. fixedMask 0: each section has the three type boxes and
    // carries what they say. Else no type boxes: a section carries fixedMask, or nothing when its
    // begin equals its end.
    CDayPeriodDialog(QWidget* parent, const QSize& formSize, int fixedMask);
    ~CDayPeriodDialog() override;

private:
    void ApplyTexts();
    void EnableOtherDays();

    int m_fixedMask = 0;
    std::array<QTimeEdit*, DayPeriods::kSlots> m_begins{};
    std::array<QTimeEdit*, DayPeriods::kSlots> m_ends{};
    std::array<QLabel*, DayPeriods::kSlots> m_sectionLabels{};
    std::array<std::array<QCheckBox*, kTypes>, DayPeriods::kSlots> m_typeBoxes{};
    std::array<QLabel*, kTypes> m_typeLabels{};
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
