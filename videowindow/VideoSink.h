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
// Threads: every member may be called from any thread; m_mutex guards every field. The pane calls
// SetTargetSize from its resizeEvent (GUI thread) and Frame from its paintEvent. A renderer holds the
// sink through its link (VideoSinkLink), which outlives the sink: the sink's destructor clears the link
// under the link's mutex, so a picture drawn while its pane is deleted is dropped, never written into
// freed memory. A pane widget inherits QWidget first, so the link is cleared while the widget still
// stands.
#include "PaneronExport.h"

#include <QImage>
#include <QSize>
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

    // Keeps image as the latest frame. True when no repaint is scheduled yet: the caller schedules one
    // (QImageRender posts a queued call that runs ClearPending and the pane's update()).
    bool Present(const QImage& image);
    // Allows the next Present to schedule a repaint again.
    void ClearPending();

    // The latest frame (kept after painting, so the last picture stays); null before the first.
    QImage Frame() const;
    // Drops the latest frame (the pane was reset: its stream is gone, the last picture must not stay).
    void ClearFrame();
    // How many images Present has been given (the benchmarks count rendered pictures with it).
    quint64 PresentCount() const;

private:
    const std::shared_ptr<VideoSinkLink> m_link;
    mutable std::mutex m_mutex;
    QSize m_size;
    QImage m_frame;
    bool m_updatePending = false;
    quint64 m_presented = 0;
};
