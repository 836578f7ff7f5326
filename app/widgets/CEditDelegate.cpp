/*
 * Paints an edit button at the right end of each cell over the normal item painting, and turns
 * mouse events into click and edit signals. editorEvent records the last pointer position and
 * whether it lies over the cell or the button. paint is const and only reads that state to pick
 * hover and pressed looks. It draws through the style of a hidden push button dressed with the
 * skin's Edit.png. One state serves every cell the delegate paints.
 */
#include "CEditDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QToolTip>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "StartupSteps.h"

namespace {

// The hit area is inset 2 pixels at the top left and 3 at the bottom right; for example a 100x20
// cell at 0,0 gives 95x15 at 2,2.
QRect EventCellRect(const QRect& r)
{
    return QRect(r.left() + 2, r.top() + 2, r.width() - 5, r.height() - 5);
}

// A 1-pixel inset on every side, used by paint's hover test.
QRect PaintCellRect(const QRect& r)
{
    return QRect(r.left() + 1, r.top() + 1, r.width() - 2, r.height() - 2);
}

} // namespace

CEditDelegate::CEditDelegate(QObject* parent) : QStyledItemDelegate(parent), m_button(new QPushButton)
{
    m_button->resize(kButtonWidth, kButtonHeight);
    m_button->setStyleSheet(ApplySkinPath(
        QStringLiteral("QPushButton {border-width: 0;background-color: transparent;} \t"
                       "QPushButton:hover {border-image: url(.*?/User/Edit.png) 0 54 0 0;} \t"
                       "QPushButton:pressed {border-image: url(.*?/User/Edit.png) 0 18 0 36;} \t"
                       "QPushButton::disabled{border-image: url(.*?/User/Edit.png) 0 0 0 54;}"),
        CAppContext::GetInstance()->strSkinPath));
}

CEditDelegate::~CEditDelegate()
{
    // The button has no parent, so the delegate deletes it.
    delete m_button;
}

QRect CEditDelegate::ButtonRect(const QRect& cell)
{
    // Right-aligned in the cell and centred vertically: its left edge is kButtonWidth in from the
    // cell's right, its top is half the spare height down.
    return QRect(cell.left() + cell.width() - kButtonWidth, cell.top() + (cell.height() - kButtonHeight) / 2,
                 kButtonWidth, kButtonHeight);
}

bool CEditDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                const QModelIndex&)
{
    // Both states reset on every event, so a release leaves m_pointerState at PointerNone and a
    // move clears any earlier click.
    m_pointerState = PointerNone;
    m_clickKind = ClickNone;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    m_lastPos = mouse->position().toPoint();
    if (EventCellRect(option.rect).contains(m_lastPos)) {
        if (type == QEvent::MouseButtonPress)
            m_pointerState = PressedCell;
        else if (type == QEvent::MouseButtonRelease)
            m_clickKind = ClickCell;
        else
            m_pointerState = OverCell;
    }
    // The button test runs after the cell test and wins where they overlap, so a release on the
    // button emits edit and not click.
    if (ButtonRect(option.rect).contains(m_lastPos)) {
        if (type == QEvent::MouseButtonPress) {
            m_pointerState = PressedButton;
        } else if (type == QEvent::MouseButtonRelease) {
            m_clickKind = ClickButton;
        } else {
            m_pointerState = OverButton;
            QToolTip::showText(mouse->globalPosition().toPoint(), Translate("MyCtrl.Edit"));
        }
    }
    if (m_clickKind == ClickCell)
        emit click();
    else if (m_clickKind == ClickButton)
        emit edit();
    // Always false, so the view handles the event as well.
    return false;
}

void CEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionButton button;
    button.rect = ButtonRect(option.rect);
    button.state = QStyle::State_Enabled;
    // The button shows its hover look while the pointer moves over the cell or while the row is
    // selected.
    if ((PaintCellRect(option.rect).contains(m_lastPos) && m_pointerState == OverCell) ||
        (option.state & QStyle::State_Selected))
        button.state |= QStyle::State_MouseOver;
    if (button.rect.contains(m_lastPos)) {
        if (m_pointerState == OverButton)
            button.state |= QStyle::State_MouseOver;
        else if (m_pointerState == PressedButton)
            button.state |= QStyle::State_Sunken;
    }
    // Passing m_button as the widget lets its style sheet pick the button's images.
    m_button->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_button);
}
