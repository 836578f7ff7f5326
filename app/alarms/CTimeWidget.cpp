#include "CTimeWidget.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>

#include "CAppContext.h"
#include "CInformation.h"
#include "CInitLanguage.h"

using namespace DayPeriods;

namespace {

QString SkinFile(const char* name)
{
    return CAppContext::GetInstance()->strSkinPath + QLatin1String(name);
}

// The family the bar's texts ask for, or the application's font where it is not installed.
QFont BarFont()
{
    const QString family = QStringLiteral("微软雅黑");
    if (QFontDatabase::families().contains(family))
        return QFont(family);
    return QApplication::font();
}

QCursor SkinCursor(const char* name)
{
    const QPixmap picture(SkinFile(name));
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(picture, picture.width() / 2, picture.height() / 2);
}

} // namespace

CTimeWidget::CTimeWidget(QWidget* parent) : QWidget(parent), m_fill(SkinFile("/Playback/color_green.png"))
{
    setMouseTracking(true);
}

void CTimeWidget::SetPeriods(DefencePeriod (*periods)[DefenceWeek::kPeriods])
{
    m_periods = periods;
    m_stroke = StrokeTracker();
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
    if (DayPeriods::MergePeriods(day))
        ToDefence(day, *m_periods);
}

BarGeometry CTimeWidget::Bar() const
{
    return ArmingBar(width());
}

bool CTimeWidget::IsCellSet(int x) const
{
    return m_periods && DayPeriods::IsCellSet(FromDefence(*m_periods), Bar(), x, kArmedMask);
}

void CTimeWidget::Stroke(Step step, int x)
{
    if (!m_periods)
        return;
    Day day = FromDefence(*m_periods);
    const BarGeometry bar = Bar();
    StrokeResult result = StrokeResult::Ignored;
    switch (step) {
    case Step::Press:
        result = m_stroke.Press(day, bar, x, kArmedMask);
        break;
    case Step::Move:
        result = m_stroke.Move(day, bar, x, kArmedMask);
        break;
    case Step::Release:
        result = m_stroke.Release(day, bar, x, kArmedMask);
        break;
    }
    if (result == StrokeResult::Applied) {
        ToDefence(day, *m_periods);
        update();
    } else if (result == StrokeResult::Refused) {
        CInformation box(this);
        box.setText(Translate(kRefusalKey));
        box.exec();
    }
}

void CTimeWidget::UpdateCursor(int x)
{
    if (!m_periods || !Bar().Usable()) {
        if (m_cursorSet)
            unsetCursor();
        m_cursorSet = false;
        return;
    }
    const bool erase = IsCellSet(x);
    if (m_cursorSet && erase == m_eraseCursorShown)
        return;
    setCursor(erase ? SkinCursor("/RecordPlan/erase.ico") : SkinCursor("/RecordPlan/draw.png"));
    m_cursorSet = true;
    m_eraseCursorShown = erase;
}

void CTimeWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Stroke(Step::Press, qRound(event->position().x()));
}

void CTimeWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int x = qRound(event->position().x());
    if (m_stroke.Pressed())
        Stroke(Step::Move, x);
    else
        UpdateCursor(x);
}

void CTimeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Stroke(Step::Release, qRound(event->position().x()));
}

void CTimeWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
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
        top = kScaleHeightPx + (h - kScaleHeightPx + 1) / 2;
        barHeight = (h - kScaleHeightPx) / 2;
    }
    const bool dark = CAppContext::GetInstance()->nSkinType == 1;

    QPainter p(this);
    p.setFont(BarFont());
    if (m_showScale && cw > 0) {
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
