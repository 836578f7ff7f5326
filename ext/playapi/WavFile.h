#pragma once
// The little of WAV that the test back ends need: writing 16-bit PCM as it arrives, and reading a
// 16-bit PCM file whole. A WavWriter belongs to one port's sound sink (written by its decode thread,
// closed by whichever thread stops the sound, under the port's sound lock); readWav() is reentrant.

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace playapi {

// Writes a WAV file under a temporary name; close() fills in the sizes and gives it its name, or the
// first free numbered name beside it when a file stands there, from the file written
// (ownfiles::PlaceOwnFile).
class WavWriter {
public:
    WavWriter(std::string path, int sampleRate, int channels);
    ~WavWriter() { close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool ok() const { return m_file != nullptr; }
    void write(const int16_t* samples, size_t count);
    bool close();

private:
    std::string m_path;
    std::string m_tmp;
    struct stat m_made {}; // the file made at m_tmp
    FILE* m_file = nullptr;
    int m_rate;
    int m_channels;
    uint64_t m_dataBytes = 0;
};

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // interleaved
};

// Reads a PCM WAV file of 16-bit samples (at least one); false (with the reason) for anything else.
bool readWav(const std::string& path, WavData& out, std::string* error);

} // namespace playapi
