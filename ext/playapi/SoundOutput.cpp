/*
 * Picks where a port's decoded sound goes, from the ZORVIK_AUDIO variable read at each open. It
 * always returns some sink: the null one stands in whenever the chosen back end cannot be used.
 */
#include "SoundOutput.h"

#include "Log.h"
#include "WavFile.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace playapi {

std::unique_ptr<SoundSink> openQtSoundSink(int port, int sampleRate, int channels); // QtAudio.cpp

namespace {
class NullSink final : public SoundSink {
public:
    void write(const int16_t*, size_t) override {}
};

class WavSink final : public SoundSink {
public:
    WavSink(const std::string& path, int rate, int channels) : m_writer(path, rate, channels) {}
    void write(const int16_t* samples, size_t count) override { m_writer.write(samples, count); }

private:
    WavWriter m_writer;
};
} // namespace

AudioBackend audioBackend()
{
    // Only the exact strings "null" and "wav" choose those back ends; any other value gives Qt,
    // and so does an unset variable.
    const char* v = std::getenv("ZORVIK_AUDIO");
    if (v && std::strcmp(v, "null") == 0)
        return AudioBackend::Null;
    if (v && std::strcmp(v, "wav") == 0)
        return AudioBackend::Wav;
    return AudioBackend::Qt;
}

std::unique_ptr<SoundSink> openSoundSink(int port, int sampleRate, int channels)
{
    switch (audioBackend()) {
    case AudioBackend::Null:
        return std::make_unique<NullSink>();
    case AudioBackend::Wav: {
        const char* dir = std::getenv("ZORVIK_AUDIO_OUT_DIR");
        // Without an output folder, the WAV back end falls back to dropping sound.
        if (!dir || !*dir)
            return std::make_unique<NullSink>();
        // For example, port 3 with folder /tmp/a writes /tmp/a/port3.wav.
        return std::make_unique<WavSink>(std::string(dir) + "/port" + std::to_string(port) + ".wav",
                                         sampleRate, channels);
    }
    case AudioBackend::Qt:
        if (auto sink = openQtSoundSink(port, sampleRate, channels))
            return sink;
        return std::make_unique<NullSink>();
    }
    return std::make_unique<NullSink>();
}

} // namespace playapi
