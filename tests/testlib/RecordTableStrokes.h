#pragma once
// The mouse on a day table of the record-plan page (CRecordTable): where a time of day and a record
// type's row lie, and a period drawn by dragging along a row. Header-only; for tests that link the
// plans pages. GUI thread.
#include <QtTest>

#include "CRecordTable.h"

// Where a time of day (seconds) lies on a table, in the table's coordinates.
inline int XOf(const CRecordTable* table, int seconds)
{
    const DayPeriods::BarGeometry g = table->Bar();
    return g.left + int(int64_t(seconds) * g.cells * g.CellWidth() / DayPeriods::kDaySeconds);
}

// The middle of a row (0 regular, 1 motion, 2 alarm) of a table, in its coordinates.
inline int RowY(const CRecordTable* table, int row)
{
    return CRecordTable::kTopBandPx + row * table->RowHeight() + table->RowHeight() / 2;
}

// Drags along a row from one time of day to another (past the right end draws to 24:00).
inline void Drag(CRecordTable* table, int from, int to, int row)
{
    const int y = RowY(table, row);
    QTest::mousePress(table, Qt::LeftButton, Qt::NoModifier, QPoint(XOf(table, from) + 2, y));
    QTest::mouseMove(table, QPoint(XOf(table, to) + 2, y));
    QTest::mouseRelease(table, Qt::LeftButton, Qt::NoModifier, QPoint(XOf(table, to) + 2, y));
}
