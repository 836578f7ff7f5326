#pragma once
// The language keys under which the alarm pages name an alarm type (the alarm-log type code 0..8:
// 0 alarm input, 1 motion, 2 video cover, 3 video loss, 4 disk full, 5 disk error, 6 sound detection,
// 7 disconnect, 8 intelligent analysis). Stateless; any thread (the caller translates on the GUI
// thread).
#include <vector>

// The event list's type column ("Event.Motion", ...); null for a code outside 0..8.
const char* EventTypeKey(int alarmType);

// The alarm video pop-up's type label ("EventCfg.Motion", ...); null for sound detection (6) and for a
// code outside 0..8.
const char* AlarmVideoTypeKey(int alarmType);

// One entry of the linkage page's alarm type list.
struct AlarmTypeChoice {
    int alarmType;
    const char* key;
};

// The alarm types a source of that kind raises, in list order: video channel (0) motion, cover, video
// loss, analysis; alarm input (1) the sensor; whole device (2) disk full, disk error, disconnect. Any
// other kind: all eight, in that order.
std::vector<AlarmTypeChoice> AlarmTypesOfSource(int sourceKind);
