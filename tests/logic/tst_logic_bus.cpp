// The message bus: numbering, pending requests and saved contexts of a module, the base's answers, the
// router's targets and fan-out, the GUI callback, and the talk module's rules (with a recording talk
// session, no device needed).
#include <QElapsedTimer>
#include <QtTest>
#include <atomic>

#include "CConfigureHandle.h"
#include "CDevTalkMdl.h"
#include "CLogicMdl.h"
#include "LogicFakes.h"
#include "LogicTestData.h"
#include "RouterHarness.h"
#include "SdkRegistry.h"

namespace {

// A module that records what its handlers are given; driven by ProcessOne on the test thread.
class ProbeModule : public CProcessBase {
public:
    ProbeModule(CProcessBase* router, int id) : CProcessBase(router, false, id) {}
    ~ProbeModule() override { Stop(-1); }
    int OnRequest(const Inner_Msg_Ex_t& env) override
    {
        requests.push_back(env);
        return requestResult;
    }
    int OnNotify(const Inner_Msg_Ex_t& env) override
    {
        notices.push_back(env);
        return 0;
    }
    int OnResponse(const Inner_Msg_Ex_t& response, const Inner_Msg_Ex_t& request) override
    {
        responses.push_back({response, request});
        return 0;
    }
    int requestResult = 0;
    std::vector<Inner_Msg_Ex_t> requests, notices;
    std::vector<std::pair<Inner_Msg_Ex_t, Inner_Msg_Ex_t>> responses;
};

// A router that records what it is given to route.
class RouteProbe : public CProcessBase {
public:
    RouteProbe() : CProcessBase(this, true, 0) {}
    ~RouteProbe() override { Stop(-1); }
    int Route(const Inner_Msg_Ex_t& env) override
    {
        routed.push_back(env);
        return 0;
    }
    std::vector<Inner_Msg_Ex_t> routed;
};

Inner_Msg_Ex_t Envelope(int id, int kind, int source, int target)
{
    Inner_Msg_Ex_t env = ZeroEnvelope();
    env.msg.id = id;
    env.msg.kind = kind;
    env.source = source;
    env.target = target;
    return env;
}

// A module on its own thread whose notification 1 comes back to it after a delay, `rounds` times in all
// (the way the playback module asks a refused query again), and which counts notification 2.
class LaterProbe : public CProcessBase {
public:
    LaterProbe(int rounds, int delayMs)
        : CProcessBase(nullptr, false, 3), m_rounds(rounds), m_delayMs(delayMs)
    {
    }
    ~LaterProbe() override { Stop(-1); }
    int OnNotify(const Inner_Msg_Ex_t& env) override
    {
        if (env.msg.id == 2) {
            ++others;
            return 0;
        }
        if (++later < m_rounds)
            PushMessageAfter(env, m_delayMs);
        return 0;
    }
    std::atomic<int> later{0}, others{0};

private:
    const int m_rounds;
    const int m_delayMs;
};

struct TalkLog {
    std::atomic<int> started{0}, stopped{0};
    std::atomic<bool> failStart{false};
    std::atomic<bool> noMicrophone{false}; // a failed start failed for want of a microphone
};

class FakeTalk : public ITalkSession {
public:
    explicit FakeTalk(TalkLog* log) : m_log(log) {}
    bool Start() override
    {
        ++m_log->started;
        return !m_log->failStart;
    }
    bool NoMicrophone() const override { return m_log->noMicrophone; }
    void Stop() override { ++m_log->stopped; }

private:
    TalkLog* m_log;
};

} // namespace

class TstLogicBus : public QObject {
    Q_OBJECT

private slots:
    void requestsAreNumberedAndKept()
    {
        ProbeModule router(nullptr, 0), a(&router, 4), b(&router, 7);
        Inner_Msg_Ex_t req = Envelope(202, MSG_KIND_REQUEST, 4, 7);
        req.msg.param[3] = 33;
        QCOMPARE(a.Send(req), 0);
        QCOMPARE(a.Send(req), 0);
        QCOMPARE(b.Send(req), 0);
        QCOMPARE(a.Send(Envelope(11, MSG_KIND_NOTIFY, 4, 6)), 0);
        // The router's queue: seq 1 and 2 of a, seq 1 of b, then the notification unnumbered.
        std::vector<int> seqs;
        while (router.ProcessOne() == 0) {
        }
        for (const auto& r : router.requests)
            seqs.push_back(r.msg.seq);
        QCOMPARE(seqs, (std::vector<int>{1, 2, 1}));
        QCOMPARE(router.notices.size(), size_t(1));
        QCOMPARE(router.notices[0].msg.seq, 0);
        Inner_Msg_Ex_t kept;
        QCOMPARE(a.TakePending(2, &kept), 0);
        QCOMPARE(int(kept.msg.param[3]), 33);
        QCOMPARE(a.TakePending(2, &kept), -1);
        QCOMPARE(a.TakePending(3, &kept), -1); // the notification is not kept
    }

    // A message pushed for later waits for its time while the queue is served, and the idle thread
    // wakes for it when it is due (not at its one-second safety net).
    void aMessageForLaterWaitsWhileTheQueueIsServed()
    {
        ProbeModule lone(nullptr, 3);
        QCOMPARE(lone.PushMessageAfter(Envelope(1, MSG_KIND_NOTIFY, 3, 3), 200), 0);
        QCOMPARE(lone.PushMessage(Envelope(2, MSG_KIND_NOTIFY, 3, 3)), 0);
        QElapsedTimer since;
        since.start();
        QCOMPARE(lone.ProcessOne(), 0);
        QCOMPARE(lone.notices.at(0).msg.id, 2);
        QCOMPARE(lone.ProcessOne(), 1); // not due yet
        QVERIFY(QTest::qWaitFor([&] { return lone.ProcessOne() == 0; }, 5000));
        QVERIFY(since.elapsed() >= 200);
        QCOMPARE(lone.notices.at(1).msg.id, 1);

        // Twenty rounds of 10 ms on a running module: far below the 20 s that waking only at the
        // safety net would take.
        LaterProbe probe(20, 10);
        probe.Start();
        since.restart();
        probe.PushMessage(Envelope(1, MSG_KIND_NOTIFY, 3, 3));
        probe.PushMessage(Envelope(2, MSG_KIND_NOTIFY, 3, 3));
        QVERIFY2(QTest::qWaitFor([&] { return probe.later == 20; }, 10000),
                 qPrintable(QStringLiteral("%1 rounds").arg(probe.later.load())));
        QVERIFY2(since.elapsed() < 8000, qPrintable(QStringLiteral("%1 ms").arg(since.elapsed())));
        QCOMPARE(probe.others.load(), 1);
    }

    void sendWithoutRouterTakesNoNumber()
    {
        ProbeModule lone(nullptr, 4), target(nullptr, 7);
        QCOMPARE(lone.Send(Envelope(202, MSG_KIND_REQUEST, 4, 7)), -1);
        QCOMPARE(lone.Send(Envelope(202, MSG_KIND_REQUEST, 4, 7), &target), 0);
        QCOMPARE(target.ProcessOne(), 0);
        QCOMPARE(target.requests.at(0).msg.seq, 1);
        QCOMPARE(target.ProcessOne(), 1); // empty
    }

    void responseKeepsTheRequest()
    {
        Inner_Msg_Ex_t req = Envelope(262, MSG_KIND_REQUEST, 6, 4);
        req.msg.seq = 41;
        req.msg.context = 9;
        for (int i = 0; i < 11; ++i)
            req.msg.param[i] = 100 + i;
        std::strcpy(req.msg.text1, "one");
        std::strcpy(req.msg.text2, "two");
        Inner_Msg_Ex_t resp = ZeroEnvelope();
        CProcessBase::MakeResponse(req, &resp, -5);
        Inner_Msg_Ex_t expected = req;
        expected.msg.kind = MSG_KIND_RESPONSE;
        expected.msg.result = -5;
        QCOMPARE(std::memcmp(&resp.msg, &expected.msg, sizeof resp.msg), 0);
        QCOMPARE(resp.source, 4);
        QCOMPARE(resp.target, 6);
    }

    // A response finds its pending request once; a second answer to it, or one to a number never sent,
    // is dropped without a call.
    void answersAndPendingRequests()
    {
        ProbeModule router(nullptr, 0), module(&router, 4);
        module.Send(Envelope(202, MSG_KIND_REQUEST, 4, 7));
        router.ProcessOne();
        Inner_Msg_Ex_t answer = ZeroEnvelope();
        CProcessBase::MakeResponse(router.requests.back(), &answer, 1);
        module.PushMessage(answer);
        module.PushMessage(answer);
        Inner_Msg_Ex_t stray = answer;
        stray.msg.seq = 99;
        module.PushMessage(stray);
        while (module.ProcessOne() == 0) {
        }
        QCOMPARE(module.responses.size(), size_t(1));
        QCOMPARE(module.responses[0].second.msg.id, 202);
        QCOMPARE(module.responses[0].first.msg.result, 1);
    }

    // A failing handler is answered by the base at once: kind 1, its result, the request's seq, back
    // to where the request came from.
    void baseAnswerCarriesTheResult()
    {
        RouteProbe router;
        ProbeModule module(&router, 4);
        module.requestResult = -7;
        Inner_Msg_Ex_t req = Envelope(266, MSG_KIND_REQUEST, 6, 4);
        req.msg.seq = 12;
        module.PushMessage(req);
        QCOMPARE(module.ProcessOne(), 0);
        QCOMPARE(router.ProcessOne(), 0);
        QCOMPARE(router.routed.size(), size_t(1));
        const Inner_Msg_Ex_t& answer = router.routed[0];
        QCOMPARE(answer.msg.kind, int(MSG_KIND_RESPONSE));
        QCOMPARE(answer.msg.result, -7);
        QCOMPARE(answer.msg.seq, 12);
        QCOMPARE(answer.msg.id, 266);
        QCOMPARE(answer.target, 6);
        QCOMPARE(answer.source, 4);
    }

    void savedContexts()
    {
        ProbeModule module(nullptr, 4);
        Inner_Msg_Ex_t env = Envelope(261, MSG_KIND_REQUEST, 6, 4);
        env.msg.param[0] = 3;
        QCOMPARE(module.SaveContext(env), 1);
        QCOMPARE(module.SaveContext(env), 2);
        Inner_Msg_Ex_t out;
        QCOMPARE(module.TakeContext(1, &out), 0);
        QCOMPARE(int(out.msg.param[0]), 3);
        QCOMPARE(module.TakeContext(1, &out), -1);
    }

    void guiRangesPickTheModule()
    {
        const std::pair<int, int> rows[] = {{150, 0}, {151, 0}, {152, 1}, {199, 1}, {200, 0}, {201, 0},
                                            {202, 7}, {249, 7}, {250, 0}, {251, 0}, {252, 4}, {349, 4},
                                            {350, 0}, {351, 0}, {352, 2}, {399, 2}, {400, 0}, {401, 0},
                                            {402, 3}, {499, 3}, {500, 0}, {101, 0}, {1, 0}};
        for (const auto& [id, target] : rows)
            QCOMPARE(LogicTargetOfGuiId(id), target);
    }

    // Through the running router: ids without a handler come back -1 with their seq; ids of the router
    // itself get no answer at all.
    void routerAnswersAndSilences()
    {
        LogicTestData data;
        SdkRegistry registry(QDir::tempPath() + QStringLiteral("/zorvik-no-sdk"));
        LogicEnvironment env;
        env.registry = &registry;
        RouterHarness frame;
        CLogicMdl router(env);
        frame.Attach(&router);
        const int silent150 = frame.Request(150, {});
        const int silent500 = frame.Request(500, {});
        for (int id : {266, 155, 407, 249}) {
            const int seq = frame.Request(id, {{6, 1}});
            RouterHarness::Answer a;
            QVERIFY2(frame.WaitAnswer(seq, &a), qPrintable(QString::number(id)));
            QCOMPARE(a.response.result, -1);
            QCOMPARE(a.request.id, id);
            QCOMPARE(a.response.kind, int(MSG_KIND_RESPONSE));
        }
        QVERIFY(!frame.WaitAnswer(silent150, nullptr, 200));
        QVERIFY(!frame.WaitAnswer(silent500, nullptr, 0));
        QCOMPARE(frame.unmatched, 0);
        frame.Attach(nullptr);
    }

    void guiCallbackComesWhenSet()
    {
        LogicTestData data;
        SdkRegistry registry(QDir::tempPath() + QStringLiteral("/zorvik-no-sdk"));
        LogicEnvironment env;
        env.registry = &registry;
        RouterHarness frame;
        CLogicMdl router(env);
        Inner_Msg_Ex_t notice = Envelope(MSG_GUI_DEVICE_SAVE, MSG_KIND_NOTIFY, 7, 6);
        router.Route(notice); // no callback: gone
        QCOMPARE(frame.Count(MSG_GUI_DEVICE_SAVE), 0);
        frame.Attach(&router);
        router.Route(notice);
        QCOMPARE(frame.Count(MSG_GUI_DEVICE_SAVE), 1);
        frame.Attach(nullptr);
    }

    // One talk at a time; a stop for another device is refused; a device that goes away (101 through
    // the router) ends its own talk only.
    void talkRules()
    {
        LogicTestData data;
        const int devA = LogicTestData::AddDevice("10.0.0.1", 8000);
        const int devB = LogicTestData::AddDevice("10.0.0.2", 8000);
        QVERIFY(devA > 0 && devB > 0);
        SdkRegistry registry(QDir::tempPath() + QStringLiteral("/zorvik-no-sdk"));
        TalkLog log;
        int askedFormat = -1;
        LogicEnvironment env;
        env.registry = &registry;
        env.talk = [&](int, int format) {
            askedFormat = format;
            return std::make_unique<FakeTalk>(&log);
        };
        RouterHarness frame;
        CLogicMdl router(env);
        frame.Attach(&router);
        auto ask = [&](int id, int dev) {
            RouterHarness::Answer a;
            if (!frame.WaitAnswer(frame.Request(id, {{6, dev}, {0, 2}}), &a))
                return -100;
            return a.response.result;
        };
        QCOMPARE(ask(MSG_TALK_STOP, devA), 0); // nothing talks
        QCOMPARE(ask(MSG_TALK_START, devA), 0);
        QCOMPARE(askedFormat, 2);
        QCOMPARE(ask(MSG_TALK_START, devB), -2);
        QCOMPARE(ask(MSG_TALK_STOP, devB), -1);
        QCOMPARE(log.stopped.load(), 0);
        frame.Notify(MSG_DEVICE_DISCONNECTED, {{6, devB}});
        QCOMPARE(ask(MSG_TALK_START, devB), -2); // still talking with A
        frame.Notify(MSG_DEVICE_DISCONNECTED, {{6, devA}});
        // The router queues 354 to the talk module before it forwards the next request.
        QCOMPARE(ask(MSG_TALK_START, devB), 0);
        QCOMPARE(log.stopped.load(), 1);
        QCOMPARE(ask(MSG_TALK_STOP, devB), 0);
        QCOMPARE(log.stopped.load(), 2);
        QCOMPARE(ask(MSG_TALK_START, 4242), -1);
        log.failStart = true;
        QCOMPARE(ask(MSG_TALK_START, devB), -3);
        QCOMPARE(log.stopped.load(), 3); // the failed session was stopped too
        log.noMicrophone = true;         // the answer tells this failure apart
        QCOMPARE(ask(MSG_TALK_START, devB), -4);
        QCOMPARE(log.stopped.load(), 4);
        log.noMicrophone = false;
        log.failStart = false;
        QCOMPARE(ask(MSG_TALK_START, devB), 0);
        frame.Attach(nullptr);
    }

    // The handle's side of the answers: 267/268 report success only for the module's success value
    // (1), 270's layout value picks the decoder screen state, a switched alarm output changes its icon.
    void configureHandleAnswers()
    {
        FakeLiveService live;
        LogicTestData data;
        DEVICE_INFO ipc;
        std::strcpy(ipc.szDevIP, "10.0.0.7");
        ipc.dwPort = 8000;
        ipc.devcType = 2;
        const int dev = CDataManager::GetInstance()->AddDevice(ipc);
        QVERIFY(dev > 0);
        RouterHarness frame;
        CConfigureHandle* handle = CConfigureHandle::GetInstance();
        QSignalSpy tour(handle, &CConfigureHandle::updateDigiChTourCfg);
        QSignalSpy tourSet(handle, &CConfigureHandle::digiChTourSeted);
        QSignalSpy screen(handle, &CConfigureHandle::refreshDecodeScreenDiv);
        QSignalSpy names(handle, &CConfigureHandle::sig_GetChannelNameResult);
        auto answer = [&](int id, int result, std::initializer_list<std::pair<int, intptr_t>> params) {
            Inner_Msg_t request = ZeroMsg(), response = ZeroMsg();
            request.id = response.id = id;
            request.param[6] = response.param[6] = dev;
            for (const auto& [i, v] : params)
                request.param[i] = response.param[i] = v;
            response.kind = MSG_KIND_RESPONSE;
            response.result = result;
            return handle->OnLogicMsgAck(request, response);
        };
        for (int result : {1, -1, 0}) {
            answer(MSG_CFG_GET_DIGI_TOUR, result, {});
            answer(MSG_CFG_SET_DIGI_TOUR, result, {});
        }
        QCOMPARE(tour.size(), 3);
        QCOMPARE(tour.at(0).at(0).toBool(), true);
        QCOMPARE(tour.at(1).at(0).toBool(), false);
        QCOMPARE(tour.at(2).at(0).toBool(), false);
        QCOMPARE(tourSet.at(1).at(0).toBool(), false);

        answer(MSG_CFG_GET_DECODER, 1, {{1, 2}});
        QCOMPARE(screen.size(), 1);
        QCOMPARE(CDataManager::GetInstance()->GetDecoderStatus(dev), 0); // only a logged-in device reports it
        CDataManager::GetInstance()->SetDeviceLoginState(dev, 2);
        QCOMPARE(CDataManager::GetInstance()->GetDecoderStatus(dev), 4);
        answer(MSG_CFG_LINK_DECODER, 1, {});
        QCOMPARE(CDataManager::GetInstance()->GetDecoderStatus(dev), 1);

        answer(MSG_CFG_GET_CHANNEL_NAMES, -1, {});
        QCOMPARE(names.size(), 1);
        QCOMPARE(names.at(0).at(1).toInt(), -1);

        answer(MSG_IO_CONTROL, 0, {{1, 2}, {0, 1}});
        answer(MSG_IO_CONTROL, -1, {{1, 3}, {0, 1}});
        answer(MSG_IO_CONTROL, 0, {{1, 3}, {0, 0}});
        // Channel image: device, channel, image, ipc, alarm output.
        const auto images = live.Calls("SetChannelImage");
        QCOMPARE(images.size(), size_t(2));
        QCOMPARE(images[0].args, (std::vector<long long>{dev, 2, 0, 1, 1}));
        QCOMPARE(images[1].args.at(2), 1LL);
        CConfigureHandle::DestroyInstance();
    }
};

QTEST_GUILESS_MAIN(TstLogicBus)
#include "tst_logic_bus.moc"
