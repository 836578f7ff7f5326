// One alarm with "Pop the alarm dialog" and "Pop up the E-map" both on, as the alarm handling shows
// them (the live service's two requests, one after the other), on a real X server: the alarm video
// pop-up and the e-map viewer stand side by side within the screen, and the screen shows each of them
// as it draws itself (pixels), the map hiding nothing of the alarm video. Windows that stand apart
// stay where they are at the next alarm. Screenshots beside the binary
// (alarmpopups_<skin>.png).
//
// The skin comes from ZORVIK_TEST_SKIN (2 light, else dark): the main window's page registry lives as
// long as the process, so each skin runs in a process of its own.
#include <QLabel>
#include <QtTest>
#include <memory>

#include "AdminMainWindow.h"
#include "CAlarmVideoDlg.h"
#include "CEMapDlg.h"
#include "FatherTabWidget.h"
#include "LiveService.h"
#include "SkinShots.h"
#include "TestWaits.h"

namespace {

// The share of a window's pixels where the screen differs from the window's own drawing.
double ShareUnlike(QWidget* window)
{
    const QImage screen = GrabScreen(window).convertToFormat(QImage::Format_RGB32);
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (screen.size() != drawn.size())
        return 1.0;
    int unlike = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            unlike += Distance(screen.pixel(x, y), drawn.pixel(x, y)) > 40;
    return double(unlike) / double(screen.width() * screen.height());
}

} // namespace

class TstAlarmPopups : public QObject {
    Q_OBJECT

private slots:
    void sideBySideWithinTheScreen()
    {
        const int style = qEnvironmentVariableIntValue("ZORVIK_TEST_SKIN") == 2 ? 2 : 1;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        LanguageTree tree(style, "English", "[Login]\nFirst=false\n[Basic]\nInit=0\n");
        QVERIFY(DressApplication());
        auto window = AdminMainWindow(tree);
        window->AddHomeTab();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kScreenWaitMs));
        CAlarmVideoDlg* video = window->AlarmVideoDialog();
        CEMapDlg* map = window->EmapDialog();
        QVERIFY(video && map);

        // The header of an alarm, as the pop-up fills it.
        const QList<std::pair<const char*, QString>> header = {
            {"labAlarmStr", QStringLiteral("Demo NVR/1")},
            {"labAlarmType", QStringLiteral("[Motion]")},
            {"labAlarmTime", QStringLiteral("2026-12-14 18:55:45 ")}};
        for (const auto& [name, text] : header) {
            auto* label = video->findChild<QLabel*>(QLatin1String(name));
            QVERIFY(label);
            label->setText(text);
        }

        // The alarm's linkage: the video pop-up first, then the map.
        LiveService::Instance()->showAlarmVideoDlg();
        LiveService::Instance()->ShowEmap();
        QVERIFY(QTest::qWaitForWindowExposed(video, kScreenWaitMs));
        QVERIFY(QTest::qWaitForWindowExposed(map, kScreenWaitMs));
        QTest::qWait(300); // both lay themselves out and paint
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            ShotPath(QStringLiteral("alarmpopups_%1").arg(QLatin1String(style == 2 ? "light" : "dark"))));

        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(!video->frameGeometry().intersects(map->frameGeometry()),
                 "the e-map pop-up lies over the alarm video");
        QVERIFY(screen.contains(video->frameGeometry()));
        QVERIFY(screen.contains(map->frameGeometry()));
        for (const auto& [name, text] : header) {
            auto* label = video->findChild<QLabel*>(QLatin1String(name));
            QVERIFY2(label->width() >= label->sizeHint().width(), name); // the header reads whole
        }
        for (QWidget* popup : {static_cast<QWidget*>(video), static_cast<QWidget*>(map)}) {
            const double unlike = ShareUnlike(popup);
            QVERIFY2(unlike < 0.1, qPrintable(QStringLiteral("%1: %2 of its pixels are not its own")
                                                  .arg(popup->metaObject()->className())
                                                  .arg(unlike)));
        }

        // Apart, as placed or as the operator moved them: the next alarm leaves them where they are.
        const QRect kept = map->geometry();
        video->hide();
        LiveService::Instance()->showAlarmVideoDlg();
        LiveService::Instance()->ShowEmap();
        QVERIFY(QTest::qWaitForWindowExposed(video, kScreenWaitMs));
        QCOMPARE(map->geometry(), kept);
        QVERIFY(!video->frameGeometry().intersects(map->frameGeometry()));
        video->hide();
        map->hide();
    }
};

QTEST_MAIN(TstAlarmPopups)
#include "tst_alarm_popups.moc"
