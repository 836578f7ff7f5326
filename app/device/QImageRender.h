#pragma once
// The video renderer of one window: converts a decoded I420 picture to the pane's size into a new
// QImage, draws the window's overlays on it (the draw callback, then the green drawing rectangle), and
// leaves it in the pane's latest-frame slot (VideoSink) with one coalesced update() of the pane. Its
// owner asks PaneWantsPicture before each picture and keeps the ones a shown pane is not ready for
// (see VideoSink.h), so no picture is converted that a newer one replaces before its paint.
//
// The conversion scales in I420 first into a buffer of the pane's size, then converts that to RGB
// without scaling (scaling straight into RGB has no vector code and costs about half as much again).
// The scaler is picked per picture and pane size (ChooseScaler): where both sides shrink by a whole
// factor, libyuv's box filter (an exact average of each block, so free of aliasing), about four times
// cheaper than libswscale at 1080p into a quarter-size pane; elsewhere libswscale's area averaging
// (libyuv's box turns bilinear on fractional or small factors and aliases). On processors whose vector
// gathers are slow, libswscale is kept off its gather-based horizontal scaler, which gives the same
// bytes at about half the cost there. The same-size step to RGB is libyuv's I420ToARGB (BT.601, video
// range, as libswscale's) on every path: libswscale leaves its vector code at odd widths and costs up to
// twenty times as much there (0.96 ms against 0.05 ms at 559x313).
// The images' pixel buffers come from a PaneImagePool, so a buffer is reused once no image holds it.
//
// Created, initialised and deleted by the window's frame store (CWndInfo) on the GUI thread. Draw runs
// on the decoder thread of the window's channel and, for a paused window or a picture that waited, on
// the GUI thread; the store calls every member under its own mutex. The pane is reached through its
// sink's link, under the link's lock: a pane deleted while its channel still decodes gets no more
// pictures (Draw answers -1).
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

class PaneImagePool;
class QImage;
class QPainter;
class QWidget;
class VideoSink;
struct VideoSinkLink;
struct SwsContext;

// Draws on a picture after scaling, in pane coordinates; called on the thread that draws.
using VideoDrawCallback = void (*)(QPainter* painter, void* user);

class QImageRender {
public:
    // How a picture of one size reaches a pane of another.
    enum class Scaler {
        None,      // same size: conversion only
        LibyuvBox, // both sides shrink by a whole factor of at least 2
        SwsArea,   // any other size
    };
    static Scaler ChooseScaler(QSize source, QSize target);

    QImageRender() = default;
    ~QImageRender();
    QImageRender(const QImageRender&) = delete;
    QImageRender& operator=(const QImageRender&) = delete;

    // GUI thread. Keeps the pane; 0 when it is a VideoSink, -1 otherwise (nothing is drawn then). A pane
    // that has not set a target size yet gets its current size. ready, when given: what the pane calls
    // (GUI thread) when it has painted its picture while another waited (PaneWantsPicture answered
    // false); it is removed when the renderer goes.
    int Init(QWidget* pane, std::function<void()> ready = {});

    // Whether the pane would paint a picture drawn now before a newer one replaces it (VideoSink::
    // WantsPicture); false also when the pane is gone.
    bool PaneWantsPicture() const;

    // Converts the picture (the Y, U and V planes of an I420 picture of width x height, each row of a
    // plane strides[i] bytes after the one above; read during the call only), or the part of it that
    // zoom selects (picture pixels; null: the whole picture), to the pane's size; timeMs is the
    // picture's stream time, handed to the pane with it. 0 when a new image reached the pane; -1 when
    // nothing was drawn (no sink, a bad size, the conversion or the image allocation failed: the pane
    // keeps its previous picture).
    int Draw(const unsigned char* const planes[3], const int strides[3], int width, int height,
             const QRect* zoom, qint64 timeMs = 0);

    // The green outline p1 -> (p1.x, p2.y) -> p2 -> (p2.x, p1.y) in pane coordinates while on.
    void SetDrawRect(bool on, int x1, int y1, int x2, int y2);
    // The drawing area: the pane's size (0 x 0 before the pane has one).
    void GetSize(int* width, int* height) const;
    void SetOption(VideoDrawCallback callback, void* user);

private:
    // Converts the source planes (I420 of size src) into image, scaling to the image's size.
    bool Convert(const uint8_t* const planes[3], const int strides[3], QSize src, QImage& image);

    struct FreeBytes {
        void operator()(uint8_t* p) const;
    };

    QWidget* m_pane = nullptr;
    std::shared_ptr<VideoSinkLink> m_link; // the pane's sink while it stands
    bool m_ready = false;                  // a ready callback was set on the sink
    // The pane's target size, or empty when the pane is gone or has none; false when it is gone.
    bool TargetSize(QSize* size) const;
    PaneImagePool* m_pool = nullptr;           // released, not deleted: the pane may hold images after us
    SwsContext* m_scale = nullptr;             // source I420 -> pane-sized I420
    std::unique_ptr<uint8_t, FreeBytes> m_yuv; // the pane-sized I420 picture
    QSize m_yuvSize;
    bool m_drawRect = false;
    QPoint m_p1, m_p2;
    VideoDrawCallback m_callback = nullptr;
    void* m_user = nullptr;
};
