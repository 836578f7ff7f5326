// Playback streams: pictures paced by their time stamps on a manual clock, pause, speed, the time of
// the picture shown, and flushing.

#include "DisplayProbe.h"
#include "PlayApi.h"
#include "PlayClock.h"
#include "TestMedia.h"

#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

using namespace testmedia;

namespace {

constexpr int kPort = 75;
constexpr int kIntervalMs = 250; // 4 pictures a second: the shown second changes every 4 pictures

playapi::ManualClock g_clock;

int64_t localMs(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return int64_t(mktime(&t)) * 1000;
}

QList<int> pictureTime(int port)
{
    char buf[24] = {};
    int returned = 0;
    if (!PlayApi_QueryInfo(port, PLAYAPI_INFO_PICTURE_TIME, buf, sizeof buf, &returned) || returned != 24)
        return {};
    QList<int> out;
    for (int i = 0; i < 6; ++i) {
        int32_t v;
        memcpy(&v, buf + 4 * i, 4);
        out << v;
    }
    return out;
}

void advance(int intervals)
{
    g_clock.advanceMs(intervals * kIntervalMs);
}

// Moves the clock picture by picture, each time until the picture is shown: one jump far beyond a
// picture would count as a stall, which the port answers by taking the pace anew.
bool advanceShowing(DisplayProbe& probe, int pictures)
{
    for (int i = 0; i < pictures; ++i) {
        const size_t n = probe.count();
        advance(1);
        if (!probe.waitForCount(n + 1))
            return false;
    }
    return true;
}

// Nothing more is shown while the clock stands still (real time passes).
bool staysAt(DisplayProbe& probe, size_t n)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    return probe.count() == n;
}

} // namespace

class TestPlayApiPlayback : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void picturesFollowTheirTimeStamps();
    void queryInfoAdvancesWithThePicture();
    void pauseStopsThePace();
    void pauseWaitsForThePictureInTheCallback();
    void speedChangesThePace();
    void speedStaysBetweenAnEighthAndEight();
    void flushDropsWhatWasBuffered();

private:
    bool openPlayback();
    void feedAll(const std::vector<uint8_t>& bytes);

    EncodedVideo m_video;
    std::vector<uint8_t> m_stream;
    int64_t m_t0 = 0;
    DisplayProbe m_probe;
};

void TestPlayApiPlayback::initTestCase()
{
    playapi::setClock(&g_clock);
    std::string error;
    QVERIFY2(encodePattern(AV_CODEC_ID_H264, 176, 144, 40, 8, m_video, &error), error.c_str());
    m_t0 = localMs(2024, 3, 5, 8, 9, 10);
    m_stream = frameStream(m_video, uint64_t(m_t0), kIntervalMs);
}

void TestPlayApiPlayback::cleanupTestCase()
{
    playapi::setClock(nullptr);
}

void TestPlayApiPlayback::init()
{
    m_probe.clear();
}

void TestPlayApiPlayback::cleanup()
{
    PlayApi_StopPlay(kPort);
    PlayApi_CloseStream(kPort);
}

bool TestPlayApiPlayback::openPlayback()
{
    return PlayApi_OpenStreamEx(kPort, 7680000, PLAYAPI_STREAM_PLAYBACK, &DisplayProbe::callback,
                                PLAYAPI_PICTURE_I420, &m_probe) &&
           PlayApi_StartPlay(kPort, nullptr);
}

void TestPlayApiPlayback::feedAll(const std::vector<uint8_t>& bytes)
{
    QVERIFY(PlayApi_InputData(kPort, bytes.data(), int(bytes.size()), 0));
}

void TestPlayApiPlayback::picturesFollowTheirTimeStamps()
{
    QVERIFY(openPlayback());
    feedAll(m_stream);
    QVERIFY(m_probe.waitForCount(1)); // the first picture anchors the pace and is shown at once
    QVERIFY(staysAt(m_probe, 1));
    g_clock.advanceMs(kIntervalMs - 1);
    QVERIFY(staysAt(m_probe, 1));
    g_clock.advanceMs(1);
    QVERIFY(m_probe.waitForCount(2));
    QVERIFY(staysAt(m_probe, 2));
    QVERIFY(advanceShowing(m_probe, 3));
    QVERIFY(m_probe.waitForCount(5));
    QVERIFY(staysAt(m_probe, 5));
    const auto pics = m_probe.pictures();
    for (int i = 0; i < 5; ++i)
        QCOMPARE(pics[size_t(i)].reading.index, i);
}

void TestPlayApiPlayback::queryInfoAdvancesWithThePicture()
{
    QVERIFY(pictureTime(kPort).isEmpty()); // closed
    QVERIFY(openPlayback());
    QVERIFY(pictureTime(kPort).isEmpty()); // nothing shown yet
    feedAll(m_stream);
    QVERIFY(m_probe.waitForCount(1));
    QCOMPARE(pictureTime(kPort), QList<int>({2024, 3, 5, 8, 9, 10}));
    QVERIFY(advanceShowing(m_probe, 3));
    QVERIFY(m_probe.waitForCount(4));
    QCOMPARE(pictureTime(kPort), QList<int>({2024, 3, 5, 8, 9, 10})); // picture 3 is at 10.75 s
    g_clock.advanceMs(kIntervalMs);
    QVERIFY(m_probe.waitForCount(5));
    QCOMPARE(pictureTime(kPort), QList<int>({2024, 3, 5, 8, 9, 11}));
    QVERIFY(advanceShowing(m_probe, 4));
    QVERIFY(m_probe.waitForCount(9));
    QCOMPARE(pictureTime(kPort), QList<int>({2024, 3, 5, 8, 9, 12}));

    char small[23];
    int returned = 0;
    QVERIFY(!PlayApi_QueryInfo(kPort, PLAYAPI_INFO_PICTURE_TIME, small, sizeof small, &returned));
    char buf[24];
    QVERIFY(!PlayApi_QueryInfo(kPort, 99, buf, sizeof buf, &returned)); // no such kind
}

void TestPlayApiPlayback::pauseStopsThePace()
{
    QVERIFY(openPlayback());
    feedAll(m_stream);
    QVERIFY(m_probe.waitForCount(1));
    g_clock.advanceMs(kIntervalMs);
    QVERIFY(m_probe.waitForCount(2));
    QVERIFY(PlayApi_PlayPause(kPort, true));
    advance(10);
    QVERIFY(staysAt(m_probe, 2));
    QVERIFY(PlayApi_PlayPause(kPort, false));
    // Resuming continues from the picture shown, one interval later: no burst for the paused time.
    QVERIFY(staysAt(m_probe, 2));
    g_clock.advanceMs(kIntervalMs);
    QVERIFY(m_probe.waitForCount(3));
    QVERIFY(staysAt(m_probe, 3));
    QCOMPARE(m_probe.last().reading.index, 2);

    // Single steps while paused show one picture each, whatever the clock does.
    QVERIFY(PlayApi_PlayPause(kPort, true));
    QVERIFY(PlayApi_PlayOneByOneForhead(kPort));
    QVERIFY(m_probe.waitForCount(4));
    QVERIFY(PlayApi_PlayOneByOneForhead(kPort));
    QVERIFY(m_probe.waitForCount(5));
    QVERIFY(staysAt(m_probe, 5));
    QCOMPARE(m_probe.last().reading.index, 4);
    QVERIFY(!PlayApi_PlayOneByOneBack(kPort)); // streams cannot step back
}

// A picture already inside the display callback when the pause comes is handed over before the pause
// returns: after it, nothing reaches the callback, so a window counts as paused from there on.
void TestPlayApiPlayback::pauseWaitsForThePictureInTheCallback()
{
    std::atomic<bool> entered{false}, pauseReturned{false}, returnedMeanwhile{false};
    m_probe.inside = [&](const ShownPicture&) {
        if (m_probe.count() != 2)
            return;
        entered = true;
        // Held until the pause returns, or long enough for a pause that does not wait to return.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (!pauseReturned && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        returnedMeanwhile = pauseReturned.load();
    };
    const auto noProbeHook = qScopeGuard([this] {
        PlayApi_StopPlay(kPort); // no callback runs after it
        m_probe.inside = nullptr;
    });
    QVERIFY(openPlayback());
    feedAll(m_stream);
    QVERIFY(m_probe.waitForCount(1));
    g_clock.advanceMs(kIntervalMs);
    QVERIFY(QTest::qWaitFor([&] { return entered.load(); }, 10000));
    QVERIFY(PlayApi_PlayPause(kPort, true));
    pauseReturned = true;
    QVERIFY(!m_probe.inCallback());
    QVERIFY(!returnedMeanwhile);
    advance(10);
    QVERIFY(staysAt(m_probe, 2));
}

void TestPlayApiPlayback::speedChangesThePace()
{
    QVERIFY(openPlayback());
    feedAll(m_stream);
    QVERIFY(m_probe.waitForCount(1));
    QVERIFY(PlayApi_PlayFast(kPort)); // 2x
    g_clock.advanceMs(kIntervalMs);
    QVERIFY(m_probe.waitForCount(3));
    QVERIFY(staysAt(m_probe, 3));
    QVERIFY(PlayApi_PlayFast(kPort)); // 4x
    g_clock.advanceMs(kIntervalMs);
    QVERIFY(m_probe.waitForCount(7));
    QVERIFY(staysAt(m_probe, 7));
    QVERIFY(PlayApi_PlaySlow(kPort));
    QVERIFY(PlayApi_PlaySlow(kPort));
    QVERIFY(PlayApi_PlaySlow(kPort)); // 1/2
    g_clock.advanceMs(kIntervalMs);
    QVERIFY(staysAt(m_probe, 7));
    g_clock.advanceMs(kIntervalMs);
    QVERIFY(m_probe.waitForCount(8));
    QVERIFY(staysAt(m_probe, 8));
}

void TestPlayApiPlayback::speedStaysBetweenAnEighthAndEight()
{
    QVERIFY(!PlayApi_PlayFast(kPort)); // closed
    QVERIFY(openPlayback());
    for (int i = 0; i < 3; ++i)
        QVERIFY(PlayApi_PlayFast(kPort));
    QVERIFY(!PlayApi_PlayFast(kPort));
    for (int i = 0; i < 6; ++i)
        QVERIFY(PlayApi_PlaySlow(kPort));
    QVERIFY(!PlayApi_PlaySlow(kPort));
    PlayApi_CloseStream(kPort);

    DisplayProbe live;
    PortGuard guardLive{kPort};
    QVERIFY(PlayApi_OpenStreamEx(kPort, 7680000, PLAYAPI_STREAM_LIVE, &DisplayProbe::callback,
                                 PLAYAPI_PICTURE_I420, &live));
    QVERIFY(!PlayApi_PlayFast(kPort)); // live streams have no speed
    QVERIFY(PlayApi_SetStreamOpenMode(kPort, PLAYAPI_STREAM_PLAYBACK));
    QVERIFY(PlayApi_PlayFast(kPort));
    QVERIFY(!PlayApi_SetStreamOpenMode(kPort, 7));
}

void TestPlayApiPlayback::flushDropsWhatWasBuffered()
{
    QVERIFY(openPlayback());
    feedAll(m_stream);
    QVERIFY(m_probe.waitForCount(1));
    QVERIFY(PlayApi_GetSourceBufferRemain(kPort) > 0 ||
            PlayApi_GetBufferValue(kPort, PLAYAPI_BUF_VIDEO_RENDER) > 0);
    QVERIFY(PlayApi_SetPlayPos(kPort, -1.0f));
    QTRY_COMPARE(PlayApi_GetSourceBufferRemain(kPort), 0);
    QTRY_COMPARE(PlayApi_GetBufferValue(kPort, PLAYAPI_BUF_VIDEO_RENDER), 0);
    QVERIFY(!PlayApi_SetPlayPos(kPort, 0.5f)); // streams have no position

    // After the flush the stream goes on elsewhere (a seek of the device): only the new pictures show,
    // at once, from the new key frame.
    EncodedVideo later;
    std::string error;
    QVERIFY(encodePattern(AV_CODEC_ID_H264, 176, 144, 4, 4, later, &error, 500));
    feedAll(frameStream(later, uint64_t(m_t0) + 3'600'000, kIntervalMs));
    QVERIFY(m_probe.waitForCount(2));
    QCOMPARE(m_probe.last().reading.index, 500);
    QCOMPARE(pictureTime(kPort), QList<int>({2024, 3, 5, 9, 9, 10}));

    // The render buffer and the stream buffer reset the same way.
    QVERIFY(PlayApi_ResetBuffer(kPort, PLAYAPI_BUF_VIDEO_RENDER));
    QVERIFY(PlayApi_ResetBuffer(kPort, PLAYAPI_BUF_VIDEO_SOURCE));
    QVERIFY(!PlayApi_ResetBuffer(kPort, 9));
    QCOMPARE(PlayApi_GetBufferValue(kPort, 9), -1);
}

QTEST_GUILESS_MAIN(TestPlayApiPlayback)
#include "tst_playapi_playback.moc"
