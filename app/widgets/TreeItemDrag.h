#pragma once
// The drag of one tree item that the kit's trees start: MyMimeData with the tag and the item, a
// small picture of the item's icon and text under the cursor, Qt::MoveAction only. GUI thread only.
#include <QPixmap>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// 116 x 16, transparent: the column-0 icon at (0, 0, 16, 16) and the column-0 text in white at
// (16, 0, 100, 16), left-aligned and vertically centred (longer text is cut off).
QPixmap TreeItemDragPixmap(const QTreeWidgetItem* item);

// Runs the drag of item from tree to its end (the call blocks while the drag runs). No drag starts
// for a null item or one whose column-0 icon is null. Returns whether a drag ran.
bool RunTreeItemDrag(QTreeWidget* tree, QTreeWidgetItem* item, const QString& tag);
