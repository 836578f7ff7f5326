/*
 * Draws the spinner. SpinnerGeometryFor turns the widget's smaller side into whole-pixel radii and
 * a spoke size. The step timer advances m_angle by kStepDegrees and repaints. paintEvent draws
 * kSpokes rounded spokes around the centre, each one step further back and more transparent.
 * m_timerId is -1 exactly when no timer runs, which is what isWaiting tests.
 */
#include "CWaitingDialog.h"

#include <QPainter>
#include <QTimerEvent>

QRect SpinnerGeometry::spokeRect() const
{
    // The spoke spans the ring from the outer radius down to the inner radius above the centre.
    // For side 33 the rect is (-1, -16, 3, 10), covering y from -16 to -7.
    return QRect(static_cast<int>(-spokeWidth * 0.5), -(innerRadius + spokeLength), spokeWidth, spokeLength);
}

SpinnerGeometry SpinnerGeometryFor(int side)
{
    SpinnerGeometry g;
    // Side 33 gives outer 16, inner int(6.4) = 6, length 10, width int(10 * 0.3) = 3 and corner 1.
    g.outerRadius = static_cast<int>((side - 1) * 0.5);
    g.innerRadius = static_cast<int>((side - 1) * 0.5 * 0.4);
    g.spokeLength = g.outerRadius - g.innerRadius;
    // Narrower spokes in a bigger ring.
    g.spokeWidth = static_cast<int>(g.spokeLength * (side > 32 ? 0.3 : 0.35));
    g.cornerRadius = g.spokeWidth / 2;
    return g;
}

CWaitingDialog::CWaitingDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    // Only the spokes: the skin's sheet gives every widget (and a dialog draws it) a background of the
    // window's colour, which would stand as a square over the table or picture the ring lies on.
    setStyleSheet(QStringLiteral("background: transparent;"));
}

CWaitingDialog::~CWaitingDialog() = default;

void CWaitingDialog::startWaiting()
{
    // The angle resets even when a timer already runs; that timer keeps going rather than being
    // restarted.
    m_angle = 0;
    if (m_timerId == -1)
        m_timerId = startTimer(m_delay);
}

void CWaitingDialog::stopWaiting()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = -1;
    update();
}

void CWaitingDialog::setShowWhenStopped(bool show)
{
    m_showWhenStopped = show;
    update();
}

void CWaitingDialog::setWaitDelay(int milliseconds)
{
    // When stopped, only the stored delay changes; the next startWaiting uses it.
    const bool running = m_timerId != -1;
    if (running)
        killTimer(m_timerId);
    m_delay = milliseconds;
    if (running)
        m_timerId = startTimer(m_delay);
}

void CWaitingDialog::setSpokeColour(const QColor& colour)
{
    m_spokeColour = colour;
    update();
}

void CWaitingDialog::timerEvent(QTimerEvent*)
{
    // Keeps the angle in 0, 30, ..., 330.
    m_angle = (m_angle + kStepDegrees) % 360;
    update();
}

void CWaitingDialog::paintEvent(QPaintEvent* event)
{
    if (isWaiting() || m_showWhenStopped) {
        const SpinnerGeometry g = SpinnerGeometryFor(qMin(width(), height()));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < kSpokes; ++i) {
            QColor colour = m_spokeColour;
            // Spoke 0 is opaque and spoke 11 keeps 1/12 of the alpha; rotating spoke i back by 30
            // * i degrees makes the fading tail trail behind the leading spoke.
            colour.setAlphaF(1.0f - static_cast<float>(i) / kSpokes);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            // save and restore around each spoke keep translations and rotations from piling up
            // over the loop.
            p.save();
            p.translate(rect().center());
            p.rotate(m_angle - kStepDegrees * i);
            p.drawRoundedRect(g.spokeRect(), g.cornerRadius, g.cornerRadius, Qt::AbsoluteSize);
            p.restore();
        }
    }
    QDialog::paintEvent(event);
}
