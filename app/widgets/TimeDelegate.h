#pragma once
// Stay-time column: a line edit that takes whole seconds from 5 to a maximum (43200 unless the owner
// sets a smaller one, e.g. what a device keeps) without leading zeros. A commit writes the text,
// raised to 5 when it is smaller or empty, into the edit role.
#include "CellEditorDelegate.h"

class TimeDelegate : public CellEditorDelegate {
    Q_OBJECT
public:
    static constexpr int kMinSeconds = 5;
    static constexpr int kMaxSeconds = 43200;

    explicit TimeDelegate(QObject* parent = nullptr);

    // The largest number the editor takes; set by the owner after construction (at least 5).
    int maxSeconds = kMaxSeconds;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
