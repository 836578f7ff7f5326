#pragma once
// Text in the fixed fields of records: copying in with a cut at a UTF-8 character boundary, and
// reading out without running past a field that has no terminating zero. Any thread.
#include <cstddef>
#include <cstring>
#include <string>

// Copies len bytes of src into dst (size bytes), cut so that no UTF-8 character is split and a
// terminating zero fits; the rest of dst is zeroed. Returns the bytes copied.
size_t CopyUtf8Field(char* dst, size_t size, const char* src, size_t len);

template <size_t N> size_t CopyUtf8Field(char (&dst)[N], const char* src)
{
    return CopyUtf8Field(dst, N, src, src ? std::strlen(src) : 0);
}

// Copies between two fixed fields (same rules); src need not be terminated.
template <size_t N, size_t M> size_t CopyField(char (&dst)[N], const char (&src)[M])
{
    return CopyUtf8Field(dst, N, src, strnlen(src, M));
}

// The text of a field up to its first zero or its end.
template <size_t N> std::string FieldString(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Compares a field's text with a zero-terminated text, byte for byte.
template <size_t N> bool FieldEquals(const char (&field)[N], const char* text)
{
    const size_t len = strnlen(field, N);
    return text && std::strlen(text) == len && std::memcmp(field, text, len) == 0;
}
