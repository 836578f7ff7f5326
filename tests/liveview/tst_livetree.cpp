// The live page's device and organisation tree COrganizationswnd over a data manager loaded from a
// scratch data.xml: what it builds for which user, how it follows login notifications and the data
// notifier's device, group and icon signals, what a double-click or a drop on a pane asks of the live
// handle, and how devices and groups move inside the tree.
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <memory>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CInitLanguage.h"
#include "COrganizationswnd.h"
#include "CPaneron.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "CSearchEdit.h"
#include "CVideoWidget.h"
#include "ChannelRights.h"
#include "DataNotifier.h"
#include "Inner_Msg_ID.h"
#include "MyMimeData.h"
#include "QMyLabel.h"
#include "SkinFixture.h"
#include "TreeFakes.h"
#include "TreeItemDrag.h"
#include "TreeItemRecord.h"
#include "UserRights.h"

namespace {

// Root(0) > A(5) > A1(6); Root > Cams(7, a group of another type); Root > B(8); two groups (20, 21)
// whose parents name each other. Devices: 10 "DVR" in A1 (4 channels), 11 an IPC without a name in
// Root, 12 "Hidden" in A, 13 "Orphan" in a group that does not exist, 15 "Looped" in the looping
// group, 16 "Porch" in Cams, 14 "NVR" in B (8 channels).
const char kDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="30"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Root" OrgType="0">
        <Org ID="5" OrgID="0" OrgName="A" OrgType="0">
            <Org ID="6" OrgID="5" OrgName="A1" OrgType="0"/>
        </Org>
        <Org ID="7" OrgID="0" OrgName="Cams" OrgType="1"/>
        <Org ID="8" OrgID="0" OrgName="B" OrgType="0"/>
    </Org>
    <Org ID="20" OrgID="21" OrgName="Loop1" OrgType="0"/>
    <Org ID="21" OrgID="20" OrgName="Loop2" OrgType="0"/>
</OrgInfo>
<DeviceInfo>
    <Device ID="10" DevName="DVR" bIp="0" Adress="10.0.0.1" Port="80" TotalChannel="4" DigitChannel="0" AlarmChannel="0" DevFac="3" DevType="1" OrgID="6"/>
    <Device ID="11" bIp="0" Adress="10.0.0.2" Port="80" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="2" OrgID="0"/>
    <Device ID="12" DevName="Hidden" bIp="0" Adress="10.0.0.3" Port="80" TotalChannel="2" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="1" OrgID="5"/>
    <Device ID="13" DevName="Orphan" bIp="0" Adress="10.0.0.4" Port="80" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="1" OrgID="99"/>
    <Device ID="15" DevName="Looped" bIp="0" Adress="10.0.0.6" Port="80" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="1" OrgID="20"/>
    <Device ID="16" DevName="Porch" bIp="0" Adress="10.0.0.7" Port="80" TotalChannel="2" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="1" OrgID="7"/>
    <Device ID="14" DevName="NVR" bIp="0" Adress="10.0.0.5" Port="80" TotalChannel="8" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="4" OrgID="8"/>
</DeviceInfo>
)";

QStringList Texts(const QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; item && i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

bool HasIcon(const QTreeWidgetItem* item, int kind, int state)
{
    const QIcon* icon = CAppContext::GetInstance()->GetTreeIcon(kind, state);
    return item && icon && !icon->isNull() && item->icon(0).cacheKey() == icon->cacheKey();
}

const char kRecordQuestion[] = "LiveView.This operation will stop local record,continue or not?";
const char kPollingQuestion[] = "LiveView.The window is polling now,the operation will stop polling until "
                                "you close the window again,continue or "
                                "not?";

} // namespace

class TstLiveTree : public QObject {
    Q_OBJECT
    std::unique_ptr<SkinFixture> skin;
    CDataManager* mgr = nullptr;
    std::unique_ptr<TreeFrame> frame;
    QStringList asked;
    bool answer = true;

    CAppContext* Ctx() { return CAppContext::GetInstance(); }

    void SetAdmin()
    {
        Ctx()->strUserName = QStringLiteral("admin");
        Ctx()->nUserRight = 0xFFFF;
        Ctx()->mapChannelRight = {{QStringLiteral("admin"), QStringLiteral("admin")}};
    }
    void LogIn(int id, int ipChannels = 0, int alarmOutputs = 0)
    {
        DeviceRef d{mgr->GetDevice(id)};
        QVERIFY(d);
        d->lLoginHandle = 100 + id;
        d->nIPChannel = ipChannels;
        d->nAlarmOutChannel = alarmOutputs;
        mgr->SetDeviceLoginState(id, 2);
    }
    void LogOut(int id)
    {
        DeviceRef d{mgr->GetDevice(id)};
        d->lLoginHandle = 0;
        mgr->SetDeviceLoginState(id, 0);
    }
    static void NotifyLogin(int id) { DataNotifier::Instance()->LoginStateChanged(id); }
    std::unique_ptr<COrganizationswnd> Tree(int page)
    {
        auto tree = std::make_unique<COrganizationswnd>(page);
        tree->SetAskHook([this](const char* key) {
            asked << QString::fromUtf8(key);
            return answer;
        });
        return tree;
    }
    static QTreeWidgetItem* Group(COrganizationswnd& t, int id)
    {
        for (QTreeWidgetItemIterator it(t.Devicetree); *it; ++it) {
            const TreeItemRecord* r = TreeRecordOf(*it);
            if (r && (r->nKind == kTreeGroup || r->nKind == kTreeOtherGroup) && r->nId == id)
                return *it;
        }
        return nullptr;
    }
    static QTreeWidgetItem* Device(COrganizationswnd& t, int id)
    {
        for (QTreeWidgetItemIterator it(t.Devicetree); *it; ++it) {
            const TreeItemRecord* r = TreeRecordOf(*it);
            if (r && r->nKind == kTreeDevice && r->nId == id)
                return *it;
        }
        return nullptr;
    }
    static QTreeWidgetItem* Child(QTreeWidgetItem* parent, int kind, int channel)
    {
        for (int i = 0; parent && i < parent->childCount(); ++i) {
            const TreeItemRecord* r = TreeRecordOf(parent->child(i));
            if (r && r->nKind == kind && r->nChannel == channel)
                return parent->child(i);
        }
        return nullptr;
    }
    // The double-click of the tree on an item: it is made current first, as a press does.
    static void DoubleClick(COrganizationswnd& t, QTreeWidgetItem* item)
    {
        t.Devicetree->setCurrentItem(item);
        t.OnNMDblclkTree1(t.Devicetree->currentIndex());
    }
    void ResetWindows()
    {
        const auto lock = CAppContext::LockWndStates();
        for (int p = 0; p < CAppContext::kLivePages; ++p)
            for (int w = 0; w < CAppContext::kLiveWindows; ++w)
                Ctx()->GetLiveWndState(p, w)->Reset();
    }
    // A new data manager reading the data folder again.
    void Reload()
    {
        CDataManager::DestroyInstance();
        mgr = CDataManager::GetInstance();
        QCOMPARE(mgr->LoadOrgs(), 0);
        mgr->LoadDevices();
    }
    void SetOpen(int devId, int channel, bool open)
    {
        CHANNEL_STATE s;
        s.bOpen = open ? 1 : 0;
        mgr->SetChannelState(QStringLiteral("%1:%2").arg(devId).arg(channel).toStdString(), s);
    }

private slots:
    void init()
    {
        skin = std::make_unique<SkinFixture>(1, true);
        Ctx()->LoadImages();
        skin->Tree().Write(QStringLiteral("Organization/data.xml"), kDataXml);
        mgr = CDataManager::GetInstance();
        QCOMPARE(mgr->LoadOrgs(), 0);
        mgr->LoadDevices();
        frame = std::make_unique<TreeFrame>();
        SetAdmin();
        asked.clear();
        answer = true;
    }
    void cleanup()
    {
        frame.reset();
        CRealPlayHandle::DestroyInstance();
        CDataManager::DestroyInstance();
        skin.reset();
    }

    void formAndRecords()
    {
        auto t = Tree(0);
        QCOMPARE(t->objectName(), QStringLiteral("COrganizationswnd"));
        QCOMPARE(t->frameTree->minimumWidth(), 210);
        QCOMPARE(t->frameTree->maximumWidth(), 210);
        QVERIFY(t->Devicetree->header()->isHidden());
        QCOMPARE(t->lineSearch->minimumHeight(), 23);
        QCOMPARE(t->Devicetree->dragTag, QStringLiteral("0"));

        // Every item carries the whole address of its record as a 64-bit number.
        int items = 0;
        for (QTreeWidgetItemIterator it(t->Devicetree); *it; ++it, ++items) {
            const QVariant v = (*it)->data(0, ItemRoleId);
            QCOMPARE(v.typeId(), int(QMetaType::LongLong));
            const TreeItemRecord* r = TreeRecordOf(*it);
            QVERIFY(r);
            QCOMPARE(quintptr(v.toLongLong()), reinterpret_cast<quintptr>(r));
            QCOMPARE(r->pItem, *it);
            QCOMPARE((*it)->toolTip(0), (*it)->text(0));
        }
        QCOMPARE(items, 10); // 5 groups and 5 devices (not the orphan, not the looping groups)
        // A record on the heap above 4 GiB keeps its address whole.
        QTreeWidgetItem probe;
        auto* far = reinterpret_cast<TreeItemRecord*>(quintptr(0x7f12345678a0ULL));
        SetTreeRecord(&probe, far);
        QCOMPARE(TreeRecordOf(&probe), far);
        SetTreeRecord(&probe, nullptr);
    }

    void buildsGroupsBeforeDevices_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("primary page") << 0;
        QTest::newRow("page 2") << 2;
    }
    void buildsGroupsBeforeDevices()
    {
        QFETCH(int, page);
        auto t = Tree(page);
        QTreeWidgetItem* root = t->RootItem();
        QVERIFY(root);
        QCOMPARE(t->Devicetree->topLevelItemCount(), 1);
        QCOMPARE(root->text(0), QStringLiteral("Root"));
        QCOMPARE(Texts(root), (QStringList{"A", "Cams", "B", "10.0.0.2"}));
        QCOMPARE(Texts(Group(*t, 5)), (QStringList{"A1", "Hidden"}));
        QCOMPARE(Texts(Group(*t, 6)), QStringList{"DVR"});
        QCOMPARE(TreeRecordOf(Group(*t, 7))->nKind, int(kTreeOtherGroup));
        QCOMPARE(Texts(Group(*t, 7)), QStringList{"Porch"});
        QCOMPARE(Group(*t, 20), nullptr);
        QCOMPARE(Device(*t, 15), nullptr);
        QCOMPARE(Device(*t, 13), nullptr);
        QVERIFY(HasIcon(Group(*t, 7), 0, 0));
        // Offline icons; the IPC is marked in role 34.
        QVERIFY(HasIcon(Device(*t, 10), 1, 1));
        QVERIFY(HasIcon(Device(*t, 11), 3, 1));
        QCOMPARE(Device(*t, 10)->data(0, ItemRoleDevice).toInt(), 1);
        QCOMPARE(Device(*t, 11)->data(0, ItemRoleDevice).toInt(), 3);
        // Only the primary tree writes its items into the data manager's records.
        ORG_INFO a;
        QCOMPARE(mgr->GetOrg(5, &a), 0);
        DeviceRef dvr{mgr->GetDevice(10)};
        if (page == 0) {
            QCOMPARE(a.pTreeItem, Group(*t, 5));
            QCOMPARE(dvr->pTreeItem, Device(*t, 10));
        } else {
            QCOMPARE(a.pTreeItem, nullptr);
            QCOMPARE(dvr->pTreeItem, nullptr);
        }
        QCOMPARE(t->FindOrgItem(root, 6), Group(*t, 6));
        QCOMPARE(t->FindOrgItem(root, 7), nullptr); // groups of another type are never searched
        QCOMPARE(t->FindDeviceItem(10, 0), Device(*t, 10));
    }

    void primaryTreeForgetsItsItemsWhenDestroyed()
    {
        auto t = Tree(0);
        t.reset();
        ORG_INFO org;
        for (int r = mgr->GetFirstOrg(&org); r == 0; r = mgr->GetNextOrg(org.nOrgID, &org))
            QCOMPARE(org.pTreeItem, nullptr);
        DeviceRef dvr{mgr->GetDevice(10)};
        QCOMPARE(dvr->pTreeItem, nullptr);
        // A new primary tree builds whole again.
        auto again = Tree(0);
        QCOMPARE(Texts(Group(*again, 6)), QStringList{"DVR"});
        // At the program's end the data manager goes first; the page going later makes no new one.
        CDataManager::DestroyInstance();
        again.reset();
        QVERIFY(!CDataManager::HasInstance());
    }

    void previewRightLimitsDevicesAndChannels()
    {
        // Device 10: channel 1 has no entry; 12 lacks the Preview bit; 11 has no entries; 14 may be
        // watched on channel 5 only (Playback alone on channel 0).
        Ctx()->strUserName = QStringLiteral("op");
        Ctx()->mapChannelRight = {{"10:0", "1"}, {"10:2", "3"}, {"10:3", "1"},
                                  {"12:0", "2"}, {"14:0", "2"}, {"14:5", "1"}};
        QVERIFY(!UserRights::HasDevicePreviewRight(10)); // before the tree builds the map
        LogIn(10);
        auto t = Tree(0);
        QVERIFY(UserRights::HasDevicePreviewRight(10));
        QVERIFY(!UserRights::HasDevicePreviewRight(12));
        QVERIFY(!UserRights::HasPreviewRight(10, 1));
        QCOMPARE(Texts(Group(*t, 5)), QStringList{"A1"});
        QCOMPARE(Texts(t->RootItem()), (QStringList{"A", "Cams", "B"}));
        const QString ch = Translate("LiveView.Channel");
        QCOMPARE(Texts(Device(*t, 10)), (QStringList{ch + "1", ch + "3", ch + "4"}));
        QCOMPARE(TreeRecordOf(Device(*t, 10)->child(1))->nChannel, 2);
        QCOMPARE(Texts(Group(*t, 8)), QStringList{"NVR"});
        LogIn(14);
        NotifyLogin(14);
        QCOMPARE(Texts(Device(*t, 14)), QStringList{ch + "6"});
        // A hidden device still gets its item reference on the primary page and is never shown.
        DeviceRef hidden{mgr->GetDevice(12)};
        QVERIFY(hidden->pTreeItem);
        QCOMPARE(hidden->pTreeItem->treeWidget(), nullptr);
    }

    void loginNotificationsMakeAndDropChannels()
    {
        auto t0 = Tree(0);
        auto t1 = Tree(1);
        VG_CHANNELNAME_CFG names{};
        std::strcpy(names.entries[0].szName, "Door");
        mgr->SetDeviceChannelNames(10, names);
        SetOpen(10, 2, true);
        LogIn(10, 1, 2); // one IP channel, two alarm outputs (family 3 shows them)
        NotifyLogin(10);
        NotifyLogin(10); // a second report adds nothing
        const QString ch = Translate("LiveView.Channel");
        const QString out = Translate("LiveView.Alarm output Channel");
        const QStringList expected{
            "Door", ch + "2", ch + "3", ch + "4", Translate("LiveView.RemoteControl"), out + "1", out + "2"};
        for (COrganizationswnd* t : {t0.get(), t1.get()}) {
            QTreeWidgetItem* dvr = Device(*t, 10);
            QCOMPARE(Texts(dvr), expected);
            QVERIFY(dvr->isExpanded());
            QVERIFY(HasIcon(dvr, 1, 0));
            QVERIFY(HasIcon(Child(dvr, kTreeChannel, 2), 2, 2)); // open
            QVERIFY(HasIcon(Child(dvr, kTreeChannel, 1), 2, 1));
            QVERIFY(HasIcon(Child(dvr, kTreeAlarmOutput, 1), 4, 1));
            QCOMPARE(TreeRecordOf(Child(dvr, kTreeChannel, 4))->nChannel, 4);
            QCOMPARE(TreeRecordOf(Child(dvr, kTreeChannel, 4))->pItem, nullptr);
        }
        // Logged out: offline icon, channels gone, the device item stays.
        LogOut(10);
        NotifyLogin(10);
        for (COrganizationswnd* t : {t0.get(), t1.get()}) {
            QCOMPARE(Device(*t, 10)->childCount(), 0);
            QVERIFY(HasIcon(Device(*t, 10), 1, 1));
        }
        // Another notification id changes nothing.
        LogIn(10);
        Inner_Msg_t other{};
        other.id = 3;
        other.param[6] = 10;
        t0->slot_OnLogicMsgNotify(other);
        QCOMPARE(Device(*t0, 10)->childCount(), 0);
        other.id = 1; // the login-state notification, handed to the tree directly
        t0->slot_OnLogicMsgNotify(other);
        QVERIFY(Device(*t0, 10)->childCount() > 0);
    }

    // An NVR whose login answer's IP-channel value repeats its digital channels shows each channel
    // once and no remote-control item.
    // A fleet logging in and out: each device's notices (its login state, its icon) reach its item in
    // the primary tree and in another page's tree, which finds it through its index of device items
    // (a walk of the group's devices per notice made a fleet's login cost the square of its size).
    void fleetLoginReachesEveryDevice_data()
    {
        QTest::addColumn<int>("devices");
        QTest::newRow("1000 devices") << 1000;
        QTest::newRow("4000 devices") << 4000;
    }
    void fleetLoginReachesEveryDevice()
    {
        QFETCH(int, devices);
        SetAdmin();
        std::vector<DEVICE_INFO> fleet(static_cast<size_t>(devices));
        for (int i = 0; i < devices; ++i) {
            DEVICE_INFO& d = fleet[size_t(i)];
            const QByteArray address = QStringLiteral("10.9.%1.%2").arg(i >> 8).arg(i & 255).toLatin1();
            std::strncpy(d.szDevIP, address.constData(), sizeof d.szDevIP - 1);
            d.dwPort = 80;
            d.nOrgID = 8;
            d.nTotalChannel = 1;
            d.devcFac = 1;
            d.devcType = 1;
        }
        const std::vector<int> ids = mgr->AddDevices(fleet);
        QVERIFY(std::all_of(ids.begin(), ids.end(), [](int id) { return id > 0; }));
        auto primary = Tree(0);
        auto other = Tree(1);
        QElapsedTimer clock;
        clock.start();
        for (const int id : ids) {
            LogIn(id);
            NotifyLogin(id);
            DataNotifier::Instance()->DeviceIconChanged(id, 0, false);
        }
        const qint64 loginMs = clock.elapsed();
        for (const int id : {ids.front(), ids[ids.size() / 2], ids.back()}) {
            for (COrganizationswnd* t : {primary.get(), other.get()}) {
                QTreeWidgetItem* item = t->FindDeviceItem(id, 8);
                QVERIFY(item);
                QCOMPARE(item, t->DeviceItemOf(id));
                QVERIFY(Child(item, kTreeChannel, 0));
                QVERIFY(HasIcon(item, 1, 0));
            }
        }
        clock.restart();
        for (const int id : ids) {
            LogOut(id);
            NotifyLogin(id);
        }
        const qint64 logoutMs = clock.elapsed();
        qInfo("%d devices, two trees: %d login notices %lld ms, %d logout notices %lld ms", devices, devices,
              loginMs, devices, logoutMs);
        for (COrganizationswnd* t : {primary.get(), other.get()}) {
            QTreeWidgetItem* item = t->FindDeviceItem(ids.back(), 8);
            QVERIFY(item);
            QCOMPARE(item->childCount(), 0);
            QVERIFY(HasIcon(item, 1, 1));
        }
        // A device deleted leaves the other tree's index with its item.
        DataNotifier::Instance()->DeviceRemoving(ids.front(), 8);
        QVERIFY(!other->FindDeviceItem(ids.front(), 8));
        QVERIFY(!Device(*other, ids.front()));
    }

    void digitalChannelsShownOnce()
    {
        auto t0 = Tree(0);
        {
            DeviceRef d{mgr->GetDevice(10)};
            d->nDigitChannel = 4;
        }
        LogIn(10, 4);
        NotifyLogin(10);
        const QString ch = Translate("LiveView.Channel");
        QCOMPARE(Texts(Device(*t0, 10)), (QStringList{ch + "1", ch + "2", ch + "3", ch + "4"}));
    }

    void ipcShowsOnlyAlarmOutputs()
    {
        {
            DeviceRef ipc{mgr->GetDevice(11)};
            ipc->devcFac = 3;
        }
        LogIn(11, 0, 1);
        auto t = Tree(0); // built with the device already logged in
        QTreeWidgetItem* ipc = Device(*t, 11);
        QCOMPARE(Texts(ipc), QStringList{Translate("LiveView.Alarm output Channel") + "1"});
        QVERIFY(!ipc->isExpanded());
        QVERIFY(HasIcon(ipc, 3, 0));
        // The camera's own icon follows its channel; its alarm output switches its state.
        DataNotifier::Instance()->ChannelIconChanged(11, 0, 2, true, false);
        QVERIFY(HasIcon(ipc, 3, 2));
        DataNotifier::Instance()->ChannelIconChanged(11, 0, 0, true, true);
        QVERIFY(HasIcon(ipc->child(0), 4, 0));
        QCOMPARE(TreeRecordOf(ipc->child(0))->nState, 1);
        DataNotifier::Instance()->ChannelIconChanged(11, 0, 1, true, true);
        QCOMPARE(TreeRecordOf(ipc->child(0))->nState, 0);
    }

    // Groups of another type: found on every page, never given a second item, deleted when the
    // group goes; a device item in one keeps its own icon when its channel opens.
    void groupsOfAnotherType()
    {
        auto t0 = Tree(0);
        auto t2 = Tree(2);
        LogIn(16);
        NotifyLogin(16);
        DataNotifier::Instance()->ChannelIconChanged(16, 0, 0, false, false);
        for (COrganizationswnd* t : {t0.get(), t2.get()}) {
            int cams = 0;
            for (QTreeWidgetItemIterator it(t->Devicetree); *it; ++it)
                cams += (*it)->text(0) == QLatin1String("Cams") ? 1 : 0;
            QCOMPARE(cams, 1);
            QTreeWidgetItem* porch = Device(*t, 16);
            QCOMPARE(porch->childCount(), 2);
            QVERIFY(HasIcon(porch, 1, 0));
            QVERIFY(HasIcon(porch->child(0), 2, 0));
        }
        DataNotifier::Instance()->GroupRemoved(7);
        QCOMPARE(Group(*t0, 7), nullptr);
        QCOMPARE(Group(*t2, 7), nullptr);
        QCOMPARE(Device(*t2, 16), nullptr);
        QCOMPARE(Texts(t2->RootItem()), (QStringList{"A", "B", "10.0.0.2"}));
    }

    void channelIcons()
    {
        LogIn(10);
        auto t = Tree(3);
        QTreeWidgetItem* dvr = Device(*t, 10);
        DataNotifier::Instance()->ChannelIconChanged(10, 1, 0, false, false);
        QVERIFY(HasIcon(Child(dvr, kTreeChannel, 1), 2, 0));
        QVERIFY(HasIcon(Child(dvr, kTreeChannel, 0), 2, 1));
        QVERIFY(HasIcon(dvr, 1, 0));
        // A channel that is not in the tree changes nothing.
        DataNotifier::Instance()->ChannelIconChanged(10, 9, 0, false, false);
        int monitored = 0;
        for (int i = 0; i < dvr->childCount(); ++i)
            monitored += HasIcon(dvr->child(i), 2, 0) ? 1 : 0;
        QCOMPARE(monitored, 1);
        DataNotifier::Instance()->DeviceIconChanged(10, 1, false);
        QVERIFY(HasIcon(dvr, 1, 1));
    }

    void followsDeviceAndGroupSignals()
    {
        auto t0 = Tree(0);
        auto t2 = Tree(2);
        // A group made later is appended after what its parent shows already.
        ORG_INFO late;
        late.nParentID = 5;
        std::strcpy(late.szOrgName, "Late");
        const int lateId = mgr->AddOrg(&late);
        QVERIFY(lateId > 0);
        DataNotifier::Instance()->GroupAdded(lateId);
        // A device added to it.
        DEVICE_INFO added;
        std::strcpy(added.szDevName, "New");
        std::strcpy(added.szDevIP, "10.0.0.9");
        added.dwPort = 80;
        added.nTotalChannel = 1;
        added.devcType = 1;
        added.nOrgID = lateId;
        const int newId = mgr->AddDevice(added);
        QVERIFY(newId > 0);
        DataNotifier::Instance()->DeviceAdded(newId);
        // A renamed device.
        {
            DeviceRef d{mgr->GetDevice(14)};
            DEVICE_INFO changed = *d;
            std::strcpy(changed.szDevName, "Yard");
            QCOMPARE(mgr->ModifyDevice(14, &changed), 0);
        }
        DataNotifier::Instance()->DeviceChanged(14);
        for (COrganizationswnd* t : {t0.get(), t2.get()}) {
            QCOMPARE(Texts(Group(*t, 5)), (QStringList{"A1", "Hidden", "Late"}));
            QCOMPARE(Texts(Group(*t, lateId)), QStringList{"New"});
            QCOMPARE(Device(*t, 14)->text(0), QStringLiteral("Yard"));
            QCOMPARE(Device(*t, 14)->toolTip(0), QStringLiteral("Yard"));
        }
        // A device leaving the data manager, then a group deleted by the root's id.
        DataNotifier::Instance()->DeviceRemoving(14, 8);
        QCOMPARE(Device(*t0, 14), nullptr);
        QCOMPARE(Device(*t2, 14), nullptr);
        {
            DeviceRef gone{mgr->GetDevice(14)};
            QCOMPARE(gone->pTreeItem, nullptr); // no reference to a deleted item is left behind
        }
        DataNotifier::Instance()->GroupRemoved(0);
        for (COrganizationswnd* t : {t0.get(), t2.get()}) {
            QCOMPARE(t->Devicetree->topLevelItemCount(), 1);
            QCOMPARE(t->RootItem()->childCount(), 0);
            QCOMPARE(t->RootItem()->text(0), QStringLiteral("Root"));
        }
        // The primary tree cleared the references of the group items it deleted.
        ORG_INFO a;
        QCOMPARE(mgr->GetOrg(5, &a), 0);
        QCOMPARE(a.pTreeItem, nullptr);
    }

    void doubleClickOpensThenCloses()
    {
        LogIn(14);
        ResetWindows();
        auto t = Tree(1);
        Ctx()->nActiveWnd[1] = 3;
        QTreeWidgetItem* channel = Child(Device(*t, 14), kTreeChannel, 5);
        QVERIFY(channel);
        DoubleClick(*t, channel);
        auto opens = frame->WithId(MSG_RP_OPEN_VIEW);
        QCOMPARE(opens.size(), size_t(1));
        QCOMPARE(int(opens[0].param[6]), 14);
        QCOMPARE(int(opens[0].param[0]), 5);
        QCOMPARE(int(opens[0].param[1]), 2); // the grid takes the sub stream
        QCOMPARE(int(opens[0].param[2]), int(WND_KIND_LIVE_USER));
        QCOMPARE(int(opens[0].param[8]), 1003);
        QCOMPARE(int(opens[0].param[9]), 1);
        QCOMPARE(frame->Activated(), std::vector<int>{1004});
        QVERIFY(asked.isEmpty());

        // The open result marks the channel open: a second double-click closes it everywhere and the
        // active window stays.
        SetOpen(14, 5, true);
        frame->Clear();
        DoubleClick(*t, channel);
        auto closes = frame->WithId(MSG_RP_CLOSE_VIEW);
        QCOMPARE(closes.size(), size_t(1));
        QCOMPARE(int(closes[0].param[1]), 1003);
        QVERIFY(frame->WithId(MSG_RP_OPEN_VIEW).empty());
        QVERIFY(frame->Activated().empty());

        // A double-click on an index that is not the current one does nothing.
        frame->Clear();
        t->Devicetree->setCurrentItem(Device(*t, 14));
        t->OnNMDblclkTree1(t->Devicetree->indexFromItem(channel));
        QVERIFY(frame->Posted().empty());
    }

    // With the page's video window attached, a double-click fills a pane the operator sees: after
    // the last of four panes the first becomes active again, and a pane that plays is passed over
    // for the next idle one.
    void doubleClickFillsAShownPane()
    {
        LogIn(14);
        ResetWindows();
        auto t = Tree(0);
        CPaneron paneron(nullptr, WND_TYPE_LIVE, CAppContext::kLiveWindows);
        t->AttachVideoWindow(&paneron);
        paneron.SetShowWndNo(4);
        Ctx()->nActiveWnd[0] = 3;
        DoubleClick(*t, Child(Device(*t, 14), kTreeChannel, 0));
        QCOMPARE(int(frame->WithId(MSG_RP_OPEN_VIEW).at(0).param[8]), 3);
        QCOMPARE(frame->Activated(), std::vector<int>{0});

        {
            const auto lock = CAppContext::LockWndStates();
            Ctx()->GetLiveWndState(0, 0)->nState = 1; // pane 0 plays
        }
        Ctx()->nActiveWnd[0] = 0;
        frame->Clear();
        DoubleClick(*t, Child(Device(*t, 14), kTreeChannel, 1));
        QCOMPARE(int(frame->WithId(MSG_RP_OPEN_VIEW).at(0).param[8]), 1);
        QCOMPARE(frame->Activated(), std::vector<int>{2});

        // The active window left outside the four panes shown (window 4): the first idle one shown
        // (panes 0 and 1 play now).
        Ctx()->nActiveWnd[0] = 4;
        frame->Clear();
        DoubleClick(*t, Child(Device(*t, 14), kTreeChannel, 2));
        QCOMPARE(int(frame->WithId(MSG_RP_OPEN_VIEW).at(0).param[8]), 2);
        QCOMPARE(frame->Activated(), std::vector<int>{3});
    }

    void recordingAndPollingQuestions_data()
    {
        QTest::addColumn<bool>("channelOpen");
        QTest::addColumn<bool>("channelRecords");
        QTest::addColumn<bool>("windowRecords");
        QTest::addColumn<bool>("tourRunning");
        QTest::addColumn<int>("windowKind");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<int>("opens");
        QTest::addColumn<int>("closes");
        const QStringList rec{kRecordQuestion}, poll{kPollingQuestion},
            both{kPollingQuestion, kRecordQuestion};
        QTest::newRow("open channel records, yes")
            << true << true << false << false << 0 << true << rec << 0 << 1;
        QTest::newRow("open channel records, no")
            << true << true << false << false << 0 << false << rec << 0 << 0;
        QTest::newRow("open channel, no question")
            << true << false << true << false << 0 << true << QStringList() << 0 << 1;
        QTest::newRow("window records, yes") << false << false << true << false << 0 << true << rec << 1 << 0;
        QTest::newRow("window records, no") << false << false << true << false << 0 << false << rec << 0 << 0;
        QTest::newRow("tour window, tour runs")
            << false << false << false << true << 3 << true << poll << 1 << 0;
        QTest::newRow("tour window records, no")
            << false << false << true << true << 3 << false << poll << 0 << 0;
        QTest::newRow("tour window records, yes")
            << false << true << false << true << 3 << true << both << 1 << 0;
        QTest::newRow("tour window, tour stopped")
            << false << false << false << false << 3 << true << QStringList() << 1 << 0;
    }
    void recordingAndPollingQuestions()
    {
        QFETCH(bool, channelOpen);
        QFETCH(bool, channelRecords);
        QFETCH(bool, windowRecords);
        QFETCH(bool, tourRunning);
        QFETCH(int, windowKind);
        QFETCH(bool, answer);
        QFETCH(QStringList, questions);
        QFETCH(int, opens);
        QFETCH(int, closes);
        LogIn(14);
        ResetWindows();
        auto t = Tree(0);
        Ctx()->nActiveWnd[0] = 0;
        {
            const auto lock = CAppContext::LockWndStates();
            CPlayWndInfo* w = Ctx()->GetLiveWndState(0, 0);
            w->nWndKind = windowKind;
            w->bLocalRecord = windowRecords ? 1 : 0;
            if (channelOpen) { // the window shows the channel
                w->lDevID = 14;
                w->nChannel = 2;
                w->nState = 1;
                w->nPlayStatus = 1;
            }
        }
        RunStateInfo run = Ctx()->GetRunState();
        run.bTourRunning = tourRunning ? 1 : 0;
        Ctx()->SetRunState(run);
        SetOpen(14, 2, channelOpen);
        mgr->SetChannelRecording("14:2", channelRecords ? 1 : 0);
        this->answer = answer;
        DoubleClick(*t, Child(Device(*t, 14), kTreeChannel, 2));
        QCOMPARE(asked, questions);
        QCOMPARE(int(frame->WithId(MSG_RP_OPEN_VIEW).size()), opens);
        QCOMPARE(int(frame->WithId(MSG_RP_CLOSE_VIEW).size()), closes);
        QCOMPARE(int(frame->Activated().size()), opens);
        run.bTourRunning = 0;
        Ctx()->SetRunState(run);
    }

    void streamChoice_data()
    {
        QTest::addColumn<int>("devId");
        QTest::addColumn<int>("fac");
        QTest::addColumn<int>("connect");
        QTest::addColumn<int>("channel"); // -1: the device item of a single camera
        QTest::addColumn<int>("showMode");
        QTest::addColumn<int>("stream");
        QTest::addColumn<int>("follow");
        QTest::newRow("channel, grid") << 14 << 1 << 0 << 3 << 0 << 2 << 1;
        QTest::newRow("channel, one pane") << 14 << 1 << 0 << 3 << 1 << 1 << 1;
        QTest::newRow("channel, enlarged") << 14 << 1 << 0 << 3 << 2 << 1 << 1;
        QTest::newRow("channel, cloud link") << 14 << 1 << 3 << 3 << 1 << 2 << 0;
        QTest::newRow("channel, family 4 by cloud") << 14 << 4 << 3 << 3 << 0 << 1 << 0;
        QTest::newRow("screen channel") << 14 << 1 << 3 << 8 << 0 << 1 << 0;
        QTest::newRow("camera, grid") << 11 << 1 << 0 << -1 << 0 << 2 << 1;
        QTest::newRow("camera, family 4") << 11 << 4 << 0 << -1 << 0 << 1 << 0;
        QTest::newRow("camera, family 4 by cloud") << 11 << 4 << 3 << -1 << 1 << 2 << 0;
    }
    void streamChoice()
    {
        QFETCH(int, devId);
        QFETCH(int, fac);
        QFETCH(int, connect);
        QFETCH(int, channel);
        QFETCH(int, showMode);
        QFETCH(int, stream);
        QFETCH(int, follow);
        {
            DeviceRef d{mgr->GetDevice(devId)};
            d->devcFac = fac;
            d->Model = connect;
        }
        LogIn(devId, devId == 14 ? 1 : 0); // the NVR's channel 8 is its own screen
        ResetWindows();
        Ctx()->nLiveShowMode = showMode;
        auto t = Tree(2);
        Ctx()->nActiveWnd[2] = 7;
        QTreeWidgetItem* item =
            channel < 0 ? Device(*t, devId) : Child(Device(*t, devId), kTreeChannel, channel);
        QVERIFY(item);
        DoubleClick(*t, item);
        Ctx()->nLiveShowMode = 0;
        const auto opens = frame->WithId(MSG_RP_OPEN_VIEW);
        QCOMPARE(opens.size(), size_t(1));
        QCOMPARE(int(opens[0].param[0]), channel < 0 ? 0 : channel);
        QCOMPARE(int(opens[0].param[1]), stream);
        QCOMPARE(int(opens[0].param[8]), 2007);
        QCOMPARE(int(opens[0].param[9]), follow);
    }

    void devicesAndAlarmOutputs()
    {
        auto t = Tree(0);
        // A logged-out DVR is logged in, nothing opens; a logged-in one does nothing.
        DoubleClick(*t, Device(*t, 14));
        QCOMPARE(frame->WithId(MSG_LOGIN_DEVICE).size(), size_t(1));
        QCOMPARE(int(frame->WithId(MSG_LOGIN_DEVICE)[0].param[6]), 14);
        QVERIFY(frame->WithId(MSG_RP_OPEN_VIEW).empty());
        frame->Clear();
        LogIn(14);
        DoubleClick(*t, Device(*t, 14));
        QVERIFY(frame->Posted().empty());
        // A logged-out camera opens: the live handle logs it in first.
        t->slot_DragEvent(Device(*t, 11), 9);
        QCOMPARE(frame->WithId(MSG_LOGIN_DEVICE).size(), size_t(1));
        QCOMPARE(frame->Activated(), std::vector<int>{10});
        // Alarm outputs switch: off goes on, on goes off.
        frame->Clear();
        LogIn(10, 0, 2);
        NotifyLogin(10);
        QTreeWidgetItem* output = Child(Device(*t, 10), kTreeAlarmOutput, 1);
        DoubleClick(*t, output);
        DataNotifier::Instance()->ChannelIconChanged(10, 1, 0, false, true); // the answer: switched on
        t->slot_DragEvent(output, 4);
        const auto io = frame->WithId(MSG_IO_CONTROL);
        QCOMPARE(io.size(), size_t(2));
        QCOMPARE(int(io[0].param[6]), 10);
        QCOMPARE(int(io[0].param[1]), 1);
        QCOMPARE(int(io[0].param[0]), 1);
        QCOMPARE(int(io[1].param[0]), 0);
        // Groups do nothing.
        frame->Clear();
        DoubleClick(*t, Group(*t, 5));
        QVERIFY(frame->Posted().empty());
    }

    // An alarm output is the device's, switched for every user: by the tree's double-click or its drop,
    // a guard without the Devices page's right sends nothing, and each refusal is logged; with the right
    // the switch is sent.
    void alarmOutputsNeedTheDevicesRight()
    {
        Ctx()->strUserName = QStringLiteral("guard");
        Ctx()->nUserRight = MenuRights::kLiveView;
        Ctx()->mapChannelRight = {{ChannelRights::Key(10, 0), QStringLiteral("1")}};
        Ctx()->BuildRightsMap();
        LogIn(10, 0, 2);
        auto t = Tree(0);
        NotifyLogin(10);
        QTreeWidgetItem* output = Child(Device(*t, 10), kTreeAlarmOutput, 1);
        QVERIFY(output);
        const QString refusal =
            QStringLiteral("refused to switch alarm output 2 of device 10: the user \"guard\" "
                           "lacks the right of the Devices page; nothing is changed");
        QTest::ignoreMessage(QtWarningMsg, qPrintable(refusal));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(refusal));
        DoubleClick(*t, output);
        t->slot_DragEvent(output, 4);
        QVERIFY(frame->WithId(MSG_IO_CONTROL).empty());

        Ctx()->nUserRight |= MenuRights::kDevices;
        DoubleClick(*t, output);
        QCOMPARE(frame->WithId(MSG_IO_CONTROL).size(), size_t(1));
        QCOMPARE(int(frame->WithId(MSG_IO_CONTROL)[0].param[1]), 1);
    }

    void dropOnPanes()
    {
        LogIn(14);
        ResetWindows();
        auto t = Tree(3);
        QTreeWidgetItem* channel = Child(Device(*t, 14), kTreeChannel, 0);
        // The last pane opens and stays the active one: no window 75 is ever named.
        t->slot_DragEvent(channel, 74);
        QCOMPARE(int(frame->WithId(MSG_RP_OPEN_VIEW).at(0).param[8]), 3074);
        QCOMPARE(frame->Activated(), std::vector<int>{3074});
        QCOMPARE(NextActiveAfter(PaneGroup{}, 73), 74);
        QCOMPARE(NextActiveAfter(PaneGroup{}, 74), 74);
        // Panes outside the window do nothing.
        frame->Clear();
        t->slot_DragEvent(Child(Device(*t, 14), kTreeChannel, 1), 75);
        t->slot_DragEvent(Child(Device(*t, 14), kTreeChannel, 1), -1);
        t->slot_DragEvent(nullptr, 3);
        QVERIFY(frame->Posted().empty());
        // An item of another kind of tree (its role 33 holds a plain number) is not read as a record.
        QTreeWidget other;
        auto* foreign = new QTreeWidgetItem(&other);
        foreign->setData(0, ItemRoleId, qlonglong(12345));
        t->slot_DragEvent(foreign, 2);
        QVERIFY(frame->Posted().empty());
        // An open channel dropped on any pane closes.
        SetOpen(14, 0, true);
        t->slot_DragEvent(channel, 10);
        QCOMPARE(frame->WithId(MSG_RP_CLOSE_VIEW).size(), size_t(1));
        QVERIFY(frame->WithId(MSG_RP_OPEN_VIEW).empty());
    }

    // Closing a pane only asks the live module to close it: until the module has, the channel still
    // reads as open. Dropped again at once (close all, then the same channels dropped), the channel
    // opens after that close instead of being taken for a click on an open channel and lost.
    void dropRightAfterAClosedPaneOpensAgain()
    {
        LogIn(14);
        ResetWindows();
        auto t = Tree(0);
        QTreeWidgetItem* channel = Child(Device(*t, 14), kTreeChannel, 2);
        t->slot_DragEvent(channel, 74);
        QCOMPARE(frame->WithId(MSG_RP_OPEN_VIEW).size(), size_t(1));
        SetOpen(14, 2, true); // the module's state once the stream runs
        CRealPlayHandle::GetInstance()->CloseLiveView(74, WND_KIND_LIVE_USER);
        QCOMPARE(frame->WithId(MSG_RP_CLOSE_VIEW).size(), size_t(1));
        frame->Clear();
        t->slot_DragEvent(channel, 5);
        const auto opens = frame->WithId(MSG_RP_OPEN_VIEW);
        QCOMPARE(opens.size(), size_t(1));
        QCOMPARE(int(opens[0].param[0]), 2);
        QCOMPARE(int(opens[0].param[8]), 5);
        QVERIFY(frame->WithId(MSG_RP_CLOSE_VIEW).empty());
        // Shown in a pane again, the channel is open: the next drop closes it.
        frame->Clear();
        t->slot_DragEvent(channel, 9);
        QCOMPARE(frame->WithId(MSG_RP_CLOSE_VIEW).size(), size_t(1));
        QVERIFY(frame->WithId(MSG_RP_OPEN_VIEW).empty());
    }

    void attachVideoWindowTakesItsDrops()
    {
        LogIn(14);
        ResetWindows();
        auto t = Tree(0);
        CPaneron pane(nullptr, WND_TYPE_LIVE, CAppContext::kLiveWindows);
        t->AttachVideoWindow(&pane);
        emit pane.sig_DragEvent(Child(Device(*t, 14), kTreeChannel, 6), 12);
        QCOMPARE(int(frame->WithId(MSG_RP_OPEN_VIEW).at(0).param[8]), 12);
        QCOMPARE(frame->Activated(), std::vector<int>{13});
    }

    // The road through the page's real video window: a pane takes the tree's channel and camera
    // items (their records as it reads them) and hands them over with the pane's index.
    void dropsThroughTheVideoWindow()
    {
        LogIn(14);
        LogIn(11);
        ResetWindows();
        auto t = Tree(0);
        CPaneron paneron(nullptr, WND_TYPE_LIVE, CAppContext::kLiveWindows);
        t->AttachVideoWindow(&paneron);
        const auto drop = [&](QTreeWidgetItem* item, int pane) {
            const std::unique_ptr<MyMimeData> mime(
                NewTreeItemDragData(t->Devicetree, item, t->Devicetree->dragTag));
            return paneron.GetVideoWidget(pane)->GetSurfaceLabel()->HandleDrop(mime.get(), true);
        };
        QVERIFY(drop(Child(Device(*t, 14), kTreeChannel, 3), 74));
        QVERIFY(drop(Device(*t, 11), 20));
        QVERIFY(!drop(Device(*t, 14), 21)); // a recorder is no channel: the pane refuses it
        QVERIFY(!drop(Group(*t, 5), 22));
        const auto opens = frame->WithId(MSG_RP_OPEN_VIEW);
        QCOMPARE(opens.size(), size_t(2));
        QCOMPARE(int(opens[0].param[8]), 74);
        QCOMPARE(int(opens[0].param[0]), 3);
        QCOMPARE(int(opens[1].param[8]), 20);
        QCOMPARE(int(opens[1].param[6]), 11);
        QCOMPARE(frame->Activated(), (std::vector<int>{74, 21}));
    }

    void movesDevices()
    {
        auto t0 = Tree(0);
        auto t1 = Tree(1);
        // Onto the group it is in: nothing.
        t0->slot_drag(Device(*t0, 10), Group(*t0, 6));
        QCOMPARE(Texts(Group(*t0, 6)), QStringList{"DVR"});
        // Onto group B: every tree moves the item, the record names B afterwards; a tree whose current
        // item is the device keeps it (the tree itself would choose a neighbour or nothing).
        for (COrganizationswnd* t : {t0.get(), t1.get()})
            Device(*t, 10)->treeWidget()->setCurrentItem(Device(*t, 10));
        t0->slot_drag(Device(*t0, 10), Group(*t0, 8));
        for (COrganizationswnd* t : {t0.get(), t1.get()}) {
            QCOMPARE(Texts(Group(*t, 6)), QStringList());
            QCOMPARE(Texts(Group(*t, 8)), (QStringList{"NVR", "DVR"}));
            QCOMPARE(Device(*t, 10)->treeWidget()->currentItem(), Device(*t, 10));
        }
        DeviceRef d{mgr->GetDevice(10)};
        QCOMPARE(d->nOrgID, 8);
        // Onto a group of another type, or a channel dragged: nothing.
        t1->slot_drag(Device(*t1, 10), Group(*t1, 7));
        LogIn(14);
        NotifyLogin(14);
        t1->slot_drag(Child(Device(*t1, 14), kTreeChannel, 0), Group(*t1, 5));
        QCOMPARE(Texts(Group(*t1, 8)), (QStringList{"NVR", "DVR"}));
        DeviceRef nvr{mgr->GetDevice(14)};
        QCOMPARE(nvr->nOrgID, 8);
        nvr.reset();
        d.reset();
        // The move is in data.xml already.
        t0.reset();
        t1.reset();
        Reload();
        DeviceRef stored{mgr->GetDevice(10)};
        QCOMPARE(stored->nOrgID, 8);
    }

    void movesGroups()
    {
        auto t0 = Tree(0);
        auto t2 = Tree(2);
        // Into one of its own sub-groups: nothing.
        t2->slot_drag(Group(*t2, 5), Group(*t2, 6));
        ORG_INFO a;
        QCOMPARE(mgr->GetOrg(5, &a), 0);
        QCOMPARE(a.nParentID, 0);
        // Onto its own parent: nothing.
        t2->slot_drag(Group(*t2, 6), Group(*t2, 5));
        QCOMPARE(Texts(Group(*t2, 5)), (QStringList{"A1", "Hidden"}));
        // A1 to B: stored, and both trees move the item with what hangs below it, and keep a current
        // item that hangs below it.
        for (COrganizationswnd* t : {t0.get(), t2.get()})
            Device(*t, 10)->treeWidget()->setCurrentItem(Device(*t, 10));
        t2->slot_drag(Group(*t2, 6), Group(*t2, 8));
        ORG_INFO a1;
        QCOMPARE(mgr->GetOrg(6, &a1), 0);
        QCOMPARE(a1.nParentID, 8);
        for (COrganizationswnd* t : {t0.get(), t2.get()}) {
            QCOMPARE(Texts(Group(*t, 5)), QStringList{"Hidden"});
            QCOMPARE(Texts(Group(*t, 8)), (QStringList{"NVR", "A1"}));
            QCOMPARE(Texts(Group(*t, 6)), QStringList{"DVR"});
            QCOMPARE(Device(*t, 10)->treeWidget()->currentItem(), Device(*t, 10));
        }
        QVERIFY(COrganizationswnd::IsAncestorItem(Group(*t0, 8), Device(*t0, 10)));
        QVERIFY(!COrganizationswnd::IsAncestorItem(Group(*t0, 5), Device(*t0, 10)));
        QVERIFY(!COrganizationswnd::IsAncestorItem(Group(*t0, 0), t0->RootItem()));
        // The move is in data.xml already.
        t0.reset();
        t2.reset();
        Reload();
        QCOMPARE(mgr->GetOrg(6, &a1), 0);
        QCOMPARE(a1.nParentID, 8);
    }
};

QTEST_MAIN(TstLiveTree)
#include "tst_livetree.moc"
