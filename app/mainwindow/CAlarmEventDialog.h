#pragma once
// The floating alarm badge: an always-on-top picture near the desktop's top right corner showing the
// number of unhandled alarms (CAppContext nEventCount[1]), blinking while there are any. It can be
// dragged by its upper 50 pixels; a double click asks for the event page (sig_OpenEventPage, which
// the main window connects to slot_TabOpen(5, 1)). It covers no page of the main window: where the
// window lies on its place it stands aside to a free corner of the screen, and where the window fills
// the screen it waits hidden (the title bar shows the same count) until its place is free again; a
// place the user dragged it to is kept. GUI thread only.
#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QPointer>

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

    // The window whose pages the badge keeps clear of (the main window).
    void SetMainWindow(QWidget* window);
    // Where the badge stands when the window leaves free a rectangle of the screen's available area:
    // the first of its start place and the area's corners that the window does not overlap; an
    // empty rectangle when there is none. Pure; any thread.
    static QRect FreePlace(const QRect& start, const QRect& area, const QRect& window);
    // Whether the badge waits hidden because the window leaves it no place.
    bool StandsAside() const { return m_aside; }
    // Shown as asked (the Alarm/EventDialog setting) where it has a place, hidden otherwise.
    void setVisible(bool visible) override;

signals:
    void sig_OpenEventPage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    // Gives the window the picture's shape (no black corners where nothing composites).
    void ApplyMask();
    // Moves to a free place, or waits hidden without one.
    void KeepClear();

    QPoint m_windowAtPress;
    QPoint m_mouseAtPress;
    QPixmap m_picture;
    bool m_phase = true;
    QPoint m_start;                 // the start place
    QPointer<QWidget> m_mainWindow; // the window kept clear of
    bool m_wanted = false;          // shown as asked
    bool m_aside = false;           // hidden for want of a place
    bool m_userPlaced = false;      // dragged by the user: the place is theirs
    bool m_dragging = false;
    QLabel* m_label = nullptr;
    int m_timerId = 0;
};
