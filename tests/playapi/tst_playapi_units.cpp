// The pure pieces of the decoder library: the stream buffer's loss detection, talk frames, pacing
// arithmetic, the frame-file index and colour tables.

#include "ColorAdjust.h"
#include "ContainerFile.h"
#include "InputQueue.h"
#include "Pacer.h"
#include "RawFrameFile.h"
#include "TalkAudioParser.h"
#include "TestMedia.h"
#include "WavFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace playapi;

// Qt Test runs each private slot as a test case; a slot with a _data partner runs once for every
// row that partner adds.
class TestPlayApiUnits : public QObject {
    Q_OBJECT

private slots:
    void hevcParameterSetRecords_data();
    void hevcParameterSetRecords();
    void inputQueueMarksLossOnlyWhenARefusedBlockIsNotOfferedAgain();
    void talkBlocksSplit_data();
    void talkBlocksSplit();
    void pacerFollowsTimeStampsAndSpeed();
    void pacerTakesThePaceAnewAfterGapsAndStalls();
    void positionsOfAFile_data();
    void positionsOfAFile();
    void frameFileSkipsTimesPastTheBound_data();
    void frameFileSkipsTimesPastTheBound();
    void containerStampsStayInTheBound_data();
    void containerStampsStayInTheBound();
    void colourTables();
    void wavFilesNeedASample_data();
    void wavFilesNeedASample();
};

void TestPlayApiUnits::inputQueueMarksLossOnlyWhenARefusedBlockIsNotOfferedAgain()
{
    // With these bounds one queued 6-byte block leaves no room for a second, and an 11-byte block
    // is refused outright; every case below relies on both limits.
    InputQueue q(10, 10);
    const uint8_t a[6] = {1, 2, 3, 4, 5, 6};
    const uint8_t b[6] = {9, 9, 9, 9, 9, 9};
    InputQueue::Block out;
    QCOMPARE(q.push(a, 6), InputQueue::Push::Accepted);
    QCOMPARE(q.push(b, 6), InputQueue::Push::Full);
    QCOMPARE(q.push(b, 6), InputQueue::Push::Full); // offered again while full: still the same block
    QVERIFY(q.pop(out));
    // The first block was never refused, so it carries no loss mark.
    QVERIFY(!out.discontinuity);
    QCOMPARE(q.push(b, 6), InputQueue::Push::Accepted); // the refused block came back: nothing lost
    QVERIFY(q.pop(out));
    QVERIFY(!out.discontinuity);

    // Second round: after b is refused, a different block (a) is offered, so b is taken as
    // dropped.
    QCOMPARE(q.push(a, 6), InputQueue::Push::Accepted);
    QCOMPARE(q.push(b, 6), InputQueue::Push::Full);
    QVERIFY(q.pop(out));
    QCOMPARE(q.push(a, 6), InputQueue::Push::Accepted); // another block: b was lost
    QVERIFY(q.pop(out));
    // The loss mark rides on the next block popped after the gap, not on any record of the refused
    // block itself.
    QVERIFY(out.discontinuity);

    const uint8_t big[11] = {};
    // A block over the size bound counts as lost as well: the next accepted block carries the
    // discontinuity.
    QCOMPARE(q.push(big, 11), InputQueue::Push::TooLarge);
    QCOMPARE(q.push(a, 6), InputQueue::Push::Accepted);
    QVERIFY(q.pop(out));
    QVERIFY(out.discontinuity);
    // Every accepted block has been popped, so no bytes stay queued.
    QCOMPARE(q.bytes(), size_t(0));
}

void TestPlayApiUnits::talkBlocksSplit_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("clean");
    QTest::addColumn<QList<int>>("codecs");
    QTest::addColumn<QList<int>>("sizes");
    // Each frame is an eight-byte header followed by its payload, so the explicit lengths are 8
    // plus the letters (11 = 8 + 3 for "abc").
    const QByteArray alaw("\x00\x00\x01\xF0\x0E\x02\x03\x00"
                          "abc",
                          11);
    const QByteArray mulaw("\x00\x00\x01\xF0\x0A\x02\x02\x00"
                           "de",
                           10);
    const QByteArray pcm16("\x00\x00\x01\xF0\x0C\x02\x04\x00"
                           "wxyz",
                           12);
    const QByteArray pcm8("\x00\x00\x01\xF0\x07\x02\x01\x00"
                          "q",
                          9);
    // A block that does not start with the frame header is taken whole as one A-law payload.
    QTest::newRow("bare is A-law") << QByteArray("\xD5\xD5\xD5", 3) << true
                                   << QList<int>{AV_CODEC_ID_PCM_ALAW} << QList<int>{3};
    QTest::newRow("one frame") << alaw << true << QList<int>{AV_CODEC_ID_PCM_ALAW} << QList<int>{3};
    QTest::newRow("frames back to back")
        << alaw + mulaw + pcm16 + pcm8 << true
        << QList<int>{AV_CODEC_ID_PCM_ALAW, AV_CODEC_ID_PCM_MULAW, AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_U8}
        << QList<int>{3, 2, 4, 1};
    // Dropping the last payload byte leaves the header claiming more than the block holds, so
    // nothing is split out and the block is unclean.
    QTest::newRow("length beyond the block") << alaw.left(10) << false << QList<int>{} << QList<int>{};
    // A header whose codec field the splitter does not map makes the whole block unclean and
    // yields no frame.
    QTest::newRow("unknown codec") << QByteArray("\x00\x00\x01\xF0\x63\x02\x01\x00"
                                                 "z",
                                                 9)
                                   << false << QList<int>{} << QList<int>{};
    // The frame before the trailing bytes is still returned, but the leftover bytes make the block
    // unclean.
    QTest::newRow("garbage after a frame")
        << alaw + QByteArray("junk") << false << QList<int>{AV_CODEC_ID_PCM_ALAW} << QList<int>{3};
    // A header announcing zero payload bytes yields no frame, yet the block still counts as clean.
    QTest::newRow("empty frame") << QByteArray("\x00\x00\x01\xF0\x0E\x02\x00\x00", 8) << true << QList<int>{}
                                 << QList<int>{};
}

void TestPlayApiUnits::talkBlocksSplit()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, clean);
    QFETCH(QList<int>, codecs);
    QFETCH(QList<int>, sizes);
    std::vector<TalkAudio> out;
    // The return value is the clean flag; out is filled whether or not the block is clean.
    QCOMPARE(splitTalkBlock(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), out),
             clean);
    QList<int> gotCodecs, gotSizes;
    for (const TalkAudio& a : out) {
        gotCodecs << a.codec;
        gotSizes << int(a.size);
        // Each frame's data must lie inside the block itself, so a payload reaching past the end
        // would fail one of these two bounds checks.
        QVERIFY(a.data >= reinterpret_cast<const uint8_t*>(block.constData()));
        QVERIFY(a.data + a.size <= reinterpret_cast<const uint8_t*>(block.constData()) + block.size());
    }
    QCOMPARE(gotCodecs, codecs);
    QCOMPARE(gotSizes, sizes);
}

void TestPlayApiUnits::pacerFollowsTimeStampsAndSpeed()
{
    Pacer p;
    const int64_t now = 1'000'000;
    QCOMPARE(p.dueUs(5000, now), now); // the first picture anchors
    p.shown(5000);
    // After 5000 was shown, a stamp 40 ms later is due 40 000 µs past the anchor: stamp
    // milliseconds become microseconds of wall time.
    QCOMPARE(p.dueUs(5040, now), now + 40'000);
    p.shown(5040);
    // Speed step 1 doubles the pace and reanchor starts the count at the given time, so the next
    // 40 ms of stamps take 20 000 µs: now + 40 000 + 20 000 = now + 60 000.
    p.setSpeedStep(1);
    p.reanchor(now + 40'000);
    QCOMPARE(p.dueUs(5080, now + 40'000), now + 60'000); // twice as fast
    // The speed is 2 to the power of the step, so step -3 stretches 40 ms of stamps to 320 000 µs,
    // due at now + 40 000 + 320 000.
    p.setSpeedStep(-3);
    p.reanchor(now + 40'000);
    QCOMPARE(p.dueUs(5080, now + 40'000), now + 360'000); // an eighth
}

void TestPlayApiUnits::pacerTakesThePaceAnewAfterGapsAndStalls()
{
    Pacer p;
    int64_t now = 0;
    QCOMPARE(p.dueUs(10'000, now), now);
    p.shown(10'000);
    // A gap in the recording is not waited for.
    QCOMPARE(p.dueUs(10'000 + Pacer::kMaxGapMs + 1, now), now);
    p.shown(10'000 + Pacer::kMaxGapMs + 1);
    // Nor is a jump back.
    QCOMPARE(p.dueUs(9'000, now), now);
    p.shown(9'000);
    // Falling far behind takes the pace anew instead of rushing the backlog.
    now += Pacer::kMaxLateUs + 40'000 + 1;
    QCOMPARE(p.dueUs(9'040, now), now);
    p.shown(9'040);
    // From the new anchor at 9 040 pacing is normal again: 9 080 is due 40 000 µs later.
    QCOMPARE(p.dueUs(9'080, now), now + 40'000);
}

void TestPlayApiUnits::positionsOfAFile_data()
{
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<double>("position");
    QTest::addColumn<qint64>("time");
    QTest::newRow("start") << qint64(1000) << qint64(5000) << 0.0 << qint64(1000);
    // Positions map linearly: 1000 + 0.5 × (5000 − 1000) = 3000.
    QTest::newRow("middle") << qint64(1000) << qint64(5000) << 0.5 << qint64(3000);
    QTest::newRow("end") << qint64(1000) << qint64(5000) << 1.0 << qint64(5000);
    // A position below 0 is clamped to the first time.
    QTest::newRow("before the start is the start") << qint64(1000) << qint64(5000) << -0.5 << qint64(1000);
    // When first equals last, every position maps to that single time.
    QTest::newRow("one picture") << qint64(7000) << qint64(7000) << 0.5 << qint64(7000);
    QTest::newRow("the widest span of frame times")
        << qint64(0) << qint64(mediaframe::kMaxTimeMs) << 1.0 << qint64(mediaframe::kMaxTimeMs);
}

void TestPlayApiUnits::positionsOfAFile()
{
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(double, position);
    QFETCH(qint64, time);
    QCOMPARE(timeAtPosition(first, last, position), time);
    // Mapping the time back must land in [0, 1].
    const double back = positionOfTime(time, first, last);
    QVERIFY(back >= 0.0 && back <= 1.0);
    // With a zero-length span every time maps to one position, so only its range is checked there.
    if (last > first)
        QCOMPARE(back, std::clamp(position, 0.0, 1.0));
    // A time past the last clamps to 1.0, or to 0.0 when the span is empty.
    QCOMPARE(positionOfTime(last + 1000, first, last), last > first ? 1.0 : 0.0);
}

void TestPlayApiUnits::frameFileSkipsTimesPastTheBound_data()
{
    QTest::addColumn<quint64>("badTime");
    QTest::newRow("one past the bound") << quint64(mediaframe::kMaxTimeMs + 1);
    QTest::newRow("negative as a signed time") << quint64(0x8000000000000005ull);
    QTest::newRow("all ones") << quint64(~0ull);
}

// A frame whose time lies past the frame format's bound is damage: the file's span, its seeks and its
// pacing use the good frames' times only.
void TestPlayApiUnits::frameFileSkipsTimesPastTheBound()
{
    QFETCH(quint64, badTime);
    const uint64_t t0 = 1709626150000ull;
    testmedia::EncodedVideo video;
    video.codec = AV_CODEC_ID_H264;
    video.width = 64;
    video.height = 64;
    // Each frame is a four-byte start code, one NAL header byte (0x65 an IDR slice, 0x41 a non-IDR
    // slice) and one payload byte: six bytes, the amount counted as skipped below.
    video.frames = {{0, 0, 0, 1, 0x65, 1}, {0, 0, 0, 1, 0x41, 2}, {0, 0, 0, 1, 0x41, 3}};
    video.key = {true, false, false};
    std::vector<uint8_t> bytes;
    testmedia::appendVideo(bytes, video, 0, t0);
    // badAt is where the second frame's header begins.
    const size_t badAt = bytes.size();
    testmedia::appendVideo(bytes, video, 1, t0 + 40);
    // The writer refuses such a time, so the damaged header is patched in place.
    for (int i = 0; i < 8; ++i)
        bytes[badAt + 16 + size_t(i)] = uint8_t(badTime >> (8 * i));
    testmedia::appendVideo(bytes, video, 2, t0 + 80);
    QTemporaryDir dir;
    const std::string path = dir.filePath("bound.bin").toStdString();
    QVERIFY(testmedia::writeFile(path, bytes));
    std::string error;
    const auto file = RawFrameFile::open(path, &error);
    QVERIFY2(file, error.c_str());
    // Only the first and third frames are indexed; the damaged one adds its header plus six
    // payload bytes to the skipped count.
    QCOMPARE(file->index().size(), size_t(2));
    QCOMPARE(file->skippedBytes(), uint64_t(mediaframe::kHeaderSize + 6));
    QCOMPARE(file->firstMs(), int64_t(t0));
    QCOMPARE(file->lastMs(), int64_t(t0 + 80));
    // The span's midpoint is t0 + 40 even though the frame stamped with that time was skipped.
    QCOMPARE(timeAtPosition(file->firstMs(), file->lastMs(), 0.5), int64_t(t0 + 40));
}

void TestPlayApiUnits::colourTables()
{
    uint8_t y[4] = {16, 100, 128, 235};
    uint8_t u[1] = {64};
    uint8_t v[1] = {192};
    ColorAdjust c;
    c.configure({});
    // An empty configuration leaves all three planes unchanged.
    c.apply(y, u, v, 2, 2);
    QCOMPARE(QList<int>({y[0], y[1], y[2], y[3], u[0], v[0]}), QList<int>({16, 100, 128, 235, 64, 192}));

    c.configure({128, 64, 64, 64}); // brightest: +128
    c.apply(y, u, v, 2, 2);
    // Luma is clamped to 255: 128 + 128 and 235 + 128 both land there.
    QCOMPARE(QList<int>({y[0], y[1], y[2], y[3]}), QList<int>({144, 228, 255, 255}));

    // A fresh luma plane, since the brightness pass changed y.
    uint8_t y2[4] = {16, 100, 128, 235};
    c.configure({64, 0, 64, 64}); // no contrast: everything grey
    c.apply(y2, u, v, 2, 2);
    // With zero contrast every luma sample collapses to 128.
    QCOMPARE(QList<int>({y2[0], y2[1], y2[2], y2[3]}), QList<int>({128, 128, 128, 128}));

    c.configure({64, 64, 64, 128}); // hue half a turn: chroma mirrored around 128
    c.apply(y2, u, v, 2, 2);
    // Mirroring about 128 turns 64 into 192 and 192 into 64.
    QCOMPARE(QList<int>({u[0], v[0]}), QList<int>({192, 64}));
    c.configure({64, 64, 0, 64}); // no saturation
    c.apply(y2, u, v, 2, 2);
    // With zero saturation both chroma samples settle on the neutral 128.
    QCOMPARE(QList<int>({u[0], v[0]}), QList<int>({128, 128}));
}

// Defines main, which runs every private slot of the class, including those defined below it.
QTEST_APPLESS_MAIN(TestPlayApiUnits)
void TestPlayApiUnits::containerStampsStayInTheBound_data()
{
    const qint64 kMax = qint64(mediaframe::kMaxTimeMs);
    QTest::addColumn<qint64>("ts");
    QTest::addColumn<int>("tbNum");
    QTest::addColumn<int>("tbDen");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("baseMs");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("90 kHz, one second in")
        << qint64(180000) << 1 << 90000 << qint64(90000) << qint64(0) << qint64(1000);
    QTest::newRow("counted from the creation time")
        << qint64(1500) << 1 << 1000 << qint64(500) << qint64(1700000000000) << qint64(1700000001000);
    // A stamp before the start gives a negative time rather than being clamped to zero.
    QTest::newRow("before the start") << qint64(0) << 1 << 1000 << qint64(40) << qint64(0) << qint64(-40);
    // Where ts − start would overflow int64, the result saturates at kMaxTimeMs, and at
    // −kMaxTimeMs in the next row.
    QTest::newRow("difference would wrap")
        << qint64(INT64_MAX) << 1 << 1000 << qint64(-10) << qint64(0) << kMax;
    QTest::newRow("difference would wrap below")
        << qint64(INT64_MIN + 5) << 1 << 1000 << qint64(10) << qint64(0) << -kMax;
    // Ticks of 1000 s each turn INT64_MAX / 2 into milliseconds beyond int64, so the result
    // saturates at the bound.
    QTest::newRow("scaling would overflow")
        << qint64(INT64_MAX / 2) << 1000 << 1 << qint64(0) << qint64(0) << kMax;
    // Without a time base the stamp is not used and baseMs alone is returned.
    QTest::newRow("no time base") << qint64(5000) << 0 << 0 << qint64(0) << qint64(1000) << qint64(1000);
    // baseMs plus the stamp exceeds kMaxTimeMs, so the sum is cut back to it.
    QTest::newRow("sum would pass the bound") << qint64(kMax) << 1 << 1000 << qint64(0) << kMax << kMax;
}

void TestPlayApiUnits::containerStampsStayInTheBound()
{
    QFETCH(qint64, ts);
    QFETCH(int, tbNum);
    QFETCH(int, tbDen);
    QFETCH(qint64, start);
    QFETCH(qint64, baseMs);
    QFETCH(qint64, ms);
    QCOMPARE(qint64(playapi::FileStampMs(ts, AVRational{tbNum, tbDen}, start, baseMs)), ms);
}

// An hvcC record of the given arrays, each a count of units of the given length (zero bytes).
static QByteArray Hvcc(const QList<QPair<int, int>>& arrays, int cutAtEnd = 0)
{
    // The 22-byte fixed part of an hvcC record, all zero except configurationVersion.
    QByteArray r(22, '\0');
    r[0] = 1; // configurationVersion
    // numOfArrays, a single byte.
    r.append(char(arrays.size()));
    for (const auto& a : arrays) {
        // Each array header is a byte with NAL unit type 32 (VPS) followed by a two-byte
        // big-endian unit count.
        r.append(char(0x20)).append(char(a.first >> 8)).append(char(a.first & 0xff));
        // Each unit is a two-byte big-endian length followed by that many zero bytes.
        for (int n = 0; n < a.first; ++n)
            r.append(char(a.second >> 8)).append(char(a.second & 0xff)).append(QByteArray(a.second, '\0'));
    }
    // Chopping the tail produces records that end too early.
    r.chop(cutAtEnd);
    return r;
}

void TestPlayApiUnits::hevcParameterSetRecords_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("sane");
    QTest::newRow("VPS, SPS, PPS") << Hvcc({{1, 24}, {1, 40}, {1, 8}}) << true;
    // 64 units in total pass while 65 fail, so the checker limits the total unit count.
    QTest::newRow("64 units") << Hvcc({{32, 2}, {32, 2}}) << true;
    QTest::newRow("65 units") << Hvcc({{32, 2}, {33, 2}}) << false;
    // 65535 zero-length units all fit inside the bytes yet exceed the count bound.
    QTest::newRow("65535 empty units") << Hvcc({{65535, 0}}) << false;
    // Losing the last byte leaves the unit's length pointing past the record's end.
    QTest::newRow("unit past the end") << Hvcc({{1, 40}}, 1) << false;
    // Each array takes 3 header bytes plus 2 + 4 for its unit, so cutting 9 removes the whole
    // second array that numOfArrays still promises.
    QTest::newRow("array header past the end") << Hvcc({{1, 4}, {1, 4}}, 9) << false;
    // Data that already begins with a start code is not judged as an hvcC record.
    QTest::newRow("Annex-B already") << QByteArray(
                                            "\0\0\0\1@\1\x0c\1\xff\xff\1\x60\0\0\3\0\x90\0\0\3\0\0\3\0", 24)
                                     << true;
    // Input shorter than the fixed header is not treated as a bad record.
    QTest::newRow("too short for a record") << QByteArray(10, '\1') << true;
}

void TestPlayApiUnits::hevcParameterSetRecords()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, sane);
    QCOMPARE(playapi::HvccLooksSane(reinterpret_cast<const uint8_t*>(record.constData()), int(record.size())),
             sane);
}

// A 16-bit PCM WAV file (8 kHz, one channel) whose data chunk holds dataBytes bytes.
static QByteArray Wav(int dataBytes)
{
    QByteArray fmt("fmt \x10\0\0\0\1\0\1\0\x40\x1f\0\0\x80\x3e\0\0\2\0\x10\0", 24);
    QByteArray data("data", 4);
    for (int i = 0; i < 4; ++i)
        data.append(char((dataBytes >> (8 * i)) & 0xff));
    // The sample bytes are all 0x11.
    data.append(QByteArray(dataBytes, '\x11'));
    QByteArray riff("RIFF", 4);
    // The RIFF size counts "WAVE" plus both chunks, which is the file length minus the 8 bytes of
    // "RIFF" and the size field.
    const int size = 4 + int(fmt.size() + data.size());
    for (int i = 0; i < 4; ++i)
        riff.append(char((size >> (8 * i)) & 0xff));
    return riff + "WAVE" + fmt + data;
}

void TestPlayApiUnits::wavFilesNeedASample_data()
{
    QTest::addColumn<int>("dataBytes");
    QTest::addColumn<int>("samples"); // -1: the file is refused
    // A 16-bit sample needs two bytes, so 0 or 1 data bytes hold no sample and the file is
    // refused.
    QTest::newRow("empty data chunk") << 0 << -1;
    QTest::newRow("one byte") << 1 << -1;
    QTest::newRow("one sample") << 2 << 1;
    // A trailing odd byte is dropped, leaving one sample.
    QTest::newRow("a sample and a byte") << 3 << 1;
}

void TestPlayApiUnits::wavFilesNeedASample()
{
    QFETCH(int, dataBytes);
    QFETCH(int, samples);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("in.wav"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Wav(dataBytes));
    file.close();
    WavData wav;
    std::string error;
    const bool read = readWav(path.toStdString(), wav, &error);
    QCOMPARE(read, samples >= 0);
    if (read) {
        QCOMPARE(int(wav.samples.size()), samples);
        QCOMPARE(wav.sampleRate, 8000);
    } else {
        // A refusal must come with an error text.
        QVERIFY(!error.empty());
    }
}

#include "tst_playapi_units.moc"
