/*
 * Sends one discovery request datagram to a loopback UDP port and waits for answers on the calling
 * thread until a millisecond deadline passes. Each reply is checked by readDiscoveryAnswer, and
 * only the matching ones reach the caller's callback. resolveDeviceId builds a text-id request,
 * stops at the first answer and decodes the port with readResolveAnswer.
 */
#include "LwDiscovery.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lwwire {

int discoveryExchange(int port, DiscoveryType type, const std::vector<uint8_t>& body, int waitMs,
                      bool collectAll, const std::function<void(const uint8_t*, size_t)>& onAnswer)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::vector<uint8_t> dgram = makeDatagram(uint16_t(type), body);
    int answers = 0;
    // If the send fails or is only partly sent, no answers are awaited and the function returns 0.
    if (sendto(fd, dgram.data(), dgram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
        ssize_t(dgram.size())) {
        using clock = std::chrono::steady_clock;
        const auto deadline = clock::now() + std::chrono::milliseconds(waitMs);
        // One byte beyond the limit, so an oversized datagram arrives as 1401 bytes and
        // parseDatagram rejects it instead of taking a cut-off prefix.
        uint8_t buf[kMaxDatagramBytes + 1];
        for (;;) {
            // Recomputed each pass, so unrelated or malformed datagrams cannot stretch the total
            // wait past waitMs; a waitMs of 0 or less ends at once.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
            if (left <= 0)
                break;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, int(left)) <= 0)
                continue;
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            const uint8_t* b = nullptr;
            size_t len = 0;
            if (n <= 0 || !readDiscoveryAnswer(buf, size_t(n), type, &b, &len))
                continue;
            onAnswer(b, len);
            ++answers;
            if (!collectAll)
                break;
        }
    }
    close(fd);
    return answers;
}

bool readDiscoveryAnswer(const uint8_t* data, size_t length, DiscoveryType type, const uint8_t** body,
                         size_t* bodyLength)
{
    uint16_t t = 0;
    return parseDatagram(data, length, &t, body, bodyLength) && t == (uint16_t(type) | kAnswerBit);
}

uint16_t resolveDeviceId(int port, const char* id, int waitMs)
{
    BodyWriter w;
    w.text(id);
    uint16_t found = 0;
    discoveryExchange(port, DiscoveryType::ResolveId, w.data(), waitMs, false,
                      [&](const uint8_t* body, size_t len) { found = readResolveAnswer(body, len); });
    return found;
}

uint16_t readResolveAnswer(const uint8_t* body, size_t length)
{
    BodyReader rd(body, length);
    const int result = rd.i32();
    const uint32_t p = rd.u32();
    // Result 0 with port 8000 gives 8000; port 70000 or a truncated body gives 0.
    return rd.ok() && result == 0 && p > 0 && p < 65536 ? uint16_t(p) : 0;
}

int discoveryPortFromEnvironment(const char* variable, int fallback)
{
    if (const char* env = std::getenv(variable)) {
        // A non-numeric value gives 0, and so does any value outside 1-65535: "70000" also falls
        // back.
        const int v = std::atoi(env);
        if (v > 0 && v < 65536)
            return v;
    }
    return fallback;
}

} // namespace lwwire
