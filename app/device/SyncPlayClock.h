#pragma once
// The clock that the windows of one synchronous playback share, so that they show the same moment of
// their recordings together. Each window's decoder port paces its pictures by it (the decoder's
// PlayApi_SetSyncClock, handed over by CDecodeChannel::SetSyncClock) in place of its own pacing.
//
// A start or a seek (Restart) makes the clock wait: every member's port asks with its first picture,
// which is held. Once every member has one, or kFirstPictureWaitMs after the first of them came, the
// clock starts from the earliest of those pictures' times at that instant, and every picture is due at
// its time's distance from there, at the clock's speed. A member that comes later (its device was slow
// or gone) joins the running clock: its pictures are due by the same rule, late ones at once. A member
// whose picture lies more than kMaxAheadMs ahead of the clock (a gap in its recording) shows it at
// once and goes on in step from there, that far ahead of the others: holding it would fill its stream
// buffer while the device keeps sending. Pause holds every picture of every member at one instant; a
// speed change takes effect for all at one instant.
//
// Time comes through ISyncTime (steady microseconds), so a test advances it instead of waiting.
//
// Threads: the GUI thread sets the members and calls Restart, SetPaused and SetSpeed; the members'
// decode threads call DueInUs. Every member takes m_mutex, which is never held while calling out.
#include <cstdint>
#include <mutex>
#include <vector>

#include "PlayApi.h"

class ISyncTime {
public:
    virtual ~ISyncTime() = default;
    virtual int64_t NowUs() const = 0; // monotonic
};

class SyncPlayClock {
public:
    // A member that has no picture this long after the first member's is left to join later: a device
    // that is slow or gone must not hold the others. Long enough for the nine 1080p windows of a busy
    // machine, whose first pictures come about half a second apart.
    static constexpr int64_t kFirstPictureWaitMs = 3000;
    // What DueInUs answers while a picture must wait for the clock: the decoder asks again within
    // PLAYAPI_SYNC_RECHECK_MS.
    static constexpr int64_t kHoldUs = 1'000'000;
    // A jump of a member's recording beyond this is a gap it steps over (the decoder's own pacing steps
    // over gaps of the same length).
    static constexpr int64_t kMaxAheadMs = 3000;
    static constexpr int kNormalSpeed = 1024; // speeds in 1/1024 of normal, as the playback windows

    // time: not owned, outlives the clock; null takes the steady clock.
    explicit SyncPlayClock(const ISyncTime* time = nullptr);
    SyncPlayClock(const SyncPlayClock&) = delete;
    SyncPlayClock& operator=(const SyncPlayClock&) = delete;

    // The decoder ports the clock waits for at a start (GUI thread). Until the first call every
    // picture is held. A port removed no longer holds the others.
    void SetMembers(const std::vector<int>& ports);
    void RemoveMember(int port);
    // Waits again for every member's first picture (a start or a seek of the whole play).
    void Restart();
    void SetPaused(bool paused);
    // 128 .. 8192 (1024 normal); other values are ignored.
    void SetSpeed(int speed);

    // A member's decode thread, with a picture of media time timeMs ready; first: the port has shown
    // nothing since it was opened. Microseconds until the picture is due (0 or less: now), kHoldUs
    // while it must wait. A port that is no member is never held.
    int64_t DueInUs(int port, int64_t timeMs, bool first);

    // The media time the clock stands at now; -1 before it started (tests, benchmarks).
    int64_t PositionMs() const;
    bool Running() const;

    // The decoder's form of this clock (user value: this clock).
    PlayApi_SyncClock DecoderClock();

private:
    struct Member {
        int port;
        bool hasFirst;
        int64_t firstMs;
        int64_t aheadMs; // how far this member's recording runs ahead of the clock (after a gap)
    };
    static long long OnDue(int port, long long timeMs, int first, void* user);
    int64_t PositionLocked(int64_t nowUs) const;
    void StartIfReadyLocked(int64_t nowUs);
    Member* FindLocked(int port);

    const ISyncTime* const m_time;
    mutable std::mutex m_mutex; // guards every field below
    bool m_membersSet = false;
    std::vector<Member> m_members;
    bool m_running = false;
    int64_t m_waitSinceUs = -1; // when the first member's first picture came (while not running)
    int64_t m_anchorMs = 0;     // media time shown at m_anchorUs
    int64_t m_anchorUs = 0;
    bool m_paused = false;
    int m_speed = kNormalSpeed;
};
