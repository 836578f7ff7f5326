#pragma once
// The drag format "mydata": one drag carries exactly one tree item, a short text that tags the
// source ("0" organisation tree, "1" saved-view tree and role/user tree, "2" login device tree) and
// what the item stands for (DraggedNode), described alike by every device tree, so a drop target
// reads the device and channel of a dropped channel the same way whichever tree it came from.
// The item pointer is valid only inside this program and only while the drag lasts; the program's
// trees set it to null when the item leaves the tree meanwhile (a device that drops). Receivers
// check the text, the class of the drag source and that the item is set before they read it.
// The tree that starts the drag fills the data (the program's one builder: NewTreeItemDragData,
// TreeItemDrag.h). Exported from libPaneron.so, so the program's trees and the library's panes
// share one class (qobject_cast works across the library boundary). GUI thread only.
#include "PaneronExport.h"

#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QDropEvent;
class QTreeWidgetItem;

// What a dragged tree item stands for. A device tree describes each of its items this way (a
// single-camera device item of the live view's tree stands for its channel 0).
struct DraggedNode {
    enum Kind : int { Other = -1, Group = 0, Device = 1, Channel = 2, AlarmInput = 3, AlarmOutput = 4 };
    int kind = Other;
    int devId = 0;   // the device of a device, channel, alarm input or alarm output
    int channel = 0; // the channel, alarm input or alarm output index from 0
    bool IsChannel() const { return kind == Channel; }
};

class PANERON_EXPORT MyMimeData : public QMimeData {
    Q_OBJECT
public:
    static const char* const kFormat; // "mydata"

    MyMimeData();

    void SetItem(QTreeWidgetItem* item) { m_item = item; }
    QTreeWidgetItem* GetItem() const { return m_item; }
    void SetNode(const DraggedNode& node) { m_node = node; }
    const DraggedNode& GetNode() const { return m_node; }

    // The widget the drag started from. QDropEvent::source() answers only while a drag runs in
    // this process; the data keeps its source too, so a drop delivered otherwise (a test, a
    // synthetic event) is judged the same way.
    void SetSource(QWidget* source) { m_source = source; }
    QWidget* GetSource() const { return m_source; }

    bool hasFormat(const QString& format) const override;

private:
    QTreeWidgetItem* m_item = nullptr;
    DraggedNode m_node;
    QStringList m_formatList;
    QPointer<QWidget> m_source;
};

// The drag data of a drop event when it is a MyMimeData of this program, else null (a drag from
// another program brings plain QMimeData, whatever its text).
PANERON_EXPORT const MyMimeData* DragDataOf(const QDropEvent* event);
// The source of a drop event: QDropEvent::source() during a live drag, else the source the drag
// data recorded; null for a drag from outside the program.
PANERON_EXPORT QObject* DragSourceOf(const QDropEvent* event);
