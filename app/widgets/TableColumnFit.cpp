/*
 * Splits a width among columns by share, then raises the columns below their least width by
 * shaving the others in proportion to their spare room. FitTableColumns merges the header-text and
 * caller minimums before it applies the result.
 */
#include "TableColumnFit.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

std::vector<int> FitColumnWidths(int width, const std::vector<double>& shares, const std::vector<int>& least)
{
    const size_t columns = std::min(shares.size(), least.size());
    double sum = 0;
    for (size_t c = 0; c < columns; ++c)
        sum += shares[c];
    std::vector<int> widths(columns, 0);
    int lacking = 0;
    int spare = 0;
    for (size_t c = 0; c < columns; ++c) {
        // Example: width 300, shares {1, 2}, least {150, 50} give raw widths 100 and 200, lacking
        // 50, spare 150, take = 1/3.
        widths[c] = sum > 0 ? static_cast<int>(width * shares[c] / sum) : 0;
        if (widths[c] < least[c])
            lacking += least[c] - widths[c];
        else
            spare += widths[c] - least[c];
    }
    const double take = spare > 0 ? std::min(1.0, double(lacking) / spare) : 0.0;
    for (size_t c = 0; c < columns; ++c) {
        const int room = widths[c] - least[c];
        // Continuing the example, column 0 rises to 150 and column 1 loses 50, ending at 150. When
        // spare < lacking, take caps at 1: every column stops at its least width and the total
        // exceeds width.
        widths[c] = room < 0 ? least[c] : widths[c] - static_cast<int>(room * take + 0.999);
    }
    return widths;
}

std::vector<int> HeaderTextWidths(const QTableView* table, int padding)
{
    const QHeaderView* header = table->horizontalHeader();
    const QFontMetrics metrics = header->fontMetrics();
    // Without a model there are no columns and the result is empty.
    const int columns = table->model() ? table->model()->columnCount() : 0;
    std::vector<int> least(size_t(std::max(columns, 0)), 0);
    for (int c = 0; c < columns; ++c)
        least[size_t(c)] =
            metrics.horizontalAdvance(table->model()->headerData(c, Qt::Horizontal).toString()) + padding;
    return least;
}

void FitTableColumns(QTableView* table, const std::vector<double>& shares, int fallbackWidth,
                     const std::vector<int>& least)
{
    std::vector<int> atLeast = HeaderTextWidths(table);
    for (size_t c = 0; c < atLeast.size() && c < least.size(); ++c)
        atLeast[c] = std::max(atLeast[c], least[c]);
    const int viewport = table->viewport()->width();
    const std::vector<int> widths = FitColumnWidths(viewport > 0 ? viewport : fallbackWidth, shares, atLeast);
    for (size_t c = 0; c < widths.size(); ++c)
        table->setColumnWidth(int(c), widths[c]);
}
