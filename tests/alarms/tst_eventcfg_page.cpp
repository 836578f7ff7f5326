// The alarm linkage page offscreen, over a scratch data folder: the device tree chooses the source and
// its type list, edits stay in the working copy until "Save" (another source asks before it drops
// them), the marks, the Link Video tab's table
// and overlays, the file the save writes, the notice of a failed write, a damaged alarmlink.xml (kept,
// and the page says its linkage cannot be read) and a source whose device is away (read-only: its
// stored linkage, or its unsaved changes under a line that says so) and comes back (editable with them).
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "CDefenceTimeWidget.h"
#include "CDeviceTreeWidget.h"
#include "CEventCfg.h"
#include "CLoginDeviceTree.h"
#include "CPaneron.h"
#include "CTimeWidget.h"
#include "CVideoWidget.h"
#include "DataNotifier.h"
#include "DeviceTreeBuilder.h"
#include "EventCfgFixture.h"
#include "QMyLabel.h"

namespace {

// A stored motion item of device 1's channel 0 with Open on, record time 30 (not in the list), and
// three targets: device 1 channel 1 in pane 2, a deleted device 77 in pane 0, device 1 channel 2 in
// pane 2 again (the later one of pane 2 wins).
const char kStoredXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<AlarmLink>
  <AlarmDevice DevID="1" Channel="0" ChannelType="0">
    <MotionDetecet AlarmRecord="1" TimeBefore="10" TimeAfter="30" Emap="0" Capture="1" Sound="0" WndCount="4" Open="1">
      <Time Week="1" BeginHour="8" BeginSec="0" BeginMin="0" EndHour="18" EndSec="0" EndMin="0"/>
      <Policy DevID="1" Channel="1" window="2" Prepoint="3" stayTime="40" Decoder="0" DecoderChanner="0" Stream="1"/>
      <Policy DevID="77" Channel="5" window="0" Prepoint="0" stayTime="20" Decoder="0" DecoderChanner="0" Stream="2"/>
      <Policy DevID="1" Channel="2" window="2" Prepoint="0" stayTime="25" Decoder="0" DecoderChanner="0" Stream="2"/>
    </MotionDetecet>
  </AlarmDevice>
</AlarmLink>
)";

QStringList TypeTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

QString Overlay(const CPaneron* preview, int pane)
{
    return preview->GetVideoWidget(pane)->GetSurfaceLabel()->OverlayText();
}

// The first tree item of that kind (and index), depth first.
QTreeWidgetItem* FindNode(QTreeWidgetItem* item, int kind, int index = -1)
{
    if (!item)
        return nullptr;
    if (item->data(0, ItemRoleKind).toInt() == kind &&
        (index < 0 || item->data(0, ItemRoleId).toInt() == index))
        return item;
    for (int i = 0; i < item->childCount(); ++i) {
        if (QTreeWidgetItem* hit = FindNode(item->child(i), kind, index))
            return hit;
    }
    return nullptr;
}

// Tree nodes as another device tree of the program holds them when it drags them onto the preview
// (a tree built like the login device tree, which describes its nodes the same way).
class NodeTree {
public:
    NodeTree() { m_tree.setNodeReader(&DeviceTreeBuilder::NodeOf); }
    QTreeWidgetItem* Node(int kind, int devId, int id)
    {
        auto* node = new QTreeWidgetItem(&m_tree);
        node->setData(0, ItemRoleKind, kind);
        node->setData(0, ItemRoleDevice, devId);
        node->setData(0, ItemRoleId, id);
        return node;
    }
    QTreeWidgetItem* Channel(int devId, int channel) { return Node(NodeChannel, devId, channel); }

private:
    CDeviceTreeWidget m_tree;
};

QPushButton* Named(const CEventCfg& page, const char* name)
{
    return page.findChild<QPushButton*>(QLatin1String(name));
}

QTreeWidgetItem* ChannelItem(const CEventCfg& page, int devId, int channel)
{
    return page.DeviceTree()->findNodeItem(DraggedNode{DraggedNode::Channel, devId, channel});
}

// The device's login as the login module leaves it, then announced as the live-view handle does.
void LogDevice(int devId, bool in)
{
    CDataManager* mgr = CDataManager::GetInstance();
    {
        DeviceRef d(mgr->GetDevice(devId));
        mgr->Lock();
        d->lLoginHandle = in ? 100 + devId : 0;
        mgr->Unlock();
    }
    if (in)
        DataNotifier::Instance()->DeviceLoggedIn(devId);
    else
        DataNotifier::Instance()->DeviceLoggedOut(devId, 0);
}

} // namespace

class TestEventCfgPage : public QObject {
    Q_OBJECT
private slots:
    void startsDisabledWithAllTypes();
    void treeNodeChoosesTypes_data();
    void treeNodeChoosesTypes();
    void editsStayInTheWorkingCopy();
    void viewedTypesAreSavedWithOpenOff();
    void storedItemFillsTheTabs();
    void defenceTimeEditsTheShownItem();
    void dropsAndExchangesOnThePreview();
    void cellEditsAndRecordControlsWriteTheItem();
    void deleteButtonRemovesItsRow();
    void failedWriteShowsANotice();
    void damagedFileIsKeptAndThePageSaysSo();
    void sourceWhoseDeviceIsAwayShowsItsStoredLinkage();
    void returningDeviceIsEditableWithItsChanges_data();
    void returningDeviceIsEditableWithItsChanges();
    void damagedFileStaysReadOnlyWhenTheDeviceReturns();
};

void TestEventCfgPage::startsDisabledWithAllTypes()
{
    EventCfgFixture fx;
    CEventCfg page;
    QVERIFY(!page.findChild<QWidget*>(QStringLiteral("listWnd"))->isEnabledTo(&page));
    QVERIFY(!page.findChild<QWidget*>(QStringLiteral("eventWnd"))->isEnabledTo(&page));
    QCOMPARE(TypeTexts(page.TypeList()),
             QStringList({"Motion", "Video Cover", "Video Loss", "Intelligent Analysis", "Alarm Input",
                          "Disk Full", "Disk Error", "Disconnect"}));
    QCOMPARE(page.Tabs()->currentIndex(), 0);
    // Saving before a source is chosen does nothing.
    Named(page, "btnSave")->click();
    QVERIFY(EventCfgFixture::NoticeLines(&page).isEmpty());
    QVERIFY(!QFile::exists(fx.AlarmLinkPath()));
}

void TestEventCfgPage::treeNodeChoosesTypes_data()
{
    QTest::addColumn<int>("nodeKind");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sourceKind");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QList<int>>("codes");
    QTest::addRow("video channel") << int(NodeChannel) << 2 << 0
                                   << QStringList(
                                          {"Motion", "Video Cover", "Video Loss", "Intelligent Analysis"})
                                   << QList<int>({1, 2, 3, 8});
    QTest::addRow("alarm input") << int(NodeAlarmIn) << 1 << 1 << QStringList({"Alarm Input"})
                                 << QList<int>({0});
    QTest::addRow("device") << int(NodeDevice) << -1 << 2
                            << QStringList({"Disk Full", "Disk Error", "Disconnect"})
                            << QList<int>({4, 5, 7});
}

void TestEventCfgPage::treeNodeChoosesTypes()
{
    QFETCH(int, nodeKind);
    QFETCH(int, index);
    QFETCH(int, sourceKind);
    QFETCH(QStringList, types);
    QFETCH(QList<int>, codes);
    EventCfgFixture fx;
    const int dev = EventCfgFixture::AddDevice("Gate", "10.0.0.5", 4, 2);
    CEventCfg page;
    QTreeWidget* tree = page.DeviceTree()->treeWidget;
    // Its tree drags channels onto the Link Video tab's panes.
    QVERIFY(page.DeviceTree()->treeWidget->canDrag());
    QTreeWidgetItem* node = FindNode(tree->topLevelItem(0), nodeKind, nodeKind == NodeDevice ? dev : index);
    QVERIFY(node);
    tree->setCurrentItem(node);

    QVERIFY(page.findChild<QWidget*>(QStringLiteral("eventWnd"))->isEnabledTo(&page));
    QCOMPARE(TypeTexts(page.TypeList()), types);
    for (int row = 0; row < codes.size(); ++row)
        QCOMPARE(page.TypeList()->item(row)->data(Qt::UserRole).toInt(), codes[row]);
    QCOMPARE(page.TypeList()->currentRow(), 0);
    QCOMPARE(page.findChild<QLabel*>(QStringLiteral("labAlarmType"))->text(), types.first());
    // The source's entry is in the store at once, under its kind.
    CDataManager* mgr = CDataManager::GetInstance();
    QVERIFY(mgr->GetAlarmLinkStore().FindEntry(dev, nodeKind == NodeDevice ? 0 : index, sourceKind));
    QCOMPARE(page.Editor().CurrentItem()->GetKind(), int16_t(codes.first()));

    // A group node disables the list and the right-hand column again.
    tree->setCurrentItem(tree->topLevelItem(0));
    QVERIFY(!page.findChild<QWidget*>(QStringLiteral("listWnd"))->isEnabledTo(&page));
    QVERIFY(!page.findChild<QWidget*>(QStringLiteral("eventWnd"))->isEnabledTo(&page));
}

void TestEventCfgPage::editsStayInTheWorkingCopy()
{
    EventCfgFixture fx;
    const int dev = EventCfgFixture::AddDevice("Gate", "10.0.0.5", 4, 0);
    CEventCfg page;
    page.slot_currentCHNNL(dev, 0, 0);
    QVERIFY(!page.RowMark(0)->isVisibleTo(&page));
    Named(page, "btnOpen")->click();
    // The mark follows "Open" at once.
    QVERIFY(page.RowMark(0)->isVisibleTo(&page));
    Named(page, "btnOpen")->click();
    QVERIFY(!page.RowMark(0)->isVisibleTo(&page));
    Named(page, "btnOpen")->click();
    Named(page, "btnSound")->click();

    // Another channel without saving: the operator is asked first and, going on, the first channel's
    // store entry is unchanged.
    QStringList asked;
    page.SetAskHook([&asked](const char* key) {
        asked << QString::fromUtf8(key);
        return true;
    });
    page.slot_currentCHNNL(dev, 1, 0);
    QTRY_VERIFY(page.Editor().IsSource(dev, 1, 0));
    QCOMPARE(asked,
             QStringList{QStringLiteral("EventCfg.The changes to the alarm source being edited are not "
                                        "saved and will be lost. Continue?")});
    AlarmLinkEntry* first = CDataManager::GetInstance()->GetAlarmLinkStore().FindEntry(dev, 0, 0);
    QVERIFY(first);
    QVERIFY(!first->FindItem(kMotionDetect));
    QVERIFY(!page.RowMark(0)->isVisibleTo(&page));
    QVERIFY(!Named(page, "btnOpen")->isChecked());

    // Back on the first channel, edited again and saved: the store and the file have it.
    page.slot_currentCHNNL(dev, 0, 0);
    QVERIFY(!Named(page, "btnOpen")->isChecked());
    Named(page, "btnOpen")->click();
    Named(page, "btnPicture")->click();
    Named(page, "btnSave")->click();
    QVERIFY(EventCfgFixture::NoticeLines(&page).contains(QStringLiteral("The alarm scheme is saved.")));
    AlarmLinkItem* stored = first->FindItem(kMotionDetect);
    QVERIFY(stored);
    QCOMPARE(stored->nOpen, int16_t(1));
    QCOMPARE(stored->nCapture, int16_t(1));
    QCOMPARE(stored->nSound, int16_t(0));
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* motion = fx.WrittenItem(doc, dev, 0, 0, "MotionDetecet");
    QVERIFY(motion);
    QCOMPARE(motion->IntAttribute("Open"), 1);
    QCOMPARE(motion->IntAttribute("Capture"), 1);

    // Choosing the channel again shows the saved state with its mark.
    page.slot_currentCHNNL(dev, 1, 0);
    page.slot_currentCHNNL(dev, 0, 0);
    QVERIFY(Named(page, "btnOpen")->isChecked());
    QVERIFY(page.RowMark(0)->isVisibleTo(&page));
    QVERIFY(!page.RowMark(1)->isVisibleTo(&page));

    // A second save shows a second notice.
    Named(page, "btnSave")->click();
    QCOMPARE(page.findChildren<CHintDialog*>().size(), 2);
}

void TestEventCfgPage::viewedTypesAreSavedWithOpenOff()
{
    EventCfgFixture fx;
    const int dev = EventCfgFixture::AddDevice("Gate", "10.0.0.5", 4, 0);
    CEventCfg page;
    page.slot_currentCHNNL(dev, 3, 0);
    page.TypeList()->setCurrentRow(2); // Video Loss
    QCOMPARE(page.findChild<QLabel*>(QStringLiteral("labAlarmType"))->text(), QStringLiteral("Video Loss"));
    Named(page, "btnSave")->click();
    tinyxml2::XMLDocument doc;
    for (const char* element : {"MotionDetecet", "VideoLost"}) {
        const tinyxml2::XMLElement* item = fx.WrittenItem(doc, dev, 3, 0, element);
        QVERIFY2(item, element);
        QCOMPARE(item->IntAttribute("Open", -1), 0);
        QCOMPARE(item->IntAttribute("WndCount"), 4);
        // The new item is armed all day on every day.
        int days = 0;
        for (const tinyxml2::XMLElement* t = item->FirstChildElement("Time"); t;
             t = t->NextSiblingElement("Time")) {
            QCOMPARE(t->IntAttribute("BeginHour", -1), 0);
            QCOMPARE(t->IntAttribute("EndHour"), 23);
            QCOMPARE(t->IntAttribute("EndSec"), 59);
            ++days;
        }
        QCOMPARE(days, 7);
    }
    QVERIFY(!fx.WrittenItem(doc, dev, 3, 0, "VideoShelter"));
}

void TestEventCfgPage::storedItemFillsTheTabs()
{
    EventCfgFixture fx(kStoredXml);
    QCOMPARE(fx.loadResult, 0);
    const int dev = EventCfgFixture::AddDevice("Gate", "10.0.0.5", 4, 0);
    QCOMPARE(dev, 1);
    CEventCfg page;
    page.slot_currentCHNNL(dev, 0, 0);
    QVERIFY(Named(page, "btnOpen")->isChecked());
    QVERIFY(Named(page, "btnPicture")->isChecked());
    QVERIFY(!Named(page, "btnSound")->isChecked());
    QVERIFY(page.RowMark(0)->isVisibleTo(&page));
    QVERIFY(page.RecordSwitch()->isChecked());
    // 30 s is not in the list: nothing is selected and the item keeps it.
    QCOMPARE(page.RecordTimeList()->currentIndex(), -1);
    QCOMPARE(page.Editor().CurrentItem()->nTimeAfter, int16_t(30));

    // Pane 2 keeps the later target; the deleted device's target has no row.
    QTableWidget* table = page.TargetTable();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("3"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Gate"));
    QCOMPARE(table->item(0, 1)->data(5).toLongLong(), 1LL);
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("3"));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("None"));
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("Sub Stream"));
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("25"));
    QCOMPARE(Overlay(page.Preview(), 2), QStringLiteral("Gate:3"));
    QCOMPARE(Overlay(page.Preview(), 0), QString());

    // Saved again: the deleted device's target stays, the dropped duplicate is gone.
    Named(page, "btnSave")->click();
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* motion = fx.WrittenItem(doc, dev, 0, 0, "MotionDetecet");
    QVERIFY(motion);
    QCOMPARE(motion->IntAttribute("TimeAfter"), 30);
    QStringList policies;
    for (const tinyxml2::XMLElement* p = motion->FirstChildElement("Policy"); p;
         p = p->NextSiblingElement("Policy"))
        policies << QStringLiteral("%1/%2@%3")
                        .arg(p->IntAttribute("DevID"))
                        .arg(p->IntAttribute("Channel"))
                        .arg(p->IntAttribute("window"));
    QCOMPARE(policies, QStringList({"77/5@0", "1/2@2"}));
    // The stored schedule was kept as it was.
    int periods = 0;
    for (const tinyxml2::XMLElement* t = motion->FirstChildElement("Time"); t;
         t = t->NextSiblingElement("Time"))
        ++periods;
    QCOMPARE(periods, 1);
}

void TestEventCfgPage::defenceTimeEditsTheShownItem()
{
    EventCfgFixture fx(kStoredXml);
    const int dev = EventCfgFixture::AddDevice("Gate", "10.0.0.5", 4, 0);
    CEventCfg page;
    CDefenceTimeWidget* week = page.DefenceTab();
    QCOMPARE(week->objectName(), QStringLiteral("tabTime"));
    // Bound to nothing until a type of a source is shown.
    page.slot_currentCHNNL(dev, 0, 0);
    AlarmLinkItem* motion = page.Editor().CurrentItem();
    for (int day = 0; day < DefenceWeek::kDays; ++day)
        QCOMPARE(week->DayBar(day)->Periods(), &motion->schedule.day[day]);
    // The stored Monday 08:00-18:00 is what the bar edits.
    QCOMPARE(motion->schedule.day[1][0].End(), 18 * 3600);
    page.TypeList()->setCurrentRow(1);
    QCOMPARE(week->DayBar(1)->Periods(), &page.Editor().CurrentItem()->schedule.day[1]);

    // Another source: the tab is bound to the new item, never to the freed one.
    page.slot_currentCHNNL(dev, 2, 0);
    AlarmLinkItem* other = page.Editor().CurrentItem();
    QCOMPARE(week->DayBar(3)->Periods(), &other->schedule.day[3]);
    // A new item is armed all day; an edit through the bar's periods is saved with the item.
    QCOMPARE(other->schedule.day[3][0].End(), 23 * 3600 + 59 * 60 + 59);
    DefencePeriod(*wednesday)[DefenceWeek::kPeriods] = week->DayBar(3)->Periods();
    (*wednesday)[0].nEndHour = 12;
    (*wednesday)[0].nEndMin = 0;
    (*wednesday)[0].nEndSec = 0;
    page.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* item = fx.WrittenItem(doc, dev, 2, 0, "MotionDetecet");
    QVERIFY(item);
    bool found = false;
    for (const tinyxml2::XMLElement* t = item->FirstChildElement("Time"); t;
         t = t->NextSiblingElement("Time"))
        found = found || (t->IntAttribute("Week") == 3 && t->IntAttribute("EndHour") == 12);
    QVERIFY(found);
}

void TestEventCfgPage::dropsAndExchangesOnThePreview()
{
    EventCfgFixture fx;
    const int gate = EventCfgFixture::AddDevice("Gate", "10.0.0.5", 4, 0);
    const int yard = EventCfgFixture::AddDevice("", "10.0.0.6", 4, 0); // no name: its address shows
    CEventCfg page;
    CPaneron* preview = page.Preview();
    QCOMPARE(preview->PaneCount(), 75);
    QCOMPARE(preview->Kind(), WND_TYPE_TOUR);

    // Before a source is chosen a drop changes nothing.
    NodeTree nodes;
    emit preview->sig_DragEvent(nodes.Channel(gate, 0), 1);
    QCOMPARE(page.TargetTable()->rowCount(), 0);

    page.slot_currentCHNNL(gate, 0, 0);
    emit preview->sig_DragEvent(nodes.Channel(gate, 0), 3);
    emit preview->sig_DragEvent(nodes.Channel(yard, 2), 1);
    QCOMPARE(preview->activeWndNo(), 1);
    QTableWidget* table = page.TargetTable();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("10.0.0.6"));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("None"));
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("Sub Stream"));
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("20"));
    QCOMPARE(Overlay(preview, 1), QStringLiteral("10.0.0.6:3"));
    QCOMPARE(Overlay(preview, 3), QStringLiteral("Gate:1"));

    // A group node, a device node and an unknown device's channel are ignored.
    emit preview->sig_DragEvent(nodes.Node(NodeGroup, 0, 0), 5);
    emit preview->sig_DragEvent(nodes.Node(NodeDevice, 0, gate), 5);
    emit preview->sig_DragEvent(nodes.Channel(555, 0), 5);
    // An item of no device tree says nothing of a channel.
    QTreeWidgetItem loose;
    loose.setData(0, ItemRoleKind, int(NodeChannel));
    loose.setData(0, ItemRoleDevice, gate);
    emit preview->sig_DragEvent(&loose, 5);
    QCOMPARE(table->rowCount(), 2);

    // Pane 3 dragged onto pane 1 exchanges them, overlays included.
    emit preview->sig_ChangeWnd(3, 1);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(Overlay(preview, 1), QStringLiteral("Gate:1"));
    QCOMPARE(Overlay(preview, 3), QStringLiteral("10.0.0.6:3"));
    // Onto an empty pane: the target moves and the old pane's overlay goes.
    emit preview->sig_ChangeWnd(1, 6);
    QCOMPARE(Overlay(preview, 1), QString());
    QCOMPARE(Overlay(preview, 6), QStringLiteral("Gate:1"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("7"));

    // The table's current row makes its pane active.
    table->setCurrentCell(0, 2);
    QCOMPARE(preview->activeWndNo(), 3);

    // Another pane count is the item's.
    emit preview->sig_wndNumberChanged(9);
    QCOMPARE(page.Editor().CurrentItem()->nWndCount, 9);
    Named(page, "btnSave")->click();
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* motion = fx.WrittenItem(doc, gate, 0, 0, "MotionDetecet");
    QVERIFY(motion);
    QCOMPARE(motion->IntAttribute("WndCount"), 9);
    QStringList policies;
    for (const tinyxml2::XMLElement* p = motion->FirstChildElement("Policy"); p;
         p = p->NextSiblingElement("Policy"))
        policies << QStringLiteral("%1/%2@%3 s%4 t%5 d%6")
                        .arg(p->IntAttribute("DevID"))
                        .arg(p->IntAttribute("Channel"))
                        .arg(p->IntAttribute("window"))
                        .arg(p->IntAttribute("Stream"))
                        .arg(p->IntAttribute("stayTime"))
                        .arg(p->IntAttribute("DecoderChanner"));
    policies.sort();
    QCOMPARE(policies, QStringList({QStringLiteral("%1/0@6 s2 t20 d-1").arg(gate),
                                    QStringLiteral("%1/2@3 s2 t20 d-1").arg(yard)}));
}

void TestEventCfgPage::cellEditsAndRecordControlsWriteTheItem()
{
    EventCfgFixture fx;
    const int gate = EventCfgFixture::AddDevice("Gate", "10.0.0.5", 4, 0);
    CEventCfg page;
    page.slot_currentCHNNL(gate, 0, 0);
    NodeTree nodes;
    emit page.Preview()->sig_DragEvent(nodes.Channel(gate, 1), 0);
    QTableWidget* table = page.TargetTable();
    table->setCurrentCell(0, LinkTargetTable::ColStay);
    table->item(0, LinkTargetTable::ColStay)->setText(QStringLiteral("43200"));
    table->item(0, LinkTargetTable::ColStream)->setText(QStringLiteral("Main Stream"));
    table->item(0, LinkTargetTable::ColPreset)->setText(QStringLiteral("12"));
    AlarmLinkTarget t;
    QCOMPARE(page.Editor().CurrentItem()->GetTarget(gate, 1, &t), 0);
    QCOMPARE(t.nStayTime, 43200);
    QCOMPARE(t.nStream, 1);
    QCOMPARE(t.nPreset, int16_t(12));

    // The record switch and time list take the operator's changes only.
    AlarmLinkItem* item = page.Editor().CurrentItem();
    QCOMPARE(item->nTimeAfter, int16_t(60));
    QCOMPARE(page.RecordTimeList()->currentText(), QStringLiteral("60"));
    page.RecordSwitch()->click();
    QCOMPARE(item->nRecord, int16_t(1));
    page.RecordTimeList()->setCurrentIndex(5);
    QCOMPARE(item->nTimeAfter, int16_t(120));

    // Another type and back: the tab shows the item again without writing into it.
    page.TypeList()->setCurrentRow(1);
    QCOMPARE(page.TargetTable()->rowCount(), 0);
    QVERIFY(!page.RecordSwitch()->isChecked());
    page.TypeList()->setCurrentRow(0);
    QCOMPARE(item->nRecord, int16_t(1));
    QCOMPARE(item->nTimeAfter, int16_t(120));
    QVERIFY(page.RecordSwitch()->isChecked());
    QCOMPARE(page.TargetTable()->item(0, LinkTargetTable::ColStay)->text(), QStringLiteral("43200"));
}

void TestEventCfgPage::deleteButtonRemovesItsRow()
{
    EventCfgFixture fx;
    const int gate = EventCfgFixture::AddDevice("Gate", "10.0.0.5", 4, 0);
    CEventCfg page;
    page.slot_currentCHNNL(gate, 0, 0);
    NodeTree nodes;
    for (int channel = 0; channel < 3; ++channel)
        emit page.Preview()->sig_DragEvent(nodes.Channel(gate, channel), channel * 2);
    QTableWidget* table = page.TargetTable();
    QCOMPARE(table->rowCount(), 3);
    auto* remove = table->cellWidget(1, LinkTargetTable::ColOperation)->findChild<QPushButton*>("btnDelete");
    QVERIFY(remove);
    QCOMPARE(remove->toolTip(), QStringLiteral("Delete"));
    remove->click();
    QCOMPARE(table->rowCount(), 2);
    QVERIFY(!page.Editor().CurrentItem()->HasTarget(gate, 1));
    QCOMPARE(Overlay(page.Preview(), 2), QString());
    QCOMPARE(Overlay(page.Preview(), 4), QStringLiteral("Gate:3"));
    // The removed row's widgets go with the next turn of the event loop; nothing else is touched.
    QTest::qWait(0);
    QCOMPARE(table->rowCount(), 2);
}

void TestEventCfgPage::failedWriteShowsANotice()
{
    EventCfgFixture fx;
    QVERIFY(!QFile::exists(fx.AlarmLinkPath()));
    const int gate = EventCfgFixture::AddDevice("Gate", "10.0.0.5", 4, 0);
    // A folder where the file should go: the write cannot put a file there.
    QVERIFY(QDir().mkpath(fx.AlarmLinkPath()));
    CEventCfg page;
    page.slot_currentCHNNL(gate, 0, 0);
    Named(page, "btnOpen")->click();
    Named(page, "btnSave")->click();
    const QStringList lines = EventCfgFixture::NoticeLines(&page);
    // With the system's reason, and the change kept for a later write.
    const QRegularExpression told(QStringLiteral(
        R"(^The alarm scheme could not be written to alarmlink\.xml \(.*director.*\)\. The change is kept)"));
    QVERIFY2(!lines.filter(told).isEmpty(), qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(!lines.contains(QStringLiteral("The alarm scheme is saved.")));
    // The store in memory holds what was saved.
    QCOMPARE(CDataManager::GetInstance()
                 ->GetAlarmLinkStore()
                 .FindEntry(gate, 0, 0)
                 ->FindItem(kMotionDetect)
                 ->nOpen,
             int16_t(1));
    QVERIFY(QFileInfo(fx.AlarmLinkPath()).isDir());
}

// A damaged alarmlink.xml loads nothing: the page shows no switch as off and no tab, but a line that
// the stored linkage cannot be read and is kept, that alarms are listed without their linked actions
// and what brings the linkage back, for every source and type; nothing is saved over it.
void TestEventCfgPage::damagedFileIsKeptAndThePageSaysSo()
{
    const QByteArray damaged(
        "<?xml version=\"1.0\"?>\n<AlarmLink>\n  <AlarmDevice DevID=\"1\" Chan\x01\xff garbage");
    EventCfgFixture fx(damaged);
    QVERIFY(fx.loadResult != 0);
    QVERIFY(CDataManager::GetInstance()->IsAlarmLinkFileDamaged());
    const int gate = EventCfgFixture::AddDevice("Gate", "10.0.0.5", 4, 2);
    CEventCfg page;
    const QLabel* line = page.findChild<QLabel*>(QStringLiteral("labLinkState"));
    QVERIFY(line);
    QVERIFY(!line->isVisibleTo(&page)); // nothing chosen yet
    for (const QList<int>& source :
         {QList<int>{gate, 0, 0}, QList<int>{gate, 1, 1}, QList<int>{gate, 0, 2}}) {
        page.slot_currentCHNNL(source[0], source[1], source[2]);
        for (int row = 0; row < page.TypeList()->count(); ++row) {
            page.TypeList()->setCurrentRow(row);
            QVERIFY(line->isVisibleTo(&page));
            QCOMPARE(line->text(),
                     QStringLiteral("The stored linkage cannot be read: alarmlink.xml is damaged "
                                    "and is kept. Changes are not saved. Every device alarm is listed on "
                                    "the Event page without its linked actions; mend the file and restart "
                                    "the program to have the linkage again."));
            QVERIFY(!Named(page, "btnOpen")->isVisibleTo(&page));
            QVERIFY(!Named(page, "btnEmap")->isVisibleTo(&page));
            QVERIFY(!page.Tabs()->isVisibleTo(&page));
            QVERIFY(!page.RowMark(row)->isVisibleTo(&page));
            QVERIFY(!Named(page, "btnSave")->isEnabledTo(&page));
        }
    }
    Named(page, "btnOpen")->click();
    Named(page, "btnSave")->click();
    QCOMPARE(EventCfgFixture::NoticeLines(&page), QStringList());
    QCOMPARE(fx.AlarmLinkBytes(), damaged);
    QCOMPARE(CDataManager::GetInstance()->SaveAlarmLinks(), -102);
    QCOMPARE(fx.AlarmLinkBytes(), damaged);
    // No temporary file was left beside it.
    QCOMPARE(QDir(QFileInfo(fx.AlarmLinkPath()).absolutePath()).entryList({"alarmlink*"}, QDir::Files),
             QStringList({"alarmlink.xml"}));
}

// The chosen source's device logs out (its item leaves the page's tree): the page keeps showing the
// source's stored linkage, read-only, and says the device is away; at its login the source is chosen
// again and editable.
void TestEventCfgPage::sourceWhoseDeviceIsAwayShowsItsStoredLinkage()
{
    EventCfgFixture fx(kStoredXml);
    const int dev = EventCfgFixture::AddDevice("Gate", "10.0.0.5", 4, 0);
    QCOMPARE(dev, 1);
    CEventCfg page;
    page.resize(846, 493);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CDeviceTreeWidget* tree = page.DeviceTree()->treeWidget;
    tree->setCurrentItem(FindNode(tree->invisibleRootItem(), NodeChannel, 0));
    QVERIFY(page.Editor().IsSource(dev, 0, 0));
    QVERIFY(Named(page, "btnPicture")->isChecked() && !Named(page, "btnSound")->isChecked());
    const QLabel* line = page.findChild<QLabel*>(QStringLiteral("labLinkState"));
    QVERIFY(line);
    QVERIFY(!line->isVisibleTo(&page));

    const auto setLogin = [dev](int handle) {
        DeviceRef d(CDataManager::GetInstance()->GetDevice(dev));
        CDataManager::GetInstance()->Lock();
        d->lLoginHandle = handle;
        CDataManager::GetInstance()->Unlock();
    };
    setLogin(0);
    DataNotifier::Instance()->DeviceLoggedOut(dev, 0);
    QTRY_VERIFY(!FindNode(tree->invisibleRootItem(), NodeDevice, dev));
    QVERIFY(page.Editor().IsSource(dev, 0, 0));
    QVERIFY(line->isVisibleTo(&page));
    QCOMPARE(line->text(), QStringLiteral("The device is offline: its stored linkage is shown and cannot be "
                                          "changed until it is back."));
    // The stored values, none of them editable; the types can be looked through.
    QVERIFY(page.TypeList()->isEnabledTo(&page));
    QVERIFY(page.RowMark(0)->isVisibleTo(&page));
    for (const char* name : {"btnOpen", "btnEmap", "btnPicture", "btnSound", "btnSave"})
        QVERIFY2(!Named(page, name)->isEnabledTo(&page), name);
    QVERIFY(Named(page, "btnOpen")->isChecked());
    QVERIFY(Named(page, "btnPicture")->isChecked());
    QVERIFY(!Named(page, "btnSound")->isChecked());
    QCOMPARE(page.TargetTable()->rowCount(), 1);
    QVERIFY(page.Tabs()->tabBar()->isEnabledTo(&page));
    // On and off look different while read-only (a greyed switch is not "off").
    page.Tabs()->setCurrentIndex(0);
    QTest::qWait(0);
    QVERIFY(Named(page, "btnPicture")->grab().toImage() != Named(page, "btnSound")->grab().toImage());
    // Nothing reaches the working copy: a drop on the preview, a click.
    NodeTree nodes;
    page.slot_DragEvent(nodes.Channel(dev, 3), 1);
    Named(page, "btnSound")->click();
    QCOMPARE(page.TargetTable()->rowCount(), 1);
    QVERIFY(!page.Editor().HasUnsavedChanges());

    setLogin(7);
    DataNotifier::Instance()->DeviceLoggedIn(dev);
    QVERIFY(page.Editor().IsSource(dev, 0, 0));
    QVERIFY(!line->isVisibleTo(&page));
    for (const char* name : {"btnOpen", "btnEmap", "btnPicture", "btnSound", "btnSave"})
        QVERIFY2(Named(page, name)->isEnabledTo(&page), name);
    QVERIFY(Named(page, "btnOpen")->isChecked());
    QVERIFY(Named(page, "btnPicture")->isChecked());
    QCOMPARE(page.TargetTable()->rowCount(), 1);
}

// The chosen camera's device drops and logs in again, in the states next to it: unsaved changes or
// none; a second device dropping and coming back meanwhile; another camera chosen while it is away
// (the operator keeps the changes when asked); a group chosen while it is away. While away, the page
// shows the stored linkage under its line, or the changes under a line that says they are not saved;
// once the device is back and the camera shown again (chosen again by the tree, still shown, or
// clicked), the page is editable with the changes kept, and Save stores them.
void TestEventCfgPage::returningDeviceIsEditableWithItsChanges_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("secondDrops");
    QTest::addColumn<bool>("otherChosen");
    QTest::addColumn<bool>("groupChosen");
    for (int i = 0; i < 16; ++i) {
        const bool changed = i & 1, second = i & 2, other = i & 4, group = i & 8;
        QStringList name{changed ? "changes" : "no changes"};
        if (second)
            name << "a second device drops";
        if (group)
            name << "a group chosen";
        if (other)
            name << "another camera chosen";
        QTest::newRow(qPrintable(name.join(", "))) << changed << second << other << group;
    }
}

void TestEventCfgPage::returningDeviceIsEditableWithItsChanges()
{
    QFETCH(bool, changed);
    QFETCH(bool, secondDrops);
    QFETCH(bool, otherChosen);
    QFETCH(bool, groupChosen);
    EventCfgFixture fx(kStoredXml);
    const int gate = EventCfgFixture::AddDevice("Gate", "10.0.0.5", 4, 0);
    const int yard = EventCfgFixture::AddDevice("Yard", "10.0.0.6", 4, 0);
    const int dock = EventCfgFixture::AddDevice("Dock", "10.0.0.7", 4, 0);
    QCOMPARE(gate, 1);
    ORG_INFO far;
    qstrcpy(far.szOrgName, "Far");
    QVERIFY(CDataManager::GetInstance()->AddOrg(&far) > 0);
    CEventCfg page;
    QStringList asked;
    page.SetAskHook([&asked](const char* key) {
        asked << QString::fromUtf8(key);
        return false; // the changes are kept
    });
    CDeviceTreeWidget* tree = page.DeviceTree()->treeWidget;
    const QLabel* line = page.StateLine();
    tree->setCurrentItem(ChannelItem(page, gate, 0));
    QVERIFY(page.Editor().IsSource(gate, 0, 0));
    if (changed)
        Named(page, "btnSound")->click();
    QCOMPARE(page.Editor().HasUnsavedChanges(), changed);

    const char* const controls[] = {"btnOpen", "btnEmap", "btnPicture", "btnSound", "btnSave"};
    // What is wrong with the page showing the gate camera while its device is away, or nothing.
    const auto awayFault = [&]() -> QString {
        if (!page.Editor().IsSource(gate, 0, 0) || !page.TypeList()->isEnabledTo(&page))
            return QStringLiteral("the camera is not shown");
        const QString text = changed
                                 ? QStringLiteral("The device is offline: the changes shown are not saved "
                                                  "and cannot be changed or saved until it is back.")
                                 : QStringLiteral("The device is offline: its stored linkage is shown and "
                                                  "cannot be changed until it is back.");
        if (!line->isVisibleTo(&page) || line->text() != text)
            return QStringLiteral("the line says \"%1\"").arg(line->isVisibleTo(&page) ? line->text() : "");
        for (const char* name : controls)
            if (Named(page, name)->isEnabledTo(&page))
                return QStringLiteral("%1 is enabled").arg(name);
        if (!Named(page, "btnPicture")->isChecked() || Named(page, "btnSound")->isChecked() != changed)
            return QStringLiteral("the switches are not the linkage the line names");
        return QString();
    };
    // The same for the camera shown editable.
    const auto editFault = [&]() -> QString {
        if (!page.Editor().IsSource(gate, 0, 0) || !page.TypeList()->isEnabledTo(&page))
            return QStringLiteral("the camera is not shown");
        if (line->isVisibleTo(&page))
            return QStringLiteral("the line says \"%1\"").arg(line->text());
        for (const char* name : controls)
            if (!Named(page, name)->isEnabledTo(&page))
                return QStringLiteral("%1 is disabled").arg(name);
        if (!Named(page, "btnPicture")->isChecked() || Named(page, "btnSound")->isChecked() != changed ||
            page.Editor().HasUnsavedChanges() != changed)
            return QStringLiteral("the changes are not the ones made");
        return QString();
    };

    LogDevice(gate, false);
    QVERIFY(!ChannelItem(page, gate, 0));
    QString fault = awayFault();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    if (secondDrops) {
        LogDevice(yard, false);
        fault = awayFault();
        QVERIFY2(fault.isEmpty(), qPrintable("second device away: " + fault));
        LogDevice(yard, true);
        fault = awayFault();
        QVERIFY2(fault.isEmpty(), qPrintable("second device back: " + fault));
    }
    if (groupChosen) {
        tree->setCurrentItem(FindNode(tree->invisibleRootItem(), NodeGroup, far.nOrgID));
        QVERIFY(tree->currentItem());
        QVERIFY(!page.TypeList()->isEnabledTo(&page));
    }
    if (otherChosen) {
        tree->setCurrentItem(ChannelItem(page, dock, 1));
        QTRY_VERIFY(changed ? asked.size() == 1 : page.Editor().IsSource(dock, 1, 0));
        if (changed) {
            fault = awayFault();
            QVERIFY2(fault.isEmpty(), qPrintable("changes kept over another camera: " + fault));
        }
    }

    LogDevice(gate, true);
    QVERIFY(ChannelItem(page, gate, 0));
    if (otherChosen && !changed) {
        // The other camera stays, editable; the returning device takes nothing from it.
        QVERIFY(page.Editor().IsSource(dock, 1, 0));
        QCOMPARE(tree->currentItem(), ChannelItem(page, dock, 1));
        QVERIFY(!line->isVisibleTo(&page));
        for (const char* name : controls)
            QVERIFY2(Named(page, name)->isEnabledTo(&page), name);
    } else if (groupChosen && !otherChosen) {
        QCOMPARE(tree->currentItem()->data(0, ItemRoleKind).toInt(), int(NodeGroup));
        QVERIFY(!page.TypeList()->isEnabledTo(&page));
    } else {
        // Still shown, or chosen again by the tree: editable at once, and current in the tree.
        fault = editFault();
        QVERIFY2(fault.isEmpty(), qPrintable("at the return: " + fault));
        QCOMPARE(tree->currentItem(), ChannelItem(page, gate, 0));
    }
    // The operator clicks the camera (nothing changes where it is current already).
    tree->setCurrentItem(ChannelItem(page, gate, 0));
    QTRY_VERIFY(page.Editor().IsSource(gate, 0, 0));
    fault = editFault();
    QVERIFY2(fault.isEmpty(), qPrintable("after a click on the camera: " + fault));
    QCOMPARE(asked.size(), changed && otherChosen ? 1 : 0);

    Named(page, "btnSave")->click();
    QVERIFY(!page.Editor().HasUnsavedChanges());
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* motion = fx.WrittenItem(doc, gate, 0, 0, "MotionDetecet");
    QVERIFY(motion);
    QCOMPARE(motion->IntAttribute("Capture"), 1);
    QCOMPARE(motion->IntAttribute("Sound"), changed ? 1 : 0);
}

// While alarmlink.xml is damaged, the chosen camera's device drops and comes back (chosen again by
// the tree, then clicked after a group): the page never leaves its read-only view of the damage.
void TestEventCfgPage::damagedFileStaysReadOnlyWhenTheDeviceReturns()
{
    EventCfgFixture fx(QByteArray("<?xml version=\"1.0\"?>\n<AlarmLink>\n<AlarmDevice \x01"));
    QVERIFY(CDataManager::GetInstance()->IsAlarmLinkFileDamaged());
    const int gate = EventCfgFixture::AddDevice("Gate", "10.0.0.5", 4, 0);
    CEventCfg page;
    CDeviceTreeWidget* tree = page.DeviceTree()->treeWidget;
    const auto readOnly = [&] {
        return page.View() == CEventCfg::LinkageView::Unreadable && page.StateLine()->isVisibleTo(&page) &&
               !Named(page, "btnOpen")->isVisibleTo(&page) && !page.Tabs()->isVisibleTo(&page) &&
               !Named(page, "btnSave")->isEnabledTo(&page);
    };
    tree->setCurrentItem(ChannelItem(page, gate, 0));
    QVERIFY(readOnly());
    LogDevice(gate, false);
    LogDevice(gate, true);
    QCOMPARE(tree->currentItem(), ChannelItem(page, gate, 0));
    QVERIFY(readOnly());
    tree->setCurrentItem(page.DeviceTree()->rootGroupItem());
    LogDevice(gate, false);
    LogDevice(gate, true);
    tree->setCurrentItem(ChannelItem(page, gate, 0));
    QVERIFY(readOnly());
}

QTEST_MAIN(TestEventCfgPage)
#include "tst_eventcfg_page.moc"
