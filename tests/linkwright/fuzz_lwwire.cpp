// Feeds arbitrary bytes to the wire parser in chunks whose sizes the input chooses, and reads every
// message's body with the field readers the module and devsim use.

#include "LwWire.h"
#include "MediaFrame.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t chunk = 1 + data[0] % 64;
    ++data;
    --size;
    lwwire::MessageParser parser;
    for (size_t at = 0; at < size; at += chunk) {
        parser.feed(data + at, std::min(chunk, size - at));
        lwwire::Header h;
        const uint8_t* body = nullptr;
        while (parser.next(&h, &body) == lwwire::MessageParser::Result::Message) {
            lwwire::BodyReader rd(body, h.length);
            // The shapes the receivers read: ids and words, blocks, texts, a frame.
            rd.u32();
            size_t n = 0;
            const uint8_t* block = rd.bytes(&n, lwwire::kMaxMediaBodyBytes);
            if (block) {
                mediaframe::FrameHeader fh;
                mediaframe::readHeader(block, n, &fh);
            }
            rd.text();
            rd.u64();
        }
    }
    uint16_t type;
    const uint8_t* body;
    size_t len;
    lwwire::parseDatagram(data, size, &type, &body, &len);
    return 0;
}
