// The Qt Multimedia back end where the machine may have no sound device (CI): opening the microphone
// either works or fails at once, sound output never blocks decoding, and unloading stops the audio
// thread.

#include "DisplayProbe.h"
#include "PlayApi.h"
#include "TestMedia.h"

#include <QtTest>

#include <atomic>

using namespace testmedia;

class TestPlayApiQtAudio : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qunsetenv("ZORVIK_AUDIO"); }
    void microphoneOpensOrFailsAtOnce();
    void soundOutputNeverBlocksTheStream();
};

void TestPlayApiQtAudio::microphoneOpensOrFailsAtOnce()
{
    std::atomic<int> blocks{0};
    QElapsedTimer t;
    t.start();
    const bool opened = PlayApi_OpenAudioRecord(
        [](char*, int length, void* user) {
            if (length == 320)
                ++*static_cast<std::atomic<int>*>(user);
            return 0;
        },
        16, 8000, 320, 0, &blocks);
    QVERIFY(t.elapsed() < 5000);
    if (opened) {
        QTRY_VERIFY(blocks.load() > 0);
        QVERIFY(PlayApi_CloseAudioRecord());
    } else {
        QVERIFY(!PlayApi_CloseAudioRecord());
    }
}

void TestPlayApiQtAudio::soundOutputNeverBlocksTheStream()
{
    const std::vector<uint8_t> alaw(8000, 0xD5);
    std::vector<uint8_t> stream;
    for (int i = 0; i < 20; ++i)
        appendAudio(stream, mediaframe::MediaCodec::G711A, 8000, 1, uint64_t(i) * 1000, alaw);
    DisplayProbe probe;
    PortGuard guard{4};
    QVERIFY(PlayApi_OpenStreamEx(4, 7680000, PLAYAPI_STREAM_LIVE, nullptr, PLAYAPI_PICTURE_I420, nullptr));
    QVERIFY(PlayApi_StartPlay(4, nullptr));
    QVERIFY(PlayApi_PlaySound(4));
    QVERIFY(PlayApi_InputData(4, stream.data(), int(stream.size()), 0));
    // 20 s of sound is handed over in far less: what the device cannot take is dropped, not waited for.
    QTRY_COMPARE_WITH_TIMEOUT(PlayApi_GetSourceBufferRemain(4), 0, 5000);
    QVERIFY(PlayApi_StopSoundShare(4));
}

QTEST_GUILESS_MAIN(TestPlayApiQtAudio)
#include "tst_playapi_qtaudio.moc"
