#include "CPortTable.h"

#include <QHeaderView>
#include <QSignalBlocker>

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
    if (header && header->sortableColumns.contains(column))
        QTableWidget::sortByColumn(column, order);
}

void CPortTable::sortByColumn(int column)
{
    QTableWidget::sortByColumn(column, horizontalHeader()->sortIndicatorOrder());
}

void CPortTable::numberRows()
{
    // The numbers are no change of a row: a page's cellChanged slot (which may scan every row, as the
    // header box's does) must not run once per renumbered row when a row goes in at the top.
    const QSignalBlocker quiet(this);
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem* cell = item(row, 0);
        const QString number = QString::number(row + 1);
        // Only a changed text is written, so numbering does not start another repaint.
        if (cell && cell->text() != number)
            cell->setText(number);
    }
}

void CPortTable::paintEvent(QPaintEvent* event)
{
    if (m_rowNumbersShown)
        numberRows();
    QTableWidget::paintEvent(event);
}
