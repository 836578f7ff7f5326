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
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <functional>
#include <mutex>

namespace playapi {

namespace {
std::mutex g_threadMutex;
QThread* g_thread = nullptr;  // guarded by g_threadMutex
QObject* g_context = nullptr; // lives on g_thread

QObject* audioContext()
{
    std::lock_guard<std::mutex> lock(g_threadMutex);
    if (g_context)
        return g_context;
    if (!QCoreApplication::instance()) {
        static std::once_flag once;
        std::call_once(once,
                       [] { logLine("no Qt application: sound output and capture through Qt are off"); });
        return nullptr;
    }
    g_thread = new QThread;
    g_thread->setObjectName(QStringLiteral("playapi-audio"));
    g_thread->start();
    g_context = new QObject;
    g_context->moveToThread(g_thread);
    return g_context;
}

// Runs fn on the audio thread and waits for it (at once when already there).
void runOnAudioThread(QObject* ctx, const std::function<void()>& fn)
{
    if (QThread::currentThread() == ctx->thread())
        fn();
    else
        QMetaObject::invokeMethod(ctx, fn, Qt::BlockingQueuedConnection);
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
    // Live sound: what the device cannot take now is dropped rather than delayed.
    void push(const QByteArray& pcm)
    {
        if (m_io)
            m_io->write(pcm);
    }
    ~SinkWorker() override
    {
        if (m_sink)
            m_sink->stop();
    }

private:
    QAudioSink* m_sink = nullptr;
    QIODevice* m_io = nullptr;
};

class QtSoundSink final : public SoundSink {
public:
    QtSoundSink(QObject* ctx, SinkWorker* w) : m_ctx(ctx), m_worker(w) {}
    ~QtSoundSink() override
    {
        SinkWorker* w = m_worker;
        runOnAudioThread(m_ctx, [w] { delete w; });
    }
    void write(const int16_t* samples, size_t count) override
    {
        QByteArray pcm(reinterpret_cast<const char*>(samples), static_cast<qsizetype>(count * 2));
        SinkWorker* w = m_worker;
        QMetaObject::invokeMethod(
            w, [w, pcm] { w->push(pcm); }, Qt::QueuedConnection);
    }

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
    std::lock_guard<std::mutex> lock(g_threadMutex);
    if (!g_thread)
        return;
    g_context->deleteLater();
    g_thread->quit();
    g_thread->wait();
    delete g_thread;
    g_thread = nullptr;
    g_context = nullptr;
}

} // namespace playapi
