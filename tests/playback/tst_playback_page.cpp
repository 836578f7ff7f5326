// The playback page offscreen against the request entry's fake (no devices answer; the decode channels
// have no decoder): its form and tabs, the registration as the logic layer's page, query answers on the
// time line and in messages, play by time of one and of several channels, progress and end notices,
// seek answers, the window buttons (split, pause, speed, stop in step, open file), a deleted device,
// the pane menu and the names of snapshots and recordings.
#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <memory>

#include "BoxAnswerer.h"
#include "CAppContext.h"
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
#include "CPortTable.h"
#include "CSeachResultsDialog.h"
#include "ChannelRights.h"
#include "DataNotifier.h"
#include "DefDateTimeEdit.h"
#include "LogicFakes.h"
#include "LogicMessages.h"
#include "LogicTestData.h"
#include "OwnFiles.h"
#include "PageHooksRecorder.h"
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
    PageHooksRecorder recorder;
    QStringList& messages = recorder.messages;
    QString& chosenFile = recorder.chosenFile;
    QStringList menuTexts;
    QList<QUrl>& opened = recorder.opened;      // what went to the desktop's handler
    bool& desktopOpens = recorder.desktopOpens; // whether the desktop has a program for what it is handed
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
    QTreeWidgetItem* ChannelItem(int channel)
    {
        QTreeWidget* tree = page->DevicePane()->Backtree;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, ItemRoleKind).toInt() == NodeChannel &&
                (*it)->data(0, ItemRoleDevice).toInt() == dev &&
                (*it)->data(0, ItemRoleId).toInt() == channel)
                return *it;
        return nullptr;
    }
    // Checks exactly the channels in the Device pane, sets the searched day and presses Search; returns
    // the query numbers of the 402 requests posted by it (the first channel's only: the pane asks for the
    // next when the page hands it a complete answer).
    int Search(QList<int> channels, bool picture = false)
    {
        CPlaybackMenuwnd* pane = page->DevicePane();
        for (int ch = 0; ch < 4; ++ch)
            if (QTreeWidgetItem* item = ChannelItem(ch))
                item->setCheckState(0, Qt::Unchecked);
        for (int ch : channels) {
            QTreeWidgetItem* item = ChannelItem(ch);
            if (!item)
                return 0;
            item->setCheckState(0, Qt::Checked);
        }
        (picture ? pane->rdoPicture : pane->rdoRecord)->click();
        pane->dateTimeEditStart->getDateTime(QDateTime::fromSecsSinceEpoch(day));
        pane->dateTimeEditFinish->getDateTime(QDateTime::fromSecsSinceEpoch(day + 86399));
        const size_t before = requests->Posted(MSG_PB_QUERY_RECORD).size();
        pane->btnSearch->click();
        const std::vector<Inner_Msg_t> posts = requests->Posted(MSG_PB_QUERY_RECORD);
        return posts.size() == before + 1 ? int(posts.back().param[0]) : 0;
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
        ctx()->mapChannelRight = ChannelRights::AllChannels(); // the operator may play back every channel
        requests = std::make_unique<FakeRequestEntry>(true);
        CPlayBackWidget::SetHooks(TestHooks());
        page = std::make_unique<CPlayBackWidget>();
        page->resize(1200, 800);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
    // The page's hooks for every test: messages, the open-file dialog, the desktop and the pane menu
    // answered by the test's members.
    CPlayBackWidget::Hooks TestHooks()
    {
        CPlayBackWidget::Hooks hooks = recorder.Hooks();
        hooks.runMenu = [this](QMenu* menu) -> QAction* {
            menuTexts.clear();
            for (QAction* a : menu->actions())
                menuTexts << a->text();
            return choose ? choose(menu) : nullptr;
        };
        return hooks;
    }
    void cleanupTestCase()
    {
        EndPlaybackPage(&page);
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
        QSignalSpy rows(page.get(), &CPlayBackWidget::sig_ShowDevRecords);
        const int q = Search({1});
        QVERIFY(q != 0);
        VG_Record_Result_Info result;
        result.files = {Entry(dev, day + 3600, day + 4200, 3),
                        Entry(dev, day + 7200, day + 7800, 0, "a[M]b.dav")};
        result.nTotal = 2;
        CPlaybackStore::GetInstance()->PutQueryResult(q, result);
        Answer(q, 0);
        QVERIFY(messages.isEmpty());
        QCOMPARE(page->QueryDevice(), dev);
        QCOMPARE(page->QueryChannel(), 1);
        const uint32_t* c = page->DayColors();
        QCOMPARE(c[SecondOfDay(day + 3600)], CPlaybackHandle::TimeBarColor(3));
        QCOMPARE(c[SecondOfDay(day + 7500)], CPlaybackHandle::TimeBarColor(4));
        QCOMPARE(c[SecondOfDay(day + 5000)], CPlaybackHandle::kTimeBarGrey);
        QCOMPARE(c[SecondOfDay(day + 4200)], CPlaybackHandle::kTimeBarGrey);
        // The results dialog lists the two files; the last answer enables Search again.
        QCOMPARE(rows.count(), 1);
        QTRY_COMPARE(int(page->Results()->ShownEntries().size()), 2);
        QTRY_VERIFY(page->DevicePane()->btnSearch->isEnabled());
    }

    void emptyAndFailedAnswersSayWhichChannel()
    {
        const int empty = Search({2});
        CPlaybackStore::GetInstance()->PutQueryResult(empty, VG_Record_Result_Info());
        Answer(empty, 0);
        QCOMPARE(messages, QStringList{QStringLiteral("10.1.2.3:3No record!")});
        QCOMPARE(page->DayColors()[SecondOfDay(day + 3600)], CPlaybackHandle::kTimeBarGrey);

        messages.clear();
        const int pictures = Search({0}, true);
        CPlaybackStore::GetInstance()->PutQueryResult(pictures, VG_Record_Result_Info());
        Answer(pictures, 0);
        QCOMPARE(messages, QStringList{QStringLiteral("10.1.2.3:1No Picture!")});

        messages.clear();
        const int failed = Search({3});
        Answer(failed, -1);
        QCOMPARE(messages, QStringList{QStringLiteral("10.1.2.3:4Query Failed!")});
        VG_Record_Query_Info gone;
        QCOMPARE(CPlaybackStore::GetInstance()->GetQueryCondition(failed, &gone), -1);
        page->DevicePane()->rdoRecord->click();
    }

    // Several channels are searched one after another: each complete answer asks the Device pane for
    // the next; the first channel's day goes on the time line, another channel's when it is picked.
    void severalChannelsAreSearchedInTurn()
    {
        const int first = Search({0, 2});
        VG_Record_Result_Info a;
        a.files = {Entry(dev, day + 3600, day + 4200, 0)};
        a.nTotal = 1;
        CPlaybackStore::GetInstance()->PutQueryResult(first, a);
        Answer(first, 0);
        std::vector<Inner_Msg_t> posts = requests->Posted(MSG_PB_QUERY_RECORD);
        const int second = int(posts.back().param[0]);
        QVERIFY(second != first);
        VG_Record_Query_Info condition;
        QCOMPARE(CPlaybackStore::GetInstance()->GetQueryCondition(second, &condition), 0);
        QCOMPARE(condition.nChannel, 2);
        QVERIFY(!page->DevicePane()->btnSearch->isEnabled());
        VG_Record_Result_Info b;
        b.files = {Entry(dev, day + 36000, day + 36600, 2)};
        b.nTotal = 1;
        CPlaybackStore::GetInstance()->PutQueryResult(second, b);
        Answer(second, 0);
        QTRY_VERIFY(page->DevicePane()->btnSearch->isEnabled());
        // Only the first channel painted the day.
        QCOMPARE(page->DayColors()[SecondOfDay(day + 3600)], CPlaybackHandle::TimeBarColor(0));
        QCOMPARE(page->DayColors()[SecondOfDay(day + 36000)], CPlaybackHandle::kTimeBarGrey);
        // Picking the second channel's item shows its day.
        page->DevicePane()->slot_itemClick(ChannelItem(2), 0);
        QCOMPARE(page->DayColors()[SecondOfDay(day + 36000)], CPlaybackHandle::TimeBarColor(2));
        QCOMPARE(page->DayColors()[SecondOfDay(day + 3600)], CPlaybackHandle::kTimeBarGrey);
        QCOMPARE(page->QueryChannel(), 2);
    }

    // An answer to a search the operator has moved past is dropped without a word and re-enables Search.
    void aStaleAnswerIsDropped()
    {
        const int old = Search({1});
        page->DevicePane()->EnableSearch(true);
        QCoreApplication::processEvents();
        const int current = Search({3});
        QVERIFY(old != current);
        page->ClearTimeBar();
        VG_Record_Result_Info r;
        r.files = {Entry(dev, day + 3600, day + 4200, 1)};
        r.nTotal = 1;
        CPlaybackStore::GetInstance()->PutQueryResult(old, r);
        Answer(old, 0);
        QVERIFY(messages.isEmpty());
        QCOMPARE(page->DayColors()[SecondOfDay(day + 3600)], CPlaybackHandle::kTimeBarGrey);
        VG_Record_Query_Info gone;
        QCOMPARE(CPlaybackStore::GetInstance()->GetQueryCondition(old, &gone), -1);
        QTRY_VERIFY(page->DevicePane()->btnSearch->isEnabled());
    }

    // A row's Download button in the results dialog queues the file in the download list.
    void aResultRowGoesToTheDownloadList()
    {
        const int q = Search({1});
        VG_Record_Result_Info r;
        r.files = {Entry(dev, day + 3600, day + 4200, 0, "gate-1.dav")};
        r.files[0].byChannel = 1;
        r.nTotal = 1;
        CPlaybackStore::GetInstance()->PutQueryResult(q, r);
        Answer(q, 0);
        QTRY_COMPARE(int(page->Results()->ShownEntries().size()), 1);
        CDownloadDialog* list = page->DownloadList();
        const int before = list->ExportingTable()->rowCount();
        emit page->Results()->sig_DownloadRecord(page->Results()->ShownEntries().front());
        QTRY_COMPARE(list->ExportingTable()->rowCount(), before + 1);
        // The row leaves the list again, so that its start on a later tick of the list's timer does not
        // hold the queue for the download tests below (it may have started already: stopping it asks).
        {
            BoxAnswerer stop({true});
            list->RowButton(list->ExportingTable(), before, "btnDelete")->click();
        }
        QCOMPARE(list->ExportingTable()->rowCount(), before);
        QVERIFY(!list->IsBusy());
        CPlaybackHandle::GetInstance()->StopAll();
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

    // The open-file button asks the program's one file chooser for a recording, from the recordings
    // folder; a cancelled chooser plays nothing and says nothing.
    void openFileAsksTheOneChooser()
    {
        QVERIFY(QDir().mkpath(folders.filePath(QStringLiteral("records"))));
        recorder.asked.clear();
        chosenFile.clear();
        messages.clear();
        page->slot_BtnClicked(4, BTN_OPEN_FILE);
        QCoreApplication::processEvents();
        QCOMPARE(recorder.asked.size(), 1);
        const FileChooserRequest& asked = recorder.asked.first();
        QCOMPARE(asked.kind, FileChooserRequest::OpenFile);
        QCOMPARE(asked.startPath, QDir::cleanPath(folders.filePath(QStringLiteral("records"))));
        QCOMPARE(asked.caption, Translate("PlayBack.Select Files"));
        QCOMPARE(asked.filter, Translate("PlayBack.Records (*.dav *.h264 *.264 *.h265 *.265 *.avi)"));
        QCOMPARE(messages, QStringList());
        QCOMPARE(Wnd(4)->nState, 0);
    }

    void openFileIsRefusedDuringPlayInStep()
    {
        page->StartTimePlayback({TimeRecord(0), TimeRecord(1)}, true);
        chosenFile = folders.filePath(QStringLiteral("x.avi"));
        page->slot_BtnClicked(3, BTN_OPEN_FILE);
        QCoreApplication::processEvents();
        QCOMPARE(messages, QStringList{QStringLiteral("Several channels are playing: close them first!")});
        messages.clear();
        page->slot_OpenDownFile(chosenFile);
        QCoreApplication::processEvents();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(Wnd(3)->nState, 0);
    }

    // A local path travels to the store and the decoder in the request's 256-byte file name field: a
    // path of 255 bytes plays, a longer one is refused with its reason, by the open-file button and the
    // download list's Open alike. Bytes of UTF-8 count, not characters.
    void aLocalPathLongerThanTheNameFieldIsSaid_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("fromDownloads");
        QTest::newRow("255, open file") << 255 << false;
        QTest::newRow("256, open file") << 256 << false;
        QTest::newRow("300, open file") << 300 << false;
        QTest::newRow("255, download list") << 255 << true;
        QTest::newRow("256, download list") << 256 << true;
    }
    void aLocalPathLongerThanTheNameFieldIsSaid()
    {
        QFETCH(int, bytes);
        QFETCH(bool, fromDownloads);
        const QString head = folders.path() + QStringLiteral("/\u5f55"); // three bytes of UTF-8
        const QString tail = QStringLiteral(".avi");
        const int fill = bytes - int(head.toUtf8().size()) - int(tail.toUtf8().size());
        QVERIFY(fill > 0);
        const QString path = head + QString(fill, QLatin1Char('a')) + tail;
        QCOMPARE(int(path.toUtf8().size()), bytes);
        const int before = ctx()->NextRequestNumber();
        if (fromDownloads) {
            page->slot_OpenDownFile(path);
        } else {
            chosenFile = path;
            page->slot_BtnClicked(0, BTN_OPEN_FILE);
        }
        QCoreApplication::processEvents();
        const bool fits = bytes <= 255;
        QCOMPARE(CPlaybackStore::GetInstance()->FindFilePlayInfo(before + 1, nullptr), fits);
        QCOMPARE(messages, fits ? QStringList()
                                : QStringList{QStringLiteral(
                                      "The path of the file is too long to play (255 bytes at most).")});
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

    // A snapshot or a local recording whose folder cannot be made (a file stands where it would go):
    // the operator is told why in the words of the live page, the pane's record toggle stays off,
    // and what blocks the folder is left as it is.
    void aFolderThatCannotBeMadeIsTold_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("hints");
        QTest::addColumn<QStringList>("boxes");
        const QString why = QString::fromLocal8Bit(std::strerror(ENOTDIR));
        QTest::newRow("snapshot")
            << int(BTN_SNAPSHOT)
            << QStringList{QStringLiteral("The snapshot could not be written (%1).").arg(why)}
            << QStringList();
        QTest::newRow("local recording") << int(BTN_LOCAL_RECORD) << QStringList()
                                         << QStringList{QStringLiteral("The directory does not exist!")};
    }
    void aFolderThatCannotBeMadeIsTold()
    {
        QFETCH(int, button);
        QFETCH(QStringList, hints);
        QFETCH(QStringList, boxes);
        PlayFile(2, 1);
        const StorageFolders kept = ctx()->GetStorageFolders();
        QStringList told;
        CPlayBackWidget::Hooks hooks = TestHooks();
        hooks.hint = [&](const QString& text) { told << text; };
        CPlayBackWidget::SetHooks(hooks);
        const auto restore = qScopeGuard([&] {
            ctx()->SetStorageFolders(kept);
            CPlayBackWidget::SetHooks(TestHooks());
        });
        const QString blocker = folders.filePath(QStringLiteral("blocker-%1").arg(button));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        StorageFolders blocked = kept;
        blocked.picture = blocker + QStringLiteral("/pictures");
        blocked.handleRecord = blocker + QStringLiteral("/records");
        ctx()->SetStorageFolders(blocked);

        page->slot_BtnClicked(2, Btn_type_EX(button));
        QCOMPARE(told, hints);
        QCOMPARE(messages, boxes);
        {
            const auto lock = CAppContext::LockWndStates();
            QCOMPARE(ctx()->GetPlaybackWndState(2)->bLocalRecord, 0);
        }
        QVERIFY(QFileInfo(blocker).isFile());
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

        // A failure reported by the logic layer fails the row once, with its reason (here the local file
        // met a full disk: the system's text), and stops it.
        requests->Clear();
        Notify(PLAYBACK_EVENT_FAILED, DOWNLOAD_BY_FILE, playNo, ENOSPC);
        QCoreApplication::processEvents();
        QVERIFY2(list->FailureOfRow(0).contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(list->FailureOfRow(0)));
        QVERIFY(!list->IsBusy());
        QCOMPARE(requests->Posted(MSG_PB_CLOSE).size(), size_t(1));

        // The download button shows the list.
        page->slo_btnDownload_click();
        QVERIFY(list->isVisible());
        list->hide();
    }

    // A picture of the download list reports to the list like any download: complete, its row moves to
    // the Exported tab and the item queued after it starts.
    void aPictureDownloadFreesTheQueueForTheNext()
    {
        CDownloadDialog* list = page->DownloadList();
        for (int minute : {5, 15}) {
            auto* item = new DownloadItem;
            item->nDevId = dev;
            item->nChannel = 1;
            item->files.push_back(Entry(dev, day + minute * 60, day + minute * 60 + 1, 10, "p.jpg"));
            item->files.front().byPicture = 1;
            item->files.front().byChannel = 1;
            QVERIFY(page->AddDownload(item));
        }
        // Every waiting row of the list (earlier ones first) runs to its end, one after another. The end
        // frees the queue at once, while the file is kept off the GUI thread: the next row starts at the
        // pump here, or at the list's own timer meanwhile.
        const int exported = list->ExportedTable()->rowCount();
        QStringList pictures;
        requests->Clear();
        size_t started = 0;
        while (started < 10) {
            list->PumpQueue();
            const std::vector<Inner_Msg_t> starts = requests->Posted(MSG_PB_OPEN);
            if (starts.size() == started)
                break;
            const Inner_Msg_t start = starts[started++];
            const QString target = QString::fromUtf8(start.text1);
            if (target.contains(QStringLiteral(".jpg") + QLatin1String(ownfiles::kSourceMark)))
                pictures << target;
            // The list made the file before asking the device; the device library writes into it.
            const QFileInfo made(target);
            QVERIFY(made.isFile() && !made.isSymLink());
            Notify(PLAYBACK_EVENT_PROGRESS, DOWNLOAD_BY_FILE, int(start.param[0]), 10000);
            QTRY_COMPARE(list->ExportedTable()->rowCount(), exported + int(started));
            QCOMPARE(requests->Posted(MSG_PB_CLOSE).size(), started);
        }
        QVERIFY(!list->IsBusy());
        QCOMPARE(pictures.size(), 2);
        QVERIFY(opened.isEmpty()); // a download is never shown on its own
    }

    // A download row of a channel that a window plays says so; once the window's play has ended (the
    // page resets its pane when the stop is answered) the row says so no more, at once rather than at
    // the list's next tick or at the download's first progress.
    void aDownloadRowStopsSayingItPlaysWithItsWindow()
    {
        CDownloadDialog* list = page->DownloadList();
        list->PumpTimer()->stop();
        PlayFile(3, 1);
        auto* item = new DownloadItem;
        item->nDevId = dev;
        item->nChannel = 0;
        item->files.push_back(Entry(dev, day + 7200, day + 7800, 0, "played.dav"));
        QVERIFY(page->AddDownload(item));
        const int row = list->ExportingTable()->rowCount() - 1;
        list->PumpQueue();
        QVERIFY(!list->BarShown(row));
        QCOMPARE(list->ExportingTable()->item(row, CDownloadDialog::kColStatus)->text(),
                 QStringLiteral("It is playing and cannot be downloaded"));

        CPlaybackHandle::GetInstance()->StopWindow(3);
        page->ResetWndBtnStatus(3); // as the answer to the stop does (no module answers here)
        QVERIFY(list->BarShown(row));
        QVERIFY(!list->ExportingTable()->item(row, CDownloadDialog::kColStatus));

        list->RowButton(list->ExportingTable(), row, "btnDelete")->click(); // waiting: no question
        QTRY_COMPARE(list->ExportingTable()->rowCount(), row);
        list->PumpTimer()->start();
    }

    void aDevicePictureIsFetchedToATemporaryFileAndShown()
    {
        Series_Play_Info_t request;
        request.nDevId = dev;
        request.files.push_back(Entry(dev, day + 60, day + 60, 10, "pic.jpg"));
        request.files.front().byPicture = 1;
        request.byOpenAfterDownload = 1; // as the results dialog asks for a picture
        request.byFlag = 1;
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

    // A local picture opens with the desktop's handler; a local recording, MP4 or not, goes to the
    // active playback window (whose decoder cannot open these names here).
    void aLocalIndexEntryPlaysOrOpensWithTheDesktop_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("picture");
        QTest::newRow("picture") << "/nowhere/p.jpg" << true;
        QTest::newRow("mp4") << "/nowhere/clip.mp4" << false;
        QTest::newRow("MP4") << "/nowhere/clip.MP4" << false;
        QTest::newRow("avi") << "/nowhere/clip.avi" << false;
    }
    void aLocalIndexEntryPlaysOrOpensWithTheDesktop()
    {
        QFETCH(QString, file);
        QFETCH(bool, picture);
        Series_Play_Info_t request;
        request.files.push_back(Entry(dev, day, day + 600, 0, file.toUtf8().constData()));
        request.files.front().byLocal = 1;
        request.files.front().byPicture = picture ? 1 : 0;
        const int before = ctx()->NextRequestNumber();
        opened.clear();
        page->slot_StartFilePlayback(request);
        QCOMPARE(opened, picture ? QList<QUrl>{QUrl::fromLocalFile(file)} : QList<QUrl>{});
        // A play of the window drew a new play number and stored the request.
        Series_Play_Info_t stored;
        QCOMPARE(CPlaybackStore::GetInstance()->FindFilePlayInfo(before + 1, &stored), !picture);
        QVERIFY(messages.isEmpty());
    }

    void aPictureTheDesktopCannotOpenIsSaid()
    {
        Series_Play_Info_t request;
        request.files.push_back(Entry(dev, day, day, 10, "/nowhere/p.jpg"));
        request.files.front().byLocal = 1;
        request.files.front().byPicture = 1;
        desktopOpens = false;
        page->slot_StartFilePlayback(request);
        desktopOpens = true;
        QCOMPARE(messages, QStringList{QStringLiteral("No program opens this file: /nowhere/p.jpg")});
    }
};

QTEST_MAIN(TstPlaybackPage)
#include "tst_playback_page.moc"
