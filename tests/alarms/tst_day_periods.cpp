// The rules of a day of periods: strokes on the arming bar and the record-plan bar, the six-period
// limit, add, merge and erase, the dialog's end-of-day rule, the copy to days, painting geometry and
// bars that cannot take the mouse.
#include <QtTest>

#include "DayPeriodRules.h"

using namespace DayPeriods;

namespace {

// Seconds in an hour; every period bound in these tests is a count of seconds from midnight, so 24
// * H = 86400 marks the end of the day.
constexpr int H = 3600;
constexpr int M = 60;
// These masks are bit flags and are combined with |, so R | MD is 6 and R | MD | AL is 7; a period
// may carry several types at once.
constexpr int R = 4, MD = 2, AL = 1; // record types

// An arming bar 10 + 96 * 5 = 490 px wide: cell c starts at x = 10 + 5c.
const BarGeometry kBar = ArmingBar(490);
// Gives the left edge of a cell. On this bar each cell is 15 minutes, so cell 32 starts at x = 170
// and covers 08:00-08:15. Rows add 2 or 4 px when the x must fall inside the cell rather than on
// its border.
int CellX(int cell)
{
    return 10 + 5 * cell;
}

// Fills slots from 0 in list order. Slots not named keep their value-initialised Span, which Show
// treats as free.
Day Periods(std::initializer_list<Span> spans)
{
    Day day{};
    int i = 0;
    for (const Span& s : spans)
        day[i++] = s;
    return day;
}
Span A(int begin, int end)
{
    return {begin, end, kArmedMask};
}

// Renders each used slot as begin-end/mask in slot order, skipping free slots. Comparing these
// strings therefore checks the order of the used periods but not where the free slots lie.
QString Show(const Day& day)
{
    QStringList parts;
    for (const Span& p : day)
        if (!p.IsFree())
            parts << QStringLiteral("%1-%2/%3").arg(p.begin).arg(p.end).arg(p.mask);
    return parts.join(' ');
}

// Six armed periods of an hour each, at 0, 2, 4, 6, 8 and 10 o'clock.
Day SixPeriods()
{
    // The fifth period runs 08:00-12:00 and the sixth 14:00-15:00, so strokes around 08:00-12:00
    // meet one long period while the day already holds all six.
    return Periods({A(0, 1 * H), A(2 * H, 3 * H), A(4 * H, 5 * H), A(6 * H, 7 * H), A(8 * H, 12 * H),
                    A(14 * H, 15 * H)});
}

} // namespace

// The declarations let Day, Span and QList<Span> be used as data-driven test columns through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(Day)
Q_DECLARE_METATYPE(Span)
Q_DECLARE_METATYPE(QList<Span>)

class TstDayPeriods : public QObject {
    Q_OBJECT
private slots:
    // Presses, moves and releases on the arming bar, each row one stroke.
    void strokes_data()
    {
        QTest::addColumn<Day>("before");
        QTest::addColumn<QList<int>>("xs"); // press x, moves..., release x
        QTest::addColumn<Day>("after");
        // True when the press, any move or the release returned StrokeResult::Refused.
        QTest::addColumn<bool>("refused");

        // CellX(5) + 2 = 37 lies in cell 5, so five quarters in: 01:15-01:30. Pressing and
        // releasing on the same x sets exactly that one cell.
        QTest::newRow("click on cell 5 of an empty day")
            << Day{} << QList<int>{CellX(5) + 2, CellX(5) + 2} << Periods({A(1 * H + 15 * M, 1 * H + 30 * M)})
            << false;
        // The state of the pressed cell picks the mode: pressing an already set cell makes the
        // stroke erase instead of draw.
        QTest::newRow("second click on cell 5 erases it")
            << Periods({A(1 * H + 15 * M, 1 * H + 30 * M)}) << QList<int>{CellX(5) + 2, CellX(5) + 2} << Day{}
            << false;
        // Press on cell 32 (08:00) and release inside cell 48 (12:00). Because the drag goes
        // right, the period ends at 12:00 and does not include 12:00-12:15.
        QTest::newRow("drag right: the cell under the mouse is left out")
            << Day{} << QList<int>{CellX(32), CellX(40), CellX(48) + 2, CellX(48) + 2}
            << Periods({A(8 * H, 12 * H)}) << false;
        // Dragging leftward from cell 48 to cell 32 keeps the pressed cell, so the period ends at
        // 12:15.
        QTest::newRow("drag left: the pressed cell is kept")
            << Day{} << QList<int>{CellX(48) + 2, CellX(40), CellX(32), CellX(32)}
            << Periods({A(8 * H, 12 * H + 15 * M)}) << false;
        // The move reaches cell 48 and the release falls back to cell 36. The period stays
        // 08:00-12:00: retreating toward the press does not shrink it.
        QTest::newRow("a stroke only grows: back toward the press keeps the far end")
            << Day{} << QList<int>{CellX(32), CellX(48), CellX(36), CellX(36)} << Periods({A(8 * H, 12 * H)})
            << false;
        // CellX(88) = 450 is 22:00. x = 900 lies past the 490-px bar and is taken as the end of
        // the day.
        QTest::newRow("beyond the right end reaches 24:00:00")
            << Day{} << QList<int>{CellX(88), 900, 900} << Periods({A(22 * H, 24 * H)}) << false;
        // CellX(4) = 30 is the 01:00 cell; x = 2 lies inside the 10-px margin. The drag is
        // leftward, so the pressed cell is kept and the period is 00:00-01:15.
        QTest::newRow("left of the margin starts at 00:00:00")
            << Day{} << QList<int>{CellX(4), 2, 2} << Periods({A(0, 1 * H + 15 * M)}) << false;
        // Cell 44 (11:00) is free because a period's end is exclusive, so this press draws. The
        // new 11:00-12:00 touches 10:00-11:00 and merges into 10:00-12:00.
        QTest::newRow("drawn from the end of a period joins it")
            << Periods({A(10 * H, 11 * H)}) << QList<int>{CellX(44), CellX(48), CellX(48)}
            << Periods({A(10 * H, 12 * H)}) << false;
        // The press at 10:00 hits a set cell and erases. With the release at cell 44, 10:00-11:00
        // is cut out of 08:00-12:00, leaving two periods.
        QTest::newRow("erase the middle splits a period")
            << Periods({A(8 * H, 12 * H)}) << QList<int>{CellX(40), CellX(44), CellX(44)}
            << Periods({A(8 * H, 10 * H), A(11 * H, 12 * H)}) << false;
        // The erase runs from 02:00 to 06:00 and covers both 02:00-03:00 and 04:00-05:00 whole.
        // Only 09:00-10:00 is left.
        QTest::newRow("erase over two neighbours removes both")
            << Periods({A(2 * H, 3 * H), A(4 * H, 5 * H), A(9 * H, 10 * H)})
            << QList<int>{CellX(8), CellX(24), CellX(24)} << Periods({A(9 * H, 10 * H)}) << false;
        // 17:30-20:00 would need a seventh slot, so the stroke is refused and the day keeps its
        // six periods.
        QTest::newRow("six in use: a stroke touching none is refused")
            << SixPeriods() << QList<int>{CellX(70), CellX(80), CellX(80)} << SixPeriods() << true;
        // Cell 60 is 15:00, the end of 14:00-15:00, so the stroke extends that period to 17:30 and
        // needs no new slot.
        QTest::newRow("six in use: a stroke starting at the end of one merges")
            << SixPeriods() << QList<int>{CellX(60), CellX(70), CellX(70)}
            << Periods({A(0, 1 * H), A(2 * H, 3 * H), A(4 * H, 5 * H), A(6 * H, 7 * H), A(8 * H, 12 * H),
                        A(14 * H, 17 * H + 30 * M)})
            << false;
        // Cutting 10:00-11:00 out of 08:00-12:00 would split it into two and need a seventh slot,
        // so the erase is refused.
        QTest::newRow("six in use: erasing the middle of one is refused")
            << SixPeriods() << QList<int>{CellX(40), CellX(44), CellX(44)} << SixPeriods() << true;
        // Erasing 08:00-09:00 only trims the start of 08:00-12:00, which keeps the slot count at
        // six, so it is applied.
        QTest::newRow("six in use: erasing the start of one is applied")
            << SixPeriods() << QList<int>{CellX(32), CellX(36), CellX(36)}
            << Periods({A(0, 1 * H), A(2 * H, 3 * H), A(4 * H, 5 * H), A(6 * H, 7 * H), A(9 * H, 12 * H),
                        A(14 * H, 15 * H)})
            << false;
    }
    // Presses on the first x, moves through every middle x and releases on the last. Afterwards
    // the tracker must not be left in the pressed state.
    void strokes()
    {
        QFETCH(Day, before);
        QFETCH(QList<int>, xs);
        QFETCH(Day, after);
        QFETCH(bool, refused);

        Day day = before;
        StrokeTracker mouse;
        // A refusal can come from any step, so the results are OR-ed together.
        bool sawRefusal = mouse.Press(day, kBar, xs.first(), kArmedMask) == StrokeResult::Refused;
        for (int i = 1; i + 1 < xs.size(); ++i)
            sawRefusal |= mouse.Move(day, kBar, xs[i], kArmedMask) == StrokeResult::Refused;
        if (xs.size() > 1)
            sawRefusal |= mouse.Release(day, kBar, xs.last(), kArmedMask) == StrokeResult::Refused;
        QCOMPARE(Show(day), Show(after));
        QCOMPARE(sawRefusal, refused);
        QVERIFY(!mouse.Pressed());
    }

    // A refusal ends the stroke: later moves change nothing until the next press.
    void refusalEndsTheStroke()
    {
        Day day = SixPeriods();
        StrokeTracker mouse;
        // On the full day, a press on the free 17:30 cell that touches no period is refused at
        // once, and the tracker drops back to not pressed.
        QCOMPARE(mouse.Press(day, kBar, CellX(70), kArmedMask), StrokeResult::Refused);
        QVERIFY(!mouse.Pressed());
        QCOMPARE(mouse.Move(day, kBar, CellX(58), kArmedMask), StrokeResult::Ignored);
        QCOMPARE(Show(day), Show(SixPeriods()));
        // The refusal text key is pinned letter for letter.
        QCOMPARE(QString::fromUtf8(kRefusalKey),
                 QStringLiteral("RecordPlan.The Period amount shall not be more than 6!"));
    }

    // A bar without room for cells ignores the mouse instead of dividing by zero; so does a move
    // without a press.
    void unusableBar()
    {
        // 106 is the first usable width: the 10-px margin plus one pixel for each of the 96 cells.
        // Widths of 105 and below leave less than a pixel per cell.
        for (int width : {0, 10, 50, 105}) {
            const BarGeometry bar = ArmingBar(width);
            QVERIFY(!bar.Usable());
            Day day = Periods({A(8 * H, 9 * H)});
            StrokeTracker mouse;
            QCOMPARE(mouse.Press(day, bar, 20, kArmedMask), StrokeResult::Ignored);
            QCOMPARE(mouse.Move(day, bar, 80, kArmedMask), StrokeResult::Ignored);
            QCOMPARE(mouse.Release(day, bar, 80, kArmedMask), StrokeResult::Ignored);
            // On an unusable bar, cell tests and painting spans also report nothing, and the day
            // keeps its period.
            QVERIFY(!IsCellSet(day, bar, 20, kArmedMask));
            int x = 0, w = 0;
            QVERIFY(!PixelSpan(day[0], bar, &x, &w));
            QCOMPARE(Show(day), Show(Periods({A(8 * H, 9 * H)})));
        }
        QVERIFY(ArmingBar(106).Usable());
        Day day{};
        StrokeTracker mouse;
        // A move with no press before it is ignored even on a usable bar.
        QCOMPARE(mouse.Move(day, kBar, CellX(40), kArmedMask), StrokeResult::Ignored);
    }

    void cellTest_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("set");
        // The day holds 08:00-08:20: only cell 32 lies wholly inside it.
        QTest::newRow("left of the bar") << 5 << false;
        // CellX(32) + 4 = 174 falls in 08:00-08:15, which lies wholly inside 08:00-08:20.
        QTest::newRow("cell 32") << CellX(32) + 4 << true;
        // Cell 33 is 08:15-08:30, and the period covers only 5 minutes of it. A cell counts as set
        // only when it is covered whole.
        QTest::newRow("cell 33, partly covered") << CellX(33) << false;
        // x = 495 lies past the bar's right end at 490.
        QTest::newRow("right of the bar") << 495 << false;
    }
    void cellTest()
    {
        QFETCH(int, x);
        QFETCH(bool, set);
        const Day day = Periods({A(8 * H, 8 * H + 20 * M)});
        QCOMPARE(IsCellSet(day, kBar, x, kArmedMask), set);
    }

    void addAndMerge_data()
    {
        QTest::addColumn<Day>("before");
        QTest::addColumn<Day>("after");
        QTest::newRow("overlapping") << Periods({A(8 * H, 10 * H), A(9 * H, 12 * H)})
                                     << Periods({A(8 * H, 12 * H)});
        QTest::newRow("adjacent") << Periods({A(8 * H, 10 * H), A(10 * H, 12 * H)})
                                  << Periods({A(8 * H, 12 * H)});
        QTest::newRow("covered") << Periods({A(8 * H, 12 * H), A(9 * H, 10 * H)})
                                 << Periods({A(8 * H, 12 * H)});
        QTest::newRow("covering") << Periods({A(9 * H, 10 * H), A(8 * H, 12 * H)})
                                  << Periods({A(8 * H, 12 * H)});
        // Used periods sit in slots 2 and 5 with free slots before them. After merging they move
        // up to slots 0 and 1.
        Day gaps{};
        gaps[2] = A(1 * H, 2 * H);
        gaps[5] = A(3 * H, 4 * H);
        QTest::newRow("free slots go to the end") << gaps << Periods({A(1 * H, 2 * H), A(3 * H, 4 * H)});
        // Merging does not sort by time: 20:00-21:00 stays ahead of 01:00-02:00.
        QTest::newRow("order of first appearance kept")
            << Periods({A(20 * H, 21 * H), A(1 * H, 2 * H)}) << Periods({A(20 * H, 21 * H), A(1 * H, 2 * H)});
        // Record types: only comparable masks join.
        QTest::newRow("record: different types stay apart")
            << Periods({{8 * H, 10 * H, R}, {9 * H, 11 * H, MD}})
            << Periods({{8 * H, 10 * H, R}, {9 * H, 11 * H, MD}});
        // The regular type joins across 10:00, giving R 08:00-10:30 in the first slot. Motion
        // keeps only 08:00-10:00 and moves to a slot of its own.
        QTest::newRow("record: regular next to regular+motion")
            << Periods({{8 * H, 10 * H, R | MD}, {10 * H, 10 * H + 30 * M, R}})
            << Periods({{8 * H, 10 * H + 30 * M, R}, {8 * H, 10 * H, MD}});
    }
    void addAndMerge()
    {
        QFETCH(Day, before);
        QFETCH(Day, after);
        Day day = before;
        // MergePeriods succeeds on every row here, and the day is changed in place.
        QVERIFY(MergePeriods(day));
        QCOMPARE(Show(day), Show(after));
    }

    // Record plans: a 48-cell bar and one record type per stroke.
    void recordPlanStrokes()
    {
        // This bar is 490 px with 48 cells of 10 px, so each cell is 30 minutes. cell(c) puts the
        // x 3 px inside cell c, and cell 16 is 08:00.
        const BarGeometry bar = RecordBar(10 + 48 * 10);
        const auto cell = [](int c) { return 10 + 10 * c + 3; };
        Day day{};
        StrokeTracker mouse;
        mouse.Press(day, bar, cell(16), R);
        mouse.Release(day, bar, cell(16), R);
        QCOMPARE(Show(day), Show(Periods({{8 * H, 8 * H + 30 * M, R}})));

        day = Periods({{8 * H, 10 * H, R | MD}});
        // Cell 20 (10:00) is free for R right after the R | MD period. The regular part grows to
        // 10:30 and the motion part splits off.
        mouse.Press(day, bar, cell(20), R);
        mouse.Release(day, bar, cell(20), R);
        QCOMPARE(Show(day), Show(Periods({{8 * H, 10 * H + 30 * M, R}, {8 * H, 10 * H, MD}})));

        // Erasing its tail splits the other type off into a slot of its own.
        day = Periods({{8 * H, 12 * H, R | MD}});
        // Cell 23 is 11:30-12:00, which is set for R. The press alone erases that cell and already
        // reports Applied before any release.
        QCOMPARE(mouse.Press(day, bar, cell(23), R), StrokeResult::Applied);
        QCOMPARE(Show(day), Show(Periods({{8 * H, 11 * H + 30 * M, R}, {8 * H, 12 * H, MD}})));

        // A motion stroke over a regular period does not erase it: its cells are not set for motion.
        day = Periods({{8 * H, 9 * H, R}});
        // Whether a cell counts as set depends on the mask asked for, so the same 08:00 cell is
        // set for R but not for MD.
        QVERIFY(IsCellSet(day, bar, cell(16), R));
        QVERIFY(!IsCellSet(day, bar, cell(16), MD));
    }

    // Erasing one type from the middle of a period that carries other types too makes three periods
    // of one (the other types whole, the erased type on both sides): refused only when the day would
    // then hold more than six.
    void recordEraseMiddle_data()
    {
        QTest::addColumn<Day>("before");
        QTest::addColumn<int>("result");
        QTest::addColumn<Day>("after");
        const Span shared{8 * H, 12 * H, R | MD};
        // Erasing R from 10:00-10:30 gives three slots in this order: the R head stays in the
        // original slot, the untouched MD is added next, then the R tail.
        const Day erased = Periods({{8 * H, 10 * H, R}, {8 * H, 12 * H, MD}, {10 * H + 30 * M, 12 * H, R}});
        QTest::newRow("one period: three after") << Periods({shared}) << int(StrokeResult::Applied) << erased;
        const Span a{0, 1 * H, AL}, b{2 * H, 3 * H, AL}, c{20 * H, 21 * H, AL}, d{22 * H, 23 * H, AL};
        // 1 + 3 existing periods and 2 more pieces make six, which is allowed; the new pieces go
        // into the slots after c.
        QTest::newRow("four periods: six after")
            << Periods({shared, a, b, c}) << int(StrokeResult::Applied)
            << Periods({{8 * H, 10 * H, R}, a, b, c, {8 * H, 12 * H, MD}, {10 * H + 30 * M, 12 * H, R}});
        // Five existing periods and the two extra pieces would make seven, so the press is refused
        // and the day is unchanged.
        QTest::newRow("five periods: seven would be refused")
            << Periods({shared, a, b, c, d}) << int(StrokeResult::Refused) << Periods({shared, a, b, c, d});
    }
    void recordEraseMiddle()
    {
        QFETCH(Day, before);
        QFETCH(int, result);
        QFETCH(Day, after);
        const BarGeometry bar = RecordBar(10 + 48 * 10);
        Day day = before;
        StrokeTracker mouse;
        // x = 213 lies in cell 20 (10:00-10:30); only the press is made.
        QCOMPARE(int(mouse.Press(day, bar, 10 + 10 * 20 + 3, R)), result);
        QCOMPARE(Show(day), Show(after));
    }

    // The period dialog of a record plan: its six sections, each with its types, merged in one pass.
    void recordSections_data()
    {
        QTest::addColumn<QList<Span>>("sections");
        QTest::addColumn<Day>("after");
        // A section with mask 0 adds no period, even when it spans the whole day.
        QTest::newRow("no type box: six free slots") << QList<Span>{{0, 24 * H - 1, 0}} << Day{};
        QTest::newRow("overlapping regular")
            << QList<Span>{{8 * H, 12 * H, R}, {10 * H, 14 * H, R}} << Periods({{8 * H, 14 * H, R}});
        QTest::newRow("touching regular")
            << QList<Span>{{8 * H, 12 * H, R}, {12 * H, 14 * H, R}} << Periods({{8 * H, 14 * H, R}});
        QTest::newRow("type sets overlapping in part stay apart")
            << QList<Span>{{8 * H, 12 * H, R | MD}, {10 * H, 14 * H, MD | AL}}
            << Periods({{8 * H, 12 * H, R | MD}, {10 * H, 14 * H, MD | AL}});
        // The alarm part of the first section joins the later alarm section into 00:00-20:00 in
        // the first slot. The remaining R | MD keeps 00:00-10:00.
        QTest::newRow("all types, then alarm over the end")
            << QList<Span>{{0, 10 * H, R | MD | AL}, {5 * H, 20 * H, AL}}
            << Periods({{0, 20 * H, AL}, {0, 10 * H, R | MD}});
        QTest::newRow("alarm, then all types over the end")
            << QList<Span>{{0, 10 * H, AL}, {5 * H, 20 * H, R | MD | AL}}
            << Periods({{0, 20 * H, AL}, {5 * H, 20 * H, R | MD}});
        // The motion period grows to the covering 08:00-12:00 in its own slot. The other types of
        // the covering section take a second slot.
        QTest::newRow("all types cover a motion period")
            << QList<Span>{{9 * H, 10 * H, MD}, {8 * H, 12 * H, R | MD | AL}}
            << Periods({{8 * H, 12 * H, MD}, {8 * H, 12 * H, R | AL}});
        // Motion 09:00-10:00 lies inside a period that already has motion, so it adds nothing.
        QTest::newRow("inside a period of more types: nothing new")
            << QList<Span>{{8 * H, 12 * H, R | MD}, {9 * H, 10 * H, MD}}
            << Periods({{8 * H, 12 * H, R | MD}});
        // A single pass runs in section order. The 02:00-05:00 bridge joins 01:00-02:00 first, and
        // the result is not merged again with 05:00-06:00 even though they touch.
        QTest::newRow("one pass: a later bridge joins only its first neighbour")
            << QList<Span>{{1 * H, 2 * H, R}, {5 * H, 6 * H, R}, {2 * H, 5 * H, R}}
            << Periods({{1 * H, 5 * H, R}, {5 * H, 6 * H, R}});
        QTest::newRow("zero length with a type is kept")
            << QList<Span>{{9 * H, 9 * H, AL}} << Periods({{9 * H, 9 * H, AL}});
        // 24 * H - 30 is 23:59:30, which falls in the last minute and is stored as the day's end.
        QTest::newRow("23:59:30 is stored as 24:00:00")
            << QList<Span>{{8 * H, 24 * H - 30, R}} << Periods({{8 * H, 24 * H, R}});
        // 24 * H - 61 is 23:58:59, before the last minute, so it is kept as typed.
        QTest::newRow("23:58:59 is stored as typed")
            << QList<Span>{{8 * H, 24 * H - 61, R}} << Periods({{8 * H, 24 * H - 61, R}});
    }
    void recordSections()
    {
        QFETCH(QList<Span>, sections);
        QFETCH(Day, after);
        // Every section not given by the row becomes 00:00-23:59:59 with mask 0, which adds
        // nothing.
        std::array<Section, kSlots> typed{};
        for (int i = 0; i < kSlots; ++i)
            typed[i] = {0, 24 * H - 1, 0};
        for (int i = 0; i < sections.size(); ++i)
            typed[i] = {sections[i].begin, sections[i].end, sections[i].mask};
        Day day{};
        QVERIFY(SectionsToDay(typed, &day));
        QCOMPARE(Show(day), Show(after));
    }

    // Strokes of each record type on a 48-cell bar: only periods of the stroke's type join or lose
    // cells; the right end is 24:00:00; a full day refuses what would need a seventh slot.
    void recordStrokes_data()
    {
        QTest::addColumn<Day>("before");
        QTest::addColumn<QList<int>>("cells"); // press cell, release cell (-1: right of the bar)
        QTest::addColumn<int>("mask");
        QTest::addColumn<Day>("after");
        QTest::addColumn<bool>("refused");
        const Day sixAlarms = Periods({{0, 1 * H, AL},
                                       {2 * H, 3 * H, AL},
                                       {4 * H, 5 * H, AL},
                                       {6 * H, 7 * H, AL},
                                       {8 * H, 9 * H, AL},
                                       {10 * H, 11 * H, AL}});
        // Cell 16 is 08:00 and cell 20 is 10:00. As in any rightward drag, the release cell is
        // left out.
        QTest::newRow("motion drag 08:00-10:00")
            << Day{} << QList<int>{16, 20} << MD << Periods({{8 * H, 10 * H, MD}}) << false;
        // Cell 44 is 22:00; -1 maps to x = 600, past the bar, which gives 24:00.
        QTest::newRow("alarm drag to the right end")
            << Day{} << QList<int>{44, -1} << AL << Periods({{22 * H, 24 * H, AL}}) << false;
        QTest::newRow("regular next to regular joins") << Periods({{8 * H, 9 * H, R}}) << QList<int>{18, 20}
                                                       << R << Periods({{8 * H, 10 * H, R}}) << false;
        // The motion stroke touches the regular period at 09:00 but takes its own slot, because
        // only periods of the stroke's type join.
        QTest::newRow("motion next to regular stays apart")
            << Periods({{8 * H, 9 * H, R}}) << QList<int>{18, 20} << MD
            << Periods({{8 * H, 9 * H, R}, {9 * H, 10 * H, MD}}) << false;
        // The press at cell 16 is set for MD, so the stroke erases 08:00-09:00 of motion only. The
        // regular slot is untouched.
        QTest::newRow("motion erase leaves regular alone")
            << Periods({{8 * H, 10 * H, R}, {8 * H, 10 * H, MD}}) << QList<int>{16, 18} << MD
            << Periods({{8 * H, 10 * H, R}, {9 * H, 10 * H, MD}}) << false;
        // 15:00-16:00 of R touches none of the six alarm periods and would need a seventh slot.
        QTest::newRow("full day: regular touching none refused")
            << sixAlarms << QList<int>{30, 32} << R << sixAlarms << true;
        // Cell 22 (11:00) is the end of 10:00-11:00 for the same type, so the stroke extends that
        // period to 12:00.
        QTest::newRow("full day: alarm from the end of one joins") << sixAlarms << QList<int>{22, 24} << AL
                                                                   << Periods({{0, 1 * H, AL},
                                                                               {2 * H, 3 * H, AL},
                                                                               {4 * H, 5 * H, AL},
                                                                               {6 * H, 7 * H, AL},
                                                                               {8 * H, 9 * H, AL},
                                                                               {10 * H, 12 * H, AL}})
                                                                   << false;
    }
    void recordStrokes()
    {
        QFETCH(Day, before);
        QFETCH(QList<int>, cells);
        QFETCH(int, mask);
        QFETCH(Day, after);
        QFETCH(bool, refused);
        const BarGeometry bar = RecordBar(10 + 48 * 10);
        const auto x = [](int c) { return c < 0 ? 600 : 10 + 10 * c + 3; };
        Day day = before;
        StrokeTracker mouse;
        bool sawRefusal = mouse.Press(day, bar, x(cells[0]), mask) == StrokeResult::Refused;
        // The release is sent even after a refused press; the result is OR-ed in the same way as
        // the press.
        sawRefusal |= mouse.Release(day, bar, x(cells[1]), mask) == StrokeResult::Refused;
        QCOMPARE(Show(day), Show(after));
        QCOMPARE(sawRefusal, refused);
    }

    // An erase that would need a seventh slot is refused with the day unchanged.
    void eraseNeedingASeventhSlot()
    {
        // All six slots are used, and the first one carries two types.
        const Day full = Periods({{0, 1 * H, R | MD},
                                  {2 * H, 3 * H, AL},
                                  {4 * H, 5 * H, AL},
                                  {6 * H, 7 * H, AL},
                                  {8 * H, 9 * H, AL},
                                  {10 * H, 11 * H, AL}});
        Day day = full;
        // Taking R off 00:00-00:30 would leave R 00:30-01:00 plus MD 00:00-01:00 in separate
        // slots, seven in all, so it is refused.
        QVERIFY(!ErasePeriod(day, 0, 30 * M, R));
        QCOMPARE(Show(day), Show(full));
        const BarGeometry bar = RecordBar(10 + 48 * 10);
        // Going through ApplyStroke on the same full day also reports Refused and leaves every
        // slot as it was.
        QCOMPARE(ApplyStroke(day, bar, 13, 13, false, R), StrokeResult::Refused);
        QCOMPARE(Show(day), Show(full));
    }

    // Painting only reads: a period under a minute gets one pixel, 23:59:59 reaches the end.
    void pixelSpans_data()
    {
        QTest::addColumn<Span>("period");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("width");
        // This bar gives 20 px per hour. 08:00 maps to 10 + 160, and four hours are 80 px wide.
        QTest::newRow("08:00-12:00") << A(8 * H, 12 * H) << 10 + 160 << 80;
        // Thirty seconds is well under a pixel, but it still gets a width of 1 so it stays
        // visible.
        QTest::newRow("30 seconds") << A(10 * H, 10 * H + 30) << 10 + 200 << 1;
        // An end of 23:59:59 is drawn the same as 24:00:00, so the span reaches the bar's right
        // edge at 490.
        QTest::newRow("ends 23:59:59") << A(22 * H, 24 * H - 1) << 10 + 440 << 40;
        QTest::newRow("ends 24:00:00") << A(22 * H, 24 * H) << 10 + 440 << 40;
        // For empty or inverted periods PixelSpan writes nothing, so the outputs keep their
        // starting value of -1.
        QTest::newRow("empty") << A(5 * H, 5 * H) << -1 << -1;
        QTest::newRow("inverted") << A(6 * H, 5 * H) << -1 << -1;
    }
    void pixelSpans()
    {
        QFETCH(Span, period);
        QFETCH(int, x);
        QFETCH(int, width);
        const Span before = period;
        int gotX = -1, gotWidth = -1;
        PixelSpan(period, kBar, &gotX, &gotWidth);
        QCOMPARE(gotX, x);
        QCOMPARE(gotWidth, width);
        // Painting must not change the period it reads.
        QCOMPARE(period, before);
    }

    void dialogTimes_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("stored");
        // Any end typed within the last minute, 23:59:00 to 23:59:59, is stored as 24:00:00.
        QTest::newRow("23:59:30") << 23 * H + 59 * M + 30 << 24 * H;
        QTest::newRow("23:59:00") << 23 * H + 59 * M << 24 * H;
        QTest::newRow("23:58:59") << 23 * H + 58 * M + 59 << 23 * H + 58 * M + 59;
        QTest::newRow("12:00:00") << 12 * H << 12 * H;
    }
    void dialogTimes()
    {
        QFETCH(int, typed);
        QFETCH(int, stored);
        QCOMPARE(StoredEnd(typed), stored);
        // The reverse direction: a stored 24:00:00 is shown as 23:59:59.
        QCOMPARE(ShownTime(24 * H), 24 * H - 1);
    }

    void dialogSections()
    {
        std::array<Section, kSlots> sections{};
        // Sections 0 and 1 overlap and merge into 08:00-12:00; section 2 ends at 23:59:59 and is
        // stored as 24:00. The value-initialised sections 3 to 5 add nothing.
        sections[0] = {8 * H, 10 * H, kArmedMask};
        sections[1] = {9 * H, 12 * H, kArmedMask};
        sections[2] = {20 * H, 23 * H + 59 * M + 59, kArmedMask};
        Day day{};
        QVERIFY(SectionsToDay(sections, &day));
        QCOMPARE(Show(day), Show(Periods({A(8 * H, 12 * H), A(20 * H, 24 * H)})));

        // A section beginning after its end is refused and nothing is written.
        sections[3] = {15 * H, 14 * H, kArmedMask};
        Day untouched = Periods({A(1 * H, 2 * H)});
        QVERIFY(!SectionsToDay(sections, &untouched));
        QCOMPARE(Show(untouched), Show(Periods({A(1 * H, 2 * H)})));
    }

    void copyToDays()
    {
        CopyDays choice;
        // The edited day is marked at once and cannot be unchecked later.
        choice.SetEditedDay(3);
        QVERIFY(choice.IsSet(3));
        choice.SetAll(true);
        QVERIFY(choice.AllSet());
        // SetDay returns the state of "all" afterwards: false after unchecking day 5, and true
        // again once day 5 is rechecked.
        QVERIFY(!choice.SetDay(5, false)); // unchecking one day unchecks "all"
        QVERIFY(!choice.IsSet(5));
        QVERIFY(choice.SetDay(5, true));
        // Clearing "all" leaves the edited day 3 chosen. Adding day 1 makes the choice days 1 and
        // 3.
        choice.SetAll(false);
        QVERIFY(!choice.SetDay(3, false)); // the edited day stays chosen
        QVERIFY(choice.IsSet(3));
        choice.SetDay(1, true);

        Week week{};
        const Day source = Periods({A(8 * H, 9 * H)});
        week[0] = Periods({A(1 * H, 2 * H)});
        // Chosen days are overwritten with the source. Day 0 was not chosen and keeps its own
        // period; the other days stay empty.
        CopyToDays(source, choice, week);
        for (int d = 0; d < kDays; ++d)
            QCOMPARE(Show(week[d]), d == 1 || d == 3 ? Show(source)
                                    : d == 0         ? Show(Periods({A(1 * H, 2 * H)}))
                                                     : QString());
    }

    // The stored arming week: armed periods in and out; damaged values are clamped or dropped.
    void defenceRoundTrip()
    {
        DefencePeriod periods[DefenceWeek::kPeriods];
        // Each entry gives begin hour, minute and second, then end hour, minute and second.
        periods[0] = {8, 0, 0, 24, 0, 0};
        periods[1] = {9, 0, 0, 9, 0, 0};    // empty
        periods[2] = {20, 0, 0, 99, 0, 0};  // past the end of the day
        periods[3] = {12, 0, 0, 10, 0, 0};  // inverted
        periods[4] = {-5, 0, 0, 1, 30, 15}; // before the start
        periods[5] = {2000000, 0, 0, 2000001, 0, 0};
        // Position is kept: the empty, inverted and out-of-range entries become free slots where
        // they stand. The 99-hour end is clamped to 24:00 and the -5-hour begin to 00:00.
        const Day day = FromDefence(periods);
        QCOMPARE(Show(day),
                 Show(Periods({A(8 * H, 24 * H), {}, A(20 * H, 24 * H), {}, A(0, 1 * H + 30 * M + 15)})));
        DefencePeriod back[DefenceWeek::kPeriods];
        ToDefence(day, back);
        // An end of 24:00 is written back as hour 24, and seconds survive the round trip.
        QCOMPARE(back[0].nEndHour, 24);
        QCOMPARE(back[4].nEndSec, 15);
        // Free slots are written back as empty entries in the same positions.
        QVERIFY(back[1].IsEmpty() && back[3].IsEmpty() && back[5].IsEmpty());
    }
};

QTEST_GUILESS_MAIN(TstDayPeriods)
#include "tst_day_periods.moc"
