// The tool bars, the time line, the split chooser and the layout editor on a real X server, in both
// skins: the thumb stands, by its pixels, on the second the position says (also zoomed), and every
// button shows a picture. Screenshots of each are kept in artifacts/ of the test's folder.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include "CMonitorToolBar.h"
#include "CPaneron.h"
#include "CPlaybackSliderWidget.h"
#include "CPlaybackToolBar.h"
#include "CSegmentationDialog.h"
#include "CShapeWidget.h"
#include "CSplitButton.h"
#include "CSplitCustomDialog.h"
#include "CSplitWidget.h"
#include "CTimerLine.h"
#include "CTimerSlider.h"
#include "SkinTree.h"
#include "TestWaits.h"
#include "TimeLineScale.h"

namespace {

// Reads the window back from the screen, so the checks see what the X server shows; RGB32 drops
// alpha, so pixels compare by colour alone.
QImage Grab(QWidget* w)
{
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Saved relative to the current directory; mkpath also succeeds when the folder already exists.
void SaveArtifact(const QImage& image, const QString& name)
{
    QDir().mkpath(QStringLiteral("artifacts"));
    image.save(QStringLiteral("artifacts/%1.png").arg(name));
}

// Every channel must be within 39 of the colour's; alpha is not compared.
bool Near(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 40 && std::abs(qGreen(a) - b.green()) < 40 &&
           std::abs(qBlue(a) - b.blue()) < 40;
}

// The middle of the run of the thumb's colour in row y, or -1.
int ThumbCentre(const QImage& image, int y, QColor colour)
{
    // Only the first and last matching pixels count, so gaps inside the run are ignored; (first +
    // last + 1) / 2 rounds halves up, so a run from 100 to 111 has its middle at 106.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (Near(image.pixel(x, y), colour)) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return first < 0 ? -1 : (first + last + 1) / 2;
}

// Counts distinct pixel values inside rect after clipping it to the image; a single flat colour
// gives 1.
int Colours(const QImage& image, const QRect& rect)
{
    QSet<QRgb> seen;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

// Every visible tool button of w shows more than one colour (a picture, not a blank square).
void CheckButtonsDrawn(QWidget* w, const QImage& image)
{
    for (QToolButton* b : w->findChildren<QToolButton*>()) {
        // Hidden buttons and buttons under 4 pixels wide are skipped.
        if (!b->isVisibleTo(w) || b->width() < 4)
            continue;
        // The button's rectangle in w's coordinates, which match the image only when the image is
        // a grab of w or is cropped to it.
        const QRect r(b->mapTo(w, QPoint(0, 0)), b->size());
        QVERIFY2(Colours(image, r) > 1, qPrintable(b->objectName()));
        // The whole button must also lie inside w.
        QVERIFY2(w->rect().contains(r), qPrintable(b->objectName() + QStringLiteral(" is clipped")));
    }
}

// Indexed by skin number 1 or 2; entry 0 is an invalid colour that no row uses.
const QColor kAccent[3] = {QColor(), QColor("#3d8bfd"), QColor("#0b66e4")}; // the thumb, by style

} // namespace

class TstToolBarsOnScreen : public QObject {
    Q_OBJECT
private slots:
    // Both skins, at the first second, one hour, 12:34:56 (45296) and the last second of the day,
    // each unzoomed and zoomed by three notches.
    void thumbSitsOnItsSecond_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("notches");
        for (int style : {1, 2})
            for (int seconds : {0, 3600, 45296, 86399})
                for (int notches : {0, 3})
                    QTest::addRow("style %d, %d s, %d notches", style, seconds, notches)
                        << style << seconds << notches;
    }
    void thumbSitsOnItsSecond()
    {
        QFETCH(int, style);
        QFETCH(int, seconds);
        QFETCH(int, notches);
        SkinTree tree(style);
        CPlaybackToolBar bar;
        bar.resize(850, CPlaybackToolBar::kHeight);
        bar.move(60, 60);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar, kScreenWaitMs));
        // The zoom and the geometry are read from the scale inside the bar's timer widget.
        CTimerSlider* scale = bar.ui().m_timerTypeWidget->scale();
        // The layout settles only after the bar is shown, so the test waits for the scale's width
        // before computing any position from it.
        QTRY_COMPARE(scale->width(), bar.ui().m_timerTypeWidget->width());
        short h = short(seconds / 3600), m = short(seconds % 3600 / 60), s = short(seconds % 60);
        bar.SetTimerSliderPose(&h, &m, &s);
        if (notches) {
            // Zoom around the thumb, so it stays in view.
            const QPoint at(scale->thumb()->x() + scale->thumb()->width() / 2, 10);
            QWheelEvent e(at, scale->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(scale, &e);
            // Each notch raises the factor by one, so three notches give 4.
            QCOMPARE(scale->zoomFactor(), 1.0 + notches);
        }
        // The expected centre is the exact pixel for the second, rounded to nearest and shifted by
        // where the line starts, then mapped into the bar's coordinates so that it matches the
        // grab.
        const double x = TimeLineScale::xOf(seconds, scale->lineLength(), TimeLineScale::kDaySeconds);
        const int expected = scale->mapTo(&bar, QPoint(scale->lineLeft() + int(std::floor(x + 0.5)), 0)).x();
        // A row 3 pixels above the thumb's bottom edge, still inside the thumb, in bar
        // coordinates.
        const int row = scale->mapTo(&bar, QPoint(0, scale->thumb()->y() + scale->thumb()->height() - 3)).y();
        QImage image;
        // Grabs again until the thumb's centre is within a pixel of the expected one, or until the
        // timeout, because the screen can lag behind the calls above.
        QTRY_VERIFY_WITH_TIMEOUT(
            (image = Grab(&bar), std::abs(ThumbCentre(image, row, kAccent[style]) - expected) <= 1),
            kScreenWaitMs);
        SaveArtifact(image,
                     QStringLiteral("playbackbar_style%1_%2s_zoom%3").arg(style).arg(seconds).arg(notches));
    }

    void everythingIsDrawn_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("dark") << 1;
        QTest::newRow("white") << 2;
    }
    void everythingIsDrawn()
    {
        QFETCH(int, style);
        SkinTree tree(style);
        LibrarySettings::instance()->buildPresets();
        const QString skin = style == 1 ? QStringLiteral("dark") : QStringLiteral("white");

        CPlaybackToolBar playback;
        playback.resize(850, CPlaybackToolBar::kHeight);
        playback.move(20, 20);
        playback.show();
        QVERIFY(QTest::qWaitForWindowExposed(&playback, kScreenWaitMs));
        // A day with nothing recorded except 8:00 to 11:00.
        std::vector<unsigned> day(TimeLineScale::kDaySeconds, TimeLineScale::kNoRecordColour);
        for (int sec = 8 * 3600; sec < 11 * 3600; ++sec)
            day[sec] = 0xff2e9d4a;
        playback.SetTimerPeriod(day.data());
        // 9:30 lies inside the recording.
        short h = 9, m = 30, s = 0;
        playback.SetTimerSliderPose(&h, &m, &s);
        // The recording shows green on the line once the bar has repainted.
        CTimerSlider* scale = playback.ui().m_timerTypeWidget->scale();
        // Nine hours is 9/24 of the line, inside the green hours, taken 5 pixels below the line's
        // top.
        const QPoint nineOClock = scale->mapTo(
            &playback, QPoint(scale->lineLeft() + int(scale->lineLength() * 9 / 24), scale->line()->y() + 5));
        QImage image;
        QTRY_VERIFY_WITH_TIMEOUT(
            (image = Grab(&playback), Near(image.pixel(nineOClock), QColor(0x2e, 0x9d, 0x4a))),
            kScreenWaitMs);
        CheckButtonsDrawn(&playback, image);
        SaveArtifact(image, QStringLiteral("playbackbar_%1").arg(skin));
        // After the view type changes to 2 and progress is set, the green must no longer show at
        // that spot, while the top 50 rows still hold more than two colours.
        playback.ChangePlaybackViewType(2);
        playback.SetProgressValue(420);
        QTRY_VERIFY_WITH_TIMEOUT(
            (image = Grab(&playback), !Near(image.pixel(nineOClock), QColor(0x2e, 0x9d, 0x4a))),
            kScreenWaitMs);
        QVERIFY(Colours(image, QRect(0, 0, 850, 50)) > 2);
        SaveArtifact(image, QStringLiteral("playbackbar_file_%1").arg(skin));
        playback.hide();

        // The live bar over a window background, as the split window shows it.
        QWidget window;
        // A plain background per skin, so the bar's buttons must differ from it.
        window.setStyleSheet(style == 1 ? QStringLiteral("background-color:#2b2d31;")
                                        : QStringLiteral("background-color:#f4f5f7;"));
        window.resize(900, 50);
        window.move(20, 600); // room above for the split chooser
        auto* live = new CMonitorToolBar(&window);
        live->setGeometry(0, 0, 900, 50);
        live->SetShowWndNo(9);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kScreenWaitMs));
        // More than four colours over the window shows that the bar has painted over the flat
        // background.
        QTRY_VERIFY_WITH_TIMEOUT((image = Grab(&window), Colours(image, image.rect()) > 4), kScreenWaitMs);
        CheckButtonsDrawn(live, image);
        SaveArtifact(image, QStringLiteral("livebar_%1").arg(skin));

        CSplitCustomDialog* chooser = live->chooser();
        // Clicking the bar's more button opens the chooser, which is then grabbed and checked as a
        // window of its own.
        live->ui().btmMoreFrame->click();
        QVERIFY(QTest::qWaitForWindowExposed(chooser, kScreenWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT((image = Grab(chooser), Colours(image, image.rect()) > 4), kScreenWaitMs);
        CheckButtonsDrawn(chooser, image);
        SaveArtifact(image, QStringLiteral("chooser_%1").arg(skin));
        chooser->hide();

        // Both bars where the split window puts them.
        for (_WND_TYPE kind : {WND_TYPE_LIVE, WND_TYPE_PLAYBACK}) {
            CPaneron paneron(nullptr, kind, 9);
            paneron.resize(900, 560);
            paneron.move(20, 100);
            paneron.SetShowWndNo(4);
            paneron.show();
            QVERIFY(QTest::qWaitForWindowExposed(&paneron, kScreenWaitMs));
            QWidget* bar = kind == WND_TYPE_LIVE
                               ? static_cast<QWidget*>(paneron.findChild<CMonitorToolBar*>())
                               : paneron.findChild<CPlaybackToolBar*>();
            QVERIFY(bar);
            // The live bar's last row must be the window's last row; the playback bar's bottom is
            // expected one row further, at the height itself.
            QTRY_COMPARE(bar->geometry().bottom(), paneron.height() - (kind == WND_TYPE_LIVE ? 1 : 0));
            QTRY_VERIFY_WITH_TIMEOUT((image = Grab(&paneron), Colours(image, bar->geometry()) > 4),
                                     kScreenWaitMs);
            // Cropping the grab to the bar makes its pixels line up with the bar-relative
            // rectangles that CheckButtonsDrawn computes.
            CheckButtonsDrawn(bar, image.copy(bar->geometry()));
            SaveArtifact(
                image,
                QStringLiteral("paneron_%1_%2").arg(kind == WND_TYPE_LIVE ? "live" : "playback", skin));
        }

        CSegmentationDialog editor;
        editor.move(300, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, kScreenWaitMs));
        editor.tabs()[1]->picture()->click(); // 4 panes: lines through the middle of the grid
        CSplitWidget* grid = editor.splitWidget();
        // Halfway across and a quarter of the way down falls on the vertical line through the
        // middle of the four-pane grid, which must show #a4c746.
        const QPoint middle = grid->mapTo(&editor, QPoint(grid->width() / 2, grid->height() / 4));
        QTRY_VERIFY_WITH_TIMEOUT((image = Grab(&editor), Near(image.pixel(middle), QColor("#a4c746"))),
                                 kScreenWaitMs);
        SaveArtifact(image, QStringLiteral("editor_%1").arg(skin));
    }
};

QTEST_MAIN(TstToolBarsOnScreen)
#include "tst_toolbars_xvfb.moc"
