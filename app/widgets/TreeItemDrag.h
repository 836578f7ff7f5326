#pragma once
// The drag of one tree item that the kit's trees start: MyMimeData with the tag, the item and what
// it stands for, a small picture of the item's icon and text under the cursor, Qt::MoveAction only.
// GUI thread only.
#include <QPixmap>
#include <QString>

class MyMimeData;
class QTreeWidget;
class QTreeWidgetItem;

// The drag data of item dragged from tree, the one form every tree's drag takes: the tag as text,
// the item, the tree as source and what the item stands for (CDeviceTreeWidget::DraggedNodeOf).
// When the tree deletes or takes the item while the data lives, the data's item becomes null (the
// node stays). The caller owns it (a QDrag takes it over).
MyMimeData* NewTreeItemDragData(QTreeWidget* tree, QTreeWidgetItem* item, const QString& tag);

// 116 x 16, transparent: the column-0 icon at (0, 0, 16, 16) and the column-0 text in white at
// (16, 0, 100, 16), left-aligned and vertically centred (longer text is cut off).
QPixmap TreeItemDragPixmap(const QTreeWidgetItem* item);

// Runs the drag of item from tree to its end (the call blocks while the drag runs). No drag starts
// for a null item or one whose column-0 icon is null. Returns whether a drag ran.
bool RunTreeItemDrag(QTreeWidget* tree, QTreeWidgetItem* item, const QString& tag);
