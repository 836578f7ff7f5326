/*
 * Supplies the PCM that capture reads, chosen once by MakeDefaultPcmInput. QtPcmInput has a
 * QAudioSource push into the sink. SilentPcmInput has a 20 ms QTimer write silence in the amount
 * the elapsed clock calls for. Either is started with a sink and format and stopped before a
 * restart.
 */
#include "PcmInput.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kSilenceTickMs = 20;

// QAudioSource on the default input device.
class QtPcmInput final : public PcmInput {
public:
    bool Start(QIODevice* sink, const QAudioFormat& format) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull() || !device.isFormatSupported(format))
            return false;
        m_source = std::make_unique<QAudioSource>(device, format);
        m_source->start(sink);
        // A start failure shows up only in error(), so it is checked straight after start.
        return m_source->error() == QAudio::NoError;
    }
    void Stop() override
    {
        if (m_source)
            m_source->stop();
        m_source.reset();
    }

private:
    std::unique_ptr<QAudioSource> m_source;
};

// Silence, written every 20 ms for the time that passed, so the sink sees the real-time byte rate.
class SilentPcmInput final : public PcmInput {
public:
    bool Start(QIODevice* sink, const QAudioFormat& format) override
    {
        m_sink = sink;
        // bytesForDuration takes microseconds: one second. 8000 Hz mono Int16 gives 16000 bytes
        // per second.
        m_bytesPerSecond = format.bytesForDuration(1000000);
        // Unsigned 8-bit silence is the midpoint 0x80; the signed and float formats are silent at
        // 0.
        m_silence = format.sampleFormat() == QAudioFormat::UInt8 ? 0x80 : 0;
        m_written = 0;
        m_clock.start();
        // Connected on every Start; Stop disconnects, so a restart does not tick twice.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(kSilenceTickMs);
        return m_bytesPerSecond > 0;
    }
    void Stop() override
    {
        m_timer.stop();
        m_timer.disconnect();
        m_sink = nullptr;
    }

private:
    void Tick()
    {
        if (!m_sink)
            return;
        // Bytes are owed for the whole elapsed time rather than per tick, so late ticks catch up.
        // In the example above, at 45 ms, 720 bytes are due.
        const qint64 due = m_clock.elapsed() * m_bytesPerSecond / 1000;
        if (due <= m_written)
            return;
        std::vector<char> chunk(static_cast<size_t>(due - m_written), static_cast<char>(m_silence));
        // m_written counts what was handed to the sink; the result of write is not checked.
        m_written = due;
        m_sink->write(chunk.data(), static_cast<qint64>(chunk.size()));
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    QIODevice* m_sink = nullptr;
    qint64 m_bytesPerSecond = 0;
    qint64 m_written = 0;
    unsigned char m_silence = 0;
};

} // namespace

std::unique_ptr<PcmInput> MakeDefaultPcmInput()
{
    const char* backend = std::getenv("ZORVIK_AUDIO");
    // Any other value, "qt" included, gives the Qt input.
    if (backend && (std::strcmp(backend, "null") == 0 || std::strcmp(backend, "wav") == 0))
        return std::make_unique<SilentPcmInput>();
    return std::make_unique<QtPcmInput>();
}
