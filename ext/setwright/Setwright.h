#pragma once
// Setwright: the remote-configuration library. The device configuration page links libSetwright.so
// (bin/) and hosts its window: the library shows a device's login summary, its network settings (read
// and written through the page) and a live preview of one channel, and asks the page for everything
// through two callbacks.
//
//   Setwright_Language(languageFile);   // texts: "String/<key>" of that INI file, else the key's English
//   Setwright_Init(page);                // the window, a hidden child of page
//   Setwright_SetCallbackFunc(get, set, user);
//   Setwright_Refresh();                 // the page points at another device: read it again
//   Setwright_MoveWindow(&geometry, true);
//   ...
//   Setwright_UnInit();                  // stops a running preview, deletes the window
//
// Commands the library sends:
//   get 0,  channel 0:  the 44-byte login record (SETWRIGHT_LOGIN_RECORD) of the device;
//   get 41, channel -1: the network settings (SETWRIGHT_NET_SETTINGS, 112 bytes);
//   set 41, channel -1, selector 1: the address, mask, gateway and port of those settings;
//   set 147, channel n, buffer = a QWidget*, selector 1: play channel n in that widget; selector 0: stop.
// A callback returns 0 for success and a negative value for a failure.
//
// Threads: every function and both callbacks on the GUI thread. A callback may run a nested event loop
// while it waits for the device; the library never calls a callback while another one has not returned
// (its controls are disabled meanwhile, and a Refresh that arrives then runs after it). Buffers handed to
// a callback belong to the library and live as long as it is loaded, so a device answer that comes after
// the page gave up waiting still lands in memory the library owns.
#include <QString>
#include <QStringList>
#include <stdint.h>

class QRect;
class QWidget;

#if defined(SETWRIGHT_BUILD)
#define SETWRIGHT_API __attribute__((visibility("default")))
#else
#define SETWRIGHT_API
#endif

// Reads configuration command into buffer: (command, channel, value, buffer, user, selector).
typedef int (*SetwrightGetCallback)(int, int, int, void*, uintptr_t, int);
// Writes configuration command from buffer (or hands over a widget): (command, channel, buffer, user,
// selector).
typedef int (*SetwrightSetCallback)(int, int, void*, uintptr_t, int);

#define SETWRIGHT_CMD_LOGIN 0
#define SETWRIGHT_CMD_NETWORK 41
#define SETWRIGHT_CMD_PREVIEW 147

// The login record the page fills for command 0 (44 bytes, little-endian).
typedef struct SETWRIGHT_LOGIN_RECORD {
    int32_t nTotalChannel;   //  0
    int32_t nAlarmIn;        //  4
    int32_t nAlarmOut;       //  8
    int32_t nVideoChannel;   // 12
    int32_t nDigitalChannel; // 16
    int32_t nReserved20;     // 20
    int32_t nReserved24;     // 24
    int32_t nDevType;        // 28 1 DVR, 2 IPC, 3 Merocam, 4 NVR, 5 HVR
    uint8_t byLoginFlag;     // 32
    uint8_t byReserved[3];   // 33
    int32_t nLoginFlag;      // 36
    int32_t nReserved40;     // 40
} SETWRIGHT_LOGIN_RECORD;

// Network settings, command 41 (112 bytes): zero-terminated dotted texts.
typedef struct SETWRIGHT_NET_SETTINGS {
    char szIP[20];       //   0
    char szMask[20];     //  20
    char szGateway[20];  //  40
    char szMac[32];      //  60
    int32_t nPort;       //  92
    int32_t nWord96;     //  96
    int32_t nWord100;    // 100
    int32_t nReadFlag;   // 104
    uint8_t byEnable[4]; // 108
} SETWRIGHT_NET_SETTINGS;

extern "C" {
SETWRIGHT_API bool Setwright_Language(QString languageFile);
SETWRIGHT_API bool Setwright_Init(QWidget* page);
SETWRIGHT_API bool Setwright_SetCallbackFunc(SetwrightGetCallback get, SetwrightSetCallback set,
                                             uintptr_t user);
// Reads the login record and the network settings again (after the running call when one waits).
SETWRIGHT_API bool Setwright_Refresh();
// Places the window over the page whose geometry (in its parent's coordinates) rect is: the window, a
// child of the page, takes the page's whole area. show: shown, else hidden. False before Init.
SETWRIGHT_API bool Setwright_MoveWindow(QRect* rect, bool show);
SETWRIGHT_API bool Setwright_UnInit();
// The call log: one line per function call and callback call, oldest first (tests read it). clear
// empties it after the copy.
SETWRIGHT_API bool Setwright_CallLog(QStringList* out, bool clear);
}

#include <cstddef>
static_assert(sizeof(SETWRIGHT_LOGIN_RECORD) == 44 && offsetof(SETWRIGHT_LOGIN_RECORD, byLoginFlag) == 32 &&
                  offsetof(SETWRIGHT_LOGIN_RECORD, nLoginFlag) == 36,
              "SETWRIGHT_LOGIN_RECORD layout");
static_assert(sizeof(SETWRIGHT_NET_SETTINGS) == 112 && offsetof(SETWRIGHT_NET_SETTINGS, nPort) == 92 &&
                  offsetof(SETWRIGHT_NET_SETTINGS, byEnable) == 108,
              "SETWRIGHT_NET_SETTINGS layout");
