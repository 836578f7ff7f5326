#pragma once
// The pixel buffers of one renderer's pane images, recycled: a running stream does not allocate (and
// fault in) a new image buffer per picture.
//
// Take() wraps a free buffer in a QImage whose cleanup function gives the buffer back once the last
// copy of that image is gone, wherever that happens (the pane's slot replacing it on the decoder
// thread, the GUI thread dropping the copy it painted). A buffer is written again only after it came
// back, so painting never reads a buffer the renderer writes; the hand-back and the next Take() meet
// under m_mutex, which orders them for every thread (and for ThreadSanitizer).
//
// Lifetime: created with the renderer; Release() replaces the delete, since images may outlive the
// renderer (the pane keeps its last picture): the pool goes with the last buffer.
//
// Threads: Take() from the thread that draws (one at a time: the frame store serialises its renderer);
// the cleanup from any thread; m_mutex guards every field.

#include <QImage>
#include <QSize>

#include <cstddef>
#include <mutex>
#include <vector>

class PaneImagePool {
public:
    PaneImagePool() = default;
    PaneImagePool(const PaneImagePool&) = delete;
    PaneImagePool& operator=(const PaneImagePool&) = delete;

    // An RGB32 image of the size whose pixels are undefined; a null image when no buffer can be had.
    QImage Take(QSize size);
    // The owner is done: free buffers go now, buffers still in images when their image goes, and the pool
    // with the last of them. The pointer must not be used afterwards.
    void Release();

private:
    ~PaneImagePool() = default;
    struct Buffer;
    static void GiveBack(void* buffer);
    static void Free(Buffer* buffer);

    // Kept for reuse: the one the pane shows, the one being drawn, one a paint still holds.
    static constexpr size_t kMaxFree = 3;

    std::mutex m_mutex;
    QSize m_size;                // of the buffers handed out from now on
    std::vector<Buffer*> m_free; // all of m_size
    size_t m_out = 0;            // buffers in images
    bool m_released = false;
};
