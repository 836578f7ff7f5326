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
    if (CAppContext::GetInstance()->nSkinType != 2) {
        layout->addStretch(1);
    }
    m_label->setText(QString::number(Count()));

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    LoadPicture();
    resize(m_picture.isNull() ? QSize(96, 74) : m_picture.size());
    // The whole desktop, so that several screens count.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int desktopWidth = screen ? screen->virtualGeometry().width() : 1920;
    move(desktopWidth - 100, 100);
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
    m_picture.load(skin + (m_phase ? QStringLiteral("/TabImages/alarm_widget.png")
                                   : QStringLiteral("/TabImages/alarm_widget_s.png")));
}

void CAlarmEventDialog::Tick()
{
    const int count = Count();
    m_label->setText(CountText(count));
    m_phase = count != 0 ? !m_phase : true;
    LoadPicture();
    update();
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
        m_dragging = event->position().y() < kDragBand;
        m_windowAtPress = pos();
        m_mouseAtPress = event->globalPosition().toPoint();
    }
    QDialog::mousePressEvent(event);
}

void CAlarmEventDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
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
    emit sig_OpenEventPage();
}
