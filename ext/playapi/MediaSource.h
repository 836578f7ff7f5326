#pragma once
// Where a port's compressed frames come from: a stream fed through PlayApi_InputData, or a file.
// Used only by the port's decode thread.

#include "EncodedFrame.h"

#include <cstdint>

namespace playapi {

class MediaSource {
public:
    enum class Result {
        Frame,         // out holds a frame; its data stays valid until the next call
        NeedMore,      // a stream has no complete frame yet
        Discontinuity, // stream data was lost here: wait for the next key frame
        End,           // a file has no more frames
    };

    virtual ~MediaSource() = default;
    virtual Result next(EncodedFrame& out) = 0;

    // Files only.
    virtual bool seekable() const { return false; }
    // Moves to the video key frame at or before timeMs (the first one when there is none).
    virtual bool seekToMs(int64_t timeMs) { return false; }
    // Media time of the first and last video frame; equal when unknown.
    virtual int64_t firstMs() const { return 0; }
    virtual int64_t lastMs() const { return 0; }
};

} // namespace playapi
