/*
 * Implements the latest-frame slot: Present and WantsPicture serve the renderer, FrameToPaint the
 * paint, tied by flags under m_mutex. m_unpainted throttles a shown pane, m_waiting remembers a
 * refused picture until the next paint, and m_updatePending lets one Present per ClearPending
 * schedule a repaint.
 */
#include "VideoSink.h"

VideoSink::VideoSink() : m_link(std::make_shared<VideoSinkLink>())
{
    m_link->sink = this;
}

VideoSink::~VideoSink()
{
    // Taking the link's mutex makes the clear wait for a renderer using the sink at this moment.
    std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->sink = nullptr;
}

QSize VideoSink::TargetSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_size;
}

void VideoSink::SetTargetSize(const QSize& size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_size = size;
}

bool VideoSink::WantsPicture()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_shown && m_unpainted) {
        m_waiting = true;
        return false;
    }
    return true;
}

bool VideoSink::Present(const QImage& image, qint64 timeMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frame = image;
    m_frameTimeMs = timeMs;
    m_unpainted = true;
    ++m_presented;
    // Later Presents before ClearPending return false, so a burst schedules one repaint.
    const bool schedule = !m_updatePending;
    m_updatePending = true;
    return schedule;
}

void VideoSink::ClearPending()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_updatePending = false;
}

QImage VideoSink::Frame() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frame;
}

qint64 VideoSink::FrameTimeMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frameTimeMs;
}

QImage VideoSink::FrameToPaint()
{
    QImage frame;
    std::function<void()> ready;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        frame = m_frame;
        m_unpainted = false;
        if (m_waiting) {
            m_waiting = false;
            ready = m_ready;
        }
    }
    // Called outside the lock: std::mutex is not recursive, so a callback calling back into this
    // sink would deadlock.
    if (ready)
        ready();
    return frame;
}

void VideoSink::ClearFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frame = QImage();
    m_frameTimeMs = 0;
    // Also disarms the wait, so the next paint runs no ready callback.
    m_unpainted = false;
    m_waiting = false;
    ++m_clears;
}

quint64 VideoSink::ClearCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clears;
}

void VideoSink::SetShown(bool shown)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shown = shown;
}

void VideoSink::SetReadyCallback(std::function<void()> ready)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ready = std::move(ready);
}

quint64 VideoSink::PresentCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_presented;
}
