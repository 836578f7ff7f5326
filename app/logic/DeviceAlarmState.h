#pragma once
// The alarm state the login module keeps per logged-in device: for each alarm kind the device reports
// per channel, which of its channels are on, since when, and whether their end was reported; and
// the device-wide disk-full state. Device messages are merged in (Merge), and a status pass (Scan)
// ends alarms held longer than the hold time.
//
// No lock of its own: the login module holds its alarm-state lock around every call.
#include <cstdint>
#include <functional>

// kind, channel, state (1 began, 0 ended): what the caller turns into GUI notification 2.
using AlarmChangeSink = std::function<void(int kind, int channel, int state)>;

class DeviceAlarmState {
public:
    // One byte per channel in a device message: every channel a login can report (the plug-in's
    // rows and the login module's message payload are as long).
    static constexpr int kChannels = 256;
    static constexpr int kDiskFullKind = 4;

    explicit DeviceAlarmState(int devId = 0) : m_devId(devId) {}
    int DeviceId() const { return m_devId; }
    // Clears every state, start time and end mark; keeps the device id.
    void Reset() { *this = DeviceAlarmState(m_devId); }

    // The section index of a per-channel kind (0, 1, 3, 2, 8, 5 in that order), -1 for any other kind.
    static int SectionOf(int kind);

    // Merges one device message of a kind: byte i of the payload is channel i's new state (0 off).
    // At most kChannels bytes count. Kind 4 is device-wide (channel 0): on while any byte is. Kinds without a
    // section change nothing. Kind 1 (motion) that goes off before holdS seconds stays on for Scan.
    void Merge(int kind, const uint8_t* payload, int length, int64_t now, int holdS,
               const AlarmChangeSink& sink);

    // One status pass over all channels: a motion alarm held holdS seconds or more is ended and
    // cleared; an alarm of kind 3, 2 or 0 held that long has its end reported once (it stays on until
    // the device turns it off, which then reports nothing more).
    void Scan(int64_t now, int holdS, const AlarmChangeSink& sink);

    // Channel state of a kind (0 when the kind has no section or the channel is out of range).
    uint8_t State(int kind, int channel) const;

private:
    struct Section {
        uint8_t state[kChannels] = {};
        int64_t start[kChannels] = {};
        uint8_t endReported[kChannels] = {};
    };
    static constexpr int kSections = 6;

    Section m_sections[kSections];
    uint8_t m_diskState = 0;
    int64_t m_diskStart = 0;
    uint8_t m_diskEndReported = 0;
    int m_devId = 0;
};
