#include "TimeDelegate.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

TimeDelegate::TimeDelegate(QObject* parent) : CellEditorDelegate(parent) {}

QWidget* TimeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    // 5-9, 10-9999, 10000-39999, 40000-42999, 43000-43199, 43200.
    static const QRegularExpression seconds(
        QStringLiteral("[5-9]|[1-9][0-9]{1,3}|[1-3][0-9]{4}|4[0-2][0-9]{3}|43[01][0-9]{2}|43200"));
    edit->setValidator(new QRegularExpressionValidator(seconds, edit));
    return edit;
}

void TimeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QLineEdit*>(editor)->setText(index.model()->data(index, Qt::EditRole).toString());
}

void TimeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QString text = static_cast<QLineEdit*>(editor)->text();
    if (text.toInt() < 5) // 0 for an empty text
        text = QStringLiteral("5");
    model->setData(index, text, Qt::EditRole);
}
