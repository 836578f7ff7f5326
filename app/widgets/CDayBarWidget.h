#pragma once
// The mouse side of a day bar (the arming-time bar, the record-plan day table): a left press, the
// drag and the release become one stroke of the day-period rules (DayPeriodRules.h) on the day the
// subclass hands over, drawing when the pressed cell is not set for the stroke's type and erasing
// when it is; a refused stroke shows the six-period message in a modal box and ends. While no
// button is held the cursor shows a pencil over cells a press would draw and an eraser over cells it
// would erase. A bar without a day, or too narrow for its cells, ignores the mouse.
//
// Subclasses paint, and say where the day lives (CurrentDay, StoreDay), which type a stroke works
// on (StrokeMask) and how the bar is divided (Bar). StoreDay runs only after an applied stroke;
// painting must only read.
//
// GUI thread only.
#include <QFont>
#include <QWidget>

#include "DayPeriodRules.h"

class CDayBarWidget : public QWidget {
    Q_OBJECT
public:
    // Whether the cell under x lies wholly inside a period of the stroke's type.
    bool IsCellSet(int x) const;
    // The bar at the widget's current width.
    virtual DayPeriods::BarGeometry Bar() const = 0;

    // The family the bars' texts ask for, or the application's font where it is not installed.
    static QFont BarFont();

protected:
    explicit CDayBarWidget(QWidget* parent = nullptr);

    virtual bool HasDay() const = 0;
    virtual DayPeriods::Day CurrentDay() const = 0;
    virtual void StoreDay(const DayPeriods::Day& day) = 0;
    virtual int StrokeMask() const = 0;
    // Forgets a stroke in progress (the day under the bar was replaced).
    void ResetStroke();

    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Step { Press, Move, Release };
    void Stroke(Step step, int x);
    void UpdateCursor(int x);

    DayPeriods::StrokeTracker m_stroke;
    bool m_eraseCursorShown = false;
    bool m_cursorSet = false;
};
