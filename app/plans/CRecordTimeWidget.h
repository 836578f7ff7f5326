#pragma once
// The weekly record plan: seven day tables (CRecordTable), Sunday to Saturday, with the hour scale
// on Sunday's; three check boxes choose the record type the mouse draws and erases (Regular, MD,
// Alarm; exactly one is checked, Regular at first); each day's set button opens the period dialog
// (CTimeSect) for the day, which can copy its result to other days; Save writes the plan to the
// data manager's period store (backupPeriod.xml) and emits sig_save().
//
// The plan is read from the store once, when the view is built; drawing, erasing and the dialog
// change the tables only, until Save.
//
// GUI thread only.
#include <QWidget>
#include <array>

#include "RecordPlanRules.h"

class CRecordTable;
class QCheckBox;
class QLabel;
class QPushButton;

class CRecordTimeWidget : public QWidget {
    Q_OBJECT
public:
    explicit CRecordTimeWidget(QWidget* parent = nullptr);

    // Fills the tables from the period store (RecordPlan::ReadWeek).
    void LoadPlan();
    // The record type of all seven tables.
    void SetRecordType(int mask);
    // Runs the period dialog for a day (0..6); on OK its periods replace those of every day it
    // copies to. A day outside 0..6 does nothing.
    void EditDay(int day);
    // The plan as the tables hold it.
    RecordPlan::RecordWeek Week() const;
    // The tables differ from the plan read or saved last.
    bool HasUnsavedChanges() const;

    CRecordTable* DayTable(int day) const { return m_tables[day]; }

signals:
    void sig_save();

public slots:
    void slot_setclick();
    void slot_btnSaveclick();
    void slot_ckbclick();

private:
    std::array<CRecordTable*, DayPeriods::kDays> m_tables{};
    std::array<QPushButton*, DayPeriods::kDays> m_setButtons{};
    std::array<QLabel*, DayPeriods::kDays> m_dayLabels{};
    QCheckBox* m_ckbRegular = nullptr;
    QCheckBox* m_ckbMD = nullptr;
    QCheckBox* m_ckbAlarm = nullptr;
    QPushButton* m_btnSave = nullptr;
    RecordPlan::RecordWeek m_savedWeek{}; // the plan as read or saved last
};
