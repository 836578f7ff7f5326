#pragma once
// The key of a hot spot on its map. A device channel is keyed by device id, channel type (1 camera,
// 0 alarm input) and channel (0..511); a link by the linked map's id. The key is 64 bits wide and
// holds the kind in its own bits, so no id overflows it and a link never shares a key with a device
// channel: id << 11 | kind << 9 | channel.
#include <QtGlobal>
#include <optional>

enum class SpotKind { AlarmInput = 0, Camera = 1, MapLink = 2 };

constexpr int kMaxSpotChannel = 511;

// The key of a device channel; none for a channel type other than 0 or 1 or a channel outside
// 0..511 (such a hot spot would collide with another).
std::optional<qint64> DeviceSpotKey(qint64 deviceId, int channelType, int channel);
qint64 LinkSpotKey(qint64 mapId);

inline qint64 SpotId(qint64 key)
{
    return key >> 11;
}
inline SpotKind SpotKindOf(qint64 key)
{
    return static_cast<SpotKind>((key >> 9) & 3);
}
inline int SpotChannel(qint64 key)
{
    return int(key & kMaxSpotChannel);
}
