/*
 * Links a tree item to its TreeItemRecord by storing the record's address as an integer under
 * ItemRoleId of column 0, and reads it back. LiveTreeNodeOf then maps the record's kind to the
 * DraggedNode that leaves the tree on a drag. The static asserts pin the layout and width this
 * round trip relies on.
 */
#include "TreeItemRecord.h"

#include <QTreeWidgetItem>

#include "CDeviceTreeWidget.h"

static_assert(offsetof(TreeItemRecord, nKind) == 0, "the tree widget reads the kind at the record's start");
static_assert(sizeof(qlonglong) >= sizeof(void*), "role 33 carries a whole pointer");

TreeItemRecord* TreeRecordOf(const QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    // An item without the role holds an invalid QVariant, whose toLongLong is 0, so it comes back
    // as a null record.
    const qlonglong address = item->data(0, ItemRoleId).toLongLong();
    return reinterpret_cast<TreeItemRecord*>(static_cast<quintptr>(address));
}

void SetTreeRecord(QTreeWidgetItem* item, TreeItemRecord* record)
{
    // Unlike TreeRecordOf, this dereferences item with no check, so the caller must pass a real
    // item.
    item->setData(0, ItemRoleId, qlonglong(reinterpret_cast<quintptr>(record)));
}

DraggedNode LiveTreeNodeOf(const QTreeWidgetItem* item)
{
    DraggedNode node;
    const TreeItemRecord* record = TreeRecordOf(item);
    if (!record)
        return node;
    switch (record->nKind) {
    case kTreeGroup:
    case kTreeOtherGroup:
        node.kind = DraggedNode::Group;
        break;
    case kTreeDevice:
        // A device item's role 34 decides whether it acts as its channel 0 (single camera) or as a
        // whole device; channel stays at its default.
        node.kind = item->data(0, ItemRoleDevice).toInt() == kSingleCameraMark ? DraggedNode::Channel
                                                                               : DraggedNode::Device;
        node.devId = record->nId;
        break;
    case kTreeChannel:
        node.kind = DraggedNode::Channel;
        node.devId = record->nId;
        node.channel = record->nChannel;
        break;
    case kTreeAlarmOutput:
        node.kind = DraggedNode::AlarmOutput;
        node.devId = record->nId;
        node.channel = record->nChannel;
        break;
    // Other kinds keep the defaults DraggedNode gives.
    default:
        break;
    }
    return node;
}
