/*
 * Replaces the tree view's own drag with RunTreeItemDrag of the current item, started once the
 * left button has moved the start-drag distance from the press. A drop is accepted only when it
 * carries MyMimeData from a CDeviceTreeWidget with this tree's tag. The drop reads the node
 * records of the dragged item and the target, picks the group with DropGroupFor and emits
 * sig_drop, changing no items itself. Right presses make the item under the cursor current and
 * emit rightClicked, or sig_RclickAddGroup on empty space.
 */
#include "CDeviceTreeWidget.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPointer>

#include "MyMimeData.h"
#include "TreeItemDrag.h"

CDeviceTreeWidget::CDeviceTreeWidget(QWidget* parent) : QTreeWidget(parent)
{
    m_dragStartPoint = QPoint(0, 0);
    m_canDrag = true;
    // The view's own drag stays off; drags start only through startItemDrag.
    setDragEnabled(false);
    setAcceptDrops(true);
    setDefaultDropAction(Qt::MoveAction);
    setDragDropMode(QAbstractItemView::DragDrop);
    m_refuseDrops = false;
}

void CDeviceTreeWidget::setCanDrag(bool allowed)
{
    m_canDrag = allowed;
}

void CDeviceTreeWidget::setLoginMode()
{
    m_refuseDrops = true;
    setDragEnabled(false);
}

const DeviceTreeNode* CDeviceTreeWidget::NodeOf(const QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    // An item with no value under ItemRoleId converts to 0, which yields a null record.
    const qlonglong address = item->data(0, ItemRoleId).toLongLong();
    return reinterpret_cast<const DeviceTreeNode*>(static_cast<quintptr>(address));
}

DraggedNode CDeviceTreeWidget::DraggedNodeOf(const QTreeWidgetItem* item)
{
    const auto* tree = item ? qobject_cast<const CDeviceTreeWidget*>(item->treeWidget()) : nullptr;
    return tree && tree->m_nodeReader ? tree->m_nodeReader(item) : DraggedNode();
}

QTreeWidgetItem* CDeviceTreeWidget::DropGroupFor(QTreeWidgetItem* target)
{
    const DeviceTreeNode* node = NodeOf(target);
    if (!node)
        return nullptr;
    // A channel sits under its device, so the group is two levels up; for example channel C under
    // device D under group G gives G.
    if (node->nKind == NodeChannel)
        return target->parent() ? target->parent()->parent() : nullptr;
    if (node->nKind == NodeDevice)
        return target->parent();
    return target;
}

void CDeviceTreeWidget::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    // buttons() must equal a single button, so a press with another button also held takes neither
    // branch.
    if (event->buttons() == Qt::LeftButton) {
        if (QTreeWidgetItem* item = itemAt(pos)) {
            setCurrentItem(item, 0);
            setDragEnabled(false);
            // The start point moves only on a press over a valid index; otherwise the previous
            // point stays.
            if (indexAt(pos).isValid())
                m_dragStartPoint = pos;
        }
    } else if (event->buttons() == Qt::RightButton) {
        if (QTreeWidgetItem* item = itemAt(pos)) {
            setCurrentItem(item, 0);
            if (currentIndex().isValid())
                emit rightClicked(currentIndex());
        } else {
            emit sig_RclickAddGroup();
        }
    }
}

void CDeviceTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    // startItemDrag is tested last, so it runs only when the button, distance and m_canDrag checks
    // have all passed.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_dragStartPoint).manhattanLength() >=
            QApplication::startDragDistance() &&
        m_canDrag && startItemDrag())
        // The drag ran to its end (the button is up, the items may have moved): the view's own handling
        // of this move would select, and make current, the item now under the point where the drag
        // started (the row that slid into a moved item's place).
        return;
    QTreeView::mouseMoveEvent(event);
}

bool CDeviceTreeWidget::startItemDrag()
{
    // The drag runs to its end inside the call, in which the tree may go with its owner.
    const QPointer<CDeviceTreeWidget> self(this);
    m_dragging = true;
    const bool dragged = RunTreeItemDrag(this, currentItem(), dragTag);
    // The tree was destroyed during the drag, so no member may be touched; true keeps
    // mouseMoveEvent from calling the base.
    if (!self)
        return true;
    m_dragging = false;
    if (dragged)
        emit sig_dragFinished();
    return dragged;
}

void CDeviceTreeWidget::AcceptIfOurs(QDragMoveEvent* event)
{
    if (m_refuseDrops)
        return;
    const MyMimeData* data = DragDataOf(event);
    if (!data || !qobject_cast<CDeviceTreeWidget*>(DragSourceOf(event)))
        return;
    // The cursor must be over an item, and the drag's text must equal this tree's tag.
    if (!itemAt(event->position().toPoint()) || data->text() != dragTag)
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CDeviceTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    AcceptIfOurs(event);
}

void CDeviceTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    AcceptIfOurs(event);
}

void CDeviceTreeWidget::dropEvent(QDropEvent* event)
{
    if (m_refuseDrops)
        return;
    const MyMimeData* data = DragDataOf(event);
    if (!data || data->text() != dragTag || !qobject_cast<CDeviceTreeWidget*>(DragSourceOf(event)))
        return;
    // The drop is accepted as a move before the kind checks, so a drop that ends without sig_drop
    // still counts as accepted.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    QTreeWidgetItem* dragged = data->GetItem();
    const DeviceTreeNode* draggedNode = NodeOf(dragged);
    if (!draggedNode || draggedNode->nKind == NodeChannel)
        return; // channels are never moved; an item without a record cannot be placed
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (!target)
        return;
    QTreeWidgetItem* group = DropGroupFor(target);
    // No signal without a group, or when the dragged item is the group itself, as when a group is
    // dropped onto itself.
    if (group && group != dragged)
        emit sig_drop(dragged, group);
}
