// Portwarden on loopback: port servers, id resolution through the discovery port, and one TCP relay
// thread per mapped port.

#include "Portwarden.h"

#include "LwDiscovery.h"
#include "LwWire.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDefaultDiscoveryPort = 29010;     // devsim's default fleet
constexpr size_t kMaxLogBytes = 16 * 1024;       // older lines are dropped beyond this
constexpr int kRelayPollMs = 100;                // how often a relay looks at its stop flag and its timers
constexpr size_t kRelayBufferBytes = 256 * 1024; // bytes kept per direction of a relayed connection
constexpr int kStallMs = 10000;  // a side taking none of its waiting bytes this long is dropped
constexpr int kConnectMs = 5000; // the device port must accept a relayed connection by then
constexpr size_t kMaxIdBytes = 63;

std::atomic<int> g_discoveryPort{0};

int discoveryPort()
{
    return g_discoveryPort > 0
               ? int(g_discoveryPort)
               : lwwire::discoveryPortFromEnvironment("PORTWARDEN_DISCOVERY_PORT", kDefaultDiscoveryPort);
}

// The log that PORTW_DNP_GetLogData hands out.
class Log {
public:
    void add(const char* fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        char line[256];
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(line, sizeof line, fmt, ap);
        va_end(ap);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text += line;
        m_text += '\n';
        if (m_text.size() > kMaxLogBytes)
            m_text.erase(0, m_text.size() - kMaxLogBytes);
        m_added.notify_all();
    }

    size_t take(char* out, size_t max, int waitMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_added.wait_for(lock, std::chrono::milliseconds(std::max(0, waitMs)),
                         [this] { return !m_text.empty(); });
        const size_t n = std::min(m_text.size(), max);
        std::memcpy(out, m_text.data(), n);
        m_text.erase(0, n);
        return n;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::string m_text; // guarded by m_mutex
};

Log& log()
{
    static Log* l = new Log; // never destroyed: a diagnostic thread may still read it at exit
    return *l;
}

bool isLoopback(const char* address)
{
    if (!address || !*address)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(address, nullptr, &hints, &res) != 0 || !res)
        return false;
    const uint32_t ip = ntohl(reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(res);
    return (ip >> 24) == 127;
}

// A mapped port: a listener on 127.0.0.1 and the thread that relays each accepted connection to the
// device. Owned by its port server; stop() wakes and joins the thread.
//
// Every socket of the relay is non-blocking and the thread waits only in poll(), so no peer can hold
// it: what one side sends is kept (at most kRelayBufferBytes per direction) until the other side
// takes it, and the relay reads no more from a side while its buffer is full. A connection whose
// peer takes none of the bytes waiting for it for kStallMs is dropped, as is one whose device port
// does not accept within kConnectMs.
class Relay {
public:
    Relay(int listener, uint16_t localPort, uint16_t devicePort)
        : m_listener(listener), m_localPort(localPort), m_devicePort(devicePort),
          m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~Relay() { stop(); }

    // Returns within a poll period whatever the peers do.
    void stop()
    {
        m_stop = true;
        if (m_wake >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t w = write(m_wake, &one, sizeof one);
        }
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            close(m_listener);
        m_listener = -1;
        if (m_wake >= 0)
            close(m_wake);
        m_wake = -1;
    }

    uint16_t localPort() const { return m_localPort; }

private:
    using Clock = std::chrono::steady_clock;

    // Bytes read from one side that the other side has not taken yet.
    struct Flow {
        std::vector<char> buf = std::vector<char>(kRelayBufferBytes);
        size_t head = 0, tail = 0; // the bytes waiting are buf[head, tail)
        Clock::time_point since;   // the last time the taker took a byte, or the waiting began

        size_t pending() const { return tail - head; }
        bool full() const { return tail == buf.size() && head == 0; }
    };

    struct Pair {
        int fd[2];              // 0 the client side, 1 the device side
        Flow flow[2];           // flow[i]: read from fd[i], written to fd[1 - i]
        bool connecting = true; // the device side's connect has not completed yet
        bool ended = false;     // a side ended: nothing more is read; closed once the flows are out
        Clock::time_point started;
    };

    // Starts a non-blocking connect to the device's port; -1 when it fails at once.
    int connectDevice(bool* connecting)
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return -1;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_devicePort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
            *connecting = false;
            return fd;
        }
        if (errno == EINPROGRESS) {
            *connecting = true;
            return fd;
        }
        close(fd);
        return -1;
    }

    void acceptAll(std::vector<std::unique_ptr<Pair>>& pairs)
    {
        for (;;) {
            const int c = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (c < 0)
                return;
            bool connecting = false;
            const int d = connectDevice(&connecting);
            if (d < 0) {
                log().add("relay %u: device port %u does not answer", m_localPort, m_devicePort);
                close(c);
                continue;
            }
            auto p = std::make_unique<Pair>();
            p->fd[0] = c;
            p->fd[1] = d;
            p->connecting = connecting;
            p->started = Clock::now();
            pairs.push_back(std::move(p));
        }
    }

    // Reads what fits from side `from` of the pair; false when the pair failed.
    static bool readSide(Pair& p, int from)
    {
        Flow& f = p.flow[from];
        if (f.head > 0 && f.tail == f.buf.size()) {
            std::memmove(f.buf.data(), f.buf.data() + f.head, f.pending());
            f.tail -= f.head;
            f.head = 0;
        }
        const ssize_t n = recv(p.fd[from], f.buf.data() + f.tail, f.buf.size() - f.tail, MSG_DONTWAIT);
        if (n > 0) {
            if (f.pending() == 0)
                f.since = Clock::now();
            f.tail += size_t(n);
            return true;
        }
        if (n == 0) {
            p.ended = true;
            return true;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }

    // Hands what waits in flow[from] to the other side, as much as it takes; false when it failed.
    static bool writeSide(Pair& p, int from)
    {
        Flow& f = p.flow[from];
        if (f.pending() == 0)
            return true;
        const ssize_t w =
            send(p.fd[1 - from], f.buf.data() + f.head, f.pending(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            f.head += size_t(w);
            f.since = Clock::now();
            if (f.head == f.tail)
                f.head = f.tail = 0;
            return true;
        }
        return w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }

    // Serves one pair after poll(); false when it is done (closed by a side, failed or stalled).
    bool serve(Pair& p, const pollfd* fds)
    {
        const auto now = Clock::now();
        if (p.connecting) {
            if (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) {
                int error = 0;
                socklen_t len = sizeof error;
                if (getsockopt(p.fd[1], SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
                    log().add("relay %u: device port %u does not answer", m_localPort, m_devicePort);
                    return false;
                }
                p.connecting = false;
            } else if (now - p.started > std::chrono::milliseconds(kConnectMs)) {
                log().add("relay %u: device port %u does not accept", m_localPort, m_devicePort);
                return false;
            }
            return true;
        }
        for (int side = 0; side < 2; ++side) {
            const short re = fds[side].revents;
            if (!p.ended && !p.flow[side].full() && (re & (POLLIN | POLLHUP | POLLERR)) && !readSide(p, side))
                return false;
            // Written at once: a side that takes data without waiting gets it in this round.
            if (!writeSide(p, side))
                return false;
        }
        for (int side = 0; side < 2; ++side) {
            const Flow& f = p.flow[side];
            if (f.pending() > 0 && now - f.since > std::chrono::milliseconds(kStallMs)) {
                log().add("relay %u: a connection took no data for %d s; closed", m_localPort,
                          kStallMs / 1000);
                return false;
            }
        }
        return !(p.ended && p.flow[0].pending() == 0 && p.flow[1].pending() == 0);
    }

    // The poll entries of a pair: what each side is waited for (fd -1: nothing, so a hung-up side
    // that is neither read nor written does not wake poll again and again).
    static void watch(const Pair& p, pollfd* fds)
    {
        for (int side = 0; side < 2; ++side) {
            short events = 0;
            if (p.connecting) {
                if (side == 1)
                    events = POLLOUT;
            } else {
                if (!p.ended && !p.flow[side].full())
                    events |= POLLIN;
                if (p.flow[1 - side].pending() > 0)
                    events |= POLLOUT;
            }
            fds[side] = {events ? p.fd[side] : -1, events, 0};
        }
    }

    void run()
    {
        std::vector<std::unique_ptr<Pair>> pairs;
        std::vector<pollfd> fds;
        while (!m_stop) {
            fds.assign(2 + 2 * pairs.size(), pollfd{});
            fds[0] = {m_wake, POLLIN, 0};
            fds[1] = {m_listener, POLLIN, 0};
            for (size_t i = 0; i < pairs.size(); ++i)
                watch(*pairs[i], &fds[2 + 2 * i]);
            poll(fds.data(), fds.size(), kRelayPollMs);
            if (m_stop)
                break;
            std::vector<std::unique_ptr<Pair>> alive;
            for (size_t i = 0; i < pairs.size(); ++i) {
                if (serve(*pairs[i], &fds[2 + 2 * i])) {
                    alive.push_back(std::move(pairs[i]));
                } else {
                    close(pairs[i]->fd[0]);
                    close(pairs[i]->fd[1]);
                }
            }
            pairs.swap(alive);
            if (fds[1].revents & POLLIN)
                acceptAll(pairs);
        }
        for (const auto& p : pairs) {
            close(p->fd[0]);
            close(p->fd[1]);
        }
    }

    int m_listener; // non-blocking
    const uint16_t m_localPort;
    const uint16_t m_devicePort;
    int m_wake; // eventfd that stop() writes to end the thread's poll at once
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct PortServer {
    std::string address;
    uint16_t port = 0;
    std::map<uint16_t, std::unique_ptr<Relay>> relays; // guarded by g_mutex
};

std::mutex g_mutex;
std::map<int, std::shared_ptr<PortServer>> g_servers; // guarded by g_mutex
int g_nextHandle = 1;                                 // guarded by g_mutex

std::shared_ptr<PortServer> server(int handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_servers.find(handle);
    return it == g_servers.end() ? nullptr : it->second;
}

} // namespace

extern "C" {

PORTW_API int PORTW_DNP_GetBestSrv(const char* serverAddress, uint16_t port, char* bestAddress32,
                                   int* bestPort)
{
    if (!serverAddress || !bestAddress32 || !bestPort || strnlen(serverAddress, 260) > 259)
        return PORTW_ERR_PARAM;
    if (!isLoopback(serverAddress)) {
        log().add("GetBestSrv: %s is not reachable", serverAddress);
        return PORTW_ERR_NO_SERVER;
    }
    std::snprintf(bestAddress32, 32, "127.0.0.1");
    *bestPort = port;
    return PORTW_OK;
}

PORTW_API int PORTW_DNP_CreateDevNetPortServer(const char* address, uint16_t port, const char* account,
                                               const char* password, int mode)
{
    if (!address || !account || !password || mode != 1 || strnlen(account, 64) > 63 ||
        strnlen(password, 64) > 63)
        return 0;
    if (!isLoopback(address)) {
        log().add("CreateDevNetPortServer: %s is not reachable", address);
        return 0;
    }
    auto s = std::make_shared<PortServer>();
    s->address = address;
    s->port = port;
    std::lock_guard<std::mutex> lock(g_mutex);
    const int h = g_nextHandle++;
    g_servers[h] = s;
    log().add("port server %d on %s:%u", h, address, port);
    return h;
}

PORTW_API int PORTW_DNP_CheckSrvConnState(int serverHandle)
{
    return server(serverHandle) ? PORTW_STATE_CONNECTED : PORTW_STATE_NONE;
}

PORTW_API int PORTW_DNP_AddPortByChNo(int serverHandle, const char* deviceId, int chNo, uint16_t* localPort,
                                      int timeoutMs)
{
    auto s = server(serverHandle);
    if (!s)
        return PORTW_ERR_HANDLE;
    if (!deviceId || !*deviceId || !localPort || strnlen(deviceId, kMaxIdBytes + 1) > kMaxIdBytes)
        return PORTW_ERR_PARAM;
    if (std::strcmp(deviceId, "PWERR-63101") == 0)
        return PORTW_ERR_AUTH;
    if (std::strcmp(deviceId, "PWERR-63102") == 0)
        return PORTW_ERR_DEVICE_REFUSED;
    const uint16_t devicePort =
        lwwire::resolveDeviceId(discoveryPort(), deviceId, std::max(50, std::min(timeoutMs, 20000)));
    if (!devicePort) {
        log().add("AddPortByChNo: %s is offline", deviceId);
        return PORTW_ERR_DEVICE_OFFLINE;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0)
            close(fd);
        return PORTW_ERR_LISTEN;
    }
    const uint16_t port = ntohs(addr.sin_port);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        s->relays[port] = std::make_unique<Relay>(fd, port, devicePort);
    }
    log().add("mapped %s channel %d: 127.0.0.1:%u -> device port %u", deviceId, chNo, port, devicePort);
    *localPort = port;
    return PORTW_OK;
}

PORTW_API int PORTW_DNP_DelPort(int serverHandle, uint16_t localPort)
{
    auto s = server(serverHandle);
    if (!s)
        return PORTW_ERR_HANDLE;
    std::unique_ptr<Relay> relay;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = s->relays.find(localPort);
        if (it == s->relays.end())
            return PORTW_ERR_PARAM;
        relay = std::move(it->second);
        s->relays.erase(it);
    }
    relay->stop(); // outside the lock: it wakes and joins the relay's thread
    log().add("port %u closed", localPort);
    return PORTW_OK;
}

PORTW_API int PORTW_DNP_GetLogData(int maxBytes, int* outBytes, char* text, int waitMs)
{
    if (!text || maxBytes <= 0)
        return PORTW_ERR_PARAM;
    const size_t n = log().take(text, size_t(maxBytes - 1), std::min(waitMs, 60000));
    text[n] = '\0';
    if (outBytes)
        *outBytes = int(n);
    return PORTW_OK;
}

PORTW_API void PORTW_SetDiscoveryPort(int port)
{
    if (port > 0 && port < 65536)
        g_discoveryPort = port;
}

} // extern "C"
