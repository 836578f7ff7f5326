// The Playback tab as the operator uses it, on a real X server against devsim, in the skin
// ZORVIK_TEST_SKIN names (1 dark, 2 light): a new installation whose NVR is entered through the device
// list's add dialog, then the playback page of a launcher tile. A day of channel 1 is queried and the
// time line shows each recorded type's colour at its time; the channel plays by time with changing
// pictures, moves where the time line is double-clicked, plays at 2x and 1/2 speed, pauses and goes on;
// four channels play in step; a play by file leaves a snapshot and a local recording from its window,
// and the recording plays back in a playback window. Screenshots are left beside the test binary
// (playback-*-dark.png, playback-*-light.png) for a look by eye.
#include <QMap>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <cstring>

#include "CIconButton.h"
#include "CPaneron.h"
#include "CPlayBackWidget.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"
#include "CTimerLine.h"
#include "CTimerSlider.h"
#include "FirstSession.h"
#include "LivePanes.h"
#include "PlaybackService.h"
#include "PlaybackSession.h"
#include "SkinShots.h"
#include "TimeLineScale.h"

namespace {

const QString kPassword = QStringLiteral("Zorvik-42");
constexpr uint32_t kSeekSlackS = 300;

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
    QMap<int, int> positions;     // play number -> last progress value
    QMetaObject::Connection progress;

    CAppContext* ctx() { return CAppContext::GetInstance(); }
    CPaneron* pan() { return page->Paneron(); }
    CPlayWndInfo* Wnd(int n) { return ctx()->GetPlaybackWndState(n); }
    QWidget* Surface(int pane) { return static_cast<QWidget*>(pan()->GetHWND(pane)); }
    QToolButton* Tool(const char* name) { return page->findChild<QToolButton*>(QLatin1String(name)); }
    CTimerSlider* Scale() { return page->findChild<CTimerSlider*>(); }
    QString Shot(const QString& name) const
    {
        return ShotPath(QStringLiteral("playback-%1-%2").arg(name, QLatin1String(skin->name)));
    }
    int State(int wnd)
    {
        const auto lock = CAppContext::LockWndStates();
        return Wnd(wnd)->nState;
    }
    int PlayNo(int wnd)
    {
        const auto lock = CAppContext::LockWndStates();
        return Wnd(wnd)->nPlayID;
    }
    int Position(int wnd) { return positions.value(PlayNo(wnd)); }
    bool PanePlays(int wnd, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (State(wnd) != 0 && ShowsChangingVideo(Surface(wnd)))
                return true;
            QTest::qWait(200);
        }
        return false;
    }
    void Activate(int wnd)
    {
        QTest::mouseClick(Surface(wnd), Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_COMPARE_WITH_TIMEOUT(ctx()->nPlaybackWnd.load(), wnd, kScreenWaitMs);
    }
    Time_Play_Info_t Yesterdays(int channel, const QTime& from)
    {
        Time_Play_Info_t t;
        t.tSpanBegin = T(QDateTime(Yesterday(), QTime(0, 0)));
        t.tPlayFrom = T(QDateTime(Yesterday(), from));
        t.tEnd = T(QDateTime(Yesterday(), QTime(23, 59, 59)));
        t.nDevId = dev;
        t.nChannel = channel;
        return t;
    }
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
    // The x, on the time line, of a second of the day.
    QPoint LinePoint(int second)
    {
        CTimerLine* line = Scale()->line();
        const double x = TimeLineScale::xOf(second, line->width(), 86400);
        return QPoint(int(x), line->height() / 2);
    }

private slots:
    void initTestCase()
    {
        const int style = qEnvironmentVariableIsSet("ZORVIK_TEST_SKIN")
                              ? qEnvironmentVariableIntValue("ZORVIK_TEST_SKIN")
                              : 1;
        skin = &kSkins[style == 2 ? 1 : 0];
        session.Start(style, 4);
        QVERIFY(!QTest::currentTestFailed());
        session.RunWizard(kPassword);
        QVERIFY(!QTest::currentTestFailed());
        session.RunLogin(kPassword);
        QVERIFY(!QTest::currentTestFailed());
        session.ShowMain();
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
        ctx()->SetStorageFolders(folders);
        ctx()->nPictureType = 0;
        ctx()->nRecordType = 1;

        session.OpenFromLauncher("Playback", true);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CPlayBackWidget*>(window->currentWidget()), kScreenWaitMs);
        page = qobject_cast<CPlayBackWidget*>(window->currentWidget());
        progress = connect(PlaybackService::Instance(), &PlaybackService::sig_playbackEvent, this,
                           [this](PlaybackEventNotice n) {
                               if (n.event == PLAYBACK_EVENT_PROGRESS && n.value != PLAYBACK_PROGRESS_END)
                                   positions[n.playNo] = n.value;
                           });
    }
    void cleanupTestCase()
    {
        disconnect(progress);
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
        const int queryNo = ctx()->NextRequestNumber();
        VG_Record_Query_Info q;
        std::memset(&q, 0, sizeof q);
        q.nQueryNo = queryNo;
        q.nDeviceId = dev;
        q.nChannel = 0;
        q.tBegin = T(QDateTime(Yesterday(), QTime(0, 0)));
        q.tEnd = T(QDateTime(Yesterday(), QTime(23, 59, 59)));
        q.nMaxEntries = 320;
        std::strcpy(q.szDeviceAddress, "127.0.0.1");
        CPlaybackStore::GetInstance()->PutQueryCondition(queryNo, &q);
        QCOMPARE(CPlaybackHandle::GetInstance()->QueryRecord(queryNo, false), 0);
        QTRY_VERIFY_WITH_TIMEOUT(page->QueryDevice() == dev, kScreenWaitMs);
        QVERIFY(CPlaybackStore::GetInstance()->GetQueryResult(queryNo, &dayOf0) == 0);
        QVERIFY(dayOf0.files.size() > 20);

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
        page->StartTimePlayback({Yesterdays(0, QTime(12, 0))}, false);
        QVERIFY2(PanePlays(0), "the pane shows no changing pictures");
        QCOMPARE(pan()->PanesPerPage(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(Position(0) >= int(T(QDateTime(Yesterday(), QTime(12, 0)))), kScreenWaitMs);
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
        std::vector<Time_Play_Info_t> list;
        for (int ch = 0; ch < 4; ++ch)
            list.push_back(Yesterdays(ch, QTime(10, 0)));
        page->StartTimePlayback(list, true);
        QCOMPARE(pan()->PanesPerPage(), 4);
        for (int w = 0; w < 4; ++w)
            QVERIFY2(PanePlays(w), qPrintable(QStringLiteral("pane %1 shows no changing pictures").arg(w)));
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("instep")));
        // In step: the four positions lie within two seconds of each other.
        QTest::qWait(2000);
        int low = INT_MAX, high = 0;
        for (int w = 0; w < 4; ++w) {
            low = qMin(low, Position(w));
            high = qMax(high, Position(w));
        }
        QVERIFY2(low > 0 && high - low <= 2,
                 qPrintable(QStringLiteral("positions %1..%2").arg(low).arg(high)));
        // Stop stops all four.
        QTest::mouseClick(Tool("m_stopBtn"), Qt::LeftButton);
        for (int w = 0; w < 4; ++w)
            QTRY_COMPARE_WITH_TIMEOUT(State(w), 0, kScreenWaitMs);
        QVERIFY(!CPlaybackHandle::GetInstance()->IsSynchronousTimePlay());
    }

    void snapshotAndRecordingFromAPlayByFile()
    {
        Activate(0);
        Series_Play_Info_t request;
        request.nDevId = dev;
        request.nChannel = 0;
        for (const VG_Record_File_Info& f : dayOf0.files)
            if (QDateTime::fromSecsSinceEpoch(f.tStart).time().hour() == 9 && request.files.size() < 2)
                request.files.push_back(f);
        QVERIFY(!request.files.empty());
        page->slot_StartFilePlayback(request);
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
        CPlaybackHandle::GetInstance()->StopAll();
    }
};

QTEST_MAIN(TstPlaybackScreen)
#include "tst_playback_screen.moc"
