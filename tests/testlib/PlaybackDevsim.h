#pragma once
// What the playback tests against devsim share: the fleet (one NVR), times of yesterday (which its
// channels recorded), the end notice of a play, and the rig: devsim, the program's plug-in and decoder
// library, the decode pool, a data folder with the NVR logged in, the router and the main-window
// stand-in.
#include "TestPaths.h"
#include <QDateTime>
#include <QtTest>
#include <cstdint>
#include <cstring>
#include <memory>

#include "CLogicMdl.h"
#include "CPlaybackStore.h"
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
#include "Inner_Msg_t.h"
#include "LogicTestData.h"
#include "NewPlayer.h"
#include "PlaybackSession.h"
#include "RouterHarness.h"
#include "SdkRegistry.h"

inline const char* const kPlaybackFleet =
    "[fleet]\nclip_seconds=1\n"
    "[device.nvr]\nmain=160x120\nsub=96x64\ntype=nvr\ndigital=2\naudio=0\n";

inline uint32_t T(const QDateTime& t)
{
    return uint32_t(t.toSecsSinceEpoch());
}

inline QDate Yesterday()
{
    return QDate::currentDate().addDays(-1);
}

// Yesterday at noon: recorded on every channel.
inline uint32_t Noon()
{
    return T(QDateTime(Yesterday(), QTime(12, 0)));
}

// A playback notice (9) saying that the play or download of the number reached its end.
inline bool IsEnd(const Inner_Msg_t& m, int playNo)
{
    return m.param[0] == PLAYBACK_EVENT_PROGRESS && m.param[6] == playNo &&
           m.param[7] == PLAYBACK_PROGRESS_END;
}

// Stores the condition of a query of channel 0 of the device for all of yesterday under queryNo.
inline void StoreDayQuery(int queryNo, int device)
{
    VG_Record_Query_Info q;
    std::memset(&q, 0, sizeof q);
    q.nQueryNo = queryNo;
    q.nDeviceId = device;
    q.nChannel = 0;
    q.tBegin = T(QDateTime(Yesterday(), QTime(0, 0)));
    q.tEnd = T(QDateTime(Yesterday(), QTime(23, 59, 59)));
    q.nMaxEntries = 320;
    q.nClientMark = 1;
    CPlaybackStore::GetInstance()->PutQueryCondition(queryNo, &q);
}

// A test class derives from it (after QObject) and calls Start from initTestCase, Stop from
// cleanupTestCase.
struct PlaybackDevsimRig {
    DevsimProcess sim;
    std::unique_ptr<SdkRegistry> registry;
    std::unique_ptr<NewPlayer> frameStore;
    std::unique_ptr<DecodeChannelPool> pool;
    std::unique_ptr<LogicTestData> data;
    std::unique_ptr<RouterHarness> frame;
    std::unique_ptr<CLogicMdl> router;
    int dev = 0; // the NVR, logged in

    // Fails the running test function when any step fails. fleet: devsim's configuration, with a
    // device "nvr" (kPlaybackFleet by default).
    void Start(const char* fleet = kPlaybackFleet)
    {
        QVERIFY2(sim.start(QString::fromLatin1(fleet)), qPrintable(sim.error()));
        registry = std::make_unique<SdkRegistry>(TestPaths::BinDir());
        QCOMPARE(registry->LoadAll(), 0);
        frameStore = std::make_unique<NewPlayer>();
        pool = std::make_unique<DecodeChannelPool>(registry.get(), frameStore.get(), nullptr);
        QVERIFY(pool->CreateChannels(DecodeChannelPool::kMaxChannels));
        data = std::make_unique<LogicTestData>();
        LogicEnvironment env;
        env.registry = registry.get();
        env.pool = pool.get();
        frame = std::make_unique<RouterHarness>();
        router = std::make_unique<CLogicMdl>(env);
        frame->Attach(router.get());
        dev = LogicTestData::AddDevice("127.0.0.1", sim.port(QStringLiteral("nvr")));
        QVERIFY(dev > 0);
        RouterHarness::Answer login;
        QVERIFY(frame->WaitAnswer(frame->Request(MSG_LOGIN_DEVICE, {{6, dev}}), &login, 30000));
        QCOMPARE(login.response.result, 0);
    }
    // Sends a request through the router: its answer's result, -100 when none came within 30 s.
    int Ask(int id, std::initializer_list<std::pair<int, intptr_t>> params, const char* text1 = nullptr)
    {
        RouterHarness::Answer a;
        if (!frame->WaitAnswer(frame->Request(id, params, text1), &a, 30000))
            return -100;
        return a.response.result;
    }
    // Puts a recording of channel 0 of the NVR from yesterday (the day query's middle one) in *file;
    // fails the running test function when the query fails or finds none.
    void QueryMiddleFileOfYesterday(VG_Record_File_Info* file)
    {
        StoreDayQuery(1, dev);
        QCOMPARE(Ask(MSG_PB_QUERY_RECORD, {{0, 1}}), 0);
        VG_Record_Result_Info result;
        QVERIFY(CPlaybackStore::GetInstance()->FindQueryResultFor(dev, 0, &result));
        QVERIFY(!result.files.empty());
        *file = result.files[result.files.size() / 2];
        CPlaybackStore::GetInstance()->RemoveQueryResult(1);
        CPlaybackStore::GetInstance()->RemoveQueryCondition(1);
    }
    void Stop()
    {
        if (frame)
            frame->Attach(nullptr);
        router.reset();
        frame.reset();
        pool.reset();
        frameStore.reset();
        data.reset();
        CPlaybackStore::DestroyInstance();
    }
};
