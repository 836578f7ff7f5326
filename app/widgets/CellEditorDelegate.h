#pragma once
// The base of the kit's delegates whose editor covers the whole cell (the stream, preset and stay
// time columns).
#include <QStyledItemDelegate>

class CellEditorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellEditorDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    // The editor gets the cell's rectangle.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
