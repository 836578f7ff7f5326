// Drives libMP4.so as its outside caller does (dlopen, its functions by name) with H.264/H.265 clips
// and A-law audio made by libavcodec, and checks the files with ffprobe and ffmpeg.
#include "MP4.h"
#include "ReadBack.h"
#include "StreamFixture.h"
#include "TestPaths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

using namespace mp4test;

namespace {

struct Mp4Lib {
    void* lib = nullptr;
    StartMP4Fn start = nullptr;
    WriteMP4Fn write = nullptr;
    WriteFrameFn writeFrame = nullptr;
    CloseMP4Fn close = nullptr;
    FileIdMP4Fn fileId = nullptr;
};

struct Probe {
    QString formatName;
    QJsonObject video;
    QJsonObject audio;
    QList<QJsonObject> videoPackets;
    QList<QJsonObject> audioPackets;
    bool ok = false;
};

Probe parseProbe(const std::string& json)
{
    Probe p;
    if (json.empty())
        return p;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    p.formatName = root["format"].toObject()["format_name"].toString();
    int videoIndex = -1, audioIndex = -1;
    for (const QJsonValue& s : root["streams"].toArray()) {
        const QJsonObject o = s.toObject();
        if (o["codec_type"] == "video") {
            p.video = o;
            videoIndex = o["index"].toInt();
        } else if (o["codec_type"] == "audio") {
            p.audio = o;
            audioIndex = o["index"].toInt();
        }
    }
    for (const QJsonValue& v : root["packets"].toArray()) {
        const QJsonObject o = v.toObject();
        if (o["stream_index"].toInt() == videoIndex)
            p.videoPackets << o;
        else if (o["stream_index"].toInt() == audioIndex)
            p.audioPackets << o;
    }
    p.ok = true;
    return p;
}

// The file as libavformat reads it in this process, or as ffprobe shows it.
Probe probe(const QString& path)
{
    return parseProbe(testmedia::readJson(path.toStdString()));
}
Probe probeWithFfprobe(const QString& path)
{
    return parseProbe(ProbeJson(path.toStdString()));
}

// The whole file decodes and FFmpeg says nothing: in this process, or by `ffmpeg -f null`.
QString decodeErrors(const QString& path)
{
    return QString::fromStdString(testmedia::readDecodeErrors(path.toStdString()));
}
QString decodeErrorsWithFfmpeg(const QString& path)
{
    return QString::fromStdString(DecodeErrors(path.toStdString()));
}

// Every field the in-process reader gives has the value ffprobe shows.
void compareFields(const QJsonObject& ours, const QJsonObject& ffprobe)
{
    for (const QString& key : ours.keys())
        QVERIFY2(ours[key] == ffprobe[key], qPrintable(key + ": " + ours[key].toVariant().toString() + " / " +
                                                       ffprobe[key].toVariant().toString()));
}

// "1/12800" -> 12800 (the muxer's time bases are 1/n).
qint64 timeBaseDen(const QJsonObject& stream)
{
    const QStringList parts = stream["time_base"].toString().split('/');
    return parts.size() == 2 && parts[0] == "1" ? parts[1].toLongLong() : -1;
}

} // namespace

class TstMp4Writer : public QObject {
    Q_OBJECT

    Mp4Lib m;
    QTemporaryDir dir;
    EncodedVideo h264;
    EncodedVideo h265;
    std::vector<uint8_t> alaw; // 2 s of tone

    QString path(const QString& name) const { return dir.filePath(name); }

    // Writes the clip and 2 s of audio through WriteFrame in the order BuildStream() puts them: before
    // video frame i, every audio block that starts at or before i * 40 ms; the rest at the end.
    void writeRecords(void* h, const EncodedVideo& v, int rateCode, int audioBlock, bool pcm16 = false)
    {
        const std::vector<int16_t> tone = Tone(16000);
        const std::vector<uint8_t> pcm(reinterpret_cast<const uint8_t*>(tone.data()),
                                       reinterpret_cast<const uint8_t*>(tone.data() + tone.size()));
        const std::vector<uint8_t>& audio = pcm16 ? pcm : alaw;
        const size_t bytesPerMs = pcm16 ? 16 : 8;
        size_t audioAt = 0;
        for (size_t i = 0; i < v.frames.size(); ++i) {
            while (audioAt < audio.size() && audioAt / bytesPerMs <= i * 40) {
                const int n = int(std::min(size_t(audioBlock), audio.size() - audioAt));
                OwnedFrame a = AudioRecord(audio.data() + audioAt, n, pcm16);
                QVERIFY(m.writeFrame(h, a.get()) >= 0);
                audioAt += size_t(n);
            }
            OwnedFrame f =
                VideoRecord(v.frames[i], v.key[i], v.codec == AV_CODEC_ID_HEVC, v.width, v.height, rateCode);
            QCOMPARE(m.writeFrame(h, f.get()), 0);
        }
        for (; audioAt < audio.size(); audioAt += size_t(audioBlock)) {
            const int n = int(std::min(size_t(audioBlock), audio.size() - audioAt));
            OwnedFrame a = AudioRecord(audio.data() + audioAt, n, pcm16);
            QVERIFY(m.writeFrame(h, a.get()) >= 0);
        }
    }

    void checkVideoPts(const Probe& p, int rateNum, int rateDen)
    {
        // Each packet one frame later: step / den == rateDen / rateNum seconds.
        const qint64 den = timeBaseDen(p.video);
        QVERIFY(den > 0);
        QVERIFY(p.videoPackets.size() > 2);
        QCOMPARE(p.videoPackets[0]["pts"].toInteger(), 0);
        for (int i = 1; i < p.videoPackets.size(); ++i) {
            const qint64 step =
                p.videoPackets[i]["pts"].toInteger() - p.videoPackets[i - 1]["pts"].toInteger();
            QCOMPARE(step * rateNum, qint64(rateDen) * den);
        }
    }

private slots:
    void initTestCase()
    {
        av_log_set_level(AV_LOG_ERROR);
        QVERIFY(dir.isValid());
        m.lib = dlopen(qPrintable(TestPaths::BinDir() + QStringLiteral("/libMP4.so")), RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(m.lib, dlerror());
        m.start = reinterpret_cast<StartMP4Fn>(dlsym(m.lib, "StartMP4"));
        m.write = reinterpret_cast<WriteMP4Fn>(dlsym(m.lib, "WriteMP4"));
        m.writeFrame = reinterpret_cast<WriteFrameFn>(dlsym(m.lib, "WriteFrame"));
        m.close = reinterpret_cast<CloseMP4Fn>(dlsym(m.lib, "CloseMP4"));
        m.fileId = reinterpret_cast<FileIdMP4Fn>(dlsym(m.lib, "FileIdMP4"));
        QVERIFY(m.start && m.write && m.writeFrame && m.close && m.fileId);
        // Nothing but the C functions leaves the library.
        QVERIFY(!dlsym(m.lib, "_ZN10CMp4Writer5StartEPKc"));

        std::string err;
        QVERIFY2(testmedia::encodePattern(AV_CODEC_ID_H264, 320, 240, 50, 25, h264, &err), err.c_str());
        QVERIFY2(testmedia::encodePattern(AV_CODEC_ID_HEVC, 320, 240, 50, 25, h265, &err), err.c_str());
        QVERIFY(h264.key[0] && h265.key[0]);
        alaw = ToALaw(Tone(16000));
        QCOMPARE(alaw.size(), size_t(16000));
    }

    // Runs first, before anything made the packet pool: many writers set it up at once.
    void concurrentStartsShareOnePool()
    {
        constexpr int kThreads = 8;
        std::atomic<int> made{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                const QByteArray name = path(QStringLiteral("race%1.mp4").arg(i)).toUtf8();
                if (void* h = m.start(name.constData())) {
                    ++made;
                    m.close(h);
                }
            });
        for (auto& t : threads)
            t.join();
        QCOMPARE(made.load(), kThreads);
    }

    void muxesStream_data()
    {
        QTest::addColumn<bool>("hevc");
        QTest::newRow("H.264") << false;
        QTest::newRow("H.265") << true;
    }

    void muxesStream()
    {
        QFETCH(bool, hevc);
        const EncodedVideo& v = hevc ? h265 : h264;
        const std::vector<uint8_t> stream = BuildStream(v, 25, alaw, 160);
        const QString file = path(hevc ? "h265.mp4" : "h264.mp4");
        void* h = m.start(file.toUtf8().constData());
        QVERIFY(h);
        QCOMPARE(m.write(h, stream.data(), int(stream.size())), 0);
        QCOMPARE(m.close(h), 0);

        // The outside tools read the file; the other tests read theirs in this process, which must
        // see what the tools see.
        const Probe p = probeWithFfprobe(file);
        QVERIFY(p.ok);
        const Probe ours = probe(file);
        QVERIFY(ours.ok);
        QCOMPARE(ours.formatName, p.formatName);
        compareFields(ours.video, p.video);
        compareFields(ours.audio, p.audio);
        QCOMPARE(ours.videoPackets.size(), p.videoPackets.size());
        QCOMPARE(ours.audioPackets.size(), p.audioPackets.size());
        for (int i = 0; i < p.videoPackets.size(); ++i)
            compareFields(ours.videoPackets[i], p.videoPackets[i]);
        for (int i = 0; i < p.audioPackets.size(); ++i)
            compareFields(ours.audioPackets[i], p.audioPackets[i]);
        QCOMPARE(decodeErrors(file), QString());

        QVERIFY2(p.formatName.contains("mp4"), qPrintable(p.formatName));
        QCOMPARE(p.video["codec_name"].toString(), QString(hevc ? "hevc" : "h264"));
        QCOMPARE(p.video["width"].toInt(), 320);
        QCOMPARE(p.video["height"].toInt(), 240);
        QCOMPARE(p.video["r_frame_rate"].toString(), QString("25/1"));
        QCOMPARE(p.videoPackets.size(), 50);
        QVERIFY(p.videoPackets[0]["flags"].toString().startsWith('K'));
        checkVideoPts(p, 25, 1);

        QCOMPARE(p.audio["codec_name"].toString(), QString("aac"));
        QCOMPARE(p.audio["profile"].toString(), QString("LC"));
        QCOMPARE(p.audio["sample_rate"].toString(), QString("8000"));
        QCOMPARE(p.audio["channels"].toInt(), 1);
        QVERIFY(p.audioPackets.size() > 10);
        for (int i = 0; i < p.audioPackets.size(); ++i)
            QCOMPARE(p.audioPackets[i]["pts"].toInteger(), 1024LL * (i + 1));
        QCOMPARE(decodeErrorsWithFfmpeg(file), QString());

        // Both checks speak up about a file whose media data is damaged.
        std::vector<uint8_t> bytes;
        QVERIFY(testmedia::readFile(file.toStdString(), bytes));
        for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 4000; ++i)
            bytes[i] = uint8_t(i * 7);
        const QString damaged = path(hevc ? "damaged265.mp4" : "damaged264.mp4");
        QVERIFY(testmedia::writeFile(damaged.toStdString(), bytes));
        QVERIFY(!decodeErrors(damaged).isEmpty());
        QVERIFY(!decodeErrorsWithFfmpeg(damaged).isEmpty());
    }

    void frameRateCodes_data()
    {
        QTest::addColumn<int>("rateCode");
        QTest::addColumn<QString>("rFrameRate");
        QTest::addColumn<int>("num"); // frames per second = rateCode / num
        QTest::newRow("25") << 25 << "25/1" << 1;
        QTest::newRow("2997") << 2997 << "2997/100" << 100;
        QTest::newRow("1498") << 1498 << "749/100" << 200;
    }

    void frameRateCodes()
    {
        QFETCH(int, rateCode);
        QFETCH(QString, rFrameRate);
        QFETCH(int, num);
        const QString file = path(QStringLiteral("rate%1.mp4").arg(rateCode));
        void* h = m.start(file.toUtf8().constData());
        QVERIFY(h);
        writeRecords(h, h264, rateCode, 160);
        QCOMPARE(m.close(h), 0);
        const Probe p = probe(file);
        QCOMPARE(p.video["r_frame_rate"].toString(), rFrameRate);
        checkVideoPts(p, rateCode, num);
        QCOMPARE(decodeErrors(file), QString());
    }

    // A device's stream whose stamps are off now and then (a device that stamps frames as it sends
    // them, on a busy machine) plays as long as it was recorded: 25 fps, every frame, fed as it comes.
    void streamLastsAsLongAsItsStamps_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QVector<int>>("lateMs"); // of frames 0, 1, ... behind i * 40 ms
        QTest::newRow("on time") << 50 << QVector<int>{};
        QTest::newRow("second frame 10 ms late") << 50 << QVector<int>{0, 10};
        QTest::newRow("a burst at the start") << 50 << QVector<int>{120, 80, 40};
        QTest::newRow("half a second") << 12 << QVector<int>{0, 10};
    }

    void streamLastsAsLongAsItsStamps()
    {
        QFETCH(int, frames);
        QFETCH(QVector<int>, lateMs);
        const QString file = path(QStringLiteral("stamps%1-%2.mp4").arg(frames).arg(lateMs.size()));
        void* h = m.start(file.toUtf8().constData());
        QVERIFY(h);
        const uint64_t t0 = 1700000000000ull;
        for (int i = 0; i < frames; ++i) {
            std::vector<uint8_t> frame;
            testmedia::appendVideo(frame, h264, size_t(i), t0 + uint64_t(i * 40 + lateMs.value(i)));
            QVERIFY(m.write(h, frame.data(), int(frame.size())) >= 0);
        }
        QCOMPARE(m.close(h), 0);
        const Probe p = probe(file);
        QVERIFY(p.ok);
        QCOMPARE(p.videoPackets.size(), frames);
        QCOMPARE(p.video["r_frame_rate"].toString(), QStringLiteral("25/1"));
        checkVideoPts(p, 25, 1); // frames * 40 ms
    }

    // Whole stream, one byte at a time, and the same frames as records give the same file.
    void byteAtATimeMatchesWholeFrames()
    {
        const std::vector<uint8_t> stream = BuildStream(h264, 25, alaw, 160);
        const QString whole = path("whole.mp4"), bytes = path("bytes.mp4"), records = path("records.mp4");

        void* h = m.start(whole.toUtf8().constData());
        QCOMPARE(m.write(h, stream.data(), int(stream.size())), 0);
        QCOMPARE(m.close(h), 0);

        h = m.start(bytes.toUtf8().constData());
        for (size_t i = 0; i < stream.size(); ++i)
            QVERIFY(m.write(h, &stream[i], 1) >= 0);
        QCOMPARE(m.close(h), 0);

        h = m.start(records.toUtf8().constData());
        writeRecords(h, h264, 25, 160);
        QCOMPARE(m.close(h), 0);

        std::vector<uint8_t> a, b, c;
        QVERIFY(testmedia::readFile(whole.toStdString(), a) && a.size() > 10000);
        QVERIFY(testmedia::readFile(bytes.toStdString(), b) && a == b);
        QVERIFY(testmedia::readFile(records.toStdString(), c) && a == c);
    }

    void nothingBeforeTheFirstKeyFrame()
    {
        const QString file = path("latekey.mp4");
        void* h = m.start(file.toUtf8().constData());
        QVERIFY(h);
        // Frames 1..24 of the clip are not key frames; audio before the key frame is dropped too.
        for (int i = 1; i < 25; ++i) {
            QVERIFY(!h264.key[size_t(i)]);
            OwnedFrame f = VideoRecord(h264.frames[size_t(i)], false, false, 320, 240, 25);
            QCOMPARE(m.writeFrame(h, f.get()), 0);
            OwnedFrame a = AudioRecord(alaw.data(), 320, false);
            QCOMPARE(m.writeFrame(h, a.get()), 0);
        }
        OwnedFrame other{};
        other.bytes.assign(16, 0);
        other.frame.mediaType = 3;
        QCOMPARE(m.writeFrame(h, other.get()), 0);
        QVERIFY(!QFile::exists(file));

        // The second key frame (frame 25) opens the file: it is the first packet.
        for (size_t i = 25; i < h264.frames.size(); ++i) {
            OwnedFrame f = VideoRecord(h264.frames[i], h264.key[i], false, 320, 240, 25);
            QCOMPARE(m.writeFrame(h, f.get()), 0);
        }
        QCOMPARE(m.close(h), 0);
        const Probe p = probe(file);
        QCOMPARE(p.videoPackets.size(), 25);
        QVERIFY(p.videoPackets[0]["flags"].toString().startsWith('K'));
        QCOMPARE(decodeErrors(file), QString());
    }

    void closeBeforeKeyFrameLeavesNoFile()
    {
        const QString file = path("never.mp4");
        void* h = m.start(file.toUtf8().constData());
        QVERIFY(h);
        OwnedFrame f = VideoRecord(h264.frames[1], false, false, 320, 240, 25);
        QCOMPARE(m.writeFrame(h, f.get()), 0);
        QCOMPARE(m.close(h), 0);
        QVERIFY(!QFile::exists(file));
    }

    // H.265 streams whose parameter sets the MP4 muxer would loop over for minutes when the file is
    // closed (found by fuzzing) start no file, and closing returns at once.
    void refusedParameterSetsStartNoFile_data()
    {
        QTest::addColumn<QString>("seed");
        // The decoder refuses the SPS.
        QTest::newRow("hostile SPS") << "corpus_writer/hevc_sps_hostile";
        // An SPS of layer 19, which the decoder skips unread; read past its end, it gives reference
        // picture sets of 2^32 pictures.
        QTest::newRow("SPS of another layer") << "corpus_writer/hevc_sps_other_layer";
    }
    void refusedParameterSetsStartNoFile()
    {
        QFETCH(QString, seed);
        QFile file(TestPaths::TestSourceDir() + QLatin1Char('/') + seed);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        QVERIFY(input.size() > 1 && !(uchar(input[0]) & 0x80)); // an MP4 case of the fuzz target
        const QString out = path("hostile.mp4");
        void* h = m.start(out.toUtf8().constData());
        QVERIFY(h);
        m.write(h, input.constData() + 1, int(input.size() - 1));
        m.close(h);
        QVERIFY(!QFile::exists(out));
    }

    // The first key frame carries a second copy of its SPS with the header bytes given: the muxer would
    // read the copy, the decoder skips it unless it is of the base layer with a valid header.
    void parameterSetsTheDecoderSkipsStartNoFile_data()
    {
        QTest::addColumn<int>("header0");
        QTest::addColumn<int>("header1");
        QTest::addColumn<bool>("written");
        QTest::newRow("base layer") << 0x42 << 0x01 << true;
        QTest::newRow("layer 1") << 0x42 << 0x09 << false;
        QTest::newRow("layer 32") << 0x43 << 0x01 << false;
        QTest::newRow("temporal id -1") << 0x42 << 0x00 << false;
        QTest::newRow("forbidden bit") << 0xC2 << 0x01 << false;
    }
    void parameterSetsTheDecoderSkipsStartNoFile()
    {
        QFETCH(int, header0);
        QFETCH(int, header1);
        QFETCH(bool, written);
        std::vector<uint8_t> key = h265.frames[0];
        const uint8_t spsStart[] = {0, 0, 1, 0x42, 0x01};
        const auto sps = std::search(key.begin(), key.end(), std::begin(spsStart), std::end(spsStart));
        QVERIFY(sps != key.end());
        const uint8_t startCode[] = {0, 0, 1};
        const auto spsEnd = std::search(sps + 3, key.end(), std::begin(startCode), std::end(startCode));
        std::vector<uint8_t> copy(sps, spsEnd);
        copy[3] = uint8_t(header0);
        copy[4] = uint8_t(header1);
        key.insert(spsEnd, copy.begin(), copy.end());

        const QString file = path("skipped_sps.mp4");
        QFile::remove(file);
        void* h = m.start(file.toUtf8().constData());
        QVERIFY(h);
        OwnedFrame f = VideoRecord(key, true, true, h265.width, h265.height, 25);
        QCOMPARE(m.writeFrame(h, f.get()), written ? 0 : -1);
        QCOMPARE(m.close(h), 0);
        QCOMPARE(QFile::exists(file), written);
    }

    // The first key frame fixes codec and size; later frames' fields are not read.
    void firstKeyFrameFixesCodecAndSize()
    {
        const QString file = path("fixed.mp4");
        void* h = m.start(file.toUtf8().constData());
        for (size_t i = 0; i < h265.frames.size(); ++i) {
            OwnedFrame f = VideoRecord(h265.frames[i], h265.key[i], i == 0, i == 0 ? 320 : 1920,
                                       i == 0 ? 240 : 1080, i == 0 ? 25 : 2997);
            QCOMPARE(m.writeFrame(h, f.get()), 0);
        }
        QCOMPARE(m.close(h), 0);
        const Probe p = probe(file);
        QCOMPARE(p.video["codec_name"].toString(), QString("hevc"));
        QCOMPARE(p.video["width"].toInt(), 320);
        QCOMPARE(p.video["r_frame_rate"].toString(), QString("25/1"));
        QCOMPARE(decodeErrors(file), QString());
    }

    void nullHandlesAndFrames()
    {
        StreamFrame f{};
        const char byte = 0;
        QCOMPARE(m.write(nullptr, &byte, 1), -1);
        QCOMPARE(m.writeFrame(nullptr, &f), -1);
        QCOMPARE(m.close(nullptr), -1);
        void* h = m.start(path("null.mp4").toUtf8().constData());
        QVERIFY(h);
        QCOMPARE(m.writeFrame(h, nullptr), -1);
        QCOMPARE(m.write(h, nullptr, 5), -1);
        QCOMPARE(m.write(h, &byte, -1), -1);
        QCOMPARE(m.close(h), 0);
        QVERIFY(!m.start(nullptr));
        QVERIFY(!m.start(""));
    }

    void refusedFrames_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("value");
        // field: 0 rate code, 1 width, 2 height, 3 video size, 4 audio length (after the key frame)
        QTest::newRow("rate 0") << 0 << 0;
        QTest::newRow("rate -25") << 0 << -25;
        QTest::newRow("width 0") << 1 << 0;
        QTest::newRow("height -1") << 2 << -1;
        QTest::newRow("video size 3") << 3 << 3;
        QTest::newRow("video size -4") << 3 << -4;
        QTest::newRow("audio length 7") << 4 << 7;
        QTest::newRow("audio 1921 bytes") << 4 << 1921 + 8;
    }

    void refusedFrames()
    {
        QFETCH(int, field);
        QFETCH(int, value);
        const QString file = path(QStringLiteral("refused%1_%2.mp4").arg(field).arg(value + 100));
        void* h = m.start(file.toUtf8().constData());
        QVERIFY(h);
        OwnedFrame key = VideoRecord(h264.frames[0], true, false, 320, 240, 25);
        if (field == 4) {
            QCOMPARE(m.writeFrame(h, key.get()), 0);
            OwnedFrame a = AudioRecord(alaw.data(), 1921, false);
            a.frame.audioLength = value;
            QCOMPARE(m.writeFrame(h, a.get()), -1);
        } else {
            int* target[] = {&key.frame.frameRate, &key.frame.width, &key.frame.height, &key.frame.videoSize};
            *target[field] = value;
            QCOMPARE(m.writeFrame(h, key.get()), -1);
            QVERIFY(!QFile::exists(file));
            // The writer is still waiting for a good key frame.
            OwnedFrame good = VideoRecord(h264.frames[0], true, false, 320, 240, 25);
            QCOMPARE(m.writeFrame(h, good.get()), 0);
        }
        QCOMPARE(m.close(h), 0);
        QVERIFY(QFile::exists(file));
    }

    void fileNameLength()
    {
        // 255 bytes are taken, 256 refused.
        QString name = path("n");
        QString longest = name + QString(255 - name.size() - 4, 'x') + ".mp4";
        QCOMPARE(longest.toUtf8().size(), 255);
        void* h = m.start(longest.toUtf8().constData());
        QVERIFY(h);
        QCOMPARE(m.close(h), 0);
        QVERIFY(!m.start((longest + "4").toUtf8().constData()));
    }

    // Blocks of 1920 A-law bytes hold almost two frames: every complete frame is written.
    void audioBlocksLargerThanAFrame_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<bool>("pcm16");
        QTest::newRow("A-law 1920") << 1920 << false;
        QTest::newRow("A-law 1024") << 1024 << false;
        QTest::newRow("PCM16 1920") << 1920 << true;
    }

    void audioBlocksLargerThanAFrame()
    {
        QFETCH(int, block);
        QFETCH(bool, pcm16);
        const QString file = path(QStringLiteral("blocks%1%2.mp4").arg(block).arg(pcm16));
        void* h = m.start(file.toUtf8().constData());
        writeRecords(h, h264, 25, block, pcm16);
        QCOMPARE(m.close(h), 0);
        const Probe p = probe(file);
        // 16000 samples less the first block (before the key frame, dropped) make whole AAC frames;
        // the encoder holds the last one back.
        const int samples = 16000 - (pcm16 ? block / 2 : block);
        QCOMPARE(p.audioPackets.size(), samples / 1024 - 1);
        for (int i = 0; i < p.audioPackets.size(); ++i)
            QCOMPARE(p.audioPackets[i]["pts"].toInteger(), 1024LL * (i + 1));
        QCOMPARE(decodeErrors(file), QString());
    }

    void unknownExtensionFallsBackToMpeg()
    {
        const QString file = path("clip.zorvikraw");
        const std::vector<uint8_t> stream = BuildStream(h264, 25, alaw, 160);
        void* h = m.start(file.toUtf8().constData());
        QVERIFY(h);
        // The program stream takes no AAC: the file has the video alone, and audio frames are refused.
        m.write(h, stream.data(), int(stream.size()));
        OwnedFrame a = AudioRecord(alaw.data(), 160, false);
        QCOMPARE(m.writeFrame(h, a.get()), -1);
        QCOMPARE(m.close(h), 0);
        const Probe p = probe(file);
        QCOMPARE(p.formatName, QString("mpeg"));
        QCOMPARE(p.videoPackets.size(), 50);
        QVERIFY(p.audio.isEmpty());
        QCOMPARE(p.video["codec_name"].toString(), QString("h264"));
        QCOMPARE(decodeErrors(file), QString());
    }

    // The output is made new: a link at the name (to another file of the user's, or dangling) or a file
    // there is never written through, in the fragmented MP4 and in a format FFmpeg writes itself; the
    // stream is refused and what the name held stays. A free name is written as before.
    void anExistingNameIsNeverWrittenThrough_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("inPlace");
        for (const char* name : {"taken.mp4", "taken.avi"}) {
            QTest::addRow("%s, link", name) << name << "link";
            QTest::addRow("%s, dangling link", name) << name << "dangling";
            QTest::addRow("%s, file", name) << name << "file";
            QTest::addRow("%s, free", name) << name << "free";
        }
    }
    void anExistingNameIsNeverWrittenThrough()
    {
        QFETCH(QString, name);
        QFETCH(QString, inPlace);
        QTemporaryDir here;
        const QString store = here.filePath("data.xml");
        QVERIFY(testmedia::writeFile(store.toStdString(), std::vector<uint8_t>{'<', 'D', '/', '>'}));
        const QString file = here.filePath(name);
        if (inPlace == "link")
            QVERIFY(QFile::link(store, file));
        else if (inPlace == "dangling")
            QVERIFY(QFile::link(here.filePath("missing.xml"), file));
        else if (inPlace == "file")
            QVERIFY(QFile::copy(store, file));
        void* h = m.start(file.toUtf8().constData());
        QVERIFY(h);
        OwnedFrame key = VideoRecord(h264.frames[0], true, false, 320, 240, 25);
        QCOMPARE(m.writeFrame(h, key.get()), inPlace == "free" ? 0 : -1);
        m.close(h);
        std::vector<uint8_t> bytes;
        QVERIFY(testmedia::readFile(store.toStdString(), bytes));
        QCOMPARE(bytes.size(), size_t(4));
        QVERIFY(!QFile::exists(here.filePath("missing.xml")));
        if (inPlace == "free")
            QVERIFY(probe(file).ok);
        else
            QVERIFY(QFileInfo(file).isSymLink() || QFileInfo(file).size() == 4);
    }

    // A file that cannot be finished is reported by CloseMP4, not passed off as written.
    void failedFinishIsReported()
    {
        const QString file = path("limited.mp4");
        const std::vector<uint8_t> stream = BuildStream(h264, 25, alaw, 160);
        void* h = m.start(file.toUtf8().constData());
        QVERIFY(h);
        // Writes past 4096 bytes fail (EFBIG) while this test runs: the header fits, the rest does not.
        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit limited = saved;
        limited.rlim_cur = 4096;
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        m.write(h, stream.data(), int(stream.size())); // mostly buffered: may or may not fail yet
        const int closed = m.close(h);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
        QCOMPARE(closed, -1);
    }

    // FileIdMP4 tells the file the writer made, from its first key frame on, whatever stands at its
    // name by then; nothing before.
    void fileIdIsTheFileMade()
    {
        QTemporaryDir here;
        const QString file = here.filePath("id.mp4");
        void* h = m.start(file.toUtf8().constData());
        QVERIFY(h);
        uint64_t device = 0, inode = 0;
        int64_t born = 0;
        QCOMPARE(m.fileId(h, &device, &inode, &born), -1);
        OwnedFrame key = VideoRecord(h264.frames[0], true, false, 320, 240, 25);
        QCOMPARE(m.writeFrame(h, key.get()), 0);
        const QString moved = here.filePath("moved.mp4");
        QVERIFY(QFile::rename(file, moved));
        QVERIFY(testmedia::writeFile(file.toStdString(), std::vector<uint8_t>(100, 'o')));
        QCOMPARE(m.fileId(h, &device, &inode, &born), 0);
        struct statx sx;
        QCOMPARE(
            ::statx(AT_FDCWD, moved.toUtf8().constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx),
            0);
        QCOMPARE(device, uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor)));
        QCOMPARE(inode, uint64_t(sx.stx_ino));
        if (sx.stx_mask & STATX_BTIME)
            QCOMPARE(born, int64_t(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec);
        QCOMPARE(m.fileId(nullptr, &device, &inode, &born), -1);
        QCOMPARE(m.fileId(h, nullptr, &inode, &born), -1);
        m.close(h);
    }

    // A file that ends without a complete fragment is removed only while its name still holds it: an
    // operator's file put at the name while it was written (the writer's moved aside) stays.
    void aFailedFileIsRemovedOnlyWhileItsNameHoldsIt_data()
    {
        QTest::addColumn<bool>("swapped");
        QTest::newRow("the name holds the file") << false;
        QTest::newRow("an operator's file at the name") << true;
    }
    void aFailedFileIsRemovedOnlyWhileItsNameHoldsIt()
    {
        QFETCH(bool, swapped);
        QTemporaryDir here;
        const QString file = here.filePath("failed.mp4");
        const QString moved = here.filePath("moved.mp4");
        void* h = m.start(file.toUtf8().constData());
        QVERIFY(h);
        OwnedFrame key = VideoRecord(h264.frames[0], true, false, 320, 240, 25);
        QCOMPARE(m.writeFrame(h, key.get()), 0); // the file is made, its header written
        const std::vector<uint8_t> operators(5000, 'o');
        if (swapped) {
            QVERIFY(QFile::rename(file, moved));
            QVERIFY(testmedia::writeFile(file.toStdString(), operators));
        }
        // No byte more fits the writer's file: its first fragment fails.
        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit limited = saved;
        limited.rlim_cur = rlim_t(QFileInfo(swapped ? moved : file).size());
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        for (size_t i = 1; i < h264.frames.size(); ++i) {
            OwnedFrame f = VideoRecord(h264.frames[i], h264.key[i], false, 320, 240, 25);
            m.writeFrame(h, f.get());
        }
        const int closed = m.close(h);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
        QCOMPARE(closed, -1);
        if (!swapped) {
            QVERIFY(!QFileInfo::exists(file));
            return;
        }
        std::vector<uint8_t> bytes;
        QVERIFY(testmedia::readFile(file.toStdString(), bytes));
        QVERIFY(bytes == operators);
        QVERIFY(QFileInfo::exists(moved));
    }

    void unwritablePathFails()
    {
        void* h = m.start("/nonexistent-dir/zorvik/out.mp4");
        QVERIFY(h);
        OwnedFrame key = VideoRecord(h264.frames[0], true, false, 320, 240, 25);
        QCOMPARE(m.writeFrame(h, key.get()), -1);
        // Once the file could not be opened, every later frame is refused.
        OwnedFrame next = VideoRecord(h264.frames[1], false, false, 320, 240, 25);
        QCOMPARE(m.writeFrame(h, next.get()), -1);
        QCOMPARE(m.close(h), 0);
    }
};

QTEST_GUILESS_MAIN(TstMp4Writer)
#include "tst_mp4writer.moc"
