/*
 * Packs hot-spot keys as id times 2048, plus kind times 512, plus channel: device 3, camera 1,
 * channel 5 gives 6661.
 */
#include "EmapKeys.h"

std::optional<qint64> DeviceSpotKey(qint64 deviceId, int channelType, int channel)
{
    if ((channelType != 0 && channelType != 1) || channel < 0 || channel > kMaxSpotChannel)
        return std::nullopt;
    return deviceId * 2048 + channelType * 512 + channel;
}

qint64 LinkSpotKey(qint64 mapId)
{
    return mapId * 2048 + int(SpotKind::MapLink) * 512;
}
