/*
 * Encodes 16-bit PCM to G.711 by table lookup. Both tables are computed by constexpr functions and
 * checked at compile time. Each sample's magnitude indexes a table, and a negative sample then
 * clears bit 7 of the code.
 */
#include "G711.h"

#include <array>

namespace {

// TA[i]: the A-law code of the magnitudes 16 i .. 16 i + 15.
constexpr std::array<uint8_t, 2048> MakeAlawTable()
{
    std::array<uint8_t, 2048> table{};
    constexpr int bounds[8] = {31, 63, 127, 255, 511, 1023, 2047, 4095};
    for (int i = 0; i < 2048; ++i) {
        // v is the magnitude at 13-bit scale (2 i). For example, i = 2047 gives v 4094, segment 7
        // and mantissa (4094 >> 7) & 15 = 15, so 0x7F ^ 0xD5 = 0xAA.
        const int v = (16 * i) >> 3;
        int s = 0;
        while (s < 7 && v > bounds[s])
            ++s;
        const int code = s < 2 ? (s << 4) | ((v >> 1) & 15) : (s << 4) | ((v >> s) & 15);
        table[i] = static_cast<uint8_t>(code ^ 0xD5);
    }
    return table;
}

// TU[i]: the mu-law code of the magnitudes 4 + 8 i .. 11 + 8 i.
constexpr std::array<uint8_t, 4096> MakeMulawTable()
{
    std::array<uint8_t, 4096> table{};
    constexpr int bounds[8] = {63, 127, 255, 511, 1023, 2047, 4095, 8191};
    for (int i = 0; i < 4096; ++i) {
        const int magnitude = 4 + 8 * i;
        // The bias of 33 is added after the cap at 8159. For example, i = 0 gives 4 >> 2 = 1 and v
        // 34, so segment 0, mantissa 1 and code 0xFE. i = 4095 reaches v 8192 and takes 0x80.
        const int v = ((magnitude >> 2) < 8159 ? (magnitude >> 2) : 8159) + 33;
        if (v > 8191) {
            table[i] = 0x80;
            continue;
        }
        int s = 0;
        while (s < 7 && v > bounds[s])
            ++s;
        table[i] = static_cast<uint8_t>(((s << 4) | ((v >> (s + 1)) & 15)) ^ 0xFF);
    }
    return table;
}

constexpr std::array<uint8_t, 2048> kAlaw = MakeAlawTable();
constexpr std::array<uint8_t, 4096> kMulaw = MakeMulawTable();
static_assert(kAlaw[0] == 0xD5 && kAlaw[1] == 0xD4 && kAlaw[2047] == 0xAA);
static_assert(kMulaw[0] == 0xFE && kMulaw[1] == 0xFD && kMulaw[4095] == 0x80);

int Magnitude(int16_t sample)
{
    // Mapping INT16_MIN to 32767 keeps both indexes inside their tables; 32768 >> 4 would be 2048.
    return sample == INT16_MIN ? 32767 : (sample < 0 ? -sample : sample);
}

int16_t ReadSample(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

template <uint8_t (*Encode)(int16_t)>
int EncodeBlock(const uint8_t* samples, uint8_t* output, int length, int* count)
{
    if (!samples || !output || !count || length < 0)
        return 0;
    const int n = length / 2;
    for (int i = 0; i < n; ++i)
        output[i] = Encode(ReadSample(samples + 2 * i));
    *count = n;
    return 1;
}

} // namespace

uint8_t G711AlawSample(int16_t sample)
{
    const uint8_t code = kAlaw[Magnitude(sample) >> 4];
    return sample < 0 ? static_cast<uint8_t>(code & 0x7F) : code;
}

uint8_t G711MulawSample(int16_t sample)
{
    const int m = Magnitude(sample);
    // Magnitudes 0..3 lie below the first table range, which starts at 4, and take 0xFF.
    const uint8_t code = m <= 3 ? 0xFF : kMulaw[(m - 4) >> 3];
    return sample < 0 ? static_cast<uint8_t>(code & 0x7F) : code;
}

int G711AlawEncode(const uint8_t* samples, uint8_t* output, int length, int* count)
{
    return EncodeBlock<G711AlawSample>(samples, output, length, count);
}

int G711MulawEncode(const uint8_t* samples, uint8_t* output, int length, int* count)
{
    return EncodeBlock<G711MulawSample>(samples, output, length, count);
}
