// The Playback tab as the operator uses it, on a real X server against devsim, in the skin
// ZORVIK_TEST_SKIN names (1 dark, 2 light): a new installation whose NVR is entered through the device
// list's add dialog, then the playback page of a launcher tile. Everything starts from the query pane
// and the results dialog as the operator would: a day of channel 1 is searched and the time line shows
// each recorded type's colour at its time; a double click on the line plays the channel by time with
// changing pictures, a second one moves it, it plays at 2x and 1/2 speed, pauses and goes on; four
// channels searched together play in step; a file played from the results leaves a snapshot and a local
// recording from its window, the recording plays back, and a file downloaded from the results opens
// from the download list in a playback window. Screenshots are left beside the test binary
// (playback-*-dark.png, playback-*-light.png) for a look by eye.
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <cstring>

#include "CDeviceTreeWidget.h"
#include "CDownloadDialog.h"
#include "CIconButton.h"
#include "CPaneron.h"
#include "CPlayBackWidget.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "CPlaybackStore.h"
#include "CPortTable.h"
#include "CSeachResultsDialog.h"
#include "CTimerLine.h"
#include "CTimerSlider.h"
#include "DefDateTimeEdit.h"
#include "FirstSession.h"
#include "LivePanes.h"
#include "PlaybackDriving.h"
#include "PlaybackSession.h"
#include "SkinShots.h"
#include "TimeLineScale.h"

namespace {

const QString kPassword = QStringLiteral("Zorvik-42");
constexpr uint32_t kSeekSlackS = 300;

// The share of strongly coloured pixels (a picture of colour bars; never an idle pane's greys).
double SaturatedShare(const QImage& shot)
{
    int coloured = 0, all = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2, ++all)
            if (QColor(shot.pixel(x, y)).hsvSaturation() > 150)
                ++coloured;
    return all ? double(coloured) / all : 0;
}

uint32_t T(const QDateTime& t)
{
    return uint32_t(t.toSecsSinceEpoch());
}

QDate Yesterday()
{
    return QDate::currentDate().addDays(-1);
}

} // namespace

class TstPlaybackScreen : public QObject {
    Q_OBJECT

    FirstSession session;
    const SkinRow* skin = &kSkins[0];
    CPlayBackWidget* page = nullptr;
    int dev = 0;
    VG_Record_Result_Info dayOf0; // channel 1's recordings of yesterday
    std::unique_ptr<PlaybackDriver> drive;

    CAppContext* ctx() { return CAppContext::GetInstance(); }
    CPaneron* pan() { return page->Paneron(); }
    CPlayWndInfo* Wnd(int n) { return ctx()->GetPlaybackWndState(n); }
    QWidget* Surface(int pane) { return drive->Surface(pane); }
    QToolButton* Tool(const char* name) { return page->findChild<QToolButton*>(QLatin1String(name)); }
    CTimerSlider* Scale() { return drive->Scale(); }
    QString Shot(const QString& name) const
    {
        return ShotPath(QStringLiteral("playback-%1-%2").arg(name, QLatin1String(skin->name)));
    }
    int State(int wnd) { return PlaybackDriver::State(wnd); }
    int Position(int wnd) { return drive->Position(wnd); }
    bool PanePlays(int wnd) { return drive->PanePlays(wnd); }
    void Activate(int wnd) { drive->Activate(wnd); }
    CPlaybackMenuwnd* Pane() { return page->DevicePane(); }
    bool SearchYesterday(const QList<int>& channels) { return drive->SearchDay(channels, Yesterday()); }
    QPoint LinePoint(int second) { return drive->LinePoint(second); }
    // Progress (seconds of the play) over a span of wall time, measured on the window's notices.
    double Rate(int wnd, int ms)
    {
        if (!QTest::qWaitFor([&] { return Position(wnd) != 0; }, kScreenWaitMs))
            return 0;
        const int from = Position(wnd);
        QElapsedTimer t;
        t.start();
        QTest::qWait(ms);
        return (Position(wnd) - from) * 1000.0 / double(t.elapsed());
    }

private slots:
    void initTestCase()
    {
        const int style = FirstSession::SkinFromEnvironment();
        skin = &kSkins[style == 2 ? 1 : 0];
        session.StartToMainWindow(style, 4, kPassword);
        QVERIFY(!QTest::currentTestFailed());
        FatherTabWidget* window = session.window.get();
        window->showMaximized();

        // The NVR through the device list's add dialog.
        session.OpenFromLauncher("Device", false);
        QTRY_VERIFY_WITH_TIMEOUT(
            window->currentWidget()->objectName() == QStringLiteral("CDevicesWidgetClass"), kScreenWaitMs);
        QWidget* devices = window->currentWidget();
        DeviceEntry nvr = session.FleetEntries().first();
        nvr.type = 4;
        AddDevicesThroughDialog(devices->findChild<QAbstractButton*>(QStringLiteral("btnAdd")), {nvr});
        QVERIFY(!QTest::currentTestFailed());
        dev = FirstSession::DeviceIdAt(nvr.address, nvr.port);
        QVERIFY(dev > 0);
        auto* online = devices->findChild<QLabel*>(QStringLiteral("numOnlineCDevices"));
        QTRY_COMPARE_WITH_TIMEOUT(online->text(), QStringLiteral("1"), kScreenWaitMs);

        StorageFolders folders;
        folders.picture = session.tree->Path(QStringLiteral("pictures"));
        folders.handleRecord = session.tree->Path(QStringLiteral("records"));
        folders.remoteRecord = session.tree->Path(QStringLiteral("downloads"));
        ctx()->SetStorageFolders(folders);
        ctx()->nPictureType = 0;
        ctx()->nRecordType = 1;

        session.OpenFromLauncher("Playback", true);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CPlayBackWidget*>(window->currentWidget()), kScreenWaitMs);
        page = qobject_cast<CPlayBackWidget*>(window->currentWidget());
        drive = std::make_unique<PlaybackDriver>(page, dev);
    }
    void cleanupTestCase()
    {
        drive.reset();
        if (page)
            CPlaybackHandle::GetInstance()->StopAll();
        CPlayBackWidget::SetHooks({});
        session.Stop();
    }

    void pageLooksWhole()
    {
        QImage shot;
        QWidget* top = session.window.get();
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (!page->isVisible())
                    return false;
                shot = GrabScreen(top);
                const QImage painted = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const QRect onPage(page->DeviceButton()->mapTo(page, QPoint(0, 0)),
                                   page->DeviceButton()->size());
                return ChangedShare(
                           shot.copy(RectIn(page->DeviceButton(), top)).convertToFormat(QImage::Format_RGB32),
                           painted.copy(onPage)) < 0.05;
            },
            kScreenWaitMs));
        shot.save(Shot(QStringLiteral("page")));
        const QRect device = RectIn(page->DeviceButton(), top);
        const QRect local = RectIn(page->LocalButton(), top);
        // Both tab buttons show their texts, the checked one unlike the unchecked one.
        QVERIFY(PixelsUnlike(shot, device, shot.pixel(device.left() + 2, device.top() + 2), 100) > 15);
        QVERIFY(PixelsUnlike(shot, local, shot.pixel(local.left() + 2, local.top() + 2), 60) > 15);
        QVERIFY(Distance(MeanColour(shot, device), MeanColour(shot, local)) > 6);
        // Nine panes, and the tool bar under them.
        QCOMPARE(pan()->PanesPerPage(), 9);
        QVERIFY(Tool("m_playBtn") && Tool("m_playBtn")->isVisible());
        const QList<QWidget*> parts{page->DeviceButton(), page->LocalButton(), pan()};
        const QString fault = LayoutFault(top, parts);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void aQueriedDayShowsItsTypesOnTheTimeLine()
    {
        QVERIFY2(SearchYesterday({0}), "the search of channel 1 got no answer");
        QTRY_VERIFY_WITH_TIMEOUT(page->QueryDevice() == dev, kScreenWaitMs);
        QVERIFY(CPlaybackStore::GetInstance()->GetQueryResult(Pane()->CurrentQueryNumber(), &dayOf0) == 0);
        QVERIFY(dayOf0.files.size() > 20);
        // The results dialog lists the day's files, and opens on its button.
        QTRY_COMPARE_WITH_TIMEOUT(page->Results()->ShownEntries().size(), dayOf0.files.size(), kScreenWaitMs);
        QTest::mouseClick(Pane()->btnSearchResults, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->Results()->isVisible(), kScreenWaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(page->Results()));
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("results")));
        page->Results()->hide();

        // The line shows each file's type colour at the file's middle, and grey where nothing was
        // recorded (before the first file of the day).
        const VG_Record_File_Info* first = nullptr;
        const VG_Record_File_Info* later = nullptr;
        for (const VG_Record_File_Info& f : dayOf0.files)
            if (QDateTime::fromSecsSinceEpoch(f.tStart).date() == Yesterday()) {
                if (!first)
                    first = &f;
                else if (CPlaybackHandle::TimeBarType(f) != CPlaybackHandle::TimeBarType(*first))
                    later = &f;
            }
        QVERIFY(first);
        const auto secondOf = [](uint32_t t) {
            return QDateTime::fromSecsSinceEpoch(t).time().msecsSinceStartOfDay() / 1000;
        };
        QList<std::pair<int, QRgb>> expected;
        for (const VG_Record_File_Info* f : {first, later})
            if (f)
                expected.append({secondOf((f->tStart + f->tEnd) / 2),
                                 CPlaybackHandle::TimeBarColor(CPlaybackHandle::TimeBarType(*f))});
        if (secondOf(first->tStart) > 600)
            expected.append({secondOf(first->tStart) / 2, qRgb(128, 128, 128)});
        CTimerLine* line = Scale()->line();
        QImage shot;
        const auto matches = [&] {
            shot = GrabScreenOf(line);
            for (const auto& [second, colour] : std::as_const(expected))
                if (Distance(shot.pixel(LinePoint(second)), colour) > 40)
                    return false;
            return true;
        };
        const bool ok = QTest::qWaitFor(matches, kScreenWaitMs);
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("timeline")));
        QVERIFY2(ok, "the time line does not show the recorded colours");
    }

    void playsByTimeWithChangingPictures()
    {
        Activate(0);
        // A double click on the searched day's line plays the checked channel from there.
        QTest::mouseDClick(Scale()->line(), Qt::LeftButton, {}, LinePoint(12 * 3600));
        QVERIFY2(PanePlays(0), "the pane shows no changing pictures");
        QCOMPARE(pan()->PanesPerPage(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            Position(0) + int(kSeekSlackS) >= int(T(QDateTime(Yesterday(), QTime(12, 0)))), kScreenWaitMs);
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("bytime")));
    }

    void aDoubleClickOnTheTimeLineSeeks()
    {
        const int target = 15 * 3600;
        QTest::mouseDClick(Scale()->line(), Qt::LeftButton, {}, LinePoint(target));
        // The play goes on from there: its progress and the cursor are at 15:00 (a pixel of the line
        // is a minute or two of the day) and move on.
        const uint32_t at = T(QDateTime(Yesterday(), QTime(15, 0)));
        const auto nearTarget = [&](uint32_t t) { return t + kSeekSlackS >= at && t < at + kSeekSlackS; };
        QTRY_VERIFY_WITH_TIMEOUT(nearTarget(uint32_t(Position(0))), kScreenWaitMs);
        const int seen = Position(0);
        QTRY_VERIFY_WITH_TIMEOUT(Position(0) > seen, kScreenWaitMs);
        short h = 0, m = 0, s = 0, h2, m2, s2;
        pan()->GetSelectedTime(h, m, s, h2, m2, s2);
        QVERIFY(nearTarget(T(QDateTime(Yesterday(), QTime(h, m, s)))));
        QVERIFY(PanePlays(0));
    }

    void playsFasterAndSlower()
    {
        const double normal = Rate(0, 3000);
        QTest::mouseClick(Tool("m_quickBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Wnd(0)->nSpeed, 2048, kScreenWaitMs);
        QTest::qWait(1000);
        const double fast = Rate(0, 4000);
        QTest::mouseClick(Tool("m_slowBtn"), Qt::LeftButton);
        QTest::mouseClick(Tool("m_slowBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Wnd(0)->nSpeed, 512, kScreenWaitMs);
        QTest::qWait(1500);
        const double slow = Rate(0, 4000);
        QVERIFY2(fast > normal * 1.4 && slow < normal * 0.8,
                 qPrintable(QStringLiteral("seconds per second: normal %1, 2x %2, 1/2 %3")
                                .arg(normal)
                                .arg(fast)
                                .arg(slow)));
        QVERIFY(PanePlays(0));
        QTest::mouseClick(Tool("m_quickBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Wnd(0)->nSpeed, 1024, kScreenWaitMs);
    }

    void pausesAndGoesOn()
    {
        QTest::mouseClick(Tool("m_playBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Wnd(0)->nPlayStatus, 2, kScreenWaitMs);
        QVERIFY(Tool("m_playBtn")->isChecked());
        QTest::qWait(1500);
        const QImage first = GrabScreenOf(Surface(0));
        const int at = Position(0);
        QTest::qWait(1500);
        // Still (the load popup's figures may change over a corner of the pane).
        QVERIFY(ChangedShare(first, GrabScreenOf(Surface(0))) < 0.005);
        QVERIFY(Position(0) - at <= 1);
        QTest::mouseClick(Tool("m_playBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Wnd(0)->nPlayStatus, 1, kScreenWaitMs);
        QVERIFY(!Tool("m_playBtn")->isChecked());
        QVERIFY(PanePlays(0));
    }

    void fourChannelsPlayInStep()
    {
        QTest::mouseClick(Tool("m_stopBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(State(0), 0, kScreenWaitMs);
        QVERIFY2(SearchYesterday({0, 1, 2, 3}), "the search of four channels got no answer");
        // In step: four panes of changing pictures whose positions lie within two seconds of each other.
        drive->PlayInStep(4, 4, 10 * 3600,
                          [this] { GrabScreen(session.window.get()).save(Shot(QStringLiteral("instep"))); });
        QVERIFY(!QTest::currentTestFailed());
        // Stop stops all four.
        drive->StopInStep(4);
    }

    void snapshotAndRecordingFromAPlayByFile()
    {
        Activate(0);
        // Channel 1 searched again: a row's Play button in the results plays its file.
        QVERIFY(SearchYesterday({0}));
        QPushButton* play = drive->ResultButton(0, 9, "btnPlay");
        QVERIFY(play);
        play->click();
        QVERIFY2(PanePlays(0), "the file play shows no changing pictures");

        QStringList hints;
        CPlayBackWidget::Hooks hooks;
        hooks.hint = [&](const QString& text) { hints << text; };
        QString chosen;
        hooks.openFile = [&](const QString&, const QString&) { return chosen; };
        CPlayBackWidget::SetHooks(hooks);

        const QString pictures = session.tree->Path(QStringLiteral("pictures"));
        QTest::mouseClick(Tool("m_screenshotBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(FilesUnder(pictures).size(), 1, kScreenWaitMs);
        const QFileInfo picture(FilesUnder(pictures).first());
        QVERIFY2(picture.fileName().startsWith(QStringLiteral("Demo NVR_1_0CapTime_")),
                 qPrintable(picture.fileName()));
        QTRY_VERIFY_WITH_TIMEOUT(!QImage(picture.filePath()).isNull(), kScreenWaitMs);
        QCOMPARE(hints, QStringList{QStringLiteral("Save Picture Successful!")});

        const QString records = session.tree->Path(QStringLiteral("records"));
        QTest::mouseClick(Tool("m_saveBtn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Wnd(0)->bLocalRecord != 0, kScreenWaitMs);
        QVERIFY(Tool("m_saveBtn")->isChecked());
        QTest::qWait(3000);
        QTest::mouseClick(Tool("m_saveBtn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Wnd(0)->bLocalRecord == 0, kScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(FilesUnder(records).size() == 1 &&
                                     QFileInfo(FilesUnder(records).first()).size() > 1024,
                                 kScreenWaitMs);
        const QFileInfo recording(FilesUnder(records).first());
        const QRegularExpression named(
            QStringLiteral("^\\d+_Net_Demo NVR_1_0_StartTime_\\d{8}_\\d{6}\\.avi$"));
        QVERIFY2(named.match(recording.fileName()).hasMatch(), qPrintable(recording.fileName()));

        // The recording plays back in a playback window.
        QTest::mouseClick(Tool("m_stopBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(State(0), 0, kScreenWaitMs);
        Activate(1);
        chosen = recording.filePath();
        QTest::mouseClick(Tool("m_openBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(State(1), 3, kScreenWaitMs);
        QVERIFY2(PanePlays(1), "the local recording shows no changing pictures");
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("local")));
        // Stopped, the pane goes back to its idle background: devsim's colour bars are gone.
        QTest::mouseClick(Tool("m_stopBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(State(1), 0, kScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(SaturatedShare(GrabScreenOf(Surface(1))) < 0.03, kScreenWaitMs);
    }

    void aDownloadedFileOpensFromTheDownloadList()
    {
        QTRY_COMPARE_WITH_TIMEOUT(State(1), 0, kScreenWaitMs);
        Activate(2);
        QPushButton* down = drive->ResultButton(0, 14, "btnDownload");
        QVERIFY(down);
        down->click();
        CDownloadDialog* list = page->DownloadList();
        QTRY_COMPARE_WITH_TIMEOUT(list->ExportedTable()->rowCount(), 1, 60000);
        const QString downloads = session.tree->Path(QStringLiteral("downloads"));
        QTRY_VERIFY_WITH_TIMEOUT(!FilesUnder(downloads).isEmpty(), kScreenWaitMs);
        QPushButton* open = list->RowButton(list->ExportedTable(), 0, "btnOpen");
        QVERIFY(open);
        open->click();
        QTRY_COMPARE_WITH_TIMEOUT(State(2), 3, kScreenWaitMs);
        QVERIFY2(PanePlays(2), "the downloaded file shows no changing pictures");
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("download")));
        CPlaybackHandle::GetInstance()->StopAll();
    }
};

QTEST_MAIN(TstPlaybackScreen)
#include "tst_playback_screen.moc"
