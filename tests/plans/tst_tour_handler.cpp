// The program's tour handler on the window records of live page 0 and the live request handle, with a
// recording main window behind it (no devices answer): which windows count as busy, what an open and
// a close post, and that it is the logic layer's tour executor while it exists.
#include <QtTest>
#include <memory>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CPlayWndInfo.h"
#include "CProjectCommandHandler.h"
#include "CRealPlayHandle.h"
#include "ITourExecutor.h"
#include "LiveHarness.h"
#include "LiveRules.h"
#include "LogicMessages.h"
#include "LogicTestData.h"
#include "XMLMonitorScheme.h"

class TestTourHandler : public QObject {
    Q_OBJECT

    std::unique_ptr<LogicTestData> data;
    std::unique_ptr<LiveHarness> frame;
    int device = 0;

    static CPlayWndInfo* Wnd(int w) { return CAppContext::GetInstance()->GetLiveWndState(0, w); }
    static void Show(int w, int state, int kind, int dev, int channel)
    {
        const auto lock = CAppContext::LockWndStates();
        CPlayWndInfo* wnd = Wnd(w);
        wnd->nState = state;
        wnd->nPlayStatus = state ? 1 : 0;
        wnd->nWndKind = kind;
        wnd->lDevID = dev;
        wnd->nChannel = channel;
    }
    // The windows the handler asked the live module to close, in order.
    std::vector<int> Closed()
    {
        std::vector<int> out;
        for (const Inner_Msg_t& m : frame->Posted(MSG_RP_CLOSE_VIEW))
            out.push_back(int(m.param[1]));
        return out;
    }

private slots:
    void init()
    {
        data = std::make_unique<LogicTestData>();
        frame = std::make_unique<LiveHarness>();
        CRealPlayHandle::Hooks hooks;
        hooks.runOnGui = [](std::function<void()> fn) { fn(); };
        CRealPlayHandle::GetInstance()->SetHooks(hooks);
        device = LogicTestData::AddDevice("10.0.0.9", 8000);
        QVERIFY(device > 0);
        LogicTestData::SetLoginHandle(device, 5);
        CDataManager::GetInstance()->SetDeviceLoginState(device, 2);
    }
    void cleanup()
    {
        CProjectCommandHandler::DestroyInstance();
        CRealPlayHandle::DestroyInstance();
        {
            const auto lock = CAppContext::LockWndStates();
            ForEachLiveWnd([](CPlayWndInfo* w) { w->Reset(); });
        }
        frame.reset();
        data.reset();
    }

    // Idle windows and the tour's own video are the tour's; the operator's video, playback and
    // windows outside the page are not.
    void busyWindows_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("busy");
        QTest::newRow("idle") << 0 << 0 << 0 << false;
        QTest::newRow("tour video") << 1 << 1 << int(WND_KIND_TOUR) << false;
        QTest::newRow("operator video") << 2 << 1 << int(WND_KIND_LIVE_USER) << true;
        QTest::newRow("playback") << 3 << 2 << int(WND_KIND_TOUR) << true;
        QTest::newRow("last window") << 74 << 0 << 0 << false;
        QTest::newRow("beyond the page") << 75 << 0 << 0 << true;
        QTest::newRow("negative") << -1 << 0 << 0 << true;
    }
    void busyWindows()
    {
        QFETCH(int, window);
        QFETCH(int, state);
        QFETCH(int, kind);
        QFETCH(bool, busy);
        if (window >= 0 && window < 75)
            Show(window, state, kind, device, 1);
        QCOMPARE(CProjectCommandHandler::GetInstance()->IsWndBusy(window), busy);
    }

    void windowChannelText()
    {
        CProjectCommandHandler* handler = CProjectCommandHandler::GetInstance();
        QCOMPARE(handler->GetWndChannel(4), QStringLiteral("0:0"));
        Show(4, 1, WND_KIND_TOUR, device, 3);
        QCOMPARE(handler->GetWndChannel(4), QStringLiteral("%1:3").arg(device));
        QCOMPARE(handler->GetWndChannel(75), QString());
    }

    // An open posts the live open as tour video into the window and fills its record; a window that
    // shows the channel already gets nothing; a window beyond the page is refused.
    void openChannel()
    {
        CProjectCommandHandler* handler = CProjectCommandHandler::GetInstance();
        XMLChannel channel;
        channel.nDevID = device;
        channel.nChannelNo = 2;
        channel.nSubStream = 1;
        QCOMPARE(handler->OpenChannel(&channel, 5), 0);
        QCOMPARE(frame->Posted(MSG_RP_OPEN_VIEW).size(), size_t(1));
        QCOMPARE(Wnd(5)->nWndKind, int(WND_KIND_TOUR));
        QCOMPARE(Wnd(5)->nStreamType, 1);
        QCOMPARE(handler->GetWndChannel(5), QStringLiteral("%1:2").arg(device));
        QVERIFY(!handler->IsWndBusy(5));
        QCOMPARE(handler->OpenChannel(&channel, 5), 0);
        QCOMPARE(frame->Posted(MSG_RP_OPEN_VIEW).size(), size_t(1));
        QCOMPARE(handler->OpenChannel(&channel, 75), -1);
        QCOMPARE(frame->Posted(MSG_RP_OPEN_VIEW).size(), size_t(1));
    }

    // Closing a task's channel leaves the operator's own video of exactly that channel and closes
    // everything else.
    void closeUnlessOperatorsOwn()
    {
        CProjectCommandHandler* handler = CProjectCommandHandler::GetInstance();
        Show(0, 1, WND_KIND_LIVE_USER, device, 1); // the operator's, same channel: stays
        Show(1, 1, WND_KIND_LIVE_USER, device, 2); // the operator's, another channel
        Show(2, 1, WND_KIND_TOUR, device, 1);      // the tour's
        for (int w = 0; w < 3; ++w)
            handler->CloseWndUnless(device, 1, w);
        QCOMPARE(Closed(), (std::vector<int>{1, 2}));
        QCOMPARE(Wnd(0)->nState, 1);
        QCOMPARE(Wnd(2)->nState, 0);
    }

    // Clearing closes the task's windows and sets the split once; 0 does nothing.
    void clearWindows()
    {
        CProjectCommandHandler* handler = CProjectCommandHandler::GetInstance();
        handler->ClearWnds(0);
        QVERIFY(Closed().empty());
        QVERIFY(frame->Calls("ChangeShowWnd").empty());
        handler->ClearWnds(3);
        QCOMPARE(Closed(), (std::vector<int>{0, 1, 2}));
        QCOMPARE(frame->Calls("ChangeShowWnd").size(), size_t(1));
        QVERIFY(frame->Called("ChangeShowWnd", {3}));
    }

    // While it exists it is the logic layer's tour executor: a plan id of the data manager's store
    // starts the tour's steps, an unknown one is refused.
    void isTheTourExecutor()
    {
        QVERIFY(!LogicPort<ITourExecutor>::Get());
        CProjectCommandHandler* handler = CProjectCommandHandler::GetInstance();
        ITourExecutor* executor = LogicPort<ITourExecutor>::Get();
        QCOMPARE(executor, static_cast<ITourExecutor*>(handler));
        XMLPlan* plan = CDataManager::GetInstance()->GetMonitorScheme().AddPlan("p");
        auto* task = new XMLTask(-1, "t", 1, 60);
        task->GetWindow(0)->AddChannel(device, 0, 2, 30, 0);
        QCOMPARE(plan->AddTask(task), 0);
        QVERIFY(!executor->SetPlan(plan->GetId() + 1, 1));
        QVERIFY(executor->SetPlan(plan->GetId(), 1));
        QVERIFY(executor->Start());
        QVERIFY(QTest::qWaitFor([&] { return !frame->Posted(MSG_RP_OPEN_VIEW).empty(); }, 5000));
        QCOMPARE(Wnd(0)->nWndKind, int(WND_KIND_TOUR));
        executor->Stop();
        QCOMPARE(Wnd(0)->nState, 0);
        CProjectCommandHandler::DestroyInstance();
        QVERIFY(!LogicPort<ITourExecutor>::Get());
    }
};

QTEST_MAIN(TestTourHandler)
#include "tst_tour_handler.moc"
