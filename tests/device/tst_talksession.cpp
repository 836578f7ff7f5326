// Talk sessions against devsim through the runnable tree's plug-in and decoder library, with the
// decoder library's WAV audio back end (ZORVIK_AUDIO=wav): the microphone reads a 440 Hz tone from a
// WAV file, the session encodes and sends it, devsim plays it back, and what the talk port played is
// written to a WAV file that must hold the same tone.
#include <QtTest>
#include <cmath>
#include <vector>

#include "SessionFixture.h"
#include "TalkSession.h"

namespace {

const char* const kFleet = "[fleet]\n[device.Phone]\ntype=ipc\ntalk=1\naudio=0\nmain=160x120\nsub=96x64\n";
constexpr int kRate = 8000;
constexpr double kToneHz = 440.0;

void PutLe(QByteArray* b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b->append(char((v >> (8 * i)) & 0xFF));
}

// A mono 16-bit WAV file of a tone.
QByteArray ToneWav(double seconds)
{
    QByteArray pcm;
    const int n = int(seconds * kRate);
    for (int i = 0; i < n; ++i)
        PutLe(&pcm, uint16_t(int16_t(std::lround(8000 * std::sin(2 * M_PI * kToneHz * i / kRate)))), 2);
    QByteArray wav("RIFF");
    PutLe(&wav, uint32_t(36 + pcm.size()), 4);
    wav += "WAVEfmt ";
    PutLe(&wav, 16, 4);
    PutLe(&wav, 1, 2);
    PutLe(&wav, 1, 2);
    PutLe(&wav, kRate, 4);
    PutLe(&wav, kRate * 2, 4);
    PutLe(&wav, 2, 2);
    PutLe(&wav, 16, 2);
    wav += "data";
    PutLe(&wav, uint32_t(pcm.size()), 4);
    return wav + pcm;
}

// The 16-bit samples of a PCM WAV file (empty when it is not one).
std::vector<int16_t> ReadWav(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    std::vector<int16_t> out;
    for (int at = 12; at + 8 <= b.size();) {
        const uint32_t size = uint8_t(b[at + 4]) | uint8_t(b[at + 5]) << 8 | uint8_t(b[at + 6]) << 16 |
                              uint32_t(uint8_t(b[at + 7])) << 24;
        if (b.mid(at, 4) == "data") {
            const int n = int(qMin<qint64>(size, b.size() - at - 8) / 2);
            for (int i = 0; i < n; ++i)
                out.push_back(int16_t(uint8_t(b[at + 8 + 2 * i]) | uint8_t(b[at + 9 + 2 * i]) << 8));
            break;
        }
        at += 8 + int(size);
    }
    return out;
}

// The frequency of the loud part of a recording, from its zero crossings; 0 when nothing is loud.
double ToneFrequency(const std::vector<int16_t>& s)
{
    size_t first = s.size(), last = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > 2000) {
            first = qMin(first, i);
            last = i;
        }
    if (first >= last || last - first < size_t(kRate / 4))
        return 0;
    int crossings = 0;
    for (size_t i = first + 1; i <= last; ++i)
        crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings / 2.0 / (double(last - first) / kRate);
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QTest::qWait(20);
    return done();
}

int NoCapture(char*, int, void*)
{
    return 0;
}

} // namespace

class TestTalkSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(qgetenv("ZORVIK_AUDIO"), QByteArray("wav"));
        QVERIFY(m_dir.isValid());
        const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
        QFile f(tone);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ToneWav(30));
        f.close();
        qputenv("ZORVIK_AUDIO_IN_WAV", tone.toUtf8());
        QVERIFY2(m_fx.Start(QString::fromLatin1(kFleet), QStringLiteral("Phone"), "Phone"),
                 qPrintable(m_fx.error));
        TALK_AUDIO_ABILITY ability{};
        const TALK_AUDIO_FORMAT formats[] = {
            {2, 16, kRate, 0}, {4, 16, kRate, 0}, {1, 16, kRate, 0}, {0, 8, kRate, 0}};
        ability.nCount = 4;
        std::copy(std::begin(formats), std::end(formats), ability.formats);
        QCOMPARE(m_fx.data->SetDeviceTalkAbility(m_fx.deviceId, ability), 0);
    }

    // The microphone's tone goes out encoded, comes back from devsim to the talk port, and the port
    // plays the same tone.
    void toneMakesTheRoundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("toneKept");
        QTest::newRow("A-law") << 2 << 99 << true;
        QTest::newRow("mu-law") << 4 << 99 << true;
        QTest::newRow("raw 16-bit") << 1 << 99 << true;
        QTest::newRow("raw 8-bit") << 0 << 100 << false;
    }
    void toneMakesTheRoundTrip()
    {
        QFETCH(int, format);
        QFETCH(int, port);
        QFETCH(bool, toneKept);
        QTemporaryDir out;
        qputenv("ZORVIK_AUDIO_OUT_DIR", out.path().toUtf8());
        {
            TalkSession talk(&m_fx.pool, &m_fx.registry);
            talk.SetDeviceId(m_fx.deviceId);
            talk.SetAudioFormat(format);
            QVERIFY(talk.Start());
            QVERIFY(talk.TalkHandle() != 0);
            QCOMPARE(talk.PlaybackPort(), port);
            // About a second of audio each way.
            const int blocks = 2 * kRate / TalkSession::BlockBytes(format);
            QVERIFY(WaitFor(
                [&] { return talk.DeviceAudioCount() >= blocks && talk.SentFrameCount() >= blocks; }, 20000));
            QVERIFY(talk.Stop());
            QCOMPARE(talk.TalkHandle(), 0);
            const int echoed = talk.DeviceAudioCount();
            QVERIFY(talk.Stop()); // twice is harmless
            QCOMPARE(talk.DeviceAudioCount(), echoed);
        }
        const QString played = out.filePath(QStringLiteral("port%1.wav").arg(port));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(played), 5000);
        const std::vector<int16_t> samples = ReadWav(played);
        QVERIFY2(samples.size() > size_t(kRate / 2), qPrintable(QString::number(samples.size())));
        if (toneKept) {
            const double hz = ToneFrequency(samples);
            QVERIFY2(std::abs(hz - kToneHz) < 15, qPrintable(QString::number(hz)));
        }
    }

    // Refusals open nothing: the capture and the talk port stay free for others.
    void refusedStartsOpenNothing()
    {
        m_fx.data->SetDeviceLoginState(m_fx.deviceId, 3);
        {
            TalkSession talk(&m_fx.pool, &m_fx.registry);
            talk.SetDeviceId(m_fx.deviceId);
            QVERIFY(!talk.Start());
        }
        m_fx.data->SetDeviceLoginState(m_fx.deviceId, 2);
        {
            TalkSession unknown(&m_fx.pool, &m_fx.registry);
            unknown.SetDeviceId(m_fx.deviceId + 100);
            QVERIFY(!unknown.Start());
            QVERIFY(unknown.Stop());
        }
        QVERIFY(m_fx.pool.OpenAudioCapture(&NoCapture, 16, kRate, 320, 0, nullptr, 0));
        QVERIFY(m_fx.pool.CloseAudioCapture(0));
        QVERIFY(m_fx.pool.OpenTalkPlayback(99, 0));
        QVERIFY(m_fx.pool.CloseTalkPlayback(99, 0));
        // A device that refuses the talk: the capture and the port opened before are closed again.
        QCOMPARE(m_fx.sim.control(QStringLiteral("fail Phone talk -11200")), QStringLiteral("OK"));
        {
            TalkSession talk(&m_fx.pool, &m_fx.registry);
            talk.SetDeviceId(m_fx.deviceId);
            QVERIFY(!talk.Start());
        }
        QVERIFY(m_fx.pool.OpenAudioCapture(&NoCapture, 16, kRate, 320, 0, nullptr, 0));
        QVERIFY(m_fx.pool.CloseAudioCapture(0));
    }

    // Stop uses what Start copied: with the device deleted meanwhile, the capture, the talk port and
    // the talk still close.
    void stopAfterTheDeviceWasDeleted()
    {
        QTemporaryDir out;
        qputenv("ZORVIK_AUDIO_OUT_DIR", out.path().toUtf8());
        TalkSession talk(&m_fx.pool, &m_fx.registry);
        talk.SetDeviceId(m_fx.deviceId);
        QVERIFY(talk.Start());
        QVERIFY(WaitFor([&] { return talk.DeviceAudioCount() >= 3; }, 20000));
        m_fx.data->DeleteDevice(m_fx.deviceId);
        QVERIFY(talk.Stop());
        const int sent = talk.SentFrameCount();
        const int echoed = talk.DeviceAudioCount();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out.filePath(QStringLiteral("port99.wav"))), 5000);
        QVERIFY(m_fx.pool.OpenAudioCapture(&NoCapture, 16, kRate, 320, 0, nullptr, 0));
        QVERIFY(m_fx.pool.CloseAudioCapture(0));
        QCOMPARE(talk.SentFrameCount(), sent);
        QCOMPARE(talk.DeviceAudioCount(), echoed);
    }

private:
    QTemporaryDir m_dir;
    SessionFixture m_fx;
};

QTEST_MAIN(TestTalkSession)
#include "tst_talksession.moc"
