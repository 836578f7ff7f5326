// Several threads add, change, look up, walk and delete devices and groups while the data.xml saver
// runs flat out and device saves write the file from other threads. The result is checked in full,
// so a lost update fails here without a thread sanitizer: every id is handed out once, every walk
// meets each row at most once and in order, the kept devices are there once with their new names and
// channels and the deleted ones are gone, in memory and in the file. The ThreadSanitizer build runs
// it too. A second test walks every table from two threads at once.
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "CDataManager.h"
#include "DataTestUtil.h"
#include "ScratchTree.h"

namespace {

constexpr int kWriters = 4;
constexpr int kDevicesPerWriter = 40;

std::string Address(int writer, int i)
{
    return "10." + std::to_string(writer) + "." + std::to_string(i) + ".1";
}

bool Kept(int i)
{
    return i % 3 != 0;
}

// The keys one walk met, in walk order.
using Keys = std::vector<std::string>;

// False (with a note) unless the keys ascend strictly: a walk meets every row at most once.
template <typename Key> bool Ascending(const std::vector<Key>& keys, const char* walk, QStringList* problems)
{
    for (size_t i = 1; i < keys.size(); ++i) {
        if (!(keys[i - 1] < keys[i])) {
            *problems << QStringLiteral("%1 walk met a key out of order or twice").arg(walk);
            return false;
        }
    }
    return true;
}

// Called by a walk between two of its steps.
using Pause = std::function<void()>;
const Pause kNoPause = [] {};

// The walks of the data manager, each returning the keys it met.
using WalkFn = Keys (*)(CDataManager*, const Pause&);

Keys WalkOrgs(CDataManager* m, const Pause& pause = kNoPause)
{
    Keys keys;
    ORG_INFO org;
    for (int r = m->GetFirstOrg(&org); r == 0; r = m->GetNextOrg(org.nOrgID, &org)) {
        keys.push_back(std::to_string(org.nOrgID));
        pause();
    }
    return keys;
}

Keys WalkVideoGroups(CDataManager* m, const Pause& pause = kNoPause)
{
    Keys keys;
    int org = 0;
    std::vector<VIDEO_CHANNEL> list;
    for (int r = m->GetFirstVideoGroup(&org, &list); r == 0; r = m->GetNextVideoGroup(org, &org, &list)) {
        keys.push_back(std::to_string(org) + "/" + std::to_string(list.size()));
        pause();
    }
    return keys;
}

Keys WalkRecordings(CDataManager* m, const Pause& pause = kNoPause)
{
    Keys keys;
    uint8_t flag = 0;
    std::string key;
    for (int r = m->GetFirstChannelRecording(&flag, &key); r == 0;
         r = m->GetNextChannelRecording(key, &flag, &key)) {
        keys.push_back(key);
        pause();
    }
    return keys;
}

Keys WalkModels(CDataManager* m, const Pause& pause = kNoPause)
{
    Keys keys;
    int fac = 0;
    MODEL_INFO info;
    for (int r = m->GetFirstModelInfo(&fac, &info); r == 0; r = m->GetNextModelInfo(fac, &fac, &info)) {
        keys.push_back(std::to_string(fac));
        pause();
    }
    return keys;
}

Keys WalkSearchResults(CDataManager* m, const Pause& pause = kNoPause)
{
    Keys keys;
    SEARCH_DEVICE_INFO r{};
    CDataManager::SearchResultWalk walk;
    for (int rc = m->GetFirstSearchResult(&r, 5, &walk); rc == 0; rc = m->GetNextSearchResult(&r, &walk)) {
        keys.push_back(r.szDevIP);
        pause();
    }
    return keys;
}

Keys WalkDevices(CDataManager* m, const Pause& pause = kNoPause)
{
    Keys keys;
    for (DEVICE_INFO* d = m->GetFirstDevice(); d;) {
        const int id = d->nDevID;
        keys.push_back(std::to_string(id));
        d->Release();
        pause();
        d = m->GetNextDevice(id);
    }
    return keys;
}

std::vector<int> DeviceIds(CDataManager* m)
{
    std::vector<int> ids;
    for (const std::string& key : WalkDevices(m))
        ids.push_back(std::stoi(key));
    return ids;
}

// Makes two threads take turns, one walk step each, so that their walks interleave step by step.
// A thread that has finished lets the other run on alone.
class Turns {
public:
    // Returns when it is thread t's turn; false when the other thread kept it for 10 s.
    bool Take(int t)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_turn == t || m_done[1 - t]; });
    }
    void Pass(int t)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_turn = 1 - t;
        m_cv.notify_all();
    }
    void Finish(int t)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done[t] = true;
        m_turn = 1 - t;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_turn = 0;
    bool m_done[2] = {};
};

} // namespace

Q_DECLARE_METATYPE(WalkFn)

class TstDataManagerStress : public QObject {
    Q_OBJECT

    // Every kept device is there once, with its new name and its placed channel; no deleted one is;
    // only the two groups of the file are left, and the id counter lies beyond every id handed out.
    static void Verify(CDataManager* m, const std::set<int>& keptIds, int highestId, QStringList* problems)
    {
        const std::vector<int> ids = DeviceIds(m);
        if (!Ascending(ids, "device", problems) || std::set<int>(ids.begin(), ids.end()) != keptIds)
            *problems
                << QStringLiteral("%1 devices in the table, %2 expected").arg(ids.size()).arg(keptIds.size());
        for (int w = 0; w < kWriters; ++w) {
            for (int i = 0; i < kDevicesPerWriter; ++i) {
                const std::string key = Address(w, i) + ":80";
                DeviceRef d(m->GetDeviceByAddress(key.c_str()));
                if (Kept(i) != bool(d))
                    *problems << QString::fromStdString(key + (d ? " kept" : " lost"));
                const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
                if (d && name != d->szDevName)
                    *problems << QString::fromStdString(key + " has name " + d->szDevName);
            }
        }
        std::set<int> placed;
        int org = 0;
        std::vector<VIDEO_CHANNEL> list;
        for (int r = m->GetFirstVideoGroup(&org, &list); r == 0; r = m->GetNextVideoGroup(org, &org, &list)) {
            for (const VIDEO_CHANNEL& v : list) {
                if (v.nOrgID != 0 || v.nChannel != 0 || !placed.insert(v.nDevID).second)
                    *problems << QStringLiteral("unexpected placed channel of device %1").arg(v.nDevID);
            }
        }
        if (placed != keptIds)
            *problems
                << QStringLiteral("%1 placed channels, %2 expected").arg(placed.size()).arg(keptIds.size());
        if (WalkOrgs(m) != Keys{"0", "1"})
            *problems << QStringLiteral("groups left: %1").arg(WalkOrgs(m).size());
        DEVICE_INFO fresh = MakeDevice("10.99.0.1", 80);
        const int next = m->AddDevice(fresh);
        if (next <= highestId)
            *problems << QStringLiteral("the next id %1 is not beyond %2").arg(next).arg(highestId);
        m->DeleteDeviceVideoChannels(next);
        m->DeleteDevice(next);
    }

    ScratchTree* tree = nullptr;

private slots:
    // Each test starts a fresh manager in a fresh tree; a failed one leaves nothing behind.
    void init() { tree = new ScratchTree; }
    void cleanup()
    {
        CDataManager::DestroyInstance();
        delete tree;
    }

    void concurrentChanges()
    {
        tree->Write(QStringLiteral("Organization/data.xml"), R"(<GlobalID ID="2"/>
<OrgInfo><Org ID="0" OrgID="0" OrgName="Root"><Org ID="1" OrgID="0" OrgName="Side"/></Org></OrgInfo>
<DeviceInfo/>)");
        CDataManager* mgr = CDataManager::GetInstance();
        mgr->LoadOrgs();
        mgr->LoadDevices();
        mgr->LoadVideoChannels();
        // The saver checks again after a millisecond: it saves while the other threads change things.
        mgr->GetDeviceStore().SetPacer(std::make_shared<ClockPacer>(1));
        mgr->GetDeviceStore().StartSaver();

        std::atomic<int> writersLeft{kWriters};
        std::mutex problemMutex;
        QStringList problems;
        auto note = [&](const QString& text) {
            std::lock_guard<std::mutex> lock(problemMutex);
            if (problems.size() < 20)
                problems << text;
        };
        // Every id handed out, by thread: the writers' devices, then the groups.
        std::vector<std::vector<int>> given(kWriters + 1);
        std::vector<std::thread> threads;
        for (int w = 0; w < kWriters; ++w) {
            threads.emplace_back([=, &writersLeft, &note, &given] {
                std::vector<int>& ids = given[w];
                for (int i = 0; i < kDevicesPerWriter; ++i) {
                    DEVICE_INFO dev = MakeDevice(Address(w, i).c_str(), 80, i % 2);
                    ids.push_back(mgr->AddDevice(dev));
                    if (ids[i] <= 0 || dev.nDevID != ids[i])
                        note(QStringLiteral("add of %1 gave %2")
                                 .arg(QString::fromStdString(Address(w, i)))
                                 .arg(ids[i]));
                    else if (mgr->AddVideoChannel(VIDEO_CHANNEL{ids[i], 0, 0}) != 0)
                        note(QStringLiteral("channel of %1 refused").arg(ids[i]));
                }
                for (int i = 0; i < kDevicesPerWriter; ++i) {
                    DEVICE_INFO dev = MakeDevice(Address(w, i).c_str(), 80, i % 2);
                    const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
                    std::strcpy(dev.szDevName, name.c_str());
                    if (mgr->ModifyDevice(ids[i], &dev) != 0)
                        note(QStringLiteral("modify of %1 refused").arg(ids[i]));
                    // A second add of the same device is always refused.
                    if (mgr->AddDevice(dev) != 0)
                        note(QStringLiteral("second add of %1 taken").arg(ids[i]));
                }
                for (int i = 0; i < kDevicesPerWriter; ++i) {
                    if (!Kept(i)) {
                        mgr->DeleteDeviceVideoChannels(ids[i]);
                        mgr->DeleteDevice(ids[i]);
                    }
                }
                --writersLeft;
            });
        }
        // Walks, lookups and immediate device saves run while the writers work; every walk meets
        // its rows in order and at most once.
        threads.emplace_back([&] {
            do {
                QStringList found;
                std::vector<int> ids;
                for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
                    if (d->nRefCount.load() < 1)
                        found << QStringLiteral("a walked device without a reference");
                    const int id = d->nDevID;
                    ids.push_back(id);
                    d->Release();
                    if (id % 7 == 0)
                        mgr->SaveDevice(id);
                    d = mgr->GetNextDevice(id);
                }
                Ascending(ids, "device", &found);
                Ascending(WalkOrgs(mgr), "group", &found);
                Ascending(WalkVideoGroups(mgr), "channel", &found);
                std::vector<ORG_DEVICE_ITEM> items;
                mgr->GetOrgDeviceTree(0, &items);
                DeviceRef(mgr->GetDeviceByAddress("10.1.5.1:80"));
                for (const QString& f : found)
                    note(f);
            } while (writersLeft > 0);
        });
        // Groups come and go beside them.
        threads.emplace_back([&] {
            for (int n = 0; writersLeft > 0 || n < 10; ++n) {
                ORG_INFO org;
                org.nParentID = n % 2;
                std::snprintf(org.szOrgName, sizeof org.szOrgName, "g%d", n);
                const int id = mgr->AddOrg(&org);
                given[kWriters].push_back(id);
                std::strcpy(org.szOrgName, "renamed");
                if (id <= 1 || mgr->ModifyOrg(org) != 0 || mgr->DeleteOrg(id, true) != 0)
                    note(QStringLiteral("group %1 not added, renamed and deleted").arg(id));
            }
        });
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(mgr->GetDeviceStore().Stop(), 0);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

        // Counts add up: every add got an id of its own (devices and groups share the counter).
        std::set<int> all;
        std::set<int> kept;
        size_t handedOut = 0;
        for (int t = 0; t <= kWriters; ++t) {
            handedOut += given[t].size();
            all.insert(given[t].begin(), given[t].end());
            for (int i = 0; t < kWriters && i < kDevicesPerWriter; ++i)
                if (Kept(i))
                    kept.insert(given[t][i]);
        }
        QCOMPARE(handedOut, size_t(kWriters * kDevicesPerWriter) + given[kWriters].size());
        QCOMPARE(all.size(), handedOut);
        const int highest = *all.rbegin();

        Verify(mgr, kept, highest, &problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QCOMPARE(mgr->GetDeviceStore().Save(), 0);

        // The file holds the same.
        CDataManager::DestroyInstance();
        mgr = CDataManager::GetInstance();
        mgr->LoadOrgs();
        mgr->LoadDevices();
        mgr->LoadVideoChannels();
        Verify(mgr, kept, highest + 1, &problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    void concurrentWalks_data()
    {
        QTest::addColumn<WalkFn>("walk");
        QTest::newRow("groups") << WalkFn(&WalkOrgs);
        QTest::newRow("placed channels") << WalkFn(&WalkVideoGroups);
        QTest::newRow("recording flags") << WalkFn(&WalkRecordings);
        QTest::newRow("device families") << WalkFn(&WalkModels);
        QTest::newRow("search results") << WalkFn(&WalkSearchResults);
        QTest::newRow("devices") << WalkFn(&WalkDevices);
    }
    // Two threads walk the same table at once, taking turns step by step: each walk meets every row
    // once. (No data folder: nothing is written.)
    void concurrentWalks()
    {
        QFETCH(WalkFn, walk);
        constexpr int kRows = 100;
        constexpr int kRounds = 5;
        CDataManager* mgr = CDataManager::GetInstance();
        for (int i = 0; i < kRows; ++i) {
            ORG_INFO org;
            org.nParentID = -1;
            const int orgId = mgr->AddOrg(&org);
            DEVICE_INFO dev = MakeDevice(
                ("10.2." + std::to_string(i / 100) + "." + std::to_string(i % 100)).c_str(), 80, orgId);
            const int devId = mgr->AddDevice(dev);
            mgr->AddVideoChannel(VIDEO_CHANNEL{devId, orgId, 0});
            mgr->SetChannelRecording(std::to_string(devId) + ":0", 1);
            mgr->SetModelInfo(i, MODEL_INFO());
            SEARCH_DEVICE_INFO answer{};
            answer.devcFac = 5;
            std::snprintf(answer.szDevIP, sizeof answer.szDevIP, "10.3.%d.%d", i / 100, i % 100);
            mgr->AddSearchResult(answer);
        }
        const Keys all = walk(mgr, kNoPause);
        QCOMPARE(int(all.size()), kRows);

        Turns turns;
        std::atomic<int> wrong{0};
        auto walker = [&](int t) {
            bool inStep = turns.Take(t);
            const Pause pause = [&] {
                turns.Pass(t);
                inStep = turns.Take(t);
            };
            for (int round = 0; round < kRounds; ++round)
                if (walk(mgr, pause) != all || !inStep)
                    ++wrong;
            turns.Finish(t);
        };
        std::thread first(walker, 0);
        std::thread second(walker, 1);
        first.join();
        second.join();
        QCOMPARE(wrong.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TstDataManagerStress)
#include "tst_datamanager_stress.moc"
