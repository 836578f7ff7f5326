#include "TablePaging.h"

#include <algorithm>

int TablePaging::perPage() const
{
    return rowHeight > 0 ? viewHeight / rowHeight - 1 : 0;
}

int TablePaging::step() const
{
    const int per = perPage();
    const int beyond = rows - per;
    if (rowHeight <= 0 || beyond <= 0 || maximum <= 0 || per <= 0)
        return 0;
    return static_cast<int>(static_cast<long long>(maximum) * per / beyond);
}

int TablePaging::rowsPerPage() const
{
    if (!hasView)
        return -1;
    if (rows == 0)
        return 0;
    return perPage();
}

int TablePaging::pageCount() const
{
    if (!hasView)
        return -1;
    if (rows == 0)
        return 1;
    const int per = perPage();
    // A view shorter than two rows holds no whole page: one page.
    if (per <= 0)
        return 1;
    return rows / per + (rows % per ? 1 : 0);
}

int TablePaging::currentPage() const
{
    if (!hasView)
        return -1;
    const int s = step();
    if (s <= 0)
        return 1;
    const int page = value / s + 1 + (value % s > 0 ? 1 : 0);
    // A view that shows fewer whole rows than a page (a header or a horizontal scroll bar taller than
    // a row) scrolls past the last page start: that is still the last page.
    return page < 1 ? 1 : std::min(page, pageCount());
}

bool TablePaging::targetOfPage(int page, int* target) const
{
    if (!hasView || page > pageCount())
        return false;
    const int s = step();
    if (s <= 0)
        return false;
    *target = (page - 1) * s;
    return true;
}

bool TablePaging::targetOfPreviousPage(int* target) const
{
    const int s = step();
    if (!hasView || s <= 0)
        return false;
    *target = value > 0 ? value - s : 0;
    return true;
}

bool TablePaging::targetOfNextPage(int* target) const
{
    const int s = step();
    if (!hasView || s <= 0)
        return false;
    *target = value < maximum ? value + s : maximum;
    return true;
}

bool TablePaging::targetOfFirstPage(int* target) const
{
    if (!hasView || maximum == 0)
        return false;
    *target = 0;
    return true;
}

bool TablePaging::targetOfLastPage(int* target) const
{
    if (!hasView || maximum == 0)
        return false;
    *target = maximum;
    return true;
}
