#pragma once
// A label-like pane for the video tests: paints the latest frame of its VideoSink slot, counts its
// paints, and relays the decode channel's picture size as its own sig_VideoResize.
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <atomic>

#include "VideoSink.h"

class TestPane : public QWidget, public VideoSink {
    Q_OBJECT
public:
    explicit TestPane(QSize size = QSize(320, 180))
    {
        resize(size);
        SetTargetSize(size);
    }
    int paints = 0;

signals:
    void sig_VideoResize(int width, int height);

protected:
    void resizeEvent(QResizeEvent*) override { SetTargetSize(size()); }
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        const QImage frame = Frame();
        if (!frame.isNull())
            painter.drawImage(rect(), frame);
    }
};
