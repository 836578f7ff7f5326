#include "CUsertreewidget.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMouseEvent>

#include "MyMimeData.h"
#include "TreeItemDrag.h"

CUsertreewidget::CUsertreewidget(QWidget* parent) : QTreeWidget(parent), m_dragStartPoint(0, 0)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDefaultDropAction(Qt::MoveAction);
    setDragDropMode(QAbstractItemView::DragDrop);
}

bool CUsertreewidget::IsDraggableUser(const QTreeWidgetItem* item)
{
    return item && item->parent() && item->text(0) != QLatin1String("admin");
}

void CUsertreewidget::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    if (event->buttons() == Qt::LeftButton)
        m_dragStartPoint = event->position().toPoint();
    else if (event->buttons() == Qt::RightButton && currentItem())
        emit RclickDeviceTree(currentItem(), 0);
}

void CUsertreewidget::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_dragStartPoint).manhattanLength() >=
            QApplication::startDragDistance() &&
        dragEnabled() && startItemDrag())
        // The drag ran to its end (the button is up, the user may have moved): the view's own handling
        // of this move would select, and make current, the item now under the point where the drag
        // started, or start a drag of its own.
        return;
    QTreeView::mouseMoveEvent(event);
}

bool CUsertreewidget::startItemDrag()
{
    QTreeWidgetItem* item = currentItem();
    return IsDraggableUser(item) && RunTreeItemDrag(this, item, DragTag());
}

void CUsertreewidget::dragEnterEvent(QDragEnterEvent* event)
{
    const MyMimeData* data = DragDataOf(event);
    if (data && data->text() == DragTag() && qobject_cast<CUsertreewidget*>(DragSourceOf(event)) &&
        itemAt(event->position().toPoint())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void CUsertreewidget::dragMoveEvent(QDragMoveEvent* event)
{
    // Over its own tree the answer given to the drag enter stands.
    const MyMimeData* data = DragDataOf(event);
    QObject* source = DragSourceOf(event);
    if (data && data->text() == DragTag() && qobject_cast<CUsertreewidget*>(source) && source != this) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void CUsertreewidget::dropEvent(QDropEvent* event)
{
    const MyMimeData* data = DragDataOf(event);
    if (!data || data->text() != DragTag() || !qobject_cast<CUsertreewidget*>(DragSourceOf(event)))
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    QTreeWidgetItem* dragged = data->GetItem();
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (!dragged || !target)
        return;
    QTreeWidgetItem* role = target->parent() ? target->parent() : target;
    emit sig_drop(dragged, role);
}
