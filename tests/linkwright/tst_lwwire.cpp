// The wire protocol's parser and field readers: chunking, bounds, damaged headers.

#include "LwWire.h"

#include <QtTest>

using namespace lwwire;

namespace {

// Frames one message (header, then body) into a new buffer through appendMessage, so a test can
// join several messages into one stream.
std::vector<uint8_t> message(uint16_t type, uint32_t seq, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out;
    appendMessage(out, type, seq, body);
    return out;
}

} // namespace

class TestLwWire : public QObject {
    Q_OBJECT
private slots:
    void messagesSurviveAnyChunking()
    {
        BodyWriter w;
        // The reads in the loop below take these fields back in this same order: u32, text, bytes,
        // u64.
        w.u32(7).text("admin").bytes("\x01\x02\x03", 3).u64(0x1122334455667788ull);
        std::vector<uint8_t> stream = message(uint16_t(MsgType::Login), 1, w.data());
        // The twelve body bytes read back as u32 1, i32 2 and i32 -1. This shows little-endian
        // fields: 01 00 00 00 is 1, and FF FF FF FF is -1.
        const auto second =
            message(uint16_t(MsgType::Position), 0, {1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
        stream.insert(stream.end(), second.begin(), second.end());
        // Chunks of 1, 3 and 16 bytes cut headers and bodies at different places, while the whole
        // stream arrives in one feed. Each run must still yield exactly the two messages.
        for (size_t chunk : {size_t(1), size_t(3), size_t(16), stream.size()}) {
            MessageParser p;
            int got = 0;
            // The last chunk may be short; min(chunk, size - at) keeps the feed inside the stream.
            for (size_t at = 0; at < stream.size(); at += chunk) {
                QVERIFY(p.feed(stream.data() + at, std::min(chunk, stream.size() - at)));
                Header h;
                const uint8_t* body;
                // After every feed, all complete messages are drained. With one-byte chunks most
                // feeds yield none, because the header or body is still partial.
                while (p.next(&h, &body) == MessageParser::Result::Message) {
                    BodyReader rd(body, h.length);
                    if (got++ == 0) {
                        QCOMPARE(h.type, uint16_t(MsgType::Login));
                        QCOMPARE(rd.u32(), 7u);
                        QCOMPARE(rd.text(), std::string("admin"));
                        size_t n = 0;
                        // The 16 is an upper bound on the block's announced length; the 3-byte
                        // block fits under it.
                        const uint8_t* b = rd.bytes(&n, 16);
                        QCOMPARE(n, size_t(3));
                        QCOMPARE(b[2], uint8_t(3));
                        QCOMPARE(rd.u64(), 0x1122334455667788ull);
                    } else {
                        QCOMPARE(rd.u32(), 1u);
                        QCOMPARE(rd.i32(), 2);
                        QCOMPARE(rd.i32(), -1);
                    }
                    QVERIFY(rd.ok());
                    // atEnd confirms that the reads used up the body exactly, with no bytes left
                    // over.
                    QVERIFY(rd.atEnd());
                }
            }
            QCOMPARE(got, 2);
            // Once both messages are out, the parser holds no leftover bytes.
            QCOMPARE(p.bufferedBytes(), size_t(0));
        }
    }

    // Each row is a header that must make the parser fail: a changed first (magic) byte, a nonzero
    // byte 6, an unknown type, lengths past the bound for their type, or the answer code of a
    // one-way type.
    void damagedHeadersFailForGood_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        auto bytesOf = [](std::vector<uint8_t> v) {
            return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size()));
        };
        auto withLength = [&](uint16_t type, uint32_t length) {
            // Only a bare header is written, with no body, so the failure must come from the
            // header alone.
            std::vector<uint8_t> v(kHeaderSize);
            Header h;
            h.type = type;
            h.length = length;
            writeHeader(h, v.data());
            return bytesOf(v);
        };
        auto good = message(uint16_t(MsgType::Logout), 3, {});
        auto badMagic = good;
        badMagic[0] = 'X';
        auto flags = good;
        flags[6] = 1;
        QTest::newRow("bad magic") << bytesOf(badMagic);
        QTest::newRow("flags set") << bytesOf(flags);
        QTest::newRow("unknown type") << withLength(0x4242, 0);
        QTest::newRow("control body beyond its bound")
            << withLength(uint16_t(MsgType::Login), kMaxControlBodyBytes + 1);
        QTest::newRow("media body beyond its bound")
            << withLength(uint16_t(MsgType::MediaFrame), kMaxMediaBodyBytes + 1);
        // A length of 0xFFFFFFFF is refused outright rather than waited for.
        QTest::newRow("huge length") << withLength(uint16_t(MsgType::MediaFrame), 0xFFFFFFFFu);
        QTest::newRow("answer to a one-way type") << withLength(answerOf(MsgType::MediaFrame), 4);
    }

    void damagedHeadersFailForGood()
    {
        QFETCH(QByteArray, bytes);
        MessageParser p;
        QVERIFY(p.feed(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        QCOMPARE(p.next(nullptr, nullptr), MessageParser::Result::Failed);
        QVERIFY(p.failed());
        // A stream that lost its framing is never trusted again, even with good bytes after it.
        const auto good = message(uint16_t(MsgType::Logout), 1, {});
        // After a failure, feed returns false even for a good message, and the buffered bytes are
        // dropped.
        QVERIFY(!p.feed(good.data(), good.size()));
        QCOMPARE(p.next(nullptr, nullptr), MessageParser::Result::Failed);
        QCOMPARE(p.bufferedBytes(), size_t(0));
    }

    void readersNeverReadPastTheBody()
    {
        BodyWriter w;
        w.u32(100); // announces a block of 100 bytes, carries 2
        w.u16(0xABCD);
        BodyReader rd(w.data().data(), w.data().size());
        size_t n = 99;
        // The block announces 100 bytes but only 2 remain, so bytes() fails even under the 1000
        // bound and sets n to 0.
        QVERIFY(!rd.bytes(&n, 1000));
        QCOMPARE(n, size_t(0));
        QVERIFY(!rd.ok());
        QCOMPARE(rd.u32(), 0u); // every read after a failure gives zero

        BodyWriter big;
        // A 300-byte block read as text exceeds kMaxTextBytes.
        big.bytes(std::string(300, 'x').data(), 300);
        BodyReader tooLong(big.data().data(), big.data().size());
        QCOMPARE(tooLong.text(), std::string()); // a text longer than kMaxTextBytes is refused
        QVERIFY(!tooLong.ok());

        BodyWriter zero;
        zero.bytes("ab\0cd", 5);
        BodyReader embedded(zero.data().data(), zero.data().size());
        // Text ends at the first zero byte, so "ab\0cd" reads as "ab".
        QCOMPARE(embedded.text(), std::string("ab"));
    }

    void datagramsAreChecked()
    {
        const auto d = makeDatagram(uint16_t(DiscoveryType::Search), {1, 2});
        uint16_t type = 0;
        const uint8_t* body = nullptr;
        size_t len = 0;
        QVERIFY(parseDatagram(d.data(), d.size(), &type, &body, &len));
        QCOMPARE(type, uint16_t(DiscoveryType::Search));
        QCOMPARE(len, size_t(2));
        // Seven bytes are refused; the datagram header copied below takes eight.
        QVERIFY(!parseDatagram(d.data(), 7, &type, &body, &len));
        std::vector<uint8_t> big(kMaxDatagramBytes + 1, 0);
        // Only d's eight header bytes are copied into a buffer one byte over kMaxDatagramBytes,
        // and parsing that buffer must fail.
        std::copy(d.begin(), d.begin() + 8, big.begin());
        QVERIFY(!parseDatagram(big.data(), big.size(), &type, &body, &len));
    }

    void configLayoutsAreConsistent()
    {
        // Commands 17, 30, 23 and 106 have fixed whole sizes; command 5555 has no layout at all.
        QCOMPARE(wholeSize(*configLayout(17)), 404);
        QCOMPARE(wholeSize(*configLayout(30)), 11136);
        QCOMPARE(wholeSize(*configLayout(23)), 87040);
        QCOMPARE(wholeSize(*configLayout(106)), 94464);
        QCOMPARE(configLayout(5555), nullptr);
        // Each layout's whole size plus 64 bytes must stay under kMaxConfigBodyBytes. A failure
        // names the command.
        for (const ConfigLayout& l : configLayouts())
            QVERIFY2(uint32_t(wholeSize(l)) + 64 < kMaxConfigBodyBytes,
                     qPrintable(QString::number(l.command)));
    }
};

QTEST_GUILESS_MAIN(TestLwWire)
#include "tst_lwwire.moc"
