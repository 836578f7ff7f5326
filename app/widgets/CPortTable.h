#pragma once
// The program's list table: a QTableWidget whose column 0 holds one check item per row, which can
// check or uncheck every row at once, number its rows in column 0 and sort only the columns its
// CCheckBoxHeaderView allows. Rows without an item in column 0 are skipped. GUI thread only.
#include <QTableWidget>

class CPortTable : public QTableWidget {
    Q_OBJECT
public:
    explicit CPortTable(QWidget* parent = nullptr);
    ~CPortTable() override;

    // Turns row numbering on for good: column 0 shows 1, 2, ... in the current order; each paint numbers
    // the rows it paints.
    void showRowNumbers();
    bool rowNumbersShown() const { return m_rowNumbersShown; }
    // The horizontal header's box is not unchecked (false without a CCheckBoxHeaderView).
    bool isAllChecked() const;
    // The state the header's box shows for the rows' boxes: 0 none checked (also with no rows), 2 all
    // of them, 1 some. Rows without a column-0 item do not count.
    int rowsCheckState() const;
    // Sets the CCheckBoxHeaderView's box (when the header is one) to rowsCheckState(), without its
    // signal; pages call it from their cellChanged slot for column 0.
    void syncHeaderCheck();
    // Writes the numbers of every row now.
    void numberRows();
    // Writes the numbers of the rows first..last (clipped to the table).
    void numberRows(int first, int last);

public slots:
    // Sorts only when the column is in the header's sortableColumns.
    void sortByColumn(int column, Qt::SortOrder order);
    // Sorts by the column in the header's current indicator order (Qt 6 dropped QTableView's
    // one-argument form); pages connect the header's sectionClicked(int) here.
    void sortByColumn(int column);
    void slot_setAllChecked(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Sets every item again at the place a sort gave it (see the .cpp).
    void ReseatItems();

    bool m_rowNumbersShown = false;
};
