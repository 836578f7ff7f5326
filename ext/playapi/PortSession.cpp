/*
 * Runs one playback port: a stream or file source yields encoded frames, produce() decodes them,
 * and the pictures queue in m_ready until a pacer or a sync callback releases them to the display
 * or planes callback. Control calls only set flags under m_mutex and notify m_cv; runOnce() picks
 * the flags up on the decode thread, or on the caller's thread inside pump() when decoding is
 * CallerThread. Heavy work (decoding, seeking, callbacks) runs with m_mutex released, and the
 * state it touches is re-read once the lock is held again. A session is created, then launched,
 * then driven by the API calls, and shut down before it goes away.
 */
#include "PortSession.h"

#include "ContainerFile.h"
#include "Log.h"
#include "RawFrameFile.h"
#include "SnapshotWriter.h"
#include "StreamSource.h"
#include "ThreadReaper.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace playapi {

// The clock is taken once, when the port is built, so a later setClock does not reach a port that
// is already open.
PortSession::PortSession(int port, Kind kind, Decoding decoding)
    : m_port(port), m_kind(kind), m_decoding(decoding), m_clock(clock()), m_video(port), m_audio(port)
{
    // Its callers (tests, fuzz targets) switch codecs at every few frames.
    m_video.setKeepDecoders(decoding == Decoding::CallerThread);
}

// When the last reference is dropped by the decode thread itself (the reset inside the thread
// lambda), joining would wait on itself, so the thread is detached instead.
PortSession::~PortSession()
{
    if (m_thread.joinable()) { // launched but never shut down: only on unload paths
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        if (onDecodeThread())
            m_thread.detach();
        else
            m_thread.join();
    }
}

std::shared_ptr<PortSession> PortSession::createStream(int port, size_t bufferBytes, int mode,
                                                       Decoding decoding)
{
    std::shared_ptr<PortSession> s(new PortSession(port, Kind::Stream, decoding));
    // A requested size outside the limits is pulled to the nearest limit, and the chunk size never
    // exceeds the capacity.
    const size_t capacity = std::clamp(bufferBytes, kMinBufferBytes, kMaxBufferBytes);
    s->m_input = InputQueue(capacity, std::min(capacity, mediaframe::FrameParser::maxChunkBytes()));
    s->m_live = mode == PLAYAPI_STREAM_LIVE;
    const bool talk = port == PLAYAPI_TALK_PORT_A || port == PLAYAPI_TALK_PORT_B;
    s->m_talkPort = talk;
    PortSession* self = s.get();
    // Called from produce() on the decode thread while m_mutex is released, so it takes the lock
    // itself; false means the queue is empty.
    auto stream = std::make_unique<StreamSource>(port, talk, [self](InputQueue::Block& b) {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (!self->m_input.pop(b))
            return false;
        // Still waiting until decoded: counted until the decode step that takes it has finished.
        self->m_parserBytes += b.bytes.size();
        return true;
    });
    // m_stream is a non-owning view of the source that m_source owns, kept for reset() and
    // bufferedBytes().
    s->m_stream = stream.get();
    s->m_source = std::move(stream);
    return s;
}

std::shared_ptr<PortSession> PortSession::createFile(int port, const std::string& path, std::string* error)
{
    // Only the first bytes are read for sniffing; a shorter file passes the count it actually got.
    uint8_t head[mediaframe::kHeaderSize] = {};
    size_t got = 0;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    } else {
        *error = "cannot open the file";
        return nullptr;
    }
    std::unique_ptr<MediaSource> source;
    if (RawFrameFile::sniff(head, got)) {
        auto raw = RawFrameFile::open(path, error);
        if (raw && raw->skippedBytes())
            logLimited(port, LogKind::File, "%s: %llu damaged bytes skipped", path.c_str(),
                       static_cast<unsigned long long>(raw->skippedBytes()));
        source = std::move(raw);
    } else {
        source = ContainerFile::open(path, error);
    }
    if (!source)
        return nullptr;
    std::shared_ptr<PortSession> s(new PortSession(port, Kind::File));
    // The first and last times map seek positions to times and back.
    s->m_firstMs = source->firstMs();
    s->m_lastMs = source->lastMs();
    s->m_source = std::move(source);
    s->m_live = false;
    return s;
}

void PortSession::launch(DisplayTarget display, PlanesTarget planes, FileRefTarget fileRef,
                         FileEndTarget fileEnd, int volume)
{
    m_volume.store(volume);
    // Held until the thread's id is known: the thread starts by taking the lock, so a callback that
    // closes its own port always finds itself on the decode thread.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_display = display;
    m_planes = planes;
    m_fileRef = fileRef;
    m_fileEnd = fileEnd;
    // No thread is made: pump(), called from input(), runs the decode steps.
    if (m_decoding == Decoding::CallerThread)
        return;
    // The lambda holds a shared_ptr, so the session lives until run() returns even when it is
    // closed meanwhile; the done flag is captured separately so it outlives the session.
    m_thread = std::thread([self = shared_from_this(), done = m_done]() mutable {
        self->run();
        self.reset(); // may destroy the session when it was closed from this thread
        done->store(true);
    });
    m_threadId.store(m_thread.get_id());
}

// A shutdown from a callback on the decode thread cannot join that thread, so the thread and its
// done flag go to ThreadReaper.
void PortSession::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_started = false;
    }
    m_cv.notify_all();
    if (m_thread.joinable()) {
        if (onDecodeThread())
            ThreadReaper::instance().bury(std::move(m_thread), m_done);
        else
            m_thread.join();
    }
    stopRecord();
    stopSound();
}

// ---- decode thread -------------------------------------------------------------------------------

void PortSession::run()
{
    // The file-ref target is copied under the lock and called without it, once, before any
    // picture.
    FileRefTarget ref;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ref = m_fileRef;
    }
    if (m_kind == Kind::File && ref.fn)
        ref.fn(m_port, ref.user);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        int64_t dueUs = 0;
        switch (runOnce(lock, &dueUs)) {
        case Wait::None:
            break;
        case Wait::Notified:
            // No timeout: only an input, a control call or the destructor wakes this wait.
            m_cv.wait(lock);
            break;
        case Wait::Until:
            // The wait may end early; the next runOnce() checks the due time again.
            m_clock.waitUntil(lock, m_cv, dueUs);
            break;
        }
    }
}

// m_pumpMutex keeps pumps from several caller threads apart. The thread id is set so that a
// callback calling input() sees itself as the decode thread and does not pump again. Pumping never
// sleeps: a picture that is not yet due stays queued until the next pump.
void PortSession::pump()
{
    std::lock_guard<std::mutex> pumping(m_pumpMutex);
    m_threadId.store(std::this_thread::get_id());
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        int64_t dueUs = 0;
        while (!m_stop && runOnce(lock, &dueUs) == Wait::None) {
        }
    }
    m_threadId.store(std::thread::id());
}

PortSession::Wait PortSession::runOnce(std::unique_lock<std::mutex>& lock, int64_t* dueUs)
{
    applyRequests(lock);
    if (m_stop)
        return Wait::None;
    // Copies for produce(), playAudio() and lateLiveFrame(), which read them without the lock.
    m_threadSpeedStep = m_speedStep;
    m_threadLive = m_live;
    m_video.setLowDelay(m_live);
    m_readyCount = static_cast<int>(m_ready.size());

    if (m_refresh) {
        m_refresh = false;
        if (m_started && m_shown)
            show(lock, std::const_pointer_cast<Picture>(m_shown), true);
        return Wait::None;
    }

    if (!m_ready.empty()) {
        const bool stepping = m_steps > 0;
        if (!m_started || (m_paused && !stepping))
            return Wait::Notified;
        if (!stepping && !m_live && m_sync.fn) {
            // The third argument is 1 until a picture has been shown since the last reset, seek or
            // step back. A positive answer is re-asked after at most kSyncRecheckUs, so a long
            // wait cannot miss a change.
            const int64_t inUs = m_sync.fn(m_port, m_ready.front()->timeMs, m_syncShown ? 0 : 1, m_sync.user);
            if (inUs > 0) {
                *dueUs = m_clock.nowUs() + std::min(inUs, kSyncRecheckUs);
                return Wait::Until;
            }
        } else if (!stepping && !m_live) {
            const int64_t now = m_clock.nowUs();
            if (m_reanchor) {
                // The pacer restarts from the moment the start, unpause, speed or mode change was
                // requested, not from now.
                m_pacer.reanchor(m_reanchorUs);
                m_reanchor = false;
            }
            m_pacer.setSpeedStep(m_speedStep);
            const int64_t due = m_pacer.dueUs(m_ready.front()->timeMs, now);
            if (now < due) {
                *dueUs = due;
                return Wait::Until;
            }
        }
        PicturePtr picture = std::move(m_ready.front());
        m_ready.pop_front();
        m_readyCount = static_cast<int>(m_ready.size());
        // A step bypasses pacing, and the re-anchor makes normal playback go on from this picture
        // after unpausing.
        if (stepping) {
            --m_steps;
            m_reanchor = true;
            m_reanchorUs = m_clock.nowUs();
        }
        show(lock, std::move(picture), false);
        return Wait::None;
    }

    if (m_sourceEnded) {
        if (m_started)
            m_endReported = true;
        // Told once, also to a callback registered after the end was reached: the program registers
        // it only when StartPlay has succeeded, which a short file may beat.
        const FileEndTarget end = m_fileEnd;
        // The callback runs unlocked and may stop, close or reopen the port, so the loop starts
        // again instead of going on with state read before it.
        if (m_started && m_endReported && !m_endNotified && end.fn) {
            m_endNotified = true;
            lock.unlock();
            end.fn(m_port, end.user); // may stop, close or reopen this port
            lock.lock();
            return Wait::None;
        }
        return Wait::Notified;
    }

    // A seek or step back still collects while paused, so the picture it moves to is found.
    if (!m_started || (m_paused && m_steps == 0 && m_collect == Collect::None))
        return Wait::Notified;

    // Decoding runs without m_mutex, so control calls and input() are not held up by it.
    lock.unlock();
    const Step step = produce();
    if (m_stream)
        m_parserBytes.store(m_stream->bufferedBytes());
    lock.lock();
    m_readyCount = static_cast<int>(m_ready.size());
    // A decoder that needs data waits only when nothing is queued and no reset or refresh is
    // pending; otherwise the loop goes round again.
    if (step == Step::NeedMore && m_input.empty() && !m_stop && !m_resetSource && !m_resetDecoder &&
        !m_refresh)
        return Wait::Notified;
    return Wait::None;
}

void PortSession::applyRequests(std::unique_lock<std::mutex>& lock)
{
    // The requests are copied and cleared under the lock, then carried out with it released; a
    // request arriving meanwhile sets its flag again and is taken at the next runOnce().
    if (!m_resetSource && !m_resetDecoder && !m_seekRequested && !m_stepBack && !m_colorChanged)
        return;
    const bool resetSource = m_resetSource;
    const bool resetDecoder = m_resetDecoder;
    const bool seek = m_seekRequested;
    const double position = m_seekPosition;
    // A step back needs a shown picture to step back from; without one it is dropped.
    const bool back = m_stepBack && m_shown;
    const int64_t shownMs = m_shown ? m_shown->timeMs : 0;
    const bool colorChanged = m_colorChanged;
    const ColorSettings color = m_color;
    m_resetSource = m_resetDecoder = m_seekRequested = m_stepBack = m_colorChanged = false;
    if (resetSource || resetDecoder || seek || back) {
        m_ready.clear();
        m_readyCount = 0;
        m_syncShown = false;
    }
    // After a seek or step back, the end can be reached and reported again.
    if (seek || back) {
        m_sourceEnded = false;
        m_endReported = false;
        m_endNotified = false;
    }
    lock.unlock();

    if (colorChanged)
        m_colorAdjust.configure(color);
    if (resetSource && m_stream) {
        m_stream->reset();
        m_parserBytes.store(0);
    }
    if (resetSource || resetDecoder || seek || back) {
        m_video.reset();
        m_skippingLate = false;
        m_pacer.reset();
        m_collect = Collect::None;
        m_candidate.reset();
    }
    // A seek shows the first picture at or after the target time.
    if (seek) {
        const int64_t target = timeAtPosition(m_firstMs, m_lastMs, position);
        m_source->seekToMs(target);
        m_collect = Collect::FirstFrom;
        m_collectMs = target;
    } else if (back) {
        m_source->seekToMs(shownMs - 1);
        m_collect = Collect::LastBefore;
        m_collectMs = shownMs;
    }
    lock.lock();
}

PortSession::Step PortSession::produce()
{
    EncodedFrame f;
    switch (m_source->next(f)) {
    case MediaSource::Result::Frame:
        break;
    case MediaSource::Result::NeedMore:
        return Step::NeedMore;
    case MediaSource::Result::Discontinuity:
        m_video.reset();
        return Step::Progress;
    // At the end, the decoder's held pictures are drained and a collection still open is finished,
    // so a seek past the last picture shows the last one before it; m_sourceEnded is set under the
    // lock because produce() runs without it.
    case MediaSource::Result::End: {
        std::vector<PicturePtr> pictures;
        m_video.drain(m_pool, pictures);
        takePictures(pictures);
        finishCollect();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sourceEnded = true;
        return Step::Progress;
    }
    }

    if (!f.video) {
        if (!m_skippingLate) // the sound of skipped pictures is as late as they are
            playAudio(f);
        return Step::Progress;
    }
    // Reflects the codec of the latest video frame.
    m_h265.store(f.codec == AV_CODEC_ID_HEVC);
    {
        // The recorder has its own mutex because startRecord() and stopRecord() run on other
        // threads.
        std::lock_guard<std::mutex> lock(m_recordMutex);
        if (m_recorder) // a recording keeps every frame, also those too late to be shown
            m_recorder->write(f);
    }
    if (lateLiveFrame(f))
        return Step::Progress;
    std::vector<PicturePtr> pictures;
    m_video.decode(f, m_pool, pictures);
    takePictures(pictures);
    return Step::Progress;
}

// Only live streams skip. Lateness is the newest video time seen by input() minus this frame's
// time: newest 10000 ms and a frame at 7000 ms give 3000 ms behind. A newest time of -1 (nothing
// seen since a clear) counts as 0 behind. Once skipping starts, every frame is skipped until a key
// frame that is not late.
bool PortSession::lateLiveFrame(const EncodedFrame& f)
{
    if (!m_threadLive || !m_stream) {
        m_skippingLate = false;
        return false;
    }
    const int64_t newest = m_newestVideoMs.load();
    const int64_t behindMs = newest >= 0 ? newest - f.timeMs : 0;
    const bool late = behindMs > PLAYAPI_LIVE_LAG_LIMIT_MS;
    if (m_skippingLate) {
        if (f.key && !late)
            m_skippingLate = false;
    } else if (late) {
        // A late key frame is skipped too: decoding on from it would fall behind again at once.
        m_skippingLate = true;
        m_lateSkips.fetch_add(1);
        m_video.reset(); // the pictures still inside the decoder are as late
        logLimited(m_port, LogKind::Decode,
                   "live video %lld ms behind the data received: skipped to a recent key frame",
                   static_cast<long long>(behindMs));
    }
    return m_skippingLate;
}

void PortSession::takePictures(std::vector<PicturePtr>& pictures)
{
    for (PicturePtr& p : pictures) {
        if (!m_colorAdjust.identity()) {
            if (!p->writable()) { // a decoder frame handed over stays as the decoder made it
                if (PicturePtr copy = m_pool.copyOf(*p))
                    p = std::move(copy);
            }
            if (p->writable()) // memory short for a copy: shown without the colour change
                m_colorAdjust.apply(p->y(), p->u(), p->v(), p->width, p->height);
        }
        // In FirstFrom, earlier pictures replace one another as the candidate and are dropped once
        // the target is reached; the candidate is used only if the source ends first.
        switch (m_collect) {
        case Collect::None:
            m_ready.push_back(std::move(p));
            break;
        case Collect::FirstFrom:
            if (p->timeMs >= m_collectMs) {
                m_ready.push_back(std::move(p));
                m_candidate.reset();
                finishCollect();
            } else {
                m_candidate = std::move(p);
            }
            break;
        case Collect::LastBefore:
            if (p->timeMs < m_collectMs) {
                m_candidate = std::move(p);
            } else {
                m_ready.push_back(std::move(p));
                finishCollect();
            }
            break;
        }
    }
}

void PortSession::finishCollect()
{
    if (m_collect == Collect::None)
        return;
    // The candidate goes to the front, so it is shown before the picture that ended the
    // collection.
    if (m_candidate)
        m_ready.push_front(std::move(m_candidate));
    m_candidate.reset();
    m_collect = Collect::None;
    // A paused port shows the picture it moved to.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_paused)
        m_steps = std::max(m_steps, 1);
}

void PortSession::show(std::unique_lock<std::mutex>& lock, PicturePtr picture, bool repeat)
{
    // A refresh repeats the picture without moving the pacer.
    if (!repeat) {
        m_pacer.shown(picture->timeMs);
        m_syncShown = true;
    }
    // Set before the callbacks, so position(), pictureTime() and catchPicture() already see this
    // picture.
    m_shown = picture;
    const DisplayTarget d = m_display;
    const PlanesTarget planes = m_planes;
    if (!d.fn && !planes.fn)
        return;
    // m_inCallback lets stopPlay() and pause() wait until the callback has returned.
    m_inCallback = true;
    lock.unlock();
    // The seconds are passed only for pictures with an absolute time; others get 0.
    const int timeSec = picture->absoluteTime ? static_cast<int>(picture->timeMs / 1000) : 0;
    // When both targets are set, only the planes callback is called.
    if (planes.fn) {
        const PlayApi_Planes p = {{picture->plane(0), picture->plane(1), picture->plane(2)},
                                  {picture->stride(0), picture->stride(1), picture->stride(2)},
                                  picture->width,
                                  picture->height,
                                  static_cast<long long>(picture->timeMs)};
        planes.fn(m_port, &p, timeSec, planes.user);
    } else {
        // The display callback takes one tight block: planes laid out otherwise are copied into one.
        const PicturePtr tight = picture->tight() ? picture : m_pool.copyOf(*picture);
        if (tight)
            d.fn(m_port, reinterpret_cast<const char*>(tight->data()), static_cast<int>(tight->size()),
                 tight->width, tight->height, PLAYAPI_PICTURE_I420, timeSec, d.user);
    }
    picture.reset();
    lock.lock();
    m_inCallback = false;
    m_callbackDone.notify_all();
}

void PortSession::playAudio(const EncodedFrame& f)
{
    {
        // A cheap check first; decoding runs outside the sound mutex, and the check is repeated
        // below because stopSound() may have run in the meantime.
        std::lock_guard<std::mutex> lock(m_soundMutex);
        if (!m_soundOn)
            return;
    }
    if (!m_live && m_threadSpeedStep != 0)
        return; // no sound at other speeds than normal
    m_pcm.clear();
    int rate = 0;
    int channels = 0;
    if (!m_audio.decode(f, m_pcm, &rate, &channels) || m_pcm.empty())
        return;
    const int volume = m_volume.load();
    // The scale goes through int32_t so the product does not overflow: at half the maximum volume,
    // a sample of 1000 becomes 500.
    if (volume < PLAYAPI_VOLUME_MAX) {
        for (int16_t& s : m_pcm)
            s = static_cast<int16_t>(static_cast<int32_t>(s) * volume / PLAYAPI_VOLUME_MAX);
    }
    std::lock_guard<std::mutex> lock(m_soundMutex);
    if (!m_soundOn)
        return;
    // The sink is reopened whenever the rate or channel count changes.
    if (!m_sink || rate != m_sinkRate || channels != m_sinkChannels) {
        m_sink.reset();
        m_sink = openSoundSink(m_port, rate, channels);
        m_sinkRate = rate;
        m_sinkChannels = channels;
    }
    m_sink->write(m_pcm.data(), m_pcm.size());
}

// ---- API -----------------------------------------------------------------------------------------

InputQueue::Push PortSession::input(const uint8_t* data, size_t len)
{
    InputQueue::Push r;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A port being shut down refuses input as if full.
        if (m_stop)
            return InputQueue::Push::Full;
        r = m_input.push(data, len);
        // Only accepted blocks reach the lookahead, and talk ports skip it; a discontinuity
        // restarts its parsing.
        if (r == InputQueue::Push::Accepted && !m_talkPort) {
            if (m_input.lastIsDiscontinuity())
                m_lookahead.resync();
            m_lookahead.feed(data, len);
            m_newestVideoMs.store(m_lookahead.newestVideoMs());
        }
    }
    if (r != InputQueue::Push::Accepted)
        return r;
    // In CallerThread mode, an input from outside the decode thread drives decoding at once; one
    // from inside a callback is taken by the pump already running.
    if (m_decoding == Decoding::OwnThread)
        m_cv.notify_all();
    else if (!onDecodeThread()) // from inside a callback of pump(): pump() takes the block
        pump();
    return r;
}

// The caller holds m_mutex; -1 marks the newest time as unknown, so no frame counts as late until
// data comes again.
void PortSession::clearInputLocked()
{
    m_input.clear();
    m_lookahead.reset();
    m_newestVideoMs.store(-1);
}

int PortSession::sourceBytes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_input.bytes() + m_parserBytes.load());
}

// Queued input is dropped at once; the parser is reset later, on the decode thread.
void PortSession::resetSource()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        clearInputLocked();
        m_resetSource = true;
    }
    m_cv.notify_all();
}

bool PortSession::setMode(int mode)
{
    if (mode != PLAYAPI_STREAM_LIVE && mode != PLAYAPI_STREAM_PLAYBACK)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A file port accepts the mode but only re-anchors its pace.
        if (m_kind == Kind::Stream)
            m_live = mode == PLAYAPI_STREAM_LIVE;
        m_reanchor = true;
        m_reanchorUs = m_clock.nowUs();
    }
    m_cv.notify_all();
    return true;
}

void PortSession::startPlay()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started = true;
        m_reanchor = true;
        m_reanchorUs = m_clock.nowUs();
    }
    m_cv.notify_all();
}

// Waits for a display callback in progress, except on the decode thread, where the wait could
// never end.
void PortSession::stopPlay()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_started = false;
    m_cv.notify_all();
    if (!onDecodeThread())
        m_callbackDone.wait(lock, [this] { return !m_inCallback; });
}

bool PortSession::pause(bool on)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_paused = on;
    if (!on) {
        // Unpausing drops any pending steps.
        m_steps = 0;
        m_reanchor = true;
        m_reanchorUs = m_clock.nowUs();
    }
    m_cv.notify_all();
    // A picture already inside the display callback when the pause came is handed over before the
    // pause returns, so that nothing reaches the window once it counts as paused. The decode thread
    // itself (a pause from inside a callback) has nothing to wait for.
    if (on && !onDecodeThread())
        m_callbackDone.wait(lock, [this] { return !m_inCallback; });
    return true;
}

bool PortSession::changeSpeed(int delta)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_live)
            return false;
        const int step = m_speedStep + delta;
        // The resulting step must stay within the pacer's range; live ports keep normal speed.
        if (step < Pacer::kMinSpeedStep || step > Pacer::kMaxSpeedStep)
            return false;
        m_speedStep = step;
        m_reanchor = true;
        m_reanchorUs = m_clock.nowUs();
    }
    m_cv.notify_all();
    return true;
}

bool PortSession::refresh()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_refresh = true;
    }
    m_cv.notify_all();
    return true;
}

bool PortSession::flush()
{
    if (m_kind != Kind::Stream)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        clearInputLocked();
        m_resetSource = true;
        m_resetDecoder = true;
    }
    m_cv.notify_all();
    return true;
}

bool PortSession::seek(double position)
{
    // The negated test also rejects NaN.
    if (m_kind != Kind::File || !(position >= 0.0 && position <= 1.0))
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seekRequested = true;
        m_seekPosition = position;
    }
    m_cv.notify_all();
    return true;
}

float PortSession::position()
{
    if (m_kind != Kind::File)
        return -1.0f;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Once the end has been reported, the position stays 1 until a seek or step back.
    if (m_endReported)
        return 1.0f;
    if (!m_shown)
        return 0.0f;
    return static_cast<float>(positionOfTime(m_shown->timeMs, m_firstMs, m_lastMs));
}

bool PortSession::stepForward()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paused = true;
        // Each step shows one more picture while the port stays paused.
        ++m_steps;
    }
    m_cv.notify_all();
    return true;
}

bool PortSession::stepBack()
{
    if (m_kind != Kind::File)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_shown)
            return false;
        m_paused = true;
        // Pending forward steps are dropped; finishCollect() adds the step that shows the picture
        // moved to.
        m_steps = 0;
        m_stepBack = true;
    }
    m_cv.notify_all();
    return true;
}

int PortSession::bufferValue(int kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    switch (kind) {
    // The source count is the queued input only, without the parser's bytes that sourceBytes()
    // adds.
    case PLAYAPI_BUF_VIDEO_SOURCE:
        return static_cast<int>(m_input.bytes());
    case PLAYAPI_BUF_VIDEO_RENDER:
        return m_readyCount;
    case PLAYAPI_BUF_AUDIO_SOURCE:
    case PLAYAPI_BUF_AUDIO_RENDER:
        return 0;
    default:
        return -1;
    }
}

bool PortSession::resetBuffer(int kind)
{
    switch (kind) {
    case PLAYAPI_BUF_VIDEO_SOURCE:
        // Accepted for files too, where it does nothing.
        if (m_kind == Kind::Stream)
            resetSource();
        return true;
    case PLAYAPI_BUF_VIDEO_RENDER: {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_resetDecoder = true;
        }
        m_cv.notify_all();
        return true;
    }
    case PLAYAPI_BUF_AUDIO_SOURCE:
    case PLAYAPI_BUF_AUDIO_RENDER:
        return true;
    default:
        return false;
    }
}

bool PortSession::pictureTime(int fields[6])
{
    int64_t ms;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_shown || !m_shown->absoluteTime)
            return false;
        ms = m_shown->timeMs;
    }
    // Converted in the local time zone; month is 1 to 12 and year is the full year.
    const time_t t = static_cast<time_t>(ms / 1000);
    struct tm local;
    if (!localtime_r(&t, &local))
        return false;
    fields[0] = local.tm_year + 1900;
    fields[1] = local.tm_mon + 1;
    fields[2] = local.tm_mday;
    fields[3] = local.tm_hour;
    fields[4] = local.tm_min;
    fields[5] = local.tm_sec;
    return true;
}

void PortSession::setDisplay(DisplayTarget t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_display = t;
}

void PortSession::setPlanes(PlanesTarget t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_planes = t;
}

void PortSession::setSync(SyncTarget t)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Removing the sync callback re-anchors the pacer at the moment it was removed.
        if (m_sync.fn && !t.fn) { // the port's own pace goes on from here
            m_reanchor = true;
            m_reanchorUs = m_clock.nowUs();
        }
        m_sync = t;
    }
    m_cv.notify_all();
}

void PortSession::setFileRef(FileRefTarget t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fileRef = t;
}

void PortSession::setFileEnd(FileEndTarget t)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fileEnd = t;
    }
    m_cv.notify_all(); // an end already reached is told to the new callback
}

void PortSession::setColor(const ColorSettings& c)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Equal settings change nothing and wake nothing.
        if (c == m_color)
            return;
        m_color = c;
        m_colorChanged = true;
    }
    m_cv.notify_all();
}

ColorSettings PortSession::color()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_color;
}

bool PortSession::catchPicture(const std::string& path, int type)
{
    errno = 0; // no picture yet: no system error
    ConstPicturePtr picture;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The shared pointer is copied so the file is written outside the lock while decoding goes
        // on.
        picture = m_shown;
    }
    if (!picture)
        return false;
    std::string error;
    if (!writeSnapshot(*picture, type == PLAYAPI_PICTURE_JPEG ? SnapshotFormat::Jpeg : SnapshotFormat::Bmp,
                       path, &error)) {
        // Kept across logLimited(), which may change errno.
        const int why = errno; // the caller reads the reason of a failed write from errno
        logLimited(m_port, LogKind::Snapshot, "snapshot %s: %s", path.c_str(), error.c_str());
        errno = why;
        return false;
    }
    return true;
}

bool PortSession::startRecord(const std::string& path, int type)
{
    if (type < PLAYAPI_RECORD_RAW || type > PLAYAPI_RECORD_MP4) {
        errno = 0;
        return false;
    }
    std::unique_lock<std::mutex> lock(m_recordMutex);
    // A running recording refuses a second one; one that has ended is finished and replaced.
    if (m_recorder && !m_recorder->ended()) {
        errno = 0;
        return false;
    }
    if (m_recorder)
        m_recorder->finish();
    auto recorder = std::make_unique<StreamRecorder>(m_port, path, static_cast<StreamRecorder::Type>(type));
    if (const int why = recorder->error()) {
        // No file could be made: the recording is refused, and the caller reads why from errno.
        m_recorder.reset();
        lock.unlock();
        errno = why;
        return false;
    }
    m_recorder = std::move(recorder);
    return true;
}

// errno is 0 on success and when nothing was recording, ENODATA for a recording that got no frame
// and did not fail, EIO otherwise; the kept path is written only on success.
bool PortSession::stopRecord(std::string* kept)
{
    if (kept)
        kept->clear();
    std::lock_guard<std::mutex> lock(m_recordMutex);
    if (!m_recorder) {
        errno = 0;
        return false;
    }
    const bool ok = m_recorder->finish();
    if (ok && kept)
        *kept = m_recorder->keptPath();
    // Told apart for the operator: a recording that got no frame is not a failed one.
    const int why = ok ? 0
                    : m_recorder->frames() == 0 && m_recorder->state() != StreamRecorder::State::Failed
                        ? ENODATA
                        : EIO;
    m_recorder.reset();
    errno = why;
    return ok;
}

bool PortSession::recordFileId(dev_t* device, ino_t* inode)
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    // Only a recording still running reports a file.
    return m_recorder && !m_recorder->ended() && m_recorder->fileId(device, inode);
}

int PortSession::recordState()
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    if (!m_recorder)
        return PLAYAPI_RECORD_STATE_NONE;
    switch (m_recorder->state()) {
    case StreamRecorder::State::Running:
        return PLAYAPI_RECORD_STATE_RUNNING;
    case StreamRecorder::State::Ended:
        return PLAYAPI_RECORD_STATE_ENDED;
    case StreamRecorder::State::DiskFull:
        return PLAYAPI_RECORD_STATE_DISK_FULL;
    case StreamRecorder::State::Failed:
        // Failed falls through to the state after the switch.
        break;
    }
    return PLAYAPI_RECORD_STATE_FAILED;
}

void PortSession::playSound()
{
    std::lock_guard<std::mutex> lock(m_soundMutex);
    m_soundOn = true;
}

void PortSession::stopSound()
{
    std::lock_guard<std::mutex> lock(m_soundMutex);
    m_soundOn = false;
    // The sink is dropped, so the next sound reopens it with the current rate and channel count.
    m_sink.reset();
}

} // namespace playapi
