#pragma once
// QuenSDK: the device plug-in. libQuenSDK.so lives in bin/SDK; the program loads it by the file name
// that SDKInfo.xml gives and resolves each of the 31 functions below by name on every call. Other device
// plug-ins offer the very same functions, records and callbacks, so this header is the interface of
// every device plug-in, and the program takes its records from here (target quensdk_api: the header
// alone, no library, no Qt).
//
// Conventions
// - Handles (login, live stream, talk, playback, download) are 32-bit ints; 0 means none or failure.
// - Times are 32-bit counts of seconds since 1970 (UTC), read as local time where calendar fields are
//   needed.
// - Texts are zero-terminated UTF-8, unless a function says otherwise. Buffers and records handed in
//   stay the caller's; the plug-in keeps no pointer to them after the call.
// - Results: bool functions return true on success; handle functions return 0 on failure. No function
//   throws or shows anything.
// - Threads: every function may be called from any thread, several at a time, after Quenda_InitSDK.
//   Callbacks arrive on the plug-in's threads and on those of the device network module: never on the
//   caller's thread, never on the GUI thread. Each callback gets the user value it was registered with
//   as its last argument. A callback may call any function here, with two limits: on a login's receive
//   thread (live data, playback, download and talk callbacks) a call that waits for that device's answer
//   (configuration, PTZ, opening a stream or talk, closing the alarm channel) fails, while stop, close and
//   logout work; and a record-query callback cannot start the next query (the query still counts as
//   running).
// - When Quenda_Logout returns, no callback of that login (events, notices, live data, talk, playback and
//   download callbacks) runs any more, and none follows.

#include <stdbool.h>
#include <stdint.h>

#if defined(QUENSDK_BUILD)
#define QUENSDK_API __attribute__((visibility("default")))
#else
#define QUENSDK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------------------------------
// Values

// Login types (Quenda_LoginDevice). The program derives them from the device's connection mode.
#define QUEN_LOGIN_DIRECT 0   // address and port as given
#define QUEN_LOGIN_P2P_ID 1   // any type whose low four bits are 1: the address is a P2P id, checked first
#define QUEN_LOGIN_KELVAP2P 3 // through a local port mapped by the P2P port-mapping module
#define QUEN_LOGIN_TUNNEL_A 5 // the address is a device id, reached through the first tunnel provider
#define QUEN_LOGIN_TUNNEL_B 6 // the same through the second tunnel provider

// Device kinds (LOGIN_DEVICE_INFO.nDeviceKind, SEARCH_DEVICE_INFO.devcType).
#define QUEN_DEVKIND_DVR 1
#define QUEN_DEVKIND_IPC 2
#define QUEN_DEVKIND_MQ 3 // a model whose model text holds "MQ"
#define QUEN_DEVKIND_NVR 4
#define QUEN_DEVKIND_HVR 5
#define QUEN_DEVKIND_IVR 7
#define QUEN_DEVKIND_MVR 8

// Message kinds (Quenda_SetMessageCallback).
#define QUEN_MSG_EVENT 0  // QUENDA_EventCallback
#define QUEN_MSG_NOTICE 3 // QUENDA_NoticeCallback

// Event kinds of QUENDA_EventCallback.
#define QUEN_EVENT_ALARM_INPUT 0
#define QUEN_EVENT_MOTION 1
#define QUEN_EVENT_VIDEO_COVER 2
#define QUEN_EVENT_VIDEO_LOSS 3
#define QUEN_EVENT_DISK_FULL 4
#define QUEN_EVENT_DISK_ERROR 5
#define QUEN_EVENT_ANALYSIS 8

// Login failures the plug-in itself reports in *pError (the device module's own reasons pass unchanged:
// -11301 wrong password, -11302 no such user, ... -11307 host not found, -10005 timeout, 0, 7 busy).
#define QUEN_ERR_P2P_NO_SUCH_USER -11302 // the relay refused the account
#define QUEN_ERR_P2P_WRONG_PASSWORD -11301
#define QUEN_ERR_P2P_HOST_NOT_FOUND -11307 // no device with that id is online
// The device's login answer holds counts that make no sense (a negative count, or more channels than
// the plug-in serves: 256, analog and digital together); the login is undone.
#define QUEN_ERR_BAD_DEVICE_INFO -11490

// Record type codes of a query (VG_Record_Query_Info.nRecordType), handed to the device unchanged:
// 0 every recording, 1 alarm, 2 motion, 3 time, 4 manual, 5 intelligent. A picture search asks for
// QUEN_RECORD_PICTURES (every picture, the code of a search over several channels) or for
// QUEN_RECORD_PICTURE_BASE plus a recording type (10 every picture, 11..15 those of one type).
#define QUEN_RECORD_PICTURES 9
#define QUEN_RECORD_PICTURE_BASE 10
// The one test of a picture search: the program builds its queries with it and the plug-in flags the
// entries of the answer with it (VG_Record_File_Info.byPicture), so both read a code alike.
static inline int QuenIsPictureRecordType(int32_t nRecordType)
{
    return nRecordType >= QUEN_RECORD_PICTURES;
}

// ---------------------------------------------------------------------------------------------------
// Records. Field order and widths are binary: sizes are asserted at the end of this header.

// What a login reports of the device (44 bytes). The caller pre-fills it from its device record; the
// plug-in overwrites what the device reports.
typedef struct LOGIN_DEVICE_INFO {
    int32_t nTotalChannels;   //  0 analog + digital, set when the device reports its analog count
    int32_t nAlarmInputs;     //  4 set when reported
    int32_t nAlarmOutputs;    //  8 set when reported
    int32_t nVideoChannels;   // 12 for an NVR the digital count
    int32_t nDigitalChannels; // 16 set together with nTotalChannels
    int32_t nTalkChannels;    // 20
    int32_t nReserved24;      // 24 never written
    int32_t nDeviceKind;      // 28 QUEN_DEVKIND_*
    uint8_t byExtraLogin;     // 32 set to 1 when the device asks for an extra login step, else untouched
    uint8_t byReserved33[3];  // 33
    int32_t nDeviceValue;     // 36 the device's class word, passed through
    int32_t nIpChannelValue;  // 40 the device's IP channel word, passed through
} LOGIN_DEVICE_INFO;

// A record query (300 bytes; Quenda_QueryRecrodFile reads the fields marked "read").
typedef struct VG_Record_Query_Info {
    uint8_t byPicture;         //   0 the program's: 1 = picture search
    uint8_t byDeviceFlag;      //   1 the program's
    uint8_t byReserved2[2];    //   2
    int32_t nQueryNo;          //   4 the program's key of the query
    int32_t nLoginHandle;      //   8 read
    int32_t nDeviceId;         //  12 read: copied into every answer
    int32_t nChannel;          //  16 read: 0-based
    uint32_t tBegin;           //  20 read: begin of the span
    uint32_t tEnd;             //  24 read: end of the span
    int32_t nRecordType;       //  28 read: passed to the device; QuenIsPictureRecordType tells pictures
    int32_t nMaxEntries;       //  32 read: the most entries the answer may hold
    int32_t nClientMark;       //  36 the program's
    char szDeviceAddress[256]; //  40 the program's
    int32_t nExtraWord;        // 296 read: passed to the device with the query (0 main stream files)
} VG_Record_Query_Info;

// One recording or picture file (552 bytes): the entries of a query answer, and the argument of
// playback and download by file.
typedef struct VG_Record_File_Info {
    int32_t nDeviceId;         //   0
    uint8_t byLocal;           //   4 1 = from the program's local index, 0 = from a device
    uint8_t byPicture;         //   5 1 = picture file
    uint8_t byRecordType;      //   6
    uint8_t byChannel;         //   7 0-based
    int32_t nReserved8;        //   8 0
    uint32_t tStart;           //  12
    uint32_t tEnd;             //  16
    char szFileName[256];      //  20 the device's file name (its first 108 bytes count), or a local path
    int32_t nFileSize;         // 276 bytes
    char szDeviceAddress[272]; // 280 0 from the plug-in; the program's local index keeps the address here
} VG_Record_File_Info;

// The device module's network block of a device (144 bytes), carried unchanged by LAN search and by
// QUENDA_SetConfigOverNet. Bytes not named are the module's.
typedef struct VG_CONFIG_NET_COMMON {
    uint8_t byReserved0[64];  //   0
    uint8_t byIPv4[4];        //  64 network byte order
    uint8_t byMask[4];        //  68
    uint8_t byGateway[4];     //  72
    int32_t nWord76;          //  76
    int32_t nPort;            //  80 service port
    int32_t nReserved84;      //  84
    int32_t nWord88;          //  88
    uint8_t byReserved92[17]; //  92
    char szMac[32];           // 109 MAC text
    uint8_t byReserved141[3]; // 141
} VG_CONFIG_NET_COMMON;

// Network settings as dotted texts (112 bytes), configuration command 41.
typedef struct VG_NET_CONFIGURE {
    char szIP[20];       //   0
    char szMask[20];     //  20
    char szGateway[20];  //  40
    char szMac[32];      //  60
    int32_t nPort;       //  92
    int32_t nWord76;     //  96 network word 76 of the device
    int32_t nWord88;     // 100 network word 88 of the device
    int32_t nReadFlag;   // 104 1 after a read
    uint8_t byEnable[4]; // 108 enable flags of the device's second network block
} VG_NET_CONFIGURE;

// One device found by LAN search (420 bytes); Quenda_SearchDevice fills an array of 100.
typedef struct SEARCH_DEVICE_INFO {
    char szDevName[64];             //   0 the dotted address (in its first 32 bytes)
    char szDevIP[32];               //  64 dotted IPv4
    char szUserName[64];            //  96 "admin"
    char szPassWord[64];            // 160 empty
    int32_t nPort;                  // 224
    char szMac[40];                 // 228 MAC text (in its first 32 bytes)
    int32_t devcType;               // 268 QUEN_DEVKIND_*
    int32_t devcFac;                // 272 the family key given to Quenda_InitSDK
    VG_CONFIG_NET_COMMON netCommon; // 276 the device's network block, unchanged
} SEARCH_DEVICE_INFO;

// Channel names, configuration command 1 (4,224 bytes).
typedef struct VG_CHANNELNAME_ENTRY {
    int32_t nChannel; // 0..31
    char szName[128]; // UTF-8; not necessarily zero-terminated
} VG_CHANNELNAME_ENTRY;
typedef struct VG_CHANNELNAME_CFG {
    VG_CHANNELNAME_ENTRY entries[32];
} VG_CHANNELNAME_CFG;

// Talk abilities, configuration command 2 (1,092 bytes): a count, then up to 68 formats.
typedef struct TALK_AUDIO_FORMAT {
    int32_t nFormat; // audio format code
    int32_t nBitsPerSample;
    int32_t nSampleRate; // Hz
    int32_t nReserved;
} TALK_AUDIO_FORMAT;
#define TALK_AUDIO_MAX_FORMATS 68
typedef struct TALK_AUDIO_ABILITY {
    int32_t nCount;
    TALK_AUDIO_FORMAT formats[TALK_AUDIO_MAX_FORMATS];
} TALK_AUDIO_ABILITY;

// The program's description of a login (164 bytes); it keeps one beside a configuration request and
// takes the arguments of Quenda_LoginDevice from it. The plug-in never receives it.
typedef struct LOGININFO {
    int32_t nValue0;     //   0
    int32_t nValue4;     //   4
    int32_t nFamilyKey;  //   8 selects the plug-in
    char szAddress[20];  //  12
    int32_t nPort;       //  32
    char szUserName[64]; //  36
    char szPassWord[64]; // 100
} LOGININFO;

// The parameters of one PTZ command (24 bytes), Quenda_SendPtzCtrl.
typedef struct PtzCommandParam {
    int32_t p0;             //  0 e.g. the preset number
    int32_t p1;             //  4 speed
    int32_t p2;             //  8
    int32_t nReserved12[2]; // 12
    uint8_t byFlag;         // 20 e.g. tour: start (0) or stop (1)
    uint8_t byReserved21[3];
} PtzCommandParam;

// The presets of a channel as PTZ command 10 of Quenda_SendPtzCtrl reads them into pData (9,480 bytes):
// a word, the count, then that many 37-byte entries.
#pragma pack(push, 1)
typedef struct QUEN_PTZ_PRESET {
    uint8_t byChannel;
    uint8_t byPosition;
    uint8_t byPresetNo; // 1-255
    uint8_t bySpeed;
    uint8_t byDwell;
    char szName[32]; // UTF-8, zero-terminated; empty: the device keeps no name
} QUEN_PTZ_PRESET;
typedef struct QUEN_PTZ_PRESET_LIST {
    int32_t nReserved;
    int32_t nCount;
    QUEN_PTZ_PRESET presets[256];
} QUEN_PTZ_PRESET_LIST;
#pragma pack(pop)

// Remote mouse click on the device's own screen (12 bytes), QUENDA_MouseClick.
typedef struct QUEN_MOUSE_CLICK {
    int32_t x; // pixels on the device's screen
    int32_t y;
    int32_t action; // 0 left click, 1 right click, 2 double click
} QUEN_MOUSE_CLICK;

// ---------------------------------------------------------------------------------------------------
// Callbacks

// Message kind 0, on the device module's alarm thread: an alarm state of a login changed. pStates holds
// one byte per channel 0..31 (1 = active) of that event kind, nLength is 32. The bytes are valid during
// the call. The result is not used.
typedef int (*QUENDA_EventCallback)(int hLogin, int nEventKind, unsigned char* pStates, int nLength,
                                    void* pUser);
// Message kind 3, on the device module's notice thread: the three values of the module's connection
// notice (login handle, notice kind (1 = the connection was lost), detail). Its result is returned to
// the module.
typedef int (*QUENDA_NoticeCallback)(int hLogin, int nKind, int nValue, void* pUser);
// Live data, on the login's receive thread: one frame of the shared frame format (ext/mediaframe: a
// 32-byte header, then the payload); nDataType is its codec. Valid during the call.
typedef int (*QUENDA_RealDataCallback)(int hStream, int nDataType, const unsigned char* pData, int nLength,
                                       void* pUser);
// Record-query answer, on the plug-in's query thread, once per query: nCount entries (-1 when the first
// request to the device failed). The entries belong to the plug-in and are valid during the call.
typedef void (*QUENDA_RecordQueryCallback)(VG_Record_File_Info* pFiles, int nCount, void* pUser);
// Playback and download progress, on the login's receive thread: nTotal and nCurrent in seconds
// (playback) or bytes (download); nCurrent -1 reports the end.
typedef void (*QUENDA_PlayPosCallback)(int hPlay, int nTotal, int nCurrent, void* pUser);
// Playback data, on the login's receive thread: one frame of the shared frame format.
typedef int (*QUENDA_PlayDataCallback)(int hPlay, int nDataType, const unsigned char* pData, int nLength,
                                       void* pUser);
// Talk audio from the device, on the login's receive thread: one frame of the shared frame format;
// byFlag is its codec.
typedef void (*QUENDA_TalkCallback)(int hTalk, const char* pData, int nLength, unsigned char byFlag,
                                    void* pUser);

// ---------------------------------------------------------------------------------------------------
// Functions, in the order of the old export table.

// Initialises the plug-in once per process, before any other call; nFamilyKey is reported with every
// LAN-search answer. True when the device module took the callbacks and the connect timing.
QUENSDK_API bool Quenda_InitSDK(int nFamilyKey);
// Logs everything out and frees the plug-in's state; the next call starts afresh.
QUENSDK_API void Quenda_UnInitSDK(void);
// Logs a device in (nLoginType: QUEN_LOGIN_*; szAddress is the address or the device id). Fills *pInfo.
// Returns the login handle, or 0 with the reason in *pError where one is known (else *pError is left as
// the caller set it).
QUENSDK_API int Quenda_LoginDevice(const char* szAddress, int nPort, const char* szUser,
                                   const char* szPassword, LOGIN_DEVICE_INFO* pInfo, int* pError,
                                   int nLoginType);
// Ends a login. True when the device's alarm channel was closed.
QUENSDK_API bool Quenda_Logout(int hLogin);
// Opens a live stream: stream types 0 and 1 (and any other) the main stream, 2 to 4 the sub stream.
// Returns the stream handle, or 0 with the device module's last error in *pError.
QUENSDK_API int Quenda_StartRealPlay(int hLogin, int nChannel, int nStreamType, int nReserved,
                                     QUENDA_RealDataCallback fnData, void* pUser, int* pError);
// Closes a live stream (only the handle is used).
QUENSDK_API bool Quenda_StopRealPlay(int hStream, int hLogin, int nChannel);
// Starts two-way talk; pTalkFormat (the device's 16-byte talk format entry) is not read.
QUENSDK_API int Quenda_StartTalk(int hLogin, const void* pTalkFormat, QUENDA_TalkCallback fnTalk,
                                 void* pUser);
QUENSDK_API int Quenda_StopTalk(int hTalk, int nReserved);
// Sends one talk frame (8-byte talk header, then the audio) to the device.
QUENSDK_API bool Quenda_SendTalkData(int hTalk, const char* pData, int nLength);
// Reads / writes a configuration record by the program's command id (nChannel -1: the whole device;
// nTimeoutMs 0 or less means 2000; byPassThrough: the device's own command and record, of the size the
// device module gives it). pBuffer must hold the command's whole record (the records above for the ids
// that have one; for records kept per channel the layout of every channel, with one channel's record at
// its place); a null buffer is refused. A read writes pBuffer only when it succeeds (id 110 with channel
// 2 clears it first); false for ids this plug-in does not offer in that direction.
QUENSDK_API bool Quenda_GetDevConfig(int hLogin, int nCommand, int nChannel, int nValue, void* pBuffer,
                                     int nTimeoutMs, int nSelector, unsigned char byPassThrough);
QUENSDK_API bool Quenda_SetDevConfig(int hLogin, int nCommand, int nChannel, void* pBuffer, int nSelector,
                                     unsigned char byPassThrough);
// Asks for a key frame on the main (stream types 0 and 1) or sub stream.
QUENSDK_API int Quenda_MakeKeyFrame(int hLogin, int nChannel, int nStreamType);
// One PTZ command; false for a command the device cannot take. Command 10 reads the channel's presets into
// pData (a QUEN_PTZ_PRESET_LIST); the other commands do not use pData. nValue and nReserved are not used.
QUENSDK_API bool Quenda_SendPtzCtrl(int hLogin, int nChannel, int nCommand, const PtzCommandParam* pParam,
                                    void* pData, int nValue, int nReserved);
// Starts a record query on the plug-in's query thread; fnResult is called once with the answer, on that
// thread. 0 started; -1 at once, without waiting, while an earlier query still runs (from its start until
// its fnResult has returned, so also when asked from inside fnResult or by a thread told of its answer);
// fnResult is then never called for the refused query.
QUENSDK_API int Quenda_QueryRecrodFile(const VG_Record_Query_Info* pQuery,
                                       QUENDA_RecordQueryCallback fnResult, void* pUser);
// Plays / downloads one file of a query answer (nChannel is not used: the entry's channel counts). The
// downloads' szLocalFile is a path of this system in UTF-8, like every text here (not the ANSI code page:
// a path converted to it loses what the code page cannot hold and names another file).
QUENSDK_API int Quenda_PlaybackByRecordFile(int hLogin, int nChannel, const VG_Record_File_Info* pFile,
                                            QUENDA_PlayPosCallback fnPos, QUENDA_PlayDataCallback fnData,
                                            void* pUser);
QUENSDK_API int Quenda_DownLoadByRecordFile(int hLogin, int nChannel, const VG_Record_File_Info* pFile,
                                            const char* szLocalFile, QUENDA_PlayPosCallback fnPos,
                                            void* pUser);
// Plays the recordings of a span; pReserved (a render target of the caller) is not used; nExtraWord
// selects the main (0) or sub (1) stream recordings.
QUENSDK_API int Quenda_PlaybackByTime(int hLogin, int nChannel, uint32_t tStart, uint32_t tEnd,
                                      QUENDA_PlayPosCallback fnPos, QUENDA_PlayDataCallback fnData,
                                      void* pUser, void* pReserved, int nExtraWord);
// nCommand 1 plays faster, any other slower, by nValue steps.
QUENSDK_API bool Quenda_PlaybackControl(int hPlay, int nCommand, int nValue);
QUENSDK_API bool Quenda_PausePlayback(int hPlay, int nReserved1, int nReserved2, unsigned char byPause);
QUENSDK_API bool Quenda_StopPlayback(int hPlay, int nReserved1, int nReserved2);
QUENSDK_API bool Quenda_StopDownLoad(int hDownload, int nReserved1, int nReserved2);
// Seeks to the one position given (the other -1): a time (by-time playback: seconds from the span's
// begin or an absolute time) or a byte position (by-file playback). False when both are given.
QUENSDK_API bool Quenda_SeekPlayBack(int hPlay, int nTimePos, int nBytePos, int nReserved1, int nReserved2);
// LAN search into an array of 100 entries; *pCount gets the number found. nSearchValue is the wait in ms.
QUENSDK_API bool Quenda_SearchDevice(SEARCH_DEVICE_INFO* pList, int* pCount, int nSearchValue);
// Registers the callback of a message kind: QUEN_MSG_EVENT takes a QUENDA_EventCallback, QUEN_MSG_NOTICE a
// QUENDA_NoticeCallback; null unregisters. Other kinds are ignored. When it returns, the callback it
// replaced is not running (unless it is called from inside that callback) and is not called again, so the
// caller may free what the old user value points to; it must not hold a lock that the callback takes.
QUENSDK_API void Quenda_SetMessageCallback(int nKind, void* pCallback, void* pUser);
// Sets the device's clock to this computer's local time.
QUENSDK_API bool Quenda_SynDeviceTime(int hLogin);
// Alarm-output control: not offered by this plug-in; always false.
QUENSDK_API bool Quenda_IoControl(int hLogin, int nKind, void* pRecord, int nSize);
// P2P server settings: kind 2 the P2P server (szServer, nValue, szText2); kind 3 the port-mapping server
// (szServer, account szText1, password szText2; answers false). Other kinds: nothing, true. Texts longer
// than their fields (255 bytes for kind 2; 258 for the kind 3 server, 63 for account and password) are
// refused with false and nothing is kept.
QUENSDK_API bool QUENDA_InitP2PServerAddress(const char* szServer, int nValue, const char* szText1,
                                             const char* szText2, int nKind);
QUENSDK_API int QUENDA_MouseClick(int hLogin, const QUEN_MOUSE_CLICK* pClick);
// Starts (1) or stops (0) the device's audio on a live stream.
QUENSDK_API int QUENDA_AudioEnableSend(int hStream, unsigned char byEnable);
// Downloads the recordings of a span into szLocalFile.
QUENSDK_API int QUENDA_DownLoadByTime(int hLogin, int nChannel, uint32_t tStart, uint32_t tEnd,
                                      int nRecordType, const char* szLocalFile, unsigned char byFlag,
                                      QUENDA_PlayPosCallback fnPos, void* pUser, int nReserved);
// Writes a network block to a device found by LAN search and not logged in. 0 or 1 mean success.
QUENSDK_API int QUENDA_SetConfigOverNet(int nKind, int nChannel, VG_CONFIG_NET_COMMON* pNet, int nSize,
                                        int nTimeoutMs);

#ifdef __cplusplus
} // extern "C"

#include <cstddef>
static_assert(sizeof(LOGIN_DEVICE_INFO) == 44, "LOGIN_DEVICE_INFO layout");
static_assert(offsetof(LOGIN_DEVICE_INFO, byExtraLogin) == 32 &&
                  offsetof(LOGIN_DEVICE_INFO, nDeviceValue) == 36,
              "LOGIN_DEVICE_INFO offsets");
static_assert(sizeof(VG_Record_Query_Info) == 300, "VG_Record_Query_Info layout");
static_assert(offsetof(VG_Record_Query_Info, nMaxEntries) == 32 &&
                  offsetof(VG_Record_Query_Info, nExtraWord) == 296,
              "VG_Record_Query_Info offsets");
static_assert(sizeof(VG_Record_File_Info) == 552, "VG_Record_File_Info layout");
static_assert(offsetof(VG_Record_File_Info, tStart) == 12 && offsetof(VG_Record_File_Info, nFileSize) == 276,
              "VG_Record_File_Info offsets");
static_assert(sizeof(VG_CONFIG_NET_COMMON) == 144, "VG_CONFIG_NET_COMMON layout");
static_assert(offsetof(VG_CONFIG_NET_COMMON, byIPv4) == 64 && offsetof(VG_CONFIG_NET_COMMON, nPort) == 80 &&
                  offsetof(VG_CONFIG_NET_COMMON, nWord88) == 88 &&
                  offsetof(VG_CONFIG_NET_COMMON, szMac) == 109,
              "VG_CONFIG_NET_COMMON offsets");
static_assert(sizeof(VG_NET_CONFIGURE) == 112 && offsetof(VG_NET_CONFIGURE, nPort) == 92 &&
                  offsetof(VG_NET_CONFIGURE, byEnable) == 108,
              "VG_NET_CONFIGURE layout");
static_assert(sizeof(SEARCH_DEVICE_INFO) == 420, "SEARCH_DEVICE_INFO layout");
static_assert(offsetof(SEARCH_DEVICE_INFO, szDevIP) == 64 && offsetof(SEARCH_DEVICE_INFO, nPort) == 224 &&
                  offsetof(SEARCH_DEVICE_INFO, szMac) == 228 &&
                  offsetof(SEARCH_DEVICE_INFO, devcType) == 268 &&
                  offsetof(SEARCH_DEVICE_INFO, netCommon) == 276,
              "SEARCH_DEVICE_INFO offsets");
static_assert(sizeof(VG_CHANNELNAME_CFG) == 4224, "VG_CHANNELNAME_CFG layout");
static_assert(sizeof(TALK_AUDIO_ABILITY) == 1092, "TALK_AUDIO_ABILITY layout");
static_assert(sizeof(LOGININFO) == 164 && offsetof(LOGININFO, szPassWord) == 100, "LOGININFO layout");
static_assert(sizeof(PtzCommandParam) == 24 && offsetof(PtzCommandParam, byFlag) == 20,
              "PtzCommandParam layout");
static_assert(sizeof(QUEN_MOUSE_CLICK) == 12, "QUEN_MOUSE_CLICK layout");
static_assert(sizeof(QUEN_PTZ_PRESET) == 37 && sizeof(QUEN_PTZ_PRESET_LIST) == 9480, "preset list layout");
#endif
