/*
 * Keeps each entry's check state as a bool in Qt::UserRole and keeps its picture in step with it.
 * A press on the closed box's picture column toggles the current entry. A close request while the
 * cursor is over that column toggles the highlighted entry instead of closing the list.
 */
#include "CMultiComboBox.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QMouseEvent>

#include "CAppContext.h"

CMultiComboBox::CMultiComboBox(QWidget* parent) : QComboBox(parent) {}

QIcon CMultiComboBox::StateIcon(bool checked) const
{
    const QString& skin = CAppContext::GetInstance()->strSkinPath;
    return QIcon(skin +
                 (checked ? QStringLiteral("/Dialog/Checked.png") : QStringLiteral("/Dialog/Unchecked.png")));
}

void CMultiComboBox::addCheckItem(const QString& text, bool checked)
{
    // The third addItem argument is the entry's user data, so the state is stored under
    // Qt::UserRole.
    addItem(StateIcon(checked), text, checked);
}

void CMultiComboBox::toggleItem(int index)
{
    if (index < 0 || index >= count())
        return;
    const bool checked = !itemData(index, Qt::UserRole).toBool();
    setItemData(index, checked, Qt::UserRole);
    setItemIcon(index, StateIcon(checked));
}

bool CMultiComboBox::isItemChecked(int index) const
{
    return itemData(index, Qt::UserRole).toBool();
}

void CMultiComboBox::mousePressEvent(QMouseEvent* event)
{
    // Columns 0 to iconSize().width() count as the picture, so with a 16-pixel icon a press at x =
    // 10 toggles the entry.
    if (event->position().x() <= iconSize().width()) {
        toggleItem(currentIndex());
        return; // the list stays closed
    }
    QComboBox::mousePressEvent(event);
}

void CMultiComboBox::hidePopup()
{
    const int x = QCursor::pos().x() - mapToGlobal(QPoint(0, 0)).x();
    if (x >= 0 && x <= iconSize().width()) {
        toggleItem(view()->currentIndex().row());
        return; // the list stays open
    }
    QComboBox::hidePopup();
}
