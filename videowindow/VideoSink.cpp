#include "VideoSink.h"

VideoSink::VideoSink() : m_link(std::make_shared<VideoSinkLink>())
{
    m_link->sink = this;
}

VideoSink::~VideoSink()
{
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

bool VideoSink::Present(const QImage& image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frame = image;
    ++m_presented;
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

void VideoSink::ClearFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frame = QImage();
}

quint64 VideoSink::PresentCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_presented;
}
