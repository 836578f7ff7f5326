#pragma once
// Finding an item of a live page's device tree (COrganizationswnd) by what its record says. For tests
// that link the live view's library. GUI thread only.
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "TreeItemRecord.h"

// The item of a kind (kTreeChannel, kTreeDevice...) with the id (a device's for the device kinds) and
// channel, or null.
inline QTreeWidgetItem* LiveTreeItem(QTreeWidget* tree, int kind, int id, int channel = 0)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const TreeItemRecord* r = TreeRecordOf(*it);
        if (r && r->nKind == kind && r->nId == id && r->nChannel == channel)
            return *it;
    }
    return nullptr;
}
