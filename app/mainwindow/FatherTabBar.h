#pragma once
// The tab bar of the main window: see DragOutTabBar. A drag-out emits sig_tabDrag (the frame connects
// it to its sloself_tabDrag); a bar left without tabs after a release emits sig_tabcount0 (connected
// to slo_tabcount0, which adds a home tab). The frame installs it with setTabBar and calls
// SetVisibleTabCount from its tab refresh. GUI thread only.
#include "DragOutTabBar.h"

class FatherTabBar : public DragOutTabBar {
    Q_OBJECT
public:
    // parent: the main window.
    explicit FatherTabBar(QWidget* parent);

signals:
    void sig_tabDrag(int index, QPoint point);
    void sig_tabcount0();

protected:
    void DragOut(int index, const QPoint& globalPos) override;
    void BarEmptied() override;
};
