// Several threads add, change, look up, walk and delete devices and groups while the data.xml saver
// runs flat out and device saves write the file from other threads: no device is lost or kept by
// mistake, in memory or in the file, and nothing crashes. Meant for the ThreadSanitizer build too.
#include <QtTest>
#include <atomic>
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

} // namespace

class TstDataManagerStress : public QObject {
    Q_OBJECT

    // Every kept device is there once, with its new name and its placed channel; no deleted one is.
    static void VerifyDevices(CDataManager* m, QStringList* problems)
    {
        int total = 0;
        for (DEVICE_INFO* d = m->GetFirstDevice(); d;) {
            ++total;
            const int id = d->nDevID;
            d->Release();
            d = m->GetNextDevice(id);
        }
        int expected = 0;
        for (int w = 0; w < kWriters; ++w) {
            for (int i = 0; i < kDevicesPerWriter; ++i) {
                const std::string key = Address(w, i) + ":80";
                DeviceRef d(m->GetDeviceByAddress(key.c_str()));
                if (Kept(i) != bool(d))
                    *problems << QString::fromStdString(key + (d ? " kept" : " lost"));
                if (!d)
                    continue;
                ++expected;
                const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
                if (name != d->szDevName)
                    *problems << QString::fromStdString(key + " has name " + d->szDevName);
            }
        }
        if (total != expected)
            *problems << QStringLiteral("%1 devices in the table, %2 expected").arg(total).arg(expected);
        int channels = 0;
        int org = 0;
        std::vector<VIDEO_CHANNEL> list;
        for (int r = m->GetFirstVideoGroup(&org, &list); r == 0; r = m->GetNextVideoGroup(&org, &list))
            channels += int(list.size());
        if (channels != expected)
            *problems << QStringLiteral("%1 placed channels, %2 expected").arg(channels).arg(expected);
        ORG_INFO root;
        m->GetOrg(0, &root);
        int groups = 0;
        for (int r = m->GetFirstOrg(&root); r == 0; r = m->GetNextOrg(&root))
            ++groups;
        if (groups != 2)
            *problems << QStringLiteral("%1 groups left").arg(groups);
    }

private slots:
    void concurrentChanges()
    {
        ScratchTree tree;
        tree.Write(QStringLiteral("Organization/data.xml"), R"(<GlobalID ID="2"/>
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
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int w = 0; w < kWriters; ++w) {
            threads.emplace_back([=, &writersLeft, &failures] {
                std::vector<int> ids(kDevicesPerWriter);
                for (int i = 0; i < kDevicesPerWriter; ++i) {
                    DEVICE_INFO dev = MakeDevice(Address(w, i).c_str(), 80, i % 2);
                    ids[i] = mgr->AddDevice(dev);
                    if (ids[i] <= 0 || mgr->AddVideoChannel(VIDEO_CHANNEL{ids[i], 0, 0}) != 0)
                        ++failures;
                }
                for (int i = 0; i < kDevicesPerWriter; ++i) {
                    DEVICE_INFO dev = MakeDevice(Address(w, i).c_str(), 80, i % 2);
                    const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
                    std::strcpy(dev.szDevName, name.c_str());
                    if (mgr->ModifyDevice(ids[i], &dev) != 0)
                        ++failures;
                    // A second add of the same device is always refused.
                    if (mgr->AddDevice(dev) != 0)
                        ++failures;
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
        // Walks, lookups and immediate device saves run while the writers work.
        threads.emplace_back([&] {
            while (writersLeft > 0) {
                for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
                    if (d->nRefCount.load() < 1)
                        ++failures;
                    const int id = d->nDevID;
                    d->Release();
                    if (id % 7 == 0)
                        mgr->SaveDevice(id);
                    d = mgr->GetNextDevice(id);
                }
                std::vector<ORG_DEVICE_ITEM> items;
                mgr->GetOrgDeviceTree(0, &items);
                DeviceRef(mgr->GetDeviceByAddress("10.1.5.1:80"));
            }
        });
        // Groups come and go beside them.
        threads.emplace_back([&] {
            for (int n = 0; writersLeft > 0 || n < 10; ++n) {
                ORG_INFO org;
                org.nParentID = n % 2;
                std::snprintf(org.szOrgName, sizeof org.szOrgName, "g%d", n);
                const int id = mgr->AddOrg(&org);
                std::strcpy(org.szOrgName, "renamed");
                mgr->ModifyOrg(org);
                if (mgr->DeleteOrg(id, true) != 0)
                    ++failures;
            }
        });
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(mgr->GetDeviceStore().Stop(), 0);

        QStringList problems;
        VerifyDevices(mgr, &problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

        // The file holds the same.
        CDataManager::DestroyInstance();
        mgr = CDataManager::GetInstance();
        mgr->LoadOrgs();
        mgr->LoadDevices();
        mgr->LoadVideoChannels();
        VerifyDevices(mgr, &problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        CDataManager::DestroyInstance();
    }
};

QTEST_GUILESS_MAIN(TstDataManagerStress)
#include "tst_datamanager_stress.moc"
