/*
 * The editor offers an optional translated none entry followed by 1 to 128, pre-selected by the
 * cell's edit-role text. A commit writes only the chosen text, so choosing none stores the
 * translated word.
 */
#include "ComboboxDelegate.h"

#include <QComboBox>

#include "CInitLanguage.h"
#include "DelegateEditors.h"

ComboboxDelegate::ComboboxDelegate(QObject* parent) : CellEditorDelegate(parent) {}

QWidget* ComboboxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const
{
    QComboBox* box = NewTallComboBox(parent);
    // Read each time an editor is made, so a change affects only editors created afterwards.
    if (hasNoneItem)
        AddTallEntry(box, Translate("EventCfg.None"));
    for (int preset = 1; preset <= 128; ++preset)
        AddTallEntry(box, QString::number(preset));
    return box;
}

void ComboboxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    SelectEntryByText(static_cast<QComboBox*>(editor), index.model()->data(index, Qt::EditRole).toString());
}

void ComboboxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}
