/*
 * Indexes a file of framed records in one pass at open: each entry keeps the frame's offset, its
 * header and whether damage preceded it, and records the first and last video stamps. next then
 * reads payloads through that index in order, and seekToMs moves the read position to a video key
 * frame. Damaged bytes are skipped by scanning for the next valid header, and a truncated tail is
 * counted as skipped. The first frame after a gap makes next report one discontinuity before that
 * frame is returned.
 */
#include "RawFrameFile.h"

#include "StreamSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace playapi {

using mediaframe::kHeaderSize;

namespace {
// A file longer than this many frames is refused rather than indexed without bound (about 46 hours
// at 25 frames a second with audio).
constexpr size_t kMaxIndexedFrames = 8'000'000;
constexpr size_t kScanBlockBytes = 64 * 1024;

// False on a failed seek or a short read, which includes any read past the end.
bool readAt(FILE* f, uint64_t offset, uint8_t* buf, size_t len)
{
    if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return fread(buf, 1, len, f) == len;
}
} // namespace

bool RawFrameFile::sniff(const uint8_t* data, size_t len)
{
    mediaframe::FrameHeader h;
    return mediaframe::readHeader(data, len, &h) == mediaframe::HeaderError::None;
}

std::unique_ptr<RawFrameFile> RawFrameFile::open(const std::string& path, std::string* error)
{
    std::unique_ptr<RawFrameFile> f(new RawFrameFile);
    f->m_file = std::fopen(path.c_str(), "rb");
    if (!f->m_file) {
        *error = std::string("cannot open: ") + std::strerror(errno);
        return nullptr;
    }
    if (fseeko(f->m_file, 0, SEEK_END) != 0) {
        *error = "cannot seek";
        return nullptr;
    }
    f->m_size = static_cast<uint64_t>(ftello(f->m_file));
    if (!f->buildIndex(error))
        return nullptr;
    return f;
}

RawFrameFile::~RawFrameFile()
{
    if (m_file)
        std::fclose(m_file);
}

bool RawFrameFile::buildIndex(std::string* error)
{
    uint64_t offset = 0;
    bool damaged = false;
    uint8_t hdr[kHeaderSize];
    std::vector<uint8_t> scan;
    bool haveTime = false;
    // Fewer than a header's bytes left end the loop; those trailing bytes are not added to
    // m_skipped.
    while (offset + kHeaderSize <= m_size) {
        mediaframe::FrameHeader h;
        if (!readAt(m_file, offset, hdr, kHeaderSize)) {
            *error = "read error";
            return false;
        }
        if (mediaframe::readHeader(hdr, kHeaderSize, &h) != mediaframe::HeaderError::None) {
            // Damage: look for the next magic that starts a valid header.
            uint64_t pos = offset + 1;
            bool found = false;
            while (!found && pos + kHeaderSize <= m_size) {
                const size_t n = static_cast<size_t>(std::min<uint64_t>(kScanBlockBytes, m_size - pos));
                scan.resize(n);
                if (!readAt(m_file, pos, scan.data(), n))
                    break;
                for (size_t i = 0; i + 4 <= n; ++i) {
                    if (std::memcmp(scan.data() + i, "ZVMF", 4) != 0)
                        continue;
                    uint8_t candidate[kHeaderSize];
                    mediaframe::FrameHeader ch;
                    // A matching magic alone is not enough: a whole header must fit in the file
                    // and parse.
                    if (pos + i + kHeaderSize <= m_size && readAt(m_file, pos + i, candidate, kHeaderSize) &&
                        mediaframe::readHeader(candidate, kHeaderSize, &ch) ==
                            mediaframe::HeaderError::None) {
                        pos += i;
                        found = true;
                        break;
                    }
                }
                if (!found)
                    pos += n > 3 ? n - 3 : 1; // a magic may straddle two blocks
            }
            if (!found) {
                // No valid header remains: everything from offset to the end counts as skipped and
                // the index stops.
                m_skipped += m_size - offset;
                break;
            }
            m_skipped += pos - offset;
            offset = pos;
            // The flag marks only the next indexed entry and is cleared once that entry is pushed.
            damaged = true;
            continue;
        }
        if (offset + kHeaderSize + h.payloadLen > m_size) {
            m_skipped += m_size - offset; // truncated last frame
            break;
        }
        // The limit is checked before the push, so the index never holds more than
        // kMaxIndexedFrames entries.
        if (m_index.size() >= kMaxIndexedFrames) {
            *error = "too many frames";
            return false;
        }
        m_index.push_back({offset, h, damaged});
        damaged = false;
        // Only video stamps set the span; min and max are used because stamps are not assumed to
        // rise.
        if (mediaframe::isVideo(h.codec)) {
            const int64_t t = static_cast<int64_t>(h.timeMs);
            if (!haveTime) {
                m_firstMs = m_lastMs = t;
                haveTime = true;
            }
            m_firstMs = std::min(m_firstMs, t);
            m_lastMs = std::max(m_lastMs, t);
        }
        offset += kHeaderSize + h.payloadLen;
    }
    // A file whose frames are all audio is refused.
    if (!haveTime) {
        *error = "no video frame";
        return false;
    }
    return true;
}

MediaSource::Result RawFrameFile::next(EncodedFrame& out)
{
    if (m_next >= m_index.size())
        return Result::End;
    // The first call on a damaged entry returns Discontinuity without advancing; the next call
    // returns the frame and clears the flag.
    if (m_index[m_next].afterDamage && !m_gapReported) {
        m_gapReported = true;
        return Result::Discontinuity;
    }
    m_gapReported = false;
    const Entry& e = m_index[m_next++];
    m_payload.resize(e.header.payloadLen);
    if (e.header.payloadLen && !readAt(m_file, e.offset + kHeaderSize, m_payload.data(), e.header.payloadLen))
        return Result::End; // the file shrank under us
    out = toEncodedFrame(e.header, m_payload.data());
    return Result::Frame;
}

bool RawFrameFile::seekToMs(int64_t timeMs)
{
    // The scan keeps the last video key frame stamped at or before timeMs. Example: keys at 0,
    // 2000 and 4000 ms; a seek to 3000 lands on 2000, a seek before 0 on the first key, and a file
    // without keys at the start.
    size_t best = m_index.size();
    size_t firstKey = m_index.size();
    for (size_t i = 0; i < m_index.size(); ++i) {
        const auto& h = m_index[i].header;
        if (!mediaframe::isVideo(h.codec) || !h.keyFrame)
            continue;
        if (firstKey == m_index.size())
            firstKey = i;
        if (static_cast<int64_t>(h.timeMs) <= timeMs)
            best = i;
    }
    if (best == m_index.size())
        best = firstKey;
    if (best == m_index.size())
        best = 0;
    m_next = best;
    // Marking the gap as reported suppresses the discontinuity for the landed entry even if it
    // follows damage.
    m_gapReported = true; // a seek lands on a key frame: nothing is missing before it
    return true;
}

} // namespace playapi
