#pragma once
// The floating alarm badge: an always-on-top picture near the desktop's top right corner showing the
// number of unhandled alarms (CAppContext nEventCount[1]), blinking while there are any. It can be
// dragged by its upper 50 pixels; a double click asks for the event page (sig_OpenEventPage, which
// the main window connects to slot_TabOpen(5, 1)). GUI thread only.
#include <QDialog>
#include <QPixmap>
#include <QPoint>

class QLabel;

class CAlarmEventDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAlarmEventDialog(QWidget* parent = nullptr);

    // Shows the current count ("99+" from 100 on).
    void RefreshCount();
    // One blink tick: the count, the phase and its picture; called by the 1000 ms timer.
    void Tick();

    // The label text for a count.
    static QString CountText(int count);
    QString Text() const;
    bool BlinkPhase() const { return m_phase; }
    bool IsDragging() const { return m_dragging; }

signals:
    void sig_OpenEventPage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    static int Count();
    void LoadPicture();

    QPoint m_windowAtPress;
    QPoint m_mouseAtPress;
    QPixmap m_picture;
    bool m_phase = true;
    bool m_dragging = false;
    QLabel* m_label = nullptr;
    int m_timerId = 0;
};
