// The weekly arming-time editor on a real X server (Xvfb) in both skins, bound to a week with
// periods, at its design size and wider: every day label readable, the hour scale over Sunday, the
// periods filled where they lie and nowhere else, the set buttons showing their glyph, nothing cut
// off or overlapping; and its day dialog. Screenshots beside the test binary
// (defencetime_<skin>_<width>.png, deftimeset_<skin>.png) for a look by eye.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

#include "CDefTimeSet.h"
#include "CDefenceTimeWidget.h"
#include "CTimeWidget.h"
#include "SkinFixture.h"
#include "SkinShots.h"

namespace {

DefencePeriod Period(int bh, int bm, int eh, int em)
{
    return {bh, bm, 0, eh, em, 0};
}

// Where the time of day lies on a bar, in the bar's coordinates.
int XOf(const CTimeWidget* bar, int seconds)
{
    const DayPeriods::BarGeometry g = bar->Bar();
    return g.left + int(int64_t(seconds) * g.cells * g.CellWidth() / DayPeriods::kDaySeconds);
}

} // namespace

class TstDefenceTimeSkins : public QObject {
    Q_OBJECT
private slots:
    void week_data()
    {
        QTest::addColumn<int>("skinIndex");
        QTest::addColumn<int>("width");
        for (int s = 0; s < int(std::size(kSkins)); ++s)
            for (int width : {586, 900})
                QTest::addRow("%s_%d", kSkins[s].name, width) << s << width;
    }
    void week()
    {
        QFETCH(int, skinIndex);
        QFETCH(int, width);
        const SkinRow& skin = kSkins[skinIndex];
        SkinFixture fixture(skin.style, true);
        QVERIFY(DressApplication());

        DefenceWeek week;
        week.day[1][0] = Period(8, 0, 12, 0);
        week.day[1][1] = Period(18, 30, 24, 0);
        week.day[3][0] = Period(0, 0, 6, 0);
        week.day[6][0] = Period(12, 0, 13, 0);
        CDefenceTimeWidget editor;
        editor.SetDefenceWeek(&week);
        editor.resize(width, 400);

        QList<QWidget*> controls;
        for (const char* name :
             {"labweek", "labSun", "labMon", "labTues", "labWed", "labThurs", "labFri", "labSatur"})
            controls << editor.findChild<QLabel*>(QLatin1String(name));
        for (int d = 0; d < DefenceWeek::kDays; ++d)
            controls << editor.DayBar(d);
        QList<QPushButton*> buttons = editor.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), DefenceWeek::kDays);
        for (QPushButton* b : buttons)
            controls << b;

        const QColor fill =
            QImage(fixture.Context()->strSkinPath + "/Playback/color_green.png").pixelColor(8, 12);
        const CTimeWidget* monday = editor.DayBar(1);
        auto painted = [&](const QImage& shot) {
            const QRect bar = RectIn(monday, &editor);
            const int y = bar.center().y();
            // Inside 08:00-12:00 the fill, at 15:00 the background of the bar.
            return Distance(shot.pixelColor(bar.x() + XOf(monday, 10 * 3600) + 2, y), fill) < 60 &&
                   Distance(shot.pixelColor(bar.x() + XOf(monday, 15 * 3600) + 2, y), fill) > 120 &&
                   Distance(shot.pixelColor(bar.x() + XOf(monday, 23 * 3600) + 2, y), fill) < 60;
        };
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QImage shot;
        const bool seen = QTest::qWaitFor(
            [&] {
                shot = GrabArea(&editor);
                return painted(shot);
            },
            5000);
        shot.save(ShotPath(QStringLiteral("defencetime_%1_%2").arg(skin.name).arg(width)));
        QVERIFY2(seen, "Monday's periods are not painted where they lie");
        QCOMPARE(LayoutFault(&editor, controls), QString());

        const QRgb background = shot.pixel(3, 3);
        for (QWidget* label : controls.mid(0, 8))
            QVERIFY2(PixelsUnlike(shot, RectIn(label, &editor), background, 150) >= 4,
                     qPrintable(label->objectName()));
        for (QPushButton* b : buttons)
            QVERIFY2(PixelsUnlike(shot, RectIn(b, &editor).adjusted(3, 3, -3, -3), background, 100) >= 4,
                     qPrintable(b->objectName()));
        // The hour numbers stand above Sunday's bar and only there.
        const QRect sunday = RectIn(editor.DayBar(0), &editor);
        const int scaleHeight = 15 + (sunday.height() - 15 + 1) / 2 - 10;
        QVERIFY(PixelsUnlike(shot, QRect(sunday.x(), sunday.y(), sunday.width(), scaleHeight), background,
                             150) >= 40);
        // Sunday's bar below its scale is as high as Monday's.
        QVERIFY(qAbs((sunday.height() - 15) / 2 - RectIn(monday, &editor).height()) <= 2);
        // Tuesday, empty, shows no fill.
        const QRect tuesday = RectIn(editor.DayBar(2), &editor);
        QCOMPARE(PixelsNear(shot, tuesday, fill.rgb(), 40), 0);
    }

    void dialog_data() { AddSkinRows(); }
    void dialog()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        SkinFixture fixture(skin.style, true);
        QVERIFY(DressApplication());
        DefenceWeek week;
        week.day[3][0] = Period(8, 0, 24, 0);
        CDefTimeSet dialog;
        dialog.SetPeriods(week.day[3]);
        dialog.SetDay(3);
        QList<QWidget*> controls;
        for (QWidget* w : dialog.findChildren<QTimeEdit*>())
            controls << w;
        for (QWidget* w : dialog.findChildren<QCheckBox*>())
            controls << w;
        for (QWidget* w : dialog.findChildren<QPushButton*>())
            controls << w;
        const QImage shot = ShowAndGrab(&dialog, skin);
        QVERIFY(!shot.isNull());
        shot.save(ShotPath(QStringLiteral("deftimeset_%1").arg(skin.name)));
        QCOMPARE(LayoutFault(&dialog, controls), QString());
        // The section texts and times are readable on their backgrounds.
        for (QWidget* w : dialog.findChildren<QTimeEdit*>()) {
            const QRect r = RectIn(w, &dialog).adjusted(3, 3, -20, -3);
            QVERIFY2(PixelsUnlike(shot, r, shot.pixel(r.topLeft()), 150) >= 10, qPrintable(w->objectName()));
        }
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
            QVERIFY2(PixelsUnlike(shot, RectIn(box, &dialog), skin.background, 150) >= 10,
                     qPrintable(box->objectName()));
            // The whole day name fits beside the indicator.
            QVERIFY2(box->width() >= box->fontMetrics().horizontalAdvance(box->text()) + 16,
                     qPrintable(box->objectName()));
        }
    }
};

QTEST_MAIN(TstDefenceTimeSkins)
#include "tst_defence_time_skins.moc"
