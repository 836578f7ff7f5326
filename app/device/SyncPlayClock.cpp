/*
 * Implements the shared playback clock as an anchor pair, media time m_anchorMs shown at steady
 * time m_anchorUs, plus a speed; PositionLocked extrapolates the current position from these.
 * SetPaused and SetSpeed re-anchor at the current position before they change state, so the
 * position never jumps. While the clock is stopped, DueInUs records each member's first picture
 * and lets StartIfReadyLocked set the anchor. Once it runs, DueInUs turns a picture's media time
 * into a wait in microseconds. Every field is read and written under m_mutex.
 */
#include "SyncPlayClock.h"

#include <algorithm>
#include <chrono>

namespace {

class SteadyTime final : public ISyncTime {
public:
    int64_t NowUs() const override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

const ISyncTime& Steady()
{
    // A function-local static, built on first use, so it exists whenever a clock with no time
    // source is constructed.
    static const SteadyTime time;
    return time;
}

bool ValidSpeed(int speed)
{
    // Accepts only the powers of two from 128 to 8192 (128, 256, ... 8192); a value such as 1000
    // or 1536 is refused.
    for (int s = 128; s <= 8192; s *= 2) {
        if (s == speed)
            return true;
    }
    return false;
}

} // namespace

SyncPlayClock::SyncPlayClock(const ISyncTime* time) : m_time(time ? time : &Steady()) {}

void SyncPlayClock::SetMembers(const std::vector<int>& ports)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_members.clear();
    for (int port : ports)
        m_members.push_back(Member{port, false, 0, 0});
    // Until this is set, DueInUs holds every picture.
    m_membersSet = true;
}

void SyncPlayClock::RemoveMember(int port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A removed member no longer counts in StartIfReadyLocked's every-member test. If it was the
    // last member without a picture, the next DueInUs can start the clock.
    m_members.erase(std::remove_if(m_members.begin(), m_members.end(),
                                   [port](const Member& m) { return m.port == port; }),
                    m_members.end());
}

void SyncPlayClock::Restart()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    // -1 means no first picture has come yet, so the wait of kFirstPictureWaitMs starts again from
    // the next first picture.
    m_waitSinceUs = -1;
    for (Member& m : m_members) {
        m.hasFirst = false;
        m.aheadMs = 0;
    }
}

void SyncPlayClock::SetPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (paused == m_paused)
        return;
    if (m_running) {
        const int64_t now = m_time->NowUs();
        // Re-anchors at the current position. Pausing freezes m_anchorMs there; resuming continues
        // from that value with m_anchorUs at the resume instant.
        m_anchorMs = PositionLocked(now);
        m_anchorUs = now;
    }
    m_paused = paused;
}

void SyncPlayClock::SetSpeed(int speed)
{
    if (!ValidSpeed(speed))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running) {
        const int64_t now = m_time->NowUs();
        m_anchorMs = PositionLocked(now);
        m_anchorUs = now;
    }
    m_speed = speed;
}

int64_t SyncPlayClock::PositionLocked(int64_t nowUs) const
{
    if (!m_running)
        return -1;
    if (m_paused)
        return m_anchorMs;
    // Example: anchor 10000 ms and 2000000 us of steady time at speed 2048 give 10000 +
    // 2000000*2048/1024/1000 = 14000 ms. Multiplying before dividing keeps precision below one
    // millisecond.
    return m_anchorMs + (nowUs - m_anchorUs) * m_speed / kNormalSpeed / 1000;
}

SyncPlayClock::Member* SyncPlayClock::FindLocked(int port)
{
    for (Member& m : m_members) {
        if (m.port == port)
            return &m;
    }
    return nullptr;
}

void SyncPlayClock::StartIfReadyLocked(int64_t nowUs)
{
    if (m_waitSinceUs < 0)
        return;
    const bool all =
        std::all_of(m_members.begin(), m_members.end(), [](const Member& m) { return m.hasFirst; });
    // Waits until every member has a first picture, or until kFirstPictureWaitMs has passed since
    // the first one came.
    if (!all && nowUs - m_waitSinceUs < kFirstPictureWaitMs * 1000)
        return;
    bool any = false;
    for (const Member& m : m_members) {
        // Anchors at the earliest first picture among the members still present. With firsts at
        // 5000 and 4200 ms the clock starts at 4200, so at normal speed the 5000 ms picture is due
        // 0.8 s later.
        if (m.hasFirst && (!any || m.firstMs < m_anchorMs)) {
            m_anchorMs = m.firstMs;
            any = true;
        }
    }
    if (!any) // every member that had a picture was removed: wait for the next
        return;
    m_anchorUs = nowUs;
    m_running = true;
}

int64_t SyncPlayClock::DueInUs(int port, int64_t timeMs, bool first)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_membersSet)
        return kHoldUs;
    Member* member = FindLocked(port);
    if (!member)
        return 0;
    const int64_t now = m_time->NowUs();
    if (!m_running) {
        // Only a port's first picture is recorded; its later pictures are simply held while the
        // clock waits.
        if (first && !member->hasFirst) {
            member->hasFirst = true;
            member->firstMs = timeMs;
            if (m_waitSinceUs < 0)
                m_waitSinceUs = now;
        }
        StartIfReadyLocked(now);
        if (!m_running)
            return kHoldUs;
    }
    if (m_paused)
        return kHoldUs;
    const int64_t position = PositionLocked(now);
    // Example: at position 10000 with aheadMs 0, a picture at 14000 is 4000 ahead, which is more
    // than 3000. aheadMs becomes 4000, the picture is due now, and the member's later pictures are
    // paced 4000 ms behind their own times.
    if (timeMs - member->aheadMs - position > kMaxAheadMs)
        member->aheadMs = timeMs - position;
    const int64_t dueUs =
        m_anchorUs + (timeMs - member->aheadMs - m_anchorMs) * 1000 * kNormalSpeed / m_speed;
    return dueUs - now;
}

int64_t SyncPlayClock::PositionMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return PositionLocked(m_time->NowUs());
}

bool SyncPlayClock::Running() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

long long SyncPlayClock::OnDue(int port, long long timeMs, int first, void* user)
{
    // The decoder passes first as an int; user is the clock that DecoderClock handed over.
    return static_cast<SyncPlayClock*>(user)->DueInUs(port, timeMs, first != 0);
}

PlayApi_SyncClock SyncPlayClock::DecoderClock()
{
    return PlayApi_SyncClock{&SyncPlayClock::OnDue, this};
}
