// The weekly arming-time editor offscreen: the day bar under the mouse (clicks, drags, the refusal,
// cursors, bars that cannot take the mouse, painting that leaves the schedule alone) and the day
// dialog run from the week (24:00:00 round trip, begin after end refused, merging, copy to days,
// Cancel).
#include <QCheckBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

#include "BoxAnswerer.h"
#include "CDefTimeSet.h"
#include "CDefenceTimeWidget.h"
#include "CTimeWidget.h"
#include "ModalDriver.h"
#include "SkinFixture.h"
#include "WidgetEvents.h"

namespace {

// A bar 10 + 96 * 5 px wide: cell c starts at x = 10 + 5c.
constexpr int kBarWidth = 490;
int CellX(int cell)
{
    return 10 + 5 * cell;
}

void Mouse(QWidget* w, QEvent::Type type, int x, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF pos(x, w->height() / 2);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                      ? Qt::MouseButtons()
                                      : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

DefencePeriod Period(int bh, int bm, int bs, int eh, int em, int es)
{
    return {bh, bm, bs, eh, em, es};
}

QString Show(const DefencePeriod (&day)[DefenceWeek::kPeriods])
{
    QStringList parts;
    for (const DefencePeriod& p : day)
        if (!p.IsEmpty())
            parts << QStringLiteral("%1:%2:%3-%4:%5:%6")
                         .arg(p.nBeginHour, 2, 10, QLatin1Char('0'))
                         .arg(p.nBeginMin, 2, 10, QLatin1Char('0'))
                         .arg(p.nBeginSec, 2, 10, QLatin1Char('0'))
                         .arg(p.nEndHour, 2, 10, QLatin1Char('0'))
                         .arg(p.nEndMin, 2, 10, QLatin1Char('0'))
                         .arg(p.nEndSec, 2, 10, QLatin1Char('0'));
    return parts.join(' ');
}

template <class T> T* Child(QWidget* parent, const char* name)
{
    auto* child = parent->findChild<T*>(QLatin1String(name));
    if (!child)
        qWarning("no child %s", name);
    return child;
}

void SetSection(QWidget* dialog, int section, const QTime& begin, const QTime& end)
{
    const QByteArray n = QByteArray::number(section);
    Child<QTimeEdit>(dialog, ("m_edbeg" + n).constData())->setTime(begin);
    Child<QTimeEdit>(dialog, ("m_edend" + n).constData())->setTime(end);
}

// Runs the week's dialog for a day; fn works the dialog (it must end it).
void EditWith(CDefenceTimeWidget& week, int day, std::function<void(QWidget*)> fn)
{
    bool ran = false;
    WhenWindow([] { return qobject_cast<CDefTimeSet*>(QApplication::activeModalWidget()); },
               [&](QWidget* dialog) {
                   ran = true;
                   fn(dialog);
               });
    week.EditDay(day);
    QVERIFY(ran);
}

} // namespace

class TstDefenceTime : public QObject {
    Q_OBJECT
private slots:
    void init() { m_skin = std::make_unique<SkinFixture>(1); }
    void cleanup() { m_skin.reset(); }

    // Clicks and drags on a bar write the bound day at once.
    void mouseOnABar()
    {
        DefenceWeek week;
        CTimeWidget bar;
        bar.resize(kBarWidth, 30);
        bar.SetPeriods(&week.day[2]);

        Mouse(&bar, QEvent::MouseButtonPress, CellX(5) + 2);
        Mouse(&bar, QEvent::MouseButtonRelease, CellX(5) + 2);
        QCOMPARE(Show(week.day[2]), QStringLiteral("01:15:00-01:30:00"));
        Mouse(&bar, QEvent::MouseButtonPress, CellX(5) + 2);
        Mouse(&bar, QEvent::MouseButtonRelease, CellX(5) + 2);
        QCOMPARE(Show(week.day[2]), QString());

        // 08:00 dragged to inside cell 48: the cell under the mouse is left out.
        Mouse(&bar, QEvent::MouseButtonPress, CellX(32));
        Mouse(&bar, QEvent::MouseMove, CellX(40));
        Mouse(&bar, QEvent::MouseMove, CellX(48) + 3);
        Mouse(&bar, QEvent::MouseButtonRelease, CellX(48) + 3);
        QCOMPARE(Show(week.day[2]), QStringLiteral("08:00:00-12:00:00"));

        // Other buttons do nothing.
        Mouse(&bar, QEvent::MouseButtonPress, CellX(60), Qt::RightButton);
        Mouse(&bar, QEvent::MouseButtonRelease, CellX(60), Qt::RightButton);
        QCOMPARE(Show(week.day[2]), QStringLiteral("08:00:00-12:00:00"));
        for (int d = 0; d < DefenceWeek::kDays; ++d)
            if (d != 2)
                QCOMPARE(Show(week.day[d]), QString());
    }

    // A seventh period is refused with its message; the day stays as it was.
    void seventhPeriodRefused()
    {
        DefenceWeek week;
        for (int i = 0; i < DefenceWeek::kPeriods; ++i)
            week.day[0][i] = Period(2 * i, 0, 0, 2 * i + 1, 0, 0);
        const QString before = Show(week.day[0]);
        CTimeWidget bar;
        bar.resize(kBarWidth, 30);
        bar.SetPeriods(&week.day[0]);
        BoxAnswerer boxes;
        Mouse(&bar, QEvent::MouseButtonPress, CellX(90));
        Mouse(&bar, QEvent::MouseMove, CellX(80));
        Mouse(&bar, QEvent::MouseButtonRelease, CellX(80));
        QCOMPARE(boxes.texts,
                 QStringList{QStringLiteral("RecordPlan.The Period amount shall not be more than 6!")});
        QCOMPARE(Show(week.day[0]), before);
    }

    // Without a button the cursor tells what a press would do.
    void cursors()
    {
        DefenceWeek week;
        week.day[0][0] = Period(8, 0, 0, 9, 0, 0);
        CTimeWidget bar;
        bar.resize(kBarWidth, 30);
        bar.SetPeriods(&week.day[0]);
        const QString skin = m_skin->Context()->strSkinPath;
        const QImage erase = QPixmap(skin + "/RecordPlan/erase.ico").toImage();
        const QImage draw = QPixmap(skin + "/RecordPlan/draw.png").toImage();
        QVERIFY(!erase.isNull() && !draw.isNull() && erase != draw);

        Mouse(&bar, QEvent::MouseMove, CellX(33));
        QCOMPARE(bar.cursor().pixmap().toImage(), erase);
        QCOMPARE(bar.cursor().hotSpot(), QPoint(erase.width() / 2, erase.height() / 2));
        Mouse(&bar, QEvent::MouseMove, CellX(40));
        QCOMPARE(bar.cursor().pixmap().toImage(), draw);
    }

    // An unbound bar and a bar too narrow for its cells ignore the mouse and paint no periods.
    void barsThatIgnoreTheMouse()
    {
        CTimeWidget unbound;
        unbound.resize(kBarWidth, 30);
        Mouse(&unbound, QEvent::MouseButtonPress, CellX(5));
        Mouse(&unbound, QEvent::MouseMove, CellX(50));
        Mouse(&unbound, QEvent::MouseButtonRelease, CellX(50));
        QVERIFY(!unbound.IsCellSet(CellX(5)));
        QVERIFY(!PaintsSomething(&unbound));

        DefenceWeek week;
        week.day[1][0] = Period(8, 0, 0, 9, 0, 0);
        CTimeWidget narrow;
        narrow.resize(60, 30);
        narrow.SetPeriods(&week.day[1]);
        Mouse(&narrow, QEvent::MouseButtonPress, 20);
        Mouse(&narrow, QEvent::MouseMove, 55);
        Mouse(&narrow, QEvent::MouseButtonRelease, 55);
        QCOMPARE(Show(week.day[1]), QStringLiteral("08:00:00-09:00:00"));
        narrow.grab();
    }

    // Painting only reads the day: a period of 30 seconds is drawn one pixel wide and kept.
    void paintingKeepsShortPeriods()
    {
        DefenceWeek week;
        week.day[0][0] = Period(10, 5, 0, 10, 5, 30);
        CTimeWidget bar;
        bar.resize(kBarWidth, 30);
        bar.SetPeriods(&week.day[0]);
        const QImage image = bar.grab().toImage();
        QCOMPARE(Show(week.day[0]), QStringLiteral("10:05:00-10:05:30"));
        // 10:05 lies at x = 10 + 201; the hour lines are at 210 and 230.
        QVERIFY(image.pixelColor(211, 15) != image.pixelColor(221, 15));
        QCOMPARE(image.pixelColor(212, 15), image.pixelColor(221, 15));
    }

    // Binding merges each day in place; the bars point into the week.
    void bindingMerges()
    {
        DefenceWeek week;
        week.day[4][1] = Period(9, 0, 0, 12, 0, 0);
        week.day[4][3] = Period(8, 0, 0, 10, 0, 0);
        CDefenceTimeWidget editor;
        editor.SetDefenceWeek(&week);
        QCOMPARE(Show(week.day[4]), QStringLiteral("08:00:00-12:00:00"));
        QVERIFY(week.day[4][0].End() == 12 * 3600 && week.day[4][1].IsEmpty());
        QCOMPARE(editor.DayBar(4)->Periods(), &week.day[4]);
        QVERIFY(editor.DayBar(0)->ShowScale() && !editor.DayBar(1)->ShowScale());
        editor.SetDefenceWeek(nullptr);
        QVERIFY(!editor.DayBar(4)->Periods());
        editor.EditDay(4); // unbound: no dialog, nothing to wait for
    }

    // A period ending at 24:00:00 shows as 23:59:59, and OK unchanged stores 24:00:00 again.
    void endOfDayRoundTrip()
    {
        DefenceWeek week;
        week.day[2][0] = Period(20, 0, 0, 24, 0, 0);
        CDefenceTimeWidget editor;
        editor.SetDefenceWeek(&week);
        EditWith(editor, 2, [](QWidget* dialog) {
            QCOMPARE(Child<QTimeEdit>(dialog, "m_edend1")->time(), QTime(23, 59, 59));
            QCOMPARE(Child<QTimeEdit>(dialog, "m_edbeg1")->time(), QTime(20, 0, 0));
            auto* own = Child<QCheckBox>(dialog, "m_cktue");
            QVERIFY(own->isChecked() && !own->isEnabled());
            SetSection(dialog, 2, QTime(6, 0, 0), QTime(7, 58, 59));
            Child<QPushButton>(dialog, "btnOk")->click();
        });
        QCOMPARE(Show(week.day[2]), QStringLiteral("20:00:00-24:00:00 06:00:00-07:58:59"));
    }

    // Begin after end blocks OK with its message, the dialog stays, and Cancel then writes nothing.
    void beginAfterEndRefused()
    {
        DefenceWeek week;
        week.day[1][0] = Period(8, 0, 0, 9, 0, 0);
        CDefenceTimeWidget editor;
        editor.SetDefenceWeek(&week);
        BoxAnswerer boxes;
        EditWith(editor, 1, [&](QWidget* dialog) {
            SetSection(dialog, 1, QTime(15, 0, 0), QTime(14, 0, 0));
            Child<QPushButton>(dialog, "btnOk")->click();
            QCOMPARE(boxes.texts, QStringList{QStringLiteral(
                                      "RecordPlan.The begin time should smaller than the end time")});
            QVERIFY(dialog->isVisible());
            QCOMPARE(Child<QTimeEdit>(dialog, "m_edbeg1")->time(), QTime(15, 0, 0));
            Child<QPushButton>(dialog, "btnCancel")->click();
        });
        QCOMPARE(Show(week.day[1]), QStringLiteral("08:00:00-09:00:00"));
    }

    // Overlapping sections become one period; copy to all writes every chosen day.
    void mergeAndCopyToDays()
    {
        DefenceWeek week;
        week.day[5][0] = Period(1, 0, 0, 2, 0, 0);
        CDefenceTimeWidget editor;
        editor.SetDefenceWeek(&week);
        EditWith(editor, 3, [](QWidget* dialog) {
            SetSection(dialog, 1, QTime(8, 0, 0), QTime(10, 0, 0));
            SetSection(dialog, 2, QTime(9, 0, 0), QTime(12, 0, 0));
            SetSection(dialog, 3, QTime(0, 0, 0), QTime(0, 0, 0));
            auto* all = Child<QCheckBox>(dialog, "m_copyall_checkbox");
            all->click();
            for (const char* box :
                 {"m_ckSun", "m_skMon", "m_cktue", "m_ckwed", "m_cksurs", "m_ckfr", "m_cksat"})
                QVERIFY(Child<QCheckBox>(dialog, box)->isChecked());
            Child<QCheckBox>(dialog, "m_ckfr")->click(); // Friday out again: "all" unchecked
            QVERIFY(!all->isChecked());
            QVERIFY(Child<QCheckBox>(dialog, "m_ckwed")->isChecked());
            Child<QPushButton>(dialog, "btnOk")->click();
        });
        for (int d = 0; d < DefenceWeek::kDays; ++d)
            QCOMPARE(Show(week.day[d]),
                     d == 5 ? QStringLiteral("01:00:00-02:00:00") : QStringLiteral("08:00:00-12:00:00"));
        QVERIFY(week.day[3][1].IsEmpty());
    }

    // The set buttons open the dialog for their own day.
    void setButtonOpensItsDay()
    {
        DefenceWeek week;
        CDefenceTimeWidget editor;
        editor.SetDefenceWeek(&week);
        bool fridayChosen = false;
        WhenWindow([] { return qobject_cast<CDefTimeSet*>(QApplication::activeModalWidget()); },
                   [&](QWidget* dialog) {
                       auto* friday = Child<QCheckBox>(dialog, "m_ckfr");
                       fridayChosen = friday->isChecked() && !friday->isEnabled();
                       Child<QPushButton>(dialog, "btnCancel")->click();
                   });
        Child<QPushButton>(&editor, "btnSetFri")->click();
        QVERIFY(fridayChosen);
    }

private:
    std::unique_ptr<SkinFixture> m_skin;
};

QTEST_MAIN(TstDefenceTime)
#include "tst_defence_time.moc"
