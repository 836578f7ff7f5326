/*
 * Turns a left press, the drag and the release into one stroke of the DayPeriods tracker on a copy
 * of the subclass's day. The day is stored and repainted only when the tracker reports Applied,
 * and the refusal message is shown when it reports Refused. Between strokes, mouse moves only swap
 * the cursor between the skin's draw and erase pictures. A resize repaints, since Bar() follows
 * the width.
 */
#include "CDayBarWidget.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QMouseEvent>

#include "CAppContext.h"
#include "CInformation.h"
#include "CInitLanguage.h"

using namespace DayPeriods;

namespace {

// Loads a cursor picture from the skin folder with its hot spot at the picture's centre; a missing
// or unreadable picture gives the plain arrow.
QCursor SkinCursor(const char* name)
{
    const QPixmap picture(CAppContext::GetInstance()->strSkinPath + QLatin1String(name));
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(picture, picture.width() / 2, picture.height() / 2);
}

} // namespace

CDayBarWidget::CDayBarWidget(QWidget* parent) : QWidget(parent)
{
    // Mouse tracking delivers moves with no button held, which UpdateCursor needs to follow the
    // pointer between strokes.
    setMouseTracking(true);
}

QFont CDayBarWidget::BarFont()
{
    const QString family = QStringLiteral("微软雅黑");
    if (QFontDatabase::families().contains(family))
        return QFont(family);
    return QApplication::font();
}

bool CDayBarWidget::IsCellSet(int x) const
{
    // Without a day every cell counts as not set.
    return HasDay() && DayPeriods::IsCellSet(CurrentDay(), Bar(), x, StrokeMask());
}

void CDayBarWidget::ResetStroke()
{
    // A freshly constructed tracker replaces the old one, so a pressed stroke is dropped without
    // being applied.
    m_stroke = StrokeTracker();
}

void CDayBarWidget::Stroke(Step step, int x)
{
    // With no day the event is dropped and the tracker keeps whatever state it had.
    if (!HasDay())
        return;
    // A copy that the tracker edits; the subclass's own day changes only through StoreDay below.
    Day day = CurrentDay();
    const BarGeometry bar = Bar();
    const int mask = StrokeMask();
    StrokeResult result = StrokeResult::Ignored;
    switch (step) {
    case Step::Press:
        result = m_stroke.Press(day, bar, x, mask);
        break;
    case Step::Move:
        result = m_stroke.Move(day, bar, x, mask);
        break;
    case Step::Release:
        result = m_stroke.Release(day, bar, x, mask);
        break;
    }
    // Any other result neither stores nor repaints; a refusal runs the modal box before the
    // handler returns.
    if (result == StrokeResult::Applied) {
        StoreDay(day);
        update();
    } else if (result == StrokeResult::Refused) {
        CInformation box(this);
        box.setText(Translate(kRefusalKey));
        box.exec();
    }
}

void CDayBarWidget::UpdateCursor(int x)
{
    // The widget's own cursor is removed only if one was set, so the parent's cursor shows again.
    if (!HasDay() || !Bar().Usable()) {
        if (m_cursorSet)
            unsetCursor();
        m_cursorSet = false;
        return;
    }
    const bool erase = IsCellSet(x);
    // The cursor is reloaded only when its kind has to change, so moves over cells of the same
    // state do nothing.
    if (m_cursorSet && erase == m_eraseCursorShown)
        return;
    setCursor(erase ? SkinCursor("/RecordPlan/erase.ico") : SkinCursor("/RecordPlan/draw.png"));
    m_cursorSet = true;
    m_eraseCursorShown = erase;
}

void CDayBarWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Stroke(Step::Press, qRound(event->position().x()));
}

void CDayBarWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int x = qRound(event->position().x());
    // Moves extend a stroke only while the tracker is pressed; otherwise they only update the
    // cursor.
    if (m_stroke.Pressed())
        Stroke(Step::Move, x);
    else
        UpdateCursor(x);
}

void CDayBarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Stroke(Step::Release, qRound(event->position().x()));
}

void CDayBarWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}
