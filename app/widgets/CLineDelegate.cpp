/*
 * Edits the name column with a plain line edit. The validator stops typing past 16 characters,
 * setModelData commits only a non-empty text of at most 16, and the editor sits 30 pixels right of
 * the cell's left edge.
 */
#include "CLineDelegate.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

CLineDelegate::CLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* CLineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    // One pattern is shared by every editor. It accepts 0 to 16 characters, so an empty text is
    // allowed while typing and refused only at commit.
    static const QRegularExpression name(QStringLiteral("^.{0,16}$"));
    edit->setValidator(new QRegularExpressionValidator(name, edit));
    return edit;
}

void CLineDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QLineEdit*>(editor)->setText(index.model()->data(index, Qt::EditRole).toString());
}

void CLineDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString text = static_cast<QLineEdit*>(editor)->text();
    if (!text.isEmpty() && text.size() <= 16)
        model->setData(index, text, Qt::EditRole);
}

void CLineDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                         const QModelIndex&) const
{
    const QRect& r = option.rect;
    // Example: a cell 200 pixels wide at x = 10 gets an editor 170 pixels wide at x = 40.
    editor->setGeometry(r.x() + 30, r.y(), r.width() - 30, r.height());
}
