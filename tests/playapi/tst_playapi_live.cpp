// Live streams through the exported functions: decoding H.264 and H.265 in the stream frame format to
// recognisable pictures, codec switches, the bounded buffer, stop semantics, colours and hostile input.

#include "CallerThreadStream.h"
#include "DisplayProbe.h"
#include "PlayApi.h"
#include "ReadBack.h"
#include "TestMedia.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

using namespace testmedia;

namespace {

constexpr int kPort = 3;
constexpr int kLiveBufferBytes = 7680000;

EncodedVideo encodeOrSkip(AVCodecID codec, int w, int h, int count, int gop, int first = 0,
                          bool chroma444 = false)
{
    EncodedVideo v;
    std::string error;
    if (!encodePattern(codec, w, h, count, gop, v, &error, first, chroma444))
        qWarning("%s", error.c_str());
    return v;
}

// Feeds bytes in chunks of random size, retrying while the buffer is full.
void feed(int port, const std::vector<uint8_t>& bytes, unsigned seed = 1, size_t maxChunk = 4000)
{
    std::mt19937 rng(seed);
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t n = std::min(bytes.size() - pos, static_cast<size_t>(rng() % maxChunk + 1));
        if (PlayApi_InputData(port, bytes.data() + pos, static_cast<int>(n), 0))
            pos += n;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool openLive(int port, DisplayProbe& probe)
{
    return PlayApi_OpenStreamEx(port, kLiveBufferBytes, PLAYAPI_STREAM_LIVE, &DisplayProbe::callback,
                                PLAYAPI_PICTURE_I420, &probe) &&
           PlayApi_StartPlay(port, nullptr);
}

void closeLive(int port)
{
    PlayApi_StopPlay(port);
    PlayApi_CloseStream(port);
}

// Collects what a port's planes callback delivers: each picture packed tight, and whether the planes
// were laid out as one tight block.
struct PlanesProbe {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::vector<uint8_t>> pictures;
    int width = 0, height = 0;
    bool tightLayout = false;
    // Runs inside the callback after the picture was recorded.
    std::function<void(const PlayApi_Planes&)> inside;

    static void callback(int, const PlayApi_Planes* p, int, void* user)
    {
        auto* self = static_cast<PlanesProbe*>(user);
        std::vector<uint8_t> tight;
        for (int i = 0; i < 3; ++i) {
            const int w = i ? p->width / 2 : p->width, h = i ? p->height / 2 : p->height;
            for (int r = 0; r < h; ++r)
                tight.insert(tight.end(), p->data[i] + r * p->stride[i], p->data[i] + r * p->stride[i] + w);
        }
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->width = p->width;
            self->height = p->height;
            self->tightLayout = self->tightLayout || p->data[1] == p->data[0] + p->width * p->height;
            self->pictures.push_back(std::move(tight));
        }
        self->cv.notify_all();
        if (self->inside)
            self->inside(*p);
    }
    // True once n pictures came; false when none came for 10 s before that. The bound is on the
    // decoder's progress, not on the whole run, which a loaded machine (or a sanitizer) may stretch.
    bool waitForCount(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            const size_t had = pictures.size();
            if (cv.wait_for(lock, std::chrono::seconds(10), [&] { return pictures.size() >= n; }))
                return true;
            if (pictures.size() == had)
                return false;
        }
    }
};

// Closes the port and takes its planes callback away (the setting outlives the port).
struct PlanesGuard {
    int port;
    ~PlanesGuard()
    {
        PlayApi_StopPlay(port);
        PlayApi_CloseStream(port);
        PlayApi_SetPlanesCallBack(port, nullptr, nullptr);
    }
};

} // namespace

class TestPlayApiLive : public QObject {
    Q_OBJECT

private slots:
    void decodesTheFrameFormat_data();
    void decodesTheFrameFormat();
    void switchesCodecOnOnePort();
    void bufferIsBoundedAndClosedPortsRefuse();
    void noDisplayCallbackAfterStopPlay();
    void portStopsAndClosesFromInsideItsCallback();
    void hostileInputIsRefusedWithoutCrash_data();
    void hostileInputIsRefusedWithoutCrash();
    void parameterSetsOfAHugePictureAreRefused();
    void coloursChangeThePicture_data();
    void coloursChangeThePicture();
    void refreshShowsTheLastPictureAgain();
    void lostDataWaitsForTheNextKeyFrame();
    void lateLiveStreamSkipsToARecentKeyFrame_data();
    void lateLiveStreamSkipsToARecentKeyFrame();
    void largeLivePictureIsShownWithoutTheNext();
    void callerThreadPortDecodesInsideTheInputCall_data();
    void callerThreadPortDecodesInsideTheInputCall();
    void callerThreadPortResetsBeforeTheNextInput();
    void callerThreadPortTakesInputAndClosesFromItsCallback();
    void callerThreadPortSwitchesCodecsBackAndForth();
    void planesCallbackGetsTheDecodersPlanes();
    void planesAreNotWrittenWhileTheCallbackReads();
};

void TestPlayApiLive::decodesTheFrameFormat_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("chroma444");
    QTest::addColumn<int>("shownWidth");
    QTest::addColumn<int>("shownHeight");
    QTest::newRow("H.264 D1") << int(AV_CODEC_ID_H264) << 704 << 576 << false << 704 << 576;
    QTest::newRow("H.265 D1") << int(AV_CODEC_ID_HEVC) << 704 << 576 << false << 704 << 576;
    QTest::newRow("H.265 CIF") << int(AV_CODEC_ID_HEVC) << 352 << 288 << false << 352 << 288;
    // Decoded 192 rows high and cropped: the tight buffer is a copy of the visible rows.
    QTest::newRow("H.264 cropped") << int(AV_CODEC_ID_H264) << 320 << 180 << false << 320 << 180;
    // 4:4:4 of odd size: converted to I420 and cut to an even size.
    QTest::newRow("H.264 4:4:4 odd") << int(AV_CODEC_ID_H264) << 353 << 289 << true << 352 << 288;
}

void TestPlayApiLive::decodesTheFrameFormat()
{
    QFETCH(int, codec);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, chroma444);
    QFETCH(int, shownWidth);
    QFETCH(int, shownHeight);
    const int frames = 12;
    const EncodedVideo video = encodeOrSkip(AVCodecID(codec), width, height, frames, 6, 0, chroma444);
    QCOMPARE(int(video.frames.size()), frames);

    DisplayProbe probe;
    PortGuard guardProbe{kPort};
    QVERIFY(openLive(kPort, probe));
    feed(kPort, frameStream(video, 1'700'000'000'000ULL, 40));
    QVERIFY(probe.waitForCount(frames));
    QCOMPARE(PlayApi_GetH265(kPort), codec == AV_CODEC_ID_HEVC);
    closeLive(kPort);

    const auto pics = probe.pictures();
    QCOMPARE(int(pics.size()), frames);
    for (int i = 0; i < frames; ++i) {
        const ShownPicture& p = pics[size_t(i)];
        QCOMPARE(p.width, shownWidth);
        QCOMPARE(p.height, shownHeight);
        QCOMPARE(p.size, shownWidth * shownHeight * 3 / 2);
        QCOMPARE(p.frameType, int(PLAYAPI_PICTURE_I420));
        QCOMPARE(p.timeSec, int((1'700'000'000'000LL + i * 40) / 1000));
        QVERIFY2(p.reading.bars && p.reading.chroma, p.reading.why.c_str());
        QCOMPARE(p.reading.index, i);
    }
}

void TestPlayApiLive::switchesCodecOnOnePort()
{
    const EncodedVideo h264 = encodeOrSkip(AV_CODEC_ID_H264, 352, 288, 8, 4, 0);
    const EncodedVideo h265 = encodeOrSkip(AV_CODEC_ID_HEVC, 640, 360, 8, 4, 100);
    const EncodedVideo back = encodeOrSkip(AV_CODEC_ID_H264, 176, 144, 8, 4, 200);
    // One clock across the switches, as a device's: a live port skips what falls far behind.
    std::vector<uint8_t> stream = frameStream(h264, 1000, 40);
    const auto second = frameStream(h265, 1320, 40);
    const auto third = frameStream(back, 1640, 40);
    stream.insert(stream.end(), second.begin(), second.end());

    DisplayProbe probe;
    PortGuard guardProbe{kPort};
    QVERIFY(openLive(kPort, probe));
    feed(kPort, stream);
    QVERIFY(probe.waitForCount(16));
    QVERIFY(PlayApi_GetH265(kPort));
    feed(kPort, third);
    QVERIFY(probe.waitForCount(24));
    QVERIFY(!PlayApi_GetH265(kPort));
    closeLive(kPort);

    const auto pics = probe.pictures();
    QCOMPARE(int(pics.size()), 24);
    for (int i = 0; i < 24; ++i) {
        const ShownPicture& p = pics[size_t(i)];
        const int expectedWidth = i < 8 ? 352 : i < 16 ? 640 : 176;
        QCOMPARE(p.width, expectedWidth);
        QVERIFY2(p.reading.bars, p.reading.why.c_str());
        QCOMPARE(p.reading.index, (i / 8) * 100 + i % 8);
    }
}

void TestPlayApiLive::bufferIsBoundedAndClosedPortsRefuse()
{
    std::vector<uint8_t> block(64 * 1024, 0x11);
    QVERIFY(!PlayApi_InputData(kPort, block.data(), int(block.size()), 0)); // closed
    QVERIFY(!PlayApi_InputData(-1, block.data(), 10, 0));
    QVERIFY(!PlayApi_InputData(PLAYAPI_MAX_PORT + 1, block.data(), 10, 0));

    DisplayProbe probe;
    PortGuard guardProbe{kPort};
    // The smallest buffer; nothing is decoded before StartPlay, so it fills up.
    QVERIFY(PlayApi_OpenStreamEx(kPort, 1, PLAYAPI_STREAM_LIVE, &DisplayProbe::callback, PLAYAPI_PICTURE_I420,
                                 &probe));
    QVERIFY(
        !PlayApi_OpenStreamEx(kPort, 1, PLAYAPI_STREAM_LIVE, nullptr, PLAYAPI_PICTURE_I420, nullptr)); // open
    int accepted = 0;
    while (PlayApi_InputData(kPort, block.data(), int(block.size()), 0))
        ++accepted;
    QCOMPARE(accepted, 4); // 256 KiB
    QCOMPARE(PlayApi_GetSourceBufferRemain(kPort), 4 * 64 * 1024);
    QCOMPARE(PlayApi_GetBufferValue(kPort, PLAYAPI_BUF_VIDEO_SOURCE), 4 * 64 * 1024);
    QVERIFY(!PlayApi_InputData(kPort, nullptr, 10, 0));
    QVERIFY(!PlayApi_InputData(kPort, block.data(), 0, 0));
    QVERIFY(!PlayApi_InputData(kPort, block.data(), -5, 0));
    QVERIFY(PlayApi_ResetSourceBuffer(kPort));
    QCOMPARE(PlayApi_GetSourceBufferRemain(kPort), 0);
    std::vector<uint8_t> huge(300 * 1024, 0);
    QVERIFY(!PlayApi_InputData(kPort, huge.data(), int(huge.size()), 0)); // larger than the buffer
    QVERIFY(PlayApi_InputData(kPort, block.data(), int(block.size()), 0));
    QVERIFY(PlayApi_CloseStream(kPort));
    QVERIFY(!PlayApi_InputData(kPort, block.data(), int(block.size()), 0));
    QVERIFY(!PlayApi_CloseStream(kPort));
    QCOMPARE(PlayApi_GetSourceBufferRemain(kPort), -1);
}

void TestPlayApiLive::noDisplayCallbackAfterStopPlay()
{
    const EncodedVideo video = encodeOrSkip(AV_CODEC_ID_H264, 176, 144, 60, 10);
    DisplayProbe probe;
    probe.inside = [](const ShownPicture&) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    PortGuard guardProbe{kPort};
    QVERIFY(openLive(kPort, probe));
    const auto bytes = frameStream(video, 0, 40);
    std::thread feeder([&] { feed(kPort, bytes); });
    QVERIFY(probe.waitForCount(3));
    QVERIFY(PlayApi_StopPlay(kPort));
    QVERIFY(!probe.inCallback());
    const size_t atStop = probe.count();
    feeder.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QCOMPARE(probe.count(), atStop);
    QVERIFY(PlayApi_CloseStream(kPort));
}

void TestPlayApiLive::portStopsAndClosesFromInsideItsCallback()
{
    const EncodedVideo video = encodeOrSkip(AV_CODEC_ID_H264, 176, 144, 10, 5);
    DisplayProbe probe;
    std::atomic<bool> closed{false};
    PortGuard guardProbe{kPort};
    probe.inside = [&](const ShownPicture& p) {
        if (!closed.exchange(true)) {
            PlayApi_StopPlay(p.port);
            PlayApi_CloseStream(p.port);
        }
    };
    QVERIFY(openLive(kPort, probe));
    feed(kPort, frameStream(video, 0, 40));
    QTRY_VERIFY(closed.load());
    QTRY_VERIFY(!PlayApi_InputData(kPort, video.frames[0].data(), 10, 0));
    QCOMPARE(probe.count(), size_t(1));

    // The port is free again at once.
    DisplayProbe second;
    PortGuard guardSecond{kPort};
    QVERIFY(openLive(kPort, second));
    feed(kPort, frameStream(video, 0, 40));
    QVERIFY(second.waitForCount(10));
    closeLive(kPort);
}

void TestPlayApiLive::hostileInputIsRefusedWithoutCrash_data()
{
    QTest::addColumn<QByteArray>("hostile");
    std::mt19937 rng(7);
    QByteArray garbage(200000, 0);
    for (char& c : garbage)
        c = char(rng());
    QTest::newRow("random bytes") << garbage;

    const EncodedVideo video = encodeOrSkip(AV_CODEC_ID_H264, 176, 144, 4, 2);
    std::vector<uint8_t> stream = frameStream(video, 0, 40);
    QTest::newRow("truncated frame") << QByteArray(reinterpret_cast<const char*>(stream.data()),
                                                   int(stream.size() / 2));

    auto headerOnly = [](mediaframe::MediaCodec codec, uint16_t w, uint16_t h, uint32_t payload,
                         uint32_t rate, uint8_t channels, const std::vector<uint8_t>& bytes) {
        mediaframe::FrameHeader hd;
        hd.codec = codec;
        hd.keyFrame = true;
        hd.width = w;
        hd.height = h;
        hd.sampleRate = rate;
        hd.channels = channels;
        hd.payloadLen = payload;
        uint8_t raw[mediaframe::kHeaderSize];
        mediaframe::writeHeader(hd, raw);
        QByteArray out(reinterpret_cast<const char*>(raw), int(sizeof raw));
        out.append(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
        return out;
    };
    std::vector<uint8_t> noise(5000);
    for (auto& b : noise)
        b = uint8_t(rng());
    QTest::newRow("absurd size, garbage payload")
        << headerOnly(mediaframe::MediaCodec::H264, 8192, 8192, uint32_t(noise.size()), 0, 0, noise);
    QTest::newRow("H.265 garbage payload")
        << headerOnly(mediaframe::MediaCodec::H265, 1920, 1080, uint32_t(noise.size()), 0, 0, noise);
    QTest::newRow("payload beyond the limit") << headerOnly(
        mediaframe::MediaCodec::H264, 640, 480, mediaframe::kMaxVideoPayloadBytes + 1, 0, 0, noise);
    QTest::newRow("audio of absurd rate") << headerOnly(mediaframe::MediaCodec::G711A, 0, 0, 100, 999999999,
                                                        9, std::vector<uint8_t>(100, 0xD5));
    // A valid small header whose payload is a real key frame of another size than it claims.
    std::vector<uint8_t> lying;
    appendVideo(lying, video, 0, 0);
    lying[8] = 0xFF; // width 0x..FF
    QTest::newRow("wrong announced size")
        << QByteArray(reinterpret_cast<const char*>(lying.data()), int(lying.size()));
}

void TestPlayApiLive::hostileInputIsRefusedWithoutCrash()
{
    QFETCH(QByteArray, hostile);
    const EncodedVideo video = encodeOrSkip(AV_CODEC_ID_H264, 176, 144, 6, 3, 40);
    DisplayProbe probe;
    PortGuard guardProbe{kPort};
    QVERIFY(openLive(kPort, probe));
    feed(kPort, std::vector<uint8_t>(hostile.begin(), hostile.end()), 3, 70000);
    // Whatever came before, a good stream that follows is decoded, from its first key frame on.
    std::vector<uint8_t> good = frameStream(video, 5000, 40);
    feed(kPort, good);
    QVERIFY(probe.waitForCount(1));
    QTRY_VERIFY(probe.last().reading.index == 45);
    for (const ShownPicture& p : probe.pictures())
        QVERIFY(p.width > 0 && p.height > 0 && p.size == p.width * p.height * 3 / 2);
    closeLive(kPort);
}

void TestPlayApiLive::parameterSetsOfAHugePictureAreRefused()
{
    // Frame headers that claim CIF, parameter sets that announce 16384 x 16000: libavcodec would set
    // up its tables for the announced size (about 100 MB a port) before it refuses the picture.
    EncodedVideo huge = hugePictureH264(16384, 16000, 4);
    huge.width = 352;
    huge.height = 288;
    const EncodedVideo good = encodeOrSkip(AV_CODEC_ID_H264, 176, 144, 3, 3, 7);
    constexpr int kPorts = 4;
    DisplayProbe probes[kPorts];
    const long before = residentMiB();
    for (int p = 0; p < kPorts; ++p) {
        QVERIFY(openLive(kPort + p, probes[p]));
        feed(kPort + p, frameStream(huge, 1000, 40));
    }
    for (int p = 0; p < kPorts; ++p)
        QTRY_COMPARE(PlayApi_GetSourceBufferRemain(kPort + p), 0); // all of it went to the decoder
    const long grown = residentMiB() - before;
    QVERIFY2(grown < 64, qPrintable(QString("%1 MiB more for %2 ports").arg(grown).arg(kPorts)));
    // The ports go on with a good stream.
    for (int p = 0; p < kPorts; ++p) {
        feed(kPort + p, frameStream(good, 5000, 40));
        QVERIFY(probes[p].waitForCount(3));
        QCOMPARE(probes[p].last().reading.index, 9);
        closeLive(kPort + p);
    }
}

void TestPlayApiLive::coloursChangeThePicture_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // The decoder's planes are copied into a picture of the library's own.
    QTest::newRow("copied") << 352 << 288;
    // The decoder's frame is handed over as it is: colours go on a copy, never on the decoder's
    // reference picture, or the pictures predicted from it would keep the change.
    QTest::newRow("handed over") << 320 << 240;
}

void TestPlayApiLive::coloursChangeThePicture()
{
    QFETCH(int, width);
    QFETCH(int, height);
    // One key frame: every later picture is predicted from the ones before.
    const EncodedVideo video = encodeOrSkip(AV_CODEC_ID_H264, width, height, 40, 40);
    DisplayProbe probe;
    probe.keepData = true;
    PortGuard guardProbe{kPort};
    int b = 0, c = 0, s = 0, h = 0;
    QVERIFY(!PlayApi_GetColor(kPort, 0, &b, &c, &s, &h)); // closed
    QVERIFY(openLive(kPort, probe));
    QVERIFY(PlayApi_GetColor(kPort, 0, &b, &c, &s, &h));
    QCOMPARE(QList<int>({b, c, s, h}), QList<int>({64, 64, 64, 64}));
    QVERIFY(!PlayApi_SetColor(kPort, 0, 129, 64, 64, 64));
    QVERIFY(!PlayApi_SetColor(kPort, 0, 64, -1, 64, 64));
    QVERIFY(!PlayApi_SetColor(kPort, 1, 64, 64, 64, 64));

    // Frames 0..9 neutral; then no colour at all, then brighter, then neutral again.
    const auto feedFrames = [&](int from, int to) {
        std::vector<uint8_t> part;
        for (int i = from; i < to; ++i)
            appendVideo(part, video, size_t(i), uint64_t(i) * 40);
        feed(kPort, part);
        return probe.waitForCount(to);
    };
    QVERIFY(feedFrames(0, 10));
    QVERIFY(PlayApi_SetColor(kPort, 0, 64, 64, 0, 64));
    QVERIFY(feedFrames(10, 20));
    QVERIFY(PlayApi_SetColor(kPort, 0, 96, 64, 64, 64));
    QVERIFY(PlayApi_GetColor(kPort, 0, &b, &c, &s, &h));
    QCOMPARE(QList<int>({b, c, s, h}), QList<int>({96, 64, 64, 64}));
    QVERIFY(feedFrames(20, 30));
    QVERIFY(PlayApi_SetColor(kPort, 0, 64, 64, 64, 64));
    QVERIFY(feedFrames(30, 40));
    closeLive(kPort);

    const auto pics = probe.pictures();
    const ShownPicture& neutral = pics[5];
    const ShownPicture& grey = pics[15];
    const ShownPicture& bright = pics[25];
    const ShownPicture& neutralAgain = pics[35];
    QVERIFY(neutral.reading.chroma);
    const size_t ySize = size_t(width * height);
    for (size_t i = ySize; i < grey.data.size(); i += 97)
        QCOMPARE(int(grey.data[i]), 128); // saturation 0: no colour left
    QVERIFY(bright.reading.chroma);
    // Brightness 96 adds 64 to luma: the darkest bar moves from 16 to 80, and back.
    const size_t at = size_t((height * 2 / 3) * width + width / 16);
    QVERIFY(qAbs(int(neutral.data[at]) - 16) < 8);
    QVERIFY(qAbs(int(bright.data[at]) - 80) < 8);
    QVERIFY(qAbs(int(neutralAgain.data[at]) - 16) < 8);
    QCOMPARE(neutralAgain.reading.index, 35);
    QVERIFY(neutralAgain.reading.chroma);

    // A new open starts neutral.
    QVERIFY(openLive(kPort, probe));
    QVERIFY(PlayApi_GetColor(kPort, 0, &b, &c, &s, &h));
    QCOMPARE(b, 64);
    closeLive(kPort);
}

void TestPlayApiLive::refreshShowsTheLastPictureAgain()
{
    const EncodedVideo video = encodeOrSkip(AV_CODEC_ID_H265, 176, 144, 3, 3, 7);
    DisplayProbe probe;
    PortGuard guardProbe{kPort};
    QVERIFY(!PlayApi_RefreshPlay(kPort));
    QVERIFY(openLive(kPort, probe));
    feed(kPort, frameStream(video, 0, 40));
    QVERIFY(probe.waitForCount(3));
    QVERIFY(PlayApi_RefreshPlay(kPort));
    QVERIFY(probe.waitForCount(4));
    QCOMPARE(probe.last().reading.index, 9);
    closeLive(kPort);
}

void TestPlayApiLive::lostDataWaitsForTheNextKeyFrame()
{
    const EncodedVideo video = encodeOrSkip(AV_CODEC_ID_H264, 176, 144, 20, 10, 0);
    DisplayProbe probe;
    PortGuard guardProbe{kPort};
    // Not started: the smallest buffer fills; a refused block that is never offered again is lost.
    QVERIFY(PlayApi_OpenStreamEx(kPort, 1, PLAYAPI_STREAM_LIVE, &DisplayProbe::callback, PLAYAPI_PICTURE_I420,
                                 &probe));
    std::vector<uint8_t> first;
    for (int i = 0; i < 3; ++i)
        appendVideo(first, video, size_t(i), uint64_t(i) * 40);
    QVERIFY(PlayApi_InputData(kPort, first.data(), int(first.size()), 0));
    std::vector<uint8_t> filler(256 * 1024 - first.size(), 0);
    QVERIFY(PlayApi_InputData(kPort, filler.data(), int(filler.size()), 0));
    std::vector<uint8_t> lost;
    for (int i = 3; i < 5; ++i)
        appendVideo(lost, video, size_t(i), uint64_t(i) * 40);
    QVERIFY(!PlayApi_InputData(kPort, lost.data(), int(lost.size()), 0)); // full: frames 3 and 4 are lost
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    QVERIFY(probe.waitForCount(3));
    std::vector<uint8_t> rest;
    for (int i = 5; i < 20; ++i)
        appendVideo(rest, video, size_t(i), uint64_t(i) * 40);
    feed(kPort, rest);
    QVERIFY(probe.waitForCount(13));
    closeLive(kPort);
    // Frames 5..9 depend on the lost ones: the port waits for key frame 10.
    const auto pics = probe.pictures();
    QCOMPARE(int(pics.size()), 13);
    QCOMPARE(pics[2].reading.index, 2);
    QCOMPARE(pics[3].reading.index, 10);
}

void TestPlayApiLive::lateLiveStreamSkipsToARecentKeyFrame_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("firstShown");
    QTest::addColumn<int>("skips"); // what the port tells of its skips (PLAYAPI_INFO_LIVE_SKIPS)
    // 5.56 s of frames, key frames every 25: 125 is the first within the limit of the newest (139).
    QTest::newRow("live") << int(PLAYAPI_STREAM_LIVE) << 125 << 1;
    // A playback stream is not live: it keeps every frame, however far behind it is.
    QTest::newRow("playback") << int(PLAYAPI_STREAM_PLAYBACK) << 0 << 0;
}

// A port fed faster than it decodes (here: a backlog queued before it starts) is judged by the frames'
// stamps against the newest frame it holds, not by the clock, so what it shows is recent however slow
// the machine is. A recording on the port keeps every frame.
void TestPlayApiLive::lateLiveStreamSkipsToARecentKeyFrame()
{
    QFETCH(int, mode);
    QFETCH(int, firstShown);
    QFETCH(int, skips);
    constexpr int kFrames = 140;
    constexpr int kGop = 25;
    constexpr int kIntervalMs = 40;
    const EncodedVideo video = encodeOrSkip(AV_CODEC_ID_H264, 176, 144, kFrames, kGop);
    QCOMPARE(int(video.frames.size()), kFrames);
    QVERIFY((kFrames - 1 - 125) * kIntervalMs <= PLAYAPI_LIVE_LAG_LIMIT_MS);
    QVERIFY((kFrames - 1 - 100) * kIntervalMs > PLAYAPI_LIVE_LAG_LIMIT_MS);
    QTemporaryDir dir;
    const QByteArray record = dir.filePath("backlog.h264").toUtf8();

    DisplayProbe probe;
    PortGuard guardProbe{kPort};
    QVERIFY(PlayApi_OpenStreamEx(kPort, kLiveBufferBytes, mode, &DisplayProbe::callback, PLAYAPI_PICTURE_I420,
                                 &probe));
    for (int i = 0; mode == PLAYAPI_STREAM_PLAYBACK && i < 3; ++i)
        QVERIFY(PlayApi_PlayFast(kPort)); // eight times the pace: 0.7 s
    QVERIFY(PlayApi_StartDataRecord(kPort, record.constData(), PLAYAPI_RECORD_RAW));
    feed(kPort, frameStream(video, 1'700'000'000'000ULL, kIntervalMs));
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    QVERIFY(probe.waitForCount(size_t(kFrames - firstShown)));
    QTRY_COMPARE(PlayApi_GetSourceBufferRemain(kPort), 0);
    QVERIFY(PlayApi_StopDataRecord(kPort));
    // The skip is told to the caller, which shows it to the operator: a wall that skips looks normal.
    char told[4] = {};
    int returned = 0;
    QVERIFY(PlayApi_QueryInfo(kPort, PLAYAPI_INFO_LIVE_SKIPS, told, sizeof told, &returned));
    QCOMPARE(returned, 4);
    int32_t count = -1;
    std::memcpy(&count, told, sizeof count);
    QCOMPARE(int(count), skips);
    QVERIFY(!PlayApi_QueryInfo(kPort, PLAYAPI_INFO_LIVE_SKIPS, told, 3, &returned)); // too small
    closeLive(kPort);
    QVERIFY(!PlayApi_QueryInfo(kPort, PLAYAPI_INFO_LIVE_SKIPS, told, sizeof told, &returned)); // closed

    const auto pics = probe.pictures();
    QCOMPARE(int(pics.size()), kFrames - firstShown);
    for (size_t i = 0; i < pics.size(); ++i)
        QCOMPARE(pics[i].reading.index, firstShown + int(i));
    QCOMPARE(QString::fromStdString(readVideo(record.toStdString())),
             QString("h264,176,144,%1").arg(kFrames));
}

// A live picture larger than D1 (decoded with two threads) is shown as soon as its own access unit has
// arrived: the decoder holds no picture back until the next one comes.
void TestPlayApiLive::largeLivePictureIsShownWithoutTheNext()
{
    const EncodedVideo video = encodeOrSkip(AV_CODEC_ID_H264, 1280, 720, 3, 3, 0);
    QCOMPARE(int(video.frames.size()), 3);
    DisplayProbe probe;
    PortGuard guardProbe{kPort};
    QVERIFY(openLive(kPort, probe));
    for (size_t i = 0; i < video.frames.size(); ++i) {
        std::vector<uint8_t> unit;
        appendVideo(unit, video, i, uint64_t(i) * 40);
        QVERIFY(PlayApi_InputData(kPort, unit.data(), int(unit.size()), 0));
        QVERIFY2(probe.waitForCount(i + 1), qPrintable(QStringLiteral("picture %1 not shown").arg(i)));
    }
    closeLive(kPort);
    const auto pics = probe.pictures();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(pics[size_t(i)].width, 1280);
        QCOMPARE(pics[size_t(i)].reading.index, i);
    }
}

void TestPlayApiLive::callerThreadPortDecodesInsideTheInputCall_data()
{
    QTest::addColumn<int>("codec");
    QTest::newRow("H.264") << int(AV_CODEC_ID_H264);
    QTest::newRow("H.265") << int(AV_CODEC_ID_HEVC);
}

// Each access unit's picture has been shown, on the caller's thread, when its input call returns; a
// block that ends inside a frame shows nothing until the rest comes.
void TestPlayApiLive::callerThreadPortDecodesInsideTheInputCall()
{
    QFETCH(int, codec);
    const EncodedVideo video = encodeOrSkip(AVCodecID(codec), 352, 288, 8, 4);
    QCOMPARE(int(video.frames.size()), 8);
    DisplayProbe probe;
    std::vector<std::thread::id> threads;
    probe.inside = [&](const ShownPicture&) { threads.push_back(std::this_thread::get_id()); };
    PortGuard guardProbe{kPort};
    QVERIFY(playapi::openStreamOnCallerThread(kPort, kLiveBufferBytes, PLAYAPI_STREAM_LIVE,
                                              &DisplayProbe::callback, &probe));
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    for (size_t i = 0; i < video.frames.size(); ++i) {
        std::vector<uint8_t> unit;
        appendVideo(unit, video, i, 1'700'000'000'000ULL + i * 40);
        const int half = int(unit.size() / 2);
        QVERIFY(PlayApi_InputData(kPort, unit.data(), half, 0));
        QCOMPARE(probe.count(), i);
        QCOMPARE(PlayApi_GetSourceBufferRemain(kPort), half);
        QVERIFY(PlayApi_InputData(kPort, unit.data() + half, int(unit.size()) - half, 0));
        QCOMPARE(probe.count(), i + 1);
        QCOMPARE(PlayApi_GetSourceBufferRemain(kPort), 0);
    }
    QCOMPARE(PlayApi_GetH265(kPort), codec == AV_CODEC_ID_HEVC);
    closeLive(kPort);
    const auto pics = probe.pictures();
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(pics[size_t(i)].width, 352);
        QVERIFY2(pics[size_t(i)].reading.bars, pics[size_t(i)].reading.why.c_str());
        QCOMPARE(pics[size_t(i)].reading.index, i);
        QCOMPARE(threads[size_t(i)], std::this_thread::get_id());
    }
}

// Resets between inputs (a stream switch) drop the half frame the parser held and make the decoder
// wait for the next key frame; a port not yet started keeps what it was given for its next input.
void TestPlayApiLive::callerThreadPortResetsBeforeTheNextInput()
{
    const EncodedVideo video = encodeOrSkip(AV_CODEC_ID_H264, 176, 144, 10, 5);
    DisplayProbe probe;
    PortGuard guardProbe{kPort};
    QVERIFY(playapi::openStreamOnCallerThread(kPort, kLiveBufferBytes, PLAYAPI_STREAM_LIVE,
                                              &DisplayProbe::callback, &probe));
    std::vector<uint8_t> head;
    for (int i = 0; i < 3; ++i)
        appendVideo(head, video, size_t(i), uint64_t(i) * 40);
    QVERIFY(PlayApi_InputData(kPort, head.data(), int(head.size()), 0));
    QCOMPARE(probe.count(), size_t(0)); // not started
    QCOMPARE(PlayApi_GetSourceBufferRemain(kPort), int(head.size()));
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    std::vector<uint8_t> third;
    appendVideo(third, video, 3, 120);
    QVERIFY(PlayApi_InputData(kPort, third.data(), int(third.size()) / 2, 0));
    QCOMPARE(probe.count(), size_t(3));

    QVERIFY(PlayApi_ResetBuffer(kPort, PLAYAPI_BUF_VIDEO_RENDER));
    QVERIFY(PlayApi_ResetSourceBuffer(kPort));
    std::vector<uint8_t> rest;
    for (int i = 4; i < 10; ++i)
        appendVideo(rest, video, size_t(i), uint64_t(i) * 40);
    QVERIFY(PlayApi_InputData(kPort, rest.data(), int(rest.size()), 0));
    closeLive(kPort);
    const auto pics = probe.pictures();
    QCOMPARE(int(pics.size()), 8);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(pics[size_t(i)].reading.index, i < 3 ? i : i + 2);
}

// A display callback may give its own port more input (decoded by the same call) and close it; the
// outer input call then returns and the port is closed.
void TestPlayApiLive::callerThreadPortTakesInputAndClosesFromItsCallback()
{
    const EncodedVideo video = encodeOrSkip(AV_CODEC_ID_H264, 176, 144, 6, 3);
    std::vector<std::vector<uint8_t>> units(video.frames.size());
    for (size_t i = 0; i < units.size(); ++i)
        appendVideo(units[i], video, i, uint64_t(i) * 40);
    DisplayProbe probe;
    PortGuard guardProbe{kPort};
    probe.inside = [&](const ShownPicture& p) {
        const size_t shown = probe.count();
        if (shown < 4) {
            QVERIFY(PlayApi_InputData(p.port, units[shown].data(), int(units[shown].size()), 0));
        } else {
            PlayApi_StopPlay(p.port);
            PlayApi_CloseStream(p.port);
        }
    };
    QVERIFY(playapi::openStreamOnCallerThread(kPort, kLiveBufferBytes, PLAYAPI_STREAM_LIVE,
                                              &DisplayProbe::callback, &probe));
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    QVERIFY(PlayApi_InputData(kPort, units[0].data(), int(units[0].size()), 0));
    QCOMPARE(probe.count(), size_t(4));
    QCOMPARE(PlayApi_GetSourceBufferRemain(kPort), -1); // closed
    QVERIFY(!PlayApi_InputData(kPort, units[4].data(), int(units[4].size()), 0));

    // The port opens again, with a thread of its own this time.
    DisplayProbe second;
    PortGuard guardSecond{kPort};
    QVERIFY(openLive(kPort, second));
    feed(kPort, frameStream(video, 0, 40));
    QVERIFY(second.waitForCount(6));
    closeLive(kPort);
}

// Such a port keeps its decoder of each codec across switches: the decoder taken back starts at the
// next key frame and follows new parameter sets (another picture size) as well as the old ones.
void TestPlayApiLive::callerThreadPortSwitchesCodecsBackAndForth()
{
    const EncodedVideo clips[] = {
        encodeOrSkip(AV_CODEC_ID_H264, 352, 288, 6, 3, 0),
        encodeOrSkip(AV_CODEC_ID_HEVC, 640, 360, 6, 3, 100),
        encodeOrSkip(AV_CODEC_ID_H264, 176, 144, 6, 3, 200), // the H.264 decoder again, another size
        encodeOrSkip(AV_CODEC_ID_HEVC, 640, 360, 6, 3, 300), // the H.265 decoder again, the same size
        encodeOrSkip(AV_CODEC_ID_H264, 352, 288, 6, 3, 400),
    };
    DisplayProbe probe;
    PortGuard guardProbe{kPort};
    QVERIFY(playapi::openStreamOnCallerThread(kPort, kLiveBufferBytes, PLAYAPI_STREAM_LIVE,
                                              &DisplayProbe::callback, &probe));
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    size_t shown = 0;
    for (const EncodedVideo& clip : clips) {
        QCOMPARE(int(clip.frames.size()), 6);
        feed(kPort, frameStream(clip, 1000 * (shown + 1), 40));
        shown += clip.frames.size();
        QCOMPARE(probe.count(), shown);
        QCOMPARE(PlayApi_GetH265(kPort), clip.codec == AV_CODEC_ID_HEVC);
    }
    closeLive(kPort);
    const auto pics = probe.pictures();
    for (size_t i = 0; i < pics.size(); ++i) {
        const EncodedVideo& clip = clips[i / 6];
        QCOMPARE(pics[i].width, clip.width);
        QCOMPARE(pics[i].height, clip.height);
        QVERIFY2(pics[i].reading.bars, pics[i].reading.why.c_str());
        QCOMPARE(pics[i].reading.index, int(i / 6) * 100 + int(i % 6));
    }
}

// A port with a planes callback hands out the decoder's own planes (a picture decoded taller than it is
// shown keeps its layout: nothing was copied), the same pixels the display callback gets packed, and
// no picture to the display callback; without it the display callback is back.
void TestPlayApiLive::planesCallbackGetsTheDecodersPlanes()
{
    const int frames = 8;
    const EncodedVideo video = encodeOrSkip(AV_CODEC_ID_H264, 320, 180, frames, 4);
    QCOMPARE(int(video.frames.size()), frames);
    const auto bytes = frameStream(video, 1'700'000'000'000ULL, 40);

    DisplayProbe packed;
    packed.keepData = true;
    PortGuard guardPacked{kPort};
    QVERIFY(openLive(kPort, packed));
    feed(kPort, bytes);
    QVERIFY(packed.waitForCount(frames));
    closeLive(kPort);

    const int port = kPort + 1;
    PlanesProbe planes;
    // Declared after the probe, so the port is closed before the probe goes.
    PlanesGuard guard{port};
    DisplayProbe display;
    QVERIFY(PlayApi_SetPlanesCallBack(port, &PlanesProbe::callback, &planes));
    QVERIFY(!PlayApi_SetPlanesCallBack(PLAYAPI_MAX_PORT + 1, &PlanesProbe::callback, &planes));
    QVERIFY(openLive(port, display));
    feed(port, bytes);
    QVERIFY(planes.waitForCount(frames));
    closeLive(port);
    QCOMPARE(display.count(), size_t(0));
    QCOMPARE(planes.width, 320);
    QCOMPARE(planes.height, 180);
    QVERIFY(!planes.tightLayout);
    const auto shown = packed.pictures();
    for (int i = 0; i < frames; ++i)
        QVERIFY2(planes.pictures[size_t(i)] == shown[size_t(i)].data, qPrintable(QString::number(i)));

    QVERIFY(PlayApi_SetPlanesCallBack(port, nullptr, nullptr));
    QVERIFY(openLive(port, display));
    feed(port, bytes);
    QVERIFY(display.waitForCount(frames));
    closeLive(port);
    QCOMPARE(int(planes.pictures.size()), frames);
}

// While the callback reads a picture the decoder goes on with the next ones on its frame threads
// (a playback stream larger than D1), into other buffers: the planes read stay as they were.
void TestPlayApiLive::planesAreNotWrittenWhileTheCallbackReads()
{
    const int frames = 30;
    const EncodedVideo video = encodeOrSkip(AV_CODEC_ID_H264, 1280, 720, frames, 10);
    QCOMPARE(int(video.frames.size()), frames);
    const int port = kPort + 1;
    PlanesProbe planes;
    std::atomic<int> changed{0};
    // Declared after what the callback touches, so the port is closed before they go.
    PlanesGuard guard{port};
    planes.inside = [&](const PlayApi_Planes& p) {
        auto sum = [&p] {
            uint64_t h = 1469598103934665603ULL;
            for (int r = 0; r < p.height; r += 7)
                for (int x = 0; x < p.width; x += 5)
                    h = (h ^ p.data[0][r * p.stride[0] + x]) * 1099511628211ULL;
            return h;
        };
        const uint64_t before = sum();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        if (sum() != before)
            ++changed;
    };
    QVERIFY(PlayApi_SetPlanesCallBack(port, &PlanesProbe::callback, &planes));
    QVERIFY(PlayApi_OpenStreamEx(port, kLiveBufferBytes, PLAYAPI_STREAM_PLAYBACK, nullptr,
                                 PLAYAPI_PICTURE_I420, nullptr));
    QVERIFY(PlayApi_StartPlay(port, nullptr));
    // Paced at 8 times the stream's rate: the decoder runs ahead of the pictures shown.
    for (int i = 0; i < 3; ++i)
        QVERIFY(PlayApi_PlayFast(port));
    feed(port, frameStream(video, 1'700'000'000'000ULL, 40), 1, 64000);
    QVERIFY(planes.waitForCount(frames - 2));
    QCOMPARE(changed.load(), 0);
}

QTEST_GUILESS_MAIN(TestPlayApiLive)
#include "tst_playapi_live.moc"
