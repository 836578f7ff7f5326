#pragma once
// Sound output of the ports and the microphone, with their back ends. ZORVIK_AUDIO chooses:
//   unset or "qt"  Qt Multimedia (QAudioSink / QAudioSource on one audio thread of this library; needs
//                  the program's QCoreApplication, else output is dropped and capture fails);
//   "null"         output dropped; the microphone delivers silence at the real-time rate;
//   "wav"          output of port N written to $ZORVIK_AUDIO_OUT_DIR/portN.wav; the microphone reads
//                  $ZORVIK_AUDIO_IN_WAV, then delivers silence.
// The variable is read at each open, so a test may set it before it opens anything.

#include "PlayApi.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace playapi {

enum class AudioBackend { Qt, Null, Wav };
AudioBackend audioBackend();

// One port's sound. write() is called by the port's decode thread; the sink is destroyed by whichever
// thread stops the sound, under the port's sound lock.
class SoundSink {
public:
    virtual ~SoundSink() = default;
    virtual void write(const int16_t* samples, size_t count) = 0; // interleaved
};

// Never null: when no device can play, a sink that drops what it is given.
std::unique_ptr<SoundSink> openSoundSink(int port, int sampleRate, int channels);

// Stops the Qt audio thread (library unload).
void shutdownSound();

} // namespace playapi
