/*
 * Writes 16-bit PCM WAV files as samples arrive and reads such a file whole. WavWriter writes a
 * 44-byte header with zero sizes when it opens the file, appends raw samples, and close() rewrites
 * the header with the final byte count before giving the file its name. readWav loads up to about
 * 64 MiB, walks the RIFF chunks, and takes the first data chunk that follows a usable fmt chunk.
 */
#include "WavFile.h"

#include "FileWrite.h"
#include "Log.h"
#include "OwnFiles.h"

#include <cstring>
#include <sys/stat.h>

namespace playapi {

namespace {
// The RIFF size field holds 36 + data bytes, so the data is capped where that sum still fits in 32
// bits.
constexpr uint32_t kMaxWavDataBytes = 0xFFFFFFFFu - 36;

void put16(uint8_t* p, uint16_t v)
{
    p[0] = v & 0xFF;
    p[1] = v >> 8;
}
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (v >> (8 * i)) & 0xFF;
}
uint16_t get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t get32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Fields of the 44-byte PCM header: byte rate is rate × channels × 2, e.g. 44100 Hz stereo gives
// 176400, and block align is 4.
void header(uint8_t* h, int rate, int channels, uint32_t dataBytes)
{
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, static_cast<uint16_t>(channels));
    put32(h + 24, static_cast<uint32_t>(rate));
    put32(h + 28, static_cast<uint32_t>(rate * channels * 2));
    put16(h + 32, static_cast<uint16_t>(channels * 2));
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
}
} // namespace

WavWriter::WavWriter(std::string path, int sampleRate, int channels)
    : m_path(std::move(path)), m_rate(sampleRate), m_channels(channels)
{
    m_file = createPartialFile(m_path, &m_tmp);
    if (m_file) {
        ::fstat(fileno(m_file), &m_made);
        uint8_t h[44];
        // The sizes stay zero until close() knows the byte count and rewrites this header.
        header(h, m_rate, m_channels, 0);
        std::fwrite(h, 1, sizeof h, m_file);
    }
}

void WavWriter::write(const int16_t* samples, size_t count)
{
    // A write that would pass the cap is dropped whole. Only what fwrite reports as written is
    // counted, so the header matches the file.
    if (!m_file || m_dataBytes + count * 2 > kMaxWavDataBytes)
        return;
    // WAV is little-endian, as is every machine this runs on.
    m_dataBytes += std::fwrite(samples, 2, count, m_file) * 2;
}

bool WavWriter::close()
{
    if (!m_file)
        return false;
    uint8_t h[44];
    header(h, m_rate, m_channels, static_cast<uint32_t>(m_dataBytes));
    bool ok = std::fseek(m_file, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, m_file) == sizeof h;
    ok = std::fflush(m_file) == 0 && ok;
    // Never over a file: the first free numbered name when m_path is taken. Put in place from the
    // file written, so whatever another user put at its hidden name meanwhile never takes the name.
    std::string kept;
    ok = ok && ownfiles::PlaceOwnFile(fileno(m_file), m_made, m_tmp, m_path, &kept) == 0;
    if (!ok)
        ownfiles::RemoveOwnFile(m_tmp, m_made); // only the file made here
    else if (kept != m_path)
        logLine("%s exists; the sound is kept as %s", m_path.c_str(), kept.c_str());
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}

bool readWav(const std::string& path, WavData& out, std::string* error)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    constexpr size_t kMaxBytes = 64u * 1024 * 1024;
    // Reading stops once 64 MiB is reached, so the last block can add up to 64 KiB beyond that.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() < kMaxBytes)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        *error = "not a WAV file";
        return false;
    }
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint32_t size = get32(bytes.data() + pos + 4);
        const uint8_t* body = bytes.data() + pos + 8;
        const size_t avail = bytes.size() - pos - 8;
        // A chunk size larger than the bytes that remain is clamped, so a truncated data chunk
        // still yields the samples present.
        const size_t len = size < avail ? size : avail;
        if (std::memcmp(bytes.data() + pos, "fmt ", 4) == 0 && len >= 16) {
            // Format tag 1 is PCM, and offset 14 holds the bits per sample.
            if (get16(body) != 1 || get16(body + 14) != 16) {
                *error = "only 16-bit PCM WAV files are read";
                return false;
            }
            out.channels = get16(body + 2);
            out.sampleRate = static_cast<int>(get32(body + 4));
            haveFormat =
                out.channels > 0 && out.channels <= 8 && out.sampleRate > 0 && out.sampleRate <= 192000;
        } else if (std::memcmp(bytes.data() + pos, "data", 4) == 0 && haveFormat) {
            if (len < 2) {
                *error = "the WAV file holds no sample";
                return false;
            }
            // An odd trailing byte is dropped: a len of 7 gives 3 samples.
            out.samples.resize(len / 2);
            std::memcpy(out.samples.data(), body, out.samples.size() * 2);
            return true;
        }
        // Chunks are padded to an even size: a size of 5 advances pos by 14.
        pos += 8 + static_cast<size_t>(size) + (size & 1);
    }
    *error = "no PCM data in the WAV file";
    return false;
}

} // namespace playapi
