// The P2P module's discovery answers, made of arbitrary bytes: a datagram checked as the answer to
// each request type, and the service port read from a resolve answer. A port is named only by a
// well-formed resolve answer that holds one.
#include <cstddef>
#include <cstdint>

#include "../testlib/FuzzRequire.h"
#include "LwDiscovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using lwwire::DiscoveryType;
    for (DiscoveryType type : {DiscoveryType::Search, DiscoveryType::ResolveId, DiscoveryType::SetNet}) {
        const uint8_t* body = nullptr;
        size_t length = 0;
        if (!lwwire::readDiscoveryAnswer(data, size, type, &body, &length))
            continue;
        Require(body >= data && length <= size && body + length == data + size);
        if (type == DiscoveryType::ResolveId) {
            const uint16_t port = lwwire::readResolveAnswer(body, length);
            Require(port == 0 || length >= 8);
        }
    }
    // The bytes as a resolve answer's body whatever came before it.
    lwwire::readResolveAnswer(data, size);
    return 0;
}
