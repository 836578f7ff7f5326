#include "QImageRender.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <mutex>

#include "PaneImagePool.h"
#include "VideoSink.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {
// Qt hands a queued call to the GUI thread through its own event queue, whose locks ThreadSanitizer
// cannot see. The decoder thread posts the repaint under this lock and the GUI thread takes it before
// it reads the call's captures, so the hand-over is visible to ThreadSanitizer too; both hold it only
// for the post, which costs nothing next to the picture's conversion.
std::mutex& RepaintPostMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Plane rows start on a cache line, which libswscale's vector code reads and writes fastest.
constexpr int kRowAlign = 64;

// AMD's Zen processors (families 17h, 19h and 1Ah) run vector gather instructions slower than the
// loads they stand for (libswscale's gather path costs 10-100 % more there, for the same bytes);
// FFmpeg flags only Intel's slow-gather models itself.
bool SlowGathers()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx))
        return false;
    const bool amd = ebx == 0x68747541 && edx == 0x69746e65 && ecx == 0x444d4163; // "AuthenticAMD"
    if (!amd || !__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    unsigned family = (eax >> 8) & 0xf;
    if (family == 0xf)
        family += (eax >> 20) & 0xff;
    return family == 0x17 || family == 0x19 || family == 0x1a;
#else
    return false;
#endif
}

// Keeps libswscale off its gather-based horizontal scaler where gathers are slow; the other scaler
// gives the same bytes. Process-wide (FFmpeg's CPU flags), taken before the first scaler is made.
void KeepScalerOffSlowGathers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const int flags = av_get_cpu_flags();
        if ((flags & AV_CPU_FLAG_AVX2) && !(flags & AV_CPU_FLAG_SLOW_GATHER) && SlowGathers())
            av_force_cpu_flags(flags | AV_CPU_FLAG_SLOW_GATHER);
    });
}
} // namespace

QImageRender::Scaler QImageRender::ChooseScaler(QSize source, QSize target)
{
    if (source == target)
        return Scaler::None;
    const bool wholeShrink = target.width() > 0 && target.height() > 0 &&
                             source.width() % target.width() == 0 && source.height() % target.height() == 0 &&
                             source.width() / target.width() >= 2 && source.height() / target.height() >= 2;
    return wholeShrink ? Scaler::LibyuvBox : Scaler::SwsArea;
}

void QImageRender::FreeBytes::operator()(uint8_t* p) const
{
    av_free(p);
}

QImageRender::~QImageRender()
{
    if (m_link && m_ready) {
        std::lock_guard<std::mutex> lock(m_link->mutex);
        if (m_link->sink)
            m_link->sink->SetReadyCallback({});
    }
    sws_freeContext(m_scale);
    if (m_pool)
        m_pool->Release();
}

int QImageRender::Init(QWidget* pane, std::function<void()> ready)
{
    m_pane = pane;
    auto* sink = dynamic_cast<VideoSink*>(pane);
    m_link = sink ? sink->Link() : nullptr;
    if (!sink)
        return -1;
    if (sink->TargetSize().isEmpty())
        sink->SetTargetSize(pane->size());
    m_ready = bool(ready);
    if (m_ready)
        sink->SetReadyCallback(std::move(ready));
    return 0;
}

bool QImageRender::PaneWantsPicture() const
{
    if (!m_link)
        return false;
    std::lock_guard<std::mutex> lock(m_link->mutex);
    return m_link->sink && m_link->sink->WantsPicture();
}

bool QImageRender::TargetSize(QSize* size) const
{
    *size = QSize();
    if (!m_link)
        return false;
    std::lock_guard<std::mutex> lock(m_link->mutex);
    if (!m_link->sink)
        return false;
    *size = m_link->sink->TargetSize();
    return true;
}

int QImageRender::Draw(const unsigned char* const planes[3], const int strides[3], int width, int height,
                       const QRect* zoom, qint64 timeMs)
{
    QSize target;
    if (!planes[0] || !planes[1] || !planes[2] || width <= 0 || height <= 0 || !TargetSize(&target))
        return -1;
    // The source: the whole picture, or the zoom rectangle clipped to it, on even coordinates so that
    // the chroma planes start on the same pixel.
    QRect src(0, 0, width, height);
    if (zoom) {
        QRect z = zoom->normalized().intersected(src);
        z.setLeft(z.left() & ~1);
        z.setTop(z.top() & ~1);
        if (z.width() >= 2 && z.height() >= 2)
            src = z;
    }
    if (target.isEmpty())
        target = QSize(width, height);

    if (!m_pool)
        m_pool = new PaneImagePool;
    QImage image = m_pool->Take(target);
    if (image.isNull())
        return -1;
    const uint8_t* const from[3] = {
        planes[0] + static_cast<ptrdiff_t>(src.top()) * strides[0] + src.left(),
        planes[1] + static_cast<ptrdiff_t>(src.top() / 2) * strides[1] + src.left() / 2,
        planes[2] + static_cast<ptrdiff_t>(src.top() / 2) * strides[2] + src.left() / 2};
    if (!Convert(from, strides, src.size(), image))
        return -1;

    if (m_callback || m_drawRect) {
        QPainter painter(&image);
        if (m_callback)
            m_callback(&painter, m_user);
        if (m_drawRect) {
            painter.setPen(QPen(QColor(0, 255, 0), 1));
            const QPoint corners[4] = {m_p1, QPoint(m_p1.x(), m_p2.y()), m_p2, QPoint(m_p2.x(), m_p1.y())};
            painter.drawPolygon(corners, 4);
        }
    }
    // Presented under the link's lock, so the pane cannot go between the check and the post (a
    // queued call to a deleted pane is dropped by Qt).
    std::lock_guard<std::mutex> linked(m_link->mutex);
    if (!m_link->sink)
        return -1;
    if (m_link->sink->Present(image, timeMs)) {
        VideoSink* sink = m_link->sink;
        QWidget* pane = m_pane;
        std::lock_guard<std::mutex> posting(RepaintPostMutex());
        QMetaObject::invokeMethod(
            pane,
            [sink, pane] {
                {
                    std::lock_guard<std::mutex> posted(RepaintPostMutex());
                }
                sink->ClearPending();
                pane->update();
            },
            Qt::QueuedConnection);
    }
    return 0;
}

bool QImageRender::Convert(const uint8_t* const planes[3], const int strides[3], QSize src, QImage& image)
{
    const QSize target = image.size();
    const Scaler scaler = ChooseScaler(src, target);
    const uint8_t* const* rgbFrom = planes;
    const int* rgbFromStrides = strides;
    uint8_t* yuv[4] = {};
    int yuvStrides[4] = {};
    if (scaler != Scaler::None) {
        yuvStrides[0] = FFALIGN(target.width(), kRowAlign);
        yuvStrides[1] = yuvStrides[2] = FFALIGN((target.width() + 1) / 2, kRowAlign);
        const int lumaBytes = yuvStrides[0] * target.height();
        const int chromaBytes = yuvStrides[1] * ((target.height() + 1) / 2);
        if (target != m_yuvSize) {
            m_yuv.reset(static_cast<uint8_t*>(av_malloc(size_t(lumaBytes) + 2 * size_t(chromaBytes))));
            m_yuvSize = m_yuv ? target : QSize();
            if (!m_yuv)
                return false;
        }
        yuv[0] = m_yuv.get();
        yuv[1] = yuv[0] + lumaBytes;
        yuv[2] = yuv[1] + chromaBytes;
        rgbFrom = yuv;
        rgbFromStrides = yuvStrides;
    }
    if (scaler == Scaler::LibyuvBox) {
        if (libyuv::I420Scale(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2],
                              src.width(), src.height(), yuv[0], yuvStrides[0], yuv[1], yuvStrides[1], yuv[2],
                              yuvStrides[2], target.width(), target.height(), libyuv::kFilterBox) != 0)
            return false;
    } else if (scaler == Scaler::SwsArea) {
        KeepScalerOffSlowGathers();
        m_scale =
            sws_getCachedContext(m_scale, src.width(), src.height(), AV_PIX_FMT_YUV420P, target.width(),
                                 target.height(), AV_PIX_FMT_YUV420P, SWS_AREA, nullptr, nullptr, nullptr);
        if (!m_scale ||
            sws_scale(m_scale, planes, strides, 0, src.height(), yuv, yuvStrides) != target.height())
            return false;
    }
    // libyuv's ARGB is B, G, R, A in memory: QImage's RGB32 on a little-endian machine. Its BT.601
    // video-range matrix is the one libswscale takes for YUV420P.
    return libyuv::I420ToARGB(rgbFrom[0], rgbFromStrides[0], rgbFrom[1], rgbFromStrides[1], rgbFrom[2],
                              rgbFromStrides[2], image.bits(), static_cast<int>(image.bytesPerLine()),
                              target.width(), target.height()) == 0;
}

void QImageRender::SetDrawRect(bool on, int x1, int y1, int x2, int y2)
{
    m_drawRect = on;
    m_p1 = QPoint(x1, y1);
    m_p2 = QPoint(x2, y2);
}

void QImageRender::GetSize(int* width, int* height) const
{
    QSize size;
    if (!TargetSize(&size) || !size.isValid())
        size = QSize(0, 0);
    if (width)
        *width = size.width();
    if (height)
        *height = size.height();
}

void QImageRender::SetOption(VideoDrawCallback callback, void* user)
{
    m_callback = callback;
    m_user = user;
}
