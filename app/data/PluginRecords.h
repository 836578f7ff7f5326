#pragma once
// STAND-IN until the device plug-in's public header lands: the records of the plug-in interface that
// the data manager keeps in its tables (LAN-search answers, network blocks, channel names, talk
// abilities). Byte layouts are those of the plug-in interface; only the fields the data layer reads or
// writes are named, the rest are opaque bytes copied whole. The plug-in header replaces this file and
// keeps these names and sizes.
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The device network module's network block of a device (carried unchanged by LAN search).
struct VG_CONFIG_NET_COMMON {
    uint8_t byReserved0[64];
    uint8_t byIPv4[4]; // network byte order
    uint8_t byReserved68[12];
    int32_t nPort;
    uint8_t byReserved84[60];
};

// Network settings of configuration command 41 (dotted texts).
struct VG_NET_CONFIGURE {
    char szIP[20];
    char szMask[20];
    char szGateway[20];
    char szMac[32];
    int32_t nPort;
    int32_t nWord76;
    int32_t nWord88;
    int32_t nReadFlag;
    uint8_t byEnable[4];
};

// One device found by LAN search.
struct SEARCH_DEVICE_INFO {
    char szDevName[64];
    char szDevIP[32]; // dotted IPv4; the key of the search table
    char szUserName[64];
    char szPassWord[64];
    int32_t nPort;
    char szMac[40];
    int32_t devcType;
    int32_t devcFac;
    VG_CONFIG_NET_COMMON netCommon;
};

// Channel names of configuration command 1: 32 entries.
struct VG_CHANNELNAME_ENTRY {
    int32_t nChannel;
    char szName[128]; // UTF-8; not necessarily zero-terminated
};
struct VG_CHANNELNAME_CFG {
    VG_CHANNELNAME_ENTRY entries[32];
};

// Talk-audio abilities of configuration command 2: a count, then up to 68 formats.
struct TALK_AUDIO_FORMAT {
    int32_t nFormat; // audio format code
    int32_t nBitsPerSample;
    int32_t nSampleRate;
    int32_t nReserved;
};
struct TALK_AUDIO_ABILITY {
    static constexpr int kMaxFormats = 68;
    int32_t nCount;
    TALK_AUDIO_FORMAT formats[kMaxFormats];
};

static_assert(std::is_trivially_copyable<SEARCH_DEVICE_INFO>::value, "copied as bytes");
static_assert(sizeof(VG_CONFIG_NET_COMMON) == 144, "VG_CONFIG_NET_COMMON layout");
static_assert(offsetof(VG_CONFIG_NET_COMMON, byIPv4) == 64 && offsetof(VG_CONFIG_NET_COMMON, nPort) == 80,
              "VG_CONFIG_NET_COMMON field offsets");
static_assert(sizeof(VG_NET_CONFIGURE) == 112 && offsetof(VG_NET_CONFIGURE, nPort) == 92,
              "VG_NET_CONFIGURE layout");
static_assert(sizeof(SEARCH_DEVICE_INFO) == 420, "SEARCH_DEVICE_INFO layout");
static_assert(offsetof(SEARCH_DEVICE_INFO, nPort) == 224 && offsetof(SEARCH_DEVICE_INFO, devcType) == 268 &&
                  offsetof(SEARCH_DEVICE_INFO, netCommon) == 276,
              "SEARCH_DEVICE_INFO field offsets");
static_assert(sizeof(VG_CHANNELNAME_CFG) == 4224, "VG_CHANNELNAME_CFG layout");
static_assert(sizeof(TALK_AUDIO_ABILITY) == 1092, "TALK_AUDIO_ABILITY layout");
