// The channel-rights tree CUserDeviceTree over a data manager loaded from a scratch data.xml: which
// channels, devices and groups it shows for a kind and a pair of maps, the check boxes and their
// propagation, what it collects, and how it follows devices added and changed elsewhere.
#include <QSignalSpy>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <cstring>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CUserDeviceTree.h"
#include "DataNotifier.h"
#include "ScratchTree.h"

namespace {

// Root(0) > A(5) > A1(6); Root > B(7); Root > Empty(8). Devices: 12 "Cam" in A1 (4 channels),
// 13 "Door" in B (2 channels), 14 "Yard" in Root (2 channels).
const char kDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="30"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Root" OrgType="0">
        <Org ID="5" OrgID="0" OrgName="A" OrgType="1">
            <Org ID="6" OrgID="5" OrgName="A1" OrgType="1"/>
        </Org>
        <Org ID="7" OrgID="0" OrgName="B" OrgType="1"/>
        <Org ID="8" OrgID="0" OrgName="Empty" OrgType="1"/>
    </Org>
</OrgInfo>
<DeviceInfo>
    <Device ID="12" DevName="Cam" bIp="0" Adress="10.0.0.1" Port="80" TotalChannel="4" DigitChannel="0" AlarmChannel="2" DevFac="1" DevType="1" OrgID="6"/>
    <Device ID="13" DevName="Door" bIp="0" Adress="10.0.0.2" Port="80" TotalChannel="2" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="2" OrgID="7"/>
    <Device ID="14" DevName="Yard" bIp="0" Adress="10.0.0.3" Port="80" TotalChannel="2" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="1" OrgID="0"/>
</DeviceInfo>
)";

QTreeWidgetItem* Find(const CUserDeviceTree& t, const QString& text)
{
    return t.treeWidget->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

// "devId:channel" of every channel item, in tree order.
QStringList Channels(const CUserDeviceTree& t)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(t.treeWidget); *it; ++it)
        if ((*it)->data(0, ItemRoleKind).toInt() == NodeChannel)
            out << QStringLiteral("%1:%2")
                       .arg((*it)->data(0, ItemRoleDevice).toInt())
                       .arg((*it)->data(0, ItemRoleId).toInt());
    return out;
}

QStringList Devices(const CUserDeviceTree& t)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(t.treeWidget); *it; ++it)
        if ((*it)->data(0, ItemRoleKind).toInt() == NodeDevice)
            out << (*it)->text(0);
    return out;
}

Qt::CheckState State(const CUserDeviceTree& t, const QString& text)
{
    QTreeWidgetItem* item = Find(t, text);
    return item ? item->checkState(0) : Qt::CheckState(-1);
}

} // namespace

class TstUserDeviceTree : public QObject {
    Q_OBJECT
    ScratchTree* scratch = nullptr;
    CDataManager* mgr = nullptr;

    void SetChannels(int id, int count)
    {
        DEVICE_INFO copy;
        {
            DeviceRef d{mgr->GetDevice(id)};
            QVERIFY(d);
            std::memcpy(copy.szDevName, d->szDevName, sizeof copy.szDevName);
            std::memcpy(copy.szDevIP, d->szDevIP, sizeof copy.szDevIP);
            copy.dwPort = d->dwPort;
            copy.nOrgID = d->nOrgID;
            copy.devcFac = d->devcFac;
            copy.devcType = d->devcType;
        }
        copy.nTotalChannel = count;
        QCOMPARE(mgr->ModifyDevice(id, &copy), 0);
    }

private slots:
    void init()
    {
        scratch = new ScratchTree;
        scratch->Write(QStringLiteral("Organization/data.xml"), kDataXml);
        CAppContext::Destroy();
        mgr = CDataManager::GetInstance();
        QCOMPARE(mgr->LoadOrgs(), 0);
        mgr->LoadDevices();
    }
    void cleanup()
    {
        CDataManager::DestroyInstance();
        delete scratch;
    }

    void everyChannelUnderTheAdminMarker()
    {
        CUserDeviceTree t;
        t.FillRights(0, 1, ChannelRights::AllChannels(), ChannelRights::AllChannels());
        QCOMPARE(Channels(t), (QStringList{"12:0", "12:1", "12:2", "12:3", "13:0", "13:1", "14:0", "14:1"}));
        for (const char* text : {"Cam", "Door", "Yard", "A", "A1", "B"})
            QCOMPARE(State(t, QLatin1String(text)), Qt::Checked);
        // The root also holds the empty group, which nothing checks.
        QCOMPARE(State(t, QStringLiteral("Empty")), Qt::Unchecked);
        QCOMPARE(State(t, QStringLiteral("Root")), Qt::PartiallyChecked);
        QVERIFY(t.lineSearch);
        QVERIFY(t.treeWidget->isHeaderHidden());
    }

    void noChannelUnderTheAddMarker()
    {
        CUserDeviceTree t;
        t.FillRights(1, 1, ChannelRights::NoChannels(), ChannelRights::NoChannels());
        QVERIFY(Channels(t).isEmpty());
        QVERIFY(Devices(t).isEmpty());
        QVERIFY(Find(t, QStringLiteral("A1")) && Find(t, QStringLiteral("Empty")));

        // Everything offered, nothing granted: all unchecked.
        t.FillRights(1, 1, ChannelRights::AllChannels(), ChannelRights::NoChannels());
        QCOMPARE(Devices(t).size(), 3);
        for (QTreeWidgetItemIterator it(t.treeWidget); *it; ++it)
            QCOMPARE((*it)->checkState(0), Qt::Unchecked);
    }

    void kindBitsDecideWhatShows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("channels");
        QTest::newRow("preview") << 0 << QStringList{"12:0", "13:1"};
        QTest::newRow("playback") << 1 << QStringList{"12:0"};
        QTest::newRow("backup") << 2 << QStringList{};
        QTest::newRow("e_focus") << 4 << QStringList{"13:1"};
    }
    void kindBitsDecideWhatShows()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, channels);
        const ChannelRightsMap map{{"12:0", "3"}, {"13:1", "17"}};
        CUserDeviceTree t;
        t.FillRights(kind, 0, map, map);
        QCOMPARE(Channels(t), channels);
        QVERIFY(!Find(t, QStringLiteral("Yard"))); // no channel of it is shown
        // Read-only: no check boxes.
        for (QTreeWidgetItemIterator it(t.treeWidget); *it; ++it)
            QVERIFY((*it)->data(0, Qt::CheckStateRole).isNull());
    }

    void clicksPropagateAndCollect()
    {
        CUserDeviceTree t;
        t.FillRights(1, 1, ChannelRights::AllChannels(), {{"12:1", "2"}, {"13:0", "1"}});
        // 13:0 holds the preview bit only: not checked in the playback tree.
        QCOMPARE(State(t, QStringLiteral("Door")), Qt::Unchecked);
        QCOMPARE(State(t, QStringLiteral("Cam")), Qt::PartiallyChecked);
        QCOMPARE(State(t, QStringLiteral("A1")), Qt::PartiallyChecked);
        QCOMPARE(State(t, QStringLiteral("A")), Qt::PartiallyChecked);

        // A click on the device's box (the view toggles it first) checks all its channels.
        QTreeWidgetItem* cam = Find(t, QStringLiteral("Cam"));
        cam->setCheckState(0, Qt::Checked);
        emit t.treeWidget->itemClicked(cam, 0);
        QCOMPARE(State(t, QStringLiteral("A1")), Qt::Checked);
        QCOMPARE(State(t, QStringLiteral("A")), Qt::Checked);
        QCOMPARE(State(t, QStringLiteral("Root")), Qt::PartiallyChecked);

        // Unchecking one channel makes the device and every group above it partial again.
        QTreeWidgetItem* ch = cam->child(2);
        ch->setCheckState(0, Qt::Unchecked);
        emit t.treeWidget->itemClicked(ch, 0);
        QCOMPARE(cam->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(State(t, QStringLiteral("A")), Qt::PartiallyChecked);

        ChannelRightsMap collected{{"12:0", "1"}};
        t.CollectRights(collected);
        QCOMPARE(collected, (ChannelRightsMap{{"12:0", "2"}, {"12:1", "2"}, {"12:3", "2"}}));
    }

    void readOnlyClicksChangeNothing()
    {
        CUserDeviceTree t;
        t.FillRights(0, 0, ChannelRights::AllChannels(), ChannelRights::AllChannels());
        QTreeWidgetItem* cam = Find(t, QStringLiteral("Cam"));
        emit t.treeWidget->itemClicked(cam, 0);
        QVERIFY(cam->child(0)->data(0, Qt::CheckStateRole).isNull());
        ChannelRightsMap collected;
        t.CollectRights(collected);
        QVERIFY(collected.isEmpty());
    }

    void followsDevicesAddedAndChanged()
    {
        CUserDeviceTree preview, playback;
        const ChannelRightsMap map{{"12:1", "1"}, {"12:3", "1"}, {"30:0", "1"}};
        preview.FillRights(0, 1, map, map);
        playback.FillRights(1, 1, map, map);
        QCOMPARE(Channels(preview), (QStringList{"12:1", "12:3"}));

        // A new device with an available channel shows at once where the map lets it through.
        DEVICE_INFO added;
        std::strcpy(added.szDevName, "Gate");
        std::strcpy(added.szDevIP, "10.0.0.9");
        added.dwPort = 80;
        added.nOrgID = 7;
        added.nTotalChannel = 1;
        added.devcFac = 1;
        QCOMPARE(mgr->AddDevice(added), 30);
        DataNotifier::Instance()->DeviceAdded(30);
        QCOMPARE(Channels(preview), (QStringList{"12:1", "12:3", "30:0"}));
        QCOMPARE(State(preview, QStringLiteral("Gate")), Qt::Checked);
        QVERIFY(!Find(playback, QStringLiteral("Gate")));

        // Fewer channels, then more again: the shown ones follow, none twice.
        SetChannels(12, 2);
        DataNotifier::Instance()->DeviceChanged(12);
        QCOMPARE(Channels(preview), (QStringList{"12:1", "30:0"}));
        SetChannels(12, 4);
        DataNotifier::Instance()->DeviceChanged(12);
        QCOMPARE(Channels(preview), (QStringList{"12:1", "12:3", "30:0"}));
        QCOMPARE(State(preview, QStringLiteral("Cam")), Qt::Checked);

        // A device left with no shown channel goes.
        SetChannels(12, 1);
        DataNotifier::Instance()->DeviceChanged(12);
        QVERIFY(!Find(preview, QStringLiteral("Cam")));
        DataNotifier::Instance()->DeviceRemoving(30, 7);
        QVERIFY(!Find(preview, QStringLiteral("Gate")));
    }
};

QTEST_MAIN(TstUserDeviceTree)
#include "tst_userdevicetree.moc"
