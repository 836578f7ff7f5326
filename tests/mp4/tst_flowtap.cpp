// Our stream reader: frames of the shared format in, StreamFrame records as the MP4 writer takes them.
#include "Flowtap.h"
#include "MediaFrame.h"

#include <QtTest>

using namespace mediaframe;

namespace {

constexpr uint64_t kT0 = 1700000000000ull;

void addVideo(std::vector<uint8_t>& s, const std::vector<uint8_t>& payload, uint64_t timeMs, bool key = true,
              MediaCodec codec = MediaCodec::H264)
{
    FrameHeader h;
    h.codec = codec;
    h.keyFrame = key;
    h.width = 704;
    h.height = 576;
    h.timeMs = timeMs;
    h.payloadLen = uint32_t(payload.size());
    QVERIFY(appendFrame(h, payload.data(), payload.size(), s));
}

void addAudio(std::vector<uint8_t>& s, size_t bytes, uint64_t timeMs, MediaCodec codec = MediaCodec::G711A,
              uint32_t rate = 8000, uint8_t channels = 1)
{
    std::vector<uint8_t> payload(bytes);
    for (size_t i = 0; i < bytes; ++i)
        payload[i] = uint8_t(i * 13);
    FrameHeader h;
    h.codec = codec;
    h.channels = channels;
    h.sampleRate = rate;
    h.timeMs = timeMs;
    h.payloadLen = uint32_t(bytes);
    QVERIFY(appendFrame(h, payload.data(), payload.size(), s));
}

struct Got {
    StreamFrame f;
    std::vector<uint8_t> payload;
};

std::vector<Got> drain(void* r)
{
    std::vector<Got> out;
    while (StreamFrame* f = Flowtap_NextFrame(r)) {
        const int n = f->mediaType == STREAM_MEDIA_VIDEO ? f->videoSize : f->audioLength - 8;
        out.push_back({*f, std::vector<uint8_t>(f->data, f->data + n)});
    }
    return out;
}

std::vector<Got> readAll(const std::vector<uint8_t>& s, size_t chunk = 0)
{
    void* r = Flowtap_Create(0, 0);
    std::vector<Got> out;
    if (chunk == 0)
        chunk = s.size();
    for (size_t at = 0; at < s.size(); at += chunk) {
        const size_t n = std::min(chunk, s.size() - at);
        if (Flowtap_Input(r, s.data() + at, int(n)) != 0)
            break;
        for (Got& g : drain(r))
            out.push_back(std::move(g));
    }
    Flowtap_Flush(r); // as the writer does at the end of a file
    for (Got& g : drain(r))
        out.push_back(std::move(g));
    Flowtap_Destroy(r);
    return out;
}

} // namespace

class TstFlowtap : public QObject {
    Q_OBJECT
private slots:
    void recordLayout()
    {
        QCOMPARE(sizeof(StreamFrame), size_t(104));
        QCOMPARE(offsetof(StreamFrame, data), size_t(8));
        QCOMPARE(offsetof(StreamFrame, videoSize), size_t(20));
        QCOMPARE(offsetof(StreamFrame, keyFlag), size_t(28));
        QCOMPARE(offsetof(StreamFrame, width), size_t(68));
        QCOMPARE(offsetof(StreamFrame, height), size_t(72));
    }

    // The writer overwrites the first four bytes with 00 00 00 01: they must be a start code.
    void videoStartsWithAFourByteStartCode_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("handedOut");
        const QByteArray nal("\x65\x88\x84\x21", 4);
        const QByteArray code4("\x00\x00\x00\x01", 4), code3("\x00\x00\x01", 3);
        QTest::newRow("four-byte code") << code4 + nal << code4 + nal;
        QTest::newRow("three-byte code") << code3 + nal << code4 + nal;
        QTest::newRow("bare NAL") << nal << code4 + nal;
        QTest::newRow("one byte") << QByteArray("\x65", 1) << code4 + QByteArray("\x65", 1);
    }

    void videoStartsWithAFourByteStartCode()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, handedOut);
        std::vector<uint8_t> s;
        addVideo(s, std::vector<uint8_t>(payload.begin(), payload.end()), kT0);
        addVideo(s, std::vector<uint8_t>(payload.begin(), payload.end()), kT0 + 40, false, MediaCodec::H265);
        void* r = Flowtap_Create(0, 0);
        QCOMPARE(Flowtap_Input(r, s.data(), int(s.size())), 0);
        Flowtap_Flush(r);
        StreamFrame* f = Flowtap_NextFrame(r);
        QVERIFY(f);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(f->data), f->videoSize), handedOut);
        QCOMPARE(f->mediaType, int(STREAM_MEDIA_VIDEO));
        QCOMPARE(f->keyFlag, int(STREAM_KEY_FRAME));
        QCOMPARE(f->codec, int(STREAM_CODEC_H264));
        QCOMPARE(f->width, 704);
        QCOMPARE(f->height, 576);
        QCOMPARE(f->frameRate, 25);
        memcpy(f->data, "\0\0\0\1", 4); // writable
        f = Flowtap_NextFrame(r);
        QVERIFY(f);
        QVERIFY(f->keyFlag != STREAM_KEY_FRAME);
        QCOMPARE(f->codec, int(STREAM_CODEC_H265));
        QVERIFY(!Flowtap_NextFrame(r));
        Flowtap_Destroy(r);
    }

    // The rate of a file's frames, told from the video stamps of its first second. A file stamped at a
    // wrong rate plays longer or shorter than the time it was recorded in.
    void rateFromTheFirstSecond_data()
    {
        QTest::addColumn<QVector<int>>("stampsMs"); // of the video frames, from the first
        QTest::addColumn<int>("rateCode");
        const auto steady = [](int intervalMs, int frames, int from = 0) {
            QVector<int> stamps;
            for (int i = 0; i < frames; ++i)
                stamps << from + i * intervalMs;
            return stamps;
        };
        QTest::newRow("25 fps") << steady(40, 40) << 25;
        QTest::newRow("30 fps") << steady(33, 40) << 30;
        QTest::newRow("15 fps") << steady(67, 20) << 15;
        QTest::newRow("10 fps") << steady(100, 15) << 10;
        QTest::newRow("60 fps") << steady(17, 80) << 60;
        // Stamps taken as the frames are sent, on a busy machine: one interval would say 20 or 30.
        QTest::newRow("second frame 5 ms late") << QVector<int>{0, 45} + steady(40, 30, 80) << 25;
        QTest::newRow("first frame 5 ms late") << QVector<int>{5} + steady(40, 30, 40) << 25;
        QVector<int> jitter = steady(40, 30);
        for (int i = 1; i < jitter.size(); i += 2)
            jitter[i] += 3 + i % 7; // every other frame 3 to 9 ms late
        QTest::newRow("jitter") << jitter << 25;
        // A device that stamps frames as it sends them caught up after a stall: the frames due at
        // 0 to 120 ms came together at 120 ms, those due at 480 to 680 ms at 680 ms.
        QTest::newRow("burst at the start") << QVector<int>{120, 120, 120, 120} + steady(40, 30, 160) << 25;
        QTest::newRow("burst within") << steady(40, 12) + QVector<int>(6, 680) + steady(40, 20, 720) << 25;
        // A device's own capture stamps with a frame lost in between.
        QTest::newRow("a frame lost") << QVector<int>{0} + steady(40, 30, 80) << 25;
        // Too few frames or stamps to tell.
        QTest::newRow("one frame") << QVector<int>{0} << 25;
        QTest::newRow("same time") << QVector<int>(5, 0) << 25;
        QTest::newRow("gap of 5 s") << QVector<int>{0, 5000, 10000} << 25;
        // A stream shorter than a second is told from what it has.
        QTest::newRow("half a second at 30 fps") << steady(33, 15) << 30;
    }

    void rateFromTheFirstSecond()
    {
        QFETCH(QVector<int>, stampsMs);
        QFETCH(int, rateCode);
        std::vector<uint8_t> s;
        for (int i = 0; i < stampsMs.size(); ++i)
            addVideo(s, {0, 0, 0, 1, uint8_t(i == 0 ? 0x65 : 0x41)}, kT0 + uint64_t(stampsMs[i]), i == 0);
        // Fed a frame at a time, as a device's stream comes.
        const std::vector<Got> got = readAll(s, s.size() / size_t(stampsMs.size()));
        QCOMPARE(got.size(), size_t(stampsMs.size()));
        for (const Got& g : got)
            QCOMPARE(g.f.frameRate, rateCode);
    }

    // The first video frame waits for a second of video; everything keeps stream order.
    void heldFramesKeepStreamOrder()
    {
        std::vector<uint8_t> s;
        addAudio(s, 160, kT0 - 20);
        addVideo(s, {0, 0, 0, 1, 0x65, 1}, kT0);
        addAudio(s, 161, kT0 + 20);
        addVideo(s, {0, 0, 0, 1, 0x41, 2}, kT0 + 1000, false);
        void* r = Flowtap_Create(0, 0);
        QCOMPARE(Flowtap_Input(r, s.data(), int(s.size())), 0);
        std::vector<Got> got = drain(r);
        QCOMPARE(got.size(), size_t(1)); // audio ahead of any video is not held
        QCOMPARE(got[0].f.audioLength, 168);
        s.clear();
        addVideo(s, {0, 0, 0, 1, 0x41, 3}, kT0 + 1040, false);
        QCOMPARE(Flowtap_Input(r, s.data(), int(s.size())), 0);
        got = drain(r);
        QCOMPARE(got.size(), size_t(4));
        QCOMPARE(got[0].f.mediaType, int(STREAM_MEDIA_VIDEO));
        QCOMPARE(got[0].payload.back(), uint8_t(1));
        QCOMPARE(got[1].f.audioLength, 169);
        QCOMPARE(got[2].payload.back(), uint8_t(2));
        QCOMPARE(got[3].payload.back(), uint8_t(3));
        for (const Got& g : {got[0], got[2], got[3]})
            QCOMPARE(g.f.frameRate, 1); // two intervals over a second
        Flowtap_Destroy(r);
    }

    // A stream of video without time (or of sound alone after one picture) is not held forever.
    void heldFramesAreBounded()
    {
        std::vector<uint8_t> s;
        addVideo(s, {0, 0, 0, 1, 0x65}, kT0);
        for (int i = 0; i < 300; ++i)
            addAudio(s, 160, kT0 + 20 * uint64_t(i));
        void* r = Flowtap_Create(0, 0);
        QCOMPARE(Flowtap_Input(r, s.data(), int(s.size())), 0);
        const std::vector<Got> got = drain(r);
        QCOMPARE(got.size(), size_t(301));
        QCOMPARE(got[0].f.frameRate, 25);
        Flowtap_Destroy(r);
    }

    void audio_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QList<int>>("lengths"); // audioLength of each record; empty: dropped
        QTest::addColumn<int>("encoding");
        const int a = int(MediaCodec::G711A), pcm = int(MediaCodec::Pcm16), mu = int(MediaCodec::G711U);
        QTest::newRow("A-law 160") << a << 8000 << 1 << 160 << QList<int>{168} << int(STREAM_AUDIO_G711A);
        QTest::newRow("PCM16 320") << pcm << 8000 << 1 << 320 << QList<int>{328} << int(STREAM_AUDIO_PCM16);
        QTest::newRow("A-law 4000 cut")
            << a << 8000 << 1 << 4000 << QList<int>{1928, 1928, 168} << int(STREAM_AUDIO_G711A);
        QTest::newRow("A-law 1920") << a << 8000 << 1 << 1920 << QList<int>{1928} << int(STREAM_AUDIO_G711A);
        QTest::newRow("mu-law") << mu << 8000 << 1 << 160 << QList<int>{} << 0;
        QTest::newRow("16 kHz") << a << 16000 << 1 << 160 << QList<int>{} << 0;
        QTest::newRow("stereo") << pcm << 8000 << 2 << 320 << QList<int>{} << 0;
        QTest::newRow("empty") << a << 8000 << 1 << 0 << QList<int>{} << 0;
    }

    void audio()
    {
        QFETCH(int, codec);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bytes);
        QFETCH(QList<int>, lengths);
        QFETCH(int, encoding);
        std::vector<uint8_t> s;
        addAudio(s, size_t(bytes), kT0, MediaCodec(codec), uint32_t(rate), uint8_t(channels));
        const std::vector<Got> got = readAll(s);
        QCOMPARE(int(got.size()), lengths.size());
        std::vector<uint8_t> joined;
        for (size_t i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].f.mediaType, int(STREAM_MEDIA_AUDIO));
            QCOMPARE(got[i].f.audioLength, lengths[int(i)]);
            QCOMPARE(got[i].f.audioEncoding, encoding);
            joined.insert(joined.end(), got[i].payload.begin(), got[i].payload.end());
        }
        for (size_t i = 0; i < joined.size(); ++i)
            QCOMPARE(joined[i], uint8_t(i * 13));
    }

    void chunkingChangesNothing()
    {
        std::vector<uint8_t> s;
        for (int i = 0; i < 6; ++i) {
            addAudio(s, 160, kT0 + 40 * uint64_t(i));
            addVideo(s, {0, 0, 1, uint8_t(0x65 + i), 7, 7, 7}, kT0 + 40 * uint64_t(i), i % 3 == 0);
        }
        s.insert(s.begin() + 2, {0xde, 0xad}); // a damaged header: the first frame is skipped
        const std::vector<Got> whole = readAll(s);
        QCOMPARE(whole.size(), size_t(11));
        for (size_t chunk : {size_t(1), size_t(7), size_t(33)}) {
            const std::vector<Got> parts = readAll(s, chunk);
            QCOMPARE(parts.size(), whole.size());
            for (size_t i = 0; i < whole.size(); ++i) {
                QCOMPARE(parts[i].payload, whole[i].payload);
                QCOMPARE(parts[i].f.keyFlag, whole[i].f.keyFlag);
            }
        }
    }

    void refusedInput()
    {
        const uint8_t byte = 0;
        QCOMPARE(Flowtap_Input(nullptr, &byte, 1), -1);
        QVERIFY(!Flowtap_NextFrame(nullptr));
        Flowtap_Destroy(nullptr);
        void* r = Flowtap_Create(0, 0);
        QVERIFY(r);
        QCOMPARE(Flowtap_Input(r, &byte, -1), -1);
        QCOMPARE(Flowtap_Input(r, nullptr, 4), -1);
        QCOMPARE(Flowtap_Input(r, nullptr, 0), 0);
        // A chunk larger than the largest frame is refused, not buffered.
        std::vector<uint8_t> huge(FrameParser::maxChunkBytes() + 1);
        QCOMPARE(Flowtap_Input(r, huge.data(), int(huge.size())), -1);
        QVERIFY(!Flowtap_NextFrame(r));
        Flowtap_Destroy(r);
    }
};

QTEST_GUILESS_MAIN(TstFlowtap)
#include "tst_flowtap.moc"
