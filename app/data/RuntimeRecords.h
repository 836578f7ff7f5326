#pragma once
// Records of the data manager's runtime tables: the live state of a channel, a device family, the
// PTZ panel's toggle state, and the PTZ presets and cruises with the blocks in which the
// configuration logic hands them over (plain memory layouts, copied byte for byte). The data
// manager copies them in and out under the lock of the table that holds them; no lock of their own.
#include <cstdint>
#include <type_traits>

// Live state of one channel, set and read as a whole by the live-view logic.
struct CHANNEL_STATE {
    int bOpen = 0;        // 1 while a live session of the channel is open
    int nStreamType = 0;  // 1 main, 2 sub
    int nWndKindMask = 0; // bit (kind - 1) per window kind showing the channel; kind 0 is bit 31
    int bOpenGate = 1;    // 1: the channel may be (re)opened once
    int nOpenParam = 0;   // open parameter of the last open
    int bSwitchGate = 1;  // 1: a stream switch may be sent
};

// One device family (one device plug-in of SDKInfo.xml).
struct MODEL_INFO {
    int bEnabled = 1;
    int nFac = 0;          // family key (the devcFac of devices)
    char szInfo[256] = {}; // display text key, zero-terminated
};

// The PTZ panel's toggle state of a channel.
struct PTZ_STATUS {
    int nFunction = 0; // 0 none, 1 scan, 2 pattern, 3 cruise, 4 pan
    uint8_t bAuxOn = 0;
    uint8_t bWiperOn = 0;
    int nDevID = 0;
    int nReserved = 0;
};

#pragma pack(push, 1)
// One preset or one cruise point.
struct PTZ_PRESET {
    uint8_t byChannel;
    uint8_t byPosition; // position of a cruise point
    uint8_t byPresetNo; // the key of a preset
    uint8_t bySpeed;
    uint8_t byDwell; // seconds
    char szName[32]; // UTF-8, zero-terminated
};

struct PTZ_PRESET_BLOCK {
    static constexpr int kMaxPresets = 256;
    int32_t nReserved;
    int32_t nCount;
    PTZ_PRESET presets[kMaxPresets];
};

struct PTZ_CRUISE {
    static constexpr int kMaxPoints = 64;
    uint8_t byCruiseNo;
    uint8_t byReserved1;
    uint8_t byPointCount;
    uint8_t byReserved3;
    PTZ_PRESET points[kMaxPoints];
};

struct PTZ_CRUISE_BLOCK {
    static constexpr int kMaxCruises = 32;
    int32_t nReserved;
    int32_t nCount;
    PTZ_CRUISE cruises[kMaxCruises];
};

// A request about one cruise point.
struct PTZ_CRUISE_POINT {
    uint16_t wReserved;
    uint16_t wCruiseNo;
    PTZ_PRESET point; // byPresetNo is the preset the point visits
};
#pragma pack(pop)

static_assert(sizeof(PTZ_STATUS) == 16, "PTZ_STATUS: four ints");
static_assert(sizeof(PTZ_PRESET) == 37, "PTZ_PRESET layout");
static_assert(sizeof(PTZ_PRESET_BLOCK) == 9480, "preset block: two ints and 256 presets");
static_assert(sizeof(PTZ_CRUISE) == 2372, "cruise entry layout");
static_assert(sizeof(PTZ_CRUISE_BLOCK) == 75912, "cruise block: two ints and 32 cruises");
static_assert(sizeof(PTZ_CRUISE_POINT) == 41, "cruise point request layout");
static_assert(std::is_trivially_copyable<PTZ_CRUISE_BLOCK>::value, "copied as bytes");
