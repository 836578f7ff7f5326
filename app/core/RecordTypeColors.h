#pragma once
#include <QRgb>

// Colours of the playback time bar, indexed by the record type index 0..5 that the playback handle
// derives for each record file. Plain constant data.
inline constexpr QRgb RecordTypeColors[6] = {
    0xFFFFF100u, // 255, 241,   0
    0xFF0000FFu, //   0,   0, 255
    0xFFE78127u, // 231, 129,  39
    0xFF00FF00u, //   0, 255,   0
    0xFFFF0000u, // 255,   0,   0
    0xFF9141FFu, // 145,  65, 255
};
