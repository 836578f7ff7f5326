/*
 * Wraps the iconv-based converters with bounded buffers and fixed terminators, and adds a strict
 * UTF-8 check, dotted IPv4 parsing and bounded text copying. AnsiToUtf8 converts into a temporary
 * array and then cuts it at a character boundary. Utf8ToAnsiStrict validates the whole text with
 * iconv before it calls Utf8ToAnsi.
 */
#include "TextConvert.h"

#include "CharConvert.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>

namespace quensdk {

namespace {

// Length of the longest prefix of text[0..len) that ends on a UTF-8 character boundary.
size_t WholeUtf8Prefix(const char* text, size_t len)
{
    size_t end = len;
    // Steps back over continuation bytes (10xxxxxx), so the cut lands just before the lead byte of
    // the character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

} // namespace

size_t AnsiToUtf8(const char* src, size_t srcSize, char* dst, size_t dstSize)
{
    if (!dst || dstSize == 0)
        return 0;
    dst[0] = 0;
    if (!src)
        return 0;
    // Copies at most srcSize bytes, because src need not be zero-terminated inside its field.
    const std::string bounded(src, strnlen(src, srcSize));
    const QByteArray utf8 = ::AnsiToUtf8(bounded.c_str()).toUtf8();
    size_t n = static_cast<size_t>(utf8.size());
    // Example: "a中" is 4 UTF-8 bytes, and with dstSize 4 only 3 fit; the third byte is a
    // continuation byte, so the cut goes back to 1 and only "a" is written.
    if (n > dstSize - 1)
        n = WholeUtf8Prefix(utf8.constData(), dstSize - 1);
    std::memcpy(dst, utf8.constData(), n);
    dst[n] = 0;
    return n;
}

size_t Utf8ToAnsi(const char* src, char* dst, size_t dstSize)
{
    if (!dst || dstSize < 2)
        return 0;
    const size_t n = src ? ::Utf8ToAnsi(src, dst, dstSize - 1) : 0;
    dst[n] = 0;
    dst[n + 1] = 0;
    return n;
}

bool Utf8ToAnsiStrict(const char* src, char* dst, size_t dstSize, std::string* error)
{
    auto failWith = [&](const char* text) {
        if (error)
            *error = text;
        if (dst && dstSize > 0)
            dst[0] = 0;
        return false;
    };
    if (!src || !dst || dstSize < 2)
        return failWith("Error in conversion.");
    // Validate first: a text with no Unicode form is refused whole, never half written.
    iconv_t check = iconv_open("UTF-16LE", "UTF-8");
    if (check == reinterpret_cast<iconv_t>(-1))
        return failWith("Error in conversion.");
    const size_t len = std::strlen(src);
    // Each UTF-8 byte yields at most two UTF-16 bytes, so len * 2 holds any valid text; the units
    // are only a by-product of the check.
    std::string units(len * 2 + 2, '\0');
    char* in = const_cast<char*>(src);
    char* out = units.data();
    size_t inLeft = len, outLeft = units.size();
    const size_t r = iconv(check, &in, &inLeft, &out, &outLeft);
    // errno is read before iconv_close, which may overwrite it.
    const int err = errno;
    iconv_close(check);
    if (r == static_cast<size_t>(-1))
        return failWith(err == EILSEQ || err == EINVAL ? "Invalid UTF-8 sequence." : "Error in conversion.");
    Utf8ToAnsi(src, dst, dstSize);
    return true;
}

bool ParseDottedAddress(const char* text, uint32_t* address)
{
    if (!text || !address)
        return false;
    uint8_t bytes[4];
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        int value = 0, digits = 0;
        while (digits < 3 && p[digits] >= '0' && p[digits] <= '9') {
            value = value * 10 + (p[digits] - '0');
            ++digits;
        }
        if (digits == 0 || value > 255)
            return false;
        bytes[part] = static_cast<uint8_t>(value);
        if (part < 3) {
            // Any characters after a part's digits are skipped up to the next dot; nothing after
            // the fourth part's digits is looked at.
            p = std::strchr(p, '.');
            if (!p)
                return false;
            ++p;
        }
    }
    std::memcpy(address, bytes, 4);
    return true;
}

uint32_t DottedToAddress(const char* text)
{
    uint32_t address = 0;
    return ParseDottedAddress(text, &address) ? address : 0;
}

void AddressToDotted(const uint8_t bytes[4], char* dst, size_t dstSize)
{
    if (!dst || dstSize == 0)
        return;
    std::snprintf(dst, dstSize, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
}

bool CopyText(char* dst, size_t dstSize, const char* src, size_t srcSize)
{
    if (!dst || dstSize == 0)
        return false;
    std::memset(dst, 0, dstSize);
    if (!src)
        return true;
    const size_t len = strnlen(src, srcSize);
    const size_t n = len < dstSize ? len : dstSize - 1;
    std::memcpy(dst, src, n);
    // Example: dstSize 8 and a 10-byte text copy 7 bytes plus the terminator and return false.
    return n == len;
}

} // namespace quensdk
