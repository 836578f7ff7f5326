#pragma once
// Name column of the tour plan list: a line edit of at most 16 characters, indented 30 pixels.
// An empty text is not committed: the previous name stays.
#include <QStyledItemDelegate>

class CLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CLineDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
