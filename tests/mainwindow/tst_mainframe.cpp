// The main window's life cycle on a scratch installation: what the constructor starts, the pump
// reaching the window's receivers, the exit path (confirmation, the bounded recording stop that gives
// up and goes on, the backup state, exit code 773), the time sync, the start pages and their saving,
// and the ordered shutdown. One window for the whole run: the page registry keeps its pages for the
// program's life, as the program has one window.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTcpServer>
#include <QTreeWidgetItem>
#include <QtTest>
#include <memory>
#include <optional>

#include "CAlarmEventDialog.h"
#include "CAppContext.h"
#include "CDataManager.h"
#include "CEventWidget.h"
#include "CGuiCenter.h"
#include "CInitLanguage.h"
#include "CLiveViewWidget.h"
#include "CPUandRAM.h"
#include "CPageTabs.h"
#include "CPlayWndInfo.h"
#include "CPortTable.h"
#include "CRecordIndex.h"
#include "ChildTabWidget.h"
#include "DataNotifier.h"
#include "FatherTabWidget.h"
#include "FrameRules.h"
#include "HeldLoadMonitor.h"
#include "IMainFrame.h"
#include "ITourExecutor.h"
#include "Inner_Msg_ID.h"
#include "LogRecords.h"
#include "LogicTestData.h"
#include "MainWindowLink.h"
#include "MsgPayloads.h"
#include "PagePersistence.h"
#include "PageTabRules.h"
#include "SignalLog.h"
#include "UserRights.h"

namespace {

std::vector<int> TabTypes(const FatherTabWidget& w)
{
    std::vector<int> types;
    for (int i = 0; i < w.count(); ++i)
        types.push_back(FrameRules::TabTypeOfTitle(CPageTabs::TitleOf(&w, i)));
    return types;
}

QStringList OperationTexts()
{
    std::vector<EventEntry> events(20);
    std::vector<OPERATE_LOG_INFO> rows(20);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].pEvent = &events[i];
    const int n = CDataManager::GetInstance()->GetLogStore().QueryOperationLogs(
        QStringLiteral("admin"), 0, QDateTime::currentSecsSinceEpoch() + 86400, rows.data(),
        int(rows.size()));
    QStringList texts;
    for (int i = 0; i < n; ++i)
        texts << QString::fromUtf8(rows[i].szDescription);
    return texts;
}
} // namespace

class TstMainFrame : public QObject {
    Q_OBJECT
    std::unique_ptr<ScratchTree> tree;
    std::unique_ptr<FatherTabWidget> window;
    bool confirm = true;
    int confirmations = 0;
    std::vector<int> exitCodes;
    int waits = 0;
    std::function<void()> onWait;
    int deviceA = 0;
    int deviceB = 0;
    QString startFolder; // the working folder before the test's

    void ResetExit()
    {
        confirm = true;
        confirmations = 0;
        exitCodes.clear();
        waits = 0;
        onWait = nullptr;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

private slots:
    void initTestCase()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false); // the exit path closes the window
        tree = std::make_unique<ScratchTree>();
        tree->Write(QStringLiteral("Organization/data.xml"), kRootOnlyDataXml);
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->strUserName = QStringLiteral("admin");
        ctx->nUserRight = MenuRights::kAll; // the administrator opens every page
        ctx->mapChannelRight.insert(QStringLiteral("admin"), QStringLiteral("admin"));
        ctx->bEventDialog = false;
        ctx->bStartRecordPlan = false;
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->currentUserName = QStringLiteral("admin");
        mgr->LoadAll();
        deviceA = LogicTestData::AddDevice("127.0.0.1", 1);
        deviceB = LogicTestData::AddDevice("127.0.0.2", 2);
        QVERIFY(deviceA > 0 && deviceB > 0);

        FatherTabWidget::Hooks hooks;
        hooks.confirmExit = [this] {
            ++confirmations;
            return confirm;
        };
        hooks.exitLoop = [this](int code) { exitCodes.push_back(code); };
        hooks.recordStopWait = [this](int) {
            ++waits;
            if (onWait)
                onWait();
        };
        // What an ended process left under hidden names in the maps folder (an e-map picture copy)
        // and in the folder the crash report is written to (the working folder, here the tree's),
        // beside the operator's picture; the window's start sweeps them.
        startFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(tree->Root()));
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted(10000));
        const QString dead = QString::number(ended.processId());
        QVERIFY(ended.waitForFinished(10000));
        tree->Write(QStringLiteral("Organization/maps/.site.png.zorvik-part-%1-0").arg(dead),
                    "half a picture");
        tree->Write(QStringLiteral("Organization/maps/site.png"), "the operator's picture");
        tree->Write(QStringLiteral(".Test.dmp.zorvik-part-%1-0").arg(dead), "half a report");
        window = std::make_unique<FatherTabWidget>(nullptr, hooks);
        HoldLoadMonitor(*window);
        window->resize(1024, 768);
    }

    void constructorStartsTheLogicSide()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        QCOMPARE(MainWindow(), window.get());
        QCOMPARE(LogicPort<IMainFrame>::Get(), static_cast<IMainFrame*>(window.get()));
        QCOMPARE(MainWindowObject(), static_cast<QObject*>(window.get()));
        QVERIFY(ctx->GetLogicMdl() != nullptr);
        QVERIFY(QFile::exists(tree->Path(QStringLiteral("Organization/StoryageInfo.db"))));
        QCOMPARE(OperationTexts(), QStringList{QStringLiteral("[admin]") + Translate("Main.Login System")});
        QVERIFY(window->AlarmBadge() && !window->AlarmBadge()->isVisible());
        ctx->bEventDialog = true;
        window->RefreshEventDialog();
        QVERIFY(window->AlarmBadge()->isVisible());
        ctx->bEventDialog = false;
        window->RefreshEventDialog();
        QVERIFY(!window->AlarmBadge()->isVisible());
        QVERIFY(window->LoadPopup() && !window->LoadPopup()->isVisible());
        // One line, low enough to stand in the title strip beside its indicator.
        QVERIFY(window->LoadPopup()->sizeHint().height() <= 32); // the light skin's strip
        QVERIFY(window->LoadPopup()->sizeHint().width() > window->LoadPopup()->sizeHint().height());
        QVERIFY(QTime::fromString(window->ClockText(), QStringLiteral("hh:mm:ss")).isValid());
        QCOMPARE(window->count(), 0); // the start page opens the first tab
    }

    // Messages of the GUI queue reach the window through its pump: a search result on the GUI thread
    // by its signal, an operation-log record on the pump thread into the user's log table.
    void startSweepsTheMapsAndCrashReportFolders()
    {
        CRecordIndex::GetInstance()->WaitForRecovery(false);
        QCOMPARE(QDir(tree->Path(QStringLiteral("Organization/maps"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("site.png")});
        QCOMPARE(QDir(tree->Root()).entryList({QStringLiteral(".Test.dmp*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void pumpReachesTheReceivers()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        QSignalSpy search(window.get(), &FatherTabWidget::sig_searchResult);
        QSignalSpy operation(window.get(), &FatherTabWidget::sig_InsertOperateInfo);
        Inner_Msg_t msg{};
        msg.id = MSG_GUI_SEARCH_RESULT;
        msg.kind = MSG_KIND_NOTIFY;
        msg.result = 0;
        msg.param[0] = -1;
        msg.param[1] = 3;
        ctx->PostGuiMessage(msg);
        Inner_Msg_t log = FrameRules::OperationLogMessage(QStringLiteral("pump entry"), 1000);
        ctx->PostGuiMessage(log);
        QTRY_COMPARE_WITH_TIMEOUT(search.count(), 1, 5000);
        QCOMPARE(search.at(0), (QList<QVariant>{0, -1, 3}));
        QTRY_COMPARE_WITH_TIMEOUT(operation.count(), 1, 5000);
        QCOMPARE(operation.at(0).at(1).toString(), QStringLiteral("pump entry"));
        QVERIFY(OperationTexts().contains(QStringLiteral("pump entry")));
    }

    // An alarm-log record through the pump becomes a row of the event page, which the page registry
    // built with the window, and the badge counts it; handling the row takes it off the badge again.
    void alarmLogReachesTheEventPageAndTheBadge()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        auto* page = qobject_cast<CEventWidget*>(CGuiCenter::GetInstance()->PeekPage(CGuiCenter::kEvent));
        QVERIFY(page);
        const int rows = page->ui.tableEvent->rowCount();
        const int unhandled = ctx->nEventCount[1];
        LogRecordNotice record;
        record.devId = deviceA;
        record.channel = 2;
        record.type = 1;
        record.time = 1'773'100'800;
        ctx->PostGuiMessage(record.Pack());
        QTRY_COMPARE_WITH_TIMEOUT(page->ui.tableEvent->rowCount(), rows + 1, 5000);
        QCOMPARE(page->ui.tableEvent->item(0, 4)->text(), Translate("Event.Channel") + QStringLiteral(" 3"));
        QCOMPARE(ctx->nEventCount[1], unhandled + 1);
        QCOMPARE(window->AlarmBadge()->Text(), CAlarmEventDialog::CountText(unhandled + 1));
        QTest::mouseClick(page->DoneButton(0), Qt::LeftButton);
        QVERIFY(page->IsHandled(0));
        QCOMPARE(window->AlarmBadge()->Text(), CAlarmEventDialog::CountText(unhandled));
    }

    // A login-state notification goes through the live request handle, which hands it on through the
    // window's emitters: the trees receive it on the GUI thread, unchanged.
    void liveNotificationsPassThroughTheRequestHandle()
    {
        QList<Inner_Msg_t> received;
        QList<QThread*> threads;
        const auto connection =
            connect(window.get(), &FatherTabWidget::sig_OnLogicMsgNotify, this, [&](const Inner_Msg_t& msg) {
                received << msg;
                threads << QThread::currentThread();
            });
        Inner_Msg_t msg{};
        msg.id = MSG_GUI_LOGIN_STATE;
        msg.kind = MSG_KIND_NOTIFY;
        msg.param[6] = deviceB;
        CAppContext::GetInstance()->PostGuiMessage(msg);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 5000);
        disconnect(connection);
        QCOMPARE(received[0].id, int(MSG_GUI_LOGIN_STATE));
        QCOMPARE(int(received[0].param[6]), deviceB);
        QCOMPARE(threads[0], QThread::currentThread());
    }

    // Without a stored password the user could never unlock, so the lock is refused with a notice.
    void noLockWithoutAStoredPassword()
    {
        QVERIFY(!StoredPasswordCheck::HasStoredPassword(CAppContext::GetInstance()->strUserName));
        QSignalSpy notice(window.get(), &FatherTabWidget::sig_showTipMessage);
        QVERIFY(!window->LockScreen());
        QTRY_COMPARE_WITH_TIMEOUT(notice.count(), 1, 5000);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void exitPath_data()
    {
        QTest::addColumn<bool>("bExit");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("backupState");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("exitCode"); // -1: the loop is not ended with a code
        QTest::newRow("cancelled") << true << true << false << 0 << false << -1;
        QTest::newRow("exit with code") << true << true << true << 0 << true << FatherTabWidget::kExitCode;
        QTest::newRow("close only") << false << true << true << 0 << true << -1;
        QTest::newRow("resumed without asking")
            << true << false << false << 0 << true << FatherTabWidget::kExitCode;
        // A backup state without a helper under control: nothing to wait for, the window stays open.
        QTest::newRow("backup state, no helper") << true << true << true << 2 << false << -1;
    }
    void exitPath()
    {
        QFETCH(bool, bExit);
        QFETCH(bool, ask);
        QFETCH(bool, answer);
        QFETCH(int, backupState);
        QFETCH(bool, closed);
        QFETCH(int, exitCode);
        ResetExit();
        CAppContext* ctx = CAppContext::GetInstance();
        RunStateInfo state = ctx->GetRunState();
        state.nBackupState = backupState;
        state.bExiting = 0;
        ctx->SetRunState(state);
        confirm = answer;
        window->on_closeBtn_clicked(bExit, ask);
        QCOMPARE(confirmations, ask ? 1 : 0);
        QCOMPARE(window->isVisible(), !closed);
        QCOMPARE(exitCodes, exitCode < 0 ? std::vector<int>() : std::vector<int>{exitCode});
        if (ask && !answer)
            QCOMPARE(ctx->GetRunState().bExitArg, uint8_t(0)); // a cancelled exit stores nothing
        if (backupState != 0) {
            QCOMPARE(ctx->GetRunState().nBackupState, 0);
            QCOMPARE(ctx->GetRunState().bExiting, uint8_t(1));
            // The second exit finds the state 0 and goes through.
            window->on_closeBtn_clicked(true, false);
            QVERIFY(!window->isVisible());
            QCOMPARE(exitCodes, std::vector<int>{FatherTabWidget::kExitCode});
        }
    }

    // Channels whose recording is never reported stopped hold the exit for the bounded number of
    // passes only; then the exit goes on. Channels that stop end the wait at once.
    void recordingStopGivesUpAndExitGoesOn()
    {
        ResetExit();
        CDataManager* mgr = CDataManager::GetInstance();
        const std::string a = std::to_string(deviceA) + ":0";
        const std::string b = std::to_string(deviceB) + ":3";
        mgr->SetChannelRecording(a, 1);
        mgr->SetChannelRecording(b, 1);
        window->on_closeBtn_clicked(true, false);
        QCOMPARE(waits, FrameRules::kRecordStopMaxPasses);
        QCOMPARE(exitCodes, std::vector<int>{FatherTabWidget::kExitCode});
        QVERIFY(!window->isVisible());

        ResetExit();
        onWait = [&] {
            mgr->SetChannelRecording(a, 0);
            mgr->SetChannelRecording(b, 0);
        };
        QCOMPARE(window->StopLocalRecordings(), 1);
        QCOMPARE(waits, 1);
        QCOMPARE(window->StopLocalRecordings(), 0);
        QCOMPARE(waits, 1);
    }

    // An exit while the backup helper runs asks it to quit and waits; once the helper ended (here it
    // cannot be told, so it is ended) the exit goes on by itself, without asking again, with 773.
    void exitWaitsForTheBackupHelper()
    {
        ResetExit();
        CAppContext* ctx = CAppContext::GetInstance();
        const QString helper = tree->Path(QStringLiteral("bin/helper.sh"));
        tree->Write(QStringLiteral("bin/helper.sh"), "#!/bin/sh\nexec sleep 30\n");
        QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 silentPort = probe.serverPort();
        probe.close(); // nothing listens there: the quit command cannot be delivered
        CClient::Settings settings = window->BackupClient()->GetSettings();
        settings.programPath = helper;
        settings.port = silentPort;
        settings.connectTimeoutMs = 300;
        settings.writeTimeoutMs = 300;
        settings.watchIntervalMs = 50;
        settings.quitTimeoutMs = 3000;
        window->BackupClient()->SetSettings(settings);
        window->StartBackUpProcess(true);
        QVERIFY(window->BackupClient()->HasProcess());
        QCOMPARE(ctx->GetRunState().nBackupState, 2);

        window->on_closeBtn_clicked(true, true);
        QCOMPARE(ctx->GetRunState().bExiting, uint8_t(1));
        QVERIFY(exitCodes.empty());
        QTRY_COMPARE_WITH_TIMEOUT(exitCodes, std::vector<int>{FatherTabWidget::kExitCode}, 10000);
        QCOMPARE(confirmations, 1);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->BackupClient()->HasProcess());
        QCOMPARE(ctx->GetRunState().nBackupState, 0);
    }

    void timeSyncPostsForLoggedInDevices()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        LogicTestData::SetLoginHandle(deviceA, 77);
        const QDateTime now = QDateTime::currentDateTime();
        ctx->bIsCheck = true;
        ctx->nCheckDate = 0;
        ctx->strCheckTime = now.toString(QStringLiteral("hh:mm"));
        QCOMPARE(window->CheckTimeSync(now), 1);
        ctx->nCheckDate = now.date().dayOfWeek() % 7 + 1; // another day
        QCOMPARE(window->CheckTimeSync(now), 0);
        ctx->bIsCheck = false;
        LogicTestData::SetLoginHandle(deviceA, 0);
    }

    // Basic/Init 2: the saved tabs come back (the device configuration is refused and the saved
    // current tab stays current); a damaged file gives a home tab; the tabs are saved on exit.
    void startPagesRestoredAndSaved()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        while (window->count() > 0)
            window->removeTab(0);
        ctx->nTabCount = 0;
        ctx->nInitPage = 2;
        ctx->bRecoverPreview = false;
        const QString lastPage = tree->Path(QStringLiteral("Organization/LastPage.xml"));
        PagePersistence::SavedPage saved;
        saved.no = PagePersistence::kMainWindow;
        saved.tabTypes = {5, 10, 2, 7};
        saved.current = 3;
        saved.x = 40;
        saved.y = 30;
        QVERIFY(PagePersistence::WriteLastPage(lastPage, {saved}));
        window->RestoreStartPage();
        QCOMPARE(TabTypes(*window), (std::vector<int>{5, 2, 7}));
        QCOMPARE(window->currentIndex(), 2);
        QCOMPARE(CPageTabs::TitleOf(window.get(), 1), PageTabRules::Title(2, 1));
        QCOMPARE(ctx->nTabCount.load(), 3);

        window->setCurrentIndex(1);
        window->SavePreview();
        std::vector<PagePersistence::SavedPage> read;
        QCOMPARE(PagePersistence::ReadLastPage(lastPage, &read), 0);
        QCOMPARE(read.size(), size_t(1));
        QCOMPARE(read[0].tabTypes, (std::vector<int>{5, 2, 7}));
        QCOMPARE(read[0].current, 1);

        while (window->count() > 0)
            window->removeTab(0);
        tree->Write(QStringLiteral("Organization/LastPage.xml"), "<LastPage><Page No=");
        window->RestoreStartPage();
        QCOMPARE(TabTypes(*window), std::vector<int>{0});
    }

    // The parts are wired to the window: the badge's double click opens the event page, a closed
    // last tab leaves a home tab, and the services' signals are the window's own.
    void partsWiredToTheWindow()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        while (window->count() > 0)
            window->removeTab(0);
        ctx->nTabCount = 0;
        window->AddHomeTab();
        emit window->AlarmBadge()->sig_OpenEventPage();
        QCOMPARE(TabTypes(*window), (std::vector<int>{5, 0}));
        window->RemoveSubTabSlot(0);
        window->RemoveSubTabSlot(0);
        QCOMPARE(TabTypes(*window), std::vector<int>{0});

        QSignalSpy added(window.get(), &FatherTabWidget::sig_AddDevice);
        QSignalSpy tip(window.get(), &FatherTabWidget::sig_showTipMessage);
        QSignalSpy login(window.get(), &FatherTabWidget::sig_LoginDevice);
        DEVICE_INFO device;
        std::strcpy(device.szDevName, "added");
        std::strcpy(device.szDevIP, "127.0.0.9");
        device.dwPort = 9;
        QCOMPARE(window->AddDevice(device), 0);
        QCOMPARE(added.count(), 1);
        window->showTipMessage(QStringLiteral("Main.note"), true, 1);
        QCOMPARE(tip.count(), 1);
        window->LoginDevice(deviceA);
        QCOMPARE(login.count(), 1);
    }

    // The window's device, group, login, tree-icon and view signals repeat the data notifier's, in its
    // order: a device leaving gives the tree-item signal before sig_DelDevice, a group leaving
    // sig_DelOrgItem before sig_DelGroupOrg; a logout announced untold gives nothing. (Unknown ids, so
    // the pages' trees change nothing.) The login-state notification of the live handle reaches the
    // notifier; other notifications do not.
    void windowRepeatsTheNotifier()
    {
        FatherTabWidget* w = window.get();
        SignalLog log;
        log.Watch(w, &FatherTabWidget::sig_AddDevice, "AddDevice");
        log.Watch(w, &FatherTabWidget::sig_DelDevTreeItem, "DelDevTreeItem");
        log.Watch(w, &FatherTabWidget::sig_DelDevice, "DelDevice");
        log.Watch(w, &FatherTabWidget::sig_UpdateDevice, "UpdateDevice");
        log.Watch(w, &FatherTabWidget::sig_DropDevice, "DropDevice");
        log.Watch(w, &FatherTabWidget::sig_AddGroupOrg, "AddGroupOrg");
        log.Watch(w, &FatherTabWidget::sig_EditGroupOrg, "EditGroupOrg");
        log.Watch(w, &FatherTabWidget::sig_DropGroup, "DropGroup");
        log.Watch(w, &FatherTabWidget::sig_DelOrgItem, "DelOrgItem");
        log.Watch(w, &FatherTabWidget::sig_DelGroupOrg, "DelGroupOrg");
        log.Watch(w, &FatherTabWidget::sig_LoginDevice, "LoginDevice");
        log.Watch(w, &FatherTabWidget::sig_LogoutDevice, "LogoutDevice");
        log.Watch(w, &FatherTabWidget::sig_CreateDevChannelItem, "CreateDevChannelItem");
        log.Watch(w, &FatherTabWidget::sig_SetDevImage, "SetDevImage");
        log.Watch(w, &FatherTabWidget::sig_SetChannelImage, "SetChannelImage");
        log.Watch(w, &FatherTabWidget::sig_updateView, "updateView");
        DataNotifier* n = DataNotifier::Instance();
        log.Watch(n, &DataNotifier::sig_LoginStateChanged, "notifier LoginStateChanged");
        n->DeviceAdded(901);
        n->DeviceRemoving(901, 2);
        n->DeviceChanged(902);
        n->DeviceMoving(902, 3);
        n->GroupAdded(801);
        n->GroupChanged(801);
        n->GroupMoved(801, 802);
        n->GroupRemoved(801);
        w->LoginDevice(903);
        w->LogoutDevice(903, 2, false);
        w->LogoutDevice(903, 2, true);
        w->CreateDevChannelItem(nullptr, 903, 4, 1, false);
        w->SetDevImage(903, 1, true);
        w->SetChannelImage(903, 2, 3, 0, 1);
        Inner_Msg_t notice{};
        notice.id = MSG_GUI_OPEN_RESULT;
        notice.param[6] = 903;
        w->OnLogicMsgNotify(notice);
        notice.id = MSG_GUI_LOGIN_STATE;
        w->OnLogicMsgNotify(notice);
        n->ViewsChanged();
        QCOMPARE(log.lines, (QStringList{"AddDevice(901)", "DelDevTreeItem(901,true)", "DelDevice(901,2)",
                                         "UpdateDevice(902)", "DropDevice(902,3)", "AddGroupOrg(801)",
                                         "EditGroupOrg(801)", "DropGroup(801,802)", "DelOrgItem(801,true)",
                                         "DelGroupOrg(801)", "LoginDevice(903)", "LogoutDevice(903,2)",
                                         "CreateDevChannelItem(null,903,4,1,false)",
                                         "SetDevImage(903,1,true)", "SetChannelImage(903,2,3,false,true)",
                                         "notifier LoginStateChanged(903)", "updateView()"}));
    }

    // Basic/RecoverPreview: the saved live windows of page 0 that play a stored device come back
    // marked for reopening, and the live view is told to start its reconnect timer.
    void liveWindowsRestored()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->nInitPage = 0;
        ctx->bRecoverPreview = true;
        ctx->nLiveWndCount = 4;
        PagePersistence::SavedPreview preview;
        preview.screenNumber = 12;
        preview.windows = {{1, 2, deviceA, 3, 1, 0}, {2, 1, 99999, 0, 1, 0}, {3, 1, deviceB, 1, 0, 0}};
        QVERIFY(
            PagePersistence::WritePreview(tree->Path(QStringLiteral("Organization/preview.xml")), preview));
        QSignalSpy layout(window.get(), &FatherTabWidget::sig_changePageNo);
        QSignalSpy titles(window.get(), &FatherTabWidget::sig_SetWndTitle);
        QSignalSpy reconnect(window.get(), &FatherTabWidget::sig_startReconnectTimer);
        window->RestoreStartPage();
        QCOMPARE(layout.count(), 1);
        QCOMPARE(layout.at(0), (QList<QVariant>{1, 2}));
        QCOMPARE(titles.count(), 1); // the unknown device and the stopped window stay closed
        QCOMPARE(titles.at(0).at(0).toInt(), 1);
        QCOMPARE(reconnect.count(), 1);
        {
            auto lock = CAppContext::LockWndStates();
            const CPlayWndInfo* info = ctx->GetLiveWndState(0, 1);
            QCOMPARE(info->lDevID, deviceA);
            QCOMPARE(info->nChannel, 3);
            QCOMPARE(info->nStreamType, 2);
            QCOMPARE(info->nState, 1);
            QCOMPARE(int(info->bReopen), 1);
            QCOMPARE(ctx->GetLiveWndState(0, 2)->lDevID, 0);
            QCOMPARE(ctx->GetLiveWndState(0, 3)->lDevID, 0);
            ctx->GetLiveWndState(0, 1)->Reset();
        }
        ctx->bRecoverPreview = false;
        ctx->nLiveWndCount = 0;
    }

    // A tour that ran when the program ended starts again on live page 0 with the saved plan.
    void runningTourRestored()
    {
        struct Executor : ITourExecutor {
            int plan = -1;
            bool running = false;
            bool SetPlan(int id, int) override
            {
                plan = id;
                return true;
            }
            bool Start() override { return running = true; }
            void Stop() override { running = false; }
        } executor;
        std::optional<LogicPort<ITourExecutor>::Registration> port(&executor);
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->nInitPage = 0;
        ctx->bRecoverPreview = true;
        XMLMonitorScheme& scheme = CDataManager::GetInstance()->GetMonitorScheme();
        XMLPlan* plan = scheme.AddPlan("Night round");
        QVERIFY(plan);
        const int planId = plan->GetId();
        auto* live = qobject_cast<CLiveViewWidget*>(CGuiCenter::GetInstance()->GetLiveViewWidget(0));
        QVERIFY(live);
        live->slot_updateCmbTourPlan();
        PagePersistence::SavedPreview preview;
        preview.screenNumber = -1;
        preview.tour = true;
        preview.planId = QString::number(planId);
        QVERIFY(
            PagePersistence::WritePreview(tree->Path(QStringLiteral("Organization/preview.xml")), preview));
        window->RestoreStartPage();
        QVERIFY(executor.running);
        QCOMPARE(executor.plan, planId);
        QCOMPARE(ctx->GetRunState().nTourID, planId);
        live->TourButton()->click(); // stop it again
        QVERIFY(!executor.running);
        port.reset();
        scheme.RemovePlan(planId);
        ctx->bRecoverPreview = false;
    }

    // The device tree's menu reaches the window through its port (the tree sits below the window): a
    // known device opens the Device CFG page, an unknown one nothing.
    void remoteConfigureThroughThePort()
    {
        while (window->count() > 0)
            window->removeTab(0);
        IMainFrame* port = LogicPort<IMainFrame>::Get();
        QVERIFY(port);
        port->ShowRemoteConfigure(99999);
        QCOMPARE(window->count(), 0);
        port->ShowRemoteConfigure(deviceA);
        QCOMPARE(TabTypes(*window), std::vector<int>{int(kTabDeviceCfg)});
        while (window->count() > 0)
            window->removeTab(0);
    }

    // A page whose title holds "&" ("Tour & Task") keeps it in a second window: its tab shows the "&"
    // (a single one would be a shortcut mark) and reads back as the page's title, by which the window's
    // pages are saved; in the light skin its tab takes its captioned picture.
    void anAmpersandTitleKeepsItsPageInASecondWindow_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("dark") << 1;
        QTest::newRow("light") << 2;
    }
    void anAmpersandTitleKeepsItsPageInASecondWindow()
    {
        QFETCH(int, skin);
        CAppContext* ctx = CAppContext::GetInstance();
        const int skinBefore = ctx->nSkinType;
        const auto restore = qScopeGuard([&] { ctx->nSkinType = skinBefore; });
        ctx->nSkinType = skin;
        while (window->count() > 0)
            window->removeTab(0);
        ctx->nTabCount = 0;
        window->AddHomeTab();
        window->slot_TabOpen(kTabTourTask, 1);
        QCOMPARE(TabTypes(*window), (std::vector<int>{13, 0}));
        const QString title = Translate("Main.Tour & Task");
        if (skin == 2) // the light skin
            QCOMPARE(window->tabBar()->tabData(0).toString(), title);

        ChildTabWidget* second = window->SecondaryWindow(0);
        QVERIFY(second);
        window->sloself_tabDrag(0, QGuiApplication::primaryScreen()->availableGeometry().bottomRight() -
                                       QPoint(20, 20));
        QCOMPARE(second->count(), 1);
        QCOMPARE(second->TabTitle(0), title);
        QCOMPARE(FrameRules::TabTypeOfTitle(second->TabTitle(0)), 13);
        const QString text = second->tabText(0);
        QVERIFY2(text.isEmpty() || text == PageTabRules::TabText(title), qPrintable(text));

        second->RemoveSubTabSlot(0);
        while (window->count() > 0)
            window->removeTab(0);
        ctx->nTabCount = 0;
    }

    // A tab dropped away from every window opens a hidden secondary window at the drop point; dropped
    // on the main window's tab strip it comes back. The secondary windows' tabs are saved in
    // LastPage.xml and come back into their window.
    void tabsMoveBetweenWindowsAndAreSaved()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->nInitPage = 2;
        ctx->bRecoverPreview = false;
        while (window->count() > 0)
            window->removeTab(0);
        ctx->nTabCount = 0;
        window->move(0, 0);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->AddHomeTab();
        window->slot_TabOpen(kTabPlayback, 1);
        QCOMPARE(TabTypes(*window), (std::vector<int>{7, 0}));

        ChildTabWidget* second = window->SecondaryWindow(0);
        QVERIFY(second && !second->isVisible());
        // Dropped near the screen's bottom-right corner: the new window opens whole on the screen.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint drop = area.bottomRight() - QPoint(20, 20);
        window->sloself_tabDrag(0, drop);
        QCOMPARE(TabTypes(*window), std::vector<int>{0});
        QVERIFY(second->isVisible());
        QVERIFY2(area.contains(second->geometry()), qPrintable(QStringLiteral("window at %1,%2 %3x%4")
                                                                   .arg(second->x())
                                                                   .arg(second->y())
                                                                   .arg(second->width())
                                                                   .arg(second->height())));
        QCOMPARE(second->count(), 1);
        QCOMPARE(FrameRules::TabTypeOfTitle(second->TabTitle(0)), 7);

        window->SavePreview();
        std::vector<PagePersistence::SavedPage> saved;
        QCOMPARE(
            PagePersistence::ReadLastPage(tree->Path(QStringLiteral("Organization/LastPage.xml")), &saved),
            0);
        QCOMPARE(saved.size(), size_t(2));
        QCOMPARE(saved[1].no, 0);
        QCOMPARE(saved[1].tabTypes, std::vector<int>{7});

        const QPoint mainStrip = window->geometry().topLeft() + QPoint(300, 5);
        emit second->sig_tabDrag(0, mainStrip);
        QCOMPARE(TabTypes(*window), (std::vector<int>{7, 0}));
        QCOMPARE(second->count(), 0);

        while (window->count() > 0)
            window->removeTab(0);
        window->RestoreStartPage();
        QCOMPARE(TabTypes(*window), std::vector<int>{0});
        QCOMPARE(second->count(), 1);
        QVERIFY(second->isVisible());
        second->RemoveSubTabSlot(0);
        QVERIFY(!second->isVisible());

        // Positions saved on a larger screen layout come back on this screen.
        PagePersistence::SavedPage mainPage;
        mainPage.no = PagePersistence::kMainWindow;
        mainPage.tabTypes = {0};
        mainPage.x = -3000;
        mainPage.y = 4000;
        PagePersistence::SavedPage secondPage;
        secondPage.no = 0;
        secondPage.tabTypes = {7};
        secondPage.x = 5000;
        secondPage.y = 4000;
        QVERIFY(PagePersistence::WriteLastPage(tree->Path(QStringLiteral("Organization/LastPage.xml")),
                                               {mainPage, secondPage}));
        while (window->count() > 0)
            window->removeTab(0);
        window->RestoreStartPage();
        QVERIFY(second->isVisible());
        QVERIFY(area.contains(second->geometry()));
        QVERIFY(area.contains(window->geometry().topLeft()));
        second->RemoveSubTabSlot(0);
    }

    // The destructor shuts down in order: the recordings are stopped while the router still runs,
    // then the router goes and the pump stops, and the window links are cleared.
    void cleanupTestCase()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        CDataManager* mgr = CDataManager::GetInstance();
        const std::string key = std::to_string(deviceA) + ":1";
        mgr->SetChannelRecording(key, 1);
        bool routerDuringStop = false;
        onWait = [&] {
            routerDuringStop = ctx->GetLogicMdl() != nullptr;
            mgr->SetChannelRecording(key, 0);
        };
        waits = 0;
        window.reset();
        QCOMPARE(waits, 1);
        QVERIFY(routerDuringStop);
        QVERIFY(ctx->GetLogicMdl() == nullptr);
        QCOMPARE(MainWindow(), nullptr);
        QCOMPARE(LogicPort<IMainFrame>::Get(), nullptr);
        QCOMPARE(MainWindowObject(), nullptr);
        CDataManager::DestroyInstance();
        QDir::setCurrent(startFolder);
        tree.reset();
    }
};

QTEST_MAIN(TstMainFrame)
#include "tst_mainframe.moc"
