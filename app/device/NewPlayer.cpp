/*
 * Keeps one CWndInfo per decode window in NewPlayer's map and moves each decoded picture from the
 * decoder thread into that window's renderer. A decoder thread calls CheckFrameSize, then
 * InputFrame or InputPlanes. These look the store up, copy the picture into m_last when the window
 * keeps it, and then either draw it at once or mark it waiting until the pane paints. The pane's
 * paint calls PaneReady, which hands the store to the WaitingPictureDrawer; that drawer's thread
 * calls DrawWaiting. Add, remove, play, pause and draw-callback changes reach the store through
 * OnGuiThread. A paused store's Qt timer re-offers m_last on each tick.
 */
#include "NewPlayer.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimerEvent>
#include <climits>
#include <cstdint>
#include <libyuv/planar_functions.h>
#include <new>

namespace {
// A tightly packed I420 picture of the size as planes.
PlayApi_Planes TightPlanes(const unsigned char* buffer, int width, int height, qint64 timeMs = 0)
{
    // For 352 x 288 the luma plane is 101376 bytes, U starts at 101376, V at 126720, and the
    // picture ends at 152064 = 352 x 288 x 3 / 2.
    const size_t luma = static_cast<size_t>(width) * height;
    return PlayApi_Planes{{buffer, buffer + luma, buffer + luma + luma / 4},
                          {width, width / 2, width / 2},
                          width,
                          height,
                          timeMs};
}
} // namespace

// m_width and m_height are declared before m_last, so they already hold 352 x 288 here: a keeping
// window starts with a 152064-byte buffer, unused until m_hasLast is set.
CWndInfo::CWndInfo(DecodeWindowRef entry, WaitingPictureDrawer* drawer)
    : m_entry(std::move(entry)), m_drawer(drawer),
      m_last(m_entry->keepsLast ? static_cast<size_t>(m_width) * m_height * 3 / 2 : 0)
{
}

// The AddWindow deleter runs this through deleteLater, so it runs on the store's own thread, where
// killTimer is allowed.
CWndInfo::~CWndInfo()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    StopTimerLocked();
}

void CWndInfo::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The renderer is made once: a Start after Stop reuses it, with its drawing rectangle and
    // callback.
    if (!m_render) {
        auto render = std::make_unique<QImageRender>();
        // A pane that is no VideoSink shows nothing; the store still runs.
        render->Init(m_entry->pane, [this] { PaneReady(); });
        m_render = std::move(render);
    }
    m_state = Playing;
}

void CWndInfo::TogglePause()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == Playing) {
        m_state = Paused;
        if (!m_timerId)
            m_timerId = startTimer(kRepaintMs);
        // The newest picture, when it waits for the paint of an older one, is drawn now: nothing
        // replaces it while paused, and the pane's picture does not change after the pause.
        if (m_waiting && m_hasLast && m_render) {
            m_waiting = false;
            // DrawLocked, not OfferLocked: the picture is drawn even though the pane has not
            // finished its last paint.
            DrawLocked(TightPlanes(m_last.data(), m_width, m_height, m_lastTimeMs));
        }
    } else if (m_state == Paused) {
        StopTimerLocked();
        m_state = Playing;
    }
}

void CWndInfo::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state = Stopped;
    }
    // The state changes at once, so InputLocked drops pictures from now on. The timer can only be
    // killed on the store's thread, so that step is posted there.
    QMetaObject::invokeMethod(this, [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        StopTimerLocked();
    });
}

void CWndInfo::StopTimerLocked()
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
}

int CWndInfo::CheckFrameSize(int width, int height)
{
    // Non-positive sizes are refused before the lock. A stopped or paused store keeps its size and
    // buffer and still answers 0.
    if (width <= 0 || height <= 0)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state != Playing || (width == m_width && height == m_height))
        return 0;
    // A picture travels with an int length: a size whose picture cannot be described is refused.
    if (static_cast<int64_t>(width) * height * 3 / 2 > INT_MAX)
        return -1;
    // The new buffer is allocated before anything changes, so a failed allocation leaves the old
    // size, buffer and picture as they were. A window that does not keep its last picture gets an
    // empty buffer here; KeepLocked grows it once a picture has to wait.
    std::vector<unsigned char> buffer;
    if (m_entry->keepsLast) {
        try {
            buffer.resize(static_cast<size_t>(width) * height * 3 / 2);
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    // The old buffer goes with `buffer` when the function returns.
    m_last.swap(buffer);
    // The old picture has the old size: drawing it with the new geometry would read outside it, so
    // it is forgotten along with any waiting flag.
    m_hasLast = false;
    m_waiting = false;
    m_width = width;
    m_height = height;
    return 0;
}

int CWndInfo::InputFrame(const unsigned char* buffer, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checked before the length: a store that has not been started answers 1 whatever it is given.
    if (!m_render)
        return 1;
    // At the default 352 x 288, only a length of exactly 152064 is accepted.
    const size_t bytes = static_cast<size_t>(m_width) * m_height * 3 / 2;
    if (!buffer || length < 0 || static_cast<size_t>(length) != bytes)
        return -1;
    return InputLocked(TightPlanes(buffer, m_width, m_height));
}

int CWndInfo::InputPlanes(const PlayApi_Planes& picture)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_render)
        return 1;
    // At width 352, the luma stride must be at least 352 and each chroma stride at least 176.
    // Wider strides, such as padded decoder rows, are allowed.
    if (picture.width != m_width || picture.height != m_height || !picture.data[0] || !picture.data[1] ||
        !picture.data[2] || picture.stride[0] < m_width || picture.stride[1] < m_width / 2 ||
        picture.stride[2] < m_width / 2)
        return -1;
    return InputLocked(picture);
}

int CWndInfo::InputLocked(const PlayApi_Planes& picture)
{
    // Only Stopped drops pictures; a paused store still keeps and offers every picture it gets.
    if (m_state == Stopped)
        return 0;
    // The copy comes first, so OfferLocked is told the picture is in m_last already and does not
    // copy it a second time.
    const bool kept = m_entry->keepsLast && KeepLocked(picture);
    OfferLocked(picture, kept);
    return 0;
}

bool CWndInfo::KeepLocked(const PlayApi_Planes& picture)
{
    const size_t bytes = static_cast<size_t>(m_width) * m_height * 3 / 2;
    // m_last can be empty here, for a window that does not keep its picture or after
    // CheckFrameSize. On allocation failure the picture is lost and neither flag may point at the
    // cleared buffer.
    if (m_last.size() != bytes) {
        try {
            m_last.resize(bytes);
        } catch (const std::bad_alloc&) {
            m_last.clear();
            m_hasLast = m_waiting = false;
            return false;
        }
    }
    uint8_t* y = m_last.data();
    // The tight layout that TightPlanes reads back: for 352 x 288, U starts at 101376 and V at
    // 101376 + 176 x 144 = 126720.
    uint8_t* u = y + static_cast<size_t>(m_width) * m_height;
    uint8_t* v = u + static_cast<size_t>(m_width / 2) * (m_height / 2);
    // I420Copy walks each source plane by its own stride and writes rows at the tight widths, so
    // padded input comes out packed.
    libyuv::I420Copy(picture.data[0], picture.stride[0], picture.data[1], picture.stride[1], picture.data[2],
                     picture.stride[2], y, m_width, u, m_width / 2, v, m_width / 2, m_width, m_height);
    m_hasLast = true;
    m_lastTimeMs = picture.timeMs;
    return true;
}

void CWndInfo::OfferLocked(const PlayApi_Planes& picture, bool inLast)
{
    if (!m_render->PaneWantsPicture()) {
        // Converted now, it would be replaced before its paint: it waits, unconverted, for the pane's
        // paint, and the decoder's next picture replaces it.
        if (inLast || KeepLocked(picture))
            m_waiting = true;
        return;
    }
    // A picture drawn now supersedes the one in m_last, so it no longer waits.
    m_waiting = false;
    DrawLocked(picture);
}

int CWndInfo::DrawLocked(const PlayApi_Planes& picture)
{
    // A null zoom rectangle is passed as no rectangle, so the renderer draws the whole picture.
    const QRect* zoom = m_zoom.isNull() ? nullptr : &m_zoom;
    return m_render->Draw(picture.data, picture.stride, picture.width, picture.height, zoom, picture.timeMs);
}

void CWndInfo::PaneReady()
{
    // Posted without looking at m_waiting: the decoder may hold m_mutex for a whole conversion, and the
    // GUI thread is not to wait for it. The drawing thread looks.
    m_drawer->Post(weak_from_this());
}

void CWndInfo::DrawWaiting()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The drawer may call after the picture was drawn, replaced by a new size, or stopped; each of
    // these ends here with nothing drawn.
    if (m_waiting && m_hasLast && m_render && m_state != Stopped)
        OfferLocked(TightPlanes(m_last.data(), m_width, m_height, m_lastTimeMs), true);
}

void CWndInfo::timerEvent(QTimerEvent* event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Events from other timers, and ticks that arrive after a resume or stop, are ignored.
    if (event->timerId() != m_timerId || m_state != Paused || !m_hasLast || !m_render)
        return;
    // Offered, not drawn: a pane still busy with the last repaint leaves the picture waiting for
    // its paint.
    OfferLocked(TightPlanes(m_last.data(), m_width, m_height, m_lastTimeMs), true);
}

void CWndInfo::SetDrawRect(const QPoint& p1, const QPoint& p2)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Equal points give false, which turns the drawing rectangle off.
    if (m_state != Stopped && m_render)
        m_render->SetDrawRect(p1 != p2, p1.x(), p1.y(), p2.x(), p2.y());
}

void CWndInfo::SetZoomRect(const QPoint& p1, const QPoint& p2, bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == Stopped || !m_render)
        return;
    // A second "on" while zoomed returns to the whole picture, which makes "on" a toggle.
    if (!on || !m_zoom.isNull()) {
        m_zoom = QRect();
        return;
    }
    int areaW = 0, areaH = 0;
    m_render->GetSize(&areaW, &areaH);
    if (areaW <= 0 || areaH <= 0)
        return;
    // Pane points scale to picture pixels. With area 704 x 576, picture 352 x 288, p1 (100,50) and
    // p2 (300,250), this gives left 50, top 25, right 150, bottom 125. Only p2 is clamped at 0.
    const int left = p1.x() * m_width / areaW;
    const int top = p1.y() * m_height / areaH;
    const int right = std::max(0, p2.x()) * m_width / areaW;
    const int bottom = std::max(0, p2.y()) * m_height / areaH;
    // A p2 at or beyond the area's left or top edge maps to 0 and leaves the zoom unchanged.
    if (right == 0 || bottom == 0)
        return;
    // QRect's bottom-right corner is inclusive, hence the - 1: the example above becomes
    // (50,25)-(149,124), 100 x 100 pixels.
    m_zoom = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void CWndInfo::SetDrawBack(VideoDrawCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state != Stopped && m_render)
        m_render->SetOption(callback, user);
}

int CWndInfo::State() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

QRect CWndInfo::ZoomRect() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_zoom;
}

QSize CWndInfo::PictureSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return QSize(m_width, m_height);
}

bool CWndInfo::RepaintTimerRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timerId != 0;
}

NewPlayer::NewPlayer()
{
    // The program's store is never deleted: its drawing threads end with the application.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_drawer.Stop(); });
}

NewPlayer::~NewPlayer()
{
    m_drawer.Stop(); // before the stores go: a drawing thread may hold one
}

NewPlayer* NewPlayer::GetInstance()
{
    // The local static is built once even when several threads make the first call; it is never
    // deleted.
    static NewPlayer* instance = new NewPlayer;
    return instance;
}

template <class F> void NewPlayer::OnGuiThread(F fn)
{
    // AutoConnection: at once on this object's thread, queued from any other.
    QMetaObject::invokeMethod(this, std::move(fn));
}

void NewPlayer::AddWindow(const DecodeWindowRef& entry)
{
    OnGuiThread([this, entry] {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second AddWindow for the same window keeps the existing store and its state.
        if (!m_stores.count(entry.get()))
            m_stores[entry.get()] = std::shared_ptr<CWndInfo>(new CWndInfo(entry, &m_drawer),
                                                              [](CWndInfo* store) { store->deleteLater(); });
    });
}

void NewPlayer::RemoveWindow(const DecodeWindowRef& entry)
{
    OnGuiThread([this, entry] {
        // Declared before the lock, so it is destroyed after the lock is released: the deleter
        // never runs under m_mutex. A decoder thread that still holds a copy keeps the store alive
        // until its call ends.
        std::shared_ptr<CWndInfo> store; // released outside the lock
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_stores.find(entry.get());
        if (it != m_stores.end()) {
            store = std::move(it->second);
            m_stores.erase(it);
        }
    });
}

void NewPlayer::PlayWindow(const DecodeWindowRef& entry)
{
    OnGuiThread([this, entry] {
        if (auto store = Find(entry.get()))
            if (store->State() != CWndInfo::Playing)
                store->Start();
    });
}

void NewPlayer::PauseWindow(const DecodeWindowRef& entry)
{
    OnGuiThread([this, entry] {
        if (auto store = Find(entry.get()))
            store->TogglePause();
    });
}

void NewPlayer::SetDrawBack(const DecodeWindowRef& entry, VideoDrawCallback callback, void* user)
{
    OnGuiThread([this, entry, callback, user] {
        if (auto store = Find(entry.get()))
            store->SetDrawBack(callback, user);
    });
}

std::shared_ptr<CWndInfo> NewPlayer::Find(const DecodeWindowEntry* entry) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_stores.find(entry);
    // A copy is returned under the lock, so the caller uses the store without holding the map
    // lock.
    return it == m_stores.end() ? nullptr : it->second;
}

int NewPlayer::StopWindow(const DecodeWindowEntry* entry)
{
    auto store = Find(entry);
    if (!store)
        return -1;
    store->Stop();
    return 0;
}

void NewPlayer::SetDrawRect(const DecodeWindowEntry* entry, const QPoint& p1, const QPoint& p2)
{
    if (auto store = Find(entry))
        store->SetDrawRect(p1, p2);
}

void NewPlayer::SetZoomRect(const DecodeWindowEntry* entry, const QPoint& p1, const QPoint& p2, bool on)
{
    if (auto store = Find(entry))
        store->SetZoomRect(p1, p2, on);
}

int NewPlayer::CheckFrameSize(const DecodeWindowEntry* entry, int width, int height)
{
    auto store = Find(entry);
    // A window without a store gets 0, so the decoder goes on; its InputFrame then answers 1.
    return store ? store->CheckFrameSize(width, height) : 0;
}

int NewPlayer::InputFrame(const DecodeWindowEntry* entry, const unsigned char* buffer, int length)
{
    auto store = Find(entry);
    return store ? store->InputFrame(buffer, length) : 1;
}

int NewPlayer::InputPlanes(const DecodeWindowEntry* entry, const PlayApi_Planes& picture)
{
    auto store = Find(entry);
    return store ? store->InputPlanes(picture) : 1;
}
