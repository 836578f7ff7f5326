#pragma once
// The alarm-linkage records: what the client does when an alarm of one kind arrives from one
// channel (arming schedule, recording, snapshot, sound, e-map, alarm video window and its targets).
//
// No locks: the records are plain data. The stored items live in AlarmLinkStore and change only
// under the data manager's alarm-link lock; the alarm handler clones an item under that lock and
// walks its clone, because an item keeps one walk position. The records sit in the bottom types
// library because an alarm-link task (AlarmLinkTask.h) carries an item through the application
// context, which deletes the items of tasks nobody took.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

// Alarm kinds; the comment gives the element name in alarmlink.xml. 6 is not used.
enum AlarmLinkKind : int16_t {
    kAlarmSensor = 0,  // AlarmSensor: alarm input
    kMotionDetect = 1, // MotionDetecet
    kVideoShelter = 2, // VideoShelter: video cover
    kVideoLost = 3,    // VideoLost
    kDiskFull = 4,     // DISKFul
    kDiskError = 5,    // DISKError
    kDisconnect = 7,   // Disconnect: device disconnected
    kAnalyze = 8,      // Analyze: analysis alarm
};

// What an entry is the linkage of.
enum LinkChannelType : int16_t {
    kLinkVideoChannel = 0, // kinds 1, 2, 3, 8
    kLinkAlarmInput = 1,   // kind 0
    kLinkDevice = 2,       // kinds 4, 5, 7
};

// Deep copies of the alarm-linkage records: a new T(args...) filled by CopyFrom(&source), owned by
// the caller; null when memory runs out.
template <class T, class... Args> T* NewCopyOf(const T& source, Args&&... args)
{
    std::unique_ptr<T> copy(new (std::nothrow) T(std::forward<Args>(args)...));
    if (!copy)
        return nullptr;
    try {
        copy->CopyFrom(&source);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return copy.release();
}

// The channel type an alarm kind is configured on; -1 for a kind that does not exist.
int LinkChannelTypeOfKind(int kind);

// One linkage target (element Policy): a channel shown in a pane of the alarm video window,
// optionally also put on a decoder output of a video wall. Copied byte for byte.
struct AlarmLinkTarget {
    int nDevID = 0;              // DevID
    int16_t nChannel = 0;        // Channel
    int16_t nPreset = 0;         // Prepoint: preset point to call, 0 none
    int16_t nWindow = 0;         // window: pane index in the alarm video window
    int nStayTime = 0;           // stayTime: how long the channel is shown
    int nStream = 2;             // Stream: stream type
    int nDecoder = 0;            // Decoder: decoder device, 0 none
    int16_t nDecoderChannel = 0; // DecoderChanner: output channel of that decoder
};

// One arming period of a day. Empty when begin equals end.
struct DefencePeriod {
    int nBeginHour = 0;
    int nBeginMin = 0;
    int nBeginSec = 0;
    int nEndHour = 0;
    int nEndMin = 0;
    int nEndSec = 0;

    // Seconds of the day (64-bit, so any stored value is safe to compare).
    int64_t Begin() const { return int64_t(nBeginHour) * 3600 + int64_t(nBeginMin) * 60 + nBeginSec; }
    int64_t End() const { return int64_t(nEndHour) * 3600 + int64_t(nEndMin) * 60 + nEndSec; }
    bool IsEmpty() const { return Begin() == End(); }
};

// The weekly arming schedule: 7 days from Sunday = 0, 6 periods a day. A day's list ends at its
// first empty period.
struct DefenceWeek {
    static constexpr int kDays = 7;
    static constexpr int kPeriods = 6;
    DefencePeriod day[kDays][kPeriods];

    // Whether the moment (weekday 0..6, second of the day) lies in a period before the end of that
    // day's list, both ends included. False for a weekday outside 0..6.
    bool IsArmed(int weekday, int secondOfDay) const;
};

// The linkage of one alarm kind on one channel. Owned by the AlarmLinkEntry that maps its kind to
// it, or by whoever cloned it. Every operation runs on the caller's thread; one walk at a time.
class AlarmLinkItem {
public:
    explicit AlarmLinkItem(int16_t kind) : nKind(kind) {}
    virtual ~AlarmLinkItem() = default;

    // Period 0 of every day 00:00:00-23:59:59, the five others empty: every moment is armed.
    void ResetSchedule();
    // -1 for null; else every field but the walk position (a copy of the whole target list); 0.
    int CopyFrom(const AlarmLinkItem* other);
    // A new item holding a copy of this one; the caller owns it. Null when it cannot be made.
    AlarmLinkItem* Clone() const;

    int AddTarget(AlarmLinkTarget target);
    // Copies the first target with that device id and channel; 0, or -1 when there is none.
    int GetTarget(int devId, int channel, AlarmLinkTarget* out) const;
    bool HasTarget(int devId, int channel) const;
    // Overwrites the first target with that device id and channel in place; 0 or -1.
    int ReplaceTarget(int devId, int channel, const AlarmLinkTarget& target);
    int RemoveTarget(int devId, int channel);
    void ClearTargets();
    bool IsLinkListEmpty() const { return m_targets.empty(); }
    const std::vector<AlarmLinkTarget>& Targets() const { return m_targets; }

    // The walk over the targets. GetFirstTarget: 0 and the first target, -1 for an empty list.
    // GetNextTarget: -1 when the walk is already at the end; else moves on and copies that target,
    // or -1 when it has reached the end. Changing the list ends a walk.
    int GetFirstTarget(AlarmLinkTarget* out);
    int GetNextTarget(AlarmLinkTarget* out);

    // Whether some target shows in that window, or uses that decoder output, for a channel other
    // than (devId, channel).
    bool IsWindowUsed(int devId, int channel, int window) const;
    bool IsDecoderUsed(int devId, int channel, int decoder, int decoderChannel) const;

    int16_t GetKind() const { return nKind; }

    // Settings; see AlarmLinkStore for their attribute names.
    int16_t nKind;
    int16_t nOpen = 0;        // nonzero: the linkage is on
    int16_t nEmap = 0;        // nonzero: locate the alarm on the e-map
    int16_t nCapture = 0;     // nonzero: take a snapshot
    int16_t nSound = 0;       // nonzero: play the kind's alarm sound
    DefenceWeek schedule;     // all zero at construction: nothing armed
    int16_t nRecord = 0;      // nonzero: record on alarm
    int16_t nTimeBefore = 10; // seconds
    int16_t nTimeAfter = 60;  // seconds
    int nWndCount = 4;        // panes of the alarm video window

private:
    static constexpr size_t kWalkEnd = static_cast<size_t>(-1);
    int IndexOf(int devId, int channel) const;

    std::vector<AlarmLinkTarget> m_targets; // insertion order, duplicates allowed
    size_t m_walk = 0;                      // the list's start until a walk moves it
};
