/*
 * Tracks, per alarm kind, each channel's on state, its start time and whether its end was
 * reported, plus one device-wide disk-full state, and turns every change into a sink call (kind,
 * channel, 1 began or 0 ended). Merge applies one device message. Scan, run on status passes, ends
 * motion alarms held past the hold time and reports the end of kinds 3, 2 and 0 once.
 */
#include "DeviceAlarmState.h"

#include <algorithm>

namespace {
// Scan order of the kinds whose end a status pass reports (after motion).
constexpr int kHeldKinds[] = {3, 2, 0};
constexpr int kMotionKind = 1;
} // namespace

// The mapping is not in numeric order: kind 3 uses section 2 and kind 2 section 3.
int DeviceAlarmState::SectionOf(int kind)
{
    switch (kind) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 3:
        return 2;
    case 2:
        return 3;
    case 8:
        return 4;
    case 5:
        return 5;
    default:
        return -1;
    }
}

uint8_t DeviceAlarmState::State(int kind, int channel) const
{
    if (channel < 0 || channel >= kChannels)
        return 0;
    // Disk-full has no section; only channel 0 carries it.
    if (kind == kDiskFullKind)
        return channel == 0 ? m_diskState : 0;
    const int s = SectionOf(kind);
    return s < 0 ? 0 : m_sections[s].state[channel];
}

void DeviceAlarmState::Merge(int kind, const uint8_t* payload, int length, int64_t now, int holdS,
                             const AlarmChangeSink& sink)
{
    if (!payload || length <= 0)
        return;
    // Example: payload {0, 0, 5} gives next = 5, the first nonzero byte. Any change to a nonzero
    // value reports a begin, even a change from 5 to 3.
    if (kind == kDiskFullKind) {
        // The device is full while any of its disks reports full: a device that names the disk by
        // the payload byte still raises the one device-wide alarm.
        const uint8_t* end = payload + std::min(length, kChannels);
        const uint8_t* full = std::find_if(payload, end, [](uint8_t b) { return b != 0; });
        const uint8_t next = full == end ? 0 : *full;
        if (next == m_diskState)
            return;
        m_diskState = next;
        if (next) {
            m_diskStart = now;
            m_diskEndReported = 0;
            sink(kind, 0, 1);
        } else if (!m_diskEndReported) {
            m_diskEndReported = 1;
            sink(kind, 0, 0);
        }
        return;
    }
    const int s = SectionOf(kind);
    if (s < 0)
        return;
    Section& section = m_sections[s];
    // Every motion message clears all channels' end marks before the loop, so an off byte past the
    // hold can report an end again.
    if (kind == kMotionKind)
        std::fill(std::begin(section.endReported), std::end(section.endReported), uint8_t(0));
    // Channels beyond a short payload keep their state.
    const int channels = std::min(length, kChannels);
    for (int i = 0; i < channels; ++i) {
        const uint8_t next = payload[i];
        // A repeated value reports nothing; a change between two nonzero values restarts the start
        // time and reports a begin again.
        if (next == section.state[i])
            continue;
        if (next) {
            section.state[i] = next;
            section.start[i] = now;
            section.endReported[i] = 0;
            sink(kind, i, 1);
            continue;
        }
        // Example: motion on at now 100, off message at 103 with holdS 5. Since 3 < 5 the channel
        // stays on, and a Scan at 105 or later ends it.
        if (kind == kMotionKind && now - section.start[i] < holdS)
            continue; // a short motion pulse stays on until Scan ends it
        section.state[i] = 0;
        // For kinds 3, 2 and 0, Scan may already have reported the end; the device's off then
        // clears the state silently.
        if (!section.endReported[i]) {
            section.endReported[i] = 1;
            sink(kind, i, 0);
        }
    }
}

void DeviceAlarmState::Scan(int64_t now, int holdS, const AlarmChangeSink& sink)
{
    // Unlike the held kinds, motion is cleared here, so its end is reported again on each pulse.
    Section& motion = m_sections[SectionOf(kMotionKind)];
    for (int i = 0; i < kChannels; ++i) {
        if (motion.state[i] && now - motion.start[i] >= holdS) {
            motion.state[i] = 0;
            sink(kMotionKind, i, 0);
        }
        for (int kind : kHeldKinds) {
            Section& section = m_sections[SectionOf(kind)];
            // The end mark stops later passes from reporting the same alarm again while it stays
            // on.
            if (section.state[i] && !section.endReported[i] && now - section.start[i] >= holdS) {
                section.endReported[i] = 1;
                sink(kind, i, 0);
            }
        }
    }
}
