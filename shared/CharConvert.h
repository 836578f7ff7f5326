#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>

// Conversions between UTF-8, UTF-16 units and the double-byte ANSI code page (CP936) that the
// device network module takes and gives. Everything else in the program is UTF-8. Stateless from
// the caller's view (each thread keeps its own converter); any thread.

// Decodes one UTF-8 sequence at bytes into *value (kept in 16 bits). Returns the sequence length
// (1..6); 8 for a byte that cannot start a sequence, or for a sequence cut short by the terminating
// zero (nothing is written then, and nothing past the zero is read); -1 for a null pointer.
int Utf8DecodeChar(uint16_t* value, const unsigned char* bytes);

// Encodes one 16-bit value as 1 to 3 UTF-8 bytes into out (room for 3); returns the count, -1 for 0.
int Utf8EncodeChar(unsigned char* out, uint16_t value);

// Converts exactly two ANSI bytes (one double-byte character) into one UTF-16 unit. Returns the
// number of units (1); on failure writes '?' and returns a negative error code.
int AnsiCharToWide(const unsigned char bytes[2], uint16_t* out);

// Converts one UTF-16 unit to ANSI bytes (room for 2) and reports the count; a unit with no ANSI
// form gives '?'. Returns the count.
int WideCharToAnsi(uint16_t unit, unsigned char* out, int* count);

// Converts zero-terminated UTF-8 to ANSI into out, writing at most outSize - 1 bytes and a
// terminating zero; undecodable bytes are skipped. Returns the number of bytes written (no zero).
size_t Utf8ToAnsi(const char* utf8, char* out, size_t outSize);
template <size_t N> size_t Utf8ToAnsi(const char* utf8, char (&out)[N])
{
    return Utf8ToAnsi(utf8, out, N);
}

// Converts zero-terminated ANSI text to a string. A lead byte followed by the terminator ends the
// text there.
QString AnsiToUtf8(const char* ansi);
