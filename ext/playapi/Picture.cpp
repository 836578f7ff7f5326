#include "Picture.h"

#include <cstring>

namespace playapi {

bool Picture::packedI420(const AVFrame* frame)
{
    const auto fmt = static_cast<AVPixelFormat>(frame->format);
    if (fmt != AV_PIX_FMT_YUV420P && fmt != AV_PIX_FMT_YUVJ420P)
        return false;
    const int w = frame->width;
    const int h = frame->height;
    if (w <= 0 || h <= 0 || (w | h) & 1 || !frame->buf[0] || frame->buf[1])
        return false;
    const size_t luma = static_cast<size_t>(w) * h;
    const uint8_t* begin = frame->buf[0]->data;
    const uint8_t* end = begin + frame->buf[0]->size;
    return frame->linesize[0] == w && frame->linesize[1] == w / 2 && frame->linesize[2] == w / 2 &&
           frame->data[1] == frame->data[0] + luma && frame->data[2] == frame->data[1] + luma / 4 &&
           frame->data[0] >= begin && frame->data[0] <= end &&
           static_cast<size_t>(end - frame->data[0]) >= luma * 3 / 2;
}

PicturePtr PicturePool::take(int width, int height)
{
    const size_t bytes = Picture::sizeOf(width, height);
    PicturePtr picture;
    for (PicturePtr& p : m_pool) {
        if (p.use_count() == 1) {
            picture = p;
            break;
        }
    }
    if (!picture) {
        picture = std::make_shared<Picture>();
        if (m_pool.size() < kMaxPooled)
            m_pool.push_back(picture);
    }
    Picture& p = *picture;
    if (p.m_capacity < bytes) {
        p.m_bytes.reset();
        p.m_bytes = std::unique_ptr<uint8_t, CachedBytesDeleter>(BufferCache::instance().take(bytes),
                                                                 CachedBytesDeleter{bytes});
        if (!p.m_bytes) {
            p.m_capacity = 0;
            return nullptr;
        }
        p.m_capacity = bytes;
    }
    p.m_data = p.m_bytes.get();
    p.width = width;
    p.height = height;
    return picture;
}

PicturePtr PicturePool::copyOf(const Picture& picture)
{
    PicturePtr copy = take(picture.width, picture.height);
    if (!copy)
        return nullptr;
    std::memcpy(copy->m_data, picture.data(), picture.size());
    copy->timeMs = picture.timeMs;
    copy->absoluteTime = picture.absoluteTime;
    return copy;
}

PicturePtr PicturePool::handOver(AVFrame* frame)
{
    auto p = std::make_shared<Picture>();
    p->m_frame.reset(av_frame_alloc());
    if (!p->m_frame)
        return nullptr;
    av_frame_move_ref(p->m_frame.get(), frame);
    p->m_data = p->m_frame->data[0];
    p->width = p->m_frame->width;
    p->height = p->m_frame->height;
    return p;
}

} // namespace playapi
