// Feeds arbitrary bytes, split at a data-chosen point, through the frame parser.
#include "MediaFrame.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace mediaframe;
    FrameParser parser;
    const size_t split = size ? data[0] % (size + 1) : 0;
    size_t checked = 0;
    auto drain = [&] {
        FrameHeader h;
        const uint8_t* payload = nullptr;
        while (parser.next(&h, &payload) == FrameParser::Result::Frame) {
            // Touch every payload byte so ASan sees any read past the buffer.
            for (uint32_t i = 0; i < h.payloadLen; ++i)
                checked += payload[i];
            if (validateHeader(h) != HeaderError::None)
                __builtin_trap();
        }
    };
    parser.feed(data, split);
    drain();
    parser.feed(data + split, size - split);
    drain();
    if (parser.bufferedBytes() > kHeaderSize + kMaxVideoPayloadBytes)
        __builtin_trap();
    return checked == 0xFFFFFFFF ? 1 : 0;
}
