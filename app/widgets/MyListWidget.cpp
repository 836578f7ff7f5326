/*
 * Builds one check box per text as the widget of a list row, with four parallel lists indexed by
 * entry: checked flags, values, boxes and names. Each box's stateChanged runs set_select_item,
 * which updates that entry's flag and rewrites the combo box's text; getSelectedValues reads the
 * same flags.
 */
#include "MyListWidget.h"

#include <QCheckBox>
#include <QComboBox>

MyListWidget::MyListWidget(QWidget* parent, const QStringList& texts, const QList<QVariant>& values,
                           QComboBox* combo)
    : QListWidget(parent), m_combo(combo)
{
    setViewMode(QListView::ListMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
    for (int i = 0; i < texts.size(); ++i) {
        m_checked.append(false);
        m_values.append(values.value(i));
        auto* item = new QListWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setData(Qt::UserRole + 1, values.value(i));
        addItem(item);
        auto* box = new QCheckBox(texts[i]);
        setItemWidget(item, box);
        m_boxes.append(box);
        m_names.append(texts[i]);
        connect(box, &QCheckBox::stateChanged, this, &MyListWidget::set_select_item);
    }
}

void MyListWidget::set_select_item(int)
{
    // sender() finds the changed box; a call not from a box gives -1 and only rebuilds the text.
    const int at = m_boxes.indexOf(qobject_cast<QCheckBox*>(sender()));
    if (at >= 0)
        m_checked[at] = m_boxes[at]->checkState() == Qt::Checked;
    QString text;
    // Names join in list order: checking C and then A gives "A,C,".
    for (int i = 0; i < m_names.size(); ++i)
        if (m_checked[i])
            text += m_names[i] + QLatin1Char(',');
    if (m_combo)
        m_combo->setEditText(text);
}

void MyListWidget::getSelectedValues(QList<QVariant>& out) const
{
    // out is not cleared first, so whatever it already holds stays ahead of the values.
    for (int i = 0; i < m_values.size(); ++i)
        if (m_checked[i])
            out.append(m_values[i]);
}
