/*
 * A horizontal QSlider sits inside a widget that paints a tick scale above it. Each paint also
 * places the slider so that its ends line up with the first and last tick. setRange keeps the
 * bounds for the end labels, and setScale asks for a repaint so the new scale takes effect.
 */
#include "CLinSliderWidget.h"

#include <QPainter>
#include <QSlider>
#include <algorithm>

namespace {
constexpr int kMargin = 16; // the scale's ends, inset so their labels fit
constexpr int kEndTick = 10;
constexpr int kLabelHeight = 14;
} // namespace

CLinSliderWidget::CLinSliderWidget(QWidget* parent) : QWidget(parent)
{
    m_slider = new QSlider(Qt::Horizontal, this);
    connect(m_slider, &QSlider::sliderReleased, this, &CLinSliderWidget::sliderReleased);
    connect(m_slider, &QSlider::sliderPressed, this, &CLinSliderWidget::sliderPressed);
}

int CLinSliderWidget::value() const
{
    return m_slider->value();
}

void CLinSliderWidget::setValue(int value)
{
    m_slider->setValue(value);
}

void CLinSliderWidget::setRange(int min, int max)
{
    m_min = min;
    m_max = max;
    m_slider->setRange(min, max);
}

void CLinSliderWidget::setScale(bool shown, int intervals)
{
    m_scaleShown = shown;
    m_intervals = intervals;
    update();
}

void CLinSliderWidget::paintEvent(QPaintEvent*)
{
    const int w = width(), h = height();
    // The base line, low enough for the end labels to stand whole above their ticks.
    const int y = std::max(h / 2 - 10, kLabelHeight + kEndTick);
    int right = w - kMargin;
    if (m_scaleShown && m_intervals > 0) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        // The steps are whole pixels, so the last tick can fall short of w - kMargin: a width of
        // 437 with 20 intervals gives a step of 20 and a last tick at 416.
        const int step = (w - 2 * kMargin) / m_intervals;
        const int valueStep = (m_max - m_min) / m_intervals;
        int x = kMargin;
        for (int i = 0; i <= m_intervals; ++i) {
            x = i * step + kMargin;
            const bool end = i == 0 || i == m_intervals;
            painter.drawLine(x, y - (end ? kEndTick : 5), x, y);
            if (end)
                painter.drawText(QRect(x - 18, y - kEndTick - kLabelHeight, 35, kLabelHeight),
                                 Qt::AlignCenter, QStringLiteral("%1").arg(i * valueStep));
        }
        // The slider then ends at the last tick rather than at w - kMargin.
        right = x;
        painter.drawLine(kMargin, y, right, y);
    }
    // Without a scale the slider spans w - 2 * kMargin at the same height.
    m_slider->setGeometry(kMargin, y, right - kMargin, m_slider->height());
}
