/*
 * Walks the top-level boxes of a fragmented MP4 through a caller-supplied byte reader. The moov
 * and each moof are read whole into a buffer and parsed in memory. ReadMoov finds the video
 * track's id, timescale and default sample duration, and ReadMoof sums that track's sample
 * durations within one fragment. ScanMp4Fragments counts a fragment, and moves the readable end
 * past it, only once the mdat that follows fits in the file. Every offset is checked against its
 * box or the file end before use, so a bad size ends the walk instead of reading past it.
 */
#include "Mp4Fragments.h"

#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int64_t kMaxWholeBoxBytes = 4 << 20;          // a moov or moof read whole; a bigger one is damaged
constexpr uint32_t kMaxSamplesWithoutFields = 1u << 20; // a run whose samples take no bytes
constexpr uint64_t kMaxTicks = uint64_t(1) << 52;       // more time than any recording: damaged

// Packs a four-character box type into the big-endian u32 that a header carries, so types compare
// as integers.
constexpr uint32_t Type(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
           uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

struct Box {
    uint32_t type = 0;
    int64_t start = 0;
    int64_t payload = 0; // where the contents begin
    int64_t end = 0;
};

// A box header at `at` that fits in [at, end); a size of 0 ("to the end") is not taken.
bool ReadHeader(const Mp4ByteReader& read, int64_t at, int64_t end, Box* box)
{
    uint8_t h[16];
    // The 32-bit size counts the header itself. A size of 1 means a 64-bit size follows the type,
    // giving a 16-byte header.
    if (end - at < 8 || !read(at, h, 8))
        return false;
    uint64_t size = qFromBigEndian<uint32_t>(h);
    int64_t header = 8;
    if (size == 1) {
        if (end - at < 16 || !read(at + 8, h + 8, 8))
            return false;
        size = qFromBigEndian<uint64_t>(h + 8);
        header = 16;
    }
    // A size of 0 is below the header length and fails here, as does a size that runs past end.
    // For example, a box at 100 with end 150 and size 60 is rejected.
    if (size < uint64_t(header) || size > uint64_t(end - at))
        return false;
    box->type = qFromBigEndian<uint32_t>(h + 4);
    box->start = at;
    box->payload = at + header;
    box->end = at + int64_t(size);
    return true;
}

// Boxes inside a box read into memory.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    const Mp4ByteReader Reader() const
    {
        return [this](int64_t offset, void* out, size_t length) {
            // Comparing length with m_size - offset, after bounding offset, avoids overflow in
            // offset + length.
            if (offset < 0 || uint64_t(offset) > m_size || length > m_size - size_t(offset))
                return false;
            std::memcpy(out, m_data + offset, length);
            return true;
        };
    }
    size_t Size() const { return m_size; }
    // A big-endian u32 at offset, 0 beyond the end (the callers check the box's length first).
    uint32_t U32(int64_t offset) const
    {
        return offset >= 0 && uint64_t(offset) + 4 <= m_size ? qFromBigEndian<uint32_t>(m_data + offset) : 0;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

// Calls f(box) for each child box of [begin, end) in order, until one does not fit.
template <typename F> void Children(const Bytes& bytes, int64_t begin, int64_t end, F f)
{
    const Mp4ByteReader read = bytes.Reader();
    Box box;
    // A child that does not fit ends the walk, and the siblings after it are never visited.
    for (int64_t at = begin; at < end && ReadHeader(read, at, end, &box); at = box.end)
        f(box);
}

struct Tracks {
    uint32_t videoId = 0;
    uint32_t timescale = 0;
    uint32_t defaultDuration = 0; // trex of the video track
    bool fragmented = false;      // an mvex
};

Tracks ReadMoov(const Bytes& b)
{
    Tracks t;
    std::vector<std::pair<uint32_t, uint32_t>> trex; // track id, default sample duration
    Children(b, 0, int64_t(b.Size()), [&](const Box& child) {
        // Only the first trak that proves to be video is kept. Once videoId is set, later traks
        // are skipped.
        if (child.type == Type("trak") && t.videoId == 0) {
            uint32_t id = 0, timescale = 0;
            bool video = false;
            Children(b, child.payload, child.end, [&](const Box& box) {
                if (box.type == Type("tkhd") && box.end - box.payload >= 24)
                    id = b.U32(box.payload + (b.U32(box.payload) >> 24 == 1 ? 20 : 12));
                if (box.type != Type("mdia"))
                    return;
                Children(b, box.payload, box.end, [&](const Box& m) {
                    if (m.type == Type("mdhd") && m.end - m.payload >= 24)
                        timescale = b.U32(m.payload + (b.U32(m.payload) >> 24 == 1 ? 20 : 12));
                    if (m.type == Type("hdlr") && m.end - m.payload >= 12)
                        video = b.U32(m.payload + 8) == Type("vide");
                });
            });
            if (video && id != 0 && timescale != 0) {
                t.videoId = id;
                t.timescale = timescale;
            }
        } else if (child.type == Type("mvex")) {
            t.fragmented = true;
            Children(b, child.payload, child.end, [&](const Box& box) {
                if (box.type == Type("trex") && box.end - box.payload >= 24)
                    trex.emplace_back(b.U32(box.payload + 4), b.U32(box.payload + 12));
            });
        }
    });
    // trex entries are matched after the walk because mvex may come before the video trak.
    for (const auto& [id, duration] : trex)
        if (id == t.videoId)
            t.defaultDuration = duration;
    return t;
}

// The video track's ticks in a moof; false for a fragment that cannot be read.
bool ReadMoof(const Bytes& b, const Tracks& tracks, uint64_t* ticks)
{
    bool ok = true;
    uint64_t sum = 0;
    Children(b, 0, int64_t(b.Size()), [&](const Box& traf) {
        if (traf.type != Type("traf"))
            return;
        bool video = false;
        // Each traf starts from the trex default, which its tfhd may override.
        uint32_t defaultDuration = tracks.defaultDuration;
        Children(b, traf.payload, traf.end, [&](const Box& box) {
            const int64_t length = box.end - box.payload;
            if (box.type == Type("tfhd")) {
                if (length < 8) {
                    ok = false;
                    return;
                }
                const uint32_t flags = b.U32(box.payload) & 0xffffff;
                video = b.U32(box.payload + 4) == tracks.videoId;
                // Skips base-data-offset (flag 0x01, 8 bytes) and sample-description-index (0x02,
                // 4 bytes) to reach default-sample-duration (0x08).
                int64_t at = box.payload + 8 + (flags & 0x01 ? 8 : 0) + (flags & 0x02 ? 4 : 0);
                if (flags & 0x08) {
                    if (at + 4 > box.end) {
                        ok = false;
                        return;
                    }
                    defaultDuration = b.U32(at);
                }
                return;
            }
            if (box.type != Type("trun") || !video)
                return;
            if (length < 8) {
                ok = false;
                return;
            }
            const uint32_t flags = b.U32(box.payload) & 0xffffff;
            const uint32_t count = b.U32(box.payload + 4);
            // Skips data-offset (0x01) and first-sample-flags (0x04). Each of the per-sample
            // duration, size, flags and composition offset fields (0x100 to 0x800) adds 4 bytes
            // per sample.
            int64_t at = box.payload + 8 + (flags & 0x01 ? 4 : 0) + (flags & 0x04 ? 4 : 0);
            int64_t perSample = 0;
            for (uint32_t bit : {0x100u, 0x200u, 0x400u, 0x800u})
                perSample += flags & bit ? 4 : 0;
            // Division avoids overflow in count * perSample; for example, 100 bytes left at 8
            // bytes per sample allow 12 samples. A run without per-sample fields is capped at
            // kMaxSamplesWithoutFields, since its samples take no bytes.
            if (at > box.end || (perSample > 0 && int64_t(count) > (box.end - at) / perSample) ||
                (perSample == 0 && count > kMaxSamplesWithoutFields)) {
                ok = false;
                return;
            }
            for (uint32_t i = 0; i < count; ++i, at += perSample)
                sum += flags & 0x100 ? b.U32(at) : defaultDuration;
            // A run holds at most 2^20 samples of under 2^32 ticks each. Checking after each run
            // therefore catches the total before it can overflow, and ok stays false once cleared.
            ok = ok && sum <= kMaxTicks;
        });
    });
    *ticks = sum;
    return ok;
}

// Reads a whole box into memory; false when it is too big or cannot be read.
bool ReadWhole(const Mp4ByteReader& read, const Box& box, std::vector<uint8_t>* out)
{
    const int64_t length = box.end - box.payload;
    // The 4 MiB cap bounds memory for a damaged or hostile box size.
    if (length > kMaxWholeBoxBytes)
        return false;
    out->resize(size_t(length));
    return length == 0 || read(box.payload, out->data(), size_t(length));
}

} // namespace

Mp4Extent ScanMp4Fragments(int64_t size, const Mp4ByteReader& read)
{
    Mp4Extent e;
    e.fileBytes = size;
    bool ftyp = false;
    Tracks tracks;
    int64_t readable = 0;
    int64_t fragments = 0;
    uint64_t ticks = 0;
    bool moofPending = false; // a moof read, its mdat not yet seen
    uint64_t pendingTicks = 0;
    std::vector<uint8_t> contents;
    Box box;
    for (int64_t at = 0; at < size && ReadHeader(read, at, size, &box); at = box.end) {
        if (box.type == Type("ftyp")) {
            // ftyp counts only when it is the very first box.
            ftyp = at == 0;
        } else if (box.type == Type("moov")) {
            // A moov before ftyp, a second moov, or one too big to read ends the scan.
            if (!ftyp || tracks.videoId != 0 || !ReadWhole(read, box, &contents))
                break;
            const Tracks read = ReadMoov(Bytes(contents.data(), contents.size()));
            if (read.videoId == 0 || !read.fragmented)
                break;
            tracks = read;
            // A usable moov alone makes the file readable up to the end of moov.
            readable = box.end;
        } else if (box.type == Type("moof")) {
            if (tracks.videoId == 0 || !ReadWhole(read, box, &contents) ||
                !ReadMoof(Bytes(contents.data(), contents.size()), tracks, &pendingTicks))
                break;
            // The moof's ticks wait in pendingTicks until its mdat is seen; a second moof before
            // an mdat replaces them.
            moofPending = true;
        } else if (box.type == Type("mdat")) {
            if (!moofPending)
                break; // media data without its fragment header: not a file of ours
            moofPending = false;
            if (ticks + pendingTicks > kMaxTicks)
                break;
            ++fragments;
            ticks += pendingTicks;
            readable = box.end;
        } else if (box.type == Type("mfra")) {
            // mfra ends the walk, and it extends the readable part only when no fragment is left
            // half done.
            if (!moofPending && tracks.videoId != 0)
                readable = box.end;
            break;
        }
    }
    // Without a usable video track, the extent is returned with fragmented false and readableBytes
    // 0.
    if (tracks.videoId == 0)
        return e;
    e.fragmented = true;
    e.readableBytes = readable;
    e.fragments = fragments;
    // Splitting into whole seconds and a remainder keeps ticks * 1000 from overflowing. For
    // example, 90500 ticks at 90000 per second give 1000 + 500*1000/90000 = 1005 ms.
    e.videoMs =
        int64_t((ticks / tracks.timescale) * 1000 + (ticks % tracks.timescale) * 1000 / tracks.timescale);
    return e;
}

Mp4Extent ScanMp4File(const QString& path)
{
    // O_NONBLOCK keeps open from blocking on a FIFO or device, and ScanMp4Fd then rejects anything
    // that is not a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Mp4Extent();
    const Mp4Extent extent = ScanMp4Fd(fd);
    ::close(fd);
    return extent;
}

Mp4Extent ScanMp4Fd(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Mp4Extent();
    return ScanMp4Fragments(int64_t(st.st_size), [fd](int64_t offset, void* out, size_t length) {
        auto* to = static_cast<char*>(out);
        while (length > 0) {
            // pread reads at the offset without moving the file position. EINTR is retried, and a
            // return of 0 (end of file) fails the read.
            const ssize_t n = ::pread(fd, to, length, off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            to += n;
            offset += n;
            length -= size_t(n);
        }
        return true;
    });
}

bool CutMp4File(int fd, const Mp4Extent& extent)
{
    if (extent.Whole())
        return true;
    // Truncates at the end of the last complete fragment; a whole extent returns true without
    // touching the file.
    return ::ftruncate(fd, off_t(extent.readableBytes)) == 0;
}
