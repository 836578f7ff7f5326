#pragma once
// Where the microphone capture (CAudioCollection) gets its PCM: an audio input that writes what it
// captures into a sink device, as QAudioSource does in push mode. The default input is chosen by the
// ZORVIK_AUDIO environment value, as the decoder library chooses its own (ext/playapi/PlayApi.h):
//   unset or "qt"   QAudioSource on the default input device;
//   "null" or "wav" silence at the real-time rate (machines and CI runs without a sound device).
// Tests install an input of their own (CAudioCollection::SetInputFactory).
//
// Threads: made, started, stopped and destroyed on the capture object's thread, which must run an
// event loop; the input writes into the sink on that thread.
#include <QAudioFormat>
#include <functional>
#include <memory>

class QIODevice;

class PcmInput {
public:
    virtual ~PcmInput() = default;
    // Starts writing PCM of the format into sink: false when it cannot (no device, format refused).
    virtual bool Start(QIODevice* sink, const QAudioFormat& format) = 0;
    virtual void Stop() = 0;
};

using PcmInputFactory = std::function<std::unique_ptr<PcmInput>()>;

// The input ZORVIK_AUDIO names (see above).
std::unique_ptr<PcmInput> MakeDefaultPcmInput();
