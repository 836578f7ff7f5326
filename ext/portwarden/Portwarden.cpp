// Portwarden on loopback: port servers, id resolution through the discovery port, and one TCP relay
// thread per mapped port.

#include "Portwarden.h"

#include "LwDiscovery.h"
#include "LwWire.h"

#include <arpa/inet.h>
#include <atomic>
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
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDefaultDiscoveryPort = 29010; // devsim's default fleet
constexpr size_t kMaxLogBytes = 16 * 1024;   // older lines are dropped beyond this
constexpr int kRelayPollMs = 100;            // how often a relay looks at its stop flag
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
// device. Owned by its port server; stop() joins the thread.
class Relay {
public:
    Relay(int listener, uint16_t localPort, uint16_t devicePort)
        : m_listener(listener), m_localPort(localPort), m_devicePort(devicePort)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~Relay() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            close(m_listener);
        m_listener = -1;
    }

    uint16_t localPort() const { return m_localPort; }

private:
    struct Pair {
        int a, b; // client side, device side
    };

    int connectDevice()
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_devicePort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
            return fd;
        if (fd >= 0)
            close(fd);
        return -1;
    }

    // Copies what is readable from one side to the other; false when the pair is done.
    static bool pump(int from, int to)
    {
        char buf[64 * 1024];
        const ssize_t n = recv(from, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        ssize_t done = 0;
        while (done < n) {
            const ssize_t w = send(to, buf + done, size_t(n - done), MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            done += w;
        }
        return true;
    }

    void run()
    {
        std::vector<Pair> pairs;
        while (!m_stop) {
            std::vector<pollfd> fds;
            fds.push_back({m_listener, POLLIN, 0});
            for (const Pair& p : pairs) {
                fds.push_back({p.a, POLLIN, 0});
                fds.push_back({p.b, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), kRelayPollMs) <= 0)
                continue;
            const size_t polled = pairs.size(); // a pair accepted below has no entry in fds yet
            if (fds[0].revents & POLLIN) {
                const int c = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0) {
                    const int d = connectDevice();
                    if (d < 0) {
                        log().add("relay %u: device port %u does not answer", m_localPort, m_devicePort);
                        close(c);
                    } else {
                        pairs.push_back({c, d});
                    }
                }
            }
            std::vector<Pair> alive;
            for (size_t i = 0; i < pairs.size(); ++i) {
                bool ok = true;
                if (i < polled) {
                    const pollfd& pa = fds[1 + 2 * i];
                    const pollfd& pb = fds[2 + 2 * i];
                    if (pa.revents & (POLLIN | POLLHUP | POLLERR))
                        ok = pump(pairs[i].a, pairs[i].b);
                    if (ok && (pb.revents & (POLLIN | POLLHUP | POLLERR)))
                        ok = pump(pairs[i].b, pairs[i].a);
                }
                if (ok) {
                    alive.push_back(pairs[i]);
                } else {
                    close(pairs[i].a);
                    close(pairs[i].b);
                }
            }
            pairs.swap(alive);
        }
        for (const Pair& p : pairs) {
            close(p.a);
            close(p.b);
        }
    }

    int m_listener;
    const uint16_t m_localPort;
    const uint16_t m_devicePort;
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
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    relay->stop(); // outside the lock: it joins the relay's thread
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
