/*
 * Converts text between UTF-8, single UTF-16 units and the CP936 double-byte code page, using
 * iconv descriptors that each thread opens once through Converters(). Convert runs one complete
 * iconv pass, and the per-character helpers AnsiCharToWide and WideCharToAnsi wrap it. Utf8ToAnsi
 * decodes each UTF-8 sequence, converts the unit and copies the ANSI bytes while room remains.
 * AnsiToUtf8 goes the other way: it takes high-bit bytes in pairs and re-encodes each unit as
 * UTF-8.
 */
#include "CharConvert.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// One pair of converters per thread: iconv descriptors are not safe to share, and opening one per
// character would dominate the cost.
struct AnsiConverters {
    // A failed open leaves (iconv_t)-1 here; Convert then returns -EINVAL instead of calling
    // iconv.
    iconv_t toAnsi = iconv_open("CP936", "UTF-16LE");
    iconv_t fromAnsi = iconv_open("UTF-16LE", "CP936");
    ~AnsiConverters()
    {
        if (toAnsi != reinterpret_cast<iconv_t>(-1))
            iconv_close(toAnsi);
        if (fromAnsi != reinterpret_cast<iconv_t>(-1))
            iconv_close(fromAnsi);
    }
};

AnsiConverters& Converters()
{
    thread_local AnsiConverters c;
    return c;
}

// Runs one whole conversion; returns the output byte count, or -errno.
int Convert(iconv_t cd, const char* in, size_t inLen, char* out, size_t outLen)
{
    if (cd == reinterpret_cast<iconv_t>(-1))
        return -EINVAL;
    // Clears state left by an earlier failed call on this per-thread descriptor, so each
    // conversion starts fresh.
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // reset shift state
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out;
    size_t inLeft = inLen, outLeft = outLen;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return -errno;
    // Flushes any pending output so that stateful encodings finish their sequence.
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return -errno;
    // The result is the bytes actually produced: for example, outLen 8 with 6 bytes left gives 2.
    return static_cast<int>(outLen - outLeft);
}

} // namespace

int Utf8DecodeChar(uint16_t* value, const unsigned char* bytes)
{
    if (!value || !bytes)
        return -1;
    const unsigned char lead = bytes[0];
    int len;
    unsigned char mask;
    if (lead < 0x80) {
        len = 1;
        mask = 0x7F;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
        len = 2;
        mask = 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        mask = 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        len = 4;
        mask = 0x07;
    } else if (lead >= 0xF8 && lead <= 0xFB) {
        len = 5;
        mask = 0x03;
    } else if (lead >= 0xFC && lead <= 0xFD) {
        len = 6;
        mask = 0x01;
    } else {
        return 8;
    }
    // Bits above 16 are shifted out. For C3 A9: 0xC3 & 0x1F is 3, then (3 << 6) | 0x29 gives 0xE9,
    // and the length is 2.
    uint16_t v = lead & mask;
    for (int i = 1; i < len; ++i) {
        if (bytes[i] == 0)
            return 8; // cut short by the terminator: never read past it
        v = static_cast<uint16_t>((v << 6) | (bytes[i] & 0x3F));
    }
    *value = v;
    return len;
}

int Utf8EncodeChar(unsigned char* out, uint16_t value)
{
    if (value == 0)
        return -1;
    if (value <= 0x7F) {
        out[0] = static_cast<unsigned char>(value);
        return 1;
    }
    if (value <= 0x7FF) {
        out[0] = static_cast<unsigned char>(0xC0 | (value >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (value & 0x3F));
        return 2;
    }
    // The three-byte form covers every remaining 16-bit value. For 0x4E2D it writes E4 B8 AD.
    out[0] = static_cast<unsigned char>(0xE0 | (value >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (value & 0x3F));
    return 3;
}

int AnsiCharToWide(const unsigned char bytes[2], uint16_t* out)
{
    unsigned char units[8];
    const int n = Convert(Converters().fromAnsi, reinterpret_cast<const char*>(bytes), 2,
                          reinterpret_cast<char*>(units), sizeof units);
    // An output of fewer than 2 bytes holds no whole UTF-16 unit. A zero-byte success is reported
    // as -EILSEQ.
    if (n < 2) {
        *out = '?';
        return n < 0 ? n : -EILSEQ;
    }
    *out = static_cast<uint16_t>(units[0] | (units[1] << 8));
    return n / 2;
}

int WideCharToAnsi(uint16_t unit, unsigned char* out, int* count)
{
    // The unit is laid out low byte first to match the UTF-16LE input that the toAnsi descriptor
    // expects.
    const unsigned char in[2] = {static_cast<unsigned char>(unit & 0xFF),
                                 static_cast<unsigned char>(unit >> 8)};
    char buf[8];
    const int n = Convert(Converters().toAnsi, reinterpret_cast<const char*>(in), 2, buf, sizeof buf);
    // An error, or a result wider than the 2-byte out buffer, falls back to a single '?'.
    if (n < 1 || n > 2) {
        out[0] = '?';
        *count = 1;
        return 1;
    }
    std::memcpy(out, buf, static_cast<size_t>(n));
    *count = n;
    return n;
}

size_t Utf8ToAnsi(const char* utf8, char* out, size_t outSize)
{
    if (!utf8 || !out || outSize == 0)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    size_t written = 0;
    while (*p) {
        uint16_t value = 0;
        const int len = Utf8DecodeChar(&value, p);
        // A byte that cannot start a sequence, or a sequence cut short by the terminator, is
        // skipped one byte at a time.
        if (len == 8) {
            ++p;
            continue;
        }
        unsigned char bytes[2];
        int count = 0;
        WideCharToAnsi(value, bytes, &count);
        // One byte is always kept for the terminator. With outSize 4, at most 3 bytes are written,
        // and a 2-byte character that no longer fits ends the loop.
        if (written + static_cast<size_t>(count) > outSize - 1)
            break;
        std::memcpy(out + written, bytes, static_cast<size_t>(count));
        written += static_cast<size_t>(count);
        p += len;
    }
    out[written] = 0;
    return written;
}

QString AnsiToUtf8(const char* ansi)
{
    if (!ansi)
        return QString();
    const auto* p = reinterpret_cast<const unsigned char*>(ansi);
    QByteArray utf8;
    // Each input byte becomes at most 2 UTF-8 bytes here: either one ASCII byte, or a pair that
    // becomes up to 3 bytes.
    utf8.reserve(static_cast<qsizetype>(std::strlen(ansi)) * 2 + 2);
    while (*p) {
        if (*p & 0x80) {
            if (p[1] == 0)
                break; // a lead byte cut off by the terminator
            uint16_t unit = 0;
            AnsiCharToWide(p, &unit);
            unsigned char enc[3];
            const int n = Utf8EncodeChar(enc, unit);
            // A unit of 0 encodes to -1, so nothing is appended for it.
            if (n > 0)
                utf8.append(reinterpret_cast<const char*>(enc), n);
            p += 2;
        } else {
            utf8.append(static_cast<char>(*p));
            ++p;
        }
    }
    return QString::fromUtf8(utf8);
}
