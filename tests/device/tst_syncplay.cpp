// Synchronous playback: the clock that the windows of one play share (SyncPlayClock), alone on a time
// the test moves, and pacing real decoder ports (the decoder library linked in), whose pictures carry
// their index in the picture (testmedia's pattern), so a window's play position is read from what it
// shows.

#include "DisplayProbe.h"
#include "PlayApi.h"
#include "SyncPlayClock.h"
#include "TestMedia.h"

#include <QtTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

using namespace testmedia;

namespace {

constexpr int kIntervalMs = 40; // 25 pictures a second
constexpr int kFirstPort = 75;  // the playback windows' ports
constexpr int64_t kT0Ms = 1'700'000'000'000;

class TestTime : public ISyncTime {
public:
    int64_t NowUs() const override { return m_now.load(); }
    void AdvanceMs(int64_t ms) { m_now += ms * 1000; }

private:
    std::atomic<int64_t> m_now{5'000'000};
};

int64_t SteadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Ports of the decoder library paced by one clock: each shows into a probe that notes when it showed
// which picture.
class Windows {
public:
    struct Shown {
        int64_t steadyUs;
        int index;
    };

    Windows(int count, SyncPlayClock* clock) : m_probes(size_t(count)), m_shown(size_t(count))
    {
        const PlayApi_SyncClock hook = clock->DecoderClock();
        for (int i = 0; i < count; ++i) {
            const int port = kFirstPort + i;
            m_probes[size_t(i)].inside = [this, i](const ShownPicture& p) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_shown[size_t(i)].push_back(Shown{SteadyUs(), p.reading.index});
            };
            m_ok = m_ok && PlayApi_SetSyncClock(port, &hook) &&
                   PlayApi_OpenStreamEx(port, 7680000, PLAYAPI_STREAM_PLAYBACK, &DisplayProbe::callback,
                                        PLAYAPI_PICTURE_I420, &m_probes[size_t(i)]) &&
                   PlayApi_StartPlay(port, nullptr);
        }
    }
    ~Windows()
    {
        for (size_t i = 0; i < m_probes.size(); ++i) {
            const int port = kFirstPort + int(i);
            PlayApi_StopPlay(port);
            PlayApi_CloseStream(port);
            PlayApi_SetSyncClock(port, nullptr);
        }
    }
    bool ok() const { return m_ok; }
    int count() const { return int(m_probes.size()); }
    static int Port(int window) { return kFirstPort + window; }

    bool Input(int window, const std::vector<uint8_t>& bytes)
    {
        return PlayApi_InputData(Port(window), bytes.data(), int(bytes.size()), 0);
    }
    // The index of the last picture each window showed (-1 before any).
    std::vector<int> Last()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> out;
        for (const auto& s : m_shown)
            out.push_back(s.empty() ? -1 : s.back().index);
        return out;
    }
    std::vector<std::vector<Shown>> All()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_shown;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& s : m_shown)
            s.clear();
    }
    // Waits (bounded) until every window shows a picture that passes the test.
    template <class Pred> bool WaitAll(Pred pred, int ms = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            const std::vector<int> last = Last();
            if (std::all_of(last.begin(), last.end(), pred))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

private:
    std::vector<DisplayProbe> m_probes;
    std::mutex m_mutex;
    std::vector<std::vector<Shown>> m_shown;
    bool m_ok = true;
};

// Nothing more is shown while the clock stands still (real time passes meanwhile: longer than a
// port waits before it asks its clock again).
bool StaysAt(Windows& w, const std::vector<int>& at)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(8 * PLAYAPI_SYNC_RECHECK_MS));
    return w.Last() == at;
}

} // namespace

class TestSyncPlay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void clockStartsWhenEveryMemberHasItsFirstPicture();
    void clockPausesAndChangesSpeedForAll();
    void clockStepsOverAGapOfOneMember();
    void nineWindowsStartedApartShowTheSameMomentFromTheirFirstPictures();
    void pauseSpeedAndSeekKeepTheWindowsTogether();

private:
    EncodedVideo m_video;
};

void TestSyncPlay::initTestCase()
{
    std::string error;
    QVERIFY2(encodePattern(AV_CODEC_ID_H264, 160, 96, 60, 10, m_video, &error), error.c_str());
}

// The rule alone, on the test's time.
void TestSyncPlay::clockStartsWhenEveryMemberHasItsFirstPicture()
{
    struct Case {
        const char* name;
        bool thirdComes; // the third member's device answers
        int64_t expectHeldAfterMs;
    };
    const Case cases[] = {{"all three come", true, 0},
                          {"one never comes", false, SyncPlayClock::kFirstPictureWaitMs}};
    for (const Case& c : cases) {
        TestTime time;
        SyncPlayClock clock(&time);
        QVERIFY2(clock.DueInUs(1, kT0Ms, true) > 0, c.name); // no members yet: held
        clock.SetMembers({1, 2, 3});
        QVERIFY2(clock.DueInUs(1, kT0Ms + 80, true) > 0, c.name);
        time.AdvanceMs(300);
        QVERIFY2(clock.DueInUs(2, kT0Ms, true) > 0, c.name);
        QVERIFY2(!clock.Running(), c.name);
        if (c.thirdComes) {
            time.AdvanceMs(200);
            // The earliest first picture is due now, the others at their distance from it.
            QCOMPARE(clock.DueInUs(3, kT0Ms + 40, true), int64_t(40'000));
            QVERIFY2(clock.Running(), c.name);
            QCOMPARE(clock.DueInUs(2, kT0Ms, false), int64_t(0));
            QCOMPARE(clock.DueInUs(1, kT0Ms + 80, false), int64_t(80'000));
        } else {
            time.AdvanceMs(SyncPlayClock::kFirstPictureWaitMs - 301);
            QVERIFY2(clock.DueInUs(1, kT0Ms + 80, false) > 0 && !clock.Running(), c.name);
            time.AdvanceMs(1);
            QCOMPARE(clock.DueInUs(1, kT0Ms + 80, false), int64_t(80'000));
            QVERIFY2(clock.Running(), c.name);
            // The late member joins the running clock: a late picture is due at once.
            time.AdvanceMs(1000);
            QVERIFY2(clock.DueInUs(3, kT0Ms + 40, true) < 0, c.name);
        }
        QCOMPARE(clock.DueInUs(9, kT0Ms, true), int64_t(0)); // no member: never held
        // A seek waits again for every member's first picture at the new time.
        clock.Restart();
        QVERIFY2(clock.DueInUs(1, kT0Ms + 5000, false) > 0, c.name); // the old play's picture
        clock.RemoveMember(3);
        QVERIFY2(clock.DueInUs(1, kT0Ms + 60000, true) > 0, c.name);
        QCOMPARE(clock.DueInUs(2, kT0Ms + 60040, true), int64_t(40'000));
        QCOMPARE(clock.PositionMs(), int64_t(kT0Ms + 60000));
    }
}

void TestSyncPlay::clockPausesAndChangesSpeedForAll()
{
    TestTime time;
    SyncPlayClock clock(&time);
    clock.SetMembers({1, 2});
    clock.DueInUs(1, kT0Ms, true);
    clock.DueInUs(2, kT0Ms, true);
    QVERIFY(clock.Running());
    time.AdvanceMs(1000);
    QCOMPARE(clock.PositionMs(), int64_t(kT0Ms + 1000));
    clock.SetPaused(true);
    time.AdvanceMs(5000);
    QCOMPARE(clock.PositionMs(), int64_t(kT0Ms + 1000));
    QCOMPARE(clock.DueInUs(2, kT0Ms + 1000, false), SyncPlayClock::kHoldUs);
    clock.SetPaused(false);
    QCOMPARE(clock.DueInUs(2, kT0Ms + 1040, false), int64_t(40'000));
    clock.SetSpeed(4096);
    QCOMPARE(clock.DueInUs(1, kT0Ms + 1040, false), int64_t(10'000));
    time.AdvanceMs(250);
    QCOMPARE(clock.PositionMs(), int64_t(kT0Ms + 2000));
    clock.SetSpeed(3000); // no speed of the windows: ignored
    clock.SetSpeed(512);
    QCOMPARE(clock.DueInUs(1, kT0Ms + 2040, false), int64_t(80'000));
}

void TestSyncPlay::clockStepsOverAGapOfOneMember()
{
    TestTime time;
    SyncPlayClock clock(&time);
    clock.SetMembers({1, 2});
    clock.DueInUs(1, kT0Ms, true);
    clock.DueInUs(2, kT0Ms, true);
    time.AdvanceMs(1000);
    // Member 2's recording jumps a minute: shown at once, then in step that far ahead.
    QCOMPARE(clock.DueInUs(2, kT0Ms + 61000, false), int64_t(0));
    QCOMPARE(clock.DueInUs(2, kT0Ms + 61040, false), int64_t(40'000));
    QCOMPARE(clock.DueInUs(1, kT0Ms + 1040, false), int64_t(40'000));
    clock.SetPaused(true);
    QCOMPARE(clock.DueInUs(2, kT0Ms + 61040, false), SyncPlayClock::kHoldUs);
}

// Nine ports whose streams arrive 80 ms apart (as nine devices answer a play one after the other):
// when the last shows its first picture, every one shows the same picture, and they stay together.
void TestSyncPlay::nineWindowsStartedApartShowTheSameMomentFromTheirFirstPictures()
{
    constexpr int kWindows = 9;
    constexpr int kApartMs = 80;
    // Generous for a loaded machine; before the windows shared a clock, the first window was
    // (kWindows - 1) * kApartMs = 640 ms ahead when the last began.
    constexpr int kBoundMs = 200;
    SyncPlayClock clock;
    std::vector<int> ports;
    for (int i = 0; i < kWindows; ++i)
        ports.push_back(Windows::Port(i));
    clock.SetMembers(ports);
    Windows w(kWindows, &clock);
    QVERIFY(w.ok());
    const std::vector<uint8_t> stream = frameStream(m_video, kT0Ms, kIntervalMs);
    for (int i = 0; i < kWindows; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(kApartMs));
        QVERIFY(w.Input(i, stream));
    }
    QVERIFY(w.WaitAll([](int index) { return index >= 20; }));

    // The play position of each window when the last showed its first picture, and at each later
    // picture of the last window.
    const auto all = w.All();
    int64_t lastStartUs = 0;
    for (const auto& shown : all)
        lastStartUs = std::max(lastStartUs, shown.front().steadyUs);
    const auto positionAt = [](const std::vector<Windows::Shown>& shown, int64_t us) {
        int index = -1;
        for (const auto& s : shown) {
            if (s.steadyUs <= us)
                index = s.index;
        }
        return index;
    };
    std::vector<int> at;
    for (const auto& shown : all)
        at.push_back(positionAt(shown, lastStartUs));
    const auto [low, high] = std::minmax_element(at.begin(), at.end());
    QVERIFY2(*low >= 0, "a window showed nothing when the last began");
    QVERIFY2(
        (*high - *low) * kIntervalMs <= kBoundMs,
        qPrintable(
            QStringLiteral("positions at the last window's first picture: %1 .. %2").arg(*low).arg(*high)));
    QCOMPARE(*low, 0);
}

// The shared clock moved by the test: every window shows the same picture after each step, none
// moves while paused, twice the speed moves all two pictures a step, and a seek starts them together
// at the new time.
void TestSyncPlay::pauseSpeedAndSeekKeepTheWindowsTogether()
{
    constexpr int kWindows = 3;
    TestTime time;
    SyncPlayClock clock(&time);
    clock.SetMembers({Windows::Port(0), Windows::Port(1), Windows::Port(2)});
    Windows w(kWindows, &clock);
    QVERIFY(w.ok());
    const std::vector<uint8_t> stream = frameStream(m_video, kT0Ms, kIntervalMs);
    for (int i = 0; i < kWindows; ++i)
        QVERIFY(w.Input(i, stream));
    const auto together = [&](int index) { return w.WaitAll([index](int shown) { return shown == index; }); };
    QVERIFY(together(0));
    QVERIFY(StaysAt(w, {0, 0, 0}));
    for (int k = 1; k <= 3; ++k) {
        time.AdvanceMs(kIntervalMs);
        QVERIFY2(together(k), qPrintable(QString::number(k)));
    }
    clock.SetPaused(true);
    time.AdvanceMs(10 * kIntervalMs);
    QVERIFY(StaysAt(w, {3, 3, 3}));
    clock.SetPaused(false);
    time.AdvanceMs(kIntervalMs);
    QVERIFY(together(4));
    clock.SetSpeed(2 * SyncPlayClock::kNormalSpeed);
    time.AdvanceMs(kIntervalMs);
    QVERIFY(together(6));
    clock.SetSpeed(SyncPlayClock::kNormalSpeed);

    // A seek: the clock waits again, each port is flushed and gets the recording from the new time,
    // one after the other; they start together from it.
    clock.Restart();
    const int64_t seekMs = kT0Ms + 600'000;
    const std::vector<uint8_t> later = frameStream(m_video, seekMs, kIntervalMs);
    for (int i = 0; i < kWindows; ++i) {
        QVERIFY(PlayApi_ResetSourceBuffer(Windows::Port(i)));
        QVERIFY(w.Input(i, later));
        if (i == 0) { // the first window waits for the others, however long they take
            time.AdvanceMs(500);
            QVERIFY(StaysAt(w, {6, 6, 6}));
        }
    }
    QVERIFY(together(0));
    QCOMPARE(clock.PositionMs(), seekMs);
    time.AdvanceMs(kIntervalMs);
    QVERIFY(together(1));
}

QTEST_GUILESS_MAIN(TestSyncPlay)
#include "tst_syncplay.moc"
