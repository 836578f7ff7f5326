#pragma once
// Preset-point column: a combo box offering the numbers 1 to 128, optionally after an entry for
// none. A commit writes the entry's text into the edit role.
#include "CellEditorDelegate.h"

class ComboboxDelegate : public CellEditorDelegate {
    Q_OBJECT
public:
    explicit ComboboxDelegate(QObject* parent = nullptr);

    // The first entry is the translated "EventCfg.None"; set by the owner after construction.
    bool hasNoneItem = false;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
