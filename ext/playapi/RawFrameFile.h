#pragma once
// A file in the stream frame format: our raw recordings and the streams downloaded from devices.
// Opening indexes every frame (offset, time, key flag), so positions and seeks are exact. Damage inside
// the file is skipped up to the next valid frame, which comes as a discontinuity; a truncated last frame (a
// download cut short) ends the file there. Used only by the port's decode thread after opening.

#include "MediaFrame.h"
#include "MediaSource.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace playapi {

class RawFrameFile final : public MediaSource {
public:
    struct Entry {
        uint64_t offset = 0; // of the header
        mediaframe::FrameHeader header;
        bool afterDamage = false; // bytes before it were skipped: frames may be missing
    };

    // Null (with a reason in *error) when the file cannot be read or holds no video frame.
    static std::unique_ptr<RawFrameFile> open(const std::string& path, std::string* error);
    ~RawFrameFile() override;

    Result next(EncodedFrame& out) override;
    bool seekable() const override { return true; }
    bool seekToMs(int64_t timeMs) override;
    int64_t firstMs() const override { return m_firstMs; }
    int64_t lastMs() const override { return m_lastMs; }

    const std::vector<Entry>& index() const { return m_index; }
    uint64_t skippedBytes() const { return m_skipped; }

    // Whether the first bytes of a file are a frame-format header.
    static bool sniff(const uint8_t* data, size_t len);

private:
    RawFrameFile() = default;
    bool buildIndex(std::string* error);

    FILE* m_file = nullptr;
    uint64_t m_size = 0;
    std::vector<Entry> m_index;
    size_t m_next = 0;
    bool m_gapReported = false; // the discontinuity before m_next was handed out
    std::vector<uint8_t> m_payload;
    int64_t m_firstMs = 0;
    int64_t m_lastMs = 0;
    uint64_t m_skipped = 0;
};

} // namespace playapi
