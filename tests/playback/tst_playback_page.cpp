// The playback page offscreen against the request entry's fake (no devices answer; the decode channels
// have no decoder): its form and tabs, the registration as the logic layer's page, query answers on the
// time line and in messages, play by time of one and of several channels, progress and end notices,
// seek answers, the window buttons (split, pause, speed, stop in step, open file), a deleted device,
// the pane menu and the names of snapshots and recordings.
#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <cstring>
#include <memory>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDownloadDialog.h"
#include "CIconButton.h"
#include "CPaneron.h"
#include "CPlayBackWidget.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"
#include "DataNotifier.h"
#include "LogicFakes.h"
#include "LogicMessages.h"
#include "LogicTestData.h"
#include "PlaybackService.h"
#include "PlaybackSession.h"
#include "SkinFixture.h"

namespace {

CPlayWndInfo* Wnd(int n)
{
    return CAppContext::GetInstance()->GetPlaybackWndState(n);
}

int SecondOfDay(uint32_t t)
{
    return QDateTime::fromSecsSinceEpoch(t).time().msecsSinceStartOfDay() / 1000;
}

VG_Record_File_Info Entry(int dev, uint32_t start, uint32_t end, int type, const char* name = "rec.dav")
{
    VG_Record_File_Info e;
    std::memset(&e, 0, sizeof e);
    e.nDeviceId = dev;
    e.tStart = start;
    e.tEnd = end;
    e.byRecordType = uint8_t(type);
    std::strncpy(e.szFileName, name, sizeof e.szFileName - 1);
    return e;
}

} // namespace

class TstPlaybackPage : public QObject {
    Q_OBJECT

    std::unique_ptr<SkinFixture> skin;
    std::unique_ptr<LogicTestData> data;
    std::unique_ptr<FakeRequestEntry> requests;
    std::unique_ptr<CPlayBackWidget> page;
    QTemporaryDir folders;
    QStringList messages;
    QString chosenFile;
    QStringList menuTexts;
    QList<QUrl> opened; // what went to the desktop's handler
    std::function<QAction*(QMenu*)> choose;
    int dev = 0;
    const uint32_t day = uint32_t(QDateTime(QDate(2026, 3, 10), QTime(0, 0)).toSecsSinceEpoch());

    CAppContext* ctx() { return CAppContext::GetInstance(); }
    CPaneron* pan() { return page->Paneron(); }

    void Answer(int queryNo, int result)
    {
        RecordQueryAnswer a;
        a.queryNo = queryNo;
        a.result = result;
        page->OnQueryRecordAck(a);
    }
    void StoreQuery(int queryNo, int channel, bool picture = false)
    {
        VG_Record_Query_Info q;
        std::memset(&q, 0, sizeof q);
        q.byPicture = picture ? 1 : 0;
        q.nDeviceId = dev;
        q.nChannel = channel;
        q.tBegin = day;
        q.tEnd = day + 86399;
        std::strcpy(q.szDeviceAddress, "10.1.2.3");
        CPlaybackStore::GetInstance()->PutQueryCondition(queryNo, &q);
    }
    Time_Play_Info_t TimeRecord(int channel)
    {
        Time_Play_Info_t t;
        t.tSpanBegin = day;
        t.tPlayFrom = day + 3600;
        t.tEnd = day + 86399;
        t.nDevId = dev;
        t.nChannel = channel;
        return t;
    }
    void SetActive(int wnd)
    {
        pan()->SetActiveWnd(wnd);
        page->slot_onActiveWnd(wnd);
    }
    // Window wnd plays remotely by file (the handle's own start).
    int PlayFile(int wnd, int files)
    {
        Series_Play_Info_t request;
        request.nDevId = dev;
        request.nChannel = 0;
        request.nWnd = wnd;
        for (int i = 0; i < files; ++i)
            request.files.push_back(Entry(dev, day + 600 * uint32_t(i), day + 600 * uint32_t(i + 1), 0));
        request.files.front().byLocal = 0;
        CPlaybackHandle::GetInstance()->PlayByFile(&request);
        return request.nPlayNo;
    }
    void Notify(int event, int mode, int playNo, int value)
    {
        PlaybackEventNotice n;
        n.event = event;
        n.mode = mode;
        n.playNo = playNo;
        n.value = value;
        page->OnPlaybackNotify(n);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folders.isValid());
        skin = std::make_unique<SkinFixture>(1, true);
        data = std::make_unique<LogicTestData>();
        dev = LogicTestData::AddDevice("10.1.2.3", 9100);
        {
            CDataManager* mgr = CDataManager::GetInstance();
            DeviceRef d(mgr->GetDevice(dev));
            mgr->Lock();
            std::strcpy(d->szDevName, "Gate");
            d->nTotalChannel = 4;
            d->lLoginHandle = 77; // online: the download list fetches its files
            mgr->Unlock();
        }
        StorageFolders f;
        f.picture = folders.filePath(QStringLiteral("pictures/new"));
        f.handleRecord = folders.filePath(QStringLiteral("records"));
        f.remoteRecord = folders.filePath(QStringLiteral("downloads"));
        ctx()->SetStorageFolders(f);
        requests = std::make_unique<FakeRequestEntry>(true);
        CPlayBackWidget::Hooks hooks;
        hooks.message = [this](const QString& text) {
            messages << text;
            return 1;
        };
        hooks.openFile = [this](const QString&, const QString&) { return chosenFile; };
        hooks.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        hooks.runMenu = [this](QMenu* menu) -> QAction* {
            menuTexts.clear();
            for (QAction* a : menu->actions())
                menuTexts << a->text();
            return choose ? choose(menu) : nullptr;
        };
        CPlayBackWidget::SetHooks(hooks);
        page = std::make_unique<CPlayBackWidget>();
        page->resize(1200, 800);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
    void cleanupTestCase()
    {
        CPlaybackHandle::GetInstance()->StopAll();
        page.reset();
        CPlayBackWidget::SetHooks({});
        CPlaybackHandle::DestroyInstance();
        PlaybackService::DestroyInstance();
        CPlaybackStore::DestroyInstance();
        requests.reset();
        data.reset();
        skin.reset();
    }
    void init()
    {
        CPlaybackHandle::GetInstance()->StopAll();
        QCoreApplication::processEvents();
        requests->Clear();
        messages.clear();
        choose = nullptr;
        SetActive(0);
    }

    void formWindowsAndTabs()
    {
        QCOMPARE(LogicPort<IPlaybackPage>::Get(), static_cast<IPlaybackPage*>(page.get()));
        QCOMPARE(pan()->PaneCount(), 9);
        QCOMPARE(pan()->PanesPerPage(), 9);
        for (int w = 0; w < 9; ++w)
            QCOMPARE(static_cast<void*>(Wnd(w)->pWnd), pan()->GetHWND(w));
        QCOMPARE(page->DeviceButton()->text(), QStringLiteral("Device"));
        QVERIFY(page->DeviceButton()->styleSheet().contains(QStringLiteral("/Playback/checktab.png")));
        QVERIFY(page->LocalButton()->styleSheet().contains(QStringLiteral("/Playback/unchecktab.png")));
        QTest::mouseClick(page->LocalButton(), Qt::LeftButton);
        QVERIFY(!page->DeviceMode());
        QCOMPARE(page->Stack()->currentIndex(), 1);
        QVERIFY(page->LocalButton()->styleSheet().contains(QStringLiteral("/Playback/checktab.png")));
        QVERIFY(page->LocalButton()->styleSheet().contains(QStringLiteral("#ebebeb")));
        QVERIFY(page->DeviceButton()->styleSheet().contains(QStringLiteral("#7e7e7e")));
        QTest::mouseClick(page->DeviceButton(), Qt::LeftButton);
        QVERIFY(page->DeviceMode());
        QCOMPARE(page->Stack()->currentIndex(), 0);
    }

    void queryAnswerPaintsTheDayByRecordType()
    {
        StoreQuery(41, 1);
        VG_Record_Result_Info result;
        result.files = {Entry(dev, day + 3600, day + 4200, 3),
                        Entry(dev, day + 7200, day + 7800, 0, "a[M]b.dav")};
        result.nTotal = 2;
        CPlaybackStore::GetInstance()->PutQueryResult(41, result);
        Answer(41, 0);
        QVERIFY(messages.isEmpty());
        QCOMPARE(page->QueryDevice(), dev);
        QCOMPARE(page->QueryChannel(), 1);
        const uint32_t* c = page->DayColors();
        QCOMPARE(c[SecondOfDay(day + 3600)], CPlaybackHandle::TimeBarColor(3));
        QCOMPARE(c[SecondOfDay(day + 7500)], CPlaybackHandle::TimeBarColor(4));
        QCOMPARE(c[SecondOfDay(day + 5000)], CPlaybackHandle::kTimeBarGrey);
        QCOMPARE(c[SecondOfDay(day + 4200)], CPlaybackHandle::kTimeBarGrey);
    }

    void emptyAndFailedAnswersSayWhichChannel()
    {
        StoreQuery(42, 2);
        CPlaybackStore::GetInstance()->PutQueryResult(42, VG_Record_Result_Info());
        Answer(42, 0);
        QCOMPARE(messages, QStringList{QStringLiteral("10.1.2.3:3No record!")});
        QCOMPARE(page->DayColors()[SecondOfDay(day + 3600)], CPlaybackHandle::kTimeBarGrey);

        messages.clear();
        StoreQuery(43, 0, true);
        CPlaybackStore::GetInstance()->PutQueryResult(43, VG_Record_Result_Info());
        Answer(43, 0);
        QCOMPARE(messages, QStringList{QStringLiteral("10.1.2.3:1No Picture!")});

        messages.clear();
        StoreQuery(44, 3);
        Answer(44, -1);
        QCOMPARE(messages, QStringList{QStringLiteral("10.1.2.3:4Query Failed!")});
        VG_Record_Query_Info gone;
        QCOMPARE(CPlaybackStore::GetInstance()->GetQueryCondition(44, &gone), -1);
    }

    void oneChannelPlaysByTimeInTheActiveWindow()
    {
        SetActive(4);
        page->StartTimePlayback({TimeRecord(1)}, false);
        const std::vector<Inner_Msg_t> opens = requests->Posted(MSG_PB_OPEN);
        QCOMPARE(opens.size(), size_t(1));
        QCOMPARE(int(opens[0].param[1]), int(PLAY_BY_TIME));
        QCOMPARE(Wnd(4)->nState, 2);
        QCOMPARE(Wnd(4)->nChannel, 1);
        QCOMPARE(pan()->PanesPerPage(), 1);
        QVERIFY(!CPlaybackHandle::GetInstance()->IsSynchronousTimePlay());
    }

    void severalChannelsPlayInStepInTheFirstWindows()
    {
        std::vector<Time_Play_Info_t> list;
        for (int ch = 0; ch < 5; ++ch)
            list.push_back(TimeRecord(ch));
        page->StartTimePlayback(list, true);
        QCOMPARE(requests->Posted(MSG_PB_OPEN).size(), size_t(5));
        for (int w = 0; w < 5; ++w) {
            QCOMPARE(Wnd(w)->nState, 2);
            QCOMPARE(Wnd(w)->nChannel, w);
        }
        QCOMPARE(Wnd(5)->nState, 0);
        QCOMPARE(pan()->PanesPerPage(), 6);
        QVERIFY(CPlaybackHandle::GetInstance()->IsSynchronousTimePlay());

        // Pause in step: every playing window pauses.
        requests->Clear();
        page->slot_BtnClicked(2, BTN_PLAY_PAUSE);
        QCOMPARE(requests->Posted(MSG_PB_PAUSE).size(), size_t(5));
        for (int w = 0; w < 5; ++w)
            QCOMPARE(Wnd(w)->nPlayStatus, 2);

        // Stop in step: all windows stop and synchronous play ends.
        requests->Clear();
        page->slot_BtnClicked(2, BTN_STOP);
        QCOMPARE(requests->Posted(MSG_PB_CLOSE).size(), size_t(5));
        for (int w = 0; w < 9; ++w)
            QCOMPARE(Wnd(w)->nState, 0);
        QVERIFY(!CPlaybackHandle::GetInstance()->IsSynchronousTimePlay());
    }

    void timeProgressMovesTheCursorOfTheActiveWindowOnly()
    {
        page->StartTimePlayback({TimeRecord(0)}, false);
        const int playNo = Wnd(0)->nPlayID;
        Wnd(0)->bWaitAnswer = 0;
        Notify(PLAYBACK_EVENT_PROGRESS, PLAY_BY_TIME, playNo, int(day + 5 * 3600 + 62));
        QCoreApplication::processEvents();
        short h = 0, m = 0, s = 0, h2, m2, s2;
        pan()->GetSelectedTime(h, m, s, h2, m2, s2);
        QCOMPARE(QTime(h, m, s), QTime(5, 1, 2));

        // Another window is active (an idle one: its cursor went back to the start of the day).
        SetActive(3);
        pan()->GetSelectedTime(h, m, s, h2, m2, s2);
        const QTime before(h, m, s);
        Notify(PLAYBACK_EVENT_PROGRESS, PLAY_BY_TIME, playNo, int(day + 9 * 3600));
        QCoreApplication::processEvents();
        pan()->GetSelectedTime(h, m, s, h2, m2, s2);
        QCOMPARE(QTime(h, m, s), before);

        // The end of the period stops the play.
        requests->Clear();
        Notify(PLAYBACK_EVENT_PROGRESS, PLAY_BY_TIME, playNo, int(day + 86399));
        QCOMPARE(requests->Posted(MSG_PB_CLOSE).size(), size_t(1));
        QCOMPARE(Wnd(0)->nState, 0);
    }

    void theEndOfAFileMovesOnOrStops()
    {
        const int playNo = PlayFile(0, 2);
        requests->Clear();
        Notify(PLAYBACK_EVENT_PROGRESS, PLAY_BY_FILE, playNo, 10000);
        QCOMPARE(requests->Posted(MSG_PB_CLOSE).size(), size_t(1));
        QCOMPARE(requests->Posted(MSG_PB_OPEN).size(), size_t(1)); // the second file
        QCOMPARE(Wnd(0)->nState, 2);

        requests->Clear();
        Notify(PLAYBACK_EVENT_PROGRESS, PLAY_BY_FILE, playNo, 10000);
        QCOMPARE(requests->Posted(MSG_PB_CLOSE).size(), size_t(1));
        QCOMPARE(requests->Posted(MSG_PB_OPEN).size(), size_t(0));
        QCOMPARE(Wnd(0)->nState, 0);

        // A failure stops the window.
        const int again = PlayFile(0, 1);
        requests->Clear();
        Notify(PLAYBACK_EVENT_FAILED, PLAY_BY_FILE, again, 0);
        QCOMPARE(requests->Posted(MSG_PB_CLOSE).size(), size_t(1));
        QCOMPARE(Wnd(0)->nState, 0);
    }

    void aSeekAnswerResetsSpeedAndPlayButton()
    {
        PlayFile(1, 1);
        SetActive(1);
        Wnd(1)->nSpeed = 4096;
        Wnd(1)->nPlayStatus = 2;
        Wnd(1)->bWaitAnswer = 1;
        PlayControlAnswer a;
        a.id = MSG_PB_SEEK;
        a.window = 1;
        a.linked = -1;
        page->OnPlaybackAck(a);
        QCOMPARE(Wnd(1)->nSpeed, 1024);
        QCOMPARE(Wnd(1)->nPlayStatus, 1);
        QCOMPARE(Wnd(1)->bWaitAnswer, uint8_t(0));
        QCOMPARE(Wnd(0)->nSpeed, 1024); // window 0 is not the linked one
    }

    void speedStepsAndLimits()
    {
        PlayFile(0, 1);
        // Without a decoder channel the handle refuses every speed change: nothing is posted or shown.
        page->slot_BtnClicked(0, BTN_FAST);
        QCOMPARE(requests->Posted(MSG_PB_SPEED).size(), size_t(0));
        QCOMPARE(Wnd(0)->nSpeed, 1024);
    }

    void idleWindowsResetAndSplitButtonsChangeThePanes()
    {
        page->slot_BtnClicked(5, BTN_PLAY_PAUSE);
        page->slot_BtnClicked(5, BTN_FAST);
        QVERIFY(requests->Posted().empty());
        const std::pair<Btn_type_EX, int> splits[] = {
            {BTN_SPLIT_1, 1}, {BTN_SPLIT_4, 4}, {BTN_SPLIT_6, 6}, {BTN_SPLIT_8, 8}, {BTN_SPLIT_9, 9}};
        for (const auto& [button, panes] : splits) {
            page->slot_BtnClicked(0, button);
            QCOMPARE(pan()->PanesPerPage(), panes);
        }
        // Zoom works on an idle window too: mode 2, then back to 0.
        page->slot_BtnClicked(6, BTN_ZOOM);
        QCOMPARE(Wnd(6)->nMouseMode, 2);
        page->slot_DbClickWnd(6);
        QCOMPARE(Wnd(6)->nMouseMode, 0);
        page->slot_DbClickWnd(6);
        QCOMPARE(Wnd(6)->nMouseMode, 0);
    }

    void openFileIsRefusedDuringPlayInStep()
    {
        page->StartTimePlayback({TimeRecord(0), TimeRecord(1)}, true);
        chosenFile = folders.filePath(QStringLiteral("x.avi"));
        page->slot_BtnClicked(3, BTN_OPEN_FILE);
        QCoreApplication::processEvents();
        QCOMPARE(messages, QStringList{QStringLiteral("Multiplaying now,please first close multiplay!")});
        messages.clear();
        page->slot_OpenDownFile(chosenFile);
        QCoreApplication::processEvents();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(Wnd(3)->nState, 0);
    }

    void aDeletedDeviceStopsItsWindows()
    {
        PlayFile(2, 1);
        const int other = LogicTestData::AddDevice("10.9.9.9", 9200);
        Series_Play_Info_t request;
        request.nDevId = other;
        request.nWnd = 5;
        request.files.push_back(Entry(other, day, day + 600, 0));
        CPlaybackHandle::GetInstance()->PlayByFile(&request);
        requests->Clear();
        emit DataNotifier::Instance()->sig_DeviceRemoving(dev, 0);
        QCoreApplication::processEvents();
        QCOMPARE(Wnd(2)->nState, 0);
        QCOMPARE(Wnd(5)->nState, 2);
        QCOMPARE(requests->Posted(MSG_PB_CLOSE).size(), size_t(1));
    }

    void paneMenuOffersRegionZoomOnlyOnABusyWindow()
    {
        page->slot_OnRBtnWnd(7);
        QVERIFY(!menuTexts.contains(QStringLiteral("Region enlarge")));
        QVERIFY(menuTexts.contains(QStringLiteral("Full Screen")));
        PlayFile(7, 1);
        SetActive(7);
        choose = [](QMenu* menu) { return menu->actions().first(); };
        page->slot_OnRBtnWnd(7);
        QCOMPARE(menuTexts.first(), QStringLiteral("Region enlarge"));
        QCOMPARE(Wnd(7)->nMouseMode, 2);
        // A ratio of the submenu reaches the active pane.
        choose = [this](QMenu* menu) -> QAction* {
            for (QAction* a : menu->actions())
                if (a->menu())
                    for (QAction* s : a->menu()->actions())
                        if (s->text() == QStringLiteral("16:9"))
                            s->trigger();
            return nullptr;
        };
        page->slot_OnRBtnWnd(7);
        QCOMPARE(int(pan()->getScaseType(7)), int(SCASE_16_9));
    }

    void snapshotAndRecordingNames()
    {
        PlayFile(2, 1);
        QString path;
        QVERIFY(page->MakeFileName(1, 2, path, 0));
        const QString folder = folders.filePath(QStringLiteral("pictures/new"));
        QVERIFY(QDir(folder).exists());
        QCOMPARE(QFileInfo(path).absolutePath(), folder);
        QVERIFY2(QFileInfo(path).fileName().startsWith(QStringLiteral("Gate_1_2CapTime_")), qPrintable(path));
        QVERIFY(path.endsWith(QStringLiteral(".jpg")));

        QVERIFY(page->MakeFileName(2, 2, path, 1));
        QVERIFY2(QFileInfo(path).fileName().startsWith(QStringLiteral("0_Net_Gate_1_2_StartTime_")),
                 qPrintable(path));
        QVERIFY(path.endsWith(QStringLiteral(".avi")));

        // A remote window whose device is gone makes no name.
        Wnd(2)->lDevID = 999;
        QVERIFY(!page->MakeFileName(1, 2, path, 0));
        QVERIFY(!page->MakeFileName(3, 2, path, 0));
    }

    void downloadsReachTheListAndFailOnce()
    {
        auto* item = new DownloadItem;
        item->nDevId = dev;
        item->nChannel = 2;
        item->files.push_back(Entry(dev, day + 600, day + 1200, 0));
        QVERIFY(page->AddDownload(item));
        CDownloadDialog* list = page->DownloadList();
        list->PumpQueue();
        QVERIFY(list->IsBusy());
        const std::vector<Inner_Msg_t> starts = requests->Posted(MSG_PB_OPEN);
        QCOMPARE(starts.size(), size_t(1));
        QCOMPARE(int(starts[0].param[1]), int(DOWNLOAD_BY_FILE));
        const int playNo = int(starts[0].param[0]);

        // Progress of the download moves its row's bar (queued to the list's own thread).
        Notify(PLAYBACK_EVENT_PROGRESS, DOWNLOAD_BY_FILE, playNo, 500);
        QTRY_VERIFY(list->ProgressBarOfRow(0) && list->ProgressBarOfRow(0)->value() > 0);

        // A failure reported by the logic layer fails the row once, with a reason, and stops it.
        requests->Clear();
        Notify(PLAYBACK_EVENT_FAILED, DOWNLOAD_BY_FILE, playNo, 0);
        QCoreApplication::processEvents();
        QVERIFY(!list->FailureOfRow(0).isEmpty());
        QVERIFY(!list->IsBusy());
        QCOMPARE(requests->Posted(MSG_PB_CLOSE).size(), size_t(1));

        // The download button shows the list.
        page->slo_btnDownload_click();
        QVERIFY(list->isVisible());
        list->hide();
    }

    void aDevicePictureIsFetchedToATemporaryFileAndShown()
    {
        Series_Play_Info_t request;
        request.nDevId = dev;
        request.files.push_back(Entry(dev, day + 60, day + 60, 10, "pic.jpg"));
        request.files.front().byPicture = 1;
        requests->Clear();
        opened.clear();
        page->slot_StartFilePlayback(request);
        const std::vector<Inner_Msg_t> starts = requests->Posted(MSG_PB_OPEN);
        QCOMPARE(starts.size(), size_t(1));
        QCOMPARE(int(starts[0].param[1]), int(DOWNLOAD_BY_FILE));
        const QString target = QString::fromUtf8(starts[0].text1);
        QVERIFY2(QFileInfo(target).isAbsolute() && target.startsWith(QDir::tempPath()), qPrintable(target));
        QCOMPARE(Wnd(0)->nState, 0); // a picture plays in no window

        // Complete: the download stops and the picture opens with the desktop's handler.
        Notify(PLAYBACK_EVENT_PROGRESS, DOWNLOAD_BY_FILE, int(starts[0].param[0]), 10000);
        QCOMPARE(requests->Posted(MSG_PB_CLOSE).size(), size_t(1));
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(target)});
    }

    void aLocalIndexEntryPlaysOrOpensWithTheDesktop()
    {
        Series_Play_Info_t request;
        request.files.push_back(Entry(dev, day, day + 600, 0, "/nowhere/clip.mp4"));
        request.files.front().byLocal = 1;
        opened.clear();
        page->slot_StartFilePlayback(request);
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/nowhere/clip.mp4"))});
        // The same name in capitals goes to a playback window (whose decoder cannot open it here).
        std::strcpy(request.files.front().szFileName, "/nowhere/clip.MP4");
        opened.clear();
        page->slot_StartFilePlayback(request);
        QVERIFY(opened.isEmpty());
    }
};

QTEST_MAIN(TstPlaybackPage)
#include "tst_playback_page.moc"
