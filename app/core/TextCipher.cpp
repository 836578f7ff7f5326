/*
 * Turns text plus a suffix into upper-case hexadecimal Blowfish/ECB ciphertext under one shared
 * cipher, and back. EncryptString zero-pads the text and suffix, enciphers them and formats the
 * result with BytesToHex. DecryptString goes through DecipherHex, which parses with HexToBytes and
 * deciphers, then cuts off as many bytes as the suffix has.
 */
#include "TextCipher.h"

#include "BlowfishCipher.h"

#include <cstring>

namespace {

const uint8_t kCipherKey[8] = {0x7a, 0x3c, 0x9e, 0x5f, 0xb1, 0x8d, 0x42, 0xe6};

// The cipher of the fixed key, made once: its key schedule costs some 520 block encryptions, far more
// than a password's few blocks. Encrypt and Decrypt keep no state, so every thread may share it.
const BlowfishCipher& FixedCipher()
{
    static const BlowfishCipher cipher(kCipherKey, sizeof kCipherKey);
    return cipher;
}

// Only upper-case digits are accepted; "a" to "f" give -1, which makes HexToBytes refuse the whole
// text.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Deciphers hex into plain (kMaxCipherBytes) and returns the plaintext length up to its first zero
// byte, or -1 for bad input.
long DecipherHex(const char* hex, uint8_t* plain)
{
    if (!hex)
        return -1;
    size_t count = 0;
    // The ciphertext must be whole 8-byte blocks; an empty text gives a count of 0 and is refused.
    if (!HexToBytes(hex, plain, kMaxCipherBytes, &count) || count == 0 || count % 8 != 0)
        return -1;
    FixedCipher().Decrypt(plain, count, CIPHER_ECB);
    // The zero padding ends the text here: strnlen stops at the first zero byte, so "pass" with
    // suffix "user", deciphered from 16 bytes, gives 8.
    return static_cast<long>(strnlen(reinterpret_cast<const char*>(plain), count));
}

} // namespace

bool BytesToHex(const uint8_t* src, char* dst, size_t dstSize, size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    if (!dst || dstSize < 2 * count + 1)
        return false;
    for (size_t i = 0; i < count; ++i) {
        dst[2 * i] = kDigits[src[i] >> 4];
        dst[2 * i + 1] = kDigits[src[i] & 0x0F];
    }
    dst[2 * count] = 0;
    return true;
}

bool HexToBytes(const char* hex, uint8_t* dst, size_t dstSize, size_t* count)
{
    if (!hex)
        return false;
    // The scan limit is one pair past what fits, so an overlong text is found too long without
    // being read to its end: with dstSize 96, 194 or more characters give 97 bytes and are
    // refused.
    const size_t len = strnlen(hex, 2 * dstSize + 2);
    if (len % 2 != 0 || len / 2 > dstSize)
        return false;
    // Every character is checked before any byte is written, so a bad text leaves dst untouched.
    for (size_t i = 0; i < len; ++i)
        if (HexValue(hex[i]) < 0)
            return false;
    for (size_t i = 0; i < len / 2; ++i)
        dst[i] = static_cast<uint8_t>((HexValue(hex[2 * i]) << 4) | HexValue(hex[2 * i + 1]));
    *count = len / 2;
    return true;
}

bool EncryptString(const char* text, char* dest, size_t destSize, const char* suffix)
{
    if (!text || !dest)
        return false;
    if (!suffix)
        suffix = "";
    const size_t textLen = strnlen(text, kMaxPlainBytes + 1);
    const size_t suffixLen = strnlen(suffix, kMaxPlainBytes + 1);
    const size_t n = textLen + suffixLen;
    if (n > kMaxPlainBytes)
        return false;
    // Padding always adds 1 to 8 bytes: n=5 gives 8, n=8 gives 16, and n=95 gives 96, the most
    // that DecipherHex accepts.
    const size_t padded = (n & ~size_t(7)) + 8;
    if (destSize < 2 * padded + 1)
        return false;

    // The zero-initialised buffer supplies the padding bytes that follow the text and suffix.
    uint8_t work[kMaxCipherBytes] = {};
    std::memcpy(work, text, textLen);
    std::memcpy(work + textLen, suffix, suffixLen);
    if (!FixedCipher().Encrypt(work, padded, CIPHER_ECB))
        return false;
    return BytesToHex(work, dest, destSize, padded);
}

bool DecryptString(const char* hex, char* dest, size_t destSize, const char* suffix)
{
    if (!dest)
        return false;
    const size_t suffixLen = suffix ? strnlen(suffix, kMaxCipherBytes + 1) : 0;
    uint8_t plain[kMaxCipherBytes] = {};
    const long len = DecipherHex(hex, plain);
    if (len < 0 || static_cast<size_t>(len) < suffixLen)
        return false;
    // Example: "pass" with suffix "user" deciphers to 8 bytes; 4 are dropped, leaving "pass".
    const size_t outLen = static_cast<size_t>(len) - suffixLen;
    if (outLen + 1 > destSize)
        return false;
    std::memcpy(dest, plain, outLen);
    dest[outLen] = 0;
    return true;
}

bool EncryptText(const char* text, char* dest, size_t destSize)
{
    return EncryptString(text, dest, destSize, "");
}

bool DecryptText(const char* hex, char* dest, size_t destSize)
{
    return DecryptString(hex, dest, destSize, "");
}

bool EncryptToHex(const QByteArray& text, const QByteArray& suffix, QByteArray* hex)
{
    // An embedded zero byte would cut the text short in the C-string calls below, so such input is
    // refused.
    if (!hex || text.contains('\0') || suffix.contains('\0'))
        return false;
    // Holds the longest hexadecimal output and its zero; the template overload takes this size as
    // destSize.
    char out[kMaxCipherHexChars + 1];
    if (!EncryptString(text.constData(), out, suffix.constData()))
        return false;
    *hex = QByteArray(out);
    return true;
}

bool DecryptFromHex(const QByteArray& hex, const QByteArray& suffix, QByteArray* text)
{
    if (!text || hex.contains('\0') || suffix.contains('\0'))
        return false;
    char out[kMaxCipherBytes + 1];
    if (!DecryptString(hex.constData(), out, suffix.constData()))
        return false;
    *text = QByteArray(out);
    return true;
}
