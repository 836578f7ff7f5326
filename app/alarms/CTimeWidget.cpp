/*
 * Paints one day's armed periods as a horizontal bar over a DefencePeriod array the widget points
 * to but does not own. SetPeriods keeps that pointer, merges the day's spans and writes them back
 * before repainting. CurrentDay and StoreDay read and write the same array through FromDefence and
 * ToDefence. Painting draws an optional hour scale, fills each period, then outlines the bar.
 */
#include "CTimeWidget.h"

#include <QPainter>

#include "CAppContext.h"

using namespace DayPeriods;

CTimeWidget::CTimeWidget(QWidget* parent)
    : CDayBarWidget(parent),
      m_fill(CAppContext::GetInstance()->strSkinPath + QStringLiteral("/Playback/color_green.png"))
{
}

void CTimeWidget::SetPeriods(DefencePeriod (*periods)[DefenceWeek::kPeriods])
{
    m_periods = periods;
    ResetStroke();
    MergePeriods();
    update();
}

void CTimeWidget::SetShowScale(bool show)
{
    m_showScale = show;
    update();
}

void CTimeWidget::MergePeriods()
{
    if (!m_periods)
        return;
    Day day = FromDefence(*m_periods);
    // The array is rewritten only when the merge reports a change.
    if (DayPeriods::MergePeriods(day))
        ToDefence(day, *m_periods);
}

BarGeometry CTimeWidget::Bar() const
{
    return ArmingBar(width());
}

Day CTimeWidget::CurrentDay() const
{
    return FromDefence(*m_periods);
}

void CTimeWidget::StoreDay(const Day& day)
{
    ToDefence(day, *m_periods);
}

void CTimeWidget::paintEvent(QPaintEvent*)
{
    if (!m_periods)
        return;
    const BarGeometry bar = Bar();
    const int cw = bar.CellWidth();
    const int h = height();
    int top = 0;
    int barHeight = h;
    if (m_showScale) {
        // The bar takes the lower half of what the scale leaves: with a height of 60 and a
        // 20-pixel scale, top is 20 + 41/2 = 40 and barHeight is 20.
        top = kScaleHeightPx + (h - kScaleHeightPx + 1) / 2;
        barHeight = (h - kScaleHeightPx) / 2;
    }
    const bool dark = CAppContext::GetInstance()->nSkinType == 1;

    QPainter p(this);
    p.setFont(BarFont());
    if (m_showScale && cw > 0) {
        // 49 ticks two cells apart: even ones are hours with a long tick and a label, odd ones
        // half hours.
        for (int i = 0; i <= 48; ++i) {
            const int x = bar.left + i * 2 * cw;
            p.setPen(Qt::black);
            p.drawLine(x, top - (i % 2 == 0 ? 10 : 5), x, top);
            if (i % 2 == 0) {
                p.setPen(dark ? Qt::white : Qt::black);
                p.drawText(QRect(x - 10, 0, 20, top - 10), Qt::AlignCenter, QString::number(i / 2));
            }
        }
    }
    const Day day = FromDefence(*m_periods);
    for (const Span& period : day) {
        int x = 0, w = 0;
        if (!PixelSpan(period, bar, &x, &w))
            continue;
        const QRect target(x, top, w, barHeight);
        // A skin image that failed to load falls back to a flat green.
        if (m_fill.isNull())
            p.fillRect(target, QColor(0x3e, 0xcf, 0x5a));
        else
            p.drawPixmap(target, m_fill);
    }
    if (cw <= 0)
        return;
    p.setPen(dark ? QColor(157, 156, 155) : QColor(57, 56, 55));
    const int right = bar.BarEnd();
    p.drawLine(bar.left, top, right, top);
    p.drawLine(bar.left, top + barHeight - 1, right, top + barHeight - 1);
    for (int hour = 0; hour <= 24; ++hour) {
        const int x = bar.left + hour * 4 * cw;
        p.drawLine(x, top, x, top + barHeight);
    }
}
