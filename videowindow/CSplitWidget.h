#pragma once
// The drawing area of the custom layout editor: a split layout as a grid of 1 to 8 rows and columns
// whose panes are bounded by green lines. A click on a grid line inside a pane draws a dividing line
// across the pane; a click on an inner line removes it with what depends on it. While the mouse
// moves, the line a click would draw shows dashed green and the lines it would remove show red.
// The rules live in SplitGridEditor; this widget paints them and turns mouse events into them.
//
// GUI thread only. The owner loads a grid with setGrid before showing the widget.
#include "PaneronExport.h"
#include "SplitGridEditor.h"

#include <QWidget>

class PANERON_EXPORT CSplitWidget : public QWidget {
    Q_OBJECT
public:
    explicit CSplitWidget(QWidget* parent = nullptr);

    // Replaces the grid and repaints; emits nothing.
    void setGrid(SplitGrid grid);
    // which 0 sets the rows, 1 the columns, to count (1 to 8); emits sig_update either way.
    void setGridSize(int which, int count);
    const SplitGrid& grid() const { return m_editor.grid(); }

signals:
    // Sent after every click and every setGridSize, whether or not a mark changes.
    void sig_update();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SplitGridEditor m_editor;
};
