/*
 * Builds pictures two ways: PicturePool::take and copyOf give pooled pictures with their own
 * tightly packed bytes from the BufferCache, while handOver wraps a decoder frame and points at
 * its planes without copying. packedI420 decides whether such a frame may still report itself
 * tight; planar420 is the caller's test before handOver.
 */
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
    // Odd sizes fail, and a second buffer means the planes are not in one block.
    if (w <= 0 || h <= 0 || (w | h) & 1 || !frame->buf[0] || frame->buf[1])
        return false;
    const size_t luma = static_cast<size_t>(w) * h;
    const uint8_t* begin = frame->buf[0]->data;
    const uint8_t* end = begin + frame->buf[0]->size;
    // For 640 x 480 the luma is 307200 bytes and each chroma plane 76800, so the buffer must hold
    // 460800 bytes from the Y start.
    return frame->linesize[0] == w && frame->linesize[1] == w / 2 && frame->linesize[2] == w / 2 &&
           frame->data[1] == frame->data[0] + luma && frame->data[2] == frame->data[1] + luma / 4 &&
           frame->data[0] >= begin && frame->data[0] <= end &&
           static_cast<size_t>(end - frame->data[0]) >= luma * 3 / 2;
}

bool Picture::planar420(const AVFrame* frame)
{
    const auto fmt = static_cast<AVPixelFormat>(frame->format);
    return (fmt == AV_PIX_FMT_YUV420P || fmt == AV_PIX_FMT_YUVJ420P) && frame->width >= 2 &&
           frame->height >= 2 && frame->buf[0] && frame->data[0] && frame->data[1] && frame->data[2] &&
           frame->linesize[0] > 0 && frame->linesize[1] > 0 && frame->linesize[2] > 0;
}

void Picture::setTight(uint8_t* data)
{
    const size_t luma = static_cast<size_t>(width) * height;
    m_plane[0] = data;
    m_plane[1] = data + luma;
    m_plane[2] = data + luma + luma / 4;
    m_stride[0] = width;
    m_stride[1] = m_stride[2] = width / 2;
    m_tight = true;
}

namespace {
void copyPlane(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width, int rows)
{
    if (dstStride == width && srcStride == width) { // both planes packed: one block
        std::memcpy(dst, src, static_cast<size_t>(width) * rows);
        return;
    }
    for (int r = 0; r < rows; ++r)
        std::memcpy(dst + static_cast<size_t>(r) * dstStride, src + static_cast<ptrdiff_t>(r) * srcStride,
                    width);
}
} // namespace

PicturePtr PicturePool::take(int width, int height)
{
    const size_t bytes = Picture::sizeOf(width, height);
    PicturePtr picture;
    for (PicturePtr& p : m_pool) {
        // A count of one means only the pool holds it, so no one reads it any more.
        if (p.use_count() == 1) {
            picture = p;
            break;
        }
    }
    if (!picture) {
        picture = std::make_shared<Picture>();
        // Past kMaxPooled, the picture is not kept and is freed once released.
        if (m_pool.size() < kMaxPooled)
            m_pool.push_back(picture);
    }
    Picture& p = *picture;
    // Buffers only grow: a smaller picture reuses the larger buffer. The old one is returned
    // before a new one is taken.
    if (p.m_capacity < bytes) {
        p.m_bytes.reset();
        p.m_bytes = std::unique_ptr<uint8_t, CachedBytesDeleter>(BufferCache::instance().take(bytes),
                                                                 CachedBytesDeleter{bytes});
        if (!p.m_bytes) {
            p.m_capacity = 0;
            // Capacity zero forces a fresh allocation on the next take of this picture.
            return nullptr;
        }
        p.m_capacity = bytes;
    }
    p.width = width;
    p.height = height;
    p.setTight(p.m_bytes.get());
    return picture;
}

PicturePtr PicturePool::copyOf(const Picture& picture)
{
    PicturePtr copy = take(picture.width, picture.height);
    if (!copy)
        return nullptr;
    const int w = picture.width, h = picture.height;
    // The copy's strides are the widths, so packed source rows copy as one block.
    copyPlane(copy->y(), w, picture.y(), picture.stride(0), w, h);
    copyPlane(copy->u(), w / 2, picture.u(), picture.stride(1), w / 2, h / 2);
    copyPlane(copy->v(), w / 2, picture.v(), picture.stride(2), w / 2, h / 2);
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
    // Judged before the move, which leaves the frame empty.
    const bool packed = Picture::packedI420(frame);
    av_frame_move_ref(p->m_frame.get(), frame);
    const AVFrame* f = p->m_frame.get();
    // Odd sizes are cut to even, dropping the last row or column.
    p->width = f->width & ~1;
    p->height = f->height & ~1;
    for (int i = 0; i < 3; ++i) {
        p->m_plane[i] = f->data[i];
        p->m_stride[i] = f->linesize[i];
    }
    p->m_tight = packed;
    return p;
}

} // namespace playapi
