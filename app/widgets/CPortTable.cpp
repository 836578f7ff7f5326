#include "CPortTable.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QSignalBlocker>
#include <algorithm>

#include "CCheckBoxHeaderView.h"

CPortTable::CPortTable(QWidget* parent) : QTableWidget(parent)
{
    verticalHeader()->hide();
    m_rowNumbersShown = false;
}

CPortTable::~CPortTable() = default;

void CPortTable::showRowNumbers()
{
    m_rowNumbersShown = true;
}

bool CPortTable::isAllChecked() const
{
    const auto* header = qobject_cast<const CCheckBoxHeaderView*>(horizontalHeader());
    return header && header->isChecked();
}

int CPortTable::rowsCheckState() const
{
    int rows = 0;
    int checked = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (const QTableWidgetItem* cell = item(row, 0)) {
            ++rows;
            checked += cell->checkState() == Qt::Checked;
        }
    }
    if (checked == 0)
        return 0;
    return checked == rows ? 2 : 1;
}

void CPortTable::syncHeaderCheck()
{
    if (auto* header = qobject_cast<CCheckBoxHeaderView*>(horizontalHeader()))
        header->setCheckState(rowsCheckState());
}

void CPortTable::slot_setAllChecked(bool checked)
{
    for (int row = 0; row < rowCount(); ++row)
        if (QTableWidgetItem* cell = item(row, 0))
            cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CPortTable::sortByColumn(int column, Qt::SortOrder order)
{
    const auto* header = qobject_cast<const CCheckBoxHeaderView*>(horizontalHeader());
    if (header && header->sortableColumns.contains(column)) {
        QTableWidget::sortByColumn(column, order);
        ReseatItems();
    }
}

void CPortTable::sortByColumn(int column)
{
    QTableWidget::sortByColumn(column, horizontalHeader()->sortIndicatorOrder());
    ReseatItems();
}

void CPortTable::ReseatItems()
{
    // A sort moves the items but leaves each with the place it was set at, by which the model finds
    // an item whose data changes; an item away from that place is found by a walk of the whole
    // table, so that every change of a cell (a device's state in a fleet) costs a walk. Set again
    // where it stands, each item is found at once. The data stay as they are: no change is told.
    {
        const QSignalBlocker quietModel(model());
        const QSignalBlocker quiet(this);
        for (int row = 0; row < rowCount(); ++row)
            for (int column = 0; column < columnCount(); ++column)
                if (QTableWidgetItem* cell = takeItem(row, column))
                    setItem(row, column, cell);
    }
    viewport()->update();
}

void CPortTable::numberRows()
{
    numberRows(0, rowCount() - 1);
}

void CPortTable::numberRows(int first, int last)
{
    // The numbers are no change of a row: a page's cellChanged slot (which may scan every row, as the
    // header box's does) must not run once per renumbered row when a row goes in at the top.
    const QSignalBlocker quiet(this);
    for (int row = std::max(first, 0); row <= last && row < rowCount(); ++row) {
        QTableWidgetItem* cell = item(row, 0);
        const QString number = QString::number(row + 1);
        // Only a changed text is written, so numbering does not start another repaint.
        if (cell && cell->text() != number)
            cell->setText(number);
    }
}

void CPortTable::paintEvent(QPaintEvent* event)
{
    // Only the rows this paint reaches: a row goes in at the top of a long list (an alarm storm on the
    // event page) many times a second, and renumbering every row at each paint made the paint's cost
    // grow with the list. A row out of view gets its number when it is painted.
    if (m_rowNumbersShown && rowCount() > 0) {
        const QRect area = event->rect();
        const int first = rowAt(area.top());
        const int last = rowAt(area.bottom());
        if (first >= 0)
            numberRows(first, last >= 0 ? last : rowCount() - 1);
    }
    QTableWidget::paintEvent(event);
}
