#pragma once
// Column widths that fill a table's visible width: each column gets its share of the width (the shares
// are scaled so that together they fill it) but never less than its least width (its header text);
// what the narrow columns lack is taken from the columns with room to spare, in proportion to their
// spare room. Only a width too small for every least width makes the table scroll.
#include <vector>

class QTableView;

// shares and least have one entry per column; the result as well. Pure; any thread.
std::vector<int> FitColumnWidths(int width, const std::vector<double>& shares, const std::vector<int>& least);

// The least width of each of the table's columns: its header text in the header's font plus padding.
// GUI thread.
std::vector<int> HeaderTextWidths(const QTableView* table, int padding = 16);

// Sets the table's column widths from the shares over its viewport's width (fallbackWidth while the
// viewport has none yet), each at least its header text and at least the given least widths (an entry
// per column, or none). GUI thread.
void FitTableColumns(QTableView* table, const std::vector<double>& shares, int fallbackWidth,
                     const std::vector<int>& least = {});
