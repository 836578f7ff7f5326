#pragma once
// Stay-time column: a line edit that takes whole seconds from 5 to 43200 without leading zeros.
// A commit writes the text, raised to 5 when it is smaller or empty, into the edit role.
#include "CellEditorDelegate.h"

class TimeDelegate : public CellEditorDelegate {
    Q_OBJECT
public:
    explicit TimeDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
