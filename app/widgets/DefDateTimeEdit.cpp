#include "DefDateTimeEdit.h"

#include "DefineCalendar.h"
#include "SkinStyleSheet.h"
#include "WallClock.h"

DefDateTimeEdit::DefDateTimeEdit(QWidget* parent) : QDateTimeEdit(parent)
{
    setCalendarPopup(true);
    m_calendar = new DefineCalendar(this);
    const QDate first = m_calendar->minimumDate();
    m_calendar->setLocale(QLocale(QLocale::English, QLocale::AnyCountry));
    setDisplayFormat(QStringLiteral("yyyy/M/d H:mm:ss"));
    setCalendarWidget(m_calendar);
    // A click on a day only selects it; the popup closes on OK (activated).
    disconnect(m_calendar, &QCalendarWidget::clicked, nullptr, nullptr);
    connect(m_calendar, &DefineCalendar::setFinished, this, &DefDateTimeEdit::getDateTime);
    connect(m_calendar, &DefineCalendar::sig_DayTurned, this, &DefDateTimeEdit::FollowClock);
    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/Calendarsheet.qss")));
    // The edit's range starts on the calendar's own first day (setCalendarWidget may have handed
    // the calendar the edit's wider range).
    setMinimumDate(first);
    FollowClock();
    m_calendar->SetToday();
}

DefDateTimeEdit::~DefDateTimeEdit() = default;

void DefDateTimeEdit::FollowClock()
{
    const QDate today = WallClock::Now().date();
    // The edit takes the calendar's range too: the popup copies the edit's range into the calendar
    // whenever it syncs, and the year box lists only the calendar's years.
    if (maximumDate() != today)
        setDateRange(minimumDate(), today);
    if (m_calendar->maximumDate() != today || m_calendar->minimumDate() != minimumDate())
        m_calendar->setDateRange(minimumDate(), today);
}

void DefDateTimeEdit::getDateTime(const QDateTime& dateTime)
{
    FollowClock();
    setDateTime(dateTime);
}

void DefDateTimeEdit::focusInEvent(QFocusEvent* event)
{
    FollowClock();
    QDateTimeEdit::focusInEvent(event);
}

void DefDateTimeEdit::mousePressEvent(QMouseEvent* event)
{
    // Before the popup opens, so that the calendar offers today.
    FollowClock();
    QDateTimeEdit::mousePressEvent(event);
}

void DefDateTimeEdit::keyPressEvent(QKeyEvent* event)
{
    FollowClock();
    QDateTimeEdit::keyPressEvent(event);
}

void DefDateTimeEdit::wheelEvent(QWheelEvent* event)
{
    FollowClock();
    QDateTimeEdit::wheelEvent(event);
}
