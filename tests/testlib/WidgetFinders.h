#pragma once
// Finding widgets the way the screen tests drive them: a named child, the visible top-level window of
// a type, and a search result table's row by its address. GUI thread only.
#include <QApplication>
#include <QString>
#include <QWidget>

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
