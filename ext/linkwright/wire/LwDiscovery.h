#pragma once
// LAN discovery over UDP on loopback: one request datagram to the discovery port, answers gathered
// until the wait ends (or, unless collectAll, until the first answer). Runs on the calling thread.

#include "LwWire.h"

#include <functional>

namespace lwwire {

// Calls onAnswer with the body of every well-formed answer of the request's type. Returns the number of
// answers.
int discoveryExchange(int port, DiscoveryType type, const std::vector<uint8_t>& body, int waitMs,
                      bool collectAll, const std::function<void(const uint8_t*, size_t)>& onAnswer);

// Checks one received datagram as an answer to a request of that type: true with the body span set
// when it is well formed and of the type's answer.
bool readDiscoveryAnswer(const uint8_t* data, size_t length, DiscoveryType type, const uint8_t** body,
                         size_t* bodyLength);

// The service port of the device with this id (its serial number), 0 when none answers.
uint16_t resolveDeviceId(int port, const char* id, int waitMs);

// The service port a resolve answer names; 0 when it is damaged or refused.
uint16_t readResolveAnswer(const uint8_t* body, size_t length);

// The discovery port named by an environment variable, or fallback.
int discoveryPortFromEnvironment(const char* variable, int fallback);

} // namespace lwwire
