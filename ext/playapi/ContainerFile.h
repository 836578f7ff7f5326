#pragma once
// A file that libavformat reads: AVI, MP4 and raw H.264/H.265 elementary streams (our raw recordings).
// The video must be H.264 or H.265; it leaves here in Annex-B form whatever the container stored.
// Times are milliseconds from the file's creation time when the file carries one (our MP4 recordings
// do), else from 0. Used only by the port's decode thread after opening.

#include "FfmpegPtr.h"
#include "MediaSource.h"

#include <memory>
#include <string>

namespace playapi {

// A file's stamps are whatever its writer put there. Times taken from them are held within
// +-mediaframe::kMaxTimeMs, as the frame format holds its own, so the differences, microseconds and
// 90 kHz ticks that pacing and recording compute from them cannot wrap.
int64_t BoundFileMs(int64_t ms);
// The time in milliseconds of stamp ts (time base tb) of a stream that starts at stamp start, counted
// from baseMs; saturates instead of wrapping, then bounded as above.
int64_t FileStampMs(int64_t ts, AVRational tb, int64_t start, int64_t baseMs);

// An H.265 configuration record (hvcC) holds a stream's parameter sets: a few NAL units (VPS, SPS,
// PPS, SEI). Converting it to Annex-B grows a buffer once per unit, so a record that announces more
// than kMaxParameterSetUnits units costs time and memory out of all proportion; such a record, or one
// whose units run past its end, is refused (false). Extradata that is Annex-B already, or too short to
// be a record, passes (the converter leaves it as it is). Pure; any thread.
constexpr int kMaxParameterSetUnits = 64;
bool HvccLooksSane(const uint8_t* data, int size);

class ContainerFile final : public MediaSource {
public:
    static std::unique_ptr<ContainerFile> open(const std::string& path, std::string* error);

    Result next(EncodedFrame& out) override;
    bool seekable() const override { return true; }
    bool seekToMs(int64_t timeMs) override;
    int64_t firstMs() const override { return m_baseMs; }
    int64_t lastMs() const override { return BoundFileMs(m_baseMs + m_durationMs); }

private:
    ContainerFile() = default;

    InputFormatPtr m_fmt;
    BsfPtr m_bsf;
    PacketPtr m_in;  // read from the file
    PacketPtr m_out; // video after the Annex-B filter, or audio
    int m_video = -1;
    int m_audio = -1;
    int64_t m_videoStart = 0; // first time stamp of the video stream, in its time base
    int64_t m_baseMs = 0;
    bool m_absolute = false;
    int64_t m_durationMs = 0;
    int64_t m_lastVideoMs = -1;
    bool m_eof = false;
};

} // namespace playapi
