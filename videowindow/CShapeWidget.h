#pragma once
// The thumb of the playback time line: a widget shaped like its picture (the skin's
// "playback/PlaybackThumb.png") that the user drags sideways within a range. It reports each drag
// step and the release as its own top-left position; a plain click reports where it stands.
//
// GUI thread only.
#include "PaneronExport.h"

#include <QPixmap>
#include <QWidget>

class PANERON_EXPORT CShapeWidget : public QWidget {
    Q_OBJECT
public:
    explicit CShapeWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The thumb's centre may go from left to right; row is the y it is kept on by its owner.
    void SetDragRange(int left, int right, int row);
    bool IsPressed() const { return m_pressed; }

signals:
    void sig_btnRelease(int x, int y);
    void sig_btnMove(int x, int y);

public slots:
    void slot_moveThumb(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void DragTo();

    QPoint m_pressTopLeft;
    QPoint m_current;
    QPoint m_pressGlobal;
    QPoint m_nowGlobal;
    int m_rangeLeft = 0, m_rangeRight = 0, m_row = 0;
    QPixmap m_picture;
    bool m_pressed = false;
};
