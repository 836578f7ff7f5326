#pragma once
// Text and address conversions at the border to the device network module, which takes and gives texts
// in the ANSI code page CP936 while the plug-in's callers speak UTF-8. Everything goes through iconv
// (shared/CharConvert); nothing here touches the process locale. Stateless; any thread.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quensdk {

// CP936 text (zero-terminated, or at most srcSize bytes) to UTF-8 in dst: whole characters only, always
// zero-terminated. Returns the bytes written before the terminator. dstSize 0 writes nothing.
size_t AnsiToUtf8(const char* src, size_t srcSize, char* dst, size_t dstSize);

// UTF-8 text to CP936 in dst, ended by two zero bytes (so dstSize must be at least 2; at most dstSize - 2
// text bytes). Undecodable bytes are skipped; characters without a CP936 form become '?'. Returns the
// text bytes written.
size_t Utf8ToAnsi(const char* src, char* dst, size_t dstSize);

// Strict form for records whose texts the device stores: a text that is not valid UTF-8 is refused whole
// (false, *error = "Invalid UTF-8 sequence."; "Error in conversion." for a dstSize below 2) instead of
// being converted in part. Otherwise as Utf8ToAnsi.
bool Utf8ToAnsiStrict(const char* src, char* dst, size_t dstSize, std::string* error);

// Dotted IPv4 text a.b.c.d to the 32-bit value whose bytes in memory are a, b, c, d (network byte
// order). Each part is read from at most three leading decimal digits. 0 for a text with fewer than
// three dots, a part without digits or a part above 255.
uint32_t DottedToAddress(const char* text);

// The same, telling a text that does not parse (false, *address untouched) from a real 0.0.0.0.
bool ParseDottedAddress(const char* text, uint32_t* address);

// The four bytes of a network-order address as dotted text into dst (zero-terminated, cut to dstSize).
void AddressToDotted(const uint8_t bytes[4], char* dst, size_t dstSize);

// Copies a text of at most srcSize bytes into a field of dstSize bytes, zero-filling the rest and always
// leaving a terminator. Returns false (copying what fits) when the text did not fit.
bool CopyText(char* dst, size_t dstSize, const char* src, size_t srcSize);

} // namespace quensdk
