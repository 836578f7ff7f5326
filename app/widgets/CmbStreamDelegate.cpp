/*
 * The editor offers a main-stream entry (data 1) and a sub-stream entry (data 2), pre-selected by
 * matching the cell's edit-role text. A commit stores the text in the edit role and the entry data
 * in the user role.
 */
#include "CmbStreamDelegate.h"

#include <QComboBox>

#include "CInitLanguage.h"
#include "DelegateEditors.h"

CmbStreamDelegate::CmbStreamDelegate(QObject* parent) : CellEditorDelegate(parent) {}

QWidget* CmbStreamDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const
{
    QComboBox* box = NewTallComboBox(parent);
    AddTallEntry(box, Translate("EventCfg.Main Stream"), 1);
    AddTallEntry(box, Translate("EventCfg.Sub Stream"), 2);
    return box;
}

void CmbStreamDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    SelectEntryByText(static_cast<QComboBox*>(editor), index.model()->data(index, Qt::EditRole).toString());
}

void CmbStreamDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    // Two separate writes, text first and then 1 or 2, so the model sees each one on its own.
    model->setData(index, box->currentText(), Qt::EditRole);
    model->setData(index, box->currentData(Qt::UserRole), Qt::UserRole);
}
