// Feeds arbitrary bytes to the DDNS message parser in chunks whose sizes the input chooses, reads every
// message as a query and as an answer, and reads each answer's entry as the login does.

#include "DdnsServerInfo.h"
#include "FarlookWire.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t chunk = 1 + data[0] % 64;
    ++data;
    --size;
    farlookwire::MessageParser parser;
    for (size_t at = 0; at < size; at += chunk) {
        parser.feed(data + at, std::min(chunk, size - at));
        farlookwire::Header h;
        const uint8_t* body = nullptr;
        while (parser.next(&h, &body) == farlookwire::MessageParser::Result::Message) {
            farlookwire::queryBody(std::string(reinterpret_cast<const char*>(body), h.length));
            int result = 0;
            FARLOOK_ANSWER entry;
            if (farlookwire::readAnswer(body, h.length, &result, &entry) && result == FARLOOK_OK)
                ReadDdnsAnswer(reinterpret_cast<const unsigned char*>(&entry));
        }
    }
    // An entry exactly as the bytes give it, unterminated texts included.
    if (size >= sizeof(FARLOOK_ANSWER))
        ReadDdnsAnswer(data);
    return 0;
}
