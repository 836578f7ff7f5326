#include "FieldText.h"

size_t CopyUtf8Field(char* dst, size_t size, const char* src, size_t len)
{
    if (!dst || size == 0)
        return 0;
    size_t n = src ? len : 0;
    if (n > size - 1) {
        n = size - 1;
        // src[n] is the first byte left out; while it continues a character, that character would
        // be split, so leave its lead byte out too.
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n)
        std::memcpy(dst, src, n);
    std::memset(dst + n, 0, size - n);
    return n;
}
