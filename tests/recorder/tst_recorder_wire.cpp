// The pipe from the backup helper to its file writer: messages read through a buffer smaller than
// they are, a header that claims more than is sent, and open records whole, damaged and cut.
#include <QtTest>

#include <sys/resource.h>

#include "RecorderWire.h"

using namespace recorderwire;

namespace {

// Frames one message as the reader expects it: a header of kHeaderSize bytes holding type, key and
// payload length, then the payload bytes unchanged.
void Append(QByteArray& out, MsgType type, uint32_t key, const QByteArray& payload)
{
    uint8_t header[kHeaderSize];
    WriteHeader(header, type, key, uint32_t(payload.size()));
    out.append(reinterpret_cast<const char*>(header), kHeaderSize);
    out.append(payload);
}

// A reader of the bytes, handed over at most piece bytes a call.
MessageReader ReaderOf(const QByteArray& bytes, size_t piece, size_t bufferBytes, size_t* sent)
{
    return MessageReader(
        [&bytes, piece, sent](uint8_t* to, size_t room) {
            // Copies the smallest of piece, the reader's room and the bytes not yet sent. Once
            // sent reaches the input's size it returns 0, which marks the end of the input. bytes
            // is captured by reference, so the QByteArray must outlive the reader.
            const size_t n = std::min(piece, std::min(room, size_t(bytes.size()) - *sent));
            std::memcpy(to, bytes.constData() + *sent, n);
            *sent += n;
            return n;
        },
        bufferBytes);
}

long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux, ru_maxrss is the process's peak resident size in KiB. It never falls, so the
    // difference between two reads is how much the peak grew in between.
    return usage.ru_maxrss;
}

} // namespace

class TstRecorderWire : public QObject {
    Q_OBJECT

private slots:
    // First: the peak memory of the process is read before and after. A damaged stream may state any
    // length up to its type's bound; what it costs is what it sends.
    void headerClaimingMoreThanIsSentCostsNoRoomForIt()
    {
        QByteArray input;
        uint8_t header[kHeaderSize];
        // The header states kMaxDataPayload bytes, but only 100 follow, so the input ends partway
        // through the payload.
        WriteHeader(header, MsgType::Data, 1, kMaxDataPayload);
        input.append(reinterpret_cast<const char*>(header), kHeaderSize);
        input.append(QByteArray(100, 'x')); // and then the input ends
        const long before = PeakResidentKiB();
        size_t sent = 0;
        MessageReader reader = ReaderOf(input, 64, 16, &sent);
        Message m;
        // Input that ends within a stated payload must give End, not a message.
        QCOMPARE(reader.Next(&m), MessageReader::Result::End);
        const long grownKiB = PeakResidentKiB() - before;
        // The 1024 KiB bound holds only if the reader does not set aside room for the stated
        // length before those bytes arrive.
        QVERIFY2(grownKiB < 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(grownKiB)));
    }

    void messagesLongerThanTheBufferAreReadWhole()
    {
        // 5000 + kTimeSize bytes, far more than the reader's 16-byte buffer. The i*7 % 251 pattern
        // makes misplaced bytes show; for example, byte 40 holds 280 % 251 = 29.
        QByteArray data(5000 + int(kTimeSize), Qt::Uninitialized);
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i * 7 % 251);
        QByteArray input;
        Append(input, MsgType::Data, 3, data);
        Append(input, MsgType::Close, 3, QByteArray());
        Append(input, MsgType::Data, 4, data.left(int(kTimeSize) + 1));
        size_t sent = 0;
        // Pieces of 7 bytes split headers and payloads across calls at uneven points.
        MessageReader reader = ReaderOf(input, 7, 16, &sent);
        Message m;
        QCOMPARE(reader.Next(&m), MessageReader::Result::Message);
        QCOMPARE(m.type, MsgType::Data);
        QCOMPARE(m.key, 3u);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(m.payload), qsizetype(m.length)), data);
        QCOMPARE(reader.Next(&m), MessageReader::Result::Message);
        QCOMPARE(m.type, MsgType::Close);
        // An empty payload yields a null pointer, not a pointer to zero bytes.
        QVERIFY(!m.payload);
        QCOMPARE(reader.Next(&m), MessageReader::Result::Message);
        // A short message straight after a long one must not pick up bytes left over from it.
        QCOMPARE(m.key, 4u);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(m.payload), qsizetype(m.length)),
                 data.left(int(kTimeSize) + 1));
        QCOMPARE(reader.Next(&m), MessageReader::Result::End);
    }

    void openRecords_data()
    {
        FileMeta meta;
        meta.path = QStringLiteral("/rec/Gate ü/00_Gate_1_20240305_080910.mp4");
        meta.devId = 7;
        meta.channel = 2;
        meta.recordType = 3;
        meta.address = "192.0.2.7";
        // The damaged rows below are cut from this encoding.
        const QByteArray whole = EncodeOpen(meta);
        FileMeta noAddress = meta;
        noAddress.address = QByteArray();
        FileMeta emptyAddress = meta;
        // QByteArray() is null, while QByteArray("") is empty but not null; both must decode.
        emptyAddress.address = QByteArray("");
        FileMeta noPath = meta;
        noPath.path.clear();
        // The path's stated length (bytes of UTF-16) at the front, big-endian.
        QByteArray pathTooLong = whole;
        pathTooLong[0] = char(0x7f);
        QByteArray addressTooLong = whole;
        // The address's length is the 4 big-endian bytes just before the address at the end of the
        // record, so this index is its top byte.
        addressTooLong[addressTooLong.size() - int(meta.address.size()) - 4] = char(0x7f);

        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("whole") << whole << true;
        QTest::newRow("no address") << EncodeOpen(noAddress) << true;
        QTest::newRow("empty address") << EncodeOpen(emptyAddress) << true;
        QTest::newRow("no path") << EncodeOpen(noPath) << false;
        QTest::newRow("path longer than the record") << pathTooLong << false;
        QTest::newRow("address longer than the record") << addressTooLong << false;
        // Dropping the last byte leaves the address one byte short of its stated length.
        QTest::newRow("cut in the address") << whole.left(whole.size() - 1) << false;
        QTest::newRow("cut in the numbers")
            << whole.left(whole.size() - int(meta.address.size()) - 10) << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    void openRecords()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, decodes);
        FileMeta meta;
        QCOMPARE(DecodeOpen(payload, &meta), decodes);
        if (!decodes)
            return;
        FileMeta again;
        // Re-encoding the decoded record and decoding it again must return the same path and
        // address.
        QVERIFY(DecodeOpen(EncodeOpen(meta), &again));
        QCOMPARE(again.path, meta.path);
        QCOMPARE(again.address, meta.address);
        // These values come from meta in the data function, so every row that decodes must restore
        // 7, 2 and 3.
        QCOMPARE(meta.devId, 7);
        QCOMPARE(meta.channel, 2);
        QCOMPARE(meta.recordType, 3);
        QVERIFY(meta.path.endsWith(QStringLiteral("080910.mp4")));
    }
};

QTEST_GUILESS_MAIN(TstRecorderWire)
#include "tst_recorder_wire.moc"
