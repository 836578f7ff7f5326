/*
 * Relays a tab dragged out of the bar as sigl_tabDrag and hides the owning window once the bar is
 * empty.
 */
#include "ChildTabBar.h"

ChildTabBar::ChildTabBar(QWidget* parent)
    : DragOutTabBar(parent, QStringLiteral("QWidget{background-color:rgba(255,255,255,50%)};"))
{
}

void ChildTabBar::DragOut(int index, const QPoint& globalPos)
{
    emit sigl_tabDrag(index, globalPos);
}

void ChildTabBar::BarEmptied()
{
    if (parentWidget())
        parentWidget()->hide();
}
