#pragma once
// The text cipher of the program's own files: stored passwords, rights masks and security answers
// are written as upper-case hexadecimal text of Blowfish/ECB under one fixed key. The plaintext is
// the text followed by a suffix (the owning record's name) and 1 to 8 zero bytes up to the next
// multiple of 8 (a whole zero block when the length is already one). Deciphering drops as many
// trailing bytes as the suffix it is given has; the suffix itself is not compared.
//
// Bounds: text + suffix may be at most kMaxPlainBytes long, so that every value written can be read
// back (at most kMaxCipherBytes of ciphertext are deciphered). Longer input, a destination that is
// too small, or a deciphered text shorter than the suffix is refused with false and nothing written.
// Every function writes a terminating zero after its output.
//
// Stateless: any thread.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

constexpr size_t kMaxCipherBytes = 96;                 // 192 hexadecimal characters
constexpr size_t kMaxPlainBytes = kMaxCipherBytes - 1; // text + suffix, padding takes at least 1
constexpr size_t kMaxCipherHexChars = 2 * kMaxCipherBytes;

// Suffix of the three security answers in Config.ini.
constexpr const char kAnswerSuffix[] = "wirnoleb";

// Two characters per byte, high nibble first, "0"-"9" and "A"-"F". dst holds 2 * count characters
// and the terminating zero. Returns false when it does not fit.
bool BytesToHex(const uint8_t* src, char* dst, size_t dstSize, size_t count);

// False for an odd length, any character outside "0"-"9"/"A"-"F" (lower case is refused) or more
// bytes than dstSize; otherwise writes length/2 bytes and sets *count.
bool HexToBytes(const char* hex, uint8_t* dst, size_t dstSize, size_t* count);

bool EncryptString(const char* text, char* dest, size_t destSize, const char* suffix);
bool DecryptString(const char* hex, char* dest, size_t destSize, const char* suffix);
bool EncryptText(const char* text, char* dest, size_t destSize);
bool DecryptText(const char* hex, char* dest, size_t destSize);

// The same on fixed-size character arrays, whose size the compiler knows.
template <size_t N> bool EncryptString(const char* text, char (&dest)[N], const char* suffix)
{
    return EncryptString(text, dest, N, suffix);
}
template <size_t N> bool DecryptString(const char* hex, char (&dest)[N], const char* suffix)
{
    return DecryptString(hex, dest, N, suffix);
}

// Convenience for Qt callers: UTF-8 bytes in, hexadecimal text (or plain bytes) out.
bool EncryptToHex(const QByteArray& text, const QByteArray& suffix, QByteArray* hex);
bool DecryptFromHex(const QByteArray& hex, const QByteArray& suffix, QByteArray* text);
