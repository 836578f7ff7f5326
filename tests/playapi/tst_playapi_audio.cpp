// Sound: live audio of a port (G.711 A-law, mu-law, PCM) with PlaySound, volume and the two stops; the
// talk sequence on a talk port with device talk frames in and out; the microphone. Everything goes
// through the WAV back end, so the test hears exactly what the library played.

#include "DisplayProbe.h"
#include "PlayApi.h"
#include "TestMedia.h"
#include "WavFile.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <mutex>

using namespace testmedia;
using mediaframe::MediaCodec;

namespace {

constexpr int kPort = 11;
constexpr int kTalkPort = PLAYAPI_TALK_PORT_A;

// Returns the samples of the WAV file the back end wrote, or an empty vector when it cannot be
// read, so a missing file fails any comparison with sound that was sent.
std::vector<int16_t> heard(const QString& file)
{
    playapi::WavData wav;
    std::string error;
    if (!playapi::readWav(file.toStdString(), wav, &error))
        return {};
    return wav.samples;
}

// Builds a device talk frame: the four start bytes, the codec byte, a 2, then the payload length
// low byte first; 480 A-law bytes give 0xE0, 0x01. Only the low 16 bits of the size fit, so
// payloads must stay under 65536 bytes.
std::vector<uint8_t> talkFrame(uint8_t codec, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> f = {
        0x00, 0x00, 0x01, 0xF0, codec, 2, uint8_t(payload.size() & 0xFF), uint8_t(payload.size() >> 8)};
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

// Copies the samples in the host's byte order, two bytes each; 800 samples give 1600 bytes of
// Pcm16 payload.
std::vector<uint8_t> asBytes(const std::vector<int16_t>& s)
{
    std::vector<uint8_t> b(s.size() * 2);
    memcpy(b.data(), s.data(), b.size());
    return b;
}

template <typename T> std::vector<T> concat(std::initializer_list<std::vector<T>> parts)
{
    std::vector<T> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Collects the microphone's blocks. The callback runs on the library's capture thread while the
// test thread calls count(), so both take the mutex.
struct Capture {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> blocks;
    std::function<void()> inside;
    // The user pointer is the Capture passed to PlayApi_OpenAudioRecord; each block is copied,
    // since the library's buffer is not kept.
    static int callback(char* block, int length, void* user)
    {
        auto* self = static_cast<Capture*>(user);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->blocks.emplace_back(block, block + length);
        }
        // Called after the lock is released: inside may call count(), which locks the same
        // non-recursive mutex again.
        if (self->inside)
            self->inside();
        return 0;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return blocks.size();
    }
};

} // namespace

class TestPlayApiAudio : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void liveAudioPlaysOnlyWithSound_data();
    void liveAudioPlaysOnlyWithSound();
    void volumeScalesTheSound();
    void stopSoundStopsEveryPort();
    void talkSequenceWithDeviceTalkFrames();
    void closingTalkThatNeverOpened();
    void microphoneDeliversBlocksOfTheAskedSize_data();
    void microphoneDeliversBlocksOfTheAskedSize();
    void microphoneRefusesBadFormatsAndASecondOpen();
    void microphoneClosesFromItsOwnCallback();

private:
    // Where the test expects the WAV back end to write a port's sound, e.g. port11.wav for kPort,
    // under the folder set in initTestCase.
    QString out(int port) const { return m_dir.filePath(QString("port%1.wav").arg(port)); }
    QTemporaryDir m_dir;
    // The 8 kHz reference tone; the talk test slices it up to sample 1600 and the microphone test
    // compares against it.
    std::vector<int16_t> m_tone;
};

void TestPlayApiAudio::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before any port or microphone opens, so every sound goes to WAV files in m_dir.
    qputenv("ZORVIK_AUDIO", "wav");
    qputenv("ZORVIK_AUDIO_OUT_DIR", m_dir.path().toUtf8());
    m_tone = sine(8000, 440, 1600, 12000);
    // The microphone hears a 16 kHz stereo recording of the tone; the library converts it.
    playapi::WavWriter mic(m_dir.filePath("mic.wav").toStdString(), 16000, 2);
    // The same 440 Hz tone at twice the rate, so once converted to 8 kHz it should match m_tone
    // sample by sample.
    const std::vector<int16_t> hi = sine(16000, 440, 3200, 12000);
    std::vector<int16_t> stereo;
    // Each sample goes to both channels, so a mono mix gives back the same tone.
    for (int16_t s : hi) {
        stereo.push_back(s);
        stereo.push_back(s);
    }
    mic.write(stereo.data(), stereo.size());
    // The file must be complete before its path is given to the library as the microphone input.
    QVERIFY(mic.close());
    qputenv("ZORVIK_AUDIO_IN_WAV", m_dir.filePath("mic.wav").toUtf8());
}

void TestPlayApiAudio::liveAudioPlaysOnlyWithSound_data()
{
    QTest::addColumn<int>("codec");
    QTest::newRow("G.711 A-law") << int(MediaCodec::G711A);
    QTest::newRow("G.711 mu-law") << int(MediaCodec::G711U);
    QTest::newRow("PCM") << int(MediaCodec::Pcm16);
}

void TestPlayApiAudio::liveAudioPlaysOnlyWithSound()
{
    QFETCH(int, codec);
    const auto c = MediaCodec(codec);
    // For Pcm16 this id is never used, since payload and expected test for Pcm16 first.
    const AVCodecID id = c == MediaCodec::G711A ? AV_CODEC_ID_PCM_ALAW : AV_CODEC_ID_PCM_MULAW;
    const std::vector<int16_t> first(m_tone.begin(), m_tone.begin() + 800);
    const std::vector<int16_t> second(m_tone.begin() + 800, m_tone.end());
    auto payload = [&](const std::vector<int16_t>& s) {
        return c == MediaCodec::Pcm16 ? asBytes(s) : encodeG711(id, s);
    };
    // G.711 loses precision, so the expected sound is the tone encoded and decoded again; PCM must
    // come back unchanged.
    auto expected = [&](const std::vector<int16_t>& s) {
        return c == MediaCodec::Pcm16 ? s : decodeG711(id, encodeG711(id, s));
    };
    // Removed first so a file left by an earlier run or row cannot pass the comparison.
    QFile::remove(out(kPort));

    DisplayProbe probe;
    PortGuard guard{kPort};
    QVERIFY(PlayApi_OpenStreamEx(kPort, 7680000, PLAYAPI_STREAM_LIVE, &DisplayProbe::callback,
                                 PLAYAPI_PICTURE_I420, &probe));
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    std::vector<uint8_t> stream;
    appendAudio(stream, c, 8000, 1, 0, payload(first));
    QVERIFY(PlayApi_InputData(kPort, stream.data(), int(stream.size()), 0));
    // Waits until the port has taken the first block before the sound goes on; otherwise it could
    // still be played after PlaySound.
    QTRY_COMPARE(PlayApi_GetSourceBufferRemain(kPort), 0);
    QVERIFY(PlayApi_PlaySound(kPort));
    stream.clear();
    // The second half starts 800 samples later, which at 8000 Hz is 100 ms.
    appendAudio(stream, c, 8000, 1, 100, payload(second));
    QVERIFY(PlayApi_InputData(kPort, stream.data(), int(stream.size()), 0));
    QTRY_COMPARE(PlayApi_GetSourceBufferRemain(kPort), 0);
    // The file is read right after this stop, so the stop must leave it complete.
    QVERIFY(PlayApi_StopSoundShare(kPort));
    // Only what came while the sound was on was played.
    QCOMPARE(heard(out(kPort)), expected(second));
    // kPort + 1 was never opened in this test.
    QVERIFY(!PlayApi_PlaySound(kPort + 1)); // closed
}

void TestPlayApiAudio::volumeScalesTheSound()
{
    QFile::remove(out(kPort));
    DisplayProbe probe;
    PortGuard guard{kPort};
    // Set before the port opens; the volume ranges 0..65535, and 65536 and -1 are refused below.
    QVERIFY(PlayApi_SetVolume(kPort, 32768));
    QCOMPARE(PlayApi_GetVolume(kPort), 32768);
    QVERIFY(!PlayApi_SetVolume(kPort, 65536));
    QVERIFY(!PlayApi_SetVolume(kPort, -1));
    QVERIFY(
        PlayApi_OpenStreamEx(kPort, 7680000, PLAYAPI_STREAM_LIVE, nullptr, PLAYAPI_PICTURE_I420, nullptr));
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    QVERIFY(PlayApi_PlaySound(kPort));
    std::vector<uint8_t> stream;
    appendAudio(stream, MediaCodec::Pcm16, 8000, 1, 0, asBytes(m_tone));
    QVERIFY(PlayApi_InputData(kPort, stream.data(), int(stream.size()), 0));
    QTRY_COMPARE(PlayApi_GetSourceBufferRemain(kPort), 0);
    QVERIFY(PlayApi_CloseStream(kPort)); // closing finishes the sound too
    const auto half = heard(out(kPort));
    QCOMPARE(half.size(), m_tone.size());
    for (size_t i = 0; i < half.size(); i += 37)
        QCOMPARE(int(half[i]), int(m_tone[i]) * 32768 / 65535);
    // The volume is kept by port number, so it is set back to the maximum for later tests on
    // kPort.
    QVERIFY(PlayApi_SetVolume(kPort, PLAYAPI_VOLUME_MAX));
}

void TestPlayApiAudio::stopSoundStopsEveryPort()
{
    DisplayProbe a, b;
    PortGuard guardA{kPort}, guardB{kPort + 1};
    for (int port : {kPort, kPort + 1}) {
        QFile::remove(out(port));
        QVERIFY(
            PlayApi_OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, nullptr, PLAYAPI_PICTURE_I420, nullptr));
        QVERIFY(PlayApi_StartPlay(port, nullptr));
        QVERIFY(PlayApi_PlaySound(port));
        std::vector<uint8_t> stream;
        appendAudio(stream, MediaCodec::G711A, 8000, 1, 0, encodeG711(AV_CODEC_ID_PCM_ALAW, m_tone));
        QVERIFY(PlayApi_InputData(port, stream.data(), int(stream.size()), 0));
        QTRY_COMPARE(PlayApi_GetSourceBufferRemain(port), 0);
    }
    // Called with no port, yet both files must hold the whole tone.
    QVERIFY(PlayApi_StopSound());
    QCOMPARE(heard(out(kPort)).size(), m_tone.size());
    QCOMPARE(heard(out(kPort + 1)).size(), m_tone.size());
    QVERIFY(PlayApi_CloseStream(kPort + 1));
}

void TestPlayApiAudio::talkSequenceWithDeviceTalkFrames()
{
    QFile::remove(out(kTalkPort));
    // How the program opens talk playback.
    QVERIFY(PlayApi_OpenStream(kTalkPort, nullptr, 0, 1024000));
    QVERIFY(PlayApi_SetStreamOpenMode(kTalkPort, 0));
    QVERIFY(PlayApi_SetDisplayBuf(kTalkPort, 6));
    QVERIFY(PlayApi_StartPlay(kTalkPort, nullptr));
    QVERIFY(PlayApi_PlaySound(kTalkPort));

    // Four slices of 480, 480, 320 and 320 samples, 1600 in all.
    const std::vector<int16_t> a(m_tone.begin(), m_tone.begin() + 480);
    const std::vector<int16_t> u(m_tone.begin() + 480, m_tone.begin() + 960);
    const std::vector<int16_t> bare(m_tone.begin() + 960, m_tone.begin() + 1280);
    const std::vector<int16_t> pcm(m_tone.begin() + 1280, m_tone.begin() + 1600);
    const auto alaw = encodeG711(AV_CODEC_ID_PCM_ALAW, a);
    const auto mulaw = encodeG711(AV_CODEC_ID_PCM_MULAW, u);
    // One block with two talk frames (A-law, mu-law), then bare A-law, then 16-bit PCM in a frame.
    const auto block = concat<uint8_t>({talkFrame(14, alaw), talkFrame(10, mulaw)});
    const auto bareBytes = encodeG711(AV_CODEC_ID_PCM_ALAW, bare);
    const auto pcmFrame = talkFrame(12, asBytes(pcm));
    for (const auto* b : {&block, &bareBytes, &pcmFrame})
        QVERIFY(PlayApi_InputData(kTalkPort, b->data(), int(b->size()), 14));
    QTRY_COMPARE(PlayApi_GetSourceBufferRemain(kTalkPort), 0);

    // How the program closes it: all three succeed.
    QVERIFY(PlayApi_StopSound());
    QVERIFY(PlayApi_StopPlay(kTalkPort));
    QVERIFY(PlayApi_CloseStream(kTalkPort));
    // The sound is expected in input order: each G.711 part decoded again, the PCM part unchanged.
    const auto expected =
        concat<int16_t>({decodeG711(AV_CODEC_ID_PCM_ALAW, alaw), decodeG711(AV_CODEC_ID_PCM_MULAW, mulaw),
                         decodeG711(AV_CODEC_ID_PCM_ALAW, bareBytes), pcm});
    QCOMPARE(heard(out(kTalkPort)), expected);
}

void TestPlayApiAudio::closingTalkThatNeverOpened()
{
    // StopSound succeeds with nothing playing, while stop and close of a talk port never opened
    // fail.
    QVERIFY(PlayApi_StopSound());
    QVERIFY(!PlayApi_StopPlay(PLAYAPI_TALK_PORT_B));
    QVERIFY(!PlayApi_CloseStream(PLAYAPI_TALK_PORT_B));
}

void TestPlayApiAudio::microphoneDeliversBlocksOfTheAskedSize_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("block");
    // At 16 bits, 960 bytes are 480 samples (60 ms at 8 kHz) and 320 bytes are 160 samples (20
    // ms); at 8 bits 1024 bytes are 1024 samples.
    QTest::newRow("16 bits, A-law talk blocks") << 16 << 960;
    QTest::newRow("16 bits, mu-law talk blocks") << 16 << 320;
    QTest::newRow("8 bits") << 8 << 1024;
}

void TestPlayApiAudio::microphoneDeliversBlocksOfTheAskedSize()
{
    QFETCH(int, bits);
    QFETCH(int, block);
    Capture cap;
    QVERIFY(PlayApi_OpenAudioRecord(&Capture::callback, bits, 8000, block, 0, &cap));
    QTRY_VERIFY(cap.count() >= 3);
    QVERIFY(PlayApi_CloseAudioRecord());
    const size_t n = cap.count();
    // A second close, with nothing open, is refused.
    QVERIFY(!PlayApi_CloseAudioRecord());
    // Nothing after the close: while a microphone opened anew delivers two blocks, a capture that
    // outlived its close would have delivered one too.
    Capture witness;
    QVERIFY(PlayApi_OpenAudioRecord(&Capture::callback, bits, 8000, block, 0, &witness));
    QTRY_VERIFY(witness.count() >= 2);
    QVERIFY(PlayApi_CloseAudioRecord());
    QCOMPARE(cap.count(), n);

    std::vector<uint8_t> all;
    for (const auto& b : cap.blocks) {
        // Every block has exactly the asked size.
        QCOMPARE(int(b.size()), block);
        all.insert(all.end(), b.begin(), b.end());
    }
    // The 16 kHz stereo file arrives as the 8 kHz mono tone.
    const size_t samples = all.size() / size_t(bits / 8);
    int close = 0;
    // The first 100 samples are left out, and at most 1400 are compared.
    for (size_t i = 100; i < std::min<size_t>(samples, 1500); ++i) {
        const int got =
            bits == 16 ? int(int16_t(all[2 * i] | (all[2 * i + 1] << 8))) : (int(all[i]) - 128) * 256;
        if (qAbs(got - m_tone[i]) < 1200)
            ++close;
    }
    // More than nine in ten compared samples must lie within 1200 of the tone; 1400 compared need
    // more than 1260.
    QVERIFY2(close > int(std::min<size_t>(samples, 1500) - 100) * 9 / 10, qPrintable(QString::number(close)));
}

void TestPlayApiAudio::microphoneRefusesBadFormatsAndASecondOpen()
{
    Capture cap;
    // Refused in turn: 12 bits, a zero block, a 961-byte block, a rate of 1000000, a null
    // callback; then a second open while one is open.
    QVERIFY(!PlayApi_OpenAudioRecord(&Capture::callback, 12, 8000, 960, 0, &cap));
    QVERIFY(!PlayApi_OpenAudioRecord(&Capture::callback, 16, 8000, 0, 0, &cap));
    QVERIFY(!PlayApi_OpenAudioRecord(&Capture::callback, 16, 8000, 961, 0, &cap));
    QVERIFY(!PlayApi_OpenAudioRecord(&Capture::callback, 16, 1000000, 960, 0, &cap));
    QVERIFY(!PlayApi_OpenAudioRecord(nullptr, 16, 8000, 960, 0, &cap));
    QVERIFY(PlayApi_OpenAudioRecord(&Capture::callback, 16, 8000, 960, 0, &cap));
    QVERIFY(!PlayApi_OpenAudioRecord(&Capture::callback, 16, 8000, 960, 0, &cap));
    QVERIFY(PlayApi_CloseAudioRecord());
}

void TestPlayApiAudio::microphoneClosesFromItsOwnCallback()
{
    Capture cap;
    // Runs on the capture thread after each block, with the mutex released, and closes the
    // microphone at the second block.
    cap.inside = [&] {
        if (cap.count() == 2)
            PlayApi_CloseAudioRecord();
    };
    QVERIFY(PlayApi_OpenAudioRecord(&Capture::callback, 16, 8000, 320, 0, &cap));
    QTRY_COMPARE(cap.count(), size_t(2));
    // It opens again, and while the new one delivers two blocks the closed one delivers none.
    Capture again;
    QVERIFY(PlayApi_OpenAudioRecord(&Capture::callback, 16, 8000, 320, 0, &again));
    QTRY_VERIFY(again.count() >= 2);
    QVERIFY(PlayApi_CloseAudioRecord());
    // No block came to the first capture after it closed itself.
    QCOMPARE(cap.count(), size_t(2));
}

QTEST_GUILESS_MAIN(TestPlayApiAudio)
#include "tst_playapi_audio.moc"
