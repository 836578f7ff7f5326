#pragma once
// A bar under a table that moves through the table's rows page by page (first, previous, next, last,
// jump to a typed page) and shows the current page, the page count and the rows per page. It never
// splits the data: a page is the rows that fit into the table's visible height, and moving means
// setting the table's vertical scroll bar (arithmetic in TablePaging). The page label follows the
// scroll bar. Pages hand it their table once (setTableView) and call updatePageLabel after each fill.
// GUI thread only; the table is not owned.
#include <QWidget>

#include "TablePaging.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class CTurePageWidget : public QWidget {
    Q_OBJECT
public:
    explicit CTurePageWidget(QWidget* parent = nullptr);
    ~CTurePageWidget() override;

    void setTableView(QTableView* view);
    // Rows per page into labPageRowCount, "current/count" into labPage.
    void updatePageLabel();

    int rowsPerPage() const { return figures().rowsPerPage(); }
    int pageCount() const { return figures().pageCount(); }
    int currentPage() const { return figures().currentPage(); }
    bool gotoPage(int page);
    bool gotoPreviousPage();
    bool gotoNextPage();
    bool gotoFirstPage();
    bool gotoLastPage();

public slots:
    void slot_btnFirstclick();
    void slot_btnLastclick();
    void slot_btnPreclick();
    void slot_btnNextclick();
    void slot_btnJumpclick();
    void slot_valueChanged(int value);

private:
    TablePaging figures() const;
    // Moves the scroll bar to the target the figures give, unless they refuse the move.
    bool setScroll(bool (TablePaging::*targetOf)(int*) const);
    void writePageLabel();

    QTableView* m_view = nullptr;
    QLabel* m_pageShow = nullptr;
    QLabel* m_rowCount = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_previous = nullptr;
    QLabel* m_page = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_last = nullptr;
    QLabel* m_jumpCaption = nullptr;
    QLineEdit* m_jumpField = nullptr;
    QLabel* m_pageCaption = nullptr;
    QPushButton* m_jump = nullptr;
};
