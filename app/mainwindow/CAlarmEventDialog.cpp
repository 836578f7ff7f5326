/*
 * Shows a frameless, always-on-top badge with the count of unhandled alarms, redrawn each second
 * by a timer. Each tick keeps the badge clear of the main window, refreshes the label, flips the
 * picture phase and reshapes the window to the new picture. KeepClear turns the main window's
 * geometry into a free place through FreePlace, or hides the badge while no corner is free.
 * setVisible records what was asked, so KeepClear can show the badge again later. Dragging by the
 * top band sets m_userPlaced, and from then on the badge is never moved automatically.
 */
#include "CAlarmEventDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "CAppContext.h"

namespace {

constexpr int kDragBand = 50; // presses this close to the top edge drag the badge

} // namespace

CAlarmEventDialog::CAlarmEventDialog(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 15);
    layout->addStretch(1);
    m_label = new QLabel(this);
    m_label->setMinimumHeight(23);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    // With skin type 2 there is no lower stretch, so the label sits at the bottom instead of the
    // vertical centre.
    if (CAppContext::GetInstance()->nSkinType != 2) {
        layout->addStretch(1);
    }
    m_label->setText(QString::number(Count()));

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    LoadPicture();
    // Without a picture the window keeps a fixed 96×74 size, so FreePlace still gets a non-empty
    // rectangle.
    resize(m_picture.isNull() ? QSize(96, 74) : m_picture.size());
    ApplyMask();
    // The whole desktop, so that several screens count.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Example: two 1920-wide screens side by side give a virtual width of 3840, so the start place
    // is (3740, 100).
    const int desktopWidth = screen ? screen->virtualGeometry().width() : 1920;
    m_start = QPoint(desktopWidth - 100, 100);
    move(m_start);
    setStyleSheet(QStringLiteral("QDialog{border:none;}QLabel{border:0px solid ;background-color:transparent;"
                                 "color:#FFFFFF;font-size:14px;font-weight:bold;}"));
    m_timerId = startTimer(1000);
}

int CAlarmEventDialog::Count()
{
    return CAppContext::GetInstance()->nEventCount[1].load();
}

QString CAlarmEventDialog::CountText(int count)
{
    // 99 gives "99", while 100 and above give "99+".
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

QString CAlarmEventDialog::Text() const
{
    return m_label->text();
}

void CAlarmEventDialog::RefreshCount()
{
    m_label->setText(CountText(Count()));
}

void CAlarmEventDialog::LoadPicture()
{
    const QString skin = CAppContext::GetInstance()->strSkinPath;
    // Phase true loads alarm_widget.png and false loads alarm_widget_s.png, so flipping the phase
    // makes the badge blink.
    m_picture.load(skin + (m_phase ? QStringLiteral("/TabImages/alarm_widget.png")
                                   : QStringLiteral("/TabImages/alarm_widget_s.png")));
}

QRect CAlarmEventDialog::FreePlace(const QRect& start, const QRect& area, const QRect& window)
{
    const QSize size = start.size();
    // The start place comes first, then the area's top-right, bottom-right, bottom-left and
    // top-left corners. Example: a 96×74 badge in a 1920×1040 area tries (1824, 0) second.
    const QRect candidates[] = {
        start,
        QRect(QPoint(area.right() - size.width() + 1, area.top()), size),
        QRect(QPoint(area.right() - size.width() + 1, area.bottom() - size.height() + 1), size),
        QRect(QPoint(area.left(), area.bottom() - size.height() + 1), size),
        QRect(area.topLeft(), size),
    };
    for (const QRect& place : candidates)
        if (!place.intersects(window))
            return place;
    // Every candidate overlaps the window, for example a maximized one, so the empty rectangle
    // tells KeepClear to hide the badge.
    return QRect();
}

void CAlarmEventDialog::SetMainWindow(QWidget* window)
{
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    m_mainWindow = window;
    if (window)
        window->installEventFilter(this);
    // Places the badge at once for the new window's current geometry instead of waiting for its
    // next event.
    KeepClear();
}

bool CAlarmEventDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mainWindow) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            KeepClear();
            break;
        default:
            break;
        }
    }
    // Events are only watched, never consumed, so the main window still receives them.
    return QDialog::eventFilter(watched, event);
}

void CAlarmEventDialog::setVisible(bool visible)
{
    m_wanted = visible;
    if (visible)
        KeepClear();
    // KeepClear has just updated m_aside, so a badge with no free place stays hidden even though
    // it was asked to show.
    QDialog::setVisible(visible && !m_aside);
}

void CAlarmEventDialog::KeepClear()
{
    const bool wasAside = m_aside;
    m_aside = false;
    const QWidget* window = m_mainWindow;
    // A hidden or minimized window covers nothing, so the badge goes back to its start place
    // unless the user placed it.
    if (!m_userPlaced && window && window->isVisible() && !window->isMinimized()) {
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        const QRect place = FreePlace(QRect(m_start, size()), area, window->frameGeometry());
        if (place.isEmpty())
            m_aside = true;
        else if (place.topLeft() != pos())
            move(place.topLeft());
    } else if (!m_userPlaced && pos() != m_start) {
        move(m_start);
    }
    // The base setVisible is called here so that m_wanted keeps the user's choice while the badge
    // steps aside or returns.
    if (m_wanted && m_aside != wasAside)
        QDialog::setVisible(!m_aside);
}

void CAlarmEventDialog::Tick()
{
    KeepClear();
    const int count = Count();
    m_label->setText(CountText(count));
    // The phase flips only while alarms are counted; at zero it rests on true, which is the
    // alarm_widget.png picture.
    m_phase = count != 0 ? !m_phase : true;
    LoadPicture();
    // The mask is applied again because each phase loads another picture, whose shape may differ.
    ApplyMask();
    update();
}

void CAlarmEventDialog::ApplyMask()
{
    // The picture's rounded corners are see-through; without a compositor (a plain X server) a
    // translucent window shows black there, so the window takes the picture's shape.
    if (!m_picture.isNull() && m_picture.hasAlphaChannel())
        setMask(m_picture.mask());
}

void CAlarmEventDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId) {
        Tick();
        return;
    }
    QDialog::timerEvent(event);
}

void CAlarmEventDialog::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void CAlarmEventDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Only presses in the top 50 pixels start a drag, so the rest of the badge stays free for
        // double clicks.
        m_dragging = event->position().y() < kDragBand;
        m_windowAtPress = pos();
        m_mouseAtPress = event->globalPosition().toPoint();
    }
    QDialog::mousePressEvent(event);
}

void CAlarmEventDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        // The first drag move makes the place the user's, and KeepClear never moves the badge
        // after that.
        m_userPlaced = true;
        move(m_windowAtPress + (event->globalPosition().toPoint() - m_mouseAtPress));
    }
    QDialog::mouseMoveEvent(event);
}

void CAlarmEventDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
    }
    QDialog::mouseReleaseEvent(event);
}

void CAlarmEventDialog::enterEvent(QEnterEvent* event)
{
    setCursor(Qt::PointingHandCursor);
    QDialog::enterEvent(event);
}

void CAlarmEventDialog::leaveEvent(QEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QDialog::leaveEvent(event);
}

void CAlarmEventDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    // Any mouse button's double click opens the event page.
    emit sig_OpenEventPage();
}
