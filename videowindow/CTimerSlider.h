#pragma once
// The zoomable 24-hour scale of the playback time line: ticks and labels (seven levels, from a label
// every 2 hours down to a tick every 30 seconds), the coloured line (CTimerLine) and the thumb
// (CShapeWidget). The mouse wheel zooms by one visible width per notch around the cursor; a press in
// the label row or below the line drags the scale sideways. The arithmetic is TimeLineScale's.
//
// The scale is a child of a visible area (its parent) and may be wider than it; resizing the visible
// area drops the zoom. The line runs from half a thumb after the scale's left edge to half a thumb
// before its right edge. Values are seconds of the day, 0 to the total given to InitTimeRange.
//
// GUI thread only.
#include "PaneronExport.h"

#include <QFrame>

class CShapeWidget;
class CTimerLine;

class PANERON_EXPORT CTimerSlider : public QFrame {
    Q_OBJECT
public:
    explicit CTimerSlider(QWidget* parent = nullptr);

    // Creates the line with room for total seconds.
    void InitTimeRange(int total);
    // Hands a day of colours (total values) to the line; nothing before InitTimeRange.
    void SetPeriodColors(const unsigned* colours);
    // Sets the current value only; the thumb does not move.
    void SetCurrentValue(int value);
    int CurrentValue() const { return m_value; }
    bool IsThumbPressed() const;

    // For the owner's tests and layout: the pieces and the line's length in pixels.
    CTimerLine* line() const { return m_line; }
    CShapeWidget* thumb() const { return m_thumb; }
    double lineLength() const { return m_paintedLength; }
    // The x of the line's start (second 0) in the scale.
    int lineLeft() const { return m_lineLeft; }
    // The line's length over its length at the visible width: 1 unzoomed, one more per wheel notch.
    double zoomFactor() const
    {
        const int insets = 2 * m_lineLeft;
        return m_baseWidth > insets ? (m_zoomedWidth - insets) / (m_baseWidth - insets) : 1.0;
    }

signals:
    void sig_SliderMoved(int nNum);
    void sig_SliderReleased(int nNum);
    void sig_MouseDbCLick(int nNum);

public slots:
    void slot_BtnRelease(int x, int y);
    void slot_BtnMoved(int x, int y);
    // Sets the current value and puts the thumb on it.
    void slot_SetCurNum(int nNum);
    // x of a double click on the line.
    void slot_MouseDbClice(int nNum);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PosToValue(int x, int y);
    // Lays out the line along the ticks and puts the thumb on the current value.
    void Relayout();
    void PlaceThumb();

    CTimerLine* m_line = nullptr;
    CShapeWidget* m_thumb = nullptr;
    int m_thumbTop = 35;
    QPoint m_thumbPos;
    int m_total = 0;
    int m_value = 0;
    double m_baseWidth = 0;
    double m_zoomedWidth = 0;
    double m_paintedLength = 0;
    int m_lineLeft = 0;
    bool m_panning = false;
    QPoint m_pressPos;
    QPoint m_pressGlobal;
};
