// The main window's device edits: what reaches the store, the device trees and the login module.
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItem>
#include <vector>

#include "DataNotifier.h"
#include "DeviceEdits.h"
#include "Inner_Msg_ID.h"
#include "LogicFakes.h"
#include "LogicTestData.h"
#include "RestrictedUser.h"

namespace {
// Keeps the ids of the notifications posted to the logic layer, taking the posts while it lives.
struct PostedIds {
    std::vector<int> ids;
    QStringList* events = nullptr; // when set, "post <id> <device>" in the order of all events
    FakeRequestEntry entry{false, [this](Inner_Msg_t* msg) {
                               ids.push_back(msg->id);
                               if (events)
                                   *events << QStringLiteral("post %1 %2").arg(msg->id).arg(msg->param[6]);
                               return 0;
                           }};
};

// Adds a device in a group; its id.
int AddDeviceIn(int orgId, const char* address)
{
    DEVICE_INFO dev;
    std::strcpy(dev.szDevIP, address);
    std::strcpy(dev.szDevName, address);
    dev.dwPort = 8000;
    dev.nOrgID = orgId;
    return CDataManager::GetInstance()->AddDevice(dev);
}

int AddGroup(DeviceEdits& edits, const char* name, int parent)
{
    ORG_INFO org;
    org.nParentID = parent;
    std::strcpy(org.szOrgName, name);
    return edits.AddGroupOrg(&org) == 0 ? org.nOrgID : -1;
}

bool DeviceStored(int devId)
{
    DeviceRef dev(CDataManager::GetInstance()->GetDevice(devId));
    return dev != nullptr;
}

QByteArray DataXml()
{
    QFile f(CDataManager::GetInstance()->strDataPath + QStringLiteral("/data.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records, in one list, the notifier's signals of the edits (with whether the device was still stored
// when the trees were told), the logouts asked for and the posted notifications.
struct EditLog {
    QStringList events;
    explicit EditLog(DeviceEdits& edits, PostedIds& frame)
    {
        frame.events = &events;
        edits.SetCloseAndLogout([this](int devId, int handle, int family) {
            events << QStringLiteral("logout %1 %2 %3").arg(devId).arg(handle).arg(family);
        });
        DataNotifier* data = DataNotifier::Instance();
        QObject::connect(data, &DataNotifier::sig_DeviceRemoving, &m_context, [this](int devId, int orgId) {
            events << QStringLiteral("removing %1 %2 %3").arg(devId).arg(orgId).arg(DeviceStored(devId));
        });
        QObject::connect(data, &DataNotifier::sig_GroupRemoved, &m_context,
                         [this](int orgId) { events << QStringLiteral("delgroup %1").arg(orgId); });
    }

private:
    QObject m_context; // ends the connections with the log
};
} // namespace

class TstDeviceEdits : public QObject {
    Q_OBJECT
    PostedIds frame;

private slots:
    void init()
    {
        frame.ids.clear();
        frame.events = nullptr;
    }

    void addTellsTreesAndLoginOnlyWhenStored()
    {
        LogicTestData data;
        DeviceEdits edits;
        QSignalSpy added(DataNotifier::Instance(), &DataNotifier::sig_DeviceAdded);
        DEVICE_INFO dev = LogicTestData::Snapshot(0);
        std::strcpy(dev.szDevIP, "10.0.0.5");
        std::strcpy(dev.szDevName, "cam");
        dev.dwPort = 8000;
        QCOMPARE(edits.AddDevice(dev), 0);
        QCOMPARE(added.size(), 1);
        QCOMPARE(frame.ids, std::vector<int>{MSG_DEVICE_ADDED});
        // The same address and port again: refused, nothing told.
        QCOMPARE(edits.AddDevice(dev), -1);
        QCOMPARE(added.size(), 1);
        QCOMPARE(frame.ids.size(), size_t(1));
    }

    void modifyNotifiesLoginOnlyWhenAccepted_data()
    {
        QTest::addColumn<int>("loginHandle");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<bool>("notified");
        QTest::newRow("name only") << 7 << "name" << 0 << true << false;
        QTest::newRow("password, logged in") << 7 << "password" << 0 << true << true;
        QTest::newRow("password, logged out") << 0 << "password" << 0 << true << false;
        QTest::newRow("family") << 7 << "family" << 0 << true << false;
        // Another device's address and port: the store refuses, the connection stays.
        QTest::newRow("conflict") << 7 << "conflict" << -1 << false << false;
        QTest::newRow("unknown id") << 7 << "unknown" << -1 << false << false;
    }
    void modifyNotifiesLoginOnlyWhenAccepted()
    {
        QFETCH(int, loginHandle);
        QFETCH(QString, edit);
        QFETCH(int, result);
        QFETCH(bool, updated);
        QFETCH(bool, notified);
        LogicTestData data;
        const int first = LogicTestData::AddDevice("10.0.0.1", 8000);
        const int other = LogicTestData::AddDevice("10.0.0.2", 8000);
        QVERIFY(first > 0 && other > 0);
        LogicTestData::SetLoginHandle(first, loginHandle);
        DEVICE_INFO dev = LogicTestData::Snapshot(first);
        if (edit == "name")
            std::strcpy(dev.szDevName, "renamed");
        if (edit == "password" || edit == "conflict")
            std::strcpy(dev.szPassWord, "new secret");
        if (edit == "family")
            dev.devcFac = 1;
        if (edit == "conflict")
            std::strcpy(dev.szDevIP, "10.0.0.2");
        if (edit == "unknown")
            dev.nDevID = 999;
        DeviceEdits edits;
        QSignalSpy updates(DataNotifier::Instance(), &DataNotifier::sig_DeviceChanged);
        QCOMPARE(edits.ModifyDevice(dev), result);
        QCOMPARE(updates.size(), updated ? 1 : 0);
        QCOMPARE(frame.ids, notified ? std::vector<int>{MSG_DEVICE_MODIFIED} : std::vector<int>{});
        if (result != 0 && edit == "conflict")
            QCOMPARE(QString(LogicTestData::Snapshot(first).szDevIP), QStringLiteral("10.0.0.1"));
    }

    // Deleting a device: logged in or with a lost connection it is logged out first; the trees hear of
    // it while it is still stored; then it leaves the store and the login module drops it (204).
    void deleteDeviceOrder_data()
    {
        QTest::addColumn<int>("storedHandle");
        QTest::addColumn<int>("copyHandle");
        QTest::addColumn<int>("loginState");
        QTest::addColumn<bool>("logout");
        QTest::newRow("logged in") << 7 << 7 << 2 << true;
        QTest::newRow("connection lost, no handle") << 0 << 0 << 3 << true;
        QTest::newRow("offline, never logged in") << 0 << 0 << 0 << false;
        // The device list's copy was taken before the login: the stored handle decides.
        QTest::newRow("copy older than the login") << 9 << 0 << 2 << true;
    }
    void deleteDeviceOrder()
    {
        QFETCH(int, storedHandle);
        QFETCH(int, copyHandle);
        QFETCH(int, loginState);
        QFETCH(bool, logout);
        LogicTestData data;
        DeviceEdits edits;
        EditLog log(edits, frame);
        const int group = AddGroup(edits, "Hall", 0);
        const int devId = AddDeviceIn(group, "10.0.0.7");
        QVERIFY(group > 0 && devId > 0);
        DEVICE_INFO copy = LogicTestData::Snapshot(devId);
        copy.lLoginHandle = copyHandle;
        LogicTestData::SetLoginHandle(devId, storedHandle);
        CDataManager::GetInstance()->SetDeviceLoginState(devId, loginState);

        edits.DelDevice(copy);

        QStringList expected;
        if (logout)
            expected << QStringLiteral("logout %1 %2 0").arg(devId).arg(storedHandle);
        expected << QStringLiteral("removing %1 %2 1").arg(devId).arg(group)
                 << QStringLiteral("post 204 %1").arg(devId);
        QCOMPARE(log.events, expected);
        QVERIFY(!DeviceStored(devId));
        QCOMPARE(CDataManager::GetInstance()->SaveDeviceFile(),
                 0); // the saver thread writes it in the program
        QVERIFY(!DataXml().contains("10.0.0.7"));
    }

    // Without a live-view handle, a deleted device is logged out by notification 206 carrying its
    // handle and family (the record is gone by the time the login module runs).
    void deleteDeviceLogsOutByNotification()
    {
        LogicTestData data;
        DeviceEdits edits;
        const int devId = LogicTestData::AddDevice("10.0.0.8", 8000);
        LogicTestData::SetLoginHandle(devId, 5);
        edits.DelDevice(LogicTestData::Snapshot(devId));
        QCOMPARE(frame.ids, (std::vector<int>{MSG_LOGOUT_DEVICE, MSG_DEVICE_DELETED}));
    }

    // Deleting a group takes its sub-groups and all their devices; the connected ones are logged out,
    // the offline ones are not; every tree hears of it, whether the record carries page 0's tree item
    // or not (the trees of the other pages have items of their own).
    void deleteGroupWithSubGroups_data()
    {
        QTest::addColumn<bool>("treeItem");
        QTest::newRow("from the organisation tree") << true;
        QTest::newRow("record without tree item") << false;
    }
    void deleteGroupWithSubGroups()
    {
        QFETCH(bool, treeItem);
        LogicTestData data;
        DeviceEdits edits;
        const int hall = AddGroup(edits, "Hall", 0);
        const int wing = AddGroup(edits, "Wing", hall);
        const int other = AddGroup(edits, "Yard", 0);
        const int online = AddDeviceIn(hall, "10.0.1.1");
        const int lost = AddDeviceIn(wing, "10.0.1.2");
        const int offline = AddDeviceIn(wing, "10.0.1.3");
        const int kept = AddDeviceIn(other, "10.0.1.4");
        QVERIFY(wing > 0 && online > 0 && lost > 0 && offline > 0 && kept > 0);
        LogicTestData::SetLoginHandle(online, 11);
        CDataManager::GetInstance()->SetDeviceLoginState(online, 2);
        CDataManager::GetInstance()->SetDeviceLoginState(lost, 3);
        EditLog log(edits, frame);

        ORG_INFO record;
        QCOMPARE(CDataManager::GetInstance()->GetOrg(hall, &record), 0);
        QTreeWidgetItem marker;
        record.pTreeItem = treeItem ? &marker : nullptr;
        QCOMPARE(edits.DelGroupOrg(record), 0);

        QStringList expected{QStringLiteral("logout %1 11 0").arg(online),
                             QStringLiteral("logout %1 0 0").arg(lost)};
        expected << QStringLiteral("delgroup %1").arg(hall);
        QCOMPARE(log.events, expected);
        ORG_INFO gone;
        QCOMPARE(CDataManager::GetInstance()->GetOrg(wing, &gone), -1);
        QVERIFY(!DeviceStored(online) && !DeviceStored(lost) && !DeviceStored(offline));
        QVERIFY(DeviceStored(kept));
        QCOMPARE(CDataManager::GetInstance()->SaveDeviceFile(), 0);
        const QByteArray xml = DataXml();
        QVERIFY(!xml.contains("Wing") && !xml.contains("10.0.1.3"));
        QVERIFY(xml.contains("Yard") && xml.contains("10.0.1.4"));
    }

    // The device and group edits are the last gate of every road that changes the device store: a user
    // without the Devices page's right (a real one, logged in) changes nothing through them, and nobody
    // deletes the root group with the devices below it.
    void groupEditsNeedTheDevicesRightAndKeepTheRoot()
    {
        LogicTestData data;
        DeviceEdits edits;
        const int hall = AddGroup(edits, "Hall", 0);
        const int inHall = AddDeviceIn(hall, "10.0.3.1");
        const int inRoot = AddDeviceIn(0, "10.0.3.2");
        QVERIFY(hall > 0 && inHall > 0 && inRoot > 0);
        QCOMPARE(CDataManager::GetInstance()->SaveDeviceFile(), 0);
        const QByteArray before = DataXml();
        QSignalSpy removed(DataNotifier::Instance(), &DataNotifier::sig_GroupRemoved);
        QSignalSpy changed(DataNotifier::Instance(), &DataNotifier::sig_GroupChanged);
        QSignalSpy added(DataNotifier::Instance(), &DataNotifier::sig_GroupAdded);

        ORG_INFO root;
        QCOMPARE(CDataManager::GetInstance()->GetOrg(0, &root), 0);
        QCOMPARE(edits.DelGroupOrg(root), -1);
        QVERIFY(DeviceStored(inHall) && DeviceStored(inRoot));

        LogInRestrictedUser(QStringLiteral("guard"), QStringLiteral("Guard#2026"), MenuRights::kLiveView,
                            {{QStringLiteral("%1:0").arg(inHall), QStringLiteral("1")}});
        QVERIFY(!QTest::currentTestFailed());
        ORG_INFO group;
        std::strcpy(group.szOrgName, "Yard");
        QCOMPARE(edits.AddGroupOrg(&group), -1);
        ORG_INFO renamed;
        QCOMPARE(CDataManager::GetInstance()->GetOrg(hall, &renamed), 0);
        std::strcpy(renamed.szOrgName, "Lobby");
        QCOMPARE(edits.EditGroupOrg(renamed), -1);
        for (int id : {hall, 0}) {
            ORG_INFO org;
            QCOMPARE(CDataManager::GetInstance()->GetOrg(id, &org), 0);
            QCOMPARE(edits.DelGroupOrg(org), -1);
        }
        // The device edits are refused alike: no device is added, changed or deleted.
        QSignalSpy deviceAdded(DataNotifier::Instance(), &DataNotifier::sig_DeviceAdded);
        QSignalSpy deviceChanged(DataNotifier::Instance(), &DataNotifier::sig_DeviceChanged);
        QSignalSpy deviceRemoving(DataNotifier::Instance(), &DataNotifier::sig_DeviceRemoving);
        DEVICE_INFO fresh;
        std::strcpy(fresh.szDevIP, "10.0.3.9");
        std::strcpy(fresh.szDevName, "10.0.3.9");
        fresh.dwPort = 8000;
        QCOMPARE(edits.AddDevice(fresh), -1);
        QCOMPARE(edits.AddDevices({fresh}), std::vector<int>{-1});
        DEVICE_INFO moved;
        {
            DeviceRef stored(CDataManager::GetInstance()->GetDevice(inHall));
            QVERIFY(stored);
            moved = *stored;
        }
        std::strcpy(moved.szDevName, "Moved");
        moved.nOrgID = 0;
        QCOMPARE(edits.ModifyDevice(moved), -1);
        edits.DelDevice(moved);
        QVERIFY(DeviceStored(inHall) && DeviceStored(inRoot));
        QCOMPARE(deviceAdded.size() + deviceChanged.size() + deviceRemoving.size(), 0);
        QCOMPARE(removed.size() + changed.size() + added.size(), 0);
        QCOMPARE(CDataManager::GetInstance()->SaveDeviceFile(), 0);
        QCOMPARE(DataXml(), before);
        CAppContext::GetInstance()->strUserName = QStringLiteral("admin");
    }

    void addGroupRefusesUsedNamesWithoutWriting()
    {
        LogicTestData data;
        DeviceEdits edits;
        QSignalSpy added(DataNotifier::Instance(), &DataNotifier::sig_GroupAdded);
        const int hall = AddGroup(edits, "Hall", 0);
        QVERIFY(hall > 0);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.at(0).at(0).toLongLong(), qlonglong(hall));
        QCOMPARE(CDataManager::GetInstance()->SaveDeviceFile(), 0);
        const QByteArray before = DataXml();
        ORG_INFO again;
        std::strcpy(again.szOrgName, "Hall");
        QCOMPARE(edits.AddGroupOrg(&again), -1);
        QCOMPARE(edits.AddGroupOrg(nullptr), -1);
        QCOMPARE(added.size(), 1);
        QCOMPARE(CDataManager::GetInstance()->SaveDeviceFile(), 0);
        QCOMPARE(DataXml(), before);
        // A name that fills the whole field, with no terminating zero, is taken as 64 characters.
        ORG_INFO full;
        std::memset(full.szOrgName, 'x', sizeof full.szOrgName);
        QVERIFY(edits.AddGroupOrg(&full) == 0);
        QCOMPARE(added.size(), 2);
        QCOMPARE(CDataManager::GetInstance()->SaveDeviceFile(), 0);
        QVERIFY(DataXml().contains(QByteArray(64, 'x')));
        QVERIFY(!DataXml().contains(QByteArray(65, 'x')));
    }

    void editGroupSignalsOnlyWhenStored()
    {
        LogicTestData data;
        DeviceEdits edits;
        const int hall = AddGroup(edits, "Hall", 0);
        const int wing = AddGroup(edits, "Wing", hall);
        QSignalSpy edited(DataNotifier::Instance(), &DataNotifier::sig_GroupChanged);
        ORG_INFO org;
        QCOMPARE(CDataManager::GetInstance()->GetOrg(hall, &org), 0);
        std::strcpy(org.szOrgName, "Lobby");
        QCOMPARE(edits.EditGroupOrg(org), 0);
        QCOMPARE(edited.size(), 1);
        QCOMPARE(CDataManager::GetInstance()->SaveDeviceFile(), 0);
        QVERIFY(DataXml().contains("Lobby"));
        // A group cannot move below its own sub-group: refused, no signal.
        org.nParentID = wing;
        QCOMPARE(edits.EditGroupOrg(org), -1);
        QCOMPARE(edited.size(), 1);
    }

    void announceTellsLoginOfEveryDevice()
    {
        LogicTestData data;
        DeviceEdits edits;
        const int a = LogicTestData::AddDevice("10.0.2.1", 8000);
        const int b = LogicTestData::AddDevice("10.0.2.2", 8000);
        const int c = LogicTestData::AddDevice("10.0.2.3", 8000);
        edits.DelDevice(LogicTestData::Snapshot(b));
        frame.ids.clear();
        QStringList events;
        frame.events = &events;
        edits.AnnounceAllDevices();
        frame.events = nullptr;
        QCOMPARE(events,
                 (QStringList{QStringLiteral("post 203 %1").arg(a), QStringLiteral("post 203 %1").arg(c)}));
    }
};

QTEST_GUILESS_MAIN(TstDeviceEdits)
#include "tst_deviceedits.moc"
