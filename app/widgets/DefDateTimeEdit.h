#pragma once
// The program's date-and-time field: "yyyy/M/d H:mm:ss" with the skin's DefineCalendar as popup.
// A click on a day keeps the popup open; OK in the popup sets the edit's date and time and closes
// it. The calendar ends at the day of construction. GUI thread only.
#include <QDateTimeEdit>

class DefineCalendar;

class DefDateTimeEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DefDateTimeEdit(QWidget* parent = nullptr);
    ~DefDateTimeEdit() override;

    DefineCalendar* calendar() const { return m_calendar; }

public slots:
    // Sets the edit's date and time (the pages also preset values with it).
    void getDateTime(const QDateTime& dateTime);

private:
    DefineCalendar* m_calendar = nullptr;
};
