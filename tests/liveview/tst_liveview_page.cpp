// The live-view page against a recording main window (no devices): its form and left tabs, window
// codes of other pages, the split and the ratio combo, the tour controls, the reconnect timer, and the
// pane actions (menu, picture adjustment, exchange, sound, snapshot, region enlarge, mouse PTZ,
// recording checks, close).
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest>
#include <cstring>
#include <memory>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CLiveViewWidget.h"
#include "CMonitorToolBar.h"
#include "COrganizationswnd.h"
#include "CPaneron.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "CSplitCustomDialog.h"
#include "CVideoWidget.h"
#include "CViewTreeWidget.h"
#include "DecodeChannelPool.h"
#include "ITourExecutor.h"
#include "LiveHarness.h"
#include "LiveRules.h"
#include "LogicRoutes.h"
#include "LogicTestData.h"
#include "ModalDriver.h"
#include "QMyLabel.h"
#include "SkinFixture.h"
#include "SplitLayout.h"
#include "XMLViewInfo.h"

class FakeTourExecutor : public ITourExecutor {
public:
    FakeTourExecutor() : m_port(this) {}
    bool SetPlan(int planId, int clearWindows) override
    {
        plan = planId;
        clear = clearWindows;
        return true;
    }
    bool Start() override
    {
        running = true;
        return true;
    }
    void Stop() override { running = false; }
    int plan = -1, clear = -1;
    bool running = false;

private:
    LogicPort<ITourExecutor>::Registration m_port;
};

class TstLiveViewPage : public QObject {
    Q_OBJECT

    std::unique_ptr<SkinFixture> skin;
    std::unique_ptr<LogicTestData> data;
    std::unique_ptr<LiveHarness> frame;
    LiveService* window = nullptr; // the live service the page hears the logic layer from
    std::unique_ptr<CLiveViewWidget> page;
    std::unique_ptr<QTemporaryDir> scratch;
    std::vector<std::pair<QString, bool>> messages; // what the page's boxes said
    int answer = 1;                                 // what the boxes answer
    QStringList menuTexts;                          // the last menu's entries ("-" a separator)
    std::function<QAction*(QMenu*)> choose;         // picks the entry of the next menu

    CAppContext* ctx() { return CAppContext::GetInstance(); }
    CDataManager* mgr() { return CDataManager::GetInstance(); }
    CPaneron* pan() { return page->Paneron(); }

    int Device(bool loggedIn, int fac = 0)
    {
        static int port = 9100;
        const int id = LogicTestData::AddDevice("10.1.2.3", port++);
        DeviceRef dev(mgr()->GetDevice(id));
        mgr()->Lock();
        std::strcpy(dev->szDevName, "Gate");
        dev->devcType = 1;
        dev->devcFac = fac;
        dev->nTotalChannel = 4;
        dev->nVideoChannel = 2;
        dev->lLoginHandle = loggedIn ? 77 : 0;
        mgr()->Unlock();
        mgr()->SetDeviceLoginState(id, loggedIn ? 2 : 0);
        return id;
    }
    CPlayWndInfo* Playing(int pane, int dev, int channel, int kind = 1)
    {
        const auto lock = CAppContext::LockWndStates();
        CPlayWndInfo* w = ctx()->GetLiveWndState(page->PageNumber(), pane);
        w->lDevID = dev;
        w->nChannel = channel;
        w->nStreamType = 2;
        w->nPlayStatus = 1;
        w->nState = 1;
        w->nWndKind = kind;
        return w;
    }
    void OpenChannel(int dev, int channel)
    {
        CHANNEL_STATE state;
        state.bOpen = 1;
        mgr()->SetChannelState(std::to_string(dev) + ":" + std::to_string(channel), state);
    }
    void MakePage(int number)
    {
        page.reset();
        page = std::make_unique<CLiveViewWidget>(number);
        page->resize(1000, 700);
    }
    QAction* Entry(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions()) {
            if (a->text() == text)
                return a;
            if (a->menu())
                for (QAction* s : a->menu()->actions())
                    if (s->text() == text)
                        return s;
        }
        return nullptr;
    }

private slots:
    void init()
    {
        skin = std::make_unique<SkinFixture>(1);
        scratch = std::make_unique<QTemporaryDir>();
        data = std::make_unique<LogicTestData>();
        frame = std::make_unique<LiveHarness>();
        window = frame->live.live;
        messages.clear();
        answer = 1;
        choose = nullptr;
        CLiveViewWidget::Hooks hooks;
        hooks.message = [this](const QString& text, bool question) {
            messages.push_back({text, question});
            return answer;
        };
        hooks.runMenu = [this](QMenu* menu) -> QAction* {
            menuTexts.clear();
            for (QAction* a : menu->actions())
                menuTexts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            return choose ? choose(menu) : nullptr;
        };
        CLiveViewWidget::SetHooks(hooks);
        CLiveViewWidget::ResetReconnectCounters();
        MakePage(0);
    }
    void cleanup()
    {
        page.reset();
        CRealPlayHandle::DestroyInstance();
        {
            const auto lock = CAppContext::LockWndStates();
            ForEachLiveWnd([](CPlayWndInfo* w) { w->Reset(); });
        }
        window = nullptr;
        frame.reset();
        data.reset();
        CLiveViewWidget::SetHooks({});
        skin.reset();
    }

    // ---- The page itself ---------------------------------------------------------------------------

    void formAndTabs()
    {
        QVERIFY(page->OrganizationsFrame()->isVisibleTo(page.get()));
        QVERIFY(!page->ViewFrame()->isVisibleTo(page.get()));
        QVERIFY(!page->PtzFrame()->isVisibleTo(page.get()));
        // Either tab button swaps the device tree and the view tree, also the one already open.
        page->OrganizationsButton()->click();
        QVERIFY(!page->OrganizationsFrame()->isVisibleTo(page.get()));
        QVERIFY(page->ViewFrame()->isVisibleTo(page.get()));
        QVERIFY(page->ViewButton()->styleSheet().contains(QStringLiteral("/LiveView/checkitem.png")));
        QVERIFY(
            page->OrganizationsButton()->styleSheet().contains(QStringLiteral("/LiveView/uncheckitem.png")));
        page->ViewButton()->click();
        QVERIFY(page->OrganizationsFrame()->isVisibleTo(page.get()));
        page->PtzButton()->click();
        QVERIFY(page->PtzFrame()->isVisibleTo(page.get()));
        QCOMPARE(page->PtzFrame()->minimumHeight(), 280);
        page->btnMoreFunctions_click();
        QCOMPARE(page->PtzFrame()->minimumHeight(), 320);
        page->PtzButton()->click();
        QVERIFY(!page->PtzFrame()->isVisibleTo(page.get()));

        // Every pane's surface is attached to this page's record.
        for (int pane : {0, 37, 74}) {
            const auto lock = CAppContext::LockWndStates();
            QCOMPARE(ctx()->GetLiveWndState(0, pane)->pWnd, static_cast<QWidget*>(pan()->GetHWND(pane)));
            QVERIFY(ctx()->GetLiveWndState(0, pane)->hWnd != 0);
        }
        QCOMPARE(pan()->PanesPerPage(), 4);
        QCOMPARE(ctx()->nLiveWndCount.load(), 4);
        // The tool bar holds the page's controls.
        QCOMPARE(page->EmapButton()->parentWidget(), pan()->ToolBar());
        QCOMPARE(page->ScaleCombo()->count(), 10);
        QCOMPARE(page->ScaleCombo()->itemData(2).toInt(), 3);
        QVERIFY(page->TourButton()->isVisibleTo(page.get()));
    }

    void otherPagesHaveNoTour()
    {
        MakePage(1);
        QVERIFY(!page->TourButton()->isVisibleTo(page.get()));
        QVERIFY(!page->TourCombo()->isVisibleTo(page.get()));
        FakeTourExecutor tour;
        page->StartTourPlan(0);
        QVERIFY(!tour.running);
        QVERIFY(!page->TourButton()->isChecked());
    }

    // Codes of another page are ignored; page 1 takes 1005 as its pane 5.
    void windowCodes()
    {
        emit window->sig_setActiceWnd(1005);
        QVERIFY(pan()->activeWndNo() != 5);
        emit window->sig_SetWndTitle(1005, 0, QStringLiteral("Other"));
        QVERIFY(pan()->GetVideoWidget(5)->Title().isEmpty());
        emit window->sig_SetWndTitle(5, 0, QStringLiteral("Gate 1"));
        QCOMPARE(pan()->GetVideoWidget(5)->Title(), QStringLiteral("Gate 1"));
        emit window->sig_SetFunctionParam(1003, 1);
        QVERIFY(pan()->GetVideoWidget(3)->Function() != 1);
        MakePage(1);
        emit window->sig_setActiceWnd(1005);
        QCOMPARE(pan()->activeWndNo(), 5);
        QCOMPARE(ctx()->nActiveWnd[1].load(), 5);
        emit window->sig_SetFunctionParam(1003, 2);
        QCOMPARE(pan()->GetVideoWidget(3)->Function(), 2);
        emit window->sig_SetFunctionParam(3, 1); // page 0's code
        QCOMPARE(pan()->GetVideoWidget(3)->Function(), 2);
    }

    void splitAndRatio()
    {
        page->setPageNum(10);
        QCOMPARE(pan()->PanesPerPage(), 16);
        QCOMPARE(ctx()->nLiveWndCount.load(), 16);
        page->setPageNum(37);
        QCOMPARE(pan()->PanesPerPage(), 64);
        emit window->sig_ChangeShowWnd(9); // page 0 follows the main window's split
        QCOMPARE(pan()->PanesPerPage(), 9);
        // The ratio combo changes every pane of the page, not only the visible ones.
        page->ScaleCombo()->setCurrentIndex(6); // 16:9
        for (int pane : {0, 8, 9, 74})
            QCOMPARE(int(pan()->getScaseType(pane)), 7);
    }

    // Every road that sets the page's split marks the tool bar's button of that split, whatever the
    // bar marked before (a click on it or a count of its own): a saved view restored from the view
    // tree, the split saved in preview.xml, Open All Channel, a tour's split, the split chooser.
    void everyRoadToTheSplitMarksItsButton_data()
    {
        QTest::addColumn<QString>("road");
        for (const char* road : {"saved view", "preview.xml", "Open All Channel", "tour", "split chooser"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }
    void everyRoadToTheSplitMarksItsButton()
    {
        QFETCH(QString, road);
        auto* bar = pan()->findChild<CMonitorToolBar*>();
        QVERIFY(bar);
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Hall")), 0);
        QMap<QString, QString> groups;
        XMLViewInfo::GetViewGroups(groups);
        VIEW_INFO view;
        view.Groudid = groups.key(QStringLiteral("Hall"));
        view.Name = QStringLiteral("Wall");
        view.ScreenNumber = QStringLiteral("16");
        QCOMPARE(XMLViewInfo::AddView(view), 0);
        page->ViewTree()->slot_updatetree();
        QTest::mouseClick(bar->ui().btnFourFrame, Qt::LeftButton); // the operator's own 4
        QCOMPARE(pan()->PanesPerPage(), 4);
        QVERIFY(bar->ui().btnFourFrame->isChecked());

        const int sixteen = presetIndexForPaneCount(16);
        if (road == QLatin1String("saved view")) {
            QTreeWidget* tree = page->ViewTree()->Tree();
            QVERIFY(tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == 1);
            tree->setCurrentItem(tree->topLevelItem(0)->child(0));
            page->ViewTree()->OnNMDblclkTree(tree->currentIndex());
        } else if (road == QLatin1String("preview.xml")) {
            emit window->sig_changePageNo(0, sixteen);
        } else if (road == QLatin1String("Open All Channel")) {
            emit page->DeviceTree()->sig_ChangeWndNum(16);
        } else if (road == QLatin1String("tour")) {
            emit window->sig_ChangeShowWnd(16);
        } else {
            emit bar->chooser()->sig_btnWndSwidch(0, sixteen);
        }
        QCOMPARE(pan()->PanesPerPage(), 16);
        QCOMPARE(ctx()->nLiveWndCount.load(), 16);
        const QToolButton* const splits[] = {bar->ui().btnSignalFrame, bar->ui().btnFourFrame,
                                             bar->ui().btnSixFrame,    bar->ui().btnEightFrame,
                                             bar->ui().btnNineFrame,   bar->ui().btnSixteenFrame};
        for (const QToolButton* b : splits)
            QVERIFY2(b->isChecked() == (b == bar->ui().btnSixteenFrame),
                     qPrintable(b->objectName() + (b->isChecked() ? " is marked" : " is not marked")));
        QVERIFY(bar->ui().group->checkedAction() && bar->ui().group->checkedAction()->data().toInt() == 16);
    }

    void tourPlans()
    {
        XMLMonitorScheme& scheme = mgr()->GetMonitorScheme();
        scheme.ClearPlans();
        scheme.AddPlan("Morning");
        XMLPlan* evening = scheme.AddPlan("Evening");
        const int eveningId = evening->GetId();
        emit window->sig_updateCmbTourPlan();
        QCOMPARE(page->TourCombo()->count(), 2);

        // Without a tour executor the button springs back with a notice.
        page->StartTourPlan(eveningId);
        QVERIFY(!page->TourButton()->isChecked());
        QVERIFY(!frame->Calls("showTipMessage").empty());
        QCOMPARE(ctx()->GetRunState().bTourRunning, 0);

        FakeTourExecutor tour;
        page->StartTourPlan(eveningId);
        QVERIFY(page->TourButton()->isChecked());
        QVERIFY(!page->TourCombo()->isEnabled());
        QCOMPARE(page->TourButton()->toolTip(), Translate("LiveView.stop tour"));
        QCOMPARE(tour.plan, eveningId);
        QCOMPARE(tour.clear, 1);
        QVERIFY(tour.running);
        RunStateInfo state = ctx()->GetRunState();
        QCOMPARE(state.bTourRunning, 1);
        QCOMPARE(state.nTourID, eveningId);
        QCOMPARE(state.strTourName, QStringLiteral("Evening"));
        // While it runs the combo is not reloaded.
        scheme.AddPlan("Night");
        emit window->sig_updateCmbTourPlan();
        QCOMPARE(page->TourCombo()->count(), 2);

        page->TourButton()->click(); // stop
        QVERIFY(!tour.running);
        QVERIFY(page->TourCombo()->isEnabled());
        QCOMPARE(page->TourCombo()->count(), 3);
        state = ctx()->GetRunState();
        QCOMPARE(state.bTourRunning, 0);
        QCOMPARE(state.nTourID, -1);
        QVERIFY(state.strTourName.isEmpty());

        scheme.ClearPlans();
        emit window->sig_updateCmbTourPlan();
        page->TourButton()->click(); // an empty combo unchecks the button
        QVERIFY(!page->TourButton()->isChecked());
        QVERIFY(!tour.running);
    }

    void emapWithoutMap()
    {
        page->EmapButton()->click();
        QVERIFY(!page->EmapButton()->isChecked());
        QCOMPARE(int(frame->Calls("showTipMessage").size()), 1);
    }

    // ---- Reconnect -------------------------------------------------------------------------------

    void reconnectOffline()
    {
        const int dev = Device(false);
        {
            CPlayWndInfo* w = Playing(2, dev, 1);
            const auto lock = CAppContext::LockWndStates();
            w->bReopen = 1;
        }
        emit window->sig_startReconnectTimer();
        QVERIFY(page->ReconnectTimerActive());
        QMyLabel* label = pan()->GetVideoWidget(2)->GetSurfaceLabel();
        // A picture that came in after the stream stopped goes at the next tick.
        QImage late(16, 16, QImage::Format_RGB32);
        late.fill(Qt::blue);
        label->Present(late);
        // The message shows at the 10th and the 20th tick (it is wiped after each look), never between.
        for (int tick = 1; tick <= 20; ++tick) {
            page->slot_TimerOut();
            const QString text = label->OverlayText();
            QCOMPARE(text, tick % 10 == 0 ? Translate("LiveView.Connecting device now") : QString());
            QVERIFY(label->Frame().isNull());
            label->SetOverlayText(QString());
        }
        QVERIFY(frame->Posted(MSG_RP_OPEN_VIEW).empty());
        QVERIFY(page->ReconnectTimerActive());
    }

    // A stopped stream takes its last picture with it; messages of this page's windows show on the
    // pane instead of a picture, and go when the video plays again.
    void paneMessagesAndStoppedPictures()
    {
        QMyLabel* label = pan()->GetVideoWidget(2)->GetSurfaceLabel();
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(Qt::green);
        pan()->SetTitle(2, QStringLiteral("Gate:Camera 02"));
        label->Present(picture);
        emit window->sig_EnableRefresWnd(2, true); // the device was lost, or the data stalled
        QVERIFY(label->Frame().isNull());
        QCOMPARE(pan()->GetVideoWidget(2)->Title(), QStringLiteral("Gate:Camera 02"));

        const QString refused = Translate("toolFuction.Connect Camera Failed!");
        label->Present(picture);
        page->slot_SetWndMessage(1002, 0, refused); // another page's window
        page->slot_SetWndMessage(2, 1, refused);    // an alarm window
        QVERIFY(!label->Frame().isNull());
        QVERIFY(label->OverlayText().isEmpty());
        page->slot_SetWndMessage(2, 0, refused);
        QCOMPARE(label->OverlayText(), refused);
        QVERIFY(label->Frame().isNull());
        emit window->sig_EnableRefresWnd(1002, false);
        QCOMPARE(label->OverlayText(), refused);
        emit window->sig_EnableRefresWnd(2, false); // the window plays again
        QVERIFY(label->OverlayText().isEmpty());

        MakePage(1);
        label = pan()->GetVideoWidget(2)->GetSurfaceLabel();
        page->slot_SetWndMessage(2, 0, refused);
        QVERIFY(label->OverlayText().isEmpty());
        page->slot_SetWndMessage(1002, 0, refused);
        QCOMPARE(label->OverlayText(), refused);
    }

    // A decode-password notice names a decoder port. Live ports are handed out lowest-free, so port
    // and pane numbers differ: the panes that draw the port show the message, and no other pane.
    void decodePasswordReachesThePanesOfItsPort()
    {
        DecodeChannelPool* pool = DecodeChannelPool::GetInstance();
        QVERIFY(pool->CreateChannels(DecodeChannelPool::kLivePorts));
        auto pane = [this](int n) { return pan()->GetVideoWidget(n)->GetSurfaceLabel(); };
        pool->GetChannel(0)->AddWindow(pane(3), WND_KIND_LIVE);
        pool->GetChannel(2)->AddWindow(pane(1), WND_KIND_LIVE);
        connect(window, &LiveService::sig_SetWndMessage, page.get(), &CLiveViewWidget::slot_SetWndMessage);
        auto notice = [](int port) {
            Inner_Msg_t m{};
            m.kind = MSG_KIND_NOTIFY;
            m.id = MSG_GUI_DECODE_PASSWORD;
            m.param[0] = port;
            m.param[6] = 1;
            return m;
        };
        const QString text = Translate("Main.Please input right decode password!");
        auto shown = [&] {
            QStringList panes;
            for (int n = 0; n < 4; ++n)
                if (pane(n)->OverlayText() == text)
                    panes << QString::number(n);
            return panes.join(QLatin1Char(' '));
        };
        LogicRoutes::Program().DeliverNotice(notice(5)); // a port no pane draws
        QCOMPARE(shown(), QString());
        LogicRoutes::Program().DeliverNotice(notice(0));
        QCOMPARE(shown(), QStringLiteral("3"));
        LogicRoutes::Program().DeliverNotice(notice(2));
        QCOMPARE(shown(), QStringLiteral("1 3"));
        pool->GetChannel(0)->RemoveAllWindows();
        pool->GetChannel(2)->RemoveAllWindows();
        DecodeChannelPool::DestroyInstance();
    }

    void reconnectReopens()
    {
        const int dev = Device(true);
        CPlayWndInfo* w = Playing(3, dev, 1);
        {
            const auto lock = CAppContext::LockWndStates();
            w->bReopen = 1;
            w->bNeverFocus = 1;
            w->nWndKind = 1;
        }
        // The channel is marked open: not reopened, and the window stays pending.
        OpenChannel(dev, 1);
        page->slot_startReconnectTimer();
        page->slot_TimerOut();
        QVERIFY(frame->Posted(MSG_RP_OPEN_VIEW).empty());
        QVERIFY(page->ReconnectTimerActive());

        CHANNEL_STATE state; // closed, reopen mark set
        mgr()->SetChannelState(std::to_string(dev) + ":1", state);
        page->slot_TimerOut();
        const auto opens = frame->Posted(MSG_RP_OPEN_VIEW);
        QCOMPARE(int(opens.size()), 1);
        const Inner_Msg_t& m = opens[0];
        QCOMPARE(m.kind, int(MSG_KIND_NOTIFY));
        QCOMPARE(int(m.param[0]), 1);
        QCOMPARE(int(m.param[1]), 2);
        QCOMPARE(int(m.param[2]), 1);
        QCOMPARE(m.param[4], reinterpret_cast<intptr_t>(pan()->GetHWND(3)));
        QCOMPARE(int(m.param[6]), dev);
        QCOMPARE(int(m.param[8]), 3);
        QCOMPARE(int(m.param[9]), 1);
        QCOMPARE(CLiveViewWidget::ReconnectCounter(3), 0);
        {
            const auto lock = CAppContext::LockWndStates();
            QCOMPARE(int(w->bAnalog), 1); // channel 1 below the 2 video channels
        }
        // The reopen mark was taken: the next tick posts nothing more.
        page->slot_TimerOut();
        QCOMPARE(int(frame->Posted(MSG_RP_OPEN_VIEW).size()), 1);
        // The open result clears the reopen flag; then the timer stops.
        {
            const auto lock = CAppContext::LockWndStates();
            w->bReopen = 0;
        }
        page->slot_TimerOut();
        QVERIFY(!page->ReconnectTimerActive());
    }

    // A recording that the live module ended by itself (a full disk) turns its pane's record button
    // off, also while another pane is the active one, so the next click starts a recording with the
    // button showing it.
    void recordEndedByTheModuleTurnsItsButtonOff()
    {
        const int dev = Device(true);
        CRealPlayHandle* handle = CRealPlayHandle::GetInstance();
        handle->OpenLiveView(dev, 1, 2, 3, WND_KIND_LIVE_USER, 1, 0, 0, 0, 1);
        Inner_Msg_t opened{};
        opened.id = MSG_GUI_OPEN_RESULT;
        opened.kind = MSG_KIND_NOTIFY;
        for (const auto& [index, value] : std::initializer_list<std::pair<int, intptr_t>>{
                 {6, dev}, {0, 1}, {1, 0}, {3, 3}, {7, WND_KIND_LIVE_USER}})
            opened.param[index] = value;
        handle->OnLogicMsgNotify(opened);
        CPlayWndInfo* w = ctx()->GetLiveWndState(0, 3);
        {
            const auto lock = CAppContext::LockWndStates();
            w->bLocalRecord = 1;
        }
        mgr()->SetChannelRecording(std::to_string(dev) + ":1", 1);
        pan()->SetBtnCheck(3, BTN_LOCAL_RECORD, true);
        page->slo_RefreshInterface(0); // another pane is the active one
        Inner_Msg_t stopped{};
        stopped.id = MSG_GUI_RECORD_STOPPED;
        stopped.kind = MSG_KIND_NOTIFY;
        stopped.param[6] = dev;
        stopped.param[0] = 1;
        stopped.param[1] = 2; // a full disk
        handle->OnLogicMsgNotify(stopped);
        QVERIFY(!pan()->btncheck(3, BTN_LOCAL_RECORD));
    }

    // A window the operator opened with the follow option, recording when its device is lost: the
    // reconnect opens it with the same option again (so the stream keeps following the split) and
    // starts its recording again into a new file.
    void reconnectResendsTheOptionAndRecords()
    {
        const int dev = Device(true);
        const std::string key = std::to_string(dev) + ":1";
        CRealPlayHandle* handle = CRealPlayHandle::GetInstance();
        handle->OpenLiveView(dev, 1, 2, 3, WND_KIND_LIVE_USER, 1, 0, 0, 0, 1);
        QCOMPARE(int(frame->Posted(MSG_RP_OPEN_VIEW).size()), 1);
        QCOMPARE(int(frame->Posted(MSG_RP_OPEN_VIEW)[0].param[9]), 1);
        auto notify = [&](int id, std::initializer_list<std::pair<int, intptr_t>> params) {
            Inner_Msg_t msg{};
            msg.id = id;
            msg.kind = MSG_KIND_NOTIFY;
            for (const auto& [index, value] : params)
                msg.param[index] = value;
            handle->OnLogicMsgNotify(msg);
        };
        notify(MSG_GUI_OPEN_RESULT, {{6, dev}, {0, 1}, {1, 0}, {3, 3}, {7, WND_KIND_LIVE_USER}});
        CPlayWndInfo* w = ctx()->GetLiveWndState(0, 3);
        {
            const auto lock = CAppContext::LockWndStates();
            w->bLocalRecord = 1;
        }
        mgr()->SetChannelRecording(key, 1);

        // The link drops: the login module reports the lost handle, the live module ends the streams
        // and their recordings (reason 3, device gone) and closes the channel states.
        mgr()->SetDeviceLoginState(dev, 3);
        notify(MSG_GUI_LOGIN_STATE, {{6, dev}, {7, 77}});
        notify(MSG_GUI_RECORD_STOPPED, {{6, dev}, {0, 1}, {1, 3}});
        mgr()->SetChannelState(key, CHANNEL_STATE());
        {
            const auto lock = CAppContext::LockWndStates();
            QCOMPARE(int(w->bReopen), 1);
            QCOMPARE(int(w->bLocalRecord), 1);
        }
        QVERIFY(!frame->Called("SetWndBtnState", {3, 1, 0}));
        frame->ClearRecords();

        mgr()->SetDeviceLoginState(dev, 2);
        page->slot_TimerOut();
        const auto opens = frame->Posted(MSG_RP_OPEN_VIEW);
        QCOMPARE(int(opens.size()), 1);
        QCOMPARE(int(opens[0].param[9]), 1);
        const auto posted = frame->Posted();
        QCOMPARE(int(posted.size()), 2);
        QCOMPARE(posted[1].id, int(MSG_RP_START_RECORD)); // behind the open, in the same module
        QCOMPARE(int(posted[1].param[6]), dev);
        QCOMPARE(int(posted[1].param[0]), 1);
        QCOMPARE(int(posted[1].context), 3);
    }

    // ---- Pane menu -------------------------------------------------------------------------------

    void menuOnIdlePane()
    {
        choose = [this](QMenu* menu) { return Entry(menu, QStringLiteral("4:3")); };
        page->slot_OnRBtnWnd(2);
        QCOMPARE(menuTexts,
                 (QStringList{Translate("LiveView.Window") + QStringLiteral(":3"),
                              Translate("LiveView.Window Scale"), QStringLiteral("-"),
                              Translate("LiveView.Close All Video"), Translate("LiveView.Full Screen")}));
        QCOMPARE(int(pan()->getScaseType(2)), 3);
        QCOMPARE(int(pan()->getScaseType(1)), 0); // only that pane
        // A live pane whose device is gone opens no menu.
        Playing(4, 999, 0);
        menuTexts.clear();
        page->slot_OnRBtnWnd(4);
        QVERIFY(menuTexts.isEmpty());
    }

    void menuOnLivePane()
    {
        const int dev = Device(true);
        Playing(1, dev, 4); // channel 4 of 4: the device's own screen
        choose = [this](QMenu* menu) { return Entry(menu, Translate("LiveView.Region enlarge")); };
        page->slot_OnRBtnWnd(1);
        QVERIFY(menuTexts.contains(Translate("LiveView.Open Remote Control")));
        QVERIFY(menuTexts.contains(Translate("LiveView.Start Record")));
        QCOMPARE(pan()->GetVideoWidget(1)->Function(), 2);
        QVERIFY(pan()->btncheck(1, BTN_ZOOM));
        {
            const auto lock = CAppContext::LockWndStates();
            QCOMPARE(ctx()->GetLiveWndState(0, 1)->nMouseMode, 2);
        }
        // Choosing it again ends region enlarge with the whole picture.
        page->slot_OnRBtnWnd(1);
        QCOMPARE(pan()->GetVideoWidget(1)->Function(), 0);
        QVERIFY(!pan()->btncheck(1, BTN_ZOOM));
        const auto zooms = frame->Posted(MSG_RP_ZOOM_RECT);
        QCOMPARE(int(zooms.size()), 1);
        QCOMPARE(int(zooms[0].param[2]), 0);
        QCOMPARE(int(zooms[0].param[8]), 1);
    }

    // The menu's picture entry adjusts the pane it was opened on, not the page's active pane: that
    // pane becomes the active one, its colours are asked for and a slider moves its picture.
    void imageAdjustActsOnMenuPane()
    {
        const int dev = Device(true);
        Playing(0, dev, 0);
        Playing(3, dev, 2);
        pan()->SetActiveWnd(0);
        QCOMPARE(ctx()->nActiveWnd[0].load(), 0);
        choose = [this](QMenu* menu) { return Entry(menu, Translate("LiveView.Imag Adjust")); };
        WhenModal([](QWidget* dialog) {
            dialog->findChild<QSlider*>(QStringLiteral("sldhue"))->setValue(90);
            dialog->close();
        });
        page->slot_OnRBtnWnd(3);
        QCOMPARE(ctx()->nActiveWnd[0].load(), 3);
        QCOMPARE(ctx()->nCurLivePage.load(), 0);
        const auto asked = frame->Posted(MSG_RP_GET_COLOR);
        QCOMPARE(int(asked.size()), 1);
        QCOMPARE(int(asked[0].param[0]), 2);
        const auto set = frame->Posted(MSG_RP_SET_COLOR);
        QVERIFY(!set.empty());
        QCOMPARE(int(set.back().param[0]), 2);
        QCOMPARE(int(set.back().seq), 90);
    }

    // ---- Pane actions ----------------------------------------------------------------------------

    void regionDrawn()
    {
        const int dev = Device(true);
        Playing(0, dev, 0);
        page->slot_RealRange(0, QPoint(50, 10), QPoint(10, 40));
        page->slot_RealRange(0, QPoint(10, 10), QPoint(50, 40));
        page->slot_RectanglePoint(0, QPoint(10, 10), QPoint(30, 30));
        const auto zooms = frame->Posted(MSG_RP_ZOOM_RECT);
        QCOMPARE(int(zooms.size()), 2);
        QCOMPARE(int(zooms[0].param[2]), 0);
        QCOMPARE(int(zooms[1].param[2]), 1);
        int32_t xy[2];
        std::memcpy(xy, zooms[1].text2, sizeof xy);
        QCOMPARE(xy[0], 50);
        QCOMPARE(xy[1], 40);
        const auto rects = frame->Posted(MSG_RP_PTZ_RECT);
        QCOMPARE(int(rects.size()), 1);
        QCOMPARE(int(rects[0].param[6]), dev);
        QCOMPARE(int(rects[0].param[8]), 0);
        QCOMPARE(int(rects[0].param[10]), 0);
        // An idle pane posts nothing.
        page->slot_RealRange(5, QPoint(1, 1), QPoint(9, 9));
        QCOMPARE(int(frame->Posted(MSG_RP_ZOOM_RECT).size()), 2);
    }

    void exchange()
    {
        const int dev = Device(true);
        Playing(0, dev, 0);
        OpenChannel(dev, 0);
        pan()->SetBtnCheck(0, BTN_LOCAL_RECORD, true);
        page->slot_ExchangeDisplay(0, 1);
        const auto swaps = frame->Posted(MSG_RP_SWAP_WINDOWS);
        QCOMPARE(int(swaps.size()), 1);
        QCOMPARE(swaps[0].kind, int(MSG_KIND_REQUEST));
        QCOMPARE(int(swaps[0].param[0]), dev);
        QCOMPARE(int(swaps[0].param[1]), 0);
        QCOMPARE(int(swaps[0].param[6]), 0);
        QCOMPARE(int(swaps[0].param[7]), 1);
        QCOMPARE(swaps[0].param[5], reinterpret_cast<intptr_t>(pan()->GetHWND(1)));
        QVERIFY(!pan()->btncheck(0, BTN_LOCAL_RECORD));
        QVERIFY(pan()->btncheck(1, BTN_LOCAL_RECORD));

        // A tour window stays where it is; two idle panes exchange nothing.
        Playing(2, dev, 0, WND_KIND_TOUR);
        page->slot_ExchangeDisplay(2, 3);
        page->slot_ExchangeDisplay(5, 6);
        QCOMPARE(int(frame->Posted(MSG_RP_SWAP_WINDOWS).size()), 1);
    }

    void exchangeRefusedFamilies()
    {
        const int dev = Device(true, 9);
        Playing(0, dev, 0);
        OpenChannel(dev, 0);
        page->slot_ExchangeDisplay(0, 1);
        QVERIFY(frame->Posted(MSG_RP_SWAP_WINDOWS).empty());
    }

    void soundOnlyOnePane()
    {
        const int dev = Device(true);
        CPlayWndInfo* two = Playing(2, dev, 0);
        CPlayWndInfo* five = Playing(5, dev, 1);
        page->ToggleSound(five);
        QVERIFY(pan()->btncheck(5, BTN_AUDIO));
        page->ToggleSound(two);
        QVERIFY(pan()->btncheck(2, BTN_AUDIO));
        QVERIFY(!pan()->btncheck(5, BTN_AUDIO));
        {
            const auto lock = CAppContext::LockWndStates();
            QCOMPARE(int(two->bSoundOn), 1);
            QCOMPARE(int(five->bSoundOn), 0);
        }
        QCOMPARE(int(frame->Posted(MSG_RP_SOUND_ON).size()), 2);
        QVERIFY(frame->Called("freshRtMonitor", {2}));
        page->ToggleSound(two);
        QVERIFY(!pan()->btncheck(2, BTN_AUDIO));
        QCOMPARE(int(frame->Posted(MSG_RP_SOUND_OFF).size()), 1);

        // While a voice talk runs the toggle goes back off and nothing is sent.
        ctx()->lTalkDevID = dev;
        pan()->SetBtnCheck(5, BTN_AUDIO, true);
        page->ToggleSound(five);
        ctx()->lTalkDevID = 0;
        QVERIFY(!pan()->btncheck(5, BTN_AUDIO));
        QCOMPARE(int(frame->Posted(MSG_RP_SOUND_ON).size()), 2);
    }

    void snapshot()
    {
        const int dev = Device(true);
        StorageFolders folders = ctx()->GetStorageFolders();
        folders.picture = scratch->path() + QStringLiteral("/pics/new");
        ctx()->SetStorageFolders(folders);
        ctx()->nPictureType = 1;
        CPlayWndInfo* w = Playing(6, dev, 2);
        page->slot_OnWndBtnClick(6, BTN_SNAPSHOT);
        QVERIFY(QDir(folders.picture).exists()); // made with its parents
        const auto captures = frame->Posted(MSG_RP_CAPTURE);
        QCOMPARE(int(captures.size()), 1);
        const QString path = QString::fromUtf8(captures[0].text1);
        QVERIFY2(path.startsWith(folders.picture + QStringLiteral("/Gate_") + Translate("LiveView.Channel") +
                                 QStringLiteral("_3-")),
                 qPrintable(path));
        QVERIFY(path.endsWith(QStringLiteral(".bmp")));
        QCOMPARE(int(captures[0].param[7]), 1);
        // A pane that is not live takes no snapshot.
        page->CapturePicture(ctx()->GetLiveWndState(0, 7));
        QCOMPARE(int(frame->Posted(MSG_RP_CAPTURE).size()), 1);
        int format = -1;
        QVERIFY(page->MakeCapturePath(7, &format).isEmpty());
        Q_UNUSED(w);
    }

    void recordingChecks()
    {
        const int dev = Device(true);
        StorageFolders folders = ctx()->GetStorageFolders();
        folders.handleRecord.clear();
        ctx()->SetStorageFolders(folders);
        Playing(0, dev, 0);
        pan()->SetBtnCheck(0, BTN_LOCAL_RECORD, true); // the pane's toggle flipped before the signal
        page->slot_OnWndBtnClick(0, BTN_LOCAL_RECORD);
        QCOMPARE(int(messages.size()), 1);
        QCOMPARE(messages[0].first, Translate("LiveView.The directory is not exist!"));
        QVERIFY(!messages[0].second);
        QVERIFY(frame->Posted(MSG_RP_START_RECORD).empty());
    }

    void closeAsksWhileRecording()
    {
        const int dev = Device(true);
        CPlayWndInfo* w = Playing(0, dev, 0);
        {
            const auto lock = CAppContext::LockWndStates();
            w->bLocalRecord = 1;
            w->nMouseMode = 2;
        }
        answer = 0; // Cancel keeps the window
        page->slot_OnWndBtnClick(0, BTN_CLOSE);
        QCOMPARE(int(messages.size()), 1);
        QVERIFY(messages[0].second);
        QVERIFY(frame->Posted(MSG_RP_CLOSE_VIEW).empty());
        {
            const auto lock = CAppContext::LockWndStates();
            QCOMPARE(w->nMouseMode, -1);
            QCOMPARE(w->nState, 1);
        }
        answer = 1;
        page->slot_OnWndBtnClick(0, BTN_CLOSE);
        QCOMPARE(int(frame->Posted(MSG_RP_CLOSE_VIEW).size()), 1);
    }

    void mousePtz()
    {
        const int dev = Device(true);
        Playing(0, dev, 0);
        ctx()->nActiveWnd[0] = 0;
        page->slot_MousePtz();
        QCOMPARE(pan()->GetVideoWidget(0)->Function(), 1);
        page->slot_OnPTZSend(0, 7, 0);  // up-right
        page->slot_OnPTZSend(0, 9, 1);  // wheel forward, stop
        page->slot_OnPTZSend(0, 42, 0); // unknown: nothing
        const auto moves = frame->Posted(MSG_PTZ_MOVE);
        QCOMPARE(int(moves.size()), 1);
        QCOMPARE(int(moves[0].param[1]), 33);
        const auto lens = frame->Posted(MSG_PTZ_LENS);
        QCOMPARE(int(lens.size()), 1);
        QCOMPARE(int(lens[0].param[1]), 4);
        QCOMPARE(int(lens[0].param[8]), 1);
        page->slot_MousePtz();
        QCOMPARE(pan()->GetVideoWidget(0)->Function(), 0);
        // An idle active pane does not enter mouse PTZ.
        ctx()->nActiveWnd[0] = 9;
        page->slot_MousePtz();
        QVERIFY(pan()->GetVideoWidget(9)->Function() != 1);
    }

    // A saved view takes this page's split, not the count another page set last in the context.
    void savedViewHasThePagesSplit()
    {
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Hall")), 0);
        page->setPageNum(9);
        ctx()->nLiveWndCount = 16; // another page changed its split since
        CPlayWndInfo* w = ctx()->GetLiveWndState(0, 2);
        w->nWndKind = 1;
        w->lDevID = 8;
        w->nChannel = 4;
        w->nStreamType = 1;
        w->nPlayStatus = 1;
        WhenModal([](QWidget* modal) {
            modal->findChild<QLineEdit*>(QStringLiteral("lineName"))->setText(QStringLiteral("Stairs"));
            modal->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        });
        page->SaveCurrentView();
        QMap<QString, QString> groups, views;
        XMLViewInfo::GetViewGroups(groups);
        XMLViewInfo::GetViewsOfGroup(views, groups.key(QStringLiteral("Hall")));
        VIEW_INFO stored;
        QCOMPARE(XMLViewInfo::GetView(stored, views.key(QStringLiteral("Stairs"))), 0);
        QCOMPARE(stored.ScreenNumber, QStringLiteral("9"));
        QCOMPARE(stored.wnds.size(), 1);
    }

    void closeAll()
    {
        const int dev = Device(true);
        Playing(0, dev, 0);
        Playing(40, dev, 1);
        pan()->SetFunctionParam(40, 1);
        page->slot_closeAllWnd();
        std::vector<int> codes;
        for (const Inner_Msg_t& m : frame->Posted(MSG_RP_CLOSE_VIEW))
            codes.push_back(int(m.param[1]));
        QVERIFY(std::count(codes.begin(), codes.end(), 0) == 1);
        QVERIFY(std::count(codes.begin(), codes.end(), 40) == 1);
        const auto lock = CAppContext::LockWndStates();
        QCOMPARE(ctx()->GetLiveWndState(0, 40)->nState, 0);
        QCOMPARE(ctx()->GetLiveWndState(0, 40)->nMouseMode, -1);
        QVERIFY(pan()->GetVideoWidget(40)->Function() <= 0); // no mouse function
    }
};

QTEST_MAIN(TstLiveViewPage)
#include "tst_liveview_page.moc"
