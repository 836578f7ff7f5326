// Local files: every kind the library reads played to the file-end callback, a file-end callback that
// closes its port and opens the next file, positions, single steps, and damaged files.

#include "DisplayProbe.h"
#include "PlayApi.h"
#include "TestMedia.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace testmedia;

namespace {

constexpr int kPort = 76;
constexpr int kFrames = 21; // 0..20 at 40 ms: 800 ms, the middle is picture 10
constexpr int kGop = 5;
// What opening a hostile file may add to the peak memory (without the bound it is over 1 GB).
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr long kProbeBoundMiB = 1024; // the sanitizers' shadow memory multiplies every allocation
#else
constexpr long kProbeBoundMiB = 256;
#endif

bool playFast(int port)
{
    for (int i = 0; i < 3; ++i)
        if (!PlayApi_PlayFast(port))
            return false;
    return true;
}

} // namespace

class TestPlayApiFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void playsEveryKindToItsEnd_data();
    void playsEveryKindToItsEnd();
    void fileEndCallbackMayCloseAndReopenItsPort();
    void fileEndCallbackRegisteredAfterTheEndStillComes();
    void positionJumpsToThePicture_data();
    void positionJumpsToThePicture();
    void stepsForwardAndBack_data();
    void stepsForwardAndBack();
    void damagedFilesAreRefusedOrCut();
    void aHugePictureFileIsNotProbedWithoutBound();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    EncodedVideo m_h264;
    EncodedVideo m_h265;
};

void TestPlayApiFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    std::string error;
    QVERIFY2(encodePattern(AV_CODEC_ID_H264, 320, 240, kFrames, kGop, m_h264, &error), error.c_str());
    QVERIFY2(encodePattern(AV_CODEC_ID_HEVC, 320, 240, kFrames, kGop, m_h265, &error, 1000), error.c_str());

    // Our raw files: the frame format with audio between the pictures.
    std::vector<uint8_t> raw;
    const std::vector<uint8_t> alaw(320, 0xD5);
    for (int i = 0; i < kFrames; ++i) {
        appendVideo(raw, m_h264, size_t(i), 1'700'000'000'000ULL + uint64_t(i) * 40);
        appendAudio(raw, mediaframe::MediaCodec::G711A, 8000, 1, 1'700'000'000'000ULL + uint64_t(i) * 40,
                    alaw);
    }
    QVERIFY(writeFile(path("00_Gate_1_20240305_080910.bin").toStdString(), raw));
    // A download from a device: the same format, H.265 here.
    QVERIFY(writeFile(path("download.h265").toStdString(), frameStream(m_h265, 1'700'000'100'000ULL, 40)));
    // Elementary streams (our raw recordings), and containers made from them by ffmpeg.
    QVERIFY(writeFile(path("clip.h264").toStdString(), annexB(m_h264)));
    QVERIFY(writeFile(path("clip.h265").toStdString(), annexB(m_h265)));
    for (const char* c : {"clip.h264:clip264.mp4", "clip.h264:clip264.avi", "clip.h265:clip265.mp4"}) {
        const QStringList io = QString(c).split(':');
        const QString cmd = QString("ffmpeg -v error -y -r 25 -i '%1' -c copy '%2' 2>&1 && echo ok")
                                .arg(path(io[0]), path(io[1]));
        QCOMPARE(QString::fromStdString(runCommand(cmd.toStdString())), QString("ok"));
    }
}

void TestPlayApiFiles::cleanup()
{
    PlayApi_StopPlay(kPort);
    PlayApi_CloseFile(kPort);
    PlayApi_SetFileEndCallBack(kPort, nullptr, nullptr);
}

void TestPlayApiFiles::playsEveryKindToItsEnd_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("firstIndex");
    QTest::addColumn<bool>("absoluteTime");
    QTest::newRow("frame format with audio") << "00_Gate_1_20240305_080910.bin" << 0 << true;
    QTest::newRow("download (frame format, H.265)") << "download.h265" << 1000 << true;
    QTest::newRow("raw H.264") << "clip.h264" << 0 << false;
    QTest::newRow("raw H.265") << "clip.h265" << 1000 << false;
    QTest::newRow("MP4 H.264") << "clip264.mp4" << 0 << false;
    QTest::newRow("AVI H.264") << "clip264.avi" << 0 << false;
    QTest::newRow("MP4 H.265") << "clip265.mp4" << 1000 << false;
}

void TestPlayApiFiles::playsEveryKindToItsEnd()
{
    QFETCH(QString, file);
    QFETCH(int, firstIndex);
    QFETCH(bool, absoluteTime);
    DisplayProbe probe;
    EndProbe end;
    PortGuard guardProbe{kPort};
    static std::atomic<int> refs;
    refs = 0;
    auto ref = [](int, void*) { ++refs; }; // its user value is the display callback's
    QVERIFY(PlayApi_OpenFileEx(kPort, path(file).toUtf8().constData(), ref, &DisplayProbe::callback, &probe));
    QVERIFY(PlayApi_SetFileEndCallBack(kPort, &EndProbe::callback, &end));
    QVERIFY(playFast(kPort));
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    QVERIFY(end.waitFor(1));
    QCOMPARE(refs.load(), 1);
    QCOMPARE(PlayApi_GetPlayPos(kPort), 1.0f);
    const auto pics = probe.pictures();
    QCOMPARE(int(pics.size()), kFrames);
    for (int i = 0; i < kFrames; ++i) {
        QCOMPARE(pics[size_t(i)].width, 320);
        QVERIFY2(pics[size_t(i)].reading.bars, pics[size_t(i)].reading.why.c_str());
        QCOMPARE(pics[size_t(i)].reading.index, firstIndex + i);
        QCOMPARE(pics[size_t(i)].timeSec != 0, absoluteTime);
    }
    QTest::qWait(50);
    QCOMPARE(end.ends(), 1); // once
    QVERIFY(PlayApi_CloseFile(kPort));
    QVERIFY(!PlayApi_CloseFile(kPort));
    QCOMPARE(PlayApi_GetPlayPos(kPort), -1.0f);
}

void TestPlayApiFiles::fileEndCallbackMayCloseAndReopenItsPort()
{
    // What the playback page does at the end of a local file: stop the window, then play the next file
    // on the same port, all inside the callback on the decode thread.
    DisplayProbe probe;
    EndProbe end;
    PortGuard guardProbe{kPort};
    const QByteArray next = path("clip265.mp4").toUtf8();
    end.inside = [&](int port) {
        if (end.ends() > 0)
            return;
        QVERIFY(PlayApi_StopPlay(port));
        QVERIFY(PlayApi_CloseFile(port));
        QVERIFY(PlayApi_OpenFileEx(port, next.constData(), nullptr, &DisplayProbe::callback, &probe));
        QVERIFY(playFast(port));
        QVERIFY(PlayApi_StartPlay(port, nullptr));
        QVERIFY(PlayApi_SetFileEndCallBack(port, &EndProbe::callback, &end));
    };
    QVERIFY(PlayApi_OpenFileEx(kPort, path("clip.h264").toUtf8().constData(), nullptr,
                               &DisplayProbe::callback, &probe));
    QVERIFY(PlayApi_SetFileEndCallBack(kPort, &EndProbe::callback, &end));
    QVERIFY(playFast(kPort));
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    QVERIFY(end.waitFor(2));
    const auto pics = probe.pictures();
    QCOMPARE(int(pics.size()), 2 * kFrames);
    QCOMPARE(pics.front().reading.index, 0);
    QCOMPARE(pics.back().reading.index, 1000 + kFrames - 1);
}

void TestPlayApiFiles::fileEndCallbackRegisteredAfterTheEndStillComes()
{
    // The playback page registers the callback only once StartPlay has succeeded; a short file may
    // already have ended by then, and its end must not go unnoticed.
    DisplayProbe probe;
    EndProbe end;
    PortGuard guardProbe{kPort};
    QVERIFY(PlayApi_OpenFileEx(kPort, path("clip.h264").toUtf8().constData(), nullptr,
                               &DisplayProbe::callback, &probe));
    QVERIFY(playFast(kPort));
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    QVERIFY(probe.waitForCount(kFrames));
    QTRY_COMPARE(PlayApi_GetPlayPos(kPort), 1.0f); // the end is reached, with nobody to tell
    QVERIFY(PlayApi_SetFileEndCallBack(kPort, &EndProbe::callback, &end));
    QVERIFY(end.waitFor(1));
    QTest::qWait(50);
    QCOMPARE(end.ends(), 1); // once
}

void TestPlayApiFiles::positionJumpsToThePicture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("firstIndex");
    QTest::newRow("frame format") << "00_Gate_1_20240305_080910.bin" << 0;
    QTest::newRow("MP4") << "clip264.mp4" << 0;
    QTest::newRow("MP4 H.265") << "clip265.mp4" << 1000;
}

void TestPlayApiFiles::positionJumpsToThePicture()
{
    QFETCH(QString, file);
    QFETCH(int, firstIndex);
    DisplayProbe probe;
    PortGuard guardProbe{kPort};
    QVERIFY(
        PlayApi_OpenFileEx(kPort, path(file).toUtf8().constData(), nullptr, &DisplayProbe::callback, &probe));
    QCOMPARE(PlayApi_GetPlayPos(kPort), 0.0f);
    QVERIFY(PlayApi_PlayPause(kPort, true));
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    // A paused file shows the picture it was moved to, decoded from the key frame before it.
    QVERIFY(PlayApi_SetPlayPos(kPort, 0.5f));
    QVERIFY(probe.waitForCount(1));
    QCOMPARE(probe.last().reading.index, firstIndex + 10);
    QCOMPARE(PlayApi_GetPlayPos(kPort), 0.5f);
    QVERIFY(PlayApi_SetPlayPos(kPort, 0.25f)); // 200 ms: picture 5, itself a key frame
    QVERIFY(probe.waitForCount(2));
    QCOMPARE(probe.last().reading.index, firstIndex + 5);
    QVERIFY(!PlayApi_SetPlayPos(kPort, 1.5f));
    QVERIFY(!PlayApi_SetPlayPos(kPort, -1.0f)); // a file is not flushed like a stream
    QVERIFY(PlayApi_SetPlayPos(kPort, 1.0f));
    QVERIFY(probe.waitForCount(3));
    QCOMPARE(probe.last().reading.index, firstIndex + kFrames - 1);
}

void TestPlayApiFiles::stepsForwardAndBack_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("frame format") << "00_Gate_1_20240305_080910.bin";
    QTest::newRow("MP4") << "clip264.mp4";
    QTest::newRow("AVI") << "clip264.avi";
}

void TestPlayApiFiles::stepsForwardAndBack()
{
    QFETCH(QString, file);
    DisplayProbe probe;
    PortGuard guardProbe{kPort};
    QVERIFY(
        PlayApi_OpenFileEx(kPort, path(file).toUtf8().constData(), nullptr, &DisplayProbe::callback, &probe));
    QVERIFY(!PlayApi_PlayOneByOneBack(kPort)); // nothing shown yet
    // Paused before it starts: a port that plays even briefly shows picture 0 by itself, and each step
    // then shows the picture after it.
    QVERIFY(PlayApi_PlayPause(kPort, true));
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    const int expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 4};
    const bool forward[] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        QVERIFY(forward[i] ? PlayApi_PlayOneByOneForhead(kPort) : PlayApi_PlayOneByOneBack(kPort));
        QVERIFY(probe.waitForCount(i + 1));
        QCOMPARE(probe.last().reading.index, expected[i]);
    }
    QTest::qWait(50);
    QCOMPARE(probe.count(), sizeof expected / sizeof expected[0]); // paused: nothing more
}

void TestPlayApiFiles::damagedFilesAreRefusedOrCut()
{
    QVERIFY(!PlayApi_OpenFileEx(kPort, path("missing.mp4").toUtf8().constData(), nullptr, nullptr, nullptr));
    QVERIFY(!PlayApi_OpenFileEx(kPort, m_dir.path().toUtf8().constData(), nullptr, nullptr, nullptr));
    QVERIFY(!PlayApi_OpenFileEx(kPort, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(!PlayApi_OpenFileEx(kPort, "", nullptr, nullptr, nullptr));
    QVERIFY(writeFile(path("empty.bin").toStdString(), {}));
    QVERIFY(!PlayApi_OpenFileEx(kPort, path("empty.bin").toUtf8().constData(), nullptr, nullptr, nullptr));
    std::vector<uint8_t> noise(100000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(i * 7919 % 251);
    QVERIFY(writeFile(path("noise.mp4").toStdString(), noise));
    QVERIFY(!PlayApi_OpenFileEx(kPort, path("noise.mp4").toUtf8().constData(), nullptr, nullptr, nullptr));

    // A frame-format file with damage in the middle and a download cut short: the good frames play.
    std::vector<uint8_t> damaged;
    size_t cut = 0;
    for (int i = 0; i < kFrames; ++i) {
        std::vector<uint8_t> one;
        appendVideo(one, m_h264, size_t(i), uint64_t(i) * 40);
        if (i == 7)
            one[0] = 'X'; // frame 7 loses its magic
        damaged.insert(damaged.end(), one.begin(), one.end());
        if (i == kFrames - 2)
            cut = damaged.size();
    }
    damaged.resize(cut + 40); // the last frame is cut after 40 bytes
    QVERIFY(writeFile(path("damaged.bin").toStdString(), damaged));
    DisplayProbe probe;
    EndProbe end;
    PortGuard guardProbe{kPort};
    QVERIFY(PlayApi_OpenFileEx(kPort, path("damaged.bin").toUtf8().constData(), nullptr,
                               &DisplayProbe::callback, &probe));
    QVERIFY(PlayApi_SetFileEndCallBack(kPort, &EndProbe::callback, &end));
    QVERIFY(playFast(kPort));
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    QVERIFY(end.waitFor(1));
    const auto pics = probe.pictures();
    // Frames 0..6, then 10 (the key frame after the gap) .. 19.
    QCOMPARE(int(pics.size()), 7 + 10);
    QCOMPARE(pics[6].reading.index, 6);
    QCOMPARE(pics[7].reading.index, 10);
    QCOMPARE(pics.back().reading.index, kFrames - 2);
}

void TestPlayApiFiles::aHugePictureFileIsNotProbedWithoutBound()
{
    // 20 KB of parameter sets announcing 16384 x 16000: reading the stream's properties at open
    // decodes a few pictures, which must not be allocated at that size (over 1 GB).
    const QString file = path("huge.h264");
    QVERIFY(writeFile(file.toStdString(), annexB(hugePictureH264(16384, 16000, 10))));
    const long peakBefore = peakResidentMiB();
    DisplayProbe probe;
    PortGuard guardProbe{kPort};
    if (PlayApi_OpenFileEx(kPort, file.toUtf8().constData(), nullptr, &DisplayProbe::callback, &probe)) {
        QVERIFY(playFast(kPort));
        QVERIFY(PlayApi_StartPlay(kPort, nullptr));
        QTRY_COMPARE(PlayApi_GetPlayPos(kPort), 1.0f);
        QCOMPARE(probe.count(), size_t(0));
    }
    const long grown = peakResidentMiB() - peakBefore;
    QVERIFY2(grown < kProbeBoundMiB, qPrintable(QString("peak grew by %1 MiB").arg(grown)));
}

QTEST_GUILESS_MAIN(TestPlayApiFiles)
#include "tst_playapi_files.moc"
