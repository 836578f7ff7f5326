// The calendar and the date-time edit: the boxes' ranges, the arrows, the page exchange between
// boxes and calendar, OK-only closing, Clear, and the day-cell colours of the skins.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTimeEdit>
#include <QtTest>

#include "DefDateTimeEdit.h"
#include "DefineCalendar.h"
#include "SkinFixture.h"
#include "WallClock.h"

namespace {

// Picks among the buttons that share an object name, in the order findChildren returns them; at()
// asserts on a bad index. The tests use CalPushBtnT1 as the four arrows in Arrow order and
// CalPushBtnT2 as Clear, Today and OK at indexes 0, 1 and 2.
QPushButton* Button(DefineCalendar* c, const char* name, int index)
{
    return c->findChildren<QPushButton*>(QLatin1String(name)).at(index);
}

// The arrow buttons in their order: previous year, next year, previous month, next month.
enum Arrow { PreviousYear, NextYear, PreviousMonth, NextMonth };

// Every item text of the box, in list order.
QStringList YearTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// A wall clock the test moves by hand.
struct MovedClock : IWallClock {
    // A null QDateTime until the test sets it, so it is set before the clock is installed.
    QDateTime now;
    // Returns only what the test last stored; time never moves on its own.
    QDateTime Now() const override { return now; }
};

} // namespace

class TstCalendar : public QObject {
    Q_OBJECT
private slots:
    // The time is taken before construction so the time field can be checked to within 2 seconds.
    // The year box holds 51 items, 2000 to 2050 inclusive, and keeps the year as item data.
    void constructionShowsToday()
    {
        SkinFixture skin(1);
        const QTime before = QTime::currentTime();
        DefineCalendar calendar;
        const QDate today = QDate::currentDate();
        QCOMPARE(calendar.minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(calendar.maximumDate(), QDate(2050, 1, 1));
        QVERIFY(!calendar.isNavigationBarVisible());
        QCOMPARE(calendar.yearBox()->count(), 51);
        QCOMPARE(calendar.yearBox()->itemText(0), QStringLiteral("2000"));
        QCOMPARE(calendar.monthBox()->count(), 12);
        QCOMPARE(calendar.monthBox()->itemText(0), QStringLiteral("MyCtrl.Jan"));
        // The boxes show the page the calendar opened on.
        QCOMPARE(calendar.yearBox()->currentData().toInt(), calendar.yearShown());
        QCOMPARE(calendar.monthBox()->currentIndex(), calendar.monthShown() - 1);
        calendar.SetToday();
        QCOMPARE(calendar.selectedDate(), today);
        QCOMPARE(calendar.yearShown(), today.year());
        QCOMPARE(calendar.monthShown(), today.month());
        QCOMPARE(calendar.yearBox()->currentText(), QString::number(today.year()));
        QCOMPARE(calendar.monthBox()->currentIndex(), today.month() - 1);
        QVERIFY(qAbs(calendar.timeField()->time().secsTo(before)) <= 2);
        QCOMPARE(calendar.findChildren<QPushButton*>(QStringLiteral("CalPushBtnT1")).size(), 4);
        QCOMPARE(calendar.findChildren<QPushButton*>(QStringLiteral("CalPushBtnT2")).size(), 3);
        QCOMPARE(Button(&calendar, "CalPushBtnT1", 0)->maximumSize(), QSize(24, 24));
        QCOMPARE(Button(&calendar, "CalPushBtnT2", 0)->maximumSize(), QSize(50, 24));
    }

    // The edge rows show clamping: the month arrows do not cross a year (previous in January stays
    // at 1, next in December stays at 12), and the previous-year arrow at 2000 stays at 2000, the
    // minimum year.
    void arrows_data()
    {
        QTest::addColumn<QDate>("page");
        QTest::addColumn<int>("arrow");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::newRow("next year") << QDate(2023, 6, 1) << int(NextYear) << 2024 << 6;
        QTest::newRow("previous year") << QDate(2023, 6, 1) << int(PreviousYear) << 2022 << 6;
        QTest::newRow("previous month in January") << QDate(2023, 1, 1) << int(PreviousMonth) << 2023 << 1;
        QTest::newRow("next month in December") << QDate(2023, 12, 1) << int(NextMonth) << 2023 << 12;
        QTest::newRow("next month") << QDate(2023, 3, 1) << int(NextMonth) << 2023 << 4;
        QTest::newRow("previous year at 2000") << QDate(2000, 5, 1) << int(PreviousYear) << 2000 << 5;
    }
    // The Arrow value is used directly as the button index, so the enum order must match the
    // button order.
    void arrows()
    {
        QFETCH(QDate, page);
        QFETCH(int, arrow);
        QFETCH(int, year);
        QFETCH(int, month);
        SkinFixture skin(2);
        DefineCalendar calendar;
        calendar.setCurrentPage(page.year(), page.month());
        QCOMPARE(calendar.yearBox()->currentText(), QString::number(page.year()));
        // The year box is checked first so that a failure here is not mistaken for an arrow
        // failure.
        Button(&calendar, "CalPushBtnT1", arrow)->click();
        QCOMPARE(calendar.yearShown(), year);
        QCOMPARE(calendar.monthShown(), month);
        QCOMPARE(calendar.monthBox()->currentIndex(), month - 1);
    }

    // Index 2 of the month box is March, so the page becomes 2031-03; the year list must stay
    // 2000..2050 after the change.
    void boxesChooseThePage()
    {
        SkinFixture skin(1);
        DefineCalendar calendar;
        calendar.yearBox()->setCurrentIndex(calendar.yearBox()->findText(QStringLiteral("2031")));
        calendar.monthBox()->setCurrentIndex(2);
        QCOMPARE(calendar.yearShown(), 2031);
        QCOMPARE(calendar.monthShown(), 3);
        QStringList expected;
        for (int y = 2000; y <= 2050; ++y)
            expected << QString::number(y);
        QCOMPARE(YearTexts(calendar.yearBox()), expected);
    }

    // OK emits setFinished once with the selected date joined to the time field, and activated
    // once. Clear followed by OK keeps the date and gives 00:00:00, so Clear resets the time but
    // not the selection.
    void okHandsOverDateAndTime()
    {
        SkinFixture skin(1);
        DefineCalendar calendar;
        calendar.setSelectedDate(QDate(2020, 2, 29));
        calendar.timeField()->setTime(QTime(13, 14, 15));
        QSignalSpy finished(&calendar, &DefineCalendar::setFinished);
        QSignalSpy activated(&calendar, &QCalendarWidget::activated);
        Button(&calendar, "CalPushBtnT2", 2)->click(); // OK
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toDateTime(), QDateTime(QDate(2020, 2, 29), QTime(13, 14, 15)));
        QCOMPARE(activated.count(), 1);
        Button(&calendar, "CalPushBtnT2", 0)->click(); // Clear
        Button(&calendar, "CalPushBtnT2", 2)->click();
        QCOMPARE(finished.last().first().toDateTime(), QDateTime(QDate(2020, 2, 29), QTime(0, 0, 0)));
    }

    // The calendar's last date is today. The format prints month, day and hour without leading
    // zeros, so 2010-01-02 03:04:05 shows as 2010/1/2 3:04:05.
    void editClosesOnOkOnly()
    {
        SkinFixture skin(1);
        DefDateTimeEdit edit;
        QCOMPARE(edit.displayFormat(), QStringLiteral("yyyy/M/d H:mm:ss"));
        QVERIFY(edit.calendarPopup());
        QCOMPARE(edit.calendarWidget(), edit.calendar());
        QCOMPARE(edit.calendar()->maximumDate(), QDate::currentDate());
        QVERIFY(!edit.styleSheet().isEmpty()); // the skin's Calendarsheet.qss
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // The drop-down arrow at the right end opens the popup.
        QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit.width() - 4, edit.height() / 2));
        QWidget* popup = edit.calendar()->window();
        QTRY_VERIFY(popup->isVisible());
        const QDate day = QDate::currentDate().addDays(-3);
        edit.calendar()->setSelectedDate(day);
        // A day click alone must leave the popup open; only OK closes it and writes the date and
        // time.
        emit edit.calendar()->clicked(day); // a click on a day
        QVERIFY(popup->isVisible());
        edit.calendar()->timeField()->setTime(QTime(8, 9, 10));
        Button(edit.calendar(), "CalPushBtnT2", 2)->click();
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(edit.dateTime(), QDateTime(day, QTime(8, 9, 10)));
        edit.getDateTime(QDateTime(QDate(2010, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(edit.text(), QStringLiteral("2010/1/2 3:04:05"));
    }

    // An edit built before midnight reaches the new day after it: the calendar's Today and OK give
    // the new day with the clock's time, whether the popup opens after midnight or stays open
    // across it, also into a new year.
    void lastDayFollowsTheClock_data()
    {
        // 23:59:50 plus 25 seconds is 00:00:15 of the next day: 2024-03-11 in the March rows and
        // 2025-01-01 in the new-year rows, so the year box must change too.
        QTest::addColumn<QDateTime>("before");
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<bool>("openAcross");
        const QDateTime march(QDate(2024, 3, 10), QTime(23, 59, 50));
        const QDateTime newYear(QDate(2024, 12, 31), QTime(23, 59, 50));
        QTest::newRow("opened after midnight") << march << march.addSecs(25) << false;
        QTest::newRow("open across midnight") << march << march.addSecs(25) << true;
        QTest::newRow("new year, opened after") << newYear << newYear.addSecs(25) << false;
        QTest::newRow("new year, open across") << newYear << newYear.addSecs(25) << true;
    }
    // The fake clock is installed before the edit is built, because the maximum date is taken from
    // the clock at construction. The scope guard removes it even when a check ends the test early.
    void lastDayFollowsTheClock()
    {
        QFETCH(QDateTime, before);
        QFETCH(QDateTime, after);
        QFETCH(bool, openAcross);
        SkinFixture skin(1);
        MovedClock clock;
        clock.now = before;
        WallClock::Use(&clock);
        const auto restore = qScopeGuard([] { WallClock::Use(nullptr); });
        DefDateTimeEdit edit;
        QCOMPARE(edit.maximumDate(), before.date());
        edit.getDateTime(QDateTime(before.date(), QTime(0, 0)));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        const auto openPopup = [&] {
            QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier,
                              QPoint(edit.width() - 4, edit.height() / 2));
            QTRY_VERIFY(edit.calendar()->window()->isVisible());
        };
        // With openAcross the popup opens before the clock moves, so the open popup must pick up
        // the new day; otherwise it opens after midnight.
        if (openAcross)
            openPopup();
        clock.now = after;
        if (!openAcross)
            openPopup();
        Button(edit.calendar(), "CalPushBtnT2", 1)->click(); // Today
        QCOMPARE(edit.calendar()->selectedDate(), after.date());
        QCOMPARE(edit.calendar()->yearBox()->currentText(), QString::number(after.date().year()));
        Button(edit.calendar(), "CalPushBtnT2", 2)->click(); // OK
        QTRY_VERIFY(!edit.calendar()->window()->isVisible());
        QCOMPARE(edit.dateTime(), after);
        QCOMPARE(edit.maximumDate(), after.date());
    }

    // The none row, style 0, expects the dark skin's selected fill and the light skin's
    // other-month fill.
    void cellColours_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QColor>("selected");
        QTest::addColumn<QColor>("otherMonth");
        QTest::newRow("dark") << 1 << QColor(198, 1, 35) << QColor(25, 28, 32);
        QTest::newRow("light") << 2 << QColor(0, 120, 215) << QColor(174, 182, 197);
        QTest::newRow("none") << 0 << QColor(198, 1, 35) << QColor(174, 182, 197);
    }
    // The colours checked in the picture come from the skin the fixture resolved (nSkinType), not
    // from the row's style.
    void cellColours()
    {
        QFETCH(int, style);
        QFETCH(QColor, selected);
        QFETCH(QColor, otherMonth);
        const CalendarCellColours colours = CalendarCellColoursFor(style);
        QCOMPARE(colours.selectedFill, selected);
        QCOMPARE(colours.otherMonthFill, otherMonth);

        // The painted grid: the selected day's cell and a day of the next month.
        // A style value that names no skin paints in the first skin.
        SkinFixture skin(style);
        const CalendarCellColours painted = CalendarCellColoursFor(skin.Context()->nSkinType);
        DefineCalendar calendar;
        // May 2024 fills fewer than six weeks, so the grid's last cells show June days, which
        // gives an other-month cell to find.
        calendar.setSelectedDate(QDate(2024, 5, 15));
        calendar.resize(calendar.sizeHint());
        const QImage image = calendar.grab().toImage();
        auto* grid = calendar.findChild<QTableView*>();
        QVERIFY(grid);
        // Cell rects are in viewport coordinates; this offset moves them into the grabbed image,
        // where each cell is sampled one pixel in from its top-left corner.
        const QPoint origin = grid->viewport()->mapTo(&calendar, QPoint(0, 0));
        bool foundSelected = false, foundOther = false;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            for (int column = 0; column < grid->model()->columnCount(); ++column) {
                const QRect cell = grid->visualRect(grid->model()->index(row, column)).translated(origin);
                const QRgb corner = image.pixel(cell.topLeft() + QPoint(1, 1));
                foundSelected |= corner == painted.selectedFill.rgb();
                foundOther |= corner == painted.otherMonthFill.rgb();
            }
        }
        QVERIFY(foundSelected);
        QVERIFY(foundOther);
    }
};

// QTEST_MAIN creates the application and runs each private slot; the .moc include builds the
// meta-object for this Q_OBJECT class.
QTEST_MAIN(TstCalendar)
#include "tst_calendar.moc"
