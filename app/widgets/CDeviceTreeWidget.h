#pragma once
// The tree control of the organisation tree, the saved-view tree and the login device tree. It
// replaces the view's own drag and drop by a drag of one item in the "mydata" format (MyMimeData)
// tagged with dragTag, and accepts only drags from a CDeviceTreeWidget that carry its own tag. A drop
// moves nothing: the tree works out the group under the cursor and reports the wish with sig_drop;
// the owner changes the data and the items. Right presses become the signals of the owners'
// context menus. GUI thread only.
//
// Node records: unless the owner calls setLoginMode, role 33 (ItemRoleId) of every item holds, as a
// qlonglong, the address of the owner's node record, whose first field is an int32_t node kind
// (DeviceTreeNodeKind). The drop handler reads the kinds of the dragged item and of the target.
//
// What an item stands for outside the tree (a channel of a device, ...) the owner tells through its
// node reader (setNodeReader); the drag data carries it (MyMimeData::GetNode), and a drop target that
// receives only the item asks DraggedNodeOf.
#include <QPoint>
#include <QTreeWidget>
#include <cstdint>
#include <functional>

#include "MyMimeData.h" // DraggedNode

// Item data roles of the device trees (Qt::UserRole + 1, + 2, + 3).
enum DeviceTreeItemRole {
    ItemRoleId = Qt::UserRole + 1,
    ItemRoleDevice = Qt::UserRole + 2,
    ItemRoleKind = Qt::UserRole + 3
};

// Node kinds: 0 group, 1 device, 2 video channel, 3 alarm input.
enum TreeNodeKind : int32_t { NodeGroup = 0, NodeDevice = 1, NodeChannel = 2, NodeAlarmIn = 3 };

// The head of a drop-accepting owner's node record; owners put their own fields after it.
struct DeviceTreeNode {
    int32_t nKind = NodeGroup;
};

class CDeviceTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit CDeviceTreeWidget(QWidget* parent = nullptr);

    // Off: the tree starts no drags (it still accepts drops).
    void setCanDrag(bool allowed);
    // Refuses every drag and drop from then on and switches the view's own drag off; cannot be
    // undone. Owners in this mode may use role 33 as they like.
    void setLoginMode();

    // How the owner describes its items to drop targets; without a reader every item is Other.
    using NodeReader = std::function<DraggedNode(const QTreeWidgetItem* item)>;
    void setNodeReader(NodeReader reader) { m_nodeReader = std::move(reader); }
    // What an item of a CDeviceTreeWidget stands for, by its tree's reader; Other for a null item, an
    // item of another kind of tree or of a tree without a reader.
    static DraggedNode DraggedNodeOf(const QTreeWidgetItem* item);

    bool canDrag() const { return m_canDrag; }
    // A drag this tree started is running (the tree's own mouse events may arrive meanwhile).
    bool isDragging() const { return m_dragging; }
    bool refusesDrops() const { return m_refuseDrops; }
    QPoint dragStartPoint() const { return m_dragStartPoint; }

    // The text this tree's drags carry and a drag must carry to be dropped here.
    QString dragTag = QStringLiteral("0");

    // The node record stored under role 33 of item (null for none or a null item).
    static const DeviceTreeNode* NodeOf(const QTreeWidgetItem* item);
    // The group a drop on target asks for: a channel's device's parent, a device's parent, else the
    // target itself; null when the target has no record or the chain ends early.
    static QTreeWidgetItem* DropGroupFor(QTreeWidgetItem* target);

signals:
    // Right press on an item, which has just become current.
    void rightClicked(const QModelIndex& index);
    // A drop asks to move childpnode (an item of the source tree) under the group fatherpnode.
    void sig_drop(QTreeWidgetItem* childpnode, QTreeWidgetItem* fatherpnode);
    // Right press on empty space.
    void sig_RclickAddGroup();
    // A drag this tree started has ended, dropped or not.
    void sig_dragFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Runs the drag of the current item; true when a drag ran (the move that started it is then used
    // up) or the tree went during it.
    bool startItemDrag();
    // The test of drag enter and drag move: accepts the event, or leaves it untouched.
    void AcceptIfOurs(QDragMoveEvent* event);

    QPoint m_dragStartPoint;
    bool m_canDrag = true;
    bool m_refuseDrops = false;
    bool m_dragging = false;
    NodeReader m_nodeReader;
};
