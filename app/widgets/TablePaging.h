#pragma once
// The page arithmetic of the table pager, as a plain value: a page is the number of rows that fit
// into the view's height, and moving to a page means a vertical scroll-bar position. Every division
// truncates. No widgets.
struct TablePaging {
    bool hasView = false;
    int rows = 0;       // row count of the view's model
    int rowHeight = 0;  // height of row 0
    int viewHeight = 0; // height of the whole view widget, header included
    int maximum = 0;    // of the vertical scroll bar
    int value = 0;      // of the vertical scroll bar

    // -1 without a view; 0 without rows or with a first row of height 0; else view height / row
    // height - 1 (room for the header and a partly visible row).
    int rowsPerPage() const;
    // -1 without a view; 1 without rows or without room for a row; else rows / per page rounded up.
    int pageCount() const;
    // -1 without a view; the page of the scroll position (a position between two page starts counts
    // as the later page, a position past the last page start as the last page); 1 when nothing
    // scrolls.
    int currentPage() const;

    // Scroll-bar targets; false when the move is refused (no view, nothing to scroll, a page beyond
    // the last). The scroll bar clamps what it is given.
    bool targetOfPage(int page, int* target) const;
    bool targetOfPreviousPage(int* target) const;
    bool targetOfNextPage(int* target) const;
    bool targetOfFirstPage(int* target) const;
    bool targetOfLastPage(int* target) const;

private:
    int perPage() const;
    // Scroll-bar units of one page: maximum x per page / the rows beyond the first page; 0 when
    // nothing scrolls.
    int step() const;
};
