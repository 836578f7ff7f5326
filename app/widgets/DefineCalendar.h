#pragma once
// The calendar popup of DefDateTimeEdit, dressed in the program's skin: year and month boxes with
// arrow buttons in place of the standard navigation bar, a bottom bar with a time field and Clear,
// Today and OK, and the selected day and the days of neighbouring months painted in skin colours.
// A click on a day only selects it; OK hands the selected date with the time field's time over as
// one QDateTime (setFinished) and then emits clicked and activated, on which the date-time edit's
// popup closes. GUI thread only.
#include <QCalendarWidget>
#include <QColor>
#include <QDateTime>

class QComboBox;
class QLabel;
class QPushButton;
class QTimeEdit;

// Day-cell colours of a skin number (1 dark, 2 light, others take the second colour of each test).
struct CalendarCellColours {
    QColor selectedFill;   // the selected day, digits in white
    QColor otherMonthFill; // days of the neighbouring months
    QColor otherMonthText;
};
CalendarCellColours CalendarCellColoursFor(int skinType);

class DefineCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit DefineCalendar(QWidget* parent = nullptr);
    ~DefineCalendar() override;

    QComboBox* yearBox() const { return m_yearBox; }
    QComboBox* monthBox() const { return m_monthBox; }
    QTimeEdit* timeField() const { return m_timeEdit; }

signals:
    void setFinished(const QDateTime& dateTime);
    // Today (by the wall clock) lies past the last selectable day: sent by SetToday before it selects
    // today, so that the owner can move its range on.
    void sig_DayTurned(const QDate& today);

public slots:
    void UpdateYear();
    void UpdatePage();
    void SetToday();
    void ClearTime();
    void BtnSlots();
    void ComboBoxSlots(int index);
    void CurPageChange(int year, int month);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;

private:
    void stepBox(QComboBox* box, int delta);
    void showYear(int year);

    QWidget* m_topBar = nullptr;
    QPushButton* m_previousYear = nullptr;
    QComboBox* m_yearBox = nullptr;
    QPushButton* m_nextYear = nullptr;
    QPushButton* m_previousMonth = nullptr;
    QComboBox* m_monthBox = nullptr;
    QPushButton* m_nextMonth = nullptr;
    QWidget* m_bottomBar = nullptr;
    QLabel* m_timeCaption = nullptr;
    QTimeEdit* m_timeEdit = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_today = nullptr;
    QPushButton* m_ok = nullptr;
};
