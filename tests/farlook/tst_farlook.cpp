// The DDNS client libFarlook.so: lookups against devsim's DDNS server, bad arguments, and servers of
// the test's own that stay silent, answer damaged bytes, hang up or answer in small pieces.
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "DevsimProcess.h"
#include "Farlook.h"
#include "FarlookWire.h"

namespace {

// The serial given to devsim's one device "cam"; lookups by it expect that device's address and
// port back.
const char* const kSerial = "ZV-DDNS-0001";

// A one-connection server on a free loopback port, on a thread of its own: it accepts, reads one query,
// then sends `reply` in pieces of `piece` bytes (nothing when empty) and, unless `hangUp`, keeps the
// connection open until the client closes it.
class ScriptedServer {
public:
    // Binds loopback with port 0 so the kernel picks a free port, which getsockname then reads
    // back; the thread starts inside the constructor, so a client may connect as soon as port() is
    // known.
    ScriptedServer(std::vector<uint8_t> reply, size_t piece, bool hangUp)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 1);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, reply = std::move(reply), piece, hangUp] {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            uint8_t buffer[512];
            farlookwire::MessageParser parser;
            farlookwire::Header h;
            const uint8_t* body = nullptr;
            // Reading stops once next() leaves NeedMore, on a whole query or on Failed, or when
            // recv ends; the reply goes out in every one of these cases.
            while (parser.next(&h, &body) == farlookwire::MessageParser::Result::NeedMore) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                parser.feed(buffer, size_t(n));
            }
            // piece must be above zero or this loop never advances. An empty reply sends nothing;
            // a 20-byte reply with piece 64 goes in one send, with piece 1 in twenty. MSG_NOSIGNAL
            // keeps a client that already closed from raising SIGPIPE in the test process.
            for (size_t at = 0; at < reply.size(); at += piece)
                ::send(fd, reply.data() + at, std::min(piece, reply.size() - at), MSG_NOSIGNAL);
            // Draining until the client closes keeps the connection open, so the client sees
            // neither data nor end of stream and must rely on its own time-out.
            if (!hangUp)
                while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
                }
            ::close(fd);
        });
    }
    // Shutting the listening socket down is what releases an accept still waiting when no client
    // ever came, as with the "gone" server; accept then fails and the thread returns. Only after
    // the join is the socket closed.
    ~ScriptedServer()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }

private:
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

// Builds a whole answer message. seq defaults to 1, the value a fresh connection's first query is
// expected to carry; the row that passes 77 relies on that mismatch.
std::vector<uint8_t> Answer(int result, const FARLOOK_ANSWER* entry, uint32_t seq = 1)
{
    const std::vector<uint8_t> body = farlookwire::answerBody(result, entry);
    return farlookwire::makeMessage(farlookwire::kQueryById | farlookwire::kAnswerBit, seq, body.data(),
                                    body.size());
}

} // namespace

class TestFarlook : public QObject {
    Q_OBJECT

private slots:
    // Every test shares this one devsim run. If devsim fails to start, the whole case stops and
    // devsim's own error text is reported.
    void initTestCase()
    {
        QVERIFY2(m_sim.start(DevsimProcess::singleDevice(
                     QStringLiteral("cam"), QStringLiteral("type=ipc\nserial=%1\n").arg(kSerial))),
                 qPrintable(m_sim.error()));
        QVERIFY(m_sim.ddnsPort() > 0);
    }

    void devsimAnswersItsDevicesById()
    {
        const int h = Farlook_ConnectDDNSServer("127.0.0.1", m_sim.ddnsPort());
        QVERIFY(h >= 1);
        FARLOOK_ANSWER a;
        std::memset(&a, 0, sizeof a);
        QCOMPARE(Farlook_QueryDevByID(h, kSerial, &a, 6000), FARLOOK_OK);
        QCOMPARE(QByteArray(a.szAddress), QByteArray("127.0.0.1"));
        QCOMPARE(a.nMediaPort, m_sim.port(QStringLiteral("cam")));
        QCOMPARE(a.nPort, m_sim.port(QStringLiteral("cam")));
        QCOMPARE(QByteArray(a.szDevId), QByteArray(kSerial));

        // An unknown id: the server's code, the answer untouched; the connection serves on.
        FARLOOK_ANSWER untouched;
        // Filling with 0xEE makes any byte written by the failed lookup show up in the loop below.
        std::memset(&untouched, 0xEE, sizeof untouched);
        QCOMPARE(Farlook_QueryDevByID(h, "NO-SUCH-ID", &untouched, 6000), FARLOOK_ERR_NOT_FOUND);
        for (size_t i = 0; i < sizeof untouched; ++i)
            QCOMPARE(reinterpret_cast<const uint8_t*>(&untouched)[i], uint8_t(0xEE));
        QCOMPARE(Farlook_QueryDevByID(h, kSerial, &a, 6000), FARLOOK_OK);

        QCOMPARE(Farlook_Close(h), 0);
        // A second close of the same handle gives -1, and a later lookup on it fails at sending.
        QCOMPARE(Farlook_Close(h), -1);
        QCOMPARE(Farlook_QueryDevByID(h, kSerial, &a, 6000), FARLOOK_ERR_SEND_QUERY);
    }

    void oneConnectionServesQueriesFromSeveralThreads()
    {
        const int h = Farlook_ConnectDDNSServer("127.0.0.1", m_sim.ddnsPort());
        QVERIFY(h >= 1);
        std::atomic<int> found{0}, missing{0};
        std::vector<std::thread> threads;
        // Over i = 0..9, each thread gets five odd and five even values of t + i. The four threads
        // thus ask 20 times for kSerial and 20 times for "OTHER". Exact counts show that each
        // answer reached the thread that asked; any other code counts in neither tally.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 10; ++i) {
                    FARLOOK_ANSWER a{};
                    const int r = Farlook_QueryDevByID(h, (t + i) % 2 ? kSerial : "OTHER", &a, 6000);
                    if (r == FARLOOK_OK)
                        ++found;
                    else if (r == FARLOOK_ERR_NOT_FOUND)
                        ++missing;
                }
            });
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(found.load(), 20);
        QCOMPARE(missing.load(), 20);
        QCOMPARE(Farlook_Close(h), 0);
    }

    void badArgumentsAndUnreachableServers()
    {
        // Connect reports failures as negative codes. A host name, port 0 and port 65536 are all
        // refused as bad addresses.
        QCOMPARE(Farlook_ConnectDDNSServer(nullptr, 29011), -FARLOOK_ERR_INVALID_ADDRESS);
        QCOMPARE(Farlook_ConnectDDNSServer("", 29011), -FARLOOK_ERR_INVALID_ADDRESS);
        QCOMPARE(Farlook_ConnectDDNSServer("ddns.example", 29011), -FARLOOK_ERR_INVALID_ADDRESS);
        QCOMPARE(Farlook_ConnectDDNSServer("127.0.0.1", 0), -FARLOOK_ERR_INVALID_ADDRESS);
        QCOMPARE(Farlook_ConnectDDNSServer("127.0.0.1", 65536), -FARLOOK_ERR_INVALID_ADDRESS);
        int closedPort = 0;
        {
            // The server is destroyed at once, so its port is closed and the connect below is
            // refused.
            ScriptedServer gone({}, 1, true);
            closedPort = gone.port();
        }
        QCOMPARE(Farlook_ConnectDDNSServer("127.0.0.1", closedPort), -FARLOOK_ERR_CONNECT);

        const int h = Farlook_ConnectDDNSServer("127.0.0.1", m_sim.ddnsPort());
        FARLOOK_ANSWER a{};
        // Arguments refused before anything is sent get a short wait. An id of 64 characters is
        // refused, while one of 63 is sent and answered as not found.
        QCOMPARE(Farlook_QueryDevByID(h, "", &a, 1000), FARLOOK_ERR_SEND_QUERY);
        QCOMPARE(Farlook_QueryDevByID(h, std::string(64, 'x').c_str(), &a, 1000), FARLOOK_ERR_SEND_QUERY);
        QCOMPARE(Farlook_QueryDevByID(h, std::string(63, 'x').c_str(), &a, 6000), FARLOOK_ERR_NOT_FOUND);
        QCOMPARE(Farlook_QueryDevByID(h, nullptr, &a, 1000), FARLOOK_ERR_SEND_QUERY);
        QCOMPARE(Farlook_QueryDevByID(h, kSerial, nullptr, 1000), FARLOOK_ERR_SEND_QUERY);
        QCOMPARE(Farlook_Close(h), 0);
    }

    // Servers that misbehave: every one ends in a code within the time-out, none in a found device.
    void misbehavingServers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("piece");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<int>("expected");
        // An address and media port unlike devsim's, so a found result can only have come from the
        // scripted server.
        FARLOOK_ANSWER entry{};
        std::strcpy(entry.szAddress, "10.1.2.3");
        entry.nMediaPort = 37777;
        auto bytes = [](const std::vector<uint8_t>& v) {
            return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size()));
        };
        QTest::newRow("silent") << QByteArray() << 1 << false << FARLOOK_ERR_QUERY_TIMEOUT;
        // A server that hangs up without replying still yields the time-out code, not a connect
        // error.
        QTest::newRow("hangs up") << QByteArray() << 1 << true << FARLOOK_ERR_QUERY_TIMEOUT;
        // Twenty 'X' bytes, with no terminator, sent as one piece.
        QTest::newRow("damaged header")
            << QByteArray("XXXXXXXXXXXXXXXXXXXX") << 20 << false << FARLOOK_ERR_QUERY_TIMEOUT;
        std::vector<uint8_t> shortFound = Answer(FARLOOK_OK, &entry);
        shortFound.resize(shortFound.size() - 10);
        // Byte 12 is the length's low byte, and byte 13 the next, as the oversize case shows.
        // Setting it to the shortened body's size keeps the framing whole, so only the entry
        // inside the body is too short.
        shortFound[12] =
            uint8_t(shortFound.size() - farlookwire::kHeaderSize); // a body too short for its entry
        QTest::newRow("short entry") << bytes(shortFound) << 64 << false << FARLOOK_ERR_QUERY_TIMEOUT;
        // 42 is not a code the server sends, so the client ignores the answer and waits out its
        // time.
        QTest::newRow("not the server's code")
            << bytes(Answer(42, nullptr)) << 64 << false << FARLOOK_ERR_QUERY_TIMEOUT;
        QTest::newRow("another query's answer")
            << bytes(Answer(FARLOOK_OK, &entry, 77)) << 64 << false << FARLOOK_ERR_QUERY_TIMEOUT;
        // A valid answer split into single bytes must still be put back together and found.
        QTest::newRow("byte by byte") << bytes(Answer(FARLOOK_OK, &entry)) << 1 << false << FARLOOK_OK;
        // A refusal code in the answer is handed to the caller as it is, with no entry.
        QTest::newRow("login refused")
            << bytes(Answer(FARLOOK_ERR_LOGIN, nullptr)) << 64 << false << FARLOOK_ERR_LOGIN;
    }
    void misbehavingServers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, piece);
        QFETCH(bool, hangUp);
        QFETCH(int, expected);
        ScriptedServer server(std::vector<uint8_t>(reply.begin(), reply.end()), size_t(piece), hangUp);
        const int h = Farlook_ConnectDDNSServer("127.0.0.1", server.port());
        QVERIFY(h >= 1);
        FARLOOK_ANSWER a{};
        QElapsedTimer clock;
        clock.start();
        // The short 400 ms time-out and the 3000 ms bound check that no misbehaving server holds
        // the caller much past its time-out.
        QCOMPARE(Farlook_QueryDevByID(h, kSerial, &a, 400), expected);
        QVERIFY(clock.elapsed() < 3000);
        if (expected == FARLOOK_OK) {
            QCOMPARE(QByteArray(a.szAddress), QByteArray("10.1.2.3"));
            QCOMPARE(a.nMediaPort, 37777);
        }
        QCOMPARE(Farlook_Close(h), 0);
    }

    // The framing as both ends use it: a message survives any chunking; damage is final.
    void wireParser()
    {
        // A query body is the bare id bytes with no terminator; an id holding a NUL gives an empty
        // body.
        const std::vector<uint8_t> body = farlookwire::queryBody(kSerial);
        QCOMPARE(body.size(), std::strlen(kSerial));
        QVERIFY(farlookwire::queryBody(std::string("a\0b", 3)).empty());
        const std::vector<uint8_t> msg =
            farlookwire::makeMessage(farlookwire::kQueryById, 5, body.data(), body.size());
        // Pieces of 1 byte, 3 bytes and the whole message must each yield exactly one message with
        // seq 5 and the id as body.
        for (size_t piece : {size_t(1), size_t(3), msg.size()}) {
            farlookwire::MessageParser p;
            farlookwire::Header h;
            const uint8_t* b = nullptr;
            int messages = 0;
            for (size_t at = 0; at < msg.size(); at += piece) {
                p.feed(msg.data() + at, std::min(piece, msg.size() - at));
                while (p.next(&h, &b) == farlookwire::MessageParser::Result::Message) {
                    ++messages;
                    QCOMPARE(h.seq, 5u);
                    QCOMPARE(QByteArray(reinterpret_cast<const char*>(b), int(h.length)),
                             QByteArray(kSerial));
                }
            }
            QCOMPARE(messages, 1);
        }
        std::vector<uint8_t> oversize = farlookwire::makeMessage(1, 1, nullptr, 0);
        // An empty message rewritten to announce a 4096-byte body, which the parser rejects as
        // soon as it reads the header.
        oversize[13] = 0x10; // 4096 bytes announced
        farlookwire::MessageParser p;
        p.feed(oversize.data(), oversize.size());
        farlookwire::Header h;
        const uint8_t* b = nullptr;
        QVERIFY(p.next(&h, &b) == farlookwire::MessageParser::Result::Failed);
        // Even a well-formed message fed after the failure gives Failed, so a connection's parser
        // cannot recover once it fails.
        p.feed(msg.data(), msg.size());
        QVERIFY(p.next(&h, &b) == farlookwire::MessageParser::Result::Failed);
    }

private:
    DevsimProcess m_sim;
};

QTEST_MAIN(TestFarlook)
#include "tst_farlook.moc"
