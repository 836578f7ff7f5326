#pragma once
// Finding widgets the way the screen tests drive them: a named child, the visible top-level window of
// a type, a search result table's row by its address, and a device's item of a login device tree.
// GUI thread only.
#include <QApplication>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>

#include "CDeviceTreeWidget.h"
#include "CPortTable.h"

template <typename T> T* Child(const QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

// The first visible top-level window of type T, null when none shows.
template <typename T> T* VisibleWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// The row of a search result table that shows the address in its second column, -1 when none does.
inline int RowOf(const CPortTable* table, const QString& address)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 1) && table->item(row, 1)->text() == address)
            return row;
    return -1;
}

// The item of a login device tree (the pages' trees) of a kind (NodeChannel, NodeAlarmIn...) of a
// device, or null.
inline QTreeWidgetItem* LoginTreeItem(QTreeWidget* tree, int kind, int devId, int id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, ItemRoleKind).toInt() == kind && (*it)->data(0, ItemRoleDevice).toInt() == devId &&
            (*it)->data(0, ItemRoleId).toInt() == id)
            return *it;
    return nullptr;
}
