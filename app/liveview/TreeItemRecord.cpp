#include "TreeItemRecord.h"

#include <QTreeWidgetItem>

#include "CDeviceTreeWidget.h"

static_assert(offsetof(TreeItemRecord, nKind) == 0, "the tree widget reads the kind at the record's start");
static_assert(sizeof(qlonglong) >= sizeof(void*), "role 33 carries a whole pointer");

TreeItemRecord* TreeRecordOf(const QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    const qlonglong address = item->data(0, ItemRoleId).toLongLong();
    return reinterpret_cast<TreeItemRecord*>(static_cast<quintptr>(address));
}

void SetTreeRecord(QTreeWidgetItem* item, TreeItemRecord* record)
{
    item->setData(0, ItemRoleId, qlonglong(reinterpret_cast<quintptr>(record)));
}
