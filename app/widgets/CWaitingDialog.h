#pragma once
// A busy indicator: a ring of twelve rounded spokes fading around the ring, turning by one spoke
// (30 degrees) every step (40 ms by default) while it runs. Placed as a small child widget inside
// a dialog; callers give it its geometry. It draws the spokes alone, never a background of its own,
// so what lies under it shows around them. GUI thread only.
#include <QColor>
#include <QDialog>
#include <QRect>

// Geometry of the ring for a widget whose smaller side is side pixels, in whole numbers (each
// product truncated towards zero).
struct SpinnerGeometry {
    int outerRadius = 0;
    int innerRadius = 0;
    int spokeLength = 0;
    int spokeWidth = 0;
    int cornerRadius = 0;
    // One spoke before rotation, relative to the widget's centre (pointing straight up).
    QRect spokeRect() const;
};
SpinnerGeometry SpinnerGeometryFor(int side);

class CWaitingDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSpokes = 12;
    static constexpr int kStepDegrees = 30;

    explicit CWaitingDialog(QWidget* parent = nullptr);
    ~CWaitingDialog() override;

    // Angle back to 0; starts the step timer when none runs (the first step after one delay).
    void startWaiting();
    // Kills the step timer and repaints.
    void stopWaiting();
    void setShowWhenStopped(bool show);
    bool isWaiting() const { return m_timerId != -1; }
    int waitDelay() const { return m_delay; }
    bool isShownWhenStopped() const { return m_showWhenStopped; }
    // The colour of the leading spoke (black by default; the others fade from it); repaints.
    void setSpokeColour(const QColor& colour);
    QColor spokeColour() const { return m_spokeColour; }
    // Restarts a running timer with the new delay.
    void setWaitDelay(int milliseconds);
    int angle() const { return m_angle; }

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_angle = 0;
    int m_timerId = -1;
    int m_delay = 40;
    bool m_showWhenStopped = false;
    QColor m_spokeColour = Qt::black;
};
