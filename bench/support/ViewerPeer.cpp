/*
 * Keeps one Stream per pane holding the pane, its sink and a scaler created on first use. Each
 * hook scales a frame on the calling thread with libswscale into a fresh RGB32 QImage of the
 * sink's target size and presents it. When Present returns true, the hook queues a call on the
 * pane's thread that clears the pending state and schedules a repaint.
 */
#include "ViewerPeer.h"

#include "VideoSink.h"

#include <QImage>
#include <QWidget>

extern "C" {
#include <libswscale/swscale.h>
}

namespace bench {

ViewerPeer::ViewerPeer(const std::vector<QWidget*>& panes)
{
    for (QWidget* pane : panes) {
        auto s = std::make_unique<Stream>();
        s->pane = pane;
        // A pane that is not a VideoSink leaves sink null, and show then ignores every frame for
        // it.
        s->sink = dynamic_cast<VideoSink*>(pane);
        m_streams.push_back(std::move(s));
    }
}

ViewerPeer::~ViewerPeer()
{
    for (const auto& s : m_streams)
        sws_freeContext(s->scale);
}

PictureHook ViewerPeer::hookFor(int i)
{
    Stream* s = m_streams.at(size_t(i)).get();
    return [s](const AVFrame* frame) { show(*s, frame); };
}

void ViewerPeer::show(Stream& s, const AVFrame* frame)
{
    if (!s.sink)
        return;
    const QSize target = s.sink->TargetSize();
    // The cached context is reused while the source and target parameters stay the same, and is
    // replaced when they change, such as a new target size.
    s.scale = sws_getCachedContext(s.scale, frame->width, frame->height, AVPixelFormat(frame->format),
                                   target.width(), target.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr,
                                   nullptr, nullptr);
    if (!s.scale)
        return;
    QImage image(target, QImage::Format_RGB32);
    uint8_t* dst[1] = {image.bits()};
    const int dstStrides[1] = {int(image.bytesPerLine())};
    sws_scale(s.scale, frame->data, frame->linesize, 0, frame->height, dst, dstStrides);
    if (s.sink->Present(image, frame->pts != AV_NOPTS_VALUE ? frame->pts : 0)) {
        VideoSink* sink = s.sink;
        QWidget* pane = s.pane;
        // The queued connection runs the lambda on the pane's own thread, so the widget is never
        // touched from the decode thread.
        QMetaObject::invokeMethod(
            pane,
            [sink, pane] {
                sink->ClearPending();
                pane->update();
            },
            Qt::QueuedConnection);
    }
}

} // namespace bench
