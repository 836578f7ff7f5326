/*
 * Maps alarm-log type codes to language keys through fixed tables indexed by the code, and builds
 * the linkage page's alarm type list from one table per source kind. EventTypeKey and
 * AlarmVideoTypeKey share KeyAt, which checks the index against the table's length.
 * AlarmTypesOfSource joins the tables that match the kind.
 */
#include "AlarmTexts.h"

#include <iterator>

#include "TextKey.h"

namespace {

constexpr const char* kEventKeys[] = {
    TEXT_KEY("Event.AlarmSensor"), TEXT_KEY("Event.Motion"),     TEXT_KEY("Event.Shelter"),
    TEXT_KEY("Event.Lost"),        TEXT_KEY("Event.DiskFul"),    TEXT_KEY("Event.DiskError"),
    TEXT_KEY("Event.SoundDetect"), TEXT_KEY("Event.Disconnect"), TEXT_KEY("Event.Analyze"),
};

constexpr const char* kAlarmVideoKeys[] = {
    TEXT_KEY("EventCfg.AlarmSensor"),
    TEXT_KEY("EventCfg.Motion"),
    TEXT_KEY("EventCfg.Shelter"),
    TEXT_KEY("EventCfg.Lost"),
    TEXT_KEY("EventCfg.DiskFull"),
    TEXT_KEY("EventCfg.DiskError"),
    nullptr,
    TEXT_KEY("EventCfg.Disconnect"),
    TEXT_KEY("EventCfg.Analyze"),
};

constexpr AlarmTypeChoice kVideoChannelTypes[] = {
    {1, TEXT_KEY("EventCfg.motion")},
    {2, TEXT_KEY("EventCfg.Shelter")},
    {3, TEXT_KEY("EventCfg.Video lost")},
    {8, TEXT_KEY("EventCfg.Analyze")},
};
constexpr AlarmTypeChoice kAlarmInputTypes[] = {{0, TEXT_KEY("EventCfg.AlarmSensor")}};
constexpr AlarmTypeChoice kDeviceTypes[] = {
    {4, TEXT_KEY("EventCfg.DiskFull")},
    {5, TEXT_KEY("EventCfg.DiskError")},
    {7, TEXT_KEY("EventCfg.Disconnect")},
};

// N comes from the array reference, so each table's length is known at compile time without a
// separate count; with the nine entries of kEventKeys, index 9 or -1 gives null.
template <size_t N> const char* KeyAt(const char* const (&keys)[N], int index)
{
    return index >= 0 && index < int(N) ? keys[index] : nullptr;
}

} // namespace

const char* EventTypeKey(int alarmType)
{
    return KeyAt(kEventKeys, alarmType);
}

const char* AlarmVideoTypeKey(int alarmType)
{
    return KeyAt(kAlarmVideoKeys, alarmType);
}

std::vector<AlarmTypeChoice> AlarmTypesOfSource(int sourceKind)
{
    std::vector<AlarmTypeChoice> types;
    // A negative kind or one above 2 passes all three tests, so the list holds video, input and
    // device entries in that order; kind 1 passes only the middle test and gets the single sensor
    // entry.
    if (sourceKind == 0 || sourceKind > 2 || sourceKind < 0)
        types.assign(std::begin(kVideoChannelTypes), std::end(kVideoChannelTypes));
    if (sourceKind == 1 || sourceKind > 2 || sourceKind < 0)
        types.insert(types.end(), std::begin(kAlarmInputTypes), std::end(kAlarmInputTypes));
    if (sourceKind == 2 || sourceKind > 2 || sourceKind < 0)
        types.insert(types.end(), std::begin(kDeviceTypes), std::end(kDeviceTypes));
    return types;
}
