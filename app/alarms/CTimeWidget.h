#pragma once
// One day of an arming schedule as a bar from 00:00 to 24:00: the day's periods as filled stretches
// over an hour grid, optionally with the hour scale above. The operator draws periods by pressing and
// dragging over empty cells (96 cells of 15 minutes) and erases them by dragging over filled ones; a
// stroke that would need a seventh period is refused with a modal message box.
//
// The bar does not own its data: it edits, in place, the six periods of one day that its owner binds
// (SetPeriods); the owner keeps them alive and in place while bound. Painting only reads them. An
// unbound bar, or one too narrow for its cells, paints no periods and ignores the mouse.
//
// GUI thread only. The bar emits no signals: every change goes straight into the bound day.
#include <QPixmap>

#include "AlarmLinkItem.h"
#include "CDayBarWidget.h"

class CTimeWidget : public CDayBarWidget {
    Q_OBJECT
public:
    explicit CTimeWidget(QWidget* parent = nullptr);

    static constexpr int kScaleHeightPx = 15;

    // Binds the bar to a day's six periods (null unbinds), merges them and repaints.
    void SetPeriods(DefencePeriod (*periods)[DefenceWeek::kPeriods]);
    DefencePeriod (*Periods() const)[DefenceWeek::kPeriods] { return m_periods; }
    // Draw the hour scale above the bar (the top row of a week).
    void SetShowScale(bool show);
    bool ShowScale() const { return m_showScale; }
    // Joins overlapping and touching periods of the bound day and moves empty ones to the end.
    void MergePeriods();
    // The geometry of the bar at its current width: 96 cells of 15 minutes.
    DayPeriods::BarGeometry Bar() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool HasDay() const override { return m_periods != nullptr; }
    DayPeriods::Day CurrentDay() const override;
    void StoreDay(const DayPeriods::Day& day) override;
    int StrokeMask() const override { return DayPeriods::kArmedMask; }

private:
    DefencePeriod (*m_periods)[DefenceWeek::kPeriods] = nullptr; // not owned
    bool m_showScale = false;
    QPixmap m_fill;
};
