// The application context: folders and skin, the router it holds, the GUI message queue and request
// register, alarm-link tasks, the event-entry pool, the user's rights, live page slots and the
// window-state tables, including their use from two threads at once.
#include <QtTest>
#include <atomic>
#include <cstring>
#include <set>
#include <thread>

#include "AlarmLinkItem.h"
#include "AlarmLinkTask.h"
#include "CAppContext.h"
#include "CPlayWndInfo.h"
#include "EventEntry.h"
#include "ILogicRouter.h"
#include "Inner_Msg_t.h"
#include "ScratchTree.h"

namespace {

// Builds a message with the given id, a pointer in param[4] and "text" in text1, so that a copy
// passed through the queue or register can be checked field by field.
Inner_Msg_t Msg(int id)
{
    Inner_Msg_t m;
    // Zeroing the whole record, padding included, lets requestRegister compare a taken request
    // with the posted one byte for byte with memcmp.
    std::memset(&m, 0, sizeof m);
    m.id = id;
    m.param[4] = reinterpret_cast<intptr_t>(&m); // a pointer fits a parameter
    std::strcpy(m.text1, "text");
    return m;
}

// Counts in a static how many of these items have been destroyed, so a test can tell which
// alarm-link items the context deletes and which it leaves to the caller.
struct CountedItem : AlarmLinkItem {
    CountedItem() : AlarmLinkItem(kMotionDetect) {}
    static int deleted;
    ~CountedItem() override { ++deleted; }
};
int CountedItem::deleted = 0;

} // namespace

// Each test gets a fresh scratch tree holding an Organization folder and a fresh context
// singleton. The context is destroyed before the tree, while the folders it was built on still
// exist.
class TstAppContext : public QObject {
    Q_OBJECT
    ScratchTree* tree = nullptr;
    CAppContext* ctx = nullptr;

private slots:
    void init()
    {
        tree = new ScratchTree;
        tree->MakeDir(QStringLiteral("Organization"));
        // The context is created only after the data folder exists, because
        // noDataFolderGivesNoPaths shows that a context created without it has no paths.
        ctx = CAppContext::GetInstance();
    }
    void cleanup()
    {
        CAppContext::Destroy();
        delete tree;
    }

    void routerOwnedThroughItsInterface()
    {
        struct Router : ILogicRouter {
            explicit Router(int* deleted) : deleted(deleted) {}
            ~Router() override { ++*deleted; }
            int PostMsg(const Inner_Msg_t&) override { return 0; }
            int* deleted;
        };
        int deleted = 0;
        // A new context holds no router.
        QCOMPARE(ctx->GetLogicMdl(), nullptr);
        auto first = std::make_unique<Router>(&deleted);
        const ILogicRouter* firstPtr = first.get();
        ctx->SetLogicMdl(std::move(first));
        QCOMPARE(ctx->GetLogicMdl(), firstPtr);
        // Setting a second router deletes the first, which is why the count is 1 before the
        // context is destroyed.
        ctx->SetLogicMdl(std::make_unique<Router>(&deleted));
        QCOMPARE(deleted, 1); // the replaced router
        CAppContext::Destroy();
        ctx = CAppContext::GetInstance();
        QCOMPARE(deleted, 2); // the context's end deletes the one it holds
    }

    void foldersAndSkin()
    {
        // The context made in init was built before Config.ini existed, so it is destroyed and
        // created again to read the files written below.
        CAppContext::Destroy();
        tree->MakeDir(QStringLiteral("ResourcesWhite/Qss"));
        tree->Write(QStringLiteral("Organization/Config.ini"), "[style]\nstyle=2\n");
        tree->Write(QStringLiteral("ResourcesWhite/Qss/QPainterColor.ini"),
                    "PTBQFont1=200\nPTBBG1=1\nPTBBG2=2\nPTBBG3=3\nTabHight=30\ntop=4\n");
        ctx = CAppContext::GetInstance();
        QCOMPARE(ctx->nSkinType, 2);
        QCOMPARE(ctx->strDataPath, QDir(tree->Path("Organization")).absolutePath());
        QCOMPARE(ctx->strSkinPath, QDir(tree->Path("ResourcesWhite")).absolutePath());
        QCOMPARE(ctx->strQssPath, QDir(tree->Path("ResourcesWhite/Qss")).absolutePath());
        QCOMPARE(ctx->strUserInfoPath, ctx->strDataPath + "/userinfo.xml");
        // PTBQFont1=200 sets both the red and the blue tab-font values, PTBBG2=2 sets the green
        // background, and TabHight=30 sets the tab height.
        QCOMPARE(ctx->nTabFontR, 200);
        QCOMPARE(ctx->nTabFontB, 200);
        QCOMPARE(ctx->nTabBgG, 2);
        QCOMPARE(ctx->nTabHeight, 30);
        QCOMPARE(ctx->nTabTop, 4);

        CAppContext::Destroy();
        // An unknown skin falls back to the first skin (whose folder this tree does not have).
        tree->Write(QStringLiteral("Organization/Config.ini"), "[style]\nstyle=3\n");
        // Style 3 falls back to skin 1. That skin's folder has no QPainterColor.ini in this tree,
        // so the tab height stays 0.
        ctx = CAppContext::GetInstance();
        QCOMPARE(ctx->nSkinType, 1);
        QCOMPARE(ctx->nTabHeight, 0);
    }

    void noDataFolderGivesNoPaths()
    {
        CAppContext::Destroy();
        QDir(tree->Path("Organization")).removeRecursively();
        ctx = CAppContext::GetInstance();
        QVERIFY(ctx->strDataPath.isEmpty());
        QVERIFY(ctx->ConfigPath().isEmpty());
        QVERIFY(ctx->strUserInfoPath.isEmpty());
        QCOMPARE(ctx->nInitPage.load(), 0);
    }

    void queuePopsInNumberOrder()
    {
        // In a fresh context the queue numbers its messages from 1.
        QCOMPARE(ctx->PostGuiMessage(Msg(11)), 1);
        QCOMPARE(ctx->PostGuiMessage(Msg(12)), 2);
        QCOMPARE(ctx->PostGuiMessage(Msg(13)), 3);
        Inner_Msg_t out = Msg(0);
        for (int id : {11, 12, 13}) {
            QCOMPARE(ctx->PopGuiMessage(&out), 0);
            QCOMPARE(out.id, id);
            QCOMPARE(QByteArray(out.text1), QByteArray("text"));
        }
        out.id = 99;
        // An empty queue answers -1 and leaves the output record as it was.
        QCOMPARE(ctx->PopGuiMessage(&out), -1);
        QCOMPARE(out.id, 99); // untouched
    }

    void takeByNumberAndLowestFirst()
    {
        const int a = ctx->PostGuiMessage(Msg(1));
        const int b = ctx->PostGuiMessage(Msg(2));
        const int c = ctx->PostGuiMessage(Msg(3));
        Inner_Msg_t out;
        // Taking by number removes only that message. A second take of the same number fails, and
        // the next pop gives the lowest number left, the message with id 1.
        QCOMPARE(ctx->TakeGuiMessage(b, &out), 0);
        QCOMPARE(out.id, 2);
        QCOMPARE(ctx->TakeGuiMessage(b, &out), -1);
        QCOMPARE(ctx->PopGuiMessage(&out), 0);
        QCOMPARE(out.id, 1);
        Q_UNUSED(a);
        Q_UNUSED(c);
    }

    void concurrentPostersLoseNothing()
    {
        // Four threads post 500 messages each, with ids 0 to 1999 that never repeat, while this
        // thread pops. A lost message would keep the loop running, and a doubled message would
        // fail the insert.
        constexpr int kThreads = 4, kEach = 500;
        std::vector<std::thread> posters;
        for (int t = 0; t < kThreads; ++t)
            posters.emplace_back([this, t] {
                for (int i = 0; i < kEach; ++i)
                    ctx->PostGuiMessage(Msg(t * kEach + i));
            });
        std::set<int> seen;
        Inner_Msg_t out;
        int lastNumberOrderCheck = 0;
        while (seen.size() < size_t(kThreads * kEach)) {
            if (ctx->PopGuiMessage(&out) == 0) {
                QVERIFY(seen.insert(out.id).second);
                ++lastNumberOrderCheck;
            } else {
                std::this_thread::yield();
            }
        }
        for (auto& p : posters)
            p.join();
        // Once every poster has joined and all 2000 ids have been seen, the queue must be empty.
        QCOMPARE(ctx->PopGuiMessage(&out), -1);
    }

    void requestRegister()
    {
        // Each call to NextRequestNumber and each registration uses up one number. With before =
        // 5, the request gets seq 6 and the next call gives 7.
        const int before = ctx->NextRequestNumber();
        Inner_Msg_t req = Msg(202);
        ctx->RegisterRequest(&req);
        const int after = ctx->NextRequestNumber();
        QCOMPARE(req.seq, before + 1);
        QCOMPARE(after, before + 2);

        Inner_Msg_t out = Msg(0);
        // The register hands back the request whole and forgets it, and an unknown number also
        // answers -1.
        QCOMPARE(ctx->TakeRequest(req.seq, &out), 0);
        QCOMPARE(std::memcmp(&out, &req, sizeof out), 0);
        QCOMPARE(ctx->TakeRequest(req.seq, &out), -1);
        QCOMPARE(ctx->TakeRequest(12345, &out), -1);
    }

    void alarmLinkTasks()
    {
        CountedItem::deleted = 0;
        AlarmLinkTask task;
        task.lDevID = 7;
        task.nChannel = 2;
        task.nAlarmType = 1;
        task.pItem = new CountedItem;
        // PutAlarmLinkTask writes the number it assigns into the task it was given, as well as
        // returning it.
        const int n = ctx->PutAlarmLinkTask(&task);
        QCOMPARE(task.nNumber, n);

        AlarmLinkTask out;
        QCOMPARE(ctx->TakeAlarmLinkTask(n, &out), 0);
        QCOMPARE(out.nNumber, n);
        QCOMPARE(out.lDevID, 7);
        QCOMPARE(out.nChannel, 2);
        QCOMPARE(out.nAlarmType, 1);
        QCOMPARE(out.pItem, task.pItem);
        // After a take, clearing leaves the taken item alone. The test deletes that item itself
        // (count 1), and clearing then deletes only the item of the task still held (count 2).
        ctx->ClearAlarmLinkTasks();
        QCOMPARE(CountedItem::deleted, 0); // the taken task's item is the caller's now
        delete out.pItem;
        QCOMPARE(ctx->TakeAlarmLinkTask(n, &out), -1);

        AlarmLinkTask left;
        left.pItem = new CountedItem;
        ctx->PutAlarmLinkTask(&left);
        ctx->ClearAlarmLinkTasks();
        QCOMPARE(CountedItem::deleted, 2);
    }

    void eventEntryPool()
    {
        EventEntry* e1 = ctx->NewEventEntry();
        EventEntry* e2 = ctx->NewEventEntry();
        EventEntry* e3 = ctx->NewEventEntry();
        // Entries in a fresh context are numbered from 1.
        QCOMPARE(e1->nNumber, 1);
        QCOMPARE(e2->nNumber, 2);
        QCOMPARE(e3->nNumber, 3);
        e2->lDevID = 42;
        // A released entry can no longer be looked up, but the others are unaffected.
        ctx->ReleaseEventEntry(2);
        QCOMPARE(ctx->GetEventEntry(2), nullptr);
        QCOMPARE(ctx->GetEventEntry(3), e3);
        // The released entry object is handed out again under its old number, and its fields are
        // not cleared.
        EventEntry* again = ctx->NewEventEntry();
        QCOMPARE(again, e2);
        QCOMPARE(again->nNumber, 2);
        QCOMPARE(again->lDevID, 42); // old fields kept
        QCOMPARE(ctx->GetEventEntry(2), e2);
        ctx->ReleaseEventEntry(77); // not recorded: nothing happens
    }

    void eventPoolFromTwoThreads()
    {
        // The pump thread takes and releases entries while the GUI thread looks them up.
        std::atomic<bool> stop{false};
        // Each entry is released before the next one is taken, so the pump keeps reusing the same
        // number. Meanwhile this thread looks up numbers 1 to 4 to exercise concurrent access to
        // the pool.
        std::thread pump([&] {
            for (int i = 0; i < 2000; ++i) {
                EventEntry* e = ctx->NewEventEntry();
                e->lDevID = i;
                ctx->ReleaseEventEntry(e->nNumber);
            }
            stop = true;
        });
        int found = 0;
        while (!stop)
            for (int n = 1; n <= 4; ++n)
                if (ctx->GetEventEntry(n))
                    ++found;
        pump.join();
        QVERIFY(ctx->NewEventEntry()->nNumber <= 2); // the pool reused one entry throughout
        Q_UNUSED(found);
    }

    void rightsMap()
    {
        ctx->strUserName = "op";
        // Keys are device:channel. Channels 5:0 with right 7 and 5:1 with right 5 give device 5
        // the right 7, and a key without a colon falls under the empty device.
        ctx->mapChannelRight = {{"5:0", "7"}, {"5:1", "5"}, {"6:0", "3"}, {"nocolon", "1"}};
        ctx->BuildRightsMap();
        QCOMPARE(ctx->mapDeviceRight.value("5"), QString("7")); // every right one of its channels has
        QCOMPARE(ctx->mapDeviceRight.value("6"), QString("3"));
        QCOMPARE(ctx->mapDeviceRight.value(""), QString("1"));

        // The next user of the same run sees only their own devices.
        ctx->strUserName = "op2";
        // Rebuilding replaces the map rather than adding to it, so nothing of user op remains.
        ctx->mapChannelRight = {{"5:0", "6"}};
        ctx->BuildRightsMap();
        QCOMPARE(ctx->mapDeviceRight.size(), 1);
        QCOMPARE(ctx->mapDeviceRight.value("5"), QString("6"));

        ctx->strUserName = "admin";
        // For admin the map holds only the single entry admin to admin, whatever the channel
        // rights are.
        ctx->BuildRightsMap();
        QCOMPARE(ctx->mapDeviceRight.size(), 1);
        QCOMPARE(ctx->mapDeviceRight.value("admin"), QString("admin"));
    }

    void freeLivePage()
    {
        // The lowest page slot not marked used is returned. With slots 0 and 2 used that is 1, and
        // with all four used it is -1.
        QCOMPARE(ctx->GetFreeLivePage(), 0);
        ctx->bLivePageUsed[0] = true;
        ctx->bLivePageUsed[2] = true;
        QCOMPARE(ctx->GetFreeLivePage(), 1);
        ctx->bLivePageUsed[1] = true;
        ctx->bLivePageUsed[3] = true;
        QCOMPARE(ctx->GetFreeLivePage(), -1);
    }

    void windowTablesAndBounds()
    {
        // Live states cover pages 0 to 3 and windows 0 to 74, and each record knows its own window
        // and page.
        for (int p = 0; p < 4; ++p)
            for (int w : {0, 74}) {
                CPlayWndInfo* info = ctx->GetLiveWndState(p, w);
                QVERIFY(info);
                QCOMPARE(info->nWndNo, w);
                QCOMPARE(info->nPage, p);
            }
        QVERIFY(ctx->GetPlaybackWndState(8));
        QVERIFY(ctx->GetAlarmWndState(74));
        QVERIFY(ctx->GetEmapWndState(1));
        QVERIFY(ctx->GetSingleWndState());
        QCOMPARE(ctx->GetEmapWndState(1)->nWndNo, 1);

        // Playback windows run from 0 to 8 and alarm windows from 0 to 74. Any index outside its
        // range, negative ones included, gives null.
        QCOMPARE(ctx->GetPlaybackWndState(9), nullptr);
        QCOMPARE(ctx->GetPlaybackWndState(-1), nullptr);
        QCOMPARE(ctx->GetAlarmWndState(-1), nullptr);
        QCOMPARE(ctx->GetAlarmWndState(75), nullptr);
        QCOMPARE(ctx->GetLiveWndState(4, 0), nullptr);
        QCOMPARE(ctx->GetLiveWndState(0, 75), nullptr);
        QCOMPARE(ctx->GetLiveWndState(-1, 0), nullptr);
        QCOMPARE(ctx->GetEmapWndState(2), nullptr);

        // The pane pointer is only stored and compared, never dereferenced.
        QWidget* pane = reinterpret_cast<QWidget*>(0x1234);
        ctx->SetPlaybackWindow(pane, 99, 9); // outside: changes nothing
        for (int n = 0; n < 9; ++n)
            QCOMPARE(ctx->GetPlaybackWndState(n)->pWnd, nullptr);
        // The arguments are pane, native handle, window number and page, so this fills page 2,
        // window 3.
        ctx->SetLiveWindow(pane, 77, 3, 2);
        QCOMPARE(ctx->GetLiveWndState(2, 3)->pWnd, pane);
        QCOMPARE(ctx->GetLiveWndState(2, 3)->hWnd, WId(77));
    }

    void findWindows()
    {
        auto set = [](CPlayWndInfo* info, int state, int dev, int ch) {
            info->nState = state;
            info->lDevID = dev;
            info->nChannel = ch;
        };
        set(ctx->GetLiveWndState(2, 0), 1, 9, 1);
        set(ctx->GetLiveWndState(1, 3), 1, 9, 1);
        set(ctx->GetLiveWndState(0, 0), 0, 9, 1); // idle
        // Of the two playing records, the one on page 1 is returned rather than the one on page 2.
        // The page-0 record, whose state is 0, is never a match.
        QCOMPARE(ctx->FindPlayingWndState(9, 1), ctx->GetLiveWndState(1, 3));
        QCOMPARE(ctx->FindPlayingWndState(9, 2), nullptr);

        set(ctx->GetPlaybackWndState(0), 0, 9, 1); // left over from an earlier playback
        // A playback record with state 0 is not found even though its device and channel match.
        // State 3 is.
        QCOMPARE(ctx->FindPlaybackWndState(9, 1), nullptr);
        set(ctx->GetPlaybackWndState(4), 3, 9, 1);
        QCOMPARE(ctx->FindPlaybackWndState(9, 1), ctx->GetPlaybackWndState(4));
    }

    void recordResetAndColourMap()
    {
        CPlayWndInfo info(5, 2);
        // A new record starts with speed 1024, mouse mode -1 and no time-bar colours until the
        // first frame is kept.
        QCOMPARE(info.nSpeed, 1024);
        QCOMPARE(info.nMouseMode, -1);
        QCOMPARE(info.nState, 0);
        QVERIFY(info.strTitle.isEmpty());
        QCOMPARE(info.TimeBarColors(), nullptr);

        std::vector<uint32_t> day(CPlayWndInfo::kSecondsPerDay, 0xff00ff00u);
        info.KeepFrame(day.data());
        const uint32_t* first = info.TimeBarColors();
        QVERIFY(first);
        day[86399] = 0xffff0000u;
        // Keeping a second frame reuses the buffer from the first, and the buffer holds a copy of
        // the new values.
        info.KeepFrame(day.data());
        QCOMPARE(info.TimeBarColors(), first); // overwritten in place
        QCOMPARE(info.TimeBarColors()[86399], 0xffff0000u);

        QWidget* pane = reinterpret_cast<QWidget*>(0x10);
        info.SetWindow(pane, 55);
        info.nPlayMode = 1;
        info.nState = 2;
        info.lDevID = 3;
        info.nSpeed = 4096;
        info.strTitle = "cam";
        // Reset keeps the window, its handle, number, page and play mode. It clears state, device,
        // title and colours, and puts the speed back to 1024.
        info.Reset();
        QCOMPARE(info.pWnd, pane);
        QCOMPARE(info.hWnd, WId(55));
        QCOMPARE(info.nWndNo, 5);
        QCOMPARE(info.nPage, 2);
        QCOMPARE(info.nPlayMode, 1);
        QCOMPARE(info.nState, 0);
        QCOMPARE(info.lDevID, 0);
        QCOMPARE(info.nSpeed, 1024);
        QVERIFY(info.strTitle.isEmpty());
        QCOMPARE(info.TimeBarColors(), nullptr);
    }

    void copyFromAndComparisons()
    {
        CPlayWndInfo a(1), b(2);
        a.lDevID = 4;
        a.nChannel = 1;
        a.nStreamType = 2;
        a.nState = 1;
        a.strTitle = "t";
        a.bSoundOn = 1;
        a.nSeekTime = 77;
        a.bNeverFocus = 1;
        // CopyFrom keeps the target's own window number. It copies the stream fields and
        // bNeverFocus, but not sound or seek time.
        b.CopyFrom(a);
        QCOMPARE(b.nWndNo, 2);
        QCOMPARE(b.bNeverFocus, 1); // the open option goes with the stream
        QCOMPARE(b.lDevID, 4);
        QCOMPARE(b.strTitle, QString("t"));
        QCOMPARE(b.bSoundOn, uint8_t(0)); // not copied
        QCOMPARE(b.nSeekTime, 0);         // not copied
        QVERIFY(b.IsSameStream(a));
        QVERIFY(b.IsChannel(4, 1));
        // IsSameStream compares the stream type as well as the device and channel.
        b.nStreamType = 1;
        QVERIFY(!b.IsSameStream(a));
    }

    void windowStatesFromTwoThreads()
    {
        // Both threads read, change and write one record's fields, each through one of the two names
        // of the record lock, while the pump also fills and resets records that the GUI thread
        // searches. A lost update shows in the counts, with or without a race detector.
        constexpr int kRounds = 2000;
        CPlayWndInfo* shared = ctx->GetSingleWndState();
        std::vector<uint32_t> day(CPlayWndInfo::kSecondsPerDay, 7);
        std::atomic<bool> started{false}, stop{false};
        std::thread pump([&] {
            started = true;
            for (int i = 1; i <= kRounds; ++i) {
                {
                    // LockWndStates and StateMutex guard the same records. Each read, yield and
                    // write of nSeekTime must therefore finish before the other thread's begins,
                    // or the final count falls below 4000.
                    auto lock = CAppContext::LockWndStates();
                    const int seen = shared->nSeekTime;
                    std::this_thread::yield(); // widens the gap that a missing lock would leave open
                    shared->nSeekTime = seen + 1;
                    shared->nBeginTime = i;
                }
                // Round i uses page i % 4 and window i % 75, so the pump visits records across the
                // live table.
                CPlayWndInfo* info = ctx->GetLiveWndState(i % 4, i % 75);
                {
                    auto lock = CAppContext::LockWndStates();
                    info->nState = 1;
                    info->lDevID = 5;
                }
                // Multiples of 8 taken modulo 9 run through every value from 0 to 8 over the 250
                // rounds that keep a frame. Every playback record therefore ends up with colours,
                // as checked at the end.
                if (i % 8 == 0)
                    ctx->GetPlaybackWndState(i % 9)->KeepFrame(day.data());
                // Each filled record is reset in the same round, which is why no record playing
                // device 5 is left at the end.
                info->Reset();
            }
            stop = true;
        });
        while (!started)
            std::this_thread::yield(); // both threads start their changes together
        // After its own 2000 rounds this thread keeps searching until the pump stops, so searches
        // overlap with all of the pump's fills and resets.
        for (int i = 1; i <= kRounds || !stop; ++i) {
            if (i <= kRounds) {
                std::lock_guard<std::recursive_mutex> lock(CPlayWndInfo::StateMutex());
                const int seen = shared->nSeekTime;
                std::this_thread::yield();
                shared->nSeekTime = seen + 1;
                shared->nEndTime = i;
            }
            ctx->FindPlayingWndState(5, 0);
            ctx->FindPlaybackWndState(5, 0);
        }
        pump.join();

        QCOMPARE(shared->nSeekTime, 2 * kRounds); // no change of either thread lost
        QCOMPARE(shared->nBeginTime, kRounds);    // each thread's last write stands
        QCOMPARE(shared->nEndTime, kRounds);
        QCOMPARE(ctx->FindPlayingWndState(5, 0), nullptr); // every record the pump filled is reset
        for (int n = 0; n < CAppContext::kPlaybackWindows; ++n) {
            const uint32_t* colours = ctx->GetPlaybackWndState(n)->TimeBarColors();
            QVERIFY(colours);
            QCOMPARE(colours[CPlayWndInfo::kSecondsPerDay - 1], 7u);
        }
    }

    void runState()
    {
        // The run state starts with no tour, tour id -1, and a set is read back unchanged.
        RunStateInfo s = ctx->GetRunState();
        QCOMPARE(s.nTourID, -1);
        s.bTourRunning = 1;
        s.strTourName = "night";
        ctx->SetRunState(s);
        QCOMPARE(ctx->GetRunState().strTourName, QString("night"));
    }
};

QTEST_MAIN(TstAppContext)
#include "tst_appcontext.moc"
