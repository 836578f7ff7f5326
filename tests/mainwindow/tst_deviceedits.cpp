// The main window's device edits: what reaches the store, the device trees and the login module.
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "DeviceEdits.h"
#include "IMainFrame.h"
#include "Inner_Msg_ID.h"
#include "LogicTestData.h"

namespace {
// Keeps the ids of the notifications posted to the logic layer.
class PostedIds : public IMainFrame {
public:
    std::vector<int> ids;
    int PostLogicMsg(Inner_Msg_t* msg) override
    {
        ids.push_back(msg->id);
        return 0;
    }
    void SetChannelImage(int, int, int, int, int) override {}
};

void SetLoginHandle(int devId, int handle)
{
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef dev(mgr->GetDevice(devId));
    mgr->Lock();
    dev->lLoginHandle = handle;
    mgr->Unlock();
}
} // namespace

class TstDeviceEdits : public QObject {
    Q_OBJECT
    PostedIds frame;

private slots:
    void init()
    {
        frame.ids.clear();
        SetMainFrame(&frame);
    }
    void cleanup() { SetMainFrame(nullptr); }

    void addTellsTreesAndLoginOnlyWhenStored()
    {
        LogicTestData data;
        DeviceEdits edits;
        QSignalSpy added(&edits, &DeviceEdits::sig_AddDevice);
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
        SetLoginHandle(first, loginHandle);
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
        QSignalSpy updates(&edits, &DeviceEdits::sig_UpdateDevice);
        QCOMPARE(edits.ModifyDevice(dev), result);
        QCOMPARE(updates.size(), updated ? 1 : 0);
        QCOMPARE(frame.ids, notified ? std::vector<int>{MSG_DEVICE_MODIFIED} : std::vector<int>{});
        if (result != 0 && edit == "conflict")
            QCOMPARE(QString(LogicTestData::Snapshot(first).szDevIP), QStringLiteral("10.0.0.1"));
    }
};

QTEST_GUILESS_MAIN(TstDeviceEdits)
#include "tst_deviceedits.moc"
