#pragma once
// Stream-type column: a combo box offering the main stream (entry data 1) and the sub stream (2).
// A commit writes the entry's text into the edit role and its data into the user role.
#include "CellEditorDelegate.h"

class CmbStreamDelegate : public CellEditorDelegate {
    Q_OBJECT
public:
    explicit CmbStreamDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
