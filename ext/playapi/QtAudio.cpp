// The Qt Multimedia back end: every QAudioSink and QAudioSource of this library lives on one audio
// thread of ours with its own event loop, because the program's threads that call us (decode threads,
// logic threads) have none. Without a QCoreApplication there is no Qt audio: output is dropped and
// capture fails, with one log line.

#include "Log.h"
#include "MicCapture.h"
#include "SoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QCoreApplication>
#include <QEventLoop>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace playapi {

namespace {
// Work reaches the audio thread through a mailbox of ours: jobs are queued under g_mutex and the
// thread is woken by a queued call that carries nothing. Qt's queued calls synchronise inside Qt, out
// of ThreadSanitizer's sight, so anything such a call carried would look unsynchronised to it.
std::mutex g_mutex;           // guards everything below
std::condition_variable g_cv; // the audio thread is up; a job that someone waits for has run
QThread* g_thread = nullptr;
QObject* g_context = nullptr; // made on the audio thread, where it lives
struct Job {
    std::function<void()> fn;
    bool* done; // set once fn has run (null: nobody waits)
};
std::deque<Job> g_jobs;
bool g_wakePosted = false; // a runJobs() call is on its way to the audio thread

// Audio thread: runs every queued job in order, without the lock.
void runJobs()
{
    std::unique_lock<std::mutex> lock(g_mutex);
    g_wakePosted = false;
    while (!g_jobs.empty()) {
        Job job = std::move(g_jobs.front());
        g_jobs.pop_front();
        lock.unlock();
        job.fn();
        lock.lock();
        if (job.done) {
            *job.done = true;
            g_cv.notify_all();
        }
    }
}

// Queues a job for the audio thread; g_mutex is held by the caller.
void postLocked(std::function<void()> fn, bool* done)
{
    g_jobs.push_back({std::move(fn), done});
    if (g_wakePosted)
        return;
    g_wakePosted = true;
    QMetaObject::invokeMethod(
        g_context, [] { runJobs(); }, Qt::QueuedConnection);
}

// The audio thread's context object (the thread is started on first use); null without a Qt
// application.
QObject* audioContext()
{
    std::unique_lock<std::mutex> lock(g_mutex);
    if (g_context)
        return g_context;
    if (!QCoreApplication::instance()) {
        static std::once_flag once;
        std::call_once(once,
                       [] { logLine("no Qt application: sound output and capture through Qt are off"); });
        return nullptr;
    }
    g_thread = QThread::create([] {
        QEventLoop loop;
        auto* context = new QObject;
        {
            std::lock_guard<std::mutex> published(g_mutex);
            g_context = context;
        }
        g_cv.notify_all();
        loop.exec(); // until shutdownSound() quits the thread
        delete context;
    });
    g_thread->setObjectName(QStringLiteral("playapi-audio"));
    g_thread->start();
    g_cv.wait(lock, [] { return g_context != nullptr; });
    return g_context;
}

// Runs fn on the audio thread and waits for it (at once when already there).
void runOnAudioThread(QObject* ctx, const std::function<void()>& fn)
{
    if (QThread::currentThread() == ctx->thread()) {
        fn();
        return;
    }
    std::unique_lock<std::mutex> lock(g_mutex);
    bool done = false;
    postLocked(fn, &done);
    g_cv.wait(lock, [&done] { return done; });
}

// Queues fn for the audio thread without waiting for it.
void postToAudioThread(std::function<void()> fn)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    postLocked(std::move(fn), nullptr);
}

QAudioFormat formatOf(int rate, int channels, int bits)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return f;
}

class SinkWorker : public QObject {
public:
    bool open(int rate, int channels)
    {
        const QAudioDevice dev = QMediaDevices::defaultAudioOutput();
        const QAudioFormat fmt = formatOf(rate, channels, 16);
        if (dev.isNull() || !dev.isFormatSupported(fmt))
            return false;
        m_sink = new QAudioSink(dev, fmt, this);
        m_io = m_sink->start();
        return m_io != nullptr;
    }
    // Decode thread: queues the samples for the audio thread, which is woken once for all that
    // waits. Live sound: what the device cannot take in time is dropped rather than delayed.
    void post(const int16_t* samples, size_t count)
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        const auto bytes = static_cast<qsizetype>(count * 2);
        if (m_pending.size() + bytes > kMaxPendingBytes)
            return;
        m_pending.append(reinterpret_cast<const char*>(samples), bytes);
        if (m_drainPosted)
            return;
        m_drainPosted = true;
        // Jobs run in order, so this one runs before the job that deletes the worker.
        postToAudioThread([this] { drain(); });
    }
    ~SinkWorker() override
    {
        if (m_sink)
            m_sink->stop();
    }

private:
    // Half a second of 48 kHz stereo: more waiting means the device is not keeping up.
    static constexpr qsizetype kMaxPendingBytes = 48000 * 2 * 2 / 2;

    void drain()
    {
        QByteArray pcm;
        {
            std::lock_guard<std::mutex> lock(m_pendingMutex);
            pcm.swap(m_pending);
            m_drainPosted = false;
        }
        if (m_io)
            m_io->write(pcm);
    }

    QAudioSink* m_sink = nullptr; // audio thread only
    QIODevice* m_io = nullptr;    // audio thread only
    std::mutex m_pendingMutex;
    QByteArray m_pending;       // guarded by m_pendingMutex
    bool m_drainPosted = false; // guarded by m_pendingMutex: a drain() is on its way
};

class QtSoundSink final : public SoundSink {
public:
    QtSoundSink(QObject* ctx, SinkWorker* w) : m_ctx(ctx), m_worker(w) {}
    ~QtSoundSink() override
    {
        SinkWorker* w = m_worker;
        runOnAudioThread(m_ctx, [w] { delete w; });
    }
    void write(const int16_t* samples, size_t count) override { m_worker->post(samples, count); }

private:
    QObject* m_ctx;
    SinkWorker* m_worker;
};

class MicWorker : public QObject {
public:
    MicWorker(PlayApi_AudioCaptureCallback cb, const MicFormat& f, void* user)
        : m_cb(cb), m_format(f), m_user(user)
    {
    }

    bool open()
    {
        const QAudioDevice dev = QMediaDevices::defaultAudioInput();
        const QAudioFormat fmt = formatOf(m_format.sampleRate, 1, m_format.bitsPerSample);
        if (dev.isNull() || !dev.isFormatSupported(fmt))
            return false;
        m_source = new QAudioSource(dev, fmt, this);
        m_io = m_source->start();
        if (!m_io)
            return false;
        QObject::connect(m_io, &QIODevice::readyRead, this, [this] { deliver(); });
        return true;
    }
    void stop()
    {
        m_stopped = true;
        if (m_source)
            m_source->stop();
    }

private:
    void deliver()
    {
        m_pending += m_io->readAll();
        const int block = m_format.blockBytes;
        while (!m_stopped && m_pending.size() >= block) {
            QByteArray b = m_pending.left(block);
            m_pending.remove(0, block);
            m_cb(b.data(), block, m_user); // may stop us: m_stopped ends the loop
        }
    }

    PlayApi_AudioCaptureCallback m_cb;
    MicFormat m_format;
    void* m_user;
    QAudioSource* m_source = nullptr;
    QIODevice* m_io = nullptr;
    QByteArray m_pending;
    bool m_stopped = false;
};

class QtMic final : public MicSource {
public:
    QtMic(QObject* ctx, MicWorker* w) : m_ctx(ctx), m_worker(w) {}
    ~QtMic() override { stop(); }
    void stop() override
    {
        if (!m_worker)
            return;
        MicWorker* w = m_worker;
        m_worker = nullptr;
        // deleteLater: the worker may be the one calling us, from inside its delivery loop.
        runOnAudioThread(m_ctx, [w] {
            w->stop();
            w->deleteLater();
        });
    }

private:
    QObject* m_ctx;
    MicWorker* m_worker;
};
} // namespace

std::unique_ptr<SoundSink> openQtSoundSink(int port, int sampleRate, int channels)
{
    QObject* ctx = audioContext();
    if (!ctx)
        return nullptr;
    SinkWorker* w = nullptr;
    runOnAudioThread(ctx, [&] {
        auto* worker = new SinkWorker;
        if (worker->open(sampleRate, channels))
            w = worker;
        else
            delete worker;
    });
    if (!w) {
        logLimited(port, LogKind::Audio, "no sound output for %d Hz, %d channels", sampleRate, channels);
        return nullptr;
    }
    return std::make_unique<QtSoundSink>(ctx, w);
}

std::unique_ptr<MicSource> openQtMic(PlayApi_AudioCaptureCallback cb, const MicFormat& format, void* user)
{
    QObject* ctx = audioContext();
    if (!ctx)
        return nullptr;
    MicWorker* w = nullptr;
    runOnAudioThread(ctx, [&] {
        auto* worker = new MicWorker(cb, format, user);
        if (worker->open())
            w = worker;
        else
            delete worker;
    });
    if (!w) {
        logLine("no microphone for %d Hz, %d bits", format.sampleRate, format.bitsPerSample);
        return nullptr;
    }
    return std::make_unique<QtMic>(ctx, w);
}

void shutdownSound()
{
    QThread* thread;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        thread = g_thread;
        g_thread = nullptr;
    }
    if (!thread)
        return;
    thread->quit(); // the thread deletes its context object as it ends
    thread->wait();
    delete thread;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_context = nullptr;
    g_jobs.clear();
    g_wakePosted = false;
}

} // namespace playapi
