#pragma once
// The microphone (PlayApi_OpenAudioRecord): one capture at a time, delivering blocks of exactly the
// asked size to the callback, on the capture's own thread (the Qt audio thread for Qt Multimedia).
// open() and close() may be called from any thread, close() also from inside the callback; close()
// returns only when no callback runs any more (unless called from the callback).

#include "PlayApi.h"

#include <memory>
#include <mutex>

namespace playapi {

class MicSource {
public:
    virtual ~MicSource() = default;
    virtual void stop() = 0;
};

struct MicFormat {
    int bitsPerSample = 16; // 8 (unsigned) or 16 (signed little-endian)
    int sampleRate = 8000;
    int blockBytes = 0;

    bool valid() const;
};

class MicCapture {
public:
    static MicCapture& instance();

    bool open(PlayApi_AudioCaptureCallback cb, const MicFormat& format, void* user);
    bool close();
    bool isOpen();

private:
    std::mutex m_mutex; // guards m_source
    std::unique_ptr<MicSource> m_source;
};

// Back ends (MicCapture.cpp and QtAudio.cpp).
std::unique_ptr<MicSource> openSyntheticMic(PlayApi_AudioCaptureCallback cb, const MicFormat& format,
                                            void* user, bool fromWav);
std::unique_ptr<MicSource> openQtMic(PlayApi_AudioCaptureCallback cb, const MicFormat& format, void* user);

} // namespace playapi
