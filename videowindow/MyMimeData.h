#pragma once
// The drag data of the device trees: format "mydata", text = the kind code of the tree that started
// the drag ("0" unless the owning page set another; tour panes accept "2"), and the dragged item.
// Exported so that the program's trees and the library's panes share one class (qobject_cast works
// across the library boundary).
//
// Threads: GUI thread. The item belongs to its tree and must outlive the drag.
#include "PaneronExport.h"

#include <QMimeData>

class QTreeWidgetItem;

class PANERON_EXPORT MyMimeData : public QMimeData {
    Q_OBJECT
public:
    static const char* const kFormat; // "mydata"

    MyMimeData();

    void SetItem(QTreeWidgetItem* item) { m_item = item; }
    // The dragged item, null when none was set.
    QTreeWidgetItem* GetItem() const { return m_item; }

private:
    QTreeWidgetItem* m_item = nullptr;
};
