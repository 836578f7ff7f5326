#pragma once
// The program's date-and-time field: "yyyy/M/d H:mm:ss" with the skin's DefineCalendar as popup.
// A click on a day keeps the popup open; OK in the popup sets the edit's date and time and closes
// it. The last selectable day is today by the wall clock (WallClock.h): it moves on with the clock
// whenever the edit is used (focus, a press, a key, the wheel, a value from the calendar), so an edit
// built before midnight reaches the new day after it. GUI thread only.
#include <QDateTimeEdit>

class DefineCalendar;

class DefDateTimeEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DefDateTimeEdit(QWidget* parent = nullptr);
    ~DefDateTimeEdit() override;

    DefineCalendar* calendar() const { return m_calendar; }
    // Makes today by the wall clock the last selectable day of the edit and of its calendar.
    void FollowClock();

public slots:
    // Sets the edit's date and time (the pages also preset values with it).
    void getDateTime(const QDateTime& dateTime);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    DefineCalendar* m_calendar = nullptr;
};
