#pragma once
// One day of the weekly record plan: three rows, regular (green), motion detection (yellow) and
// alarm (red), each of 48 half-hour cells under a 30-pixel top band (with the hour scale on the
// table that shows it), a coloured legend at the left. The mouse draws or erases periods of the
// current record type (CDayBarWidget); drawn ranges join the periods of comparable types they touch,
// erased ranges shorten, split or remove them, and anything needing a seventh period is refused.
//
// The table owns its six periods; its owner reads and writes them (Periods, SetPeriods) and sets
// the record type the mouse works on. Painting only reads them (a period under a pixel is painted
// one pixel wide, never dropped). A table too narrow for its cells ignores the mouse.
//
// GUI thread only. The table emits no signals.
#include <QPixmap>

#include "CDayBarWidget.h"
#include "RecordPlanRules.h"

class CRecordTable : public CDayBarWidget {
    Q_OBJECT
public:
    explicit CRecordTable(QWidget* parent = nullptr);

    static constexpr int kLeftMarginPx = 10;
    static constexpr int kTopBandPx = 30;
    // What the three rows leave below them.
    static constexpr int kBottomPx = 10;

    const RecordPlan::RecordDay& Periods() const { return m_periods; }
    // Replaces the six periods as they are (no merge) and repaints.
    void SetPeriods(const RecordPlan::RecordDay& periods);
    // The record type (4, 2 or 1) the mouse draws and erases.
    void SetRecordType(int mask) { m_recordType = mask; }
    int RecordType() const { return m_recordType; }
    void SetShowScale(bool show);
    bool ShowScale() const { return m_showScale; }

    // 48 cells of 30 minutes right of the legend.
    DayPeriods::BarGeometry Bar() const override;
    // The height of each of the three rows at the current size.
    int RowHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool HasDay() const override { return true; }
    DayPeriods::Day CurrentDay() const override { return RecordPlan::ToDay(m_periods); }
    void StoreDay(const DayPeriods::Day& day) override { m_periods = RecordPlan::FromDay(day); }
    int StrokeMask() const override { return m_recordType; }

private:
    RecordPlan::RecordDay m_periods{};
    int m_recordType = RecordPlan::kRegularMask;
    bool m_showScale = false;
    // Regular, motion, alarm: the rows' fills and legend.
    QPixmap m_fills[3];
};
