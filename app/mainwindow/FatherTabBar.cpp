/*
 * Turns the shared tab bar's drag-out and emptied-bar events into the main window's two signals,
 * with a white preview style.
 */
#include "FatherTabBar.h"

FatherTabBar::FatherTabBar(QWidget* parent)
    : DragOutTabBar(parent,
                    QStringLiteral("QWidget{background-color:rgba(255,255,255,100%);border:0px none;} "
                                   "QLabel{border:0px none;}"))
{
}

void FatherTabBar::DragOut(int index, const QPoint& globalPos)
{
    emit sig_tabDrag(index, globalPos);
}

void FatherTabBar::BarEmptied()
{
    emit sig_tabcount0();
}
