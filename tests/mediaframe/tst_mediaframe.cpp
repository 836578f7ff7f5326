/*
 * Checks the frame format from end to end. writeHeader output reads back unchanged with
 * little-endian fields. validateHeader and readHeader give the same verdict for every accepted or
 * refused header. FrameParser returns the same frames in order however the stream is chunked,
 * skips damage while counting dropped bytes, and refuses oversized or null input. The anonymous
 * helpers build known-good video and audio headers and patterned payloads, which each test then
 * changes one field at a time.
 */
#include "MediaFrame.h"

#include <QtTest>

using namespace mediaframe;

namespace {

// Builds the header that the "valid video" row shows validation accepts. len becomes payloadLen,
// and key false gives the non-key frames used by the chunking test.
FrameHeader videoHeader(uint32_t len, bool key = true)
{
    FrameHeader h;
    h.codec = MediaCodec::H264;
    h.keyFrame = key;
    h.width = 704;
    h.height = 576;
    h.timeMs = 1700000000123ull;
    h.payloadLen = len;
    return h;
}

// Builds a mono 8000 Hz A-law header. Width and height are left as constructed, and the "audio
// with size" row shows that a nonzero width turns it into BadGeometry.
FrameHeader audioHeader(uint32_t len)
{
    FrameHeader h;
    h.codec = MediaCodec::G711A;
    h.channels = 1;
    h.sampleRate = 8000;
    h.timeMs = 1700000000200ull;
    h.payloadLen = len;
    return h;
}

// Each byte steps by 7 from seed modulo 256, so seed 1 gives 1, 8, 15, 22 and so on. Different
// seeds keep the payloads of different frames distinguishable when compared after parsing.
std::vector<uint8_t> payloadOf(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(seed + i * 7);
    return v;
}

} // namespace

class TstMediaFrame : public QObject {
    Q_OBJECT
private slots:
    void headerLayoutIsLittleEndian()
    {
        uint8_t out[kHeaderSize];
        // The length given here is overwritten at once. The next line picks a value whose low
        // bytes 0x04, 0x03 and 0x02 are distinct, so each byte position can be checked.
        FrameHeader h = videoHeader(0x01020304);
        h.payloadLen = 0x00020304; // within bounds
        writeHeader(h, out);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 4), QByteArray("ZVMF"));
        QCOMPARE(out[4], kVersion);
        QCOMPARE(out[5], uint8_t(MediaCodec::H264));
        QCOMPARE(out[6], kFlagKeyFrame);
        // Width 704 is 0x02C0, so it reads back only if byte 8 is the low byte and byte 9 the high
        // byte.
        QCOMPARE(out[8] | (out[9] << 8), 704);
        QCOMPARE(out[10] | (out[11] << 8), 576);
        // payloadLen starts at offset 24 with its lowest byte first: 0x00020304 puts 0x04 at 24
        // and 0x02 at 26.
        QCOMPARE(out[24], uint8_t(0x04));
        QCOMPARE(out[26], uint8_t(0x02));
        FrameHeader back;
        QCOMPARE(readHeader(out, sizeof out, &back), HeaderError::None);
        QCOMPARE(back.timeMs, h.timeMs);
        QCOMPARE(back.payloadLen, h.payloadLen);
    }

    void validation_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("expected");
        // field selects a mutation of a valid video (0..4), audio (5..9) or picture (10..12) header.
        QTest::newRow("valid video") << 0 << int(HeaderError::None);
        QTest::newRow("video zero width") << 1 << int(HeaderError::BadGeometry);
        QTest::newRow("video too tall") << 2 << int(HeaderError::BadGeometry);
        QTest::newRow("video oversize payload") << 3 << int(HeaderError::PayloadTooLarge);
        QTest::newRow("unknown codec") << 4 << int(HeaderError::BadCodec);
        QTest::newRow("valid audio") << 5 << int(HeaderError::None);
        QTest::newRow("audio with size") << 6 << int(HeaderError::BadGeometry);
        QTest::newRow("audio no rate") << 7 << int(HeaderError::BadAudioFormat);
        QTest::newRow("audio oversize payload") << 8 << int(HeaderError::PayloadTooLarge);
        QTest::newRow("odd pcm16 length") << 9 << int(HeaderError::BadAudioFormat);
        // A picture (a JPEG file in one frame) has a size as video has, and no audio format.
        QTest::newRow("valid picture") << 10 << int(HeaderError::None);
        QTest::newRow("picture without size") << 11 << int(HeaderError::BadGeometry);
        QTest::newRow("picture with a rate") << 12 << int(HeaderError::BadAudioFormat);
    }
    void validation()
    {
        QFETCH(int, field);
        QFETCH(int, expected);
        // Rows 0 to 4 start from a 100-byte video header and rows 5 to 9 from a 160-byte audio
        // header. Rows 10 to 12 replace the header inside the switch.
        FrameHeader h = field < 5 ? videoHeader(100) : audioHeader(160);
        switch (field) {
        case 1:
            h.width = 0;
            break;
        case 2:
            h.height = kMaxDimensionPx + 1;
            break;
        case 3:
            h.payloadLen = kMaxVideoPayloadBytes + 1;
            break;
        case 4:
            h.codec = MediaCodec(42);
            break;
        case 6:
            h.width = 2;
            break;
        case 7:
            h.sampleRate = 0;
            break;
        case 8:
            h.payloadLen = kMaxAudioPayloadBytes + 1;
            break;
        case 9:
            h.codec = MediaCodec::Pcm16;
            // 161 bytes is an odd count, which cannot hold whole 16-bit samples, and the row
            // expects BadAudioFormat for it.
            h.payloadLen = 161;
            break;
        case 10:
        case 11:
        case 12:
            // Picture rows reuse a 50000-byte video header with codec Jpeg. Row 11 zeroes the
            // height, and row 12 sets a sample rate while the other two clear it.
            h = videoHeader(50000);
            h.codec = MediaCodec::Jpeg;
            h.height = field == 11 ? 0 : h.height;
            h.sampleRate = field == 12 ? 8000 : 0;
            break;
        default:
            break;
        }
        QCOMPARE(int(validateHeader(h)), expected);
        uint8_t raw[kHeaderSize];
        writeHeader(h, raw);
        // The same verdict must come from parsing the serialised header, and readHeader accepts a
        // null output when only the verdict is wanted.
        QCOMPARE(int(readHeader(raw, sizeof raw, nullptr)), expected);
    }

    // Frame times are bounded once here, so every reader (pacing, seeking, recording) computes with
    // times whose differences and microseconds cannot wrap.
    void timeBound_data()
    {
        QTest::addColumn<bool>("video");
        QTest::addColumn<quint64>("timeMs");
        QTest::addColumn<int>("expected");
        QTest::newRow("video at 0") << true << quint64(0) << int(HeaderError::None);
        QTest::newRow("video at the bound") << true << quint64(kMaxTimeMs) << int(HeaderError::None);
        QTest::newRow("video past the bound") << true << quint64(kMaxTimeMs + 1) << int(HeaderError::BadTime);
        QTest::newRow("audio past the bound")
            << false << quint64(kMaxTimeMs + 1) << int(HeaderError::BadTime);
        // The smallest value that would be negative if read as a signed 64-bit time.
        QTest::newRow("negative as a signed time")
            << true << quint64(0x8000000000000000ull) << int(HeaderError::BadTime);
        QTest::newRow("all ones") << false << quint64(~0ull) << int(HeaderError::BadTime);
    }
    void timeBound()
    {
        QFETCH(bool, video);
        QFETCH(quint64, timeMs);
        QFETCH(int, expected);
        // A 10-byte payload for either kind, so the stream below can carry 10 bytes after the
        // tested header.
        FrameHeader h = video ? videoHeader(10) : audioHeader(10);
        h.timeMs = timeMs;
        QCOMPARE(int(validateHeader(h)), expected);
        uint8_t raw[kHeaderSize];
        writeHeader(h, raw);
        QCOMPARE(int(readHeader(raw, sizeof raw, nullptr)), expected);
        // In a stream the frame is skipped as damage, and the next one comes through.
        std::vector<uint8_t> stream(raw, raw + sizeof raw);
        // The tested header is followed by its 10 zero payload bytes. A good video frame is then
        // appended after it.
        stream.resize(stream.size() + 10, 0);
        const auto v = payloadOf(10, 1);
        QVERIFY(appendFrame(videoHeader(10), v.data(), v.size(), stream));
        FrameParser parser;
        QVERIFY(parser.feed(stream.data(), stream.size()));
        FrameHeader got;
        const uint8_t* p = nullptr;
        // Exactly one Frame comes out first either way. It is the tested frame when valid;
        // otherwise it is the good frame after it, with lastError recording why the first was
        // skipped.
        QCOMPARE(parser.next(&got, &p), FrameParser::Result::Frame);
        if (expected == int(HeaderError::None)) {
            QCOMPARE(got.timeMs, timeMs);
        } else {
            QCOMPARE(got.timeMs, videoHeader(10).timeMs);
            QCOMPARE(parser.lastError(), HeaderError::BadTime);
        }
    }

    // Any chunking of a stream gives back the same frames in order.
    void chunkingIsTransparent()
    {
        std::vector<uint8_t> stream;
        const auto v1 = payloadOf(5000, 1), a1 = payloadOf(160, 2), v2 = payloadOf(1, 3);
        QVERIFY(appendFrame(videoHeader(5000), v1.data(), v1.size(), stream));
        QVERIFY(appendFrame(audioHeader(160), a1.data(), a1.size(), stream));
        QVERIFY(appendFrame(videoHeader(1, false), v2.data(), v2.size(), stream));
        // A zero-length frame with a null payload must still be appended and parsed as a frame
        // with an empty payload.
        QVERIFY(appendFrame(videoHeader(0, false), nullptr, 0, stream));

        // Sizes 1 and 3 cut inside headers, the middle sizes cut at varied points within headers
        // and payloads, and the last feeds the whole stream at once.
        for (size_t chunk :
             {size_t(1), size_t(3), size_t(31), size_t(32), size_t(33), size_t(4096), stream.size()}) {
            FrameParser parser;
            std::vector<std::vector<uint8_t>> got;
            for (size_t at = 0; at < stream.size(); at += chunk) {
                // The final chunk may be shorter than chunk, hence the min.
                QVERIFY(parser.feed(stream.data() + at, std::min(chunk, stream.size() - at)));
                FrameHeader h;
                const uint8_t* p = nullptr;
                // Drains after every feed, because a frame can complete in the middle of the
                // stream and must not be lost before the next feed.
                while (parser.next(&h, &p) == FrameParser::Result::Frame)
                    got.emplace_back(p, p + h.payloadLen);
            }
            QCOMPARE(got.size(), size_t(4));
            QVERIFY(got[0] == v1);
            QVERIFY(got[1] == a1);
            QVERIFY(got[2] == v2);
            QVERIFY(got[3].empty());
            // A clean stream drops nothing and leaves no bytes buffered once every frame has been
            // taken.
            QCOMPARE(parser.droppedBytes(), uint64_t(0));
            QCOMPARE(parser.bufferedBytes(), size_t(0));
        }
    }

    // Garbage between frames, and a header with an absurd length, are skipped; the good frames survive.
    void resynchronisesAfterDamage()
    {
        std::vector<uint8_t> stream = {1, 2, 3, 'Z', 'V'}; // leading junk, including half a magic
        const auto v1 = payloadOf(64, 9);
        QVERIFY(appendFrame(videoHeader(64), v1.data(), v1.size(), stream));
        // A hostile header: valid magic, length far beyond the bound.
        uint8_t bad[kHeaderSize];
        writeHeader(videoHeader(10), bad);
        // Overwrites the little-endian payloadLen at offset 24 with 0x7FFFFFFF, far above
        // kMaxVideoPayloadBytes.
        bad[24] = 0xFF;
        bad[25] = 0xFF;
        bad[26] = 0xFF;
        bad[27] = 0x7F;
        stream.insert(stream.end(), bad, bad + sizeof bad);
        QVERIFY(appendFrame(videoHeader(64), v1.data(), v1.size(), stream));

        FrameParser parser;
        QVERIFY(parser.feed(stream.data(), stream.size()));
        int frames = 0;
        FrameHeader h;
        const uint8_t* p = nullptr;
        while (parser.next(&h, &p) == FrameParser::Result::Frame) {
            QCOMPARE(h.payloadLen, 64u);
            QVERIFY(std::equal(v1.begin(), v1.end(), p));
            ++frames;
        }
        QCOMPARE(frames, 2);
        // The dropped count is the 5 junk bytes plus the bad header only. The good 64-byte frame
        // after it is not swallowed as that header's payload, which is why two frames come out.
        QCOMPARE(parser.droppedBytes(), uint64_t(5 + kHeaderSize));
        QCOMPARE(parser.lastError(), HeaderError::PayloadTooLarge);
    }

    void refusesAbsurdChunk()
    {
        FrameParser parser;
        // One byte over maxChunkBytes is refused with nothing buffered, and a null pointer with a
        // nonzero length is refused as well.
        std::vector<uint8_t> big(FrameParser::maxChunkBytes() + 1);
        QVERIFY(!parser.feed(big.data(), big.size()));
        QCOMPARE(parser.bufferedBytes(), size_t(0));
        QVERIFY(!parser.feed(nullptr, 10));
    }

    void appendRefusesMismatch()
    {
        std::vector<uint8_t> out;
        const auto v = payloadOf(10, 0);
        // The header claims 11 bytes but only 10 are given, so appendFrame refuses and leaves out
        // untouched.
        QVERIFY(!appendFrame(videoHeader(11), v.data(), v.size(), out));
        QVERIFY(out.empty());
    }
};

QTEST_APPLESS_MAIN(TstMediaFrame)
#include "tst_mediaframe.moc"
