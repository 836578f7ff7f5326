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

class ContainerFile final : public MediaSource {
public:
    static std::unique_ptr<ContainerFile> open(const std::string& path, std::string* error);

    Result next(EncodedFrame& out) override;
    bool seekable() const override { return true; }
    bool seekToMs(int64_t timeMs) override;
    int64_t firstMs() const override { return m_baseMs; }
    int64_t lastMs() const override { return m_baseMs + m_durationMs; }

private:
    ContainerFile() = default;
    int64_t toMs(int64_t ts, AVRational tb, int64_t start) const;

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
