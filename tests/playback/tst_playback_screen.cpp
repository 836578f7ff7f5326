// The Playback tab as the operator uses it, on a real X server against devsim, in the skin
// ZORVIK_TEST_SKIN names (1 dark, 2 light): a new installation whose NVR is entered through the device
// list's add dialog, then the playback page of a launcher tile. Everything starts from the query pane
// and the results dialog as the operator would: a day of channel 1 is searched and the time line shows
// each recorded type's colour at its time; a double click on the line plays the channel by time with
// changing pictures, a second one moves it, it plays at 2x and 1/2 speed, pauses (at once, also while
// the device is slow to answer) and goes on; four channels searched together play in step; a file
// played from the results leaves a snapshot and a local recording from its window, the recording plays
// back, and a file downloaded from the results opens from the download list in a playback window;
// pictures download as JPEG files, each Exported row names its file, and Open on a picture shows it as
// Play does; a device that drops while it plays and downloads is said offline at once, in the pane (in
// letters that fit it) and in the download's row. Screenshots are left beside the test binary
// (playback-*-dark.png, playback-*-light.png) for a look by eye.
#include <QCursor>
#include <QImageReader>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>
#include <cstring>

#include "BoxAnswerer.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CDownloadDialog.h"
#include "CIconButton.h"
#include "CPaneron.h"
#include "CPlayBackWidget.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "CPlaybackStore.h"
#include "CPlaybackToolBar.h"
#include "CPortTable.h"
#include "CRecordIndex.h"
#include "CSeachResultsDialog.h"
#include "CTimerLine.h"
#include "CTimerSlider.h"
#include "CVideoTitleWidget.h"
#include "CVideoWidget.h"
#include "DecodeChannelPool.h"
#include "DefDateTimeEdit.h"
#include "FileChooser.h"
#include "FirstSession.h"
#include "Inner_Msg_ID.h"
#include "LivePanes.h"
#include "PaneMessage.h"
#include "PictureSteps.h"
#include "PlaybackDriving.h"
#include "PlaybackService.h"
#include "PlaybackSession.h"
#include "QMyLabel.h"
#include "SkinShots.h"
#include "TimeLineScale.h"

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kPassword = QStringLiteral("Zorvik-42");
constexpr uint32_t kSeekSlackS = 300;
// How far a play may run ahead of the clock: the decoder shows pictures at most half a second late at
// once (later ones start its pacing afresh), and a busy machine shows and sees a step some tens of
// milliseconds late.
constexpr double kMostCaughtUpMs = 750;
// The seconds of a play that a local recording holds: enough for its playback to be seen changing, and
// its title and tool bar read, before it ends also on a busy machine.
constexpr int kRecordedS = 8;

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

bool IsRed(QRgb p)
{
    return qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90;
}

// The rows of the picture that hold red pixels, as runs of adjacent rows (top, bottom): a text's lines.
QList<std::pair<int, int>> RedLines(const QImage& shot)
{
    QList<std::pair<int, int>> lines;
    for (int y = 0; y < shot.height(); ++y) {
        bool red = false;
        for (int x = 0; x < shot.width() && !red; ++x)
            red = IsRed(shot.pixel(x, y));
        if (!red)
            continue;
        if (!lines.isEmpty() && lines.last().second == y - 1)
            lines.last().second = y;
        else
            lines.append({y, y});
    }
    return lines;
}

// The smallest rectangle that holds every red pixel of the picture.
QRect RedBounds(const QImage& shot)
{
    QRect bounds;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (IsRed(shot.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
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
    VG_Record_Result_Info dayOf0;           // channel 1's recordings of yesterday
    QList<std::pair<int, QRgb>> dayColours; // seconds of yesterday and the colour the line shows there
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
    // Whether the time line shows the searched day's colours (within a bound), leaving its last look in
    // *shot.
    bool LineShowsTheDay(QImage* shot)
    {
        CTimerLine* line = Scale()->line();
        return QTest::qWaitFor(
            [&] {
                *shot = GrabScreenOf(line);
                for (const auto& [second, colour] : std::as_const(dayColours))
                    if (Distance(shot->pixel(LinePoint(second)), colour) > 40)
                        return false;
                return true;
            },
            kScreenWaitMs);
    }
    // Moves the pointer to global and waits until the X server has it there.
    static bool PointerTo(const QPoint& global)
    {
        QCursor::setPos(global);
        return QTest::qWaitFor([&] { return QCursor::pos() == global; }, kScreenWaitMs);
    }
    // The title bar over pane wnd, once shown; empty when it does not show within the wait.
    QString TitleShown(int wnd)
    {
        CVideoTitleWidget* bar = pan()->TitleBar();
        if (!QTest::qWaitFor([&] { return bar->isVisible() && pan()->TitleOwner() == wnd; }, kScreenWaitMs))
            return QString();
        return bar->TitleText();
    }
    // The title bar over the pane, as the mouse brings it in from the time line: its text once shown,
    // else empty.
    QString HoverTitle(int wnd)
    {
        CTimerLine* line = Scale()->line();
        if (!PointerTo(line->mapToGlobal(line->rect().center())))
            return QString();
        QTest::mouseMove(Surface(wnd), QPoint(30, 40));
        QTest::mouseMove(Surface(wnd), QPoint(40, 50));
        return TitleShown(wnd);
    }
    // The files of a folder whose names end in suffix.
    static QStringList FilesEndingIn(const QString& folder, const QString& suffix)
    {
        QStringList out;
        for (const QString& f : FilesUnder(folder))
            if (f.endsWith(suffix))
                out << f;
        return out;
    }
    // The steps of the window's picture time from one after the call to the first one at least spanMs
    // later; empty when they do not come within a bound.
    std::vector<PictureSteps::Step> StepsOver(int wnd, int spanMs)
    {
        PictureSteps steps(DecodeChannelPool::GetInstance()->GetChannel(CPlaybackHandle::kSlotBase + wnd));
        std::vector<PictureSteps::Step> seen;
        const bool spanned = QTest::qWaitFor(
            [&] {
                seen = steps.Steps();
                return seen.size() >= 2 && seen.back().us - seen.front().us >= int64_t(spanMs) * 1000;
            },
            3 * spanMs + kScreenWaitMs);
        return spanned ? seen : std::vector<PictureSteps::Step>();
    }

    // Waits (within a bound) until the window has shown `seconds` more seconds of its play, however
    // slowly a busy machine shows them.
    bool ShowsSecondsMore(int wnd, int seconds)
    {
        PictureSteps steps(DecodeChannelPool::GetInstance()->GetChannel(CPlaybackHandle::kSlotBase + wnd));
        return QTest::qWaitFor(
            [&] {
                const std::vector<PictureSteps::Step> seen = steps.Steps();
                return !seen.empty() && seen.back().second - seen.front().second >= seconds;
            },
            4000 * seconds + kScreenWaitMs);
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
        dayColours.clear();
        for (const VG_Record_File_Info* f : {first, later})
            if (f)
                dayColours.append({secondOf((f->tStart + f->tEnd) / 2),
                                   CPlaybackHandle::TimeBarColor(CPlaybackHandle::TimeBarType(*f))});
        if (secondOf(first->tStart) > 600)
            dayColours.append({secondOf(first->tStart) / 2, qRgb(128, 128, 128)});
        QImage shot;
        const bool ok = LineShowsTheDay(&shot);
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("timeline")));
        QVERIFY2(ok, "the time line does not show the recorded colours");
    }

    void playsByTimeWithChangingPictures()
    {
        Activate(0);
        // The pointer rests on the pane before it has a picture: it brings no enter later.
        QVERIFY(PointerTo(Surface(0)->mapToGlobal(QPoint(20, 30))));
        // A double click on the searched day's line plays the checked channel from there.
        QTest::mouseDClick(Scale()->line(), Qt::LeftButton, {}, LinePoint(12 * 3600));
        QVERIFY2(PanePlays(0), "the pane shows no changing pictures");
        QCOMPARE(pan()->PanesPerPage(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            Position(0) + int(kSeekSlackS) >= int(T(QDateTime(Yesterday(), QTime(12, 0)))), kScreenWaitMs);
        // The pane's title names the device and the channel as the tree does: it shows under the resting
        // pointer once the pictures come, and again when the mouse comes in.
        const QString channel = drive->ChannelItem(0)->text(0);
        QCOMPARE(TitleShown(0), QStringLiteral("Demo NVR:") + channel);
        QCOMPARE(HoverTitle(0), QStringLiteral("Demo NVR:") + channel);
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

    // Each speed keeps its pace: normal shows a second of the recording in a second of the clock, 2x
    // runs faster and 1/2 slower; and at no speed does the play run ahead of the clock by more than
    // the half second by which the decoder shows pictures that came late (a play that caught up on a
    // longer stall would). Each is judged on the pictures shown once the window has its speed, against
    // the steady clock read as they are shown; a machine too busy to decode or to send for a moment
    // makes the play fall behind, which is not judged.
    void playsFasterAndSlower()
    {
        // A failure leaves the window at its normal speed, as found.
        const auto asFound = qScopeGuard([this] {
            for (int step = 0; step < 4 && Wnd(0)->nSpeed != CPlaybackHandle::kNormalSpeed; ++step) {
                const int speed = Wnd(0)->nSpeed;
                QTest::mouseClick(Tool(speed > CPlaybackHandle::kNormalSpeed ? "m_slowBtn" : "m_quickBtn"),
                                  Qt::LeftButton);
                (void)QTest::qWaitFor([&] { return Wnd(0)->nSpeed != speed; }, kScreenWaitMs);
            }
        });
        const std::vector<PictureSteps::Step> normal = StepsOver(0, 4000);
        QTest::mouseClick(Tool("m_quickBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Wnd(0)->nSpeed, 2048, kScreenWaitMs);
        const std::vector<PictureSteps::Step> fast = StepsOver(0, 4000);
        QTest::mouseClick(Tool("m_slowBtn"), Qt::LeftButton);
        QTest::mouseClick(Tool("m_slowBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Wnd(0)->nSpeed, 512, kScreenWaitMs);
        const std::vector<PictureSteps::Step> slow = StepsOver(0, 6000);
        const double paces[] = {PictureSteps::Pace(normal), PictureSteps::Pace(fast),
                                PictureSteps::Pace(slow)};
        const double ahead[] = {PictureSteps::MostAheadMs(normal, 1.0), PictureSteps::MostAheadMs(fast, 2.0),
                                PictureSteps::MostAheadMs(slow, 0.5)};
        const QString seen = QStringLiteral("seconds per second: normal %1, 2x %2, 1/2 %3; most ahead of the "
                                            "clock: %4, %5, %6 ms")
                                 .arg(paces[0])
                                 .arg(paces[1])
                                 .arg(paces[2])
                                 .arg(ahead[0])
                                 .arg(ahead[1])
                                 .arg(ahead[2]);
        qInfo("%s", qPrintable(seen));
        QVERIFY2(paces[0] > 0.85 && paces[0] < 1.15, qPrintable(seen));
        QVERIFY2(paces[1] > paces[0] * 1.4 && paces[2] < paces[0] * 0.8, qPrintable(seen));
        for (double ms : ahead)
            QVERIFY2(ms <= kMostCaughtUpMs, qPrintable(seen));
        QVERIFY(PanePlays(0));
        QTest::mouseClick(Tool("m_quickBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Wnd(0)->nSpeed, 1024, kScreenWaitMs);
    }

    // Pause stills the window at once, also while the device is slow to answer it (busy, it sends
    // nothing and reads no request for a while, then sends on before it reads the pause): from the
    // pause's answer on no picture reaches the window, the pane keeps the picture it paused at and the
    // progress stands; then the window goes on. The pane is read as it paints itself: a title bar or a
    // window over it on the screen is not its picture. A failure leaves the window playing, as found.
    void pausesAndGoesOn()
    {
        const QString nvr = QString::number(session.FleetEntries().first().port);
        QList<PlayControlAnswer> answers;
        const QMetaObject::Connection heard =
            connect(PlaybackService::Instance(), &PlaybackService::sig_playControlled, page,
                    [&answers](const PlayControlAnswer& a) { answers << a; });
        const auto asFound = qScopeGuard([&] {
            QObject::disconnect(heard);
            if (Wnd(0)->nPlayStatus == 2) {
                QTest::mouseClick(Tool("m_playBtn"), Qt::LeftButton);
                (void)QTest::qWaitFor([&] { return Wnd(0)->nPlayStatus == 1; }, kScreenWaitMs);
            }
        });
        const auto pauseAnswer = [&]() -> const PlayControlAnswer* {
            for (const PlayControlAnswer& a : std::as_const(answers))
                if (a.id == MSG_PB_PAUSE && a.window == 0)
                    return &a;
            return nullptr;
        };
        CDecodeChannel* channel = DecodeChannelPool::GetInstance()->GetChannel(CPlaybackHandle::kSlotBase);
        const PictureSteps steps(channel);
        // The device busy: it sends nothing for kSilentMs and reads no request for kAnswerLateMs.
        constexpr int kSilentMs = 1000, kAnswerLateMs = 1500;
        QCOMPARE(session.sim.control(QStringLiteral("hold %1 %2").arg(nvr).arg(kSilentMs)),
                 QStringLiteral("OK"));
        QCOMPARE(session.sim.control(QStringLiteral("stall %1 %2").arg(nvr).arg(kAnswerLateMs)),
                 QStringLiteral("OK"));
        const int64_t askedUs = PictureSteps::NowUs();
        QTest::mouseClick(Tool("m_playBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Wnd(0)->nPlayStatus, 2, kScreenWaitMs);
        QVERIFY(Tool("m_playBtn")->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(pauseAnswer(), kScreenWaitMs);
        const int64_t answeredUs = PictureSteps::NowUs();
        QCOMPARE(pauseAnswer()->result, 0);
        // What the device sent before it read the pause never reached the window.
        const QString unstill = steps.StillBeforeAnswer(askedUs, answeredUs, kAnswerLateMs - kSilentMs);
        QVERIFY2(unstill.isEmpty(), qPrintable(unstill));

        const quint64 pictures = channel->PictureCount();
        const QImage first = Surface(0)->grab().toImage();
        const int at = Position(0);
        QTest::qWait(1500);
        const QImage later = Surface(0)->grab().toImage();
        later.save(Shot(QStringLiteral("paused")));
        QCOMPARE(channel->PictureCount(), pictures);
        QVERIFY2(later == first,
                 qPrintable(QStringLiteral("%1 of the paused pane changed")
                                .arg(ChangedShare(first.convertToFormat(QImage::Format_RGB32),
                                                  later.convertToFormat(QImage::Format_RGB32)))));
        QVERIFY(Position(0) - at <= 1);

        QTest::mouseClick(Tool("m_playBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Wnd(0)->nPlayStatus, 1, kScreenWaitMs);
        QVERIFY(!Tool("m_playBtn")->isChecked());
        QVERIFY(PanePlays(0));
    }

    // The searched day stays on the line when an idle pane is selected and when the play stops: the
    // line never reads as a day without recordings.
    void theSearchedDayStaysOnTheLineAfterAPaneChangeAndStop()
    {
        QCOMPARE(State(0), 2);
        QTest::mouseClick(Tool("m_btn4"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(pan()->PanesPerPage(), 4, kScreenWaitMs);
        Activate(1);
        QCOMPARE(State(1), 0);
        QImage shot;
        bool shown = LineShowsTheDay(&shot);
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("idlepane")));
        QVERIFY2(shown, "an idle pane greys the searched day");
        const auto cursorAtMidnight = [this] {
            short h = -1, m = -1, sec = -1, h2, m2, s2;
            pan()->GetSelectedTime(h, m, sec, h2, m2, s2);
            return h == 0 && m == 0 && sec == 0;
        };
        // The playing pane again: the cursor follows its play.
        Activate(0);
        QTRY_VERIFY_WITH_TIMEOUT(!cursorAtMidnight(), kScreenWaitMs);
        QTest::mouseClick(Tool("m_stopBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(State(0), 0, kScreenWaitMs);
        // The stopped pane's reset has reached the line (its cursor is back at 0:00), and the day stays.
        QTRY_VERIFY_WITH_TIMEOUT(cursorAtMidnight(), kScreenWaitMs);
        shown = LineShowsTheDay(&shot);
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("stopped")));
        QVERIFY2(shown, "Stop greys the searched day");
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

    // The NVR drops while three channels play in step, and takes no login for a while: every pane
    // stops and says the device is not online, and a double click on the searched day says so again
    // and plays nothing. Once the NVR is logged in again, every pane says that it is back and is to be
    // played again; the next search and double click play the three channels in step, and the panes'
    // texts are gone.
    void aDeviceBackFromADropPlaysInStepAgain()
    {
        const QString nvr = QString::number(session.FleetEntries().first().port);
        const QString failure = Translate("toolFuction.The device is not online!");
        const auto text = [this](int wnd) {
            return pan()->GetVideoWidget(wnd)->GetSurfaceLabel()->OverlayText();
        };
        QVERIFY(Pane()->rdoRecord->isChecked());
        QVERIFY2(SearchYesterday({0, 1, 2}), "the search of three channels got no answer");
        drive->PlayInStep(3, 4, 10 * 3600, {});
        QVERIFY(!QTest::currentTestFailed());

        // Busy to every login until taken back, also when this test fails.
        const QString busy = QStringLiteral("fail %1 login 7 100000").arg(nvr);
        QCOMPARE(session.sim.control(busy), QStringLiteral("OK"));
        const auto takeLoginsAgain =
            qScopeGuard([&] { session.sim.control(QStringLiteral("fail %1 login 0").arg(nvr)); });
        QCOMPARE(session.sim.control(QStringLiteral("drop %1").arg(nvr)), QStringLiteral("OK 1"));
        for (int wnd = 0; wnd < 3; ++wnd) {
            QTRY_COMPARE_WITH_TIMEOUT(State(wnd), 0, kScreenWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(text(wnd), failure, kScreenWaitMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!drive->ChannelItem(0), kScreenWaitMs);
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("dropped-instep")));
        {
            BoxAnswerer boxes;
            QTest::mouseDClick(Scale()->line(), Qt::LeftButton, {}, LinePoint(11 * 3600));
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{failure}, kScreenWaitMs);
        }
        for (int wnd = 0; wnd < 3; ++wnd) {
            QCOMPARE(State(wnd), 0);
            QCOMPARE(text(wnd), failure);
        }

        session.sim.control(QStringLiteral("fail %1 login 0").arg(nvr));
        constexpr int kLoggedIn = 2; // the login table's state of a device logged in
        QTRY_COMPARE_WITH_TIMEOUT(CDataManager::GetInstance()->GetDeviceLoginState(dev), kLoggedIn, 90000);
        // The panes no longer say that the device is not online: it is back, and they say to play again.
        const QString back = Translate("PlayBack.The device is online again. Play it again.");
        for (int wnd = 0; wnd < 3; ++wnd)
            QTRY_COMPARE_WITH_TIMEOUT(text(wnd), back, kScreenWaitMs);
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("device-back")));
        QVERIFY2(SearchYesterday({0, 1, 2}), "the search after the NVR came back got no answer");
        drive->PlayInStep(3, 4, 11 * 3600, {});
        QVERIFY(!QTest::currentTestFailed());
        for (int wnd = 0; wnd < 3; ++wnd)
            QTRY_VERIFY_WITH_TIMEOUT(text(wnd).isEmpty(), kScreenWaitMs);
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("back-instep")));
        drive->StopInStep(3);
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
        CPlayBackWidget::SetHooks(hooks);
        SetFileChooser([&](QWidget*, const FileChooserRequest&) { return chosen; });
        const auto noChooser = qScopeGuard([] { SetFileChooser({}); });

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
        QVERIFY2(ShowsSecondsMore(0, kRecordedS), "the play shows no more seconds while it is recorded");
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
        // Stopped with every window, the pane goes back to its idle background, without a title.
        CPlaybackHandle::GetInstance()->StopAll();
        QCOMPARE(State(2), 0);
        QTRY_VERIFY_WITH_TIMEOUT(SaturatedShare(GrabScreenOf(Surface(2))) < 0.03, kScreenWaitMs);
        QVERIFY(pan()->GetVideoWidget(2)->Title().isEmpty());
    }

    // Pictures searched over two channels are pictures: one downloaded is a .jpg beside the recording
    // that started at its second (which stays as it was), the same picture again gets a name of its own,
    // and Play on a picture row fetches it and shows it.
    void aPictureSearchOfSeveralChannelsLeavesAnEarlierRecordingWhole()
    {
        const QString downloads = session.tree->Path(QStringLiteral("downloads"));
        const QStringList before = FilesUnder(downloads);
        QCOMPARE(before.size(), 1); // channel 1's recording of 14:05, downloaded above
        const QByteArray recording = ReadFile(before.first());
        QVERIFY(!recording.isEmpty());
        CDownloadDialog* list = page->DownloadList();
        const int exported = list->ExportedTable()->rowCount();

        Pane()->rdoPicture->click();
        QVERIFY2(SearchYesterday({0, 1}), "the picture search of two channels got no answer");
        QTRY_VERIFY_WITH_TIMEOUT(!page->Results()->ShownEntries().empty(), kScreenWaitMs);
        for (const VG_Record_File_Info& e : page->Results()->ShownEntries())
            QVERIFY2(e.byPicture == 1, e.szFileName);

        for (int n = 1; n <= 2; ++n) {
            QPushButton* down = drive->ResultButton(0, 14, "btnDownload");
            QVERIFY(down);
            down->click();
            QTRY_COMPARE_WITH_TIMEOUT(list->ExportedTable()->rowCount(), exported + n, 60000);
            QTRY_COMPARE_WITH_TIMEOUT(FilesEndingIn(downloads, QStringLiteral(".jpg")).size(), n,
                                      kScreenWaitMs);
            QCOMPARE(FilesUnder(downloads).size(), n + 1);
            QCOMPARE(ReadFile(before.first()), recording);
        }
        const QStringList pictures = FilesEndingIn(downloads, QStringLiteral(".jpg"));
        QVERIFY2(pictures.filter(QStringLiteral("_Demo NVR_1_")).size() == 2, qPrintable(pictures.join(' ')));
        // What the name says: JPEG files any program reads.
        for (const QString& picture : pictures) {
            QCOMPARE(QImageReader(picture).format(), QByteArray("jpeg"));
            QVERIFY2(!QImage(picture).isNull(), qPrintable(picture));
        }
        // The two Exported rows look alike but for the files they saved, which their tool tips name.
        CPortTable* done = list->ExportedTable();
        QStringList named, saved;
        for (int row = exported; row < exported + 2; ++row)
            named << QFileInfo(done->item(row, CDownloadDialog::kColName)->toolTip()).canonicalFilePath();
        for (const QString& picture : pictures)
            saved << QFileInfo(picture).canonicalFilePath();
        named.sort();
        saved.sort();
        QCOMPARE(named, saved);
        // One picture twice: the second copy took the numbered name, and its row tells it.
        QCOMPARE(named.filter(QRegularExpression(QStringLiteral("_1\\.jpg$"))).size(), 1);

        QList<QUrl> opened;
        CPlayBackWidget::Hooks hooks;
        hooks.openUrl = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        hooks.hint = [](const QString&) {};
        CPlayBackWidget::SetHooks(hooks);
        QPushButton* play = drive->ResultButton(0, 15, "btnPlay");
        QVERIFY(play);
        play->click();
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 60000);
        QVERIFY(!QImage(opened.first().toLocalFile()).isNull());
        QCOMPARE(State(0), 0); // a picture plays in no window

        // Open on a finished picture shows it as Play does; no window plays it, the time line stays.
        auto* bar = page->findChild<CPlaybackToolBar*>();
        QVERIFY(bar);
        const int view = bar->viewType();
        const int active = pan()->activeWndNo();
        list->show();
        list->Tabs()->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(list));
        done->scrollToItem(done->item(exported + 1, 0));
        QCoreApplication::processEvents();
        list->RowButton(done, exported + 1, "btnOpen")->click();
        list->Tabs()->setCurrentIndex(0);
        list->hide();
        QCOMPARE(opened.size(), 2);
        QCOMPARE(
            QFileInfo(opened.last().toLocalFile()).canonicalFilePath(),
            QFileInfo(done->item(exported + 1, CDownloadDialog::kColName)->toolTip()).canonicalFilePath());
        QCOMPARE(State(active), 0);
        QCOMPARE(bar->viewType(), view);
        CPlayBackWidget::SetHooks({});
    }

    // Pictures of one channel go through the download list one after another: a finished picture frees
    // the queue for the next.
    void picturesOfOneChannelDownloadOneAfterAnother()
    {
        QVERIFY(Pane()->rdoPicture->isChecked());
        QVERIFY2(SearchYesterday({1}), "the picture search of channel 2 got no answer");
        CDownloadDialog* list = page->DownloadList();
        const int exported = list->ExportedTable()->rowCount();
        for (int hour : {16, 17}) {
            QPushButton* down = drive->ResultButton(1, hour, "btnDownload");
            QVERIFY(down);
            down->click();
        }
        QTRY_COMPARE_WITH_TIMEOUT(list->ExportedTable()->rowCount(), exported + 2, 60000);
        QVERIFY(!list->IsBusy());
        const QStringList pictures =
            FilesEndingIn(session.tree->Path(QStringLiteral("downloads")), QStringLiteral(".jpg"));
        QVERIFY2(pictures.filter(QStringLiteral("_Demo NVR_2_")).size() == 2, qPrintable(pictures.join(' ')));
    }

    // An MP4 recording of the local index (what the record plan writes) plays in the active window from
    // the Local tab, with changing pictures and its name as the pane's title.
    void aLocalMp4RecordingPlaysInItsWindow()
    {
        // An MP4 made as a local recording of a play by file of channel 1.
        Pane()->rdoRecord->click();
        QVERIFY(SearchYesterday({0}));
        Activate(0);
        QPushButton* play = drive->ResultButton(0, 11, "btnPlay");
        QVERIFY(play);
        play->click();
        QVERIFY2(PanePlays(0), "the file play shows no changing pictures");
        const QString records = session.tree->Path(QStringLiteral("records"));
        ctx()->nRecordType = 2;
        QTest::mouseClick(Tool("m_saveBtn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Wnd(0)->bLocalRecord != 0, kScreenWaitMs);
        QVERIFY2(ShowsSecondsMore(0, kRecordedS), "the play shows no more seconds while it is recorded");
        QTest::mouseClick(Tool("m_saveBtn"), Qt::LeftButton);
        ctx()->nRecordType = 1;
        QTRY_VERIFY_WITH_TIMEOUT(Wnd(0)->bLocalRecord == 0, kScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            FilesEndingIn(records, QStringLiteral(".mp4")).size() == 1 &&
                QFileInfo(FilesEndingIn(records, QStringLiteral(".mp4")).first()).size() > 1024,
            kScreenWaitMs);
        const QFileInfo mp4(FilesEndingIn(records, QStringLiteral(".mp4")).first());
        QTest::mouseClick(Tool("m_stopBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(State(0), 0, kScreenWaitMs);

        // Indexed as the record plan indexes its files: a time recording of the channel, today.
        VG_Record_File_Info entry{};
        entry.nDeviceId = dev;
        entry.byChannel = 0;
        entry.byRecordType = 3;
        entry.tEnd = uint32_t(QDateTime::currentSecsSinceEpoch());
        entry.tStart = entry.tEnd - 3;
        entry.nFileSize = int(mp4.size() / 1024);
        const QByteArray path = mp4.filePath().toUtf8();
        std::memcpy(entry.szFileName, path.constData(), size_t(path.size()));
        QVERIFY(CRecordIndex::GetInstance()->AddRecord(entry));

        QList<QUrl> opened;
        CPlayBackWidget::Hooks hooks;
        hooks.openUrl = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        CPlayBackWidget::SetHooks(hooks);
        QTest::mouseClick(page->LocalButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page->DeviceMode(), kScreenWaitMs);
        CPlaybackMenuwnd* local = page->LocalPane();
        QTreeWidgetItem* item = LoginTreeItem(local->Backtree, NodeChannel, dev, 0);
        QVERIFY(item);
        local->Backtree->scrollToItem(item);
        local->Backtree->setCurrentItem(item);
        local->cmbRecordType->setCurrentIndex(local->cmbRecordType->findData(1)); // time records
        QTest::mouseClick(local->btnSearch, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->Results()->ShownEntries().size(), size_t(1), kScreenWaitMs);
        QCOMPARE(int(page->Results()->ShownEntries().front().byLocal), 1);
        QWidget* cell = page->Results()->tableWidget->cellWidget(0, CSeachResultsDialog::kColType);
        QVERIFY(cell);
        cell->findChild<QPushButton*>(QStringLiteral("btnPlay"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(State(0), 3, kScreenWaitMs);
        QVERIFY2(PanePlays(0), "the MP4 shows no changing pictures");
        QVERIFY(opened.isEmpty());
        QCOMPARE(HoverTitle(0), mp4.fileName());
        // The tool bar works the playing window (a late answer to the earlier stop leaves it alone).
        QVERIFY(Tool("m_stopBtn")->isEnabled());
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("localmp4")));

        CPlayBackWidget::SetHooks({});
        QTest::mouseClick(Tool("m_stopBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(State(0), 0, kScreenWaitMs);
        QTest::mouseClick(page->DeviceButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->DeviceMode(), kScreenWaitMs);
    }

    // The Local tab leaves no device's searched day on the tool bar: after a day of channel 1 is
    // searched on the Device tab, the Local tab and its search show the file slider (what a local file
    // plays on), and the day's colours are gone from the screen; the Device tab shows the day again.
    void theLocalTabShowsNoDeviceDay()
    {
        Activate(0);
        QCOMPARE(State(0), 0);
        QVERIFY(SearchYesterday({0}));
        QImage line;
        QVERIFY2(LineShowsTheDay(&line), "the time line does not show the searched day");
        auto* bar = page->findChild<CPlaybackToolBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->viewType(), 1);
        // Where the day's colours stand on the screen.
        QWidget* top = session.window.get();
        QList<std::pair<QPoint, QRgb>> marks;
        for (const auto& [second, colour] : std::as_const(dayColours))
            marks.append({Scale()->line()->mapTo(top, LinePoint(second)), colour});
        QVERIFY(!marks.isEmpty());

        QTest::mouseClick(page->LocalButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page->DeviceMode(), kScreenWaitMs);
        CPlaybackMenuwnd* local = page->LocalPane();
        QTreeWidgetItem* item = LoginTreeItem(local->Backtree, NodeChannel, dev, 0);
        QVERIFY(item);
        local->Backtree->setCurrentItem(item);
        {
            BoxAnswerer boxes; // "There is no record!" when the index holds nothing of the channel today
            QTest::mouseClick(local->btnSearch, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!boxes.texts.isEmpty() || page->Results()->isVisible(), kScreenWaitMs);
        }
        page->Results()->hide();
        QCOMPARE(bar->viewType(), 0);
        int still = 0;
        const bool gone = QTest::qWaitFor(
            [&] {
                const QImage shot = GrabScreen(top);
                still = 0;
                for (const auto& [point, colour] : std::as_const(marks))
                    still += Distance(shot.pixel(point), colour) <= 40;
                return still * 2 < marks.size();
            },
            kScreenWaitMs);
        GrabScreen(top).save(Shot(QStringLiteral("local-tab")));
        QVERIFY2(
            gone,
            qPrintable(QStringLiteral("%1 of %2 places show the device's day").arg(still).arg(marks.size())));

        QTest::mouseClick(page->DeviceButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->DeviceMode(), kScreenWaitMs);
        QCOMPARE(bar->viewType(), 1);
        QVERIFY2(LineShowsTheDay(&line), "the Device tab does not show the searched day again");
    }

    // The NVR drops its link while a pane plays channel 1 by time and a download of channel 2 runs (its
    // data held, so that it cannot end first): the pane stops and says the device went offline, in
    // letters no larger than a pane message's and whole inside the pane, and the download's row fails
    // with the same text, at once rather than after a stall of half a minute. The pane keeps the text
    // until it plays again.
    void aDroppedDeviceIsSaidInThePaneAndTheDownloadRow()
    {
        const QString nvr = QString::number(session.FleetEntries().first().port);
        const QString failure = Translate("toolFuction.The device is not online!");
        QVERIFY(Pane()->rdoRecord->isChecked());
        QVERIFY(SearchYesterday({0}));
        Activate(0);
        QTest::mouseDClick(Scale()->line(), Qt::LeftButton, {}, LinePoint(9 * 3600));
        QVERIFY2(PanePlays(0), "the pane shows no changing pictures");

        // A download of another channel (the list leaves a playing channel alone), its data held.
        QVERIFY(SearchYesterday({1}));
        QCOMPARE(session.sim.control(QStringLiteral("hold %1 60000").arg(nvr)), QStringLiteral("OK"));
        CDownloadDialog* list = page->DownloadList();
        const int row = list->ExportingTable()->rowCount();
        QPushButton* down = drive->ResultButton(1, 13, "btnDownload");
        QVERIFY(down);
        down->click();
        QTRY_VERIFY_WITH_TIMEOUT(list->IsBusy() && list->CurrentRow() == row, kScreenWaitMs);

        // The NVR answers its logins "busy" until the test lets it back: else the retry thread may log it
        // in again before the pane is read (on a busy machine), and the pane says it is back.
        QVERIFY(session.sim.control(QStringLiteral("fail %1 login 7 1000000").arg(nvr)).startsWith("OK"));
        QCOMPARE(session.sim.control(QStringLiteral("drop %1").arg(nvr)), QStringLiteral("OK 1"));
        // Bounded well below the download's 30 s stall and the live page's reconnection rounds.
        constexpr int kToldWithinMs = 10000;
        QMyLabel* surface = pan()->GetVideoWidget(0)->GetSurfaceLabel();
        QTRY_COMPARE_WITH_TIMEOUT(State(0), 0, kToldWithinMs);
        QTRY_COMPARE_WITH_TIMEOUT(surface->OverlayText(), failure, kToldWithinMs);
        QTRY_COMPARE_WITH_TIMEOUT(list->FailureOfRow(row), failure, kToldWithinMs);
        QVERIFY(!list->IsBusy());
        // On the screen: the red text's lines, each no taller than the largest letters a pane message
        // takes, all inside the pane. A busy X server may still show the last picture (whose test
        // pattern has a red bar) for a moment after the text is set: the screen is read until it
        // shows the message, and its last reading is judged.
        QImage pane;
        QList<std::pair<int, int>> lines;
        const auto linesFit = [&] {
            for (const auto& [top, bottom] : std::as_const(lines))
                if (bottom - top + 1 > kPaneMessageMaxPx)
                    return false;
            return true;
        };
        // The last reading is judged below, whether or not the wait saw it fit.
        (void)QTest::qWaitFor(
            [&] {
                pane = GrabScreenOf(surface);
                lines = RedLines(pane);
                return !lines.isEmpty() && linesFit() &&
                       pane.rect().adjusted(1, 1, -1, -1).contains(RedBounds(pane));
            },
            kScreenWaitMs);
        pane.save(Shot(QStringLiteral("dropped-pane")));
        QVERIFY2(!lines.isEmpty(), "the pane shows no red text");
        for (const auto& [top, bottom] : std::as_const(lines))
            QVERIFY2(bottom - top + 1 <= kPaneMessageMaxPx,
                     qPrintable(QStringLiteral("a line of %1 px").arg(bottom - top + 1)));
        const QRect red = RedBounds(pane);
        QVERIFY2(pane.rect().adjusted(1, 1, -1, -1).contains(red),
                 qPrintable(QStringLiteral("red text at %1,%2 %3x%4 in a pane of %5x%6")
                                .arg(red.x())
                                .arg(red.y())
                                .arg(red.width())
                                .arg(red.height())
                                .arg(pane.width())
                                .arg(pane.height())));
        GrabScreen(session.window.get()).save(Shot(QStringLiteral("dropped")));
        // For a look by eye: the list as the screen shows it once painted in its skin.
        list->raise();
        const QImage listShot = ShowAndGrab(list, *skin);
        (listShot.isNull() ? GrabScreen(list) : listShot).save(Shot(QStringLiteral("dropped-download")));
        list->hide();

        // Selecting another pane and back resets the idle pane; the failure is still said.
        Activate(1);
        Activate(0);
        QCOMPARE(surface->OverlayText(), failure);
        // Back online, a new play of the window takes the text away.
        QCOMPARE(session.sim.control(QStringLiteral("hold %1 0").arg(nvr)), QStringLiteral("OK"));
        QVERIFY(session.sim.control(QStringLiteral("fail %1 login 0").arg(nvr)).startsWith("OK"));
        constexpr int kLoggedIn = 2; // the login table's state of a device logged in
        QTRY_COMPARE_WITH_TIMEOUT(CDataManager::GetInstance()->GetDeviceLoginState(dev), kLoggedIn, 60000);
        QVERIFY(SearchYesterday({0}));
        Activate(0);
        QTest::mouseDClick(Scale()->line(), Qt::LeftButton, {}, LinePoint(9 * 3600));
        QVERIFY2(PanePlays(0), "the pane plays no more after the device came back");
        QVERIFY(surface->OverlayText().isEmpty());
        QTest::mouseClick(Tool("m_stopBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(State(0), 0, kScreenWaitMs);
    }
};

QTEST_MAIN(TstPlaybackScreen)
#include "tst_playback_screen.moc"
