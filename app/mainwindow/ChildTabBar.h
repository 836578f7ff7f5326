#pragma once
// The tab bar of a secondary tab window (ChildTabWidget): see DragOutTabBar. A drag-out emits
// sigl_tabDrag, which the window relays to the main window; a bar left without tabs after a release
// hides its window. GUI thread only.
#include "DragOutTabBar.h"

class ChildTabBar : public DragOutTabBar {
    Q_OBJECT
public:
    // parent: the owning tab window.
    explicit ChildTabBar(QWidget* parent);

signals:
    // A tab was released outside the bar: its index and the global cursor position.
    void sigl_tabDrag(int index, QPoint point);

protected:
    void DragOut(int index, const QPoint& globalPos) override;
    void BarEmptied() override;
};
