/*
 * Turns mouse input on a pane's render label into signals and keeps the label sized to the chosen
 * aspect ratio. The frame watches the label through an event filter. In PTZ mode, moves pick one
 * of eight sectors around the label's centre, presses and releases start and end that sector's
 * command, and the wheel starts and ends a zoom command through a 1 s timer. In selection mode a
 * 50 ms timer reports the growing rectangle until release. SetScaseType and slot_VideoResize
 * choose the ratio that FitLabel applies on each resize. m_leftHeld is set only by the frame's own
 * mousePressEvent and cleared on the label's left release.
 */
#include "QSubWidget.h"

#include "CStyleConfig.h"
#include "LibrarySettings.h"
#include "QMyLabel.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <cmath>

namespace {

// Repeat interval of sig_RectanglePoint while a rectangle is being dragged.
constexpr int kSelectionTickMs = 50;
// Check interval of the wheel command; kWheelQuietMs below is how long the wheel must have been
// still at a check for the command to end.
constexpr int kWheelTickMs = 1000;
constexpr int kWheelQuietMs = 10;
// Command sent for a positive wheel delta; kWheelBackward is sent for a negative one.
constexpr int kWheelForward = 9;
constexpr int kWheelBackward = 10;

// tan 22.5° and tan 67.5°: the bounds that split the plane into eight 45° sectors centred on the
// axes and the diagonals.
const double kTan1 = std::tan(M_PI / 8);
const double kTan3 = std::tan(3 * M_PI / 8);

// Width : height of the fixed scale modes 2..10.
const int kRatios[11][2] = {{0, 0}, {0, 0},  {1, 1},  {4, 3},  {3, 4}, {5, 4},
                            {4, 5}, {16, 9}, {9, 16}, {64, 9}, {9, 64}};

// The index equals the sector number of SectorOf: 0 centre, 1 up, 2 down, 3 left, 4 right, then
// the four diagonals; 11 is the drag picture. Any other code gives an empty path, and
// SetCursorType then falls back to a standard cursor.
QString CursorPicture(int code)
{
    static const char* const files[] = {"ptzcenter", "ptzup",       "ptzdown",    "ptzleft",     "ptzright",
                                        "ptzleftup", "ptzleftdown", "ptzrightup", "ptzrightdown"};
    if (code >= 0 && code <= 8)
        return QStringLiteral("/VideoWidget/%1.png").arg(QLatin1String(files[code]));
    if (code == 11)
        return QStringLiteral("/VideoWidget/window_Drag.png");
    return {};
}

} // namespace

QSubWidget::QSubWidget(QWidget* parent, int number) : QFrame(parent), m_number(number)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_label = new QMyLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    // Loads the shared background picture now, in the constructor, instead of at the first paint.
    QMyLabel::BackgroundPicture();
    QPalette palette = m_label->palette();
    palette.setBrush(m_label->backgroundRole(), QBrush(CStyleConfig::instance()->BackgroundColor()));
    m_label->setPalette(palette);
    m_label->setAutoFillBackground(true);
    m_label->installEventFilter(this);
    connect(m_label, &QMyLabel::sig_DragEvent, this, &QSubWidget::slot_DragEvent);
    connect(m_label, &QMyLabel::sig_VideoResize, this, &QSubWidget::slot_VideoResize);
}

void QSubWidget::SetFunction(int mode)
{
    // Selection and PTZ exclude each other; an unknown mode keeps both flags as they are.
    if (mode == 0 || mode == -1) {
        m_ptz = m_select = false;
    } else if (mode == 1) {
        m_ptz = true;
        m_select = false;
    } else if (mode == 2) {
        m_ptz = false;
        m_select = true;
    }
}

void QSubWidget::SetScaseType(WndScase mode)
{
    if (mode == m_scase)
        return;
    m_scase = mode;
    // Mode 0 takes the video's size as the ratio, 1 clears the ratio so FitLabel fills the frame,
    // and 2..10 read kRatios; any larger value only stores the mode and keeps the previous ratio.
    if (mode == SCASE_VIDEO) {
        m_ratioHeight = m_videoHeight;
        m_ratioWidth = m_videoWidth;
    } else if (mode == SCASE_FILL) {
        m_ratioHeight = m_ratioWidth = 0;
    } else if (mode > SCASE_FILL && mode <= SCASE_9_64) {
        m_ratioWidth = kRatios[mode][0];
        m_ratioHeight = kRatios[mode][1];
    }
    FitLabel();
}

void QSubWidget::GetVideoSize(int& width, int& height) const
{
    width = m_videoWidth;
    height = m_videoHeight;
}

void QSubWidget::SetVideoSize(int width, int height)
{
    slot_VideoResize(width, height);
}

void QSubWidget::slot_VideoResize(int width, int height)
{
    m_videoWidth = width;
    m_videoHeight = height;
    // Only mode 0 follows the video's size; the size is remembered in every mode, so a later
    // switch to mode 0 uses it.
    if (m_scase == SCASE_VIDEO) {
        m_ratioHeight = height;
        m_ratioWidth = width;
        FitLabel();
    }
}

void QSubWidget::SetOverlayText(const QString& text)
{
    m_label->SetOverlayText(text);
}

void QSubWidget::SetCursorType(int code)
{
    m_sector = code;
    const QString file = CursorPicture(code);
    const QPixmap picture =
        file.isEmpty() ? QPixmap() : QPixmap(LibrarySettings::instance()->skinFolder() + file);
    // The hotspot -1, -1 puts it at the picture's centre; a missing picture file falls back to the
    // arrow, except for code 12.
    if (!picture.isNull())
        m_label->setCursor(QCursor(picture, -1, -1));
    else if (code == 12)
        m_label->setCursor(Qt::PointingHandCursor);
    else
        m_label->setCursor(Qt::ArrowCursor);
}

void QSubWidget::Reset()
{
    SetFunction(0);
    m_label->SetOverlayText(QString());
    m_label->ClearFrame();
    m_label->update();
}

void QSubWidget::MarkTourLabel()
{
    m_label->SetTourLabel(true);
}

void QSubWidget::slot_DragEvent(QTreeWidgetItem* item)
{
    emit sig_DragEvent(item, m_number);
}

// Examples: (10, 3): 10·0.414 = 4.1 > 3, a horizontal sector, 4 right. (10, 10): neither 4.1 > 10
// nor 10 > 24.1 holds, so it is a diagonal, and dy > 0 (screen y grows downward) gives 8
// right-down. The axis cases come first, so the tangent tests never see a zero.
int QSubWidget::SectorOf(int dx, int dy)
{
    if (dx == 0)
        return dy > 0 ? 2 : dy < 0 ? 1 : 3;
    if (dy == 0)
        return dx > 0 ? 4 : 3;
    const double x = std::abs(dx), y = std::abs(dy);
    if (x * kTan1 > y)
        return dx > 0 ? 4 : 3;
    if (y > x * kTan3)
        return dy > 0 ? 2 : 1;
    if (dx > 0)
        return dy > 0 ? 8 : 7;
    return dy > 0 ? 6 : 5;
}

// Example: a 400×300 frame at 16:9 gives 400·9/16 = 225 < 300, so the label is 398×223, moved to
// (1, 38). At 4:3 in 400×200, 300 ≥ 200, so the width is 200·4/3 − 2 = 264 and the height 198. The
// 64-bit product keeps large video sizes from overflowing. With no ratio the label is the frame
// less two pixels, leaving the one-pixel edge where paintEvent draws the active outline.
void QSubWidget::FitLabel()
{
    const int w = width(), h = height();
    int lw = w - 2, lh = h - 2;
    if (m_ratioHeight > 0 && m_ratioWidth > 0) {
        const int hw = int(qint64(w) * m_ratioHeight / m_ratioWidth);
        if (hw < h) {
            lh = hw - 2;
        } else {
            lw = int(qint64(h) * m_ratioWidth / m_ratioHeight) - 2;
        }
    }
    lw = qMax(0, lw);
    lh = qMax(0, lh);
    m_label->setFixedSize(lw, lh);
    m_label->move((w - lw) / 2, (h - lh) / 2);
}

// The half sizes give the centre of the PTZ sectors, and the dead zone around it is a fifth of
// each half. The label's own Resize event in eventFilter sets these again from the label's size,
// which is the space the mouse positions are in.
void QSubWidget::SetHalves(const QSize& size)
{
    m_halfWidth = size.width() / 2;
    m_halfHeight = size.height() / 2;
    m_deadX = m_halfWidth / 5;
    m_deadY = m_halfHeight / 5;
}

void QSubWidget::resizeEvent(QResizeEvent* event)
{
    SetHalves(size());
    FitLabel();
    QFrame::resizeEvent(event);
}

void QSubWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!m_active)
        return;
    QPainter painter(this);
    // Style 1 gets a light outline, any other style a blue one.
    painter.setPen(QColor(LibrarySettings::instance()->styleNumber() == 1 ? "#eeeeee" : "#0000ff"));
    const int w = width(), h = height();
    painter.drawLine(0, 0, 0, h);
    painter.drawLine(0, 0, w, 0);
    painter.drawLine(w - 1, 0, w - 1, h);
    painter.drawLine(0, h - 1, w, h - 1);
}

void QSubWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_leftHeld = true;
        emit action(this);
    }
    QFrame::mousePressEvent(event);
}

void QSubWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The second argument is 1 while selection mode is on.
        emit DoubleClickVideoWidget(m_number, m_select ? 1 : 0);
        if (m_mouseMsg)
            emit sig_sendMouseMsg(2, 0, event->position().toPoint());
    }
    QFrame::mouseDoubleClickEvent(event);
}

// Outside the label the cursor is reset, the running command is ended with type 1 (the form
// release sends) and the state is cleared. Inside, the dead zone around the centre is sector 0.
// Example: held in sector 4 and moving to 7 emits (4, 1) then (7, 0); moving into the dead zone
// emits only (4, 1) and leaves no command running. Without the button held, only the cursor
// changes.
void QSubWidget::LabelMouseMove(const QPoint& pos)
{
    const int x = pos.x(), y = pos.y();
    if (x < 0 || y < 0 || x > 2 * m_halfWidth || y > 2 * m_halfHeight) {
        SetCursorType(-1);
        emit sig_sendPtzCommand(m_command, 1);
        m_command = 0;
        m_sector = 0;
        return;
    }
    const int dx = x - m_halfWidth, dy = y - m_halfHeight;
    const int sector = std::abs(dx) <= m_deadX && std::abs(dy) <= m_deadY ? 0 : SectorOf(dx, dy);
    SetCursorType(sector);
    if ((sector == m_command && m_command != 0) || !m_leftHeld)
        return;
    if (m_command > 0) {
        emit sig_sendPtzCommand(m_command, 1);
        m_command = sector;
    }
    if (sector > 0) {
        emit sig_sendPtzCommand(sector, 0);
        m_command = sector;
    }
}

// The first notch starts the command and the 1 s timer. Further notches in the same direction only
// renew m_lastWheel; a notch the other way ends the running command and starts the opposite one.
// The timer ends the command at the first tick that finds the wheel still for at least 10 ms.
void QSubWidget::LabelWheel(int delta)
{
    m_lastWheel = QDateTime::currentMSecsSinceEpoch();
    const int command = delta > 0 ? kWheelForward : kWheelBackward;
    const int opposite = delta > 0 ? kWheelBackward : kWheelForward;
    if (!m_wheelTimer) {
        emit sig_sendPtzCommand(command, 0);
        m_wheelCommand = command;
        m_wheelTimer = startTimer(kWheelTickMs);
    } else if (m_wheelCommand == opposite) {
        emit sig_sendPtzCommand(opposite, 1);
        emit sig_sendPtzCommand(command, 0);
        m_wheelCommand = command;
    }
}

bool QSubWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_label)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        // Tracking makes moves arrive without a button held, which the PTZ sector cursor needs.
        m_label->setMouseTracking(true);
        m_label->setCursor(Qt::PointingHandCursor);
        break;
    case QEvent::Leave:
        m_label->setMouseTracking(false);
        break;
    case QEvent::Resize:
        SetHalves(m_label->size());
        break;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint pos = e->position().toPoint();
        if (e->button() == Qt::LeftButton) {
            if (m_ptz) {
                // The sector comes from the last move over the label.
                m_command = m_sector;
                emit sig_sendPtzCommand(m_command, 0);
            } else if (m_select) {
                m_start = pos;
                // (-1, -1) keeps timerEvent from reporting a rectangle until the first move while
                // the button is held.
                m_current = QPoint(-1, -1);
                if (m_selectTimer)
                    killTimer(m_selectTimer);
                m_selectTimer = startTimer(kSelectionTickMs);
            } else if (m_mouseMsg) {
                // sig_sendMouseMsg types: 0 left, 1 right, 2 double click; the second argument is
                // 0 for down and 1 for up.
                emit sig_sendMouseMsg(0, 0, pos);
            }
        } else if (e->button() == Qt::RightButton) {
            if (m_mouseMsg)
                emit sig_sendMouseMsg(1, 0, pos);
            else
                emit sig_rightBtnClick();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint pos = e->position().toPoint();
        if (e->button() == Qt::LeftButton) {
            m_leftHeld = false;
            if (m_selectTimer) {
                killTimer(m_selectTimer);
                m_selectTimer = 0;
            }
            if (m_ptz) {
                emit sig_sendPtzCommand(m_command, 1);
                m_command = 0;
            }
            if (m_select) {
                // The region is reported once, then a zero rectangle follows the series that
                // timerEvent sent during the drag.
                emit sig_selectRegion(m_number, m_start, m_current);
                m_start = m_current = QPoint(0, 0);
                emit sig_RectanglePoint(m_number, QPoint(0, 0), QPoint(0, 0));
            } else {
                emit sig_mouseRelease();
            }
            if (m_mouseMsg)
                emit sig_sendMouseMsg(0, 1, pos);
        } else if (e->button() == Qt::RightButton && m_mouseMsg) {
            emit sig_sendMouseMsg(1, 1, pos);
        }
        break;
    }
    case QEvent::MouseMove: {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (m_ptz) {
            LabelMouseMove(pos);
        } else if (m_select && m_leftHeld) {
            // Clamped to the label area, so the rectangle never leaves it.
            m_current = QPoint(qBound(0, pos.x(), 2 * m_halfWidth), qBound(0, pos.y(), 2 * m_halfHeight));
        }
        break;
    }
    case QEvent::Wheel:
        if (m_ptz)
            LabelWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        break;
    default:
        break;
    }
    // Returning the base filter's result lets the label still receive every event.
    return QFrame::eventFilter(watched, event);
}

void QSubWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_selectTimer) {
        // A rectangle is reported only once the current point is off the zero axes, so a drag
        // along the label's top or left edge sends none.
        if (m_leftHeld && m_current.x() > 0 && m_current.y() > 0)
            emit sig_RectanglePoint(m_number, m_start, m_current);
    } else if (event->timerId() == m_wheelTimer) {
        if (QDateTime::currentMSecsSinceEpoch() - m_lastWheel >= kWheelQuietMs) {
            emit sig_sendPtzCommand(m_wheelCommand, 1);
            killTimer(m_wheelTimer);
            m_wheelTimer = 0;
            m_wheelCommand = 0;
        }
    }
    QFrame::timerEvent(event);
}
