/*
 * Replaces QCalendarWidget's navigation bar with a top bar of year and month boxes between arrow
 * buttons, and adds a bottom bar with a time field and Clear, Today and OK, both placed in the
 * calendar's own vertical layout around the month view. The boxes and the shown page follow each
 * other: a box change or an arrow calls UpdatePage, which turns the page, and a page change from
 * elsewhere calls CurPageChange, which sets the boxes. OK hands over the selected date with the
 * field's time, and paintCell colours days by the skin number.
 */
#include "DefineCalendar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "WallClock.h"

namespace {

// The icon path is the skin folder from the app context followed by picture; the shared object
// name lets the style sheet address every arrow button alike.
QPushButton* ArrowButton(QWidget* parent, const QString& picture)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("CalPushBtnT1"));
    button->setFixedSize(24, 24);
    button->setIconSize(QSize(20, 20));
    button->setIcon(QIcon(CAppContext::GetInstance()->strSkinPath + picture));
    return button;
}

QComboBox* Box(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("CalComboBox"));
    box->setView(new QListView(box)); // so that the style sheet reaches the list
    return box;
}

QPushButton* BarButton(QWidget* parent, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("CalPushBtnT2"));
    button->setFixedSize(50, 24);
    return button;
}

} // namespace

// The selected fill tests for skin 2 and the other-month fill for skin 1, so any other number
// takes the second colour of each: skin 0 gets QColor(198, 1, 35) and QColor(174, 182, 197).
CalendarCellColours CalendarCellColoursFor(int skinType)
{
    return {skinType == 2 ? QColor(0, 120, 215) : QColor(198, 1, 35),
            skinType == 1 ? QColor(25, 28, 32) : QColor(174, 182, 197), QColor(65, 65, 65)};
}

DefineCalendar::DefineCalendar(QWidget* parent) : QCalendarWidget(parent)
{
    // The default range, from which UpdateYear lists the years 2000 to 2050; a later setDateRange
    // does not refill the year box, only a new UpdateYear does.
    setDateRange(QDate(2000, 1, 1), QDate(2050, 1, 1));
    setMinimumHeight(240);
    setNavigationBarVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("CalTopWidget"));
    auto* top = new QHBoxLayout(m_topBar);
    top->setContentsMargins(4, 4, 4, 4);
    top->setSpacing(0);
    m_previousYear = ArrowButton(m_topBar, QStringLiteral("/Playback/al.png"));
    m_yearBox = Box(m_topBar);
    m_nextYear = ArrowButton(m_topBar, QStringLiteral("/Playback/ar.png"));
    m_previousMonth = ArrowButton(m_topBar, QStringLiteral("/Playback/al.png"));
    m_monthBox = Box(m_topBar);
    m_nextMonth = ArrowButton(m_topBar, QStringLiteral("/Playback/ar.png"));
    top->addWidget(m_previousYear);
    top->addWidget(m_yearBox);
    top->addWidget(m_nextYear);
    top->addStretch(1);
    top->addWidget(m_previousMonth);
    top->addWidget(m_monthBox);
    top->addWidget(m_nextMonth);
    // Item i of the month box is month i + 1; every conversion between index and month below
    // relies on this order.
    const char* const months[] = {
        TEXT_KEY("MyCtrl.Jan"), TEXT_KEY("MyCtrl.Feb"), TEXT_KEY("MyCtrl.Mar"), TEXT_KEY("MyCtrl.Apr"),
        TEXT_KEY("MyCtrl.May"), TEXT_KEY("MyCtrl.Jun"), TEXT_KEY("MyCtrl.Jul"), TEXT_KEY("MyCtrl.Aug"),
        TEXT_KEY("MyCtrl.Sep"), TEXT_KEY("MyCtrl.Oct"), TEXT_KEY("MyCtrl.Nov"), TEXT_KEY("MyCtrl.Dec"),
    };
    for (const char* month : months)
        m_monthBox->addItem(Translate(month));

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("CalBottomWidget"));
    auto* bottom = new QHBoxLayout(m_bottomBar);
    bottom->setSpacing(0);
    m_timeCaption = new QLabel(Translate("MyCtrl.Time"), m_bottomBar);
    m_timeCaption->setObjectName(QStringLiteral("CalLabel"));
    m_timeEdit = new QTimeEdit(m_bottomBar);
    m_timeEdit->setObjectName(QStringLiteral("CalTimeEdit"));
    m_timeEdit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    m_clear = BarButton(m_bottomBar, Translate("MyCtrl.Clear"));
    m_today = BarButton(m_bottomBar, Translate("MyCtrl.Today"));
    m_ok = BarButton(m_bottomBar, Translate("MyCtrl.Ok"));
    bottom->addWidget(m_timeCaption);
    bottom->addWidget(m_timeEdit);
    bottom->addSpacing(4);
    bottom->addStretch(1);
    bottom->addWidget(m_clear);
    bottom->addWidget(m_today);
    bottom->addWidget(m_ok);

    auto* own = qobject_cast<QVBoxLayout*>(layout());
    own->insertWidget(0, m_topBar);
    own->addWidget(m_bottomBar);

    connect(this, &QCalendarWidget::currentPageChanged, this, &DefineCalendar::CurPageChange);
    // Filled before the boxes' signals are connected, so the first fill turns no page.
    UpdateYear();
    for (QPushButton* button : {m_previousYear, m_nextYear, m_previousMonth, m_nextMonth, m_ok})
        connect(button, &QPushButton::clicked, this, &DefineCalendar::BtnSlots);
    connect(m_today, &QPushButton::clicked, this, &DefineCalendar::SetToday);
    connect(m_clear, &QPushButton::clicked, this, &DefineCalendar::ClearTime);
    connect(m_yearBox, &QComboBox::currentIndexChanged, this, &DefineCalendar::ComboBoxSlots);
    connect(m_monthBox, &QComboBox::currentIndexChanged, this, &DefineCalendar::ComboBoxSlots);
}

DefineCalendar::~DefineCalendar() = default;

// Rebuilds the year list from the current date range, each entry carrying its year as data
// (2000..2050 gives 51 entries, 2000 at index 0); the blockers keep the clearing and refilling
// from calling UpdatePage with a half-built box.
void DefineCalendar::UpdateYear()
{
    const QSignalBlocker block(m_yearBox);
    m_yearBox->clear();
    for (int year = minimumDate().year(); year <= maximumDate().year(); ++year)
        m_yearBox->addItem(Translate("%1").arg(year), year);
    // The boxes show the page the calendar is on.
    const QSignalBlocker blockMonth(m_monthBox);
    showYear(yearShown());
    m_monthBox->setCurrentIndex(monthShown() - 1);
}

// The page year comes from the year item's data, not its index; with no current year item, as in
// an empty box, the page stays.
void DefineCalendar::UpdatePage()
{
    const QVariant year = m_yearBox->currentData();
    if (year.isValid())
        setCurrentPage(year.toInt(), m_monthBox->currentIndex() + 1);
}

void DefineCalendar::ComboBoxSlots(int)
{
    UpdatePage();
}

// Clamps at the ends without wrapping: next month from December gives qBound(0, 12, 11) = 11, so
// the page stays in December of that year.
void DefineCalendar::stepBox(QComboBox* box, int delta)
{
    box->setCurrentIndex(qBound(0, box->currentIndex() + delta, box->count() - 1));
}

void DefineCalendar::BtnSlots()
{
    QObject* button = sender();
    if (button == m_ok) {
        // setFinished goes first so the edit holds the new date and time before clicked and
        // activated reach it.
        emit setFinished(QDateTime(selectedDate(), m_timeEdit->time()));
        emit clicked(selectedDate());
        emit activated(selectedDate());
        return;
    }
    if (button == m_previousYear)
        stepBox(m_yearBox, -1);
    else if (button == m_nextYear)
        stepBox(m_yearBox, 1);
    else if (button == m_previousMonth)
        stepBox(m_monthBox, -1);
    else if (button == m_nextMonth)
        stepBox(m_monthBox, 1);
    // Called here too because a step at a bound leaves the index unchanged and emits no
    // currentIndexChanged; a real step has already turned the page through ComboBoxSlots.
    UpdatePage();
}

void DefineCalendar::showYear(int year)
{
    const int index = m_yearBox->findData(year);
    if (index >= 0)
        m_yearBox->setCurrentIndex(index);
}

void DefineCalendar::SetToday()
{
    // One reading of the clock for the day and the time, so that they belong together at midnight.
    const QDateTime now = WallClock::Now();
    const QDate today = now.date();
    // The day may have turned since the range was set: today stays selectable. The date-time edit
    // moves its own last day on first (it hands its range to the calendar whenever it syncs).
    if (maximumDate() < today) {
        // The signal reaches same-thread receivers before emit returns, so the check below sees
        // any range they set; the calendar widens its range itself only when none did.
        emit sig_DayTurned(today);
        if (maximumDate() < today)
            setDateRange(minimumDate(), today);
    }
    setSelectedDate(today);
    showYear(today.year());
    m_monthBox->setCurrentIndex(today.month() - 1);
    m_timeEdit->setTime(now.time());
}

// Only the time field goes back to 00:00:00; the selected date stays.
void DefineCalendar::ClearTime()
{
    m_timeEdit->setTime(QTime(0, 0, 0));
}

// Keeps the boxes on the page when it turns by means other than the boxes.
void DefineCalendar::CurPageChange(int year, int month)
{
    showYear(year);
    m_monthBox->setCurrentIndex(month - 1);
}

// The colours are read from the app context for every cell, so a skin change shows at the next
// repaint. The selected day takes the selected fill even when it lies in a neighbouring month;
// other days of the shown month keep the standard painting.
void DefineCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    const CalendarCellColours colours = CalendarCellColoursFor(CAppContext::GetInstance()->nSkinType);
    if (date == selectedDate()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->fillRect(rect, colours.selectedFill);
        painter->setPen(Qt::white);
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    } else if (date.year() == yearShown() && date.month() == monthShown()) {
        QCalendarWidget::paintCell(painter, rect, date);
    } else {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->fillRect(rect, colours.otherMonthFill);
        painter->setPen(colours.otherMonthText);
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }
}
