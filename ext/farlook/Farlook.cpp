// libFarlook.so: connections to a DDNS server and queries by device id (wire/FarlookWire.h).
#include "Farlook.h"
#include "FarlookWire.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 3000; // a DDNS server that takes longer to accept is taken as unreachable

// One connection. Its mutex makes one query at a time; Close shuts the socket down so a waiting query
// ends at once, and the last owner closes it.
struct Connection {
    explicit Connection(int socketFd) : fd(socketFd) {}
    ~Connection() { ::close(fd); }
    const int fd;
    std::mutex queryMutex; // one query at a time; guards seq and parser
    uint32_t seq = 0;
    farlookwire::MessageParser parser;
};

std::mutex g_tableMutex; // guards the two below
std::map<int, std::shared_ptr<Connection>> g_connections;
int g_lastHandle = 0;

std::shared_ptr<Connection> Find(int handle)
{
    std::lock_guard<std::mutex> lock(g_tableMutex);
    const auto it = g_connections.find(handle);
    return it == g_connections.end() ? nullptr : it->second;
}

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int ConnectWithin(const sockaddr_in& to, int timeoutMs)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t len = sizeof error;
        if (::poll(&p, 1, timeoutMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 &&
            !error)
            rc = 0;
    }
    if (rc != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes, int64_t deadlineMs)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const int64_t left = deadlineMs - NowMs();
        pollfd p{fd, POLLOUT, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
            return false;
    }
    return true;
}

// Waits for the answer of seq; FARLOOK_OK or a code.
int ReceiveAnswer(Connection& c, uint32_t seq, int64_t deadlineMs, FARLOOK_ANSWER* entry)
{
    uint8_t buffer[1024];
    for (;;) {
        farlookwire::Header h;
        const uint8_t* body = nullptr;
        for (;;) {
            const auto r = c.parser.next(&h, &body);
            if (r == farlookwire::MessageParser::Result::Failed)
                return FARLOOK_ERR_QUERY_TIMEOUT; // a damaged answer never completes
            if (r == farlookwire::MessageParser::Result::NeedMore)
                break;
            if (h.type != (farlookwire::kQueryById | farlookwire::kAnswerBit) || h.seq != seq)
                continue; // an answer to an earlier query that timed out
            int result = 0;
            FARLOOK_ANSWER answer;
            if (!farlookwire::readAnswer(body, h.length, &result, &answer))
                return FARLOOK_ERR_QUERY_TIMEOUT;
            if (result == FARLOOK_OK)
                std::memcpy(entry, &answer, sizeof answer);
            // Codes that are not the server's to give are a failed query.
            return result >= FARLOOK_ERR_INVALID_ADDRESS && result <= FARLOOK_ERR_QUERY_TIMEOUT
                       ? result
                       : (result == FARLOOK_OK ? FARLOOK_OK : FARLOOK_ERR_QUERY_TIMEOUT);
        }
        const int64_t left = deadlineMs - NowMs();
        pollfd p{c.fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
            return FARLOOK_ERR_QUERY_TIMEOUT;
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n == 0)
            return FARLOOK_ERR_QUERY_TIMEOUT; // the server closed without an answer
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return FARLOOK_ERR_QUERY_TIMEOUT;
        }
        c.parser.feed(buffer, size_t(n));
    }
}

} // namespace

extern "C" {

FARLOOK_API int Farlook_ConnectDDNSServer(const char* szServer, int nPort)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (!szServer || nPort <= 0 || nPort > 65535 || ::inet_pton(AF_INET, szServer, &to.sin_addr) != 1)
        return -FARLOOK_ERR_INVALID_ADDRESS;
    to.sin_port = htons(uint16_t(nPort));
    const int fd = ConnectWithin(to, kConnectTimeoutMs);
    if (fd < 0)
        return -FARLOOK_ERR_CONNECT;
    auto connection = std::make_shared<Connection>(fd);
    std::lock_guard<std::mutex> lock(g_tableMutex);
    // Handles count up and skip any still in use; they never reach a negative value.
    do
        g_lastHandle = g_lastHandle == INT_MAX ? 1 : g_lastHandle + 1;
    while (g_connections.count(g_lastHandle));
    g_connections[g_lastHandle] = connection;
    return g_lastHandle;
}

FARLOOK_API int Farlook_QueryDevByID(int hConn, const char* szDevId, void* pAnswer, int nTimeoutMs)
{
    const std::shared_ptr<Connection> c = Find(hConn);
    if (!c || !szDevId || !pAnswer)
        return FARLOOK_ERR_SEND_QUERY;
    const std::vector<uint8_t> body = farlookwire::queryBody(std::string(szDevId, strnlen(szDevId, 256)));
    if (body.empty())
        return FARLOOK_ERR_SEND_QUERY;
    const int64_t deadline = NowMs() + (nTimeoutMs > 0 ? nTimeoutMs : 0);
    std::lock_guard<std::mutex> lock(c->queryMutex);
    const uint32_t seq = ++c->seq;
    if (!SendAll(c->fd, farlookwire::makeMessage(farlookwire::kQueryById, seq, body.data(), body.size()),
                 deadline))
        return FARLOOK_ERR_SEND_QUERY;
    return ReceiveAnswer(*c, seq, deadline, static_cast<FARLOOK_ANSWER*>(pAnswer));
}

FARLOOK_API int Farlook_Close(int hConn)
{
    std::shared_ptr<Connection> c;
    {
        std::lock_guard<std::mutex> lock(g_tableMutex);
        const auto it = g_connections.find(hConn);
        if (it == g_connections.end())
            return -1;
        c = it->second;
        g_connections.erase(it);
    }
    ::shutdown(c->fd, SHUT_RDWR); // a query waiting on it ends now; the last owner closes it
    return 0;
}

} // extern "C"
