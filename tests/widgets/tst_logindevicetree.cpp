// The organisation and channel tree CLoginDeviceTree over a data manager loaded from a scratch
// data.xml: which items it builds and with which roles, texts and icons, how it follows the data
// notifier's device, group and login signals, and what it reports for the current item.
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CInitLanguage.h"
#include "CLoginDeviceTree.h"
#include "CSearchEdit.h"
#include "DataNotifier.h"
#include "ScratchData.h"

namespace {

// Root(0) > A(5) > A1(6); Root > b(7); two groups (20, 21) whose parents name each other.
// Devices: 10 "Cam" in A1 (4 channels, 2 alarm inputs, DVR), 11 without a name in b (IPC),
// 12 "Big" in Root (40 channels, type 3), 13 "Lost" in the looping group 20.
const char kDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="30"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Root" OrgType="0">
        <Org ID="5" OrgID="0" OrgName="A" OrgType="1">
            <Org ID="6" OrgID="5" OrgName="A1" OrgType="1"/>
        </Org>
        <Org ID="7" OrgID="0" OrgName="b" OrgType="1"/>
    </Org>
    <Org ID="20" OrgID="21" OrgName="Loop1" OrgType="1"/>
    <Org ID="21" OrgID="20" OrgName="Loop2" OrgType="1"/>
</OrgInfo>
<DeviceInfo>
    <Device ID="10" DevName="Cam" bIp="0" Adress="10.0.0.1" Port="80" TotalChannel="4" DigitChannel="0" AlarmChannel="2" DevFac="1" DevType="1" OrgID="6"/>
    <Device ID="11" bIp="0" Adress="10.0.0.2" Port="80" TotalChannel="2" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="2" OrgID="7"/>
    <Device ID="12" DevName="Big" bIp="0" Adress="10.0.0.3" Port="80" TotalChannel="40" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="3" OrgID="0"/>
    <Device ID="13" DevName="Lost" bIp="0" Adress="10.0.0.4" Port="80" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="1" OrgID="20"/>
</DeviceInfo>
)";

// Collects the first-column texts of the direct children of `item` in row order, so a test can
// compare one whole level of the tree at once. Grandchildren are left out, and an item without
// children gives an empty list.
QStringList Texts(const QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

} // namespace

// Each test function gets a fresh data manager. init loads kDataXml into a new scratch tree, and
// cleanup destroys the manager singleton and then deletes the scratch, so devices or groups one
// test changes never reach the next.
class TstLoginDeviceTree : public QObject {
    Q_OBJECT
    ScratchTree* scratch = nullptr;
    // The manager LoadScratchData returned for the running test. Tests that load a changed XML
    // overwrite it, and cleanup reaches the instance through CDataManager::DestroyInstance, not
    // through this pointer.
    CDataManager* mgr = nullptr;

    // Marks device `id` as logged in by writing the handle straight into its record; no signal is
    // sent. The tree sees it when it is built, or when a later login signal arrives.
    void SetLogin(int id, int handle)
    {
        DeviceRef d{mgr->GetDevice(id)};
        QVERIFY(d);
        d->lLoginHandle = handle;
    }
    // Finds the first item anywhere in the tree whose first-column text equals `text` exactly.
    // value(0) gives nullptr when nothing matches, which tests use to check that an item is gone.
    // The fixtures keep group and device names distinct so the match is unambiguous.
    static QTreeWidgetItem* Find(CLoginDeviceTree& t, const QString& text)
    {
        return t.treeWidget->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    }
    // Walks every item depth-first and returns the first device item with this id. The kind check
    // matters because groups and devices may share an id, as group A and device 5 do in
    // groupAndDeviceIdsMayCoincide, and because channel items carry their channel index in
    // ItemRoleId. Returns nullptr when the device is not shown.
    static QTreeWidgetItem* Device(CLoginDeviceTree& t, int id)
    {
        for (QTreeWidgetItemIterator it(t.treeWidget); *it; ++it)
            if ((*it)->data(0, ItemRoleKind).toInt() == NodeDevice &&
                (*it)->data(0, ItemRoleId).toInt() == id)
                return *it;
        return nullptr;
    }
    // Compares QIcon cache keys, so "same" means the item holds the very icon the app context
    // hands out for this kind and state. An icon built anew from the same image would read as
    // "other". A string is returned so that a failing QCOMPARE prints a readable value.
    static QString NameOfIcon(const QTreeWidgetItem* item, int kind, int state)
    {
        return item->icon(0).cacheKey() == CAppContext::GetInstance()->GetTreeIcon(kind, state)->cacheKey()
                   ? QStringLiteral("same")
                   : QStringLiteral("other");
    }

private slots:
    // Images are loaded once, before any tree is built, because NameOfIcon compares against the
    // icons the app context holds.
    void initTestCase() { CAppContext::GetInstance()->LoadImages(); }
    // Every test function starts from kDataXml with no device logged in. Tests that need a login
    // call SetLogin, either before building the tree or before sending a login signal.
    void init()
    {
        scratch = new ScratchTree;
        mgr = LoadScratchData(*scratch, kDataXml);
        QVERIFY(mgr);
    }
    void cleanup()
    {
        // The manager is destroyed before the scratch it was loaded from is deleted.
        CDataManager::DestroyInstance();
        delete scratch;
    }

    void formAndModes()
    {
        // The second argument chooses whether alarm inputs are listed under a device. With false,
        // Cam has only its 4 channels; with true, as in alarmInputsBuiltOnce, it has 6 children.
        CLoginDeviceTree t(nullptr, false);
        QCOMPARE(t.objectName(), QStringLiteral("CLoginDeviceTree"));
        QCOMPARE(t.size(), QSize(212, 386));
        QVERIFY(t.treeWidget->header()->isHidden());
        QVERIFY(t.treeWidget->refusesDrops());
        QCOMPARE(t.treeWidget->dragTag, QStringLiteral("2"));
        QVERIFY(t.treeWidget->canDrag());
        t.setTreeDragEnabled(false);
        QVERIFY(!t.treeWidget->canDrag());
        QCOMPARE(t.lineSearch->minimumHeight(), 23);
    }

    // With no login handle set, the tree holds only groups: Root with A and b, A1 under A, and no
    // device item.
    void groupsOnlyWhileNobodyIsLoggedIn()
    {
        CLoginDeviceTree t(nullptr, false);
        QCOMPARE(t.treeWidget->topLevelItemCount(), 1); // the looping groups are not placed
        QTreeWidgetItem* root = t.rootGroupItem();
        QCOMPARE(root->text(0), QStringLiteral("Root"));
        QCOMPARE(Texts(root), (QStringList{"A", "b"}));
        QCOMPARE(Texts(root->child(0)), QStringList{"A1"});
        QCOMPARE(root->data(0, ItemRoleKind).toInt(), int(NodeGroup));
        // Group ids are stored as a long long. This pins the variant type, so code reading a
        // group's ItemRoleId must expect LongLong.
        QCOMPARE(root->child(0)->data(0, ItemRoleId).typeId(), QMetaType::LongLong);
        QCOMPARE(root->child(0)->data(0, ItemRoleId).toLongLong(), 5);
        QCOMPARE(root->toolTip(0), QStringLiteral("Root"));
        QCOMPARE(Device(t, 10), nullptr);
    }

    void loginAddsDeviceWithChannels()
    {
        CLoginDeviceTree t(nullptr, false);
        // The handle is set before the signals so that the record already reads as logged in when
        // the tree looks at it.
        SetLogin(10, 7);
        DataNotifier::Instance()->DeviceAdded(10); // not followed: shown at login only
        QCOMPARE(Device(t, 10), nullptr);
        DataNotifier::Instance()->DeviceLoggedIn(10);
        QTreeWidgetItem* cam = Device(t, 10);
        QVERIFY(cam);
        QCOMPARE(cam->parent(), Find(t, "A1"));
        QCOMPARE(cam->toolTip(0), QStringLiteral("Cam"));
        // Cam, with DevType 1, shows the device icon of kind 1, state 0.
        QCOMPARE(NameOfIcon(cam, 1, 0), QStringLiteral("same"));
        const QString channel = Translate("Channel");
        // Channel texts are the translated word followed by a 1-based number. The second channel
        // reads Channel2, yet the checks below show it stores the 0-based index 1, with the device
        // id in ItemRoleDevice.
        QCOMPARE(Texts(cam), (QStringList{channel + "1", channel + "2", channel + "3", channel + "4"}));
        QTreeWidgetItem* ch2 = cam->child(1);
        QCOMPARE(ch2->data(0, ItemRoleId).toInt(), 1);
        QCOMPARE(ch2->data(0, ItemRoleDevice).toInt(), 10);
        QCOMPARE(ch2->data(0, ItemRoleKind).toInt(), int(NodeChannel));
        // A channel of a logged-in device shows the icon of kind 2, state 1.
        QCOMPARE(NameOfIcon(ch2, 2, 1), QStringLiteral("same"));
        // A repeated login signal adds no second item: A1 still has exactly one child.
        DataNotifier::Instance()->DeviceLoggedIn(10); // already there
        QCOMPARE(Find(t, "A1")->childCount(), 1);

        // The logout signal carries the device id and its group 6; afterwards the device item is
        // gone.
        DataNotifier::Instance()->DeviceLoggedOut(10, 6);
        QCOMPARE(Device(t, 10), nullptr);
    }

    void devicesLoggedInAtStartAndTheirLooks()
    {
        // All three handles are set before construction, so the constructor alone has to show the
        // devices, with no signal.
        SetLogin(11, 1);
        SetLogin(12, 2);
        SetLogin(13, 3);
        CLoginDeviceTree t(nullptr, false);
        QTreeWidgetItem* unnamed = Device(t, 11);
        QVERIFY(unnamed);
        QCOMPARE(unnamed->text(0), QStringLiteral("10.0.0.2")); // the address stands for the name
        // Device 11 (DevType 2) and device 12 (DevType 3) both show the device icon of kind 3,
        // state 0.
        QCOMPARE(NameOfIcon(unnamed, 3, 0), QStringLiteral("same"));
        QCOMPARE(NameOfIcon(Device(t, 12), 3, 0), QStringLiteral("same"));
        QCOMPARE(Device(t, 13), nullptr);                                 // its group never reaches the root
        QCOMPARE(Texts(t.rootGroupItem()).last(), QStringLiteral("Big")); // groups come first
    }

    // The stored names cover 32 entries of up to 128 bytes each, while Big has 40 channels.
    // Channels 33 to 40 therefore take the channel word with their number, and entry 1's empty
    // name does too.
    void storedChannelNames()
    {
        VG_CHANNELNAME_CFG names{};
        // Entry j gets the name "Door j", so each child's text can be checked against its index.
        for (int j = 0; j < 32; ++j)
            qstrncpy(names.entries[j].szName, QByteArray("Door ").append(QByteArray::number(j)).constData(),
                     128);
        names.entries[1].szName[0] = 0;                 // an empty stored name reads as the channel word
        std::memset(names.entries[2].szName, 'x', 128); // no terminating zero
        mgr->SetDeviceChannelNames(12, names);
        SetLogin(12, 1);
        CLoginDeviceTree t(nullptr, false);
        QTreeWidgetItem* big = Device(t, 12);
        QCOMPARE(big->childCount(), 40);
        QCOMPARE(big->child(0)->text(0), QStringLiteral("Door 0"));
        QCOMPARE(big->child(1)->text(0), Translate("Channel") + "2");
        // Entry 2 has no terminating zero, yet it reads as exactly 128 'x'. The read must stop at
        // the entry's size.
        QCOMPARE(big->child(2)->text(0), QString(128, QLatin1Char('x')));
        QCOMPARE(big->child(31)->text(0), QStringLiteral("Door 31"));
        QCOMPARE(big->child(32)->text(0), Translate("Channel") + "33"); // beyond the stored block
        QCOMPARE(big->child(39)->text(0), Translate("Channel") + "40");
    }

    // With alarm inputs shown, Cam's children are its 4 channels followed by its 2 inputs. Child 5
    // is the second input: text "Alarm Channel2", 0-based id 1, kind NodeAlarmIn, icon kind 4
    // state 0.
    void alarmInputsBuiltOnce()
    {
        SetLogin(10, 1);
        CLoginDeviceTree t(nullptr, true);
        QTreeWidgetItem* cam = Device(t, 10);
        QCOMPARE(cam->childCount(), 6);
        QTreeWidgetItem* in2 = cam->child(5);
        QCOMPARE(in2->text(0), Translate("Alarm Channel") + "2");
        QCOMPARE(in2->data(0, ItemRoleKind).toInt(), int(NodeAlarmIn));
        QCOMPARE(in2->data(0, ItemRoleId).toInt(), 1);
        QCOMPARE(in2->data(0, ItemRoleDevice).toInt(), 10);
        QCOMPARE(NameOfIcon(in2, 4, 0), QStringLiteral("same"));
        {
            DeviceRef d{mgr->GetDevice(10)};
            // The record now says 8 channels, yet calling slot_refreshChannel directly still
            // leaves 6 children. In this form the slot does not add the new channels.
            d->nTotalChannel = 8;
        }
        t.slot_refreshChannel(cam);
        QCOMPARE(cam->childCount(), 6);
    }

    // The rows cover shrinking, growing and emptying the channel list.
    void refreshFollowsChannelCount_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("8 to 4") << 8 << 4;
        QTest::newRow("4 to 8") << 4 << 8;
        QTest::newRow("4 to 0") << 4 << 0;
    }
    // After DeviceChanged the tree brings the child count to the new total. The item objects for
    // the channels that remain must be kept, not rebuilt, and their texts with them. Only new
    // channels get the default text; for example, going from 4 to 8 gives the eighth child
    // "Channel8".
    void refreshFollowsChannelCount()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        {
            // The DeviceRef lives only inside this block, so it is gone before the tree is built
            // and before any signal is sent.
            DeviceRef d{mgr->GetDevice(10)};
            d->nTotalChannel = before;
            d->lLoginHandle = 1;
        }
        CLoginDeviceTree t(nullptr, false);
        QTreeWidgetItem* cam = Device(t, 10);
        QCOMPARE(cam->childCount(), before);
        cam->child(0)->setText(0, QStringLiteral("kept"));
        // Holds the first min(before, after) children, the ones the refresh must keep. Going from
        // 8 to 4 keeps four; going from 4 to 0 keeps none.
        QList<QTreeWidgetItem*> first;
        for (int i = 0; i < std::min(before, after); ++i)
            first << cam->child(i);
        {
            DeviceRef d{mgr->GetDevice(10)};
            d->nTotalChannel = after;
        }
        DataNotifier::Instance()->DeviceChanged(10);
        QCOMPARE(cam->childCount(), after);
        for (int i = 0; i < first.size(); ++i)
            QCOMPARE(cam->child(i), first[i]);
        // With no channels left, there is no first child to check.
        if (after > 0)
            QCOMPARE(cam->child(0)->text(0), QStringLiteral("kept"));
        if (after > before)
            QCOMPARE(cam->child(after - 1)->text(0), Translate("Channel") + QString::number(after));
    }

    // A device rename changes both the item's text and its tool tip. A group rename changes only
    // the text, and an unknown group id is ignored.
    void renames()
    {
        SetLogin(10, 1);
        CLoginDeviceTree t(nullptr, false);
        // The record is copied out, renamed and handed to ModifyDevice, which returns 0 here. The
        // tree is then told through DeviceChanged.
        DEVICE_INFO edited;
        {
            DeviceRef d{mgr->GetDevice(10)};
            edited = *d;
        }
        qstrncpy(edited.szDevName, "Gate", sizeof edited.szDevName);
        QCOMPARE(mgr->ModifyDevice(10, &edited), 0);
        DataNotifier::Instance()->DeviceChanged(10);
        QCOMPARE(Device(t, 10)->text(0), QStringLiteral("Gate"));
        QCOMPARE(Device(t, 10)->toolTip(0), QStringLiteral("Gate"));

        ORG_INFO org;
        QCOMPARE(mgr->GetOrg(6, &org), 0);
        qstrncpy(org.szOrgName, "A-one", sizeof org.szOrgName);
        QCOMPARE(mgr->ModifyOrg(org), 0);
        DataNotifier::Instance()->GroupChanged(6);
        // A1 is reached through the device's parent, because after the rename Find can no longer
        // match it by "A1".
        QTreeWidgetItem* a1 = Device(t, 10)->parent();
        QCOMPARE(a1->text(0), QStringLiteral("A-one"));
        QCOMPARE(a1->toolTip(0), QStringLiteral("A1")); // the tool tip stays
        DataNotifier::Instance()->GroupChanged(99);     // unknown: nothing
    }

    void groupsAddedMovedDeleted()
    {
        SetLogin(10, 1);
        CLoginDeviceTree t(nullptr, false);
        ORG_INFO org;
        // The new group is made a child of A1. AddOrg returns its new id, which must be positive,
        // and GroupAdded must place it under A1.
        org.nParentID = 6;
        qstrncpy(org.szOrgName, "Deep", sizeof org.szOrgName);
        const int deep = mgr->AddOrg(&org);
        QVERIFY(deep > 0);
        DataNotifier::Instance()->GroupAdded(deep);
        QCOMPARE(Find(t, "Deep")->parent(), Find(t, "A1"));

        // Moving a device: announced while the record still names its old group.
        DataNotifier::Instance()->DeviceMoving(10, 7);
        QCOMPARE(Device(t, 10)->parent(), Find(t, "b"));

        // A1 moves under b together with its device and the new group Deep.
        DataNotifier::Instance()->GroupMoved(6, 7);
        QCOMPARE(Find(t, "A1")->parent(), Find(t, "b"));
        DataNotifier::Instance()->GroupMoved(7, deep); // into its own subtree: refused
        QCOMPARE(Find(t, "b")->parent(), t.rootGroupItem());

        // Removing b takes its whole subtree with it: A1, which was moved there, Deep under A1,
        // and the device inside. Root is left with only A.
        DataNotifier::Instance()->GroupRemoved(7);
        QCOMPARE(Find(t, "b"), nullptr);
        QCOMPARE(Find(t, "Deep"), nullptr);
        QCOMPARE(Texts(t.rootGroupItem()), QStringList{"A"});

        // The root group is emptied but stays, and later groups still show.
        DataNotifier::Instance()->GroupRemoved(0);
        QCOMPARE(t.treeWidget->topLevelItemCount(), 1);
        QCOMPARE(t.rootGroupItem()->childCount(), 0);
        // Group A is announced again after Root was emptied and shows under the kept root.
        DataNotifier::Instance()->GroupAdded(5);
        QCOMPARE(Texts(t.rootGroupItem()), QStringList{"A"});
    }

    // The device must leave the tree even though the manager no longer has its record. An id the
    // tree never showed changes nothing.
    void deleteDeviceUsesFallbackGroup()
    {
        SetLogin(10, 1);
        CLoginDeviceTree t(nullptr, false);
        mgr->DeleteDevice(10); // the manager forgets it first: the given group is searched
        DataNotifier::Instance()->DeviceRemoving(10, 6);
        QCOMPARE(Device(t, 10), nullptr);
        DataNotifier::Instance()->DeviceRemoving(77, 6); // unknown: nothing
    }

    void groupAndDeviceIdsMayCoincide()
    {
        // Device "Big" gets the id 5, as group A has: group lookups never look below devices.
        mgr = LoadScratchData(*scratch, QByteArray(kDataXml).replace("Device ID=\"12\"", "Device ID=\"5\""));
        QVERIFY(mgr);
        // Big now has id 5, the same as group A, and sits in Root.
        SetLogin(5, 1);
        CLoginDeviceTree t(nullptr, false);
        // The device goes under Root, not under group A, even though A has the same id.
        QCOMPARE(Device(t, 5)->parent(), t.rootGroupItem());
        SetLogin(10, 1);
        // Cam's group A1 lies under group 5, so the group lookup for it must not stop at device 5.
        DataNotifier::Instance()->DeviceLoggedIn(10);
        QCOMPARE(Device(t, 10)->parent(), Find(t, "A1"));
        // A change to group 5 must touch group A, which keeps the kind NodeGroup.
        DataNotifier::Instance()->GroupChanged(5);
        QCOMPARE(Find(t, "A")->data(0, ItemRoleKind).toInt(), int(NodeGroup));
    }

    // sig_currentCHNNL carries the device id, an index and a kind code. A device reports index 0
    // with code 2, a channel its 0-based index with code 0, and an alarm input its index with code
    // 1. A group as current item gives sig_disable, and a double click reports only channels, as
    // (device, index).
    void selectionSignals()
    {
        SetLogin(10, 1);
        CLoginDeviceTree t(nullptr, true);
        QSignalSpy current(&t, &CLoginDeviceTree::sig_currentCHNNL);
        QSignalSpy disable(&t, &CLoginDeviceTree::sig_disable);
        QSignalSpy dbl(&t, &CLoginDeviceTree::sig_ChannelDouble);
        QTreeWidgetItem* cam = Device(t, 10);
        // Making group A1 current sends sig_disable exactly once.
        t.treeWidget->setCurrentItem(Find(t, "A1"));
        QCOMPARE(disable.count(), 1);
        t.treeWidget->setCurrentItem(cam);
        QCOMPARE(current.takeLast(), (QList<QVariant>{10, 0, 2}));
        // Child 3 is the fourth channel, reported as {10, 3, 0}. Child 5 is the second alarm
        // input, reported as {10, 1, 1}.
        t.treeWidget->setCurrentItem(cam->child(3));
        QCOMPARE(current.takeLast(), (QList<QVariant>{10, 3, 0}));
        t.treeWidget->setCurrentItem(cam->child(5));
        QCOMPARE(current.takeLast(), (QList<QVariant>{10, 1, 1}));
        emit t.treeWidget->itemDoubleClicked(cam->child(2), 0);
        QCOMPARE(dbl.takeLast(), (QList<QVariant>{10, 2}));
        emit t.treeWidget->itemDoubleClicked(cam->child(5), 0); // alarm input: nothing
        emit t.treeWidget->itemDoubleClicked(cam, 0);
        QCOMPARE(dbl.count(), 0);

        // With no current item left, nothing is read and the owner hears sig_disable.
        disable.clear();
        // With every item cleared and the slot called by hand with null items, it must read no
        // item and still send sig_disable.
        t.treeWidget->clear();
        t.slot_currentItemChanged(nullptr, nullptr);
        QVERIFY(disable.count() >= 1);
    }

    // What the tree does to its current item when items are moved, rebuilt or deleted: the current item
    // stays where it is when it survives, else goes to the nearest item that stays; it never passes to
    // a neighbour (the tree's own choice: another device of the group, which would then stand for the
    // operator's choice). Door is a second device in Cam's group A1.
    void theCurrentItemStaysWithItsDevice_data()
    {
        QTest::addColumn<int>("channel"); // Cam's current channel
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("after"); // the current item afterwards: "channel", "Cam", a group's text
        QTest::newRow("its device dropped into another group") << 2 << "move device"
                                                               << "channel";
        QTest::newRow("its group dropped into another") << 1 << "move group"
                                                        << "channel";
        QTest::newRow("its channels rebuilt") << 3 << "more channels"
                                              << "channel";
        QTest::newRow("its channel gone in a rebuild") << 3 << "fewer channels"
                                                       << "Cam";
        QTest::newRow("its device deleted") << 1 << "delete device"
                                            << "A1";
        QTest::newRow("its group deleted") << 1 << "delete group"
                                           << "Root";
    }
    // Door (14) is inserted into A1 right after Cam, and both are logged in. In the "fewer
    // channels" row Cam drops from 4 channels to 2, so index 3 disappears and Cam becomes current.
    // Deleting Cam leaves A1 current, and removing group A leaves Root current.
    void theCurrentItemStaysWithItsDevice()
    {
        QFETCH(int, channel);
        QFETCH(QString, change);
        QFETCH(QString, after);
        // The replacement puts Door's element in front of device 11's and keeps device 11's
        // element whole.
        mgr = LoadScratchData(*scratch,
                              QByteArray(kDataXml).replace(
                                  "<Device ID=\"11\"",
                                  "<Device ID=\"14\" DevName=\"Door\" bIp=\"0\" Adress=\"10.0.0.5\" "
                                  "Port=\"80\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"0\" "
                                  "DevFac=\"1\" DevType=\"1\" OrgID=\"6\"/>\n    <Device ID=\"11\""));
        QVERIFY(mgr);
        SetLogin(10, 1);
        SetLogin(14, 2);
        CLoginDeviceTree t(nullptr, false);
        // Door and Cam share A1, so there is a neighbour the current item could wrongly pass to.
        QCOMPARE(Device(t, 14)->parent(), Device(t, 10)->parent());
        QTreeWidgetItem* current = Device(t, 10)->child(channel);
        t.treeWidget->setCurrentItem(current);
        // setChannels changes only the record; the tree acts on the DeviceChanged sent after it.
        const auto setChannels = [&](int n) {
            DeviceRef d{mgr->GetDevice(10)};
            d->nTotalChannel = n;
        };
        if (change == QLatin1String("move device")) {
            DataNotifier::Instance()->DeviceMoving(10, 7);
        } else if (change == QLatin1String("move group")) {
            DataNotifier::Instance()->GroupMoved(6, 7);
        } else if (change == QLatin1String("more channels")) {
            setChannels(8);
            DataNotifier::Instance()->DeviceChanged(10);
        } else if (change == QLatin1String("fewer channels")) {
            setChannels(2);
            DataNotifier::Instance()->DeviceChanged(10);
        } else if (change == QLatin1String("delete device")) {
            mgr->DeleteDevice(10);
            DataNotifier::Instance()->DeviceRemoving(10, 6);
        } else {
            DataNotifier::Instance()->GroupRemoved(5);
        }
        QTreeWidgetItem* now = t.treeWidget->currentItem();
        QVERIFY(now);
        if (after == QLatin1String("channel")) {
            QCOMPARE(now, current);
            QVERIFY(now->isSelected());
        } else {
            QCOMPARE(now->text(0), after);
        }
    }

    // A device that logs out and back (a dropped link, a restart of the device) comes back where the
    // operator had it: in its row before Door, expanded as it was, and its item current and selected
    // again, which the owner hears as the operator's own choice; unless the operator chose another
    // item while it was away. Both forms of the tree, every kind of item.
    void aDeviceComesBackWhereItWas_data()
    {
        QTest::addColumn<bool>("alarmInputs"); // the tree's form
        QTest::addColumn<int>("kind");         // of Cam's current item: a node kind
        QTest::addColumn<bool>("chosenMeanwhile");
        QTest::newRow("a channel") << false << int(NodeChannel) << false;
        QTest::newRow("the device") << false << int(NodeDevice) << false;
        QTest::newRow("a channel, alarm inputs shown") << true << int(NodeChannel) << false;
        QTest::newRow("an alarm input") << true << int(NodeAlarmIn) << false;
        QTest::newRow("another item chosen while it was away") << true << int(NodeChannel) << true;
    }
    void aDeviceComesBackWhereItWas()
    {
        QFETCH(bool, alarmInputs);
        QFETCH(int, kind);
        QFETCH(bool, chosenMeanwhile);
        mgr = LoadScratchData(*scratch,
                              QByteArray(kDataXml).replace(
                                  "<Device ID=\"11\"",
                                  "<Device ID=\"14\" DevName=\"Door\" bIp=\"0\" Adress=\"10.0.0.5\" "
                                  "Port=\"80\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"0\" "
                                  "DevFac=\"1\" DevType=\"1\" OrgID=\"6\"/>\n    <Device ID=\"11\""));
        QVERIFY(mgr);
        SetLogin(10, 1);
        SetLogin(14, 2);
        CLoginDeviceTree t(nullptr, alarmInputs);
        QTreeWidgetItem* group = Find(t, "A1");
        // Cam starts in row 0 and Door in row 1, which is the order its return must restore.
        QCOMPARE(group->indexOfChild(Device(t, 10)), 0);
        Device(t, 10)->setExpanded(true);
        Device(t, 14)->setExpanded(false);
        QTreeWidgetItem* cam = Device(t, 10);
        // Child 5 is the second alarm input, which exists only when inputs are shown; every
        // NodeAlarmIn row sets alarmInputs. Child 2 is the third channel.
        QTreeWidgetItem* chosen = kind == NodeDevice    ? cam
                                  : kind == NodeAlarmIn ? cam->child(5)
                                                        : cam->child(2);
        QCOMPARE(chosen->data(0, ItemRoleKind).toInt(), kind);
        t.treeWidget->setCurrentItem(chosen);
        // The spy starts after the choice has been made, and it is cleared again before the login.
        // It therefore counts only what the return reports.
        QSignalSpy told(&t, &CLoginDeviceTree::sig_currentCHNNL);

        DataNotifier::Instance()->DeviceLoggedOut(10, 6);
        QCOMPARE(Device(t, 10), nullptr);
        QCOMPARE(t.treeWidget->currentItem(), group); // never Door
        // When Door's second channel is chosen while Cam is away, Cam's return must leave that
        // choice alone and send no signal.
        if (chosenMeanwhile)
            t.treeWidget->setCurrentItem(Device(t, 14)->child(1));
        told.clear();
        DataNotifier::Instance()->DeviceLoggedIn(10);

        cam = Device(t, 10);
        QVERIFY(cam);
        QCOMPARE(group->indexOfChild(cam), 0);
        QCOMPARE(group->indexOfChild(Device(t, 14)), 1);
        QVERIFY(cam->isExpanded());
        QVERIFY(!Device(t, 14)->isExpanded());
        if (chosenMeanwhile) {
            QCOMPARE(t.treeWidget->currentItem(), Device(t, 14)->child(1));
            QVERIFY(told.isEmpty());
            return;
        }
        QTreeWidgetItem* now = t.treeWidget->currentItem();
        QVERIFY(now);
        QCOMPARE(now->data(0, ItemRoleKind).toInt(), kind);
        // For a channel or an input, the current item must hang under the new Cam item, not under
        // the one removed at logout.
        QCOMPARE(kind == NodeDevice ? now : now->parent(), cam);
        QCOMPARE(now->data(0, ItemRoleId).toInt(), kind == NodeDevice ? 10 : kind == NodeAlarmIn ? 1 : 2);
        QVERIFY(now->isSelected());
        QCOMPARE(t.treeWidget->selectedItems(), QList<QTreeWidgetItem*>{now});
        QCOMPARE(told.size(), 1);
        // Maps node kinds to the codes seen in selectionSignals: channel 0, alarm input 1, device
        // 2. A channel row thus expects {10, 2, 0}, and a device row {10, 0, 2}.
        const int reportedKind = kind == NodeChannel ? 0 : kind == NodeAlarmIn ? 1 : 2;
        QCOMPARE(told.first(),
                 (QVariantList{10, kind == NodeDevice ? 0 : now->data(0, ItemRoleId).toInt(), reportedKind}));

        // Deleted while logged out: nothing of it waits for a device of the same id.
        DataNotifier::Instance()->DeviceLoggedOut(10, 6);
        // After a logout and a removal, a fresh login of id 10 lands after Door in row 1, and it
        // is not expanded.
        DataNotifier::Instance()->DeviceRemoving(10, 6);
        DataNotifier::Instance()->DeviceLoggedIn(10);
        QCOMPARE(group->indexOfChild(Device(t, 10)), 1);
        QVERIFY(!Device(t, 10)->isExpanded());
    }

    // Devices of one group that drop and come back one after another, in any order, come back in the
    // order they were in (a row number kept at each drop is shifted by the other's return).
    void devicesComeBackInTheirOrder_data()
    {
        QTest::addColumn<QList<int>>("drops");
        QTest::addColumn<QList<int>>("returns");
        QTest::newRow("two, same order") << QList<int>{10, 14} << QList<int>{10, 14};
        QTest::newRow("two, reverse order") << QList<int>{10, 14} << QList<int>{14, 10};
        QTest::newRow("two, the later first, same order") << QList<int>{15, 14} << QList<int>{15, 14};
        QTest::newRow("two apart, same order") << QList<int>{10, 15} << QList<int>{10, 15};
        QTest::newRow("three, same order") << QList<int>{10, 14, 15} << QList<int>{10, 14, 15};
        QTest::newRow("three, reverse order") << QList<int>{10, 14, 15} << QList<int>{15, 14, 10};
        QTest::newRow("three, mixed") << QList<int>{14, 16, 10} << QList<int>{16, 10, 14};
        QTest::newRow("three, from the end, same order") << QList<int>{16, 15, 14} << QList<int>{16, 15, 14};
        QTest::newRow("all four") << QList<int>{10, 14, 15, 16} << QList<int>{14, 16, 10, 15};
    }
    void devicesComeBackInTheirOrder()
    {
        QFETCH(QList<int>, drops);
        QFETCH(QList<int>, returns);
        // Each replacement inserts D14, D15 or D16 just before device 11's element. They end up in
        // A1 in the order 10, 14, 15, 16, each with one channel.
        QByteArray xml(kDataXml);
        const char* const kMore[] = {"14", "15", "16"};
        for (const char* id : kMore)
            xml.replace("<Device ID=\"11\"",
                        QByteArray("<Device ID=\"") + id + "\" DevName=\"D" + id +
                            "\" bIp=\"0\" Adress=\"10.0.0.5\" Port=\"80\" "
                            "TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" "
                            "DevFac=\"1\" DevType=\"1\" OrgID=\"6\"/>\n    <Device ID=\"11\"");
        mgr = LoadScratchData(*scratch, xml);
        QVERIFY(mgr);
        // Each device's login handle is set equal to its id.
        for (int id : {10, 14, 15, 16})
            SetLogin(id, id);
        CLoginDeviceTree t(nullptr, false);
        QTreeWidgetItem* group = Find(t, "A1");
        // Reads the ids of A1's children from top to bottom.
        const auto order = [&] {
            QList<int> ids;
            for (int i = 0; i < group->childCount(); ++i)
                ids << group->child(i)->data(0, ItemRoleId).toInt();
            return ids;
        };
        const QList<int> before = order();
        QCOMPARE(before, (QList<int>{10, 14, 15, 16}));
        for (int id : drops)
            DataNotifier::Instance()->DeviceLoggedOut(id, 6);
        // Each logout removes exactly one row from A1.
        QCOMPARE(group->childCount(), 4 - int(drops.size()));
        for (int id : returns)
            DataNotifier::Instance()->DeviceLoggedIn(id);
        QCOMPARE(order(), before);

        // And again, once more the other way round: nothing of the first round is left to mislead.
        for (auto id = returns.crbegin(); id != returns.crend(); ++id)
            DataNotifier::Instance()->DeviceLoggedOut(*id, 6);
        for (auto id = drops.crbegin(); id != drops.crend(); ++id)
            DataNotifier::Instance()->DeviceLoggedIn(*id);
        QCOMPARE(order(), before);
    }

    // Typing "Cam" keeps the matching device visible and hides group b, which holds nothing that
    // matches.
    void searchLineFiltersTheTree()
    {
        SetLogin(10, 1);
        CLoginDeviceTree t(nullptr, false);
        t.lineSearch->setText(QStringLiteral("Cam"));
        QVERIFY(!Device(t, 10)->isHidden());
        QVERIFY(Find(t, "b")->isHidden());
    }
};

// QTEST_MAIN provides main and the QApplication that the widgets need.
QTEST_MAIN(TstLoginDeviceTree)
#include "tst_logindevicetree.moc"
