#pragma once
// A video label for the video tests (a QMyLabel, as the panes are): paints the latest frame of its
// VideoSink slot, counts its paints, and relays the decode channel's picture size as its own
// sig_VideoResize. Shown, it takes a new picture only after painting the one it holds (VideoSink.h).
#include <QPaintEvent>
#include <QPainter>
#include <atomic>

#include "QMyLabel.h"

class TestPane : public QMyLabel {
    Q_OBJECT
public:
    explicit TestPane(QSize size = QSize(320, 180))
    {
        resize(size);
        SetTargetSize(size);
    }
    int paints = 0;
    int picturesPainted = 0; // paints of a picture no paint showed before (each picture is a new image)

protected:
    void resizeEvent(QResizeEvent*) override { SetTargetSize(size()); }
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        const QImage frame = FrameToPaint();
        if (!frame.isNull())
            painter.drawImage(rect(), frame);
        if (!frame.isNull() && frame.cacheKey() != m_paintedKey)
            ++picturesPainted;
        m_paintedKey = frame.cacheKey();
    }

private:
    qint64 m_paintedKey = 0;
};
