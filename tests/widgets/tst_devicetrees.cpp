// The kit's drag-and-drop trees: CDeviceTreeWidget (drag tags, refused drags, the group a drop
// asks for, right presses) and CUsertreewidget (which users move, the role a drop names). Drops are
// delivered as events carrying MyMimeData, whose recorded source stands in for the live drag's.
#include <QDragEnterEvent>
#include <QSignalSpy>
#include <QtTest>

#include "CDeviceTreeWidget.h"
#include "CUsertreewidget.h"
#include "MyMimeData.h"
#include "TreeItemDrag.h"

namespace {

// Derives from a tree only to make its protected drag-enter, drag-move and drop handlers public,
// so tests can pass events to them directly instead of running a real drag.
template <class Tree> struct Open : Tree {
    using Tree::dragEnterEvent;
    using Tree::dragMoveEvent;
    using Tree::dropEvent;
};
using DeviceTree = Open<CDeviceTreeWidget>;
using UserTree = Open<CUsertreewidget>;

// Items need an icon for a drag to run (see dragPicture); a solid red one lets the drag picture be
// checked at a single pixel.
QIcon Dot()
{
    QPixmap p(16, 16);
    p.fill(Qt::red);
    return QIcon(p);
}

// An organisation tree with node records: Root > {Cam (device) > {CH1}, Sub (group) > {Dev2}}.
struct OrgTree {
    DeviceTree tree;
    // One record for each kind of node, shared by every item of that kind; the items hold these
    // records' addresses.
    DeviceTreeNode group{NodeGroup}, device{NodeDevice}, channel{NodeChannel};
    QTreeWidgetItem *root, *cam, *ch1, *sub, *dev2;
    // The default tag "0" matches a plain device tree's default. All items are expanded and the
    // tree is shown so that visualItemRect, and so At, gives real positions.
    explicit OrgTree(const QString& tag = QStringLiteral("0"))
    {
        tree.dragTag = tag;
        root = Add(nullptr, "Root", &group);
        cam = Add(root, "Cam", &device);
        ch1 = Add(cam, "CH1", &channel);
        sub = Add(root, "Sub", &group);
        dev2 = Add(sub, "Dev2", &device);
        tree.expandAll();
        tree.resize(300, 300);
        tree.show();
    }
    QTreeWidgetItem* Add(QTreeWidgetItem* parent, const char* text, DeviceTreeNode* node)
    {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
        item->setText(0, QString::fromLatin1(text));
        item->setIcon(0, Dot());
        // The record's address is stored as a number under ItemRoleId, which is how the tree
        // learns an item's kind; an item without this data counts as having no record (see
        // dropOfItemWithoutRecord).
        item->setData(0, ItemRoleId, qlonglong(reinterpret_cast<quintptr>(node)));
        return item;
    }
    // The centre of the item's rect in viewport coordinates, the point where the events below are
    // delivered.
    QPoint At(QTreeWidgetItem* item) const { return tree.visualItemRect(item).center(); }
};

// Builds the drag data a tree would: the tag as text, the dragged item and the source widget. The
// caller owns the result.
MyMimeData* Drag(QWidget* source, QTreeWidgetItem* item, const QString& tag)
{
    auto* data = new MyMimeData;
    data->setText(tag);
    data->SetItem(item);
    data->SetSource(source);
    return data;
}

// Sends a drag enter at pos; whether the tree accepted it.
template <class Tree> bool Enter(Tree& tree, QMimeData* data, const QPoint& pos)
{
    // The event is ignored first, so a handler that does nothing counts as a refusal and
    // isAccepted shows only what the handler decided.
    QDragEnterEvent e(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    e.ignore();
    tree.dragEnterEvent(&e);
    return e.isAccepted();
}
// Same as Enter, but for a drag move.
template <class Tree> bool Move(Tree& tree, QMimeData* data, const QPoint& pos)
{
    QDragMoveEvent e(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    e.ignore();
    tree.dragMoveEvent(&e);
    return e.isAccepted();
}
// Same as Enter, but for a drop, which is where sig_drop may be emitted.
template <class Tree> bool Drop(Tree& tree, QMimeData* data, const QPoint& pos)
{
    QDropEvent e(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    e.ignore();
    tree.dropEvent(&e);
    return e.isAccepted();
}

} // namespace

class TstDeviceTrees : public QObject {
    Q_OBJECT
private slots:
    void mimeData()
    {
        MyMimeData data;
        // "mydata" is reported before any text is set, "text/plain" only after setText, yet
        // formats() lists only "text/plain".
        QVERIFY(data.hasFormat(QStringLiteral("mydata")));
        QVERIFY(!data.hasFormat(QStringLiteral("text/plain")));
        data.setText(QStringLiteral("0"));
        QVERIFY(data.hasFormat(QStringLiteral("text/plain")));
        QCOMPARE(data.formats(), QStringList{QStringLiteral("text/plain")});
        QCOMPARE(data.GetItem(), nullptr);
    }

    void constructionDefaults()
    {
        CDeviceTreeWidget tree;
        // A new device tree has tag "0", can drag, does not refuse drops, accepts drops in both
        // directions and moves by default.
        QCOMPARE(tree.dragTag, QStringLiteral("0"));
        QVERIFY(tree.canDrag());
        QVERIFY(!tree.refusesDrops());
        QVERIFY(tree.acceptDrops());
        QCOMPARE(tree.dragDropMode(), QAbstractItemView::DragDrop);
        QCOMPARE(tree.defaultDropAction(), Qt::MoveAction);
        CUsertreewidget users;
        QVERIFY(users.dragEnabled());
        QVERIFY(users.acceptDrops());
    }

    void dragPicture()
    {
        QTreeWidget tree;
        auto* item =
            new QTreeWidgetItem(&tree, {QStringLiteral("A rather long device name that is cut off")});
        // No drag runs for an item without an icon, nor for a null item; both return false.
        QCOMPARE(RunTreeItemDrag(&tree, item, QStringLiteral("0")), false); // no icon: no drag
        QCOMPARE(RunTreeItemDrag(&tree, nullptr, QStringLiteral("0")), false);
        item->setIcon(0, Dot());
        const QImage picture = TreeItemDragPixmap(item).toImage();
        // The long name is cut off so the picture is 116 by 16, with the icon at the left (red at
        // 8,8) and a transparent background (alpha 0 at the top right).
        QCOMPARE(picture.size(), QSize(116, 16));
        QCOMPARE(QColor(picture.pixel(8, 8)), QColor(Qt::red)); // the icon
        QCOMPARE(qAlpha(picture.pixel(115, 0)), 0);             // transparent background
    }

    // Drag enter over an item: which sources a tree with tag "0" accepts.
    void enterRules_data()
    {
        QTest::addColumn<QString>("sourceKind");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("accepted");
        // Accepted only from a device tree, either the target itself or another one, carrying tag
        // "0"; other tags, a user tree and a drag with no source are refused. Enter, move and drop
        // all give the same answer.
        QTest::newRow("same tree, same tag") << "self"
                                             << "0" << true;
        QTest::newRow("other device tree, same tag") << "other"
                                                     << "0" << true;
        QTest::newRow("tag 2") << "other"
                               << "2" << false;
        QTest::newRow("tag 1") << "other"
                               << "1" << false;
        QTest::newRow("user tree with tag 0") << "user"
                                              << "0" << false;
        QTest::newRow("outside the program") << "none"
                                             << "0" << false;
    }
    void enterRules()
    {
        QFETCH(QString, sourceKind);
        QFETCH(QString, tag);
        QFETCH(bool, accepted);
        OrgTree target;
        OrgTree other;
        CUsertreewidget users;
        // A null source stands for a drag that comes from outside the program.
        QWidget* source = sourceKind == "self"    ? static_cast<QWidget*>(&target.tree)
                          : sourceKind == "other" ? static_cast<QWidget*>(&other.tree)
                          : sourceKind == "user"  ? static_cast<QWidget*>(&users)
                                                  : nullptr;
        // The dragged item is always the other tree's Cam; only the source widget and the tag
        // differ between rows.
        std::unique_ptr<MyMimeData> data(Drag(source, other.cam, tag));
        QCOMPARE(Enter(target.tree, data.get(), target.At(target.sub)), accepted);
        QCOMPARE(Move(target.tree, data.get(), target.At(target.sub)), accepted);
        QCOMPARE(Drop(target.tree, data.get(), target.At(target.sub)), accepted);
    }

    void plainMimeDataIsRefused()
    {
        OrgTree target;
        QMimeData plain;
        plain.setText(QStringLiteral("0"));
        QSignalSpy drops(&target.tree, &CDeviceTreeWidget::sig_drop);
        // Plain QMimeData carrying the right tag is still refused, and no sig_drop is emitted; the
        // tree needs MyMimeData.
        QVERIFY(!Enter(target.tree, &plain, target.At(target.sub)));
        QVERIFY(!Drop(target.tree, &plain, target.At(target.sub)));
        QCOMPARE(drops.count(), 0);
    }

    void emptySpaceAndLoginMode()
    {
        OrgTree target;
        std::unique_ptr<MyMimeData> data(Drag(&target.tree, target.cam, QStringLiteral("0")));
        // Point 150,290 lies below all five items; a drag entering over empty space is refused.
        QVERIFY(!Enter(target.tree, data.get(), QPoint(150, 290))); // below the items
        // In login mode the tree refuses drops, so even a drag over an item is refused and no
        // sig_drop is emitted.
        target.tree.setLoginMode();
        QVERIFY(target.tree.refusesDrops());
        QSignalSpy drops(&target.tree, &CDeviceTreeWidget::sig_drop);
        QVERIFY(!Enter(target.tree, data.get(), target.At(target.sub)));
        QVERIFY(!Drop(target.tree, data.get(), target.At(target.sub)));
        QCOMPARE(drops.count(), 0);
    }

    // Which group a drop of an item onto a target asks for (empty: no signal, drop still accepted).
    void dropGroup_data()
    {
        // sig_drop carries the dragged item and the group it should go into. A drop onto a device
        // or a channel asks for the group above that device, for example CH1 → Cam → Root.
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("onto");
        QTest::addColumn<QString>("group");
        QTest::newRow("device onto a group") << "Cam"
                                             << "Sub"
                                             << "Sub";
        QTest::newRow("device onto a device") << "Cam"
                                              << "Dev2"
                                              << "Sub";
        QTest::newRow("group onto a channel") << "Sub"
                                              << "CH1"
                                              << "Root";
        QTest::newRow("device onto its own channel") << "Cam"
                                                     << "CH1"
                                                     << "Root";
        // A group dropped onto itself or onto an item inside it asks for no group, since that
        // would put it under itself.
        QTest::newRow("group onto itself") << "Sub"
                                           << "Sub"
                                           << "";
        QTest::newRow("group onto its own device") << "Sub"
                                                   << "Dev2"
                                                   << "";
        QTest::newRow("group onto its parent") << "Sub"
                                               << "Root"
                                               << "Root";
        // A channel asks for no group whatever it is dropped onto.
        QTest::newRow("channel is never moved") << "CH1"
                                                << "Sub"
                                                << "";
    }
    void dropGroup()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, onto);
        QFETCH(QString, group);
        OrgTree t;
        // Exact-text search through the whole tree; value(0) gives null when nothing matches.
        auto find = [&](const QString& text) {
            return t.tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        };
        std::unique_ptr<MyMimeData> data(Drag(&t.tree, find(dragged), QStringLiteral("0")));
        QSignalSpy drops(&t.tree, &CDeviceTreeWidget::sig_drop);
        // The drop is accepted even in the rows where no group is signalled.
        QVERIFY(Drop(t.tree, data.get(), t.At(find(onto))));
        if (group.isEmpty()) {
            QCOMPARE(drops.count(), 0);
            return;
        }
        QCOMPARE(drops.count(), 1);
        QCOMPARE(drops[0][0].value<QTreeWidgetItem*>(), find(dragged));
        QCOMPARE(drops[0][1].value<QTreeWidgetItem*>(), find(group));
    }

    void dropFromAnotherTreeNamesItsItem()
    {
        OrgTree source, target;
        std::unique_ptr<MyMimeData> data(Drag(&source.tree, source.dev2, QStringLiteral("0")));
        QSignalSpy drops(&target.tree, &CDeviceTreeWidget::sig_drop);
        // Dropped from another tree, the signal names the source tree's Dev2 and the group of the
        // target's Cam, which is Root.
        QVERIFY(Drop(target.tree, data.get(), target.At(target.cam)));
        QCOMPARE(drops.count(), 1);
        QCOMPARE(drops[0][0].value<QTreeWidgetItem*>(), source.dev2);
        QCOMPARE(drops[0][1].value<QTreeWidgetItem*>(), target.root);
    }

    void dropOfItemWithoutRecord()
    {
        OrgTree t;
        // This item has no ItemRoleId data. Dragging it, or dropping onto it, emits no signal, yet
        // the drop is still accepted.
        auto* bare = new QTreeWidgetItem(t.root, {QStringLiteral("bare")});
        std::unique_ptr<MyMimeData> data(Drag(&t.tree, bare, QStringLiteral("0")));
        QSignalSpy drops(&t.tree, &CDeviceTreeWidget::sig_drop);
        QVERIFY(Drop(t.tree, data.get(), t.At(t.sub)));
        QCOMPARE(drops.count(), 0);
        data.reset(Drag(&t.tree, t.cam, QStringLiteral("0")));
        QVERIFY(Drop(t.tree, data.get(), t.At(bare)));
        QCOMPARE(drops.count(), 0);
    }

    void pressesOnDeviceTree()
    {
        OrgTree t;
        QVERIFY(QTest::qWaitForWindowExposed(&t.tree));
        QWidget* vp = t.tree.viewport();
        // A left press on an item makes it current and records the press point as the drag start
        // point.
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, t.At(t.sub));
        QCOMPARE(t.tree.currentItem(), t.sub);
        QVERIFY(!t.tree.dragEnabled()); // the view's own drag never runs
        QCOMPARE(t.tree.dragStartPoint(), t.At(t.sub));
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, t.At(t.sub));

        // Left on empty space: start point and current item stay.
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(150, 290));
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(150, 290));
        QCOMPARE(t.tree.dragStartPoint(), t.At(t.sub));

        QSignalSpy right(&t.tree, &CDeviceTreeWidget::rightClicked);
        QSignalSpy addGroup(&t.tree, &CDeviceTreeWidget::sig_RclickAddGroup);
        // A right press on an item emits rightClicked with that item's index and makes the item
        // current.
        QTest::mousePress(vp, Qt::RightButton, Qt::NoModifier, t.At(t.cam));
        QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, t.At(t.cam));
        QCOMPARE(right.count(), 1);
        QCOMPARE(t.tree.itemFromIndex(right[0][0].toModelIndex()), t.cam);
        QCOMPARE(t.tree.currentItem(), t.cam);
        // A right press on empty space emits sig_RclickAddGroup instead, with no rightClicked, and
        // the current item stays.
        QTest::mousePress(vp, Qt::RightButton, Qt::NoModifier, QPoint(150, 290));
        QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, QPoint(150, 290));
        QCOMPARE(addGroup.count(), 1);
        QCOMPARE(right.count(), 1);
        QCOMPARE(t.tree.currentItem(), t.cam);
    }

    // ---- the role and user tree ------------------------------------------------------------

    void draggableUsers()
    {
        QTreeWidget tree;
        auto* role = new QTreeWidgetItem(&tree, {QStringLiteral("Operators")});
        auto* admin = new QTreeWidgetItem(role, {QStringLiteral("admin")});
        auto* user = new QTreeWidgetItem(role, {QStringLiteral("bob")});
        // Of these items, only the child named "bob" may be dragged; the role item, its child
        // named "admin" and null may not.
        QVERIFY(!CUsertreewidget::IsDraggableUser(role));
        QVERIFY(!CUsertreewidget::IsDraggableUser(admin));
        QVERIFY(CUsertreewidget::IsDraggableUser(user));
        QVERIFY(!CUsertreewidget::IsDraggableUser(nullptr));
    }

    void userDrops_data()
    {
        QTest::addColumn<QString>("onto");
        QTest::addColumn<QString>("role");
        // The role named in sig_drop: dropping onto a role names that role, and dropping onto a
        // user names the user's role, including bob's own.
        QTest::newRow("other role") << "Guests"
                                    << "Guests";
        QTest::newRow("user of other role") << "eve"
                                            << "Guests";
        QTest::newRow("own role") << "Operators"
                                  << "Operators";
        QTest::newRow("user of own role") << "admin"
                                          << "Operators";
    }
    void userDrops()
    {
        QFETCH(QString, onto);
        QFETCH(QString, role);
        UserTree tree;
        auto* ops = new QTreeWidgetItem(&tree, {QStringLiteral("Operators")});
        new QTreeWidgetItem(ops, {QStringLiteral("admin")});
        auto* bob = new QTreeWidgetItem(ops, {QStringLiteral("bob")});
        auto* guests = new QTreeWidgetItem(&tree, {QStringLiteral("Guests")});
        new QTreeWidgetItem(guests, {QStringLiteral("eve")});
        tree.expandAll();
        tree.resize(300, 300);
        tree.show();
        auto find = [&](const QString& text) {
            return tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        };
        // The user tree's drags carry tag "1".
        std::unique_ptr<MyMimeData> data(Drag(&tree, bob, QStringLiteral("1")));
        QSignalSpy drops(&tree, &CUsertreewidget::sig_drop);
        const QPoint at = tree.visualItemRect(find(onto)).center();
        QVERIFY(Enter(tree, data.get(), at));
        QVERIFY(!Move(tree, data.get(), at)); // over its own tree the enter's answer stands
        QVERIFY(Drop(tree, data.get(), at));
        QCOMPARE(drops.count(), 1);
        QCOMPARE(drops[0][0].value<QTreeWidgetItem*>(), bob);
        QCOMPARE(drops[0][1].value<QTreeWidgetItem*>(), find(role));
    }

    void userTreeRefusesOtherSources()
    {
        UserTree tree;
        auto* ops = new QTreeWidgetItem(&tree, {QStringLiteral("Operators")});
        tree.resize(300, 300);
        tree.show();
        const QPoint at = tree.visualItemRect(ops).center();
        // A device tree with tag "1" is still refused as a source: only a user tree's drags count
        // here.
        OrgTree devices(QStringLiteral("1"));
        QSignalSpy drops(&tree, &CUsertreewidget::sig_drop);
        std::unique_ptr<MyMimeData> fromDevices(Drag(&devices.tree, devices.cam, QStringLiteral("1")));
        QVERIFY(!Enter(tree, fromDevices.get(), at));
        QVERIFY(!Drop(tree, fromDevices.get(), at));
        UserTree other;
        // A user tree's drag with tag "0" is refused on enter.
        std::unique_ptr<MyMimeData> wrongTag(Drag(&other, nullptr, QStringLiteral("0")));
        QVERIFY(!Enter(tree, wrongTag.get(), at));
        std::unique_ptr<MyMimeData> fromOther(Drag(&other, nullptr, QStringLiteral("1")));
        // From another user tree with tag "1", an enter over empty space is refused, yet a move
        // over an item is accepted; no drop is signalled.
        QVERIFY(!Enter(tree, fromOther.get(), QPoint(150, 290))); // empty space
        QVERIFY(Move(tree, fromOther.get(), at));
        QCOMPARE(drops.count(), 0);
    }

    void userTreePresses()
    {
        UserTree tree;
        auto* ops = new QTreeWidgetItem(&tree, {QStringLiteral("Operators")});
        tree.resize(300, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // With no current item, a right press on empty space has nothing to report.
        tree.setCurrentItem(nullptr);
        QSignalSpy right(&tree, &CUsertreewidget::RclickDeviceTree);
        QWidget* vp = tree.viewport();
        QTest::mousePress(vp, Qt::RightButton, Qt::NoModifier, QPoint(150, 290));
        QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, QPoint(150, 290));
        QCOMPARE(right.count(), 0); // no current item
        // Unlike the device tree, a left press on empty space still records the drag start point.
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(150, 280));
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(150, 280));
        QCOMPARE(tree.dragStartPoint(), QPoint(150, 280)); // also on empty space
        tree.setCurrentItem(ops);
        // With a current item set, a right press even on empty space emits RclickDeviceTree with
        // that item and 0.
        QTest::mousePress(vp, Qt::RightButton, Qt::NoModifier, QPoint(150, 290));
        QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, QPoint(150, 290));
        QCOMPARE(right.count(), 1);
        QCOMPARE(right[0][0].value<QTreeWidgetItem*>(), ops);
        QCOMPARE(right[0][1].toInt(), 0);
    }
};

QTEST_MAIN(TstDeviceTrees)
#include "tst_devicetrees.moc"
