// libPortwarden: a device reached by its id through a mapped local port, and the error codes the
// plug-in translates.

#include "DevsimProcess.h"
#include "Linkwright.h"
#include "LwWire.h"
#include "Portwarden.h"

#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A device of the test's own on loopback: its discovery port resolves its id to a TCP listener that
// either never accepts nor reads (a stalled peer) or echoes every byte back. Runs on a thread of its
// own; the destructor stops it.
class FakeDevice {
public:
    enum Mode { Stalled, Echo };

    FakeDevice(const char* id, Mode mode) : m_id(id), m_mode(mode)
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        m_tcp = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int small = 16 * 1024; // inherited by accepted connections: a stalled one fills soon
        setsockopt(m_tcp, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        if (bind(m_udp, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            bind(m_tcp, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_tcp, 16) != 0)
            return;
        m_udpPort = boundPort(m_udp);
        m_tcpPort = boundPort(m_tcp);
        m_thread = std::thread([this] { run(); });
    }
    ~FakeDevice()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : {m_udp, m_tcp, m_conn})
            if (fd >= 0)
                close(fd);
    }
    int discoveryPort() const { return m_udpPort; }

private:
    static uint16_t boundPort(int fd)
    {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        return getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 ? ntohs(a.sin_port) : 0;
    }

    void run()
    {
        std::vector<char> echo;
        while (!m_stop) {
            pollfd fds[3] = {{m_udp, POLLIN, 0},
                             {m_mode == Echo && m_conn < 0 ? m_tcp : -1, POLLIN, 0},
                             {m_conn, short(echo.empty() ? POLLIN : POLLOUT), 0}};
            if (poll(fds, 3, 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN)
                answerDiscovery();
            if (fds[1].revents & POLLIN)
                m_conn = accept4(m_tcp, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fds[2].revents && echo.empty()) {
                char buf[64 * 1024];
                const ssize_t n = recv(m_conn, buf, sizeof buf, 0);
                if (n > 0) {
                    echo.assign(buf, buf + n);
                } else if (n == 0) {
                    close(m_conn);
                    m_conn = -1;
                }
            } else if (fds[2].revents) {
                const ssize_t n = send(m_conn, echo.data(), echo.size(), MSG_NOSIGNAL);
                if (n > 0)
                    echo.erase(echo.begin(), echo.begin() + n);
            }
        }
    }

    void answerDiscovery()
    {
        uint8_t buf[lwwire::kMaxDatagramBytes];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = recvfrom(m_udp, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        uint16_t type = 0;
        const uint8_t* body = nullptr;
        size_t bodyLength = 0;
        if (n <= 0 || !lwwire::parseDatagram(buf, size_t(n), &type, &body, &bodyLength) ||
            type != uint16_t(lwwire::DiscoveryType::ResolveId))
            return;
        lwwire::BodyReader rd(body, bodyLength);
        const bool mine = rd.text() == m_id && rd.ok();
        lwwire::BodyWriter w;
        w.i32(mine ? 0 : 1).u32(mine ? m_tcpPort : 0);
        const std::vector<uint8_t> answer = lwwire::makeDatagram(type | lwwire::kAnswerBit, w.take());
        sendto(m_udp, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }

    const std::string m_id;
    const Mode m_mode;
    int m_udp = -1, m_tcp = -1, m_conn = -1;
    uint16_t m_udpPort = 0, m_tcpPort = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A non-blocking connection to 127.0.0.1:port with a small send buffer; -1 on failure.
int connectLocal(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 16 * 1024;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    ioctl(fd, FIONBIO, &one);
    return fd;
}

// What became of a connection pushed full.
enum class Push {
    Stalled, // nothing more was taken for a second: bytes wait in the relay for the device
    Closed,  // the relay closed it (its own stall limit ran out while the bytes were still going in)
    Failed,  // another error, or far more bytes taken than any chain of buffers holds
};

// True when the other end has closed the connection (a reset, or the end of its stream); pending
// input is discarded.
bool closedByPeer(int fd)
{
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0)
            continue;
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
}

// Sends until the relay takes no more for a second. On a busy machine filling the buffers may take
// longer than the relay's own stall limit, which then closes the connection: that is told apart
// from a failure rather than waited out.
Push pushUntilStalled(int fd)
{
    static const std::vector<char> chunk(64 * 1024, 'x');
    for (qint64 total = 0; total < 512LL * 1024 * 1024;) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 1000) == 0)
            return Push::Stalled;
        if ((p.revents & (POLLERR | POLLHUP)) && closedByPeer(fd))
            return Push::Closed;
        const ssize_t n = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET))
            return Push::Closed;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return Push::Failed;
        total += std::max<ssize_t>(n, 0);
    }
    return Push::Failed;
}

// Keeps the connection full (whatever the relay takes is replaced at once, so a pause of the relay's
// thread on a busy machine cannot leave it empty) until the relay closes it: true then, false when it
// is still open after ms. The device reads nothing, so the buffers on the way fill and stay full
// however slowly the relay runs, and the relay's own stall limit must end the connection.
bool keptFullUntilClosed(int fd, int ms)
{
    static const std::vector<char> chunk(64 * 1024, 'x');
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        pollfd p{fd, POLLIN | POLLOUT, 0};
        if (poll(&p, 1, 200) <= 0)
            continue;
        if ((p.revents & (POLLIN | POLLERR | POLLHUP)) && closedByPeer(fd))
            return true;
        if (p.revents & POLLOUT) {
            const ssize_t n = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EPIPE || errno == ECONNRESET))
                return true;
        }
    }
    return false;
}

// True when the connection is closed by its other end within ms (its pending input is discarded).
bool closedWithin(int fd, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) > 0 && closedByPeer(fd))
            return true;
    }
    return false;
}

// The bound on a call or a close that must come: it only tells a hang from an answer, which comes as
// soon as the relay runs, so it may be generous on a busy machine.
constexpr int kHangMs = 60000;

// PORTW_DNP_DelPort on a thread of its own: false when it has not returned within ms.
bool delPortWithin(int server, uint16_t port, int ms, int* result)
{
    auto done = std::make_shared<std::promise<int>>();
    std::future<int> answer = done->get_future();
    std::thread([=] { done->set_value(PORTW_DNP_DelPort(server, port)); }).detach();
    if (answer.wait_for(std::chrono::milliseconds(ms)) != std::future_status::ready)
        return false;
    *result = answer.get();
    return true;
}

} // namespace

class TestPortwarden : public QObject {
    Q_OBJECT
    DevsimProcess m_sim;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.start(
                     DevsimProcess::singleDevice(QStringLiteral("cam"), QStringLiteral("serial=CAMP2P77\n"))),
                 qPrintable(m_sim.error()));
        PORTW_SetDiscoveryPort(m_sim.discoveryPort());
    }

    void cleanupTestCase() { LW_Cleanup(); }

    void mappedPortReachesTheDevice()
    {
        char best[32] = {};
        int bestPort = 0;
        QCOMPARE(PORTW_DNP_GetBestSrv("127.0.0.1", 8888, best, &bestPort), PORTW_OK);
        QCOMPARE(QByteArray(best), QByteArray("127.0.0.1"));
        QCOMPARE(bestPort, 8888);
        const int server = PORTW_DNP_CreateDevNetPortServer(best, uint16_t(bestPort), "acct", "pw", 1);
        QVERIFY(server > 0);
        QCOMPARE(PORTW_DNP_CheckSrvConnState(server), PORTW_STATE_CONNECTED);

        uint16_t local = 0;
        QCOMPARE(PORTW_DNP_AddPortByChNo(server, "CAMP2P77", 1, &local, 20000), PORTW_OK);
        QVERIFY(local > 0 && local != m_sim.port(QStringLiteral("cam")));
        LW_DEVICE_INFO info{};
        int out = 0;
        const int h = LW_Login("127.0.0.1", local, "admin", "admin", &info, 0, &out, 3000, 1);
        QVERIFY(h > 0);
        QCOMPARE(info.deviceType, LW_DEVTYPE_IPC);
        QCOMPARE(LW_Logout(h), 1);

        QCOMPARE(PORTW_DNP_DelPort(server, local), PORTW_OK);
        QCOMPARE(LW_Login("127.0.0.1", local, "admin", "admin", &info, 0, &out, 1000, 1), 0);
        QCOMPARE(PORTW_DNP_DelPort(server, local), PORTW_ERR_PARAM);

        char text[5120];
        int n = 0;
        QCOMPARE(PORTW_DNP_GetLogData(1024, &n, text, 100), PORTW_OK);
        QVERIFY(n > 0 && n < 1024);
        QVERIFY(QByteArray(text).contains("CAMP2P77"));
    }

    void oneMappedPortCarriesSeveralConnections()
    {
        const int server = PORTW_DNP_CreateDevNetPortServer("127.0.0.1", 8888, "acct", "pw", 1);
        uint16_t local = 0;
        QCOMPARE(PORTW_DNP_AddPortByChNo(server, "CAMP2P77", 1, &local, 20000), PORTW_OK);
        // Each login is a connection of its own through the relay, accepted while the others are open.
        LW_DEVICE_INFO info{};
        int out = 0;
        int logins[3];
        for (int& h : logins) {
            h = LW_Login("127.0.0.1", local, "admin", "admin", &info, 0, &out, 3000, 1);
            QVERIFY(h > 0);
        }
        for (int h : logins) {
            LW_DEVICE_INFO again{};
            int got = 0;
            QCOMPARE(LW_GetConfig(h, 17, 0, &again, sizeof again, &got, 3000), 1);
            QCOMPARE(again.deviceType, LW_DEVTYPE_IPC);
        }
        for (int h : logins)
            QCOMPARE(LW_Logout(h), 1);
        QCOMPARE(PORTW_DNP_DelPort(server, local), PORTW_OK);
    }

    void errorCodes_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<int>("code");
        QTest::newRow("relay refuses the account") << QByteArray("PWERR-63101") << PORTW_ERR_AUTH;
        QTest::newRow("device refuses") << QByteArray("PWERR-63102") << PORTW_ERR_DEVICE_REFUSED;
        QTest::newRow("unknown id") << QByteArray("NOSUCHDEVICE") << PORTW_ERR_DEVICE_OFFLINE;
        QTest::newRow("empty id") << QByteArray("") << PORTW_ERR_PARAM;
        QTest::newRow("id too long") << QByteArray(64, 'x') << PORTW_ERR_PARAM;
    }

    void errorCodes()
    {
        QFETCH(QByteArray, id);
        QFETCH(int, code);
        const int server = PORTW_DNP_CreateDevNetPortServer("127.0.0.1", 8888, "acct", "pw", 1);
        uint16_t local = 0;
        QCOMPARE(PORTW_DNP_AddPortByChNo(server, id.constData(), 1, &local, 300), code);
        QCOMPARE(local, uint16_t(0));
    }

    // A local port mapped to a fake device (resolved through its own discovery port).
    uint16_t mapFake(int server, const FakeDevice& device, const char* id)
    {
        PORTW_SetDiscoveryPort(device.discoveryPort());
        uint16_t local = 0;
        const int rc = PORTW_DNP_AddPortByChNo(server, id, 1, &local, 5000);
        PORTW_SetDiscoveryPort(m_sim.discoveryPort());
        return rc == PORTW_OK ? local : 0;
    }

    // A device that never reads holds neither the relay nor the port's removal, and the client's
    // connection through the port ends with it.
    void delPortReturnsWhileTheDeviceReadsNothing()
    {
        FakeDevice device("STALLDEV1", FakeDevice::Stalled);
        const int server = PORTW_DNP_CreateDevNetPortServer("127.0.0.1", 8888, "acct", "pw", 1);
        const uint16_t local = mapFake(server, device, "STALLDEV1");
        QVERIFY(local > 0);
        const int client = connectLocal(local);
        QVERIFY(client >= 0);
        // Either the bytes wait in the relay, or the relay has already dropped the connection for
        // its stall: the port's removal must return in both.
        const Push pushed = pushUntilStalled(client);
        QVERIFY(pushed != Push::Failed);
        int rc = -1;
        // The bound only tells a hang from a return; the relay answers within its poll period.
        QVERIFY2(delPortWithin(server, local, kHangMs, &rc), "DelPort did not return");
        QCOMPARE(rc, PORTW_OK);
        QVERIFY(closedWithin(client, kHangMs));
        close(client);
    }

    // A connection whose device takes nothing of what waits for it is closed in a bounded time while
    // the port stays mapped.
    void stalledConnectionIsClosed()
    {
        FakeDevice device("STALLDEV2", FakeDevice::Stalled);
        const int server = PORTW_DNP_CreateDevNetPortServer("127.0.0.1", 8888, "acct", "pw", 1);
        const uint16_t local = mapFake(server, device, "STALLDEV2");
        QVERIFY(local > 0);
        const int client = connectLocal(local);
        QVERIFY(client >= 0);
        QVERIFY2(keptFullUntilClosed(client, kHangMs), "the stalled connection was kept");
        close(client);
        // Closed for its stall, not for another reason (the relay logs why before it closes).
        QByteArray log;
        static char text[32 * 1024];
        for (int got = 1; got > 0;) {
            QCOMPARE(PORTW_DNP_GetLogData(int(sizeof text), &got, text, 0), PORTW_OK);
            log += QByteArray(text, got);
        }
        QVERIFY2(log.contains("took no data"), log.constData());
        int rc = -1;
        QVERIFY(delPortWithin(server, local, kHangMs, &rc));
        QCOMPARE(rc, PORTW_OK);
    }

    // Bytes flow both ways at once through the relay's buffers, whole and in order.
    void relayCarriesALargeTransferBothWays()
    {
        FakeDevice device("ECHODEV", FakeDevice::Echo);
        const int server = PORTW_DNP_CreateDevNetPortServer("127.0.0.1", 8888, "acct", "pw", 1);
        const uint16_t local = mapFake(server, device, "ECHODEV");
        QVERIFY(local > 0);
        const int client = connectLocal(local);
        QVERIFY(client >= 0);
        QByteArray sent(8 * 1024 * 1024, Qt::Uninitialized);
        for (int i = 0; i < sent.size(); ++i)
            sent[i] = char((i * 7 + i / 4093) & 0xff);
        QByteArray received;
        qsizetype written = 0;
        QDeadlineTimer deadline(60000);
        while (received.size() < sent.size() && !deadline.hasExpired()) {
            pollfd p{client, short(POLLIN | (written < sent.size() ? POLLOUT : 0)), 0};
            if (poll(&p, 1, 200) <= 0)
                continue;
            if ((p.revents & POLLOUT) && written < sent.size()) {
                const ssize_t n = send(client, sent.constData() + written,
                                       size_t(std::min<qsizetype>(sent.size() - written, 256 * 1024)),
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    written += n;
            }
            if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[64 * 1024];
                const ssize_t n = recv(client, buf, sizeof buf, MSG_DONTWAIT);
                QVERIFY2(n != 0, "the relay closed the connection");
                if (n > 0)
                    received.append(buf, n);
            }
        }
        close(client);
        QCOMPARE(received.size(), sent.size());
        QVERIFY(received == sent);
        int rc = -1;
        QVERIFY(delPortWithin(server, local, 5000, &rc));
        QCOMPARE(rc, PORTW_OK);
    }

    void unreachableServers()
    {
        char best[32];
        int port = 0;
        QCOMPARE(PORTW_DNP_GetBestSrv("192.0.2.1", 8888, best, &port), PORTW_ERR_NO_SERVER);
        QCOMPARE(PORTW_DNP_CreateDevNetPortServer("192.0.2.1", 8888, "a", "p", 1), 0);
        QCOMPARE(PORTW_DNP_CheckSrvConnState(987654), PORTW_STATE_NONE);
        uint16_t local = 0;
        QCOMPARE(PORTW_DNP_AddPortByChNo(987654, "CAMP2P77", 1, &local, 100), PORTW_ERR_HANDLE);
    }
};

QTEST_GUILESS_MAIN(TestPortwarden)
#include "tst_portwarden.moc"
