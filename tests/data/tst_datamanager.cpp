// The data manager's device table, organisation tree and placed channels: reference counts,
// lookups, walks, the duplicate rules of adding and changing devices, the recursive delete of
// groups and what reaches data.xml.
#include <QtTest>

#include "CDataManager.h"
#include "CPlayWndInfo.h"
#include "DataTestUtil.h"
#include "PlayWndDeviceName.h"
#include "ScratchTree.h"

namespace {

// Each record from the walk carries a reference. The id is copied before Release because that call
// may free the record, and the walk continues by id rather than by pointer.
std::vector<int> DeviceIds(CDataManager* m)
{
    std::vector<int> ids;
    for (DEVICE_INFO* d = m->GetFirstDevice(); d;) {
        const int id = d->nDevID;
        ids.push_back(id);
        d->Release();
        d = m->GetNextDevice(id);
    }
    return ids;
}

// Flattens a group's device tree into device ids, in the order GetOrgDeviceTree returns them.
std::vector<int> TreeIds(CDataManager* m, int org)
{
    std::vector<ORG_DEVICE_ITEM> items;
    m->GetOrgDeviceTree(org, &items);
    std::vector<int> ids;
    for (const ORG_DEVICE_ITEM& i : items)
        ids.push_back(i.nDevID);
    return ids;
}

} // namespace

class TstDataManager : public QObject {
    Q_OBJECT
    ScratchTree* tree = nullptr;
    CDataManager* mgr = nullptr;
    QString path;

    // A fresh manager over data.xml with the given content, its tables loaded.
    void Load(const QByteArray& xml)
    {
        // Destroying the singleton first makes GetInstance build a manager that reads the new
        // file. Groups, then devices, then channels are loaded in that order, since a placed
        // channel of a device that is not in the table is not loaded.
        CDataManager::DestroyInstance();
        tree->Write(QStringLiteral("Organization/data.xml"), xml);
        mgr = CDataManager::GetInstance();
        mgr->LoadOrgs();
        mgr->LoadDevices();
        mgr->LoadVideoChannels();
    }
    // Saves through the device store, rebuilds the manager from data.xml and runs ask on it. mgr
    // then points to the rebuilt manager, so later checks see only what the file kept.
    int Reloaded(const std::function<int(CDataManager*)>& ask)
    {
        mgr->GetDeviceStore().Save();
        CDataManager::DestroyInstance();
        mgr = CDataManager::GetInstance();
        mgr->LoadOrgs();
        mgr->LoadDevices();
        mgr->LoadVideoChannels();
        return ask(mgr);
    }

private slots:
    void init()
    {
        // Each slot gets a fresh scratch tree with the sample data.xml, so ids and groups start
        // from the same state every time.
        tree = new ScratchTree;
        tree->MakeDir(QStringLiteral("Organization"));
        path = tree->Path(QStringLiteral("Organization/data.xml"));
        Load(kSampleDataXml);
    }
    void cleanup()
    {
        // The manager is destroyed before the tree is deleted, because its data path points into
        // the tree.
        CDataManager::DestroyInstance();
        mgr = nullptr;
        delete tree;
    }

    void dataFolderBesideProgram()
    {
        QCOMPARE(mgr->strDataPath, QDir(tree->Path("Organization")).absolutePath());
        CDataManager::DestroyInstance();
        QDir(tree->Path("Organization")).removeRecursively();
        mgr = CDataManager::GetInstance();
        // Without the Organization folder, a new instance has an empty data path.
        QVERIFY(mgr->strDataPath.isEmpty());
    }

    // ---- Records ------------------------------------------------------------------------------

    void recordCopyKeepsCount()
    {
        DEVICE_INFO src = MakeDevice("1.2.3.4", 5, 6, CONNECT_SERIAL, "MAC");
        int n = 1;
        // Gives every int field a distinct value from 101 upward, so the memcmp below notices any
        // field that a copy skips.
        for (int* f : {&src.nDevID, &src.nTotalChannel, &src.nAlarmInChannel, &src.nAlarmOutChannel,
                       &src.nVideoChannel, &src.nDigitChannel, &src.nTalkChannel, &src.nIPChannel,
                       &src.lLoginHandle, &src.lAuxHandle, &src.devcType, &src.devcFac, &src.nLoginFlag,
                       &src.nScreenWidth, &src.nScreenHeight, &src.nLoginState})
            *f = 100 + n++;
        std::strcpy(src.szDevName, "name");
        std::strcpy(src.szReserved, "reserved");
        src.bLoginFlag = 7;
        src.byReserved[10] = 9;
        // Any non-null pointer does here; the test only compares it as a value.
        src.pTreeItem = reinterpret_cast<QTreeWidgetItem*>(&src);
        src.nRefCount = 5;
        DEVICE_INFO dst;
        dst.nRefCount = 1;
        // Assignment copies every other byte but leaves the target's reference count at 1.
        dst = src;
        QCOMPARE(dst.nRefCount.load(), 1);
        // Making the counts equal lets memcmp compare only the remaining fields.
        dst.nRefCount = 5;
        QCOMPARE(std::memcmp(&dst, &src, sizeof dst), 0); // every other byte equal
        // The copy constructor starts the new record at count 0, not at the source's 5.
        DEVICE_INFO copy(src);
        QCOMPARE(copy.nRefCount.load(), 0);
        copy.Clear();
        QCOMPARE(copy.nRefCount.load(), 0);
        QCOMPARE(copy.szDevName[0], '\0');
        QCOMPARE(copy.nLoginState, 0);

        // A new record starts at count 0, and each AddRef and Release returns the new count.
        auto* shared = new DEVICE_INFO;
        shared->AddRef();
        QCOMPARE(shared->AddRef(), 2);
        QCOMPARE(shared->Release(), 1);
        QCOMPARE(shared->Release(), 0); // deleted; the sanitizer builds see a leak or a double free
    }

    // A record stays readable for its holder after the device was deleted; its tree item is gone.
    void deletedRecordOutlivesTable()
    {
        DEVICE_INFO* held = mgr->GetDevice(11);
        QVERIFY(held);
        // 2 means the table's reference plus the one GetDevice just took.
        QCOMPARE(held->nRefCount.load(), 2);
        held->pTreeItem = reinterpret_cast<QTreeWidgetItem*>(held);
        DEVICE_INFO* again = mgr->GetDevice(11);
        // This Release drops the count from 3 to 2.
        QCOMPARE(again->Release(), 2); // the table's reference keeps it
        // Runtime state is set first so the delete can be seen to clear it.
        mgr->SetDeviceLoginState(11, 2);
        mgr->SetChannelState("11:0", CHANNEL_STATE());
        mgr->DeleteDevice(11);
        QVERIFY(!mgr->GetDevice(11));
        // The record stays readable for as long as held keeps its reference.
        QCOMPARE(held->szDevIP, "10.0.0.2");
        QVERIFY(!held->pTreeItem);
        QCOMPARE(mgr->GetDeviceLoginState(11), 0);
        CHANNEL_STATE state;
        QVERIFY(!mgr->GetChannelState("11:0", &state));
        QCOMPARE(held->Release(), 0);
        // The delete does not write data.xml, which still lists 7 devices until Save.
        QCOMPARE(ParsedXml(path).DeviceValues("ID").size(), size_t(7)); // not written yet
        mgr->GetDeviceStore().Save();
        QCOMPARE(ParsedXml(path).DeviceValues("ID").size(), size_t(6));
    }

    // ---- Lookups -------------------------------------------------------------------------------

    void lookups()
    {
        // The address form "ip:port" has to match both parts, and the bare IP does not match
        // through this call.
        DeviceRef byAddress(mgr->GetDeviceByAddress("10.0.0.3:80"));
        QVERIFY(byAddress && byAddress->nDevID == 12);
        QVERIFY(!DeviceRef(mgr->GetDeviceByAddress("10.0.0.3:81")));
        QVERIFY(!DeviceRef(mgr->GetDeviceByAddress("10.0.0.3")));
        // GetDeviceIdByAddress works the other way round: the bare IP matches, while "ip:port"
        // gives 0.
        QCOMPARE(mgr->GetDeviceIdByAddress("10.0.0.4"), 13);
        QCOMPARE(mgr->GetDeviceIdByAddress("10.0.0.4:80"), 0);
        QCOMPARE(mgr->GetDeviceAddress(13), QStringLiteral("10.0.0.4"));
        QCOMPARE(mgr->GetDeviceAddress(99), QString());

        // Serial and cloud ids only among devices of their connection method, whole texts.
        QCOMPARE(DeviceRef(mgr->GetDeviceBySerial("SER-1"))->nDevID, 15);
        QVERIFY(!DeviceRef(mgr->GetDeviceBySerial("SER-")));
        // An IP device's address is never taken as a cloud id.
        QVERIFY(!DeviceRef(mgr->GetDeviceByCloudId("10.0.0.1")));
        QCOMPARE(DeviceRef(mgr->GetDeviceByCloudId("cloud-1"))->nDevID, 16);

        // Handle 0 finds the first device that is not logged in.
        {
            // The record is shared with the manager, so the handles are set under Lock. The block
            // ends the DeviceRef, which releases its reference.
            DeviceRef d(mgr->GetDevice(10));
            mgr->Lock();
            d->lLoginHandle = 77;
            d->lAuxHandle = 78;
            mgr->Unlock();
        }
        QCOMPARE(DeviceRef(mgr->GetDeviceByLoginHandle(77))->nDevID, 10);
        QCOMPARE(DeviceRef(mgr->GetDeviceByAuxHandle(78))->nDevID, 10);
        // Device 10 now has handle 77, so handle 0 finds device 11 as the first device that is not
        // logged in.
        QCOMPARE(DeviceRef(mgr->GetDeviceByLoginHandle(0))->nDevID, 11);

        QVERIFY(mgr->IsScreenChannel(10, 4));
        QVERIFY(!mgr->IsScreenChannel(10, 3));
        QVERIFY(!mgr->IsScreenChannel(99, 0));
        // Channel 0 is shown as Channel1, prefixed by the address because device 10 has no name.
        QCOMPARE(mgr->GetChannelDisplayName(10, 0), QStringLiteral("10.0.0.1:Channel1"));
        QCOMPARE(mgr->GetChannelDisplayName(99, 0), QString());
    }

    // A window names its device by the device's name, or its address when it has none.
    void windowNamesItsDevice()
    {
        DEVICE_INFO named = MakeDevice("10.0.0.9", 80);
        // The name is stored as UTF-8 bytes and must come back decoded as UTF-8.
        std::strcpy(named.szDevName, "Gate \xc3\xa9");
        const int id = mgr->AddDevice(named);
        QVERIFY(id > 0);
        CPlayWndInfo window(0);
        QString name = QStringLiteral("unchanged");
        window.lDevID = 99;
        // An unknown device returns false and leaves name untouched.
        QVERIFY(!GetPlayWndDeviceName(window, &name));
        QCOMPARE(name, QStringLiteral("unchanged"));
        window.lDevID = 10;
        QVERIFY(GetPlayWndDeviceName(window, &name));
        QCOMPARE(name, QStringLiteral("10.0.0.1"));
        window.lDevID = id;
        QVERIFY(GetPlayWndDeviceName(window, &name));
        QCOMPARE(name, QString::fromUtf8("Gate \xc3\xa9"));
        // The reference taken for the lookup is given back.
        DeviceRef device(mgr->GetDevice(id));
        // 2 is the table's reference plus this DeviceRef's, so GetPlayWndDeviceName gave back its
        // own reference.
        QCOMPARE(device->nRefCount.load(), 2);
    }

    // Walks keep their own place: interleaved walks and a delete under the cursor skip nothing.
    void walks()
    {
        const std::vector<int> all{10, 11, 12, 13, 14, 15, 16};
        // A full walk visits the ids in ascending order.
        QCOMPARE(DeviceIds(mgr), all);

        DEVICE_INFO* a = mgr->GetFirstDevice();
        // Two walks started at once run independently of each other.
        DEVICE_INFO* b = mgr->GetFirstDevice();
        DEVICE_INFO* a2 = mgr->GetNextDevice(a->nDevID);
        DEVICE_INFO* b2 = mgr->GetNextDevice(b->nDevID);
        QCOMPARE(a2->nDevID, 11);
        QCOMPARE(b2->nDevID, 11);
        // The device under a walk is deleted: that walk goes on with the next one.
        const int at = a2->nDevID;
        mgr->DeleteDevice(at);
        // GetNextDevice accepts the id of a device that has just been deleted and goes on with 12.
        DEVICE_INFO* a3 = mgr->GetNextDevice(at);
        QCOMPARE(a3->nDevID, 12);
        QCOMPARE(a2->szDevIP, "10.0.0.2"); // still held
        // Every record taken during the walks is released exactly once.
        for (DEVICE_INFO* d : {a, b, a2, b2, a3})
            d->Release();

        // A file without devices gives an empty table.
        Load("<OrgInfo/>");
        QVERIFY(!mgr->GetFirstDevice());
    }

    // ---- Adding, changing, comparing -------------------------------------------------------------

    void addRules_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<int>("org");
        QTest::addColumn<int>("expected"); // 1: a new id
        QTest::newRow("new address") << 0 << "10.0.0.9" << 80 << "" << 5 << 1;
        // 0 means the add was refused because a device with this address and port exists; the
        // table keeps 7 devices.
        QTest::newRow("same address and port") << 0 << "10.0.0.1" << 80 << "" << 0 << 0;
        QTest::newRow("same address, other port") << 0 << "10.0.0.1" << 81 << "" << 0 << 1;
        // The serial already stored blocks the add even though the address is new.
        QTest::newRow("new address, serial already stored") << 0 << "10.0.0.9" << 80 << "SER-1" << 0 << 0;
        QTest::newRow("serial: same serial, other address") << 2 << "10.0.0.9" << 1 << "SER-1" << 0 << 0;
        QTest::newRow("serial: the serial replaces the address test")
            << 2 << "10.0.0.1" << 80 << "SER-2" << 0 << 1;
        // A group that does not exist gives -1.
        QTest::newRow("missing group") << 0 << "10.0.0.9" << 80 << "" << 42 << -1;
    }
    void addRules()
    {
        QFETCH(int, model);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, mac);
        QFETCH(int, org);
        QFETCH(int, expected);
        DEVICE_INFO dev =
            MakeDevice(address.toUtf8().constData(), port, org, model, mac.toUtf8().constData());
        dev.nDevID = 10; // a caller's stale id never collides
        const int result = mgr->AddDevice(dev);
        if (expected == 1) {
            // 20 is the next id from the sample file. The id is written back into dev as well.
            QCOMPARE(result, 20);
            QCOMPARE(dev.nDevID, 20);
            DeviceRef added(mgr->GetDevice(20));
            QVERIFY(added);
            QCOMPARE(added->nRefCount.load(), 2);
            QCOMPARE(QString(added->szDevIP), address);
            // Device 10 itself is untouched by the stale id.
            QCOMPARE(DeviceRef(mgr->GetDevice(10))->szDevIP, "10.0.0.1");
            // The new device asked for an early write: the saver's next check writes it.
            QVERIFY(StartStepped(&mgr->GetDeviceStore()));
            QCOMPARE(ParsedXml(path).DeviceValues("ID").back(), std::string("20"));
        } else {
            QCOMPARE(result, expected);
            QCOMPARE(DeviceIds(mgr).size(), size_t(7));
        }
    }

    void modifyRules_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<int>("expected");
        // A device may keep its own address and port.
        QTest::newRow("own address and port") << 10 << 0 << "10.0.0.1" << 80 << "" << 0;
        QTest::newRow("another IP device's address") << 10 << 0 << "10.0.0.2" << 80 << "" << -1;
        QTest::newRow("domain vs IP collide") << 10 << 1 << "10.0.0.2" << 80 << "" << -1;
        // An empty address does not collide with device 10's own serial-device neighbours, so the
        // change is accepted.
        QTest::newRow("address of a serial device") << 10 << 0 << "" << 0 << "" << 0;
        // A cloud id is compared only among cloud devices, so an IP device may carry the same
        // text.
        QTest::newRow("address of a cloud device") << 10 << 0 << "cloud-1" << 0 << "" << 0;
        QTest::newRow("another serial device's serial") << 10 << 2 << "" << 0 << "SER-1" << -1;
        QTest::newRow("own serial") << 15 << 2 << "" << 0 << "SER-1" << 0;
        QTest::newRow("another cloud device's id") << 10 << 3 << "cloud-1" << 0 << "" << -1;
    }
    void modifyRules()
    {
        QFETCH(int, id);
        QFETCH(int, model);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, mac);
        QFETCH(int, expected);
        DEVICE_INFO dev = MakeDevice(address.toUtf8().constData(), port, 0, model, mac.toUtf8().constData());
        std::strcpy(dev.szDevName, "changed");
        dev.nDevID = 999; // the stored record keeps its own id
        // The record is taken before the change, to show that ModifyDevice updates it in place
        // without taking or dropping references.
        DEVICE_INFO* held = mgr->GetDevice(id);
        QCOMPARE(mgr->ModifyDevice(id, &dev), expected);
        QCOMPARE(held->nRefCount.load(), 2);
        QCOMPARE(held->nDevID, id);
        // A refused change leaves the record's name as it was, which is empty in the sample.
        QCOMPARE(QByteArray(held->szDevName), expected == 0 ? QByteArray("changed") : QByteArray());
        // A change is written to data.xml at once.
        const std::vector<std::string> names = ParsedXml(path).DeviceValues("DevName");
        // Exactly one written DevName equals "changed" when the change was accepted, and none when
        // it was refused.
        QCOMPARE(std::count(names.begin(), names.end(), "changed"), long(expected == 0 ? 1 : 0));
        held->Release();
    }

    void compare_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("expected");
        // Results are 0, 1 or 2. A family change gives 2 even when the password changes too.
        QTest::newRow("name only") << 0 << QByteArray("name") << 0;
        QTest::newRow("family") << 0 << QByteArray("fac") << 2;
        QTest::newRow("family and password") << 0 << QByteArray("fac+password") << 2;
        QTest::newRow("password") << 0 << QByteArray("password") << 1;
        QTest::newRow("user") << 2 << QByteArray("user") << 1;
        // The port counts for an IP device, but it is ignored for a serial device.
        QTest::newRow("IP: port") << 0 << QByteArray("port") << 1;
        QTest::newRow("serial device: port") << 2 << QByteArray("port") << 0;
        QTest::newRow("serial device: serial") << 2 << QByteArray("mac") << 1;
        QTest::newRow("cloud device: id") << 3 << QByteArray("address") << 1;
        QTest::newRow("method") << 0 << QByteArray("model") << 1;
    }
    void compare()
    {
        QFETCH(int, model);
        QFETCH(QByteArray, field);
        QFETCH(int, expected);
        const DEVICE_INFO old = MakeDevice("10.0.0.1", 80, 0, model, "M");
        DEVICE_INFO changed = old;
        if (field.contains("name"))
            std::strcpy(changed.szDevName, "x");
        if (field.contains("fac"))
            changed.devcFac = 9;
        if (field.contains("password"))
            std::strcpy(changed.szPassWord, "x");
        if (field.contains("user"))
            std::strcpy(changed.szUserName, "x");
        if (field.contains("port"))
            changed.dwPort = 81;
        if (field.contains("mac"))
            std::strcpy(changed.szMac, "N");
        if (field.contains("address"))
            std::strcpy(changed.szDevIP, "x");
        if (field.contains("model"))
            changed.Model = 1;
        // CompareDeviceInfo is static, so it needs no table, and old is never changed.
        QCOMPARE(CDataManager::CompareDeviceInfo(old, changed), expected);
    }

    void saveDeviceWritesRecord()
    {
        {
            DeviceRef d(mgr->GetDevice(13));
            // The name is changed under Lock in the shared record and is only written out by
            // SaveDevice.
            mgr->Lock();
            std::strcpy(d->szDevName, "after login");
            mgr->Unlock();
        }
        mgr->SaveDevice(13);
        // An unknown id writes nothing and does not disturb the file.
        mgr->SaveDevice(99);
        // Index 3 is device 13, because the file lists devices 10, 11, 12, 13 in that order.
        QCOMPARE(ParsedXml(path).DeviceValues("DevName")[3], std::string("after login"));
    }

    // ---- Organisations -------------------------------------------------------------------------

    void orgTreeLoads()
    {
        ORG_INFO org;
        QCOMPARE(mgr->GetOrg(0, &org), 0);
        QCOMPARE(org.childIds, (std::vector<int>{5, 7}));
        QCOMPARE(mgr->GetOrg(5, &org), 0);
        QCOMPARE(org.childIds, (std::vector<int>{6}));
        // An unknown group returns -1.
        QCOMPARE(mgr->GetOrg(42, &org), -1);
        mgr->SetDeviceLoginState(12, 2);
        std::vector<ORG_DEVICE_ITEM> items;
        // Each item carries the group it sits in and its live login state, for example 12 in group
        // 6 with state 2.
        QCOMPARE(mgr->GetOrgDeviceTree(5, &items), 0);
        QCOMPARE(items.size(), size_t(3));
        QCOMPARE(items[1].nDevID, 12);
        QCOMPARE(items[1].nOrgID, 6);
        QCOMPARE(items[1].nLoginState, 2);
        // Depth-first: the group's own devices come first, then each child group's subtree in
        // child order.
        QCOMPARE(TreeIds(mgr, 0), (std::vector<int>{10, 15, 16, 11, 12, 14, 13}));
        QCOMPARE(mgr->GetOrgDeviceTree(42, &items), -1);

        std::vector<int> ids;
        // GetOrgDeviceIds returns only the group's direct devices, not those of its child groups.
        QCOMPARE(mgr->GetOrgDeviceIds(0, &ids), 0);
        QCOMPARE(ids, (std::vector<int>{10, 15, 16}));
        Load(R"(<OrgInfo><Org ID="0" OrgID="0"><Org ID="3" OrgID="0"/></Org></OrgInfo>)");
        ids.clear();
        // A group without devices gives -1 and adds nothing to ids.
        QCOMPARE(mgr->GetOrgDeviceIds(3, &ids), -1);
        QVERIFY(ids.empty());
    }

    // A damaged tree (a group id twice, one nested in itself) loads without looping.
    void duplicateGroupIdsLoadOnce()
    {
        // Group 4 appears twice and nested in itself, root 0 appears twice, and group 9 has the
        // missing parent 77.
        Load(R"(<OrgInfo><Org ID="0" OrgID="0"><Org ID="4" OrgID="0"><Org ID="4" OrgID="4"/></Org></Org>
<Org ID="0" OrgID="0"/><Org ID="9" OrgID="77"/></OrgInfo>)");
        ORG_INFO org;
        QCOMPARE(mgr->GetOrg(4, &org), 0);
        // The inner copy of 4 is not added as its own child, which is what keeps the walks finite.
        QVERIFY(org.childIds.empty());
        QCOMPARE(mgr->GetOrg(9, &org), 0); // a group whose parent was missing is still loaded
        std::vector<ORG_DEVICE_ITEM> items;
        QCOMPARE(mgr->GetOrgDeviceTree(0, &items), 0);
        // A recursive delete of the root must finish on this tree.
        QCOMPARE(mgr->DeleteOrg(0, true), 0);
    }

    // Deleting a group removes every level below it, every device in them with its runtime
    // state, and their placed channels.
    void recursiveDelete()
    {
        for (int id : {11, 12, 14})
            mgr->SetDeviceLoginState(id, 2);
        // The state is on device 14, which sits under group 5, so the delete has to reach it.
        mgr->SetChannelState("14:1", CHANNEL_STATE());
        // Removes groups 5, 6 and 8 together with devices 11, 12 and 14.
        QCOMPARE(mgr->DeleteOrg(5, true), 0);
        QCOMPARE(DeviceIds(mgr), (std::vector<int>{10, 13, 15, 16}));
        for (int id : {5, 6, 8})
            QCOMPARE(mgr->GetOrg(id, nullptr), -1);
        for (int id : {11, 12, 14})
            QCOMPARE(mgr->GetDeviceLoginState(id), 0);
        CHANNEL_STATE state;
        QVERIFY(!mgr->GetChannelState("14:1", &state));
        int org = 0;
        std::vector<VIDEO_CHANNEL> list;
        // The video walk still lists group 5, with an empty list.
        QCOMPARE(mgr->GetFirstVideoGroup(&org, &list), 0);
        QCOMPARE(org, 5);
        QVERIFY(list.empty());
        // The deleted id stays in the parent's list; walks pass over it.
        ORG_INFO root;
        mgr->GetOrg(0, &root);
        QCOMPARE(root.childIds, (std::vector<int>{5, 7}));
        // The walk skips the deleted id 5 and goes on to group 7's device 13.
        QCOMPARE(TreeIds(mgr, 0), (std::vector<int>{10, 15, 16, 13}));

        // The file agrees after a reload.
        QCOMPARE(Reloaded([](CDataManager* m) { return m->GetOrg(6, nullptr); }), -1);
        QCOMPARE(DeviceIds(mgr), (std::vector<int>{10, 13, 15, 16}));
    }

    void deleteRootEmptiesIt()
    {
        // The root itself survives but ends up empty, and the reload below confirms the same.
        QCOMPARE(mgr->DeleteOrg(0, true), 0);
        ORG_INFO root;
        QCOMPARE(mgr->GetOrg(0, &root), 0);
        QVERIFY(DeviceIds(mgr).empty());
        // Group 7 was a child of the root, so it is gone too.
        QCOMPARE(mgr->GetOrg(7, nullptr), -1);
        QCOMPARE(Reloaded([](CDataManager* m) { return m->GetOrg(0, nullptr); }), 0);
        QVERIFY(DeviceIds(mgr).empty());
        int org = 0;
        std::vector<VIDEO_CHANNEL> list;
        mgr->GetFirstVideoGroup(&org, &list);
        QVERIFY(list.empty());
    }

    // When the ids run out, adds are refused; the file keeps every group once, so a reload loses
    // none.
    void idsRunOut()
    {
        // The counter starts at 2147483646. One group takes that id, and every add after it is
        // refused.
        Load(R"(<GlobalID ID="2147483646"/>
<OrgInfo><Org ID="0" OrgID="0" OrgName="Root"><Org ID="1" OrgID="0" OrgName="A" OrgType="1"/></Org></OrgInfo>
<DeviceInfo/>)");
        ORG_INFO org;
        org.nParentID = 0;
        QCOMPARE(mgr->AddOrg(&org), 2147483646);
        QCOMPARE(mgr->AddOrg(&org), -1);
        QCOMPARE(mgr->AddOrg(&org), -1);
        DEVICE_INFO dev = MakeDevice("10.0.0.1", 80);
        // Devices draw from the same counter as groups, so this add is refused as well; addOrg
        // shows the shared counter as group 20 followed by device 21.
        QCOMPARE(mgr->AddDevice(dev), -1);
        QVERIFY(DeviceIds(mgr).empty());
        auto groups = [](CDataManager* m) {
            std::vector<int> ids;
            ORG_INFO o;
            // The group walk goes by id and ends when GetNextOrg stops returning 0.
            for (int r = m->GetFirstOrg(&o); r == 0; r = m->GetNextOrg(o.nOrgID, &o))
                ids.push_back(o.nOrgID);
            return ids;
        };
        QCOMPARE(groups(mgr), (std::vector<int>{0, 1, 2147483646}));
        // The reload keeps all three groups, each one once.
        QCOMPARE(Reloaded([&](CDataManager* m) { return int(groups(m).size()); }), 3);
        QCOMPARE(groups(mgr), (std::vector<int>{0, 1, 2147483646}));
        // After the reload the counter is still used up.
        QCOMPARE(mgr->AddOrg(&org), -1);
    }

    void addOrg()
    {
        ORG_INFO org;
        org.nParentID = 7;
        org.nOrgID = 5; // a caller's id is never reused
        // Child ids given by the caller are dropped; a new group starts without children.
        org.childIds = {1, 2};
        std::strcpy(org.szOrgName, "New");
        QCOMPARE(mgr->AddOrg(&org), 20);
        QCOMPARE(org.nOrgID, 20);
        ORG_INFO back;
        mgr->GetOrg(7, &back);
        // The new group is added to its parent's child list.
        QCOMPARE(back.childIds, std::vector<int>{20});
        mgr->GetOrg(20, &back);
        QVERIFY(back.childIds.empty());
        DEVICE_INFO dev = MakeDevice("10.3.3.3", 80, 20);
        // Device 21 follows group 20 from the shared counter.
        QCOMPARE(mgr->AddDevice(dev), 21);
        QCOMPARE(Reloaded([](CDataManager* m) {
                     ORG_INFO o;
                     m->GetOrg(7, &o);
                     return o.childIds == std::vector<int>{20} ? 0 : 1;
                 }),
                 0);
        // Group 7 lists its first device 13 and then the new 21.
        QCOMPARE(TreeIds(mgr, 7), (std::vector<int>{13, 21}));
    }

    // Name and parent changes reach the file; a new parent moves the group in the tree (in memory
    // and in the file); only the tree item changes nothing in the file.
    void modifyOrg()
    {
        ORG_INFO org;
        mgr->GetOrg(7, &org);
        // Changing only the tree item updates the stored group but marks nothing for the file.
        org.pTreeItem = reinterpret_cast<QTreeWidgetItem*>(&org);
        QCOMPARE(mgr->ModifyOrg(org), 0);
        QVERIFY(!mgr->GetDeviceStore().IsChanged());
        ORG_INFO back;
        mgr->GetOrg(7, &back);
        QCOMPARE(back.pTreeItem, org.pTreeItem);

        mgr->GetOrg(5, &org);
        // Moves group 5 and renames it in the same call.
        org.nParentID = 7;
        std::strcpy(org.szOrgName, "A moved");
        QCOMPARE(mgr->ModifyOrg(org), 0);
        // Group 7's tree now holds its own device 13 first, then group 5's subtree: 11, 12 and 14.
        QCOMPARE(TreeIds(mgr, 7), (std::vector<int>{13, 11, 12, 14}));
        mgr->GetOrg(0, &back);
        // The root no longer lists 5 as a child.
        QCOMPARE(back.childIds, std::vector<int>{7});
        QCOMPARE(Reloaded([](CDataManager* m) {
                     ORG_INFO o;
                     m->GetOrg(7, &o);
                     return o.childIds == std::vector<int>{5} ? 0 : 1;
                 }),
                 0);
        mgr->GetOrg(5, &back);
        QCOMPARE(back.szOrgName, "A moved");

        // Moves that would break the tree change nothing.
        org.nOrgID = 7;
        // Group 8 lies under 5, which now lies under 7, so this move would make a cycle and is
        // refused.
        org.nParentID = 8; // inside 7 now
        QCOMPARE(mgr->ModifyOrg(org), -1);
        org.nParentID = 42;
        QCOMPARE(mgr->ModifyOrg(org), -1);
        // The root cannot be given a parent.
        mgr->GetOrg(0, &org);
        org.nParentID = 7;
        QCOMPARE(mgr->ModifyOrg(org), -1);
        mgr->GetOrg(7, &back);
        // None of the refused moves changed group 7.
        QCOMPARE(back.nParentID, 0);
        // An unknown group id returns 0 here.
        org.nOrgID = 42;
        QCOMPARE(mgr->ModifyOrg(org), 0);
    }

    void orgNames()
    {
        // Name matching is case-sensitive.
        QVERIFY(mgr->IsOrgNameUsed("b"));
        QVERIFY(!mgr->IsOrgNameUsed("B"));
        ORG_INFO probe;
        std::strcpy(probe.szOrgName, "A1");
        // A match writes the group's id into probe.
        QVERIFY(mgr->FindOrgIdByName(&probe));
        QCOMPARE(probe.nOrgID, 6);
        std::strcpy(probe.szOrgName, "Root"); // type 0
        QVERIFY(!mgr->FindOrgIdByName(&probe));
    }

    // The group walk survives the removal of the group it got last.
    void orgWalk()
    {
        ORG_INFO org;
        // The walk goes in ascending id order, starting at the root.
        QCOMPARE(mgr->GetFirstOrg(&org), 0);
        QCOMPARE(org.nOrgID, 0);
        QCOMPARE(mgr->GetNextOrg(org.nOrgID, &org), 0);
        QCOMPARE(org.nOrgID, 5);
        // Deleting 5 also removes its children 6 and 8, so the next group after 5 is 7.
        mgr->DeleteOrg(5, true);
        QCOMPARE(mgr->GetNextOrg(org.nOrgID, &org), 0);
        QCOMPARE(org.nOrgID, 7);
        // -1 marks the end of the walk.
        QCOMPARE(mgr->GetNextOrg(org.nOrgID, &org), -1);
    }

    // ---- Placed channels -----------------------------------------------------------------------

    void videoChannels()
    {
        // The entry of the missing device 99 was not loaded.
        int org = 0;
        // Group 5 has one placed channel and group 7 has two, so this walk should see exactly
        // those two groups.
        std::vector<VIDEO_CHANNEL> list;
        QCOMPARE(mgr->GetFirstVideoGroup(&org, &list), 0);
        QCOMPARE(org, 5);
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(mgr->GetNextVideoGroup(org, &org, &list), 0);
        QCOMPARE(org, 7);
        QCOMPARE(list.size(), size_t(2));
        QCOMPARE(mgr->GetNextVideoGroup(org, &org, &list), -1);

        // The fields are device, group and channel: device 12's channel 3 placed in group 7.
        QCOMPARE(mgr->AddVideoChannel(VIDEO_CHANNEL{12, 7, 3}), 0);
        // The same placement a second time is refused.
        QCOMPARE(mgr->AddVideoChannel(VIDEO_CHANNEL{12, 7, 3}), -1);
        // Group 42 does not exist, so the add is refused.
        QCOMPARE(mgr->AddVideoChannel(VIDEO_CHANNEL{12, 42, 3}), -1);
        // The inserted channel ends up as the first Video element in the file.
        QCOMPARE(mgr->InsertVideoChannel(VIDEO_CHANNEL{13, 7, 0}, VIDEO_CHANNEL{-1, 0, 0}), 0);
        mgr->GetDeviceStore().Save();
        QCOMPARE(ParsedXml(path).Top("VideoChannelInfo")->FirstChildElement("Video")->Attribute("ID"), "13");

        // Device 10 had one channel in group 5 and one in group 7, and both go.
        QCOMPARE(mgr->DeleteDeviceVideoChannels(10), 0);
        mgr->GetFirstVideoGroup(&org, &list);
        QVERIFY(list.empty());
        mgr->GetNextVideoGroup(org, &org, &list);
        // Group 7 now holds its two originals plus two new channels, less device 10's, which makes
        // 3.
        QCOMPARE(list.size(), size_t(3));
        mgr->DeleteVideoChannel(11, 7, 1);
        mgr->GetFirstVideoGroup(&org, &list);
        mgr->GetNextVideoGroup(org, &org, &list);
        QCOMPARE(list.size(), size_t(2));
        // Clears every channel placed in group 7, so the reload finds none at all.
        QCOMPARE(mgr->DeleteOrgVideoChannels(7), 0);
        QCOMPARE(Reloaded([](CDataManager* m) {
                     int o = 0;
                     std::vector<VIDEO_CHANNEL> l;
                     int total = 0;
                     for (int r = m->GetFirstVideoGroup(&o, &l); r == 0; r = m->GetNextVideoGroup(o, &o, &l))
                         total += int(l.size());
                     return total;
                 }),
                 0);
        // The entry for device 99 was never loaded, yet saving keeps it in the file, still first.
        QCOMPARE(ParsedXml(path).Top("VideoChannelInfo")->FirstChildElement("Video")->Attribute("ID"), "99");
    }
};

QTEST_GUILESS_MAIN(TstDataManager)
#include "tst_datamanager.moc"
