/*
 * Paints one day of the record plan and gives CDayBarWidget, which handles the mouse, the bar
 * geometry. Each row is filled with a skin picture, or with a fixed colour when the picture did
 * not load. The fill goes first on the legend at the left, then under each period whose type mask
 * has that row's bit.
 */
#include "CRecordTable.h"

#include <QPainter>
#include <algorithm>

#include "CAppContext.h"

using namespace DayPeriods;
using namespace RecordPlan;

namespace {

// Row order, top to bottom, and the fallback colours where a skin picture is missing.
constexpr int kRowMasks[3] = {kRegularMask, kMotionMask, kAlarmMask};
const char* const kRowPictures[3] = {"/RecordPlan/color_green.png", "/RecordPlan/color_yellow.png",
                                     "/RecordPlan/color_red.png"};
constexpr QRgb kRowColors[3] = {0xff3ecf5a, 0xffe6c619, 0xffe5484d};

} // namespace

CRecordTable::CRecordTable(QWidget* parent) : CDayBarWidget(parent)
{
    const QString skin = CAppContext::GetInstance()->strSkinPath;
    for (int r = 0; r < 3; ++r)
        m_fills[r] = QPixmap(skin + QLatin1String(kRowPictures[r]));
}

void CRecordTable::SetPeriods(const RecordDay& periods)
{
    m_periods = periods;
    ResetStroke();
    update();
}

void CRecordTable::SetShowScale(bool show)
{
    m_showScale = show;
    update();
}

BarGeometry CRecordTable::Bar() const
{
    return RecordBar(width());
}

int CRecordTable::RowHeight() const
{
    // Example: a height of 130 leaves 130 - 30 - 10 = 90, so three rows of 30. Any height below 43
    // gives 0 after the division.
    return std::max(0, (height() - kTopBandPx - kBottomPx) / 3);
}

void CRecordTable::paintEvent(QPaintEvent*)
{
    const BarGeometry bar = Bar();
    const int cw = bar.CellWidth();
    const int h = RowHeight();
    const int m = bar.left;
    const bool dark = CAppContext::GetInstance()->nSkinType == 1;
    QPainter p(this);
    p.setFont(BarFont());
    const auto fill = [&](int row, const QRect& target) {
        if (m_fills[row].isNull())
            p.fillRect(target, QColor::fromRgba(kRowColors[row]));
        else
            p.drawPixmap(target, m_fills[row]);
    };

    if (m_showScale && cw > 0) {
        // There are 49 ticks on the 48 cell edges. Even ticks are hour marks that start at y 20
        // and are labelled 0 to 24; odd ticks are half-hour marks that start at y 25.
        for (int i = 0; i <= 48; ++i) {
            const int x = m + i * cw;
            p.setPen(QColor(0, 0, 0, 255));
            p.drawLine(x, i % 2 == 0 ? 20 : 25, x, kTopBandPx);
            if (i % 2 == 0) {
                p.setPen(dark ? QColor(255, 255, 255, 255) : QColor(0, 0, 0, 255));
                p.drawText(QRect(x - 10, 0, 20, 20), Qt::AlignCenter, QString::number(i / 2));
            }
        }
    }
    for (int r = 0; r < 3; ++r)
        fill(r, QRect(0, kTopBandPx + r * h, m, h));
    for (const RecordPeriod& period : m_periods) {
        int x = 0, w = 0;
        // Periods for which PixelSpan finds no span are skipped.
        if (!PixelSpan(ToSpan(period), bar, &x, &w))
            continue;
        for (int r = 0; r < 3; ++r)
            if (period.typeMask & kRowMasks[r])
                fill(r, QRect(x, kTopBandPx + r * h, w, h));
    }
    // Without a cell width only the fills are drawn; the grid needs cells to place its lines.
    if (cw <= 0)
        return;
    p.setPen(dark ? QColor(157, 156, 155, 255) : QColor(57, 56, 55, 255));
    const int right = bar.BarEnd();
    // Four horizontal lines bound the three rows. The vertical lines fall every two cells, on the
    // 25 hour edges.
    for (int k = 0; k <= 3; ++k)
        p.drawLine(0, kTopBandPx + k * h, right, kTopBandPx + k * h);
    for (int l = 0; l <= 24; ++l) {
        const int x = m + 2 * l * cw;
        p.drawLine(x, kTopBandPx, x, kTopBandPx + 3 * h);
    }
}
