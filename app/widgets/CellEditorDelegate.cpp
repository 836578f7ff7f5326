/*
 * Places every editor exactly over its cell's rectangle, whatever the index.
 */
#include "CellEditorDelegate.h"

#include <QWidget>

void CellEditorDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
