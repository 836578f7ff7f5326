// The main window's services besides the device edits: the log inserts against a log database in a
// scratch data folder, the emitters and their thread hand-over, the relay to the frame's signals, the
// notice, the preview right and its use by the start-page restore, and the restart's steps.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidgetItem>
#include <functional>
#include <thread>

#include "AppRestart.h"
#include "CAlarmEventDialog.h"
#include "CAppContext.h"
#include "CDataManager.h"
#include "CHintDialog.h"
#include "CInformation.h"
#include "CLoginDeviceTree.h"
#include "ChannelRights.h"
#include "DataNotifier.h"
#include "DeviceEdits.h"
#include "DeviceTreeBuilder.h"
#include "FrameEmitters.h"
#include "Inner_Msg_ID.h"
#include "LiveService.h"
#include "LogInserts.h"
#include "LogicRoutes.h"
#include "LogicTestData.h"
#include "MsgPayloads.h"
#include "PreviewRight.h"
#include "QMyLabel.h"
#include "ScratchTree.h"
#include "SignalRelay.h"
#include "StartupSteps.h"

namespace {

// The log record of a notification 5 as the router delivers it (text1 may lack its zero).
LogRecordNotice LogMessage(int type, int devId, int channel, int64_t time,
                           const QByteArray& text = QByteArray())
{
    Inner_Msg_t msg{};
    msg.id = MSG_GUI_LOG;
    msg.kind = MSG_KIND_NOTIFY;
    msg.param[0] = channel;
    msg.param[1] = type;
    msg.param[6] = devId;
    msg.param[7] = static_cast<intptr_t>(time);
    std::memcpy(msg.text1, text.constData(), std::min<size_t>(text.size(), sizeof msg.text1));
    return LogRecordNotice::Unpack(msg);
}

// A data folder with the user's log tables open.
class LogFolder {
public:
    LogFolder()
    {
        CDataManager::DestroyInstance();
        m_tree.MakeDir(QStringLiteral("Organization"));
        CLogStore& logs = CDataManager::GetInstance()->GetLogStore();
        ok = logs.Open(m_tree.Path(QStringLiteral("Organization")));
        logs.SetUser(QStringLiteral("admin"));
        ok = ok && logs.CreateUserTables();
    }
    ~LogFolder() { CDataManager::DestroyInstance(); }
    bool ok = false;

private:
    ScratchTree m_tree;
};

constexpr int64_t kNoon = 1760000000;

std::vector<OPERATE_LOG_INFO> OperationRows(std::vector<EventEntry>* events)
{
    events->assign(8, EventEntry{});
    std::vector<OPERATE_LOG_INFO> rows(8);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].pEvent = &(*events)[i];
    const int n = CDataManager::GetInstance()->GetLogStore().QueryOperationLogs(
        QString(), kNoon - 10, kNoon + 10, rows.data(), int(rows.size()));
    rows.resize(std::max(n, 0));
    return rows;
}

// Records the steps of a restart.
class RecordedRestart : public IRestartActions {
public:
    QStringList steps;
    bool confirm = true;
    bool starts = true;
    bool ConfirmRestart() override
    {
        steps << QStringLiteral("confirm");
        return confirm;
    }
    void QuitBackup() override { steps << QStringLiteral("quit backup"); }
    void HideWindow() override { steps << QStringLiteral("hide"); }
    void QuitApplication() override { steps << QStringLiteral("quit"); }
    bool StartProgram(const QString& path, const QStringList& arguments) override
    {
        steps << QStringLiteral("start %1 [%2]").arg(path, arguments.join(QLatin1Char(' ')));
        return starts;
    }
    QString ProgramPath() const override { return QStringLiteral("/opt/zorvik/bin/Zorvik"); }
};

// A frame that declares some of the services' signals under the same signatures.
class PartialFrame : public QObject {
    Q_OBJECT
signals:
    void sig_setActiceWnd(int wnd);
    void sig_OnLogicMsgNotify(Inner_Msg_t msg);
    void sig_InsertOperateInfo(long number, QString text);
};

// The device item of a device under an item, depth first; null when there is none.
QTreeWidgetItem* DeviceItem(QTreeWidgetItem* start, int devId)
{
    if (!start)
        return nullptr;
    if (start->data(0, ItemRoleKind).toInt() == 1 && start->data(0, ItemRoleId).toInt() == devId)
        return start;
    for (int i = 0; i < start->childCount(); ++i)
        if (QTreeWidgetItem* found = DeviceItem(start->child(i), devId))
            return found;
    return nullptr;
}

} // namespace

class TstFrameServices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterRecordTypes(); }

    // Operation records: an entry and the signal for every type, a database row only for type 10.
    void operationLog_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("rows");
        QTest::newRow("operation") << 10 << 1;
        QTest::newRow("other type") << 3 << 0;
    }
    void operationLog()
    {
        QFETCH(int, type);
        QFETCH(int, rows);
        LogFolder folder;
        QVERIFY(folder.ok);
        LogInserts logs;
        QSignalSpy spy(&logs, &LogInserts::sig_InsertOperateInfo);
        logs.InsertOperateInfo(LogMessage(type, 12, 3, kNoon, "Login"));
        QCOMPARE(spy.size(), 1);
        const int number = spy.at(0).at(0).toInt();
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Login"));
        const EventEntry* entry = CAppContext::GetInstance()->GetEventEntry(number);
        QVERIFY(entry);
        QCOMPARE(entry->lDevID, 12);
        QCOMPARE(int(entry->nChannel), 3);
        QCOMPARE(int(entry->nEventType), type);
        QCOMPARE(int(entry->bReleased), 0);
        QCOMPARE(entry->nTime, kNoon);
        std::vector<EventEntry> events;
        const auto found = OperationRows(&events);
        QCOMPARE(int(found.size()), rows);
        if (rows) {
            QCOMPARE(QString::fromUtf8(found[0].szDescription), QStringLiteral("Login"));
            QCOMPARE(found[0].pEvent->nTime, kNoon);
        }
    }

    // A description that fills text1 without a terminating zero: read within the field, cut to the
    // 255 bytes of the record at a character boundary, the same text in the row and the signal.
    void longDescriptionIsCutWhole()
    {
        LogFolder folder;
        QVERIFY(folder.ok);
        LogInserts logs;
        QSignalSpy spy(&logs, &LogInserts::sig_InsertOperateInfo);
        QByteArray text;
        while (text.size() < 256)
            text += "\xc3\xa9"; // "é", two bytes each
        logs.InsertOperateInfo(LogMessage(10, 1, 0, kNoon, text));
        const QString expected = QString::fromUtf8(text.left(254));
        QCOMPARE(spy.at(0).at(1).toString(), expected);
        std::vector<EventEntry> events;
        const auto found = OperationRows(&events);
        QCOMPARE(int(found.size()), 1);
        QCOMPARE(QString::fromUtf8(found[0].szDescription), expected);
    }

    void alarmLog()
    {
        LogFolder folder;
        QVERIFY(folder.ok);
        LogInserts logs;
        QSignalSpy spy(&logs, &LogInserts::sig_InsertAlarmInfo);
        // A pooled entry handed out again starts with its flags cleared.
        CAppContext* ctx = CAppContext::GetInstance();
        EventEntry* old = ctx->NewEventEntry();
        ctx->ReleaseEventEntry(old->nNumber);
        logs.InsertAlarmInfo(LogMessage(LOG_ALARM_MOTION, 21, 4, kNoon));
        QCOMPARE(spy.size(), 1);
        const EventEntry* entry = ctx->GetEventEntry(spy.at(0).at(0).toInt());
        QVERIFY(entry);
        QCOMPARE(int(entry->bAlarm), 1);
        QCOMPARE(int(entry->bReleased), 0);
        QCOMPARE(int(entry->nEventType), int(LOG_ALARM_MOTION));
        LOG_QUERY_INFO query;
        query.nDevID = 21;
        query.nAlarmType = LOG_ALARM_ANY;
        query.tBegin = kNoon - 10;
        query.tEnd = kNoon + 10;
        EventEntry rows[4];
        QCOMPARE(CDataManager::GetInstance()->GetLogStore().QueryAlarmLogs(query, rows), 1);
        QCOMPARE(int(rows[0].nChannel), 4);
        QCOMPARE(rows[0].nTime, kNoon);
    }

    // Each emitter and the signal it gives; calls that choose a window type without a signal give none.
    void emitters_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("reset live") << "reset 0" << QByteArray("sig_resetWnd(int)") << QVariantList{1003};
        QTest::newRow("reset alarm") << "reset 1" << QByteArray("sig_resetAlarmWnd(int)")
                                     << QVariantList{1003};
        QTest::newRow("reset other") << "reset 2" << QByteArray() << QVariantList{};
        QTest::newRow("refresh live")
            << "refresh 0" << QByteArray("sig_EnableRefresWnd(int,bool)") << QVariantList{7, false};
        QTest::newRow("refresh playback")
            << "refresh 2" << QByteArray("sig_PlaybackEnableRefresWnd(int,bool)") << QVariantList{7, false};
        QTest::newRow("refresh config")
            << "refresh 4" << QByteArray("sig_CFGEnableRefresWnd(int,bool)") << QVariantList{7, false};
        QTest::newRow("refresh e-map")
            << "refresh 5" << QByteArray("sig_EmapEnableRefresWnd(int,bool)") << QVariantList{7, false};
        QTest::newRow("refresh alarm") << "refresh 1" << QByteArray() << QVariantList{};
        QTest::newRow("refresh type 3") << "refresh 3" << QByteArray() << QVariantList{};
        QTest::newRow("alarm video") << "alarm video" << QByteArray("sig_showAlarmVideoDlg(bool)")
                                     << QVariantList{true};
        QTest::newRow("window title") << "title" << QByteArray("sig_SetWndTitle(int,int,QString)")
                                      << QVariantList{3, 1, QStringLiteral("Door")};
    }
    void emitters()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, signal);
        QFETCH(QVariantList, args);
        LogicRoutes routes;
        LiveService emitters(routes);
        const QMetaObject* meta = emitters.metaObject();
        // Every signal of the object counts, so a call that should emit nothing is caught emitting.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        QStringList names;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod m = meta->method(i);
            if (m.methodType() != QMetaMethod::Signal)
                continue;
            spies.push_back(std::make_unique<QSignalSpy>(&emitters, m));
            names << QString::fromLatin1(m.methodSignature());
        }
        const std::map<QString, std::function<void()>> calls{
            {"reset 0", [&] { emitters.resetWnd(1003, 0); }},
            {"reset 1", [&] { emitters.resetWnd(1003, 1); }},
            {"reset 2", [&] { emitters.resetWnd(1003, 2); }},
            {"refresh 0", [&] { emitters.EnableRefresWnd(7, false, 0); }},
            {"refresh 1", [&] { emitters.EnableRefresWnd(7, false, 1); }},
            {"refresh 2", [&] { emitters.EnableRefresWnd(7, false, 2); }},
            {"refresh 3", [&] { emitters.EnableRefresWnd(7, false, 3); }},
            {"refresh 4", [&] { emitters.EnableRefresWnd(7, false, 4); }},
            {"refresh 5", [&] { emitters.EnableRefresWnd(7, false, 5); }},
            {"alarm video", [&] { emitters.showAlarmVideoDlg(); }},
            {"title", [&] { emitters.SetWndTitle(3, 1, QStringLiteral("Door")); }},
        };
        calls.at(call)();
        for (size_t i = 0; i < spies.size(); ++i) {
            if (names[int(i)].toLatin1() == signal) {
                QCOMPARE(spies[i]->size(), 1);
                QCOMPARE(spies[i]->at(0), args);
            } else {
                QVERIFY2(spies[i]->isEmpty(), qPrintable(names[int(i)]));
            }
        }
    }

    // Emitters called on the message-pump thread reach the frame's signals, through the relay, on the
    // GUI thread, with the message copied.
    void relayHandsOverToGuiThread()
    {
        LogicRoutes routes;
        LiveService emitters(routes);
        LogInserts logs;
        PartialFrame frame;
        const QStringList missing = RelaySignals(&emitters, &frame);
        QVERIFY(!missing.contains(QStringLiteral("sig_setActiceWnd(int)")));
        QVERIFY(missing.contains(QStringLiteral("sig_resetWnd(int)")));
        QVERIFY(RelaySignals(&logs, &frame).contains(QStringLiteral("sig_InsertAlarmInfo(long)")));
        QList<QThread*> threads;
        int notified = 0;
        connect(&frame, &PartialFrame::sig_setActiceWnd, [&](int wnd) {
            threads << QThread::currentThread();
            QCOMPARE(wnd, 41);
        });
        connect(&frame, &PartialFrame::sig_OnLogicMsgNotify, [&](const Inner_Msg_t& msg) {
            threads << QThread::currentThread();
            notified = msg.id;
        });
        std::thread pump([&] {
            emitters.setActiceWnd(41);
            Inner_Msg_t msg{};
            msg.id = 16;
            emitters.OnLogicMsgNotify(msg);
            msg.id = 0; // the sender's message changes after the call: the receiver has its copy
        });
        pump.join();
        QTRY_COMPARE(threads.size(), 2);
        QCOMPARE(threads[0], QThread::currentThread());
        QCOMPARE(threads[1], QThread::currentThread());
        QCOMPARE(notified, 16);
    }

    // The services reach a device tree of the kit through the data notifier: a login announced on
    // the pump thread adds the device; deleting its group removes group and device.
    void kitTreeFollowsTheServices()
    {
        LogicTestData data;
        DeviceEdits edits;
        ORG_INFO hall;
        hall.nParentID = 0;
        std::strcpy(hall.szOrgName, "Hall");
        QCOMPARE(edits.AddGroupOrg(&hall), 0);
        CLoginDeviceTree tree;
        QVERIFY(DeviceTreeBuilder::FindGroupItem(tree.rootGroupItem(), hall.nOrgID));
        DEVICE_INFO dev;
        std::strcpy(dev.szDevIP, "10.0.3.1");
        dev.dwPort = 8000;
        dev.nOrgID = hall.nOrgID;
        const int devId = CDataManager::GetInstance()->AddDevice(dev);
        QVERIFY(devId > 0);
        std::thread pump([&] { DataNotifier::Instance()->DeviceLoggedIn(devId); });
        pump.join();
        QTRY_VERIFY(DeviceItem(tree.rootGroupItem(), devId));
        ORG_INFO record;
        QCOMPARE(CDataManager::GetInstance()->GetOrg(hall.nOrgID, &record), 0);
        edits.DelGroupOrg(record);
        QVERIFY(!DeviceTreeBuilder::FindGroupItem(tree.rootGroupItem(), hall.nOrgID));
        QVERIFY(!DeviceItem(tree.rootGroupItem(), devId));
    }

    // A notice asked for on any thread is built on the GUI thread with the translated text; a notice
    // with show false is never built.
    void tipMessages()
    {
        QWidget window;
        LogicRoutes routes;
        LiveService live(routes);
        FrameEmitters emitters;
        emitters.Attach(&live);
        emitters.SetNoticeParent(&window);
        live.showTipMessage(QStringLiteral("Record saved"), false, 0);
        std::thread pump([&] { live.showTipMessage(QStringLiteral("Record saved"), true, 1); });
        pump.join();
        QTRY_COMPARE(window.findChildren<CHintDialog*>().size(), 1);
        CHintDialog* notice = window.findChild<CHintDialog*>();
        QCOMPARE(notice->thread(), qApp->thread());
        bool shown = false;
        for (QPushButton* line : notice->findChildren<QPushButton*>())
            shown = shown || line->text() == QStringLiteral("Record saved");
        QVERIFY(shown);
        QCOMPARE(notice->folder(), QStringLiteral("Record saved")); // a kind-1 line keeps its folder
        // Every call makes a notice of its own.
        live.showTipMessage(QStringLiteral("Second"), true, 0);
        QCOMPARE(window.findChildren<CHintDialog*>().size(), 2);
    }

    // The device-configuration and e-map video windows stop and resume painting through the frame's
    // own receivers (a video pane excepted); a window number out of the e-map table changes nothing.
    void paneRepaintSwitches()
    {
        QWidget single, emap;
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->SetSingleWindow(&single, 0);
        ctx->SetEmapWindow(&emap, 0, 1);
        LogicRoutes routes;
        LiveService live(routes);
        FrameEmitters emitters;
        emitters.Attach(&live);
        live.EnableRefresWnd(33, false, LiveService::kConfigWnd);
        QVERIFY(!single.updatesEnabled());
        live.EnableRefresWnd(1, false, LiveService::kEmapWnd);
        QVERIFY(!emap.updatesEnabled());
        live.EnableRefresWnd(7, true, LiveService::kEmapWnd);
        QVERIFY(!emap.updatesEnabled());
        live.EnableRefresWnd(1, true, LiveService::kEmapWnd);
        live.EnableRefresWnd(0, true, LiveService::kConfigWnd);
        QVERIFY(single.updatesEnabled() && emap.updatesEnabled());
        // A video pane keeps painting: its pictures arrive through its own paint.
        QMyLabel pane;
        ctx->SetSingleWindow(&pane, 0);
        live.EnableRefresWnd(0, false, LiveService::kConfigWnd);
        QVERIFY(pane.updatesEnabled());
        ctx->SetSingleWindow(nullptr, 0);
        ctx->SetEmapWindow(nullptr, 0, 1);
    }

    // The badge follows the Alarm/EventDialog setting and shows the unhandled count when told.
    void alarmBadgeServices()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        CAlarmEventDialog badge;
        QWidget window;
        FrameEmitters emitters;
        emitters.RefreshEventDialog(); // no badge yet: nothing happens
        emitters.SetAlarmBadge(&badge, &window);
        ctx->bEventDialog = true;
        emitters.RefreshEventDialog();
        QVERIFY(badge.isVisible());
        ctx->nEventCount[1] = 7;
        emitters.RefreshAlarmCount();
        QCOMPARE(badge.Text(), CAlarmEventDialog::CountText(7));
        ctx->bEventDialog = false;
        emitters.RefreshEventDialog();
        QVERIFY(!badge.isVisible());
        ctx->nEventCount[1] = 0;
    }

    void previewRight_data()
    {
        QTest::addColumn<QStringList>("map"); // key, value, key, value ...
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("administrator, key not in the map") << QStringList{"admin", "admin"} << "7:0" << true;
        QTest::newRow("preview bit") << QStringList{"7:0", "3"} << "7:0" << true;
        QTest::newRow("playback only") << QStringList{"7:0", "2"} << "7:0" << false;
        QTest::newRow("other channel") << QStringList{"7:1", "31"} << "7:0" << false;
        QTest::newRow("not a number") << QStringList{"7:0", "x1"} << "7:0" << false;
        QTest::newRow("admin entry of another value")
            << QStringList{"admin", "add", "7:0", "0"} << "7:0" << false;
        QTest::newRow("empty map") << QStringList{} << "7:0" << false;
    }
    void previewRight()
    {
        QFETCH(QStringList, map);
        QFETCH(QString, key);
        QFETCH(bool, allowed);
        QMap<QString, QString> rights;
        for (int i = 0; i + 1 < map.size(); i += 2)
            rights.insert(map[i], map[i + 1]);
        QCOMPARE(ChannelRights::HasRight(rights, key, ChannelRights::kPreview), allowed);
    }

    // The start-page restore passes over a saved window whose channel the user may not watch and goes
    // on with the next.
    void restoreSkipsWindowsWithoutRight()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->mapChannelRight = {{QStringLiteral("4:0"), QStringLiteral("1")},
                                {QStringLiteral("4:1"), QStringLiteral("2")},
                                {QStringLiteral("5:0"), QStringLiteral("17")}};
        PagePersistence::SavedPreview preview;
        for (auto [wnd, dev, ch] : {std::tuple{0, 4, 0}, std::tuple{1, 4, 1}, std::tuple{2, 5, 0}}) {
            PagePersistence::SavedWindow w;
            w.wndNo = wnd;
            w.devId = dev;
            w.channel = ch;
            w.playStatus = 1;
            preview.windows.push_back(w);
        }
        const auto windows = WindowsWithPreviewRight(preview, 4);
        QCOMPARE(int(windows.size()), 2);
        QCOMPARE(windows[0].wndNo, 0);
        QCOMPARE(windows[1].wndNo, 2);
        ctx->mapChannelRight.clear();
    }

    void restartSteps_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("steps");
        const QStringList all{"confirm", "quit backup", "hide", "quit", "start /opt/zorvik/bin/Zorvik []"};
        QTest::newRow("accepted") << true << true << true << all;
        QTest::newRow("declined") << false << true << false << QStringList{"confirm"};
        QTest::newRow("new process fails") << true << false << false << all;
    }
    void restartSteps()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, starts);
        QFETCH(bool, result);
        QFETCH(QStringList, steps);
        RecordedRestart actions;
        actions.confirm = confirm;
        actions.starts = starts;
        QCOMPARE(RestartApp(actions), result);
        QCOMPARE(actions.steps, steps);
    }

    // The program's own question: declining it leaves the window shown and the program running.
    void restartQuestionDeclined()
    {
        QWidget window;
        window.show();
        AppRestartActions actions(nullptr, &window);
        QString question;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<CInformation*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QLabel* label : box->findChildren<QLabel*>())
                question += label->text();
            auto* cancel = box->findChild<QPushButton*>(QStringLiteral("btnCancel"));
            QVERIFY(cancel && cancel->isVisible());
            cancel->click();
        });
        QVERIFY(!RestartApp(actions));
        QVERIFY(question.contains(QStringLiteral("Are you restarting?")));
        QVERIFY(window.isVisible());
        QCOMPARE(actions.ProgramPath(), QCoreApplication::applicationFilePath());
    }
};

QTEST_MAIN(TstFrameServices)
#include "tst_frameservices.moc"
