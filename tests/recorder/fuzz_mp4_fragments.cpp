// Scans arbitrary bytes as a fragmented MP4 the way the backup helper's writer scans a file left by a
// killed writer, and checks that what it reports lies within the bytes given.
#include "Mp4Fragments.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Mp4Extent e = ScanMp4Fragments(int64_t(size), [&](int64_t offset, void* out, size_t length) {
        if (offset < 0 || size_t(offset) > size || length > size - size_t(offset))
            return false;
        std::memcpy(out, data + offset, length);
        return true;
    });
    if (e.readableBytes < 0 || e.readableBytes > int64_t(size) || e.fragments < 0 || e.videoMs < 0)
        __builtin_trap();
    if (!e.fragmented && (e.readableBytes != 0 || e.fragments != 0))
        __builtin_trap();
    return 0;
}
