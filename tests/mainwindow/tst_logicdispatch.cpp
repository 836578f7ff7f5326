// The logic-message pump and dispatcher with the services' routes: every id reaches its receiver,
// on the pump thread (the handles, the alarm filter, the log inserts) or through a service's signal on
// the GUI thread, through the real GUI queue and request register of the application context.
#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "AlarmService.h"
#include "CAppContext.h"
#include "CPlayWndInfo.h"
#include "ConfigureService.h"
#include "Inner_Msg_ID.h"
#include "LiveService.h"
#include "LogicDispatcher.h"
#include "LogicRoutes.h"
#include "PlaybackService.h"

namespace {
// The message is value-initialised, so seq, result, every param and both texts start at zero; only
// kind and id are set.
Inner_Msg_t Message(int kind, int id)
{
    Inner_Msg_t m{};
    m.kind = kind;
    m.id = id;
    return m;
}

// One receiver call as the tables compare it: the receiver's name, whether it ran on the GUI
// thread, and its values as text.
struct ReceivedCall {
    QString name;
    bool onGui = false;
    QString values; // the values the receiver got, joined by spaces
};

// Records which receiver got a call, with which values and whether it ran on the GUI thread. Any
// thread may record; Calls() copies under the lock, element by element and text by text, so that the
// caller's list shares no buffer with the one the recording threads go on appending to.
class Recorder {
public:
    QList<ReceivedCall> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QList<ReceivedCall> copy;
        copy.reserve(m_calls.size());
        for (const ReceivedCall& c : m_calls)
            copy.append({QString(c.name.constData(), c.name.size()), c.onGui,
                         QString(c.values.constData(), c.values.size())});
        return copy;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }
    void Add(const char* name, const QString& values)
    {
        // The thread is checked before the lock is taken, so the flag describes the caller. The
        // GUI thread here is the thread the application object lives on.
        const bool onGui = QThread::currentThread() == QCoreApplication::instance()->thread();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.append({QString::fromLatin1(name), onGui, values});
    }

    // Ints joins the numbers with single spaces, for example {3, 41, -2} gives "3 41 -2".
    static QString Ints(std::initializer_list<long long> values)
    {
        QStringList parts;
        for (long long v : values)
            parts << QString::number(v);
        return parts.join(QLatin1Char(' '));
    }
    // Pair lists the request's id and seq, then the answer's id, seq and result. For example,
    // request 152 with seq 7 answered with result 0 gives "152 7 152 7 0".
    static QString Pair(const Inner_Msg_t& q, const Inner_Msg_t& a)
    {
        return Ints({q.id, q.seq, a.id, a.seq, a.result});
    }

private:
    mutable std::mutex m_mutex;
    QList<ReceivedCall> m_calls;
};

// The panes that draw decoder ports 0 and 63; no other port is drawn. The panes are only compared,
// never used: an address stands for each.
std::vector<QWidget*> PanesOfPort(int port)
{
    // The storage is static, so every call returns the same address for a port. The pane set
    // through SetLiveWindow and the pane the live service looks up then compare equal.
    static char panes[2];
    if (port == 0)
        return {reinterpret_cast<QWidget*>(&panes[0])};
    if (port == 63)
        return {reinterpret_cast<QWidget*>(&panes[1])};
    return {};
}

} // namespace

// Each case gets new services and a started dispatcher in init, and loses them in cleanup.
// Messages go in through the context's GUI queue, and the test reads which receivers ran from the
// Recorder.
class TstLogicDispatch : public QObject {
    Q_OBJECT
    Recorder rec;
    // This object lives on the GUI thread. A signal connected to it with the default connection
    // and emitted from the pump thread is queued to the GUI loop, so its receiver records onGui
    // true.
    QObject gui; // the GUI receivers' context
    LogicRoutes routes;
    std::unique_ptr<LiveService> live;
    std::unique_ptr<PlaybackService> playback;
    std::unique_ptr<ConfigureService> config;
    std::unique_ptr<AlarmService> alarms;
    // The dispatcher is owned here through a raw pointer: it is created in init and deleted in
    // cleanup.
    LogicDispatcher* dispatcher = nullptr;
    CAppContext* ctx = nullptr;
    // The seq that the context gave the last request Answer registered, so responsesRouteById can
    // check that the request left the register.
    int lastSeq = 0;

    // A request registered as a page would, then its answer queued for the pump.
    void Answer(int id, int result = 0, int twice = 1)
    {
        // RegisterRequest fills in request.seq, which is read just below. The response copies that
        // seq so the dispatcher can match it to the registered request.
        Inner_Msg_t request = Message(MSG_KIND_REQUEST, id);
        ctx->RegisterRequest(&request);
        lastSeq = request.seq;
        Inner_Msg_t response = Message(MSG_KIND_RESPONSE, id);
        response.seq = request.seq;
        response.result = result;
        // With twice = 2 the same answer is queued twice, to show that only the first one finds
        // its request.
        for (int i = 0; i < twice; ++i)
            ctx->PostGuiMessage(response);
    }
    // A marker notification (17) that closes a case: everything queued before it has been dispatched
    // once the marker's receiver ran.
    QList<ReceivedCall> Drain()
    {
        // The marker is notification 17 with param[6] = -99. It reaches UpdateDevice on the GUI
        // thread and is recorded as "-99". The queue keeps its order, so once the marker arrives,
        // every message posted before it has been dispatched.
        Inner_Msg_t marker = Message(MSG_KIND_NOTIFY, MSG_GUI_DEVICE_UPDATED);
        marker.param[6] = -99;
        ctx->PostGuiMessage(marker);
        // QTRY macros return from the function they are in when they fail, which only works in a
        // function that returns void; the lambda gives them one inside Drain, which returns a
        // list.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!rec.Calls().isEmpty() && rec.Calls().last().values == "-99", 5000);
        }();
        QCoreApplication::processEvents();
        QList<ReceivedCall> calls = rec.Calls();
        // The marker's own entry is dropped, so each case compares only the calls its own messages
        // caused.
        if (!calls.isEmpty() && calls.last().values == QLatin1String("-99"))
            calls.removeLast();
        return calls;
    }

private slots:
    // The services on the test's routes, their pump-thread targets and their signals recorded.
    void MakeServices()
    {
        using Q = const Inner_Msg_t&;
        // The Targets are the pump-thread receivers, recorded directly. The last one maps a
        // decoder port to the panes that draw it.
        live = std::make_unique<LiveService>(
            routes, LiveService::Targets{[this](Q q, Q a) { rec.Add("RealPlayAck", Recorder::Pair(q, a)); },
                                         [this](Q m) { rec.Add("RealPlayNotify", QString::number(m.id)); },
                                         [this](int devId) { rec.Add("SaveDevice", QString::number(devId)); },
                                         [](int port) { return PanesOfPort(port); }});
        playback = std::make_unique<PlaybackService>(routes, PlaybackService::Targets{[this](Q q, Q a) {
                                                         rec.Add("PlaybackHandleAck", Recorder::Pair(q, a));
                                                     }});
        config = std::make_unique<ConfigureService>(routes, ConfigureService::Targets{[this](Q q, Q a) {
                                                        rec.Add("ConfigureAck", Recorder::Pair(q, a));
                                                    }});
        alarms = std::make_unique<AlarmService>(
            routes, AlarmService::Targets{[this](Q m) { rec.Add("AddAlarm", QString::number(m.id)); }});
        // DirectConnection runs the log-record receiver on the emitting pump thread, so
        // InsertOperateInfo and InsertAlarmInfo record onGui false.
        connect(
            alarms.get(), &AlarmService::sig_logRecord, &gui,
            [this](const LogRecordNotice& r) {
                rec.Add(r.IsOperation() ? "InsertOperateInfo" : "InsertAlarmInfo", QString::number(r.type));
            },
            Qt::DirectConnection);
        // The GUI receivers.
        connect(live.get(), &LiveService::sig_ptzOnLogicMsgAck, &gui,
                [this](Q q, Q a) { rec.Add("PtzAck", Recorder::Pair(q, a)); });
        connect(live.get(), &LiveService::sig_showTipMessage, &gui,
                [this](const QString& text, int) { rec.Add("ShowTip", text); });
        connect(live.get(), &LiveService::sig_SetWndMessage, &gui, [this](int w, int, const QString& text) {
            rec.Add("SetLiveWndMessage", QString::number(w) + ' ' + text);
        });
        connect(live.get(), &LiveService::sig_UpdateDevice, &gui,
                [this](long devId) { rec.Add("UpdateDevice", QString::number(devId)); });
        connect(live.get(), &LiveService::sig_setVoice, &gui,
                [this](int volume) { rec.Add("SetVoice", QString::number(volume)); });
        connect(live.get(), &LiveService::sig_setColor, &gui, [this](int b, int c, int s, int h) {
            rec.Add("SetColor", Recorder::Ints({b, c, s, h}));
        });
        // One recording lambda serves both configuration signals, told apart only by the name
        // passed in.
        auto configAnswer = [this](const char* name) {
            return [this, name](const DeviceConfigAnswer& a) {
                // The buffer pointer is recorded as a number, so
                // configurationAnswerCarriesItsFields can compare the address value that param[4]
                // carried.
                rec.Add(name,
                        Recorder::Ints({a.seq, a.command, reinterpret_cast<intptr_t>(a.buffer), a.result}));
            };
        };
        connect(config.get(), &ConfigureService::sig_configGot, &gui, configAnswer("CfgGetResult"));
        connect(config.get(), &ConfigureService::sig_configSet, &gui, configAnswer("CfgSetResult"));
        connect(config.get(), &ConfigureService::sig_ChangeDevInfoResult, &gui,
                [this](const NetSettingsAnswer& a) {
                    // The result, the login address and the IP are recorded, so
                    // networkRecordsTravelByValue can check that both records reached the GUI
                    // thread.
                    rec.Add("ChangeDevInfoResult", Recorder::Ints({a.result}) + ' ' +
                                                       QString::fromLatin1(a.login.szAddress) + ' ' +
                                                       QString::fromLatin1(a.net.szIP));
                });
        connect(config.get(), &ConfigureService::sig_ChangeOverNetDevInfoResult, &gui,
                [this](const LanNetSettingsAnswer& a) {
                    rec.Add("ChangeOverNetDevInfoResult", Recorder::Ints({a.result}) + ' ' +
                                                              QString::fromLatin1(a.login.szAddress) + ' ' +
                                                              QString::fromLatin1(a.net.szMac));
                });
        connect(config.get(), &ConfigureService::sig_searchResult, &gui, [this](const SearchResultNotice& n) {
            rec.Add("SearchResult", Recorder::Ints({n.result, n.count, n.family}));
        });
        connect(playback.get(), &PlaybackService::sig_recordQueried, &gui,
                [this](const RecordQueryAnswer& a) {
                    rec.Add("PlaybackAck", Recorder::Ints({a.queryNo, a.result}));
                });
        connect(playback.get(), &PlaybackService::sig_playControlled, &gui,
                [this](const PlayControlAnswer& a) {
                    rec.Add("PlaybackAck", Recorder::Ints({a.playNo, a.result}));
                });
        connect(
            playback.get(), &PlaybackService::sig_playbackEvent, &gui,
            [this](const PlaybackEventNotice& n) { rec.Add("PlaybackNotify", QString::number(n.event)); });
        connect(playback.get(), &PlaybackService::sig_SetWndMessage, &gui,
                [this](int w, const QString& text) {
                    rec.Add("SetPlaybackWndMessage", QString::number(w) + ' ' + text);
                });
    }

    // The context is fetched again because cleanup destroyed the last one. The services are built
    // before the dispatcher starts, so their routes are in place before the first message is
    // pumped.
    void init()
    {
        ctx = CAppContext::GetInstance();
        rec.Clear();
        MakeServices();
        dispatcher = new LogicDispatcher(&routes);
        dispatcher->Start();
    }
    void cleanup()
    {
        // The dispatcher is deleted before the services whose routes it calls.
        delete dispatcher;
        dispatcher = nullptr;
        // Any GUI-thread call still queued runs now, while its service still exists, instead of in
        // the next case.
        QCoreApplication::processEvents(); // nothing queued reaches the next case
        alarms.reset();
        config.reset();
        playback.reset();
        live.reset();
        // Destroy drops the context, so the next init starts with an empty GUI queue, request
        // register and window state.
        CAppContext::Destroy();
    }

    // Each row covers a range of ids and becomes one data row per id. For example, {252, 257}
    // gives six rows, each expecting PtzAck on the GUI thread. The gaps 155, 258 and 407, and the
    // ids 101 and 0, expect no receiver.
    void responsesRouteById_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("receivers"); // in order; "*" after a name: on the GUI thread
        const struct {
            int first, last;
            QStringList receivers;
        } rows[] = {
            {152, 154, {"RealPlayAck"}},
            {155, 155, {}},
            {156, 159, {"RealPlayAck"}},
            {202, 202, {"RealPlayAck"}},
            {272, 272, {"RealPlayAck"}},
            {352, 353, {"RealPlayAck"}},
            {252, 257, {"PtzAck*"}},
            {258, 258, {}},
            {259, 261, {"PtzAck*"}},
            {262, 262, {"CfgGetResult*"}},
            {263, 263, {"CfgSetResult*"}},
            {264, 271, {"ConfigureAck"}},
            {273, 273, {"ConfigureAck"}},
            {274, 274, {"ChangeDevInfoResult*"}},
            {275, 275, {"ChangeOverNetDevInfoResult*"}},
            {402, 402, {"PlaybackAck*"}},
            {403, 404, {"PlaybackHandleAck", "PlaybackAck*"}},
            {405, 406, {"PlaybackAck*"}},
            {407, 407, {}},
            {101, 101, {}},
            {0, 0, {}},
        };
        for (const auto& row : rows)
            for (int id = row.first; id <= row.last; ++id)
                QTest::addRow("%d", id) << id << row.receivers;
    }
    void responsesRouteById()
    {
        QFETCH(int, id);
        QFETCH(QStringList, receivers);
        // One request is registered and a single response with result 0 is queued for it.
        Answer(id);
        QStringList got;
        for (const ReceivedCall& c : Drain())
            got << c.name + (c.onGui ? "*" : "");
        QCOMPARE(got, receivers);
        // Routed or not, the answer took its request out of the register.
        Inner_Msg_t left{};
        // TakeRequest gives -1 here because the seq is no longer registered, whether or not a
        // receiver took the answer.
        QCOMPARE(ctx->TakeRequest(lastSeq, &left), -1);
    }

    void notificationsRouteById_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("receivers"); // in order; "*" after a name: on the GUI thread
        auto add = [](int id, int result, QStringList receivers) {
            QTest::addRow("%d/%d", id, result) << id << result << receivers;
        };
        // These notification ids go only to the live handle, on the pump thread.
        for (int id : {1, 3, 4, 6, 7, 8, 13})
            add(id, 0, {"RealPlayNotify"});
        add(2, 0, {"AddAlarm"});
        add(9, 0, {"PlaybackNotify*"});
        add(10, 0, {"SaveDevice"});
        add(11, 0, {"SearchResult*"});
        add(12, 0, {"RealPlayNotify"}); // the live handle tells the stop (the file, or a full disk)
        add(12, -1, {"RealPlayNotify"});
        // Notification 16 with result 0 also shows a tip on the GUI thread. With result -1 and no
        // error number, only the live handle gets it (see snapshotNotWrittenIsTold).
        add(16, 0, {"RealPlayNotify", "ShowTip*"});
        add(16, -1, {"RealPlayNotify"});
        add(17, 0, {"UpdateDevice*"});
        add(19, 0, {});
        add(0, 0, {});
        add(-5, 0, {});
    }
    void notificationsRouteById()
    {
        QFETCH(int, id);
        QFETCH(int, result);
        QFETCH(QStringList, receivers);
        Inner_Msg_t m = Message(MSG_KIND_NOTIFY, id);
        m.result = result;
        // Both texts are filled, so a receiver that reads a file name or folder has one.
        std::strcpy(m.text1, "file.mp4");
        std::strcpy(m.text2, "/rec");
        ctx->PostGuiMessage(m);
        QStringList got;
        for (const ReceivedCall& c : Drain())
            got << c.name + (c.onGui ? "*" : "");
        QCOMPARE(got, receivers);
    }

    void logRecordsSplitByKind()
    {
        // param[1] picks the log kind: 10 is recorded as an operation and 3 as an alarm. The two
        // calls come back in the order they were posted.
        Inner_Msg_t m = Message(MSG_KIND_NOTIFY, MSG_GUI_LOG);
        m.param[1] = 10;
        ctx->PostGuiMessage(m);
        m.param[1] = 3;
        ctx->PostGuiMessage(m);
        const QList<ReceivedCall> calls = Drain();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].name, QStringLiteral("InsertOperateInfo"));
        QCOMPARE(calls[1].name, QStringLiteral("InsertAlarmInfo"));
    }

    // A stopped recording is told once, by the live handle (which knows why it stopped): the frame
    // adds no notice of its own, whatever the fields hold (here both full, without a terminating zero).
    void recordStoppedIsToldByTheLiveHandleAlone()
    {
        Inner_Msg_t m = Message(MSG_KIND_NOTIFY, MSG_GUI_RECORD_STOPPED);
        // Both text fields are filled to their full size with no terminating zero, and the frame
        // must still add no notice.
        std::memset(m.text1, 'f', sizeof m.text1);
        std::memset(m.text2, 'd', sizeof m.text2);
        m.param[0] = 0x7a7a7a7a;
        ctx->PostGuiMessage(m);
        const QList<ReceivedCall> calls = Drain();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].name, QStringLiteral("RealPlayNotify"));
    }

    void emptyWrittenFileShowsNoNotice()
    {
        ctx->PostGuiMessage(Message(MSG_KIND_NOTIFY, MSG_GUI_FILE_WRITTEN));
        const QList<ReceivedCall> calls = Drain();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].name, QStringLiteral("RealPlayNotify"));
    }

    // A snapshot the disk did not take (notification 16, result -1, the system's error number in
    // param[8]) is told with the system's reason; a failure without a reason (no picture yet) is not.
    void snapshotNotWrittenIsTold()
    {
        Inner_Msg_t full = Message(MSG_KIND_NOTIFY, MSG_GUI_FILE_WRITTEN);
        full.result = -1;
        // The system's error number goes in param[8], and the tip must contain strerror's text for
        // it inside the parentheses.
        full.param[8] = ENOSPC;
        std::strcpy(full.text1, "/data/Picture/shot.jpg");
        ctx->PostGuiMessage(full);
        QList<ReceivedCall> calls = Drain();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[1].name, QStringLiteral("ShowTip"));
        QVERIFY2(calls[1].values.contains(QStringLiteral("snapshot could not be written (") +
                                          QString::fromLocal8Bit(std::strerror(ENOSPC)) + ')'),
                 qPrintable(calls[1].values));

        rec.Clear();
        // result -1 with param[8] left at zero stands for a failure with no reason, which only the
        // live handle is told about.
        Inner_Msg_t noPicture = Message(MSG_KIND_NOTIFY, MSG_GUI_FILE_WRITTEN);
        noPicture.result = -1;
        ctx->PostGuiMessage(noPicture);
        calls = Drain();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].name, QStringLiteral("RealPlayNotify"));
    }

    void decodePasswordWindowRanges_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("expected"); // receiver and window; empty: ignored
        // A live port: the live window whose pane draws it (PanesOfPort), by its code.
        QTest::newRow("first live port") << 0 << "SetLiveWndMessage 1005";
        QTest::newRow("last live port") << 63 << "SetLiveWndMessage 2";
        QTest::newRow("a live port no pane draws") << 1 << "";
        QTest::newRow("past the live ports") << 64 << "";
        // Playback windows 75 to 83 are reported as windows 0 to 8, that is, the window minus 75.
        QTest::newRow("first playback") << 75 << "SetPlaybackWndMessage 0";
        QTest::newRow("last playback") << 83 << "SetPlaybackWndMessage 8";
        QTest::newRow("past playback") << 84 << "";
        QTest::newRow("negative") << -1 << "";
        QTest::newRow("huge") << (1 << 30) << "";
    }
    void decodePasswordWindowRanges()
    {
        QFETCH(int, window);
        QFETCH(QString, expected);
        // Each case sets up both live panes again because cleanup destroyed the context that held
        // them.
        ctx->SetLiveWindow(PanesOfPort(0).front(), 0, 5, 1);
        ctx->SetLiveWindow(PanesOfPort(63).front(), 0, 2, 0);
        Inner_Msg_t m = Message(MSG_KIND_NOTIFY, MSG_GUI_DECODE_PASSWORD);
        m.param[0] = window;
        ctx->PostGuiMessage(m);
        const QList<ReceivedCall> calls = Drain();
        if (expected.isEmpty()) {
            QVERIFY(calls.isEmpty());
            return;
        }
        QCOMPARE(calls.size(), 1);
        QVERIFY(calls[0].onGui);
        QCOMPARE(calls[0].name + ' ' + calls[0].values.section(' ', 0, 0), expected);
        // values holds the window number, a space and then the text, so being longer than the
        // number plus one shows that the text came along.
        QVERIFY(calls[0].values.size() > expected.section(' ', 1).size() + 1); // the text came along
    }

    void volumeOnlyForTheActiveWindowWithSound_data()
    {
        QTest::addColumn<bool>("soundOn");
        QTest::addColumn<int>("activeWnd");
        QTest::addColumn<bool>("emitted");
        QTest::newRow("active, sound on") << true << 5 << true;
        QTest::newRow("sound off") << false << 5 << false;
        QTest::newRow("not the active window") << true << 6 << false;
    }
    void volumeOnlyForTheActiveWindowWithSound()
    {
        QFETCH(bool, soundOn);
        QFETCH(int, activeWnd);
        QFETCH(bool, emitted);
        {
            // The window states are shared with the pump thread, so they are written under the
            // context's lock. The lock is released at the closing brace, before posting.
            const auto lock = CAppContext::LockWndStates();
            CPlayWndInfo* wnd = ctx->GetLiveWndState(1, 5);
            wnd->nState = 1;
            wnd->lDevID = 7;
            wnd->nChannel = 2;
            wnd->bSoundOn = soundOn;
        }
        // The row chooses the active window of page 1. Only window 5, which has device 7 on
        // channel 2, can match the message.
        ctx->nActiveWnd[1] = activeWnd;
        Inner_Msg_t m = Message(MSG_KIND_NOTIFY, MSG_GUI_VOLUME);
        // param[6] is the device (7), param[0] the channel (2) and param[1] the volume (61), which
        // the receiver gets when the window matches.
        m.param[6] = 7;
        m.param[0] = 2;
        m.param[1] = 61;
        ctx->PostGuiMessage(m);
        const QList<ReceivedCall> calls = Drain();
        QCOMPARE(calls.size(), emitted ? 1 : 0);
        if (emitted)
            QCOMPARE(calls[0].values, QStringLiteral("61"));
    }

    void colourOnlyForTheActiveWindowOfTheCurrentPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("emitted");
        QTest::newRow("matches") << 2 << 3 << true;
        QTest::newRow("other channel") << 2 << 4 << false;
        QTest::newRow("other page") << 1 << 3 << false;
        QTest::newRow("page out of range") << 9 << 3 << false;
    }
    void colourOnlyForTheActiveWindowOfTheCurrentPage()
    {
        QFETCH(int, page);
        QFETCH(int, channel);
        QFETCH(bool, emitted);
        {
            const auto lock = CAppContext::LockWndStates();
            CPlayWndInfo* wnd = ctx->GetLiveWndState(2, 4);
            wnd->nState = 1;
            wnd->lDevID = 9;
            wnd->nChannel = 3;
        }
        // Window 4 of page 2 is active with device 9 on channel 3. The row varies the current live
        // page and the channel in the message.
        ctx->nActiveWnd[2] = 4;
        ctx->nCurLivePage = page;
        Inner_Msg_t m = Message(MSG_KIND_NOTIFY, MSG_GUI_COLOR);
        m.param[6] = 9;
        m.param[0] = channel;
        m.param[1] = 10;
        m.param[2] = 20;
        m.param[3] = 30;
        // param[1], param[2], param[3] and param[7] become the four colour values, so the receiver
        // gets "10 20 30 40".
        m.param[7] = 40;
        ctx->PostGuiMessage(m);
        const QList<ReceivedCall> calls = Drain();
        QCOMPARE(calls.size(), emitted ? 1 : 0);
        if (emitted)
            QCOMPARE(calls[0].values, QStringLiteral("10 20 30 40"));
    }

    void secondAnswerAndUnregisteredAnswerAreDropped()
    {
        // The same answer is posted twice, and then a stray answer whose seq 123456 was never
        // registered. Only the first answer reaches a receiver.
        Answer(MSG_LOGIN_DEVICE, 0, 2);
        Inner_Msg_t stray = Message(MSG_KIND_RESPONSE, MSG_LOGIN_DEVICE);
        stray.seq = 123456;
        ctx->PostGuiMessage(stray);
        QCOMPARE(Drain().size(), 1);
    }

    void requestsInTheGuiQueueAreDropped()
    {
        ctx->PostGuiMessage(Message(MSG_KIND_REQUEST, MSG_LOGIN_DEVICE));
        // Kind 7 is neither request, response nor notification, so this message is dropped along
        // with the request.
        ctx->PostGuiMessage(Message(7, MSG_GUI_LOGIN_STATE));
        QVERIFY(Drain().isEmpty());
    }

    void configurationAnswerCarriesItsFields()
    {
        Inner_Msg_t request = Message(MSG_KIND_REQUEST, MSG_CFG_GET);
        ctx->RegisterRequest(&request);
        Inner_Msg_t response = Message(MSG_KIND_RESPONSE, MSG_CFG_GET);
        response.seq = request.seq;
        response.param[7] = 41;
        // param[4] comes back as the buffer, param[7] as the command and result as the result: the
        // values read "seq 41 3 -2".
        response.param[4] = 3; // the request's buffer, by address
        response.result = -2;
        ctx->PostGuiMessage(response);
        const QList<ReceivedCall> calls = Drain();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].values, QStringLiteral("%1 41 3 -2").arg(request.seq));
    }

    void networkRecordsTravelByValue()
    {
        LOGININFO login{};
        std::strcpy(login.szAddress, "10.1.2.3");
        VG_NET_CONFIGURE net{};
        std::strcpy(net.szIP, "10.9.9.9");
        VG_CONFIG_NET_COMMON lan{};
        std::strcpy(lan.szMac, "00:11:22:33:44:55");
        for (int id : {MSG_CFG_SET_NET, MSG_CFG_SET_NET_OVER_LAN}) {
            Inner_Msg_t request = Message(MSG_KIND_REQUEST, id);
            // The records go only into the registered request; the response carries no text. The
            // recorded addresses, IP and MAC must therefore come from the request that the answer
            // takes from the register.
            std::memcpy(request.text2, &login, sizeof login);
            if (id == MSG_CFG_SET_NET)
                std::memcpy(request.text1, &net, sizeof net);
            else
                std::memcpy(request.text1, &lan, sizeof lan);
            ctx->RegisterRequest(&request);
            Inner_Msg_t response = Message(MSG_KIND_RESPONSE, id);
            response.seq = request.seq;
            response.result = 1;
            ctx->PostGuiMessage(response);
        }
        const QList<ReceivedCall> calls = Drain();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].values, QStringLiteral("1 10.1.2.3 10.9.9.9"));
        QCOMPARE(calls[1].values, QStringLiteral("1 10.1.2.3 00:11:22:33:44:55"));
    }

    void aBurstKeepsItsOrderAndStopEndsThePump()
    {
        // Device-save notifications run on the pump thread. The 200 values must come back in the
        // order they were posted.
        for (int i = 0; i < 200; ++i) {
            Inner_Msg_t m = Message(MSG_KIND_NOTIFY, MSG_GUI_DEVICE_SAVE);
            m.param[6] = i;
            ctx->PostGuiMessage(m);
        }
        const QList<ReceivedCall> calls = Drain();
        QCOMPARE(calls.size(), 200);
        for (int i = 0; i < 200; ++i)
            QCOMPARE(calls[i].values, QString::number(i));
        // After Stop, a message posted to the queue is checked with PopGuiMessage directly.
        dispatcher->Stop();
        ctx->PostGuiMessage(Message(MSG_KIND_NOTIFY, MSG_GUI_DEVICE_SAVE));
        Inner_Msg_t left{};
        QCOMPARE(ctx->PopGuiMessage(&left), 0); // nobody pops after Stop
    }
};

// The QTEST_GUILESS_MAIN macro runs the cases without a GUI application. The GUI thread in these
// tests is the main thread, where the application object lives.
QTEST_GUILESS_MAIN(TstLogicDispatch)
#include "tst_logicdispatch.moc"
