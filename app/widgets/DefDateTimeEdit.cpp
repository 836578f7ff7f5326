#include "DefDateTimeEdit.h"

#include "DefineCalendar.h"
#include "SkinStyleSheet.h"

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
    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/Calendarsheet.qss")));
    // The edit takes the calendar's range too: the popup copies the edit's range into the calendar
    // whenever it syncs, and the year box lists only the calendar's years.
    setDateRange(first, QDate::currentDate());
    m_calendar->setDateRange(first, QDate::currentDate());
    m_calendar->SetToday();
}

DefDateTimeEdit::~DefDateTimeEdit() = default;

void DefDateTimeEdit::getDateTime(const QDateTime& dateTime)
{
    setDateTime(dateTime);
}
