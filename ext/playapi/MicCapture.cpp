/*
 * Runs the single microphone capture behind MicCapture, choosing a back end from audioBackend().
 * The synthetic back end reads silence or a WAV file resampled to mono 16-bit, and a thread of its
 * own cuts it into blocks of the asked size, waits on the clock for each block's due time and
 * calls the callback. The thread shares its state through a shared pointer, so a stop from inside
 * the callback hands the thread to ThreadReaper instead of joining itself. close takes the source
 * out under the lock and stops it outside it.
 */
#include "MicCapture.h"

#include "FfmpegPtr.h"
#include "Log.h"
#include "PlayClock.h"
#include "SoundOutput.h"
#include "ThreadReaper.h"
#include "WavFile.h"

#include <condition_variable>
#include <cstdlib>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace playapi {

namespace {
constexpr int kMaxBlockBytes = 64 * 1024;

// A WAV file as mono 16-bit samples at the capture rate.
std::vector<int16_t> loadWavAs(int rate)
{
    std::vector<int16_t> out;
    // With the variable unset or empty the source stays empty and the capture gives silence.
    const char* path = std::getenv("ZORVIK_AUDIO_IN_WAV");
    if (!path || !*path)
        return out;
    WavData wav;
    std::string error;
    if (!readWav(path, wav, &error)) {
        logLine("microphone file %s: %s", path, error.c_str());
        return out;
    }
    AVChannelLayout in, mono;
    av_channel_layout_default(&in, wav.channels);
    av_channel_layout_default(&mono, 1);
    SwrContext* raw = nullptr;
    if (swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_S16, rate, &in, AV_SAMPLE_FMT_S16, wav.sampleRate, 0,
                            nullptr) < 0 ||
        swr_init(raw) < 0) {
        swr_free(&raw);
        return out;
    }
    SwrPtr swr(raw);
    const int inCount = static_cast<int>(wav.samples.size() / wav.channels);
    // Room for the resampler's estimate and some more, so the flush below has space.
    out.resize(static_cast<size_t>(swr_get_out_samples(swr.get(), inCount)) + 64);
    const uint8_t* src = reinterpret_cast<const uint8_t*>(wav.samples.data());
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data());
    int got = swr_convert(swr.get(), &dst, static_cast<int>(out.size()), &src, inCount);
    if (got < 0)
        got = 0;
    // What the resampler still holds.
    uint8_t* tail = reinterpret_cast<uint8_t*>(out.data() + got);
    // Null input flushes the samples the resampler still delays.
    const int more = swr_convert(swr.get(), &tail, static_cast<int>(out.size()) - got, nullptr, 0);
    out.resize(static_cast<size_t>(got + (more > 0 ? more : 0)));
    return out;
}

// Silence or a WAV file, paced by the clock like a real device. The state lives as long as the thread
// that reads it, because a callback may close the capture (and so destroy the source) while it runs.
class SyntheticMic final : public MicSource {
public:
    SyntheticMic(PlayApi_AudioCaptureCallback cb, const MicFormat& f, void* user, std::vector<int16_t> source)
        : m_state(std::make_shared<State>())
    {
        m_state->cb = cb;
        m_state->format = f;
        m_state->user = user;
        m_state->source = std::move(source);
        // The thread holds its own reference to the state, so the state outlives the SyntheticMic
        // when that is destroyed from the callback.
        m_thread = std::thread([state = m_state] {
            state->run();
            state->done->store(true);
        });
    }
    ~SyntheticMic() override { stop(); }

    void stop() override
    {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->stop = true;
        }
        m_state->cv.notify_all();
        if (!m_thread.joinable())
            return;
        // A thread cannot join itself: stopped from its own callback, it is handed to the reaper
        // with its done flag and collected after run returns.
        if (m_thread.get_id() == std::this_thread::get_id())
            ThreadReaper::instance().bury(std::move(m_thread), m_state->done);
        else
            m_thread.join();
    }

private:
    struct State {
        PlayApi_AudioCaptureCallback cb = nullptr;
        MicFormat format;
        void* user = nullptr;
        std::vector<int16_t> source;
        std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
        std::mutex mutex;
        std::condition_variable cv;
        bool stop = false; // guarded by mutex

        void run()
        {
            const int bytesPerSample = format.bitsPerSample / 8;
            const size_t samplesPerBlock = static_cast<size_t>(format.blockBytes / bytesPerSample);
            // For example, 16-bit at 8000 Hz with 320-byte blocks gives 160 samples and 20000 us
            // per block.
            const int64_t blockUs = static_cast<int64_t>(samplesPerBlock) * 1'000'000 / format.sampleRate;
            std::vector<char> block(static_cast<size_t>(format.blockBytes));
            size_t at = 0;
            const Clock& clk = clock();
            const int64_t startUs = clk.nowUs();
            for (int64_t k = 1;; ++k) {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    // Deadlines count from the start rather than from the last wake, so lateness
                    // in one block does not pile up.
                    const int64_t due = startUs + k * blockUs;
                    // Looping covers early wakeups; stop set under the mutex ends the wait.
                    while (!stop && clk.nowUs() < due)
                        clk.waitUntil(lock, cv, due);
                    if (stop)
                        return;
                }
                for (size_t i = 0; i < samplesPerBlock; ++i) {
                    const int16_t s = at < source.size() ? source[at++] : 0;
                    if (bytesPerSample == 2) {
                        block[2 * i] = static_cast<char>(s & 0xFF);
                        block[2 * i + 1] = static_cast<char>((s >> 8) & 0xFF);
                    } else {
                        // 8-bit output is unsigned: the high byte shifted by 128, so -32768
                        // becomes 0 and 32767 becomes 255.
                        block[i] = static_cast<char>((s >> 8) + 128);
                    }
                }
                // Called without the mutex, so the callback may call close, which sets stop under
                // that mutex.
                cb(block.data(), format.blockBytes, user);
            }
        }
    };

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
} // namespace

bool MicFormat::valid() const
{
    // The block must hold whole samples; for example, an odd size is refused for 16-bit.
    return (bitsPerSample == 8 || bitsPerSample == 16) && sampleRate >= 4000 && sampleRate <= 48000 &&
           blockBytes > 0 && blockBytes <= kMaxBlockBytes && blockBytes % (bitsPerSample / 8) == 0;
}

std::unique_ptr<MicSource> openSyntheticMic(PlayApi_AudioCaptureCallback cb, const MicFormat& format,
                                            void* user, bool fromWav)
{
    return std::make_unique<SyntheticMic>(cb, format, user,
                                          fromWav ? loadWavAs(format.sampleRate) : std::vector<int16_t>());
}

MicCapture& MicCapture::instance()
{
    static MicCapture capture;
    return capture;
}

bool MicCapture::open(PlayApi_AudioCaptureCallback cb, const MicFormat& format, void* user)
{
    // Collects the threads of captures that were closed from their own callbacks.
    ThreadReaper::instance().reapFinished();
    if (!cb || !format.valid())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source)
        return false;
    switch (audioBackend()) {
    case AudioBackend::Null:
        m_source = openSyntheticMic(cb, format, user, false);
        break;
    case AudioBackend::Wav:
        m_source = openSyntheticMic(cb, format, user, true);
        break;
    case AudioBackend::Qt:
        m_source = openQtMic(cb, format, user);
        break;
    }
    return m_source != nullptr;
}

bool MicCapture::close()
{
    std::unique_ptr<MicSource> source;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stopping happens after the lock is released: stop may join the capture thread, whose
        // callback may call close and wait for this mutex.
        source = std::move(m_source);
    }
    if (!source)
        return false;
    source->stop();
    // A source stopped from its own thread is destroyed there once its callback has returned.
    source.reset();
    // A source stopped from its own thread has handed that thread to the reaper; collect it if it
    // has finished.
    ThreadReaper::instance().reapFinished();
    return true;
}

bool MicCapture::isOpen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_source != nullptr;
}

} // namespace playapi
