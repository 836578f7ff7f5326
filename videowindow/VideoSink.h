#pragma once
// What a pane offers the video renderer (QImageRender): the size to scale pictures to, and a
// latest-frame slot. A pane widget that shows video inherits VideoSink beside QWidget; the renderer
// finds it with dynamic_cast on the pane's QWidget*.
//
// The renderer (decoder thread, or the GUI thread's paused repaint) converts each picture into a new
// QImage owned by that picture and hands it to Present; the slot keeps only the newest, so a slow GUI
// never builds a backlog, and painting only ever reads an image nobody writes any more (QImage is
// implicitly shared and the renderer never touches an image after Present).
//
// A shown pane takes a new picture only once it has painted the one it holds: the renderer asks
// WantsPicture first and, on false, keeps the picture unconverted (a newer one may replace it before
// the paint); the paint that frees the slot then runs the ready callback, so the renderer can convert
// what waits when no newer picture comes. A pane that is not shown paints nothing and takes every
// picture, so that it holds the newest when it is shown or read.
//
// Threads: every member may be called from any thread; m_mutex guards every field. The pane calls
// SetTargetSize from its resizeEvent (GUI thread), SetShown from its show and hide events, and
// FrameToPaint from its paintEvent. A renderer holds the sink through its link (VideoSinkLink), which
// outlives the sink: the sink's destructor clears the link under the link's mutex, so a picture drawn
// while its pane is deleted is dropped, never written into freed memory. A pane widget inherits QWidget
// first, so the link is cleared while the widget still stands.
#include "PaneronExport.h"

#include <QImage>
#include <QSize>
#include <functional>
#include <memory>
#include <mutex>

class VideoSink;

// A renderer's hold on a sink: sink is null once the sink is gone. Lock mutex around every use.
struct VideoSinkLink {
    std::mutex mutex;
    VideoSink* sink = nullptr;
};

class PANERON_EXPORT VideoSink {
public:
    VideoSink();
    virtual ~VideoSink();
    VideoSink(const VideoSink&) = delete;
    VideoSink& operator=(const VideoSink&) = delete;

    // The link a renderer keeps instead of a pointer to the sink.
    std::shared_ptr<VideoSinkLink> Link() const { return m_link; }

    // The size pictures are scaled to (the pane's size); empty until the pane set one.
    QSize TargetSize() const;
    void SetTargetSize(const QSize& size);

    // Whether a picture presented now would be painted before a newer one replaces it: false while the
    // pane is shown and has not painted the frame it holds. A false answer also arms the ready callback
    // for the paint that frees the slot.
    bool WantsPicture();
    // Keeps image, the picture of stream time timeMs (ms, 0 when unknown), as the latest frame. True when
    // no repaint is scheduled yet: the caller schedules one (QImageRender posts a queued call that runs
    // ClearPending and the pane's update()).
    bool Present(const QImage& image, qint64 timeMs = 0);
    // Allows the next Present to schedule a repaint again.
    void ClearPending();

    // The latest frame (kept after painting, so the last picture stays); null before the first.
    QImage Frame() const;
    // The stream time Present was given with the latest frame.
    qint64 FrameTimeMs() const;
    // The latest frame, for the pane's paint: it counts as painted from now on. When a picture waits for
    // that (WantsPicture answered false), the ready callback runs before this returns, on the calling
    // (GUI) thread, outside the sink's lock.
    QImage FrameToPaint();
    // Drops the latest frame (the pane was reset: its stream is gone, the last picture must not stay).
    void ClearFrame();
    // How many times ClearFrame ran: a picture painted under another count than the last painted one is
    // the first of a new stream.
    quint64 ClearCount() const;
    // How many images Present has been given (the benchmarks count rendered pictures with it).
    quint64 PresentCount() const;

    // Whether the pane is shown; a pane starts hidden. GUI thread.
    void SetShown(bool shown);
    // The renderer's callback for a freed slot (see FrameToPaint); an empty function removes it.
    void SetReadyCallback(std::function<void()> ready);

private:
    const std::shared_ptr<VideoSinkLink> m_link;
    mutable std::mutex m_mutex;
    QSize m_size;
    QImage m_frame;
    qint64 m_frameTimeMs = 0;
    bool m_updatePending = false;
    quint64 m_presented = 0;
    quint64 m_clears = 0;
    bool m_shown = false;
    bool m_unpainted = false; // m_frame has not been painted yet
    bool m_waiting = false;   // WantsPicture answered false since the last paint
    std::function<void()> m_ready;
};
