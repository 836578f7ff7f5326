#pragma once
// Linkwright: the device network module. libLinkwright.so talks to DVRs, NVRs and IP cameras (on
// Linux: the simulated devices of ext/devsim) over one TCP connection per login, with a small framed
// protocol of its own (LwWire.h). The device plug-in links it and calls the functions below.
//
// The old module was bound mostly by ordinal; every function here names the ordinal it stands for.
// Four keep their old names: NET_SDK_InitTunnelA, NET_SDK_InitTunnelB, NET_SDK_GetDevConfigV2 and
// NET_SDK_ClickMouse.
//
// Conventions
// - Handles (login, stream, playback, download, talk) are non-zero 32-bit ints; 0 means failure. A
//   handle is never reused within a process run.
// - Results: functions returning int report success with a value > 0 (or a handle); those returning
//   LW_BOOL report 1 on success. On failure LW_GetLastError() gives the reason (a LW_ERR_* code); the
//   last error is kept per calling thread.
// - Texts (user names, passwords, model and channel names, the devices' file names) are bytes in the ANSI
//   code page the device uses: CP936 (GBK), a superset of ASCII. The module does not convert them. A
//   local file name is a path of this system (UTF-8), opened as given.
// - Every function may be called from several threads at once. Callbacks arrive on the module's own
//   threads (each callback type below names its thread). When a stop, close, remove or logout function
//   returns, no callback for that handle is running and none will follow; such a function may be
//   called from inside a callback of the same handle (it then does not wait for itself).
// - Functions that wait for a device's answer fail with LW_ERR_IN_CALLBACK when called from a
//   callback running on that login's receive thread (they would wait for themselves).
// - A start (live stream, playback, download, talk) that gives up waiting (LW_ERR_TIMEOUT) tells the
//   device to close what it may still open, so a late answer leaves nothing sending.
// - Records whose size is fixed carry static_asserts below; all integers are little-endian.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(LINKWRIGHT_BUILD)
#define LW_API __attribute__((visibility("default")))
#else
#define LW_API
#endif

typedef int LW_BOOL;

// ---------------------------------------------------------------------------------------------------
// Error codes (LW_GetLastError, the login out-value, the open-stream failure)

#define LW_OK 0
#define LW_ERR_NETWORK 0                // login out-value: the device could not be reached
#define LW_ERR_BUSY 7                   // login out-value: the device is busy, try again
#define LW_ERR_P2P_ID_HELD -10000       // LW_CheckP2PId: the id is held; call LW_ReleaseP2PId
#define LW_ERR_NOT_INITIALIZED -10001   // reserved: the module needs no initialisation call
#define LW_ERR_PARAM -10002             // a null pointer, a bad size or an out-of-range value
#define LW_ERR_INVALID_HANDLE -10003    // unknown, closed or stale handle
#define LW_ERR_NOT_SUPPORTED -10004     // the device does not know this command
#define LW_ERR_TIMEOUT -10005           // no answer within the wait
#define LW_ERR_DISCONNECTED -10006      // the login's connection is gone
#define LW_ERR_PROTOCOL -10007          // the device sent something damaged
#define LW_ERR_IN_CALLBACK -10008       // a waiting call from inside a receive-thread callback
#define LW_ERR_FILE -10010              // a download's local file cannot be created or written
#define LW_ERR_NO_RECORD -10011         // no recording in the asked span
#define LW_ERR_OPEN_CHANNEL -11200      // the device refused to open the channel
#define LW_ERR_CHANNEL_NOT_EXIST -11201 // no such channel on the device
#define LW_ERR_CONNECT_CAMERA -11202    // an NVR could not reach the camera of a digital channel
#define LW_ERR_NO_STREAM -11203         // the channel has no such stream (main/sub)
#define LW_ERR_DIGITAL_OFFLINE -11204   // the digital channel is not connected
#define LW_ERR_WRONG_PASSWORD -11301
#define LW_ERR_NO_SUCH_USER -11302
#define LW_ERR_USER_LOCKED -11303
#define LW_ERR_BLACKLISTED -11304
#define LW_ERR_USER_IN_USE -11305 // the device's connection limit is reached
#define LW_ERR_LOGIN_UNKNOWN -11306
#define LW_ERR_HOST_NOT_FOUND -11307
#define LW_ERR_NEEDS_ACTION -11401 // a write the device took but only applies after LW_DeviceAction(…, 0)

// ---------------------------------------------------------------------------------------------------
// Records

// Device information (404 bytes): filled by LW_Login and by configuration command 17.
typedef struct LW_DEVICE_INFO {
    char firmwareVersion[64]; //   0 e.g. "V2.62.R09"
    char reserved0[128];      //  64
    int32_t buildYear;        // 192 firmware build date and time
    int32_t buildMonth;       // 196
    int32_t buildDay;         // 200
    int32_t reserved1;        // 204
    int32_t buildHour;        // 208
    int32_t buildMinute;      // 212
    int32_t buildSecond;      // 216
    int32_t reserved2;        // 220
    char serialNumber[64];    // 224 also the device's P2P id
    int32_t analogChannels;   // 288 255 = not reported
    int32_t reserved3;        // 292
    int32_t alarmInputs;      // 296 255 = not reported
    int32_t alarmOutputs;     // 300 255 = not reported
    int32_t talkChannels;     // 304
    int32_t reserved4;        // 308
    int32_t deviceType;       // 312 LW_DEVTYPE_*
    int32_t videoChannels;    // 316
    int32_t reserved5;        // 320
    int32_t digitalChannels;  // 324
    int32_t reserved6;        // 328
    char model[64];           // 332
    int32_t deviceValue;      // 396 device class word (opaque to the client)
    int32_t ipChannelValue;   // 400 IP channel word (opaque to the client)
} LW_DEVICE_INFO;

#define LW_DEVTYPE_DVR 0
#define LW_DEVTYPE_NVR 1
#define LW_DEVTYPE_IPC 2
#define LW_DEVTYPE_HVR 3
#define LW_DEVTYPE_IVR 4
#define LW_DEVTYPE_MVR 5

// Live stream request (16 bytes), LW_StartRealPlay.
typedef struct LW_STREAM_REQUEST {
    int32_t channel;     // 0-based
    int32_t streamKind;  // 0 main, 1 sub
    int32_t reserved[2]; // 0
} LW_STREAM_REQUEST;

// Frame descriptor handed to the live data callback. The first three fields (data type, data, length)
// are what the plug-in passes on. data points at one whole frame of the shared frame format
// (ext/mediaframe: a 32-byte header, then the payload); the data type is that frame's codec
// (mediaframe::MediaCodec: 1 H.264, 2 H.265, 3 G.711 A-law, 4 G.711 mu-law, 5 PCM16). The bytes are
// valid only during the callback.
typedef struct LW_FRAME_DESC {
    int32_t dataType;
    int32_t reserved0;
    const unsigned char* data;
    int32_t length;
    int32_t keyFrame; // 1 for a video key frame
    int64_t timeMs;   // absolute time of the frame, ms since 1970 UTC
    int32_t width;    // video only
    int32_t height;
} LW_FRAME_DESC;

// Calendar time in the device's local time.
typedef struct LW_TIME {
    int32_t year, month, day, hour, minute, second; // month 1-12
} LW_TIME;

// Record query condition (92 bytes): LW_FindRecordFiles, LW_PlayBackByTime, LW_DownloadByTime.
typedef struct LW_RECORD_COND {
    int32_t channel;            //  0
    int32_t recordType;         //  4 LW_RECTYPE_*; 0 = every type
    int32_t extraWord;          //  8 0 = main stream recordings, 1 = sub stream
    LW_TIME start;              // 12
    LW_TIME end;                // 36
    unsigned char reserved[32]; // 60 zero
} LW_RECORD_COND;

// Record types, as the client's record query sends them: 0 every record, 1..5 the records of one type;
// a picture query adds 10 to the type (10 every picture), 9 also asks for every picture.
#define LW_RECTYPE_ALL 0
#define LW_RECTYPE_ALARM 1
#define LW_RECTYPE_MOTION 2
#define LW_RECTYPE_SCHEDULE 3
#define LW_RECTYPE_MANUAL 4
#define LW_RECTYPE_INTELLIGENT 5
#define LW_RECTYPE_PICTURE 10

// Calendar time inside a record file: like LW_TIME with an unused word after the day.
typedef struct LW_FILE_TIME {
    int32_t year, month, day, reserved, hour, minute, second;
} LW_FILE_TIME;

// One record file (184 bytes): the answers of LW_FindRecordFiles; the argument of LW_PlayBackByFile and
// LW_DownloadByFile (only channel, name and the two times are read there).
typedef struct LW_RECORD_FILE {
    int32_t channel;    //   0
    int32_t fileSize;   //   4 bytes
    int32_t recordType; //   8 LW_RECTYPE_* of the file
    char fileName[108]; //  12
    LW_FILE_TIME start; // 120
    int32_t reserved1;  // 148
    LW_FILE_TIME end;   // 152
    int32_t reserved2;  // 180
} LW_RECORD_FILE;

// LAN search answer (312 bytes), LW_SearchDevice.
typedef struct LW_NET_BLOCK {
    char reserved0[64];          //   0
    uint32_t ipv4;               //  64 network byte order
    uint32_t netmask;            //  68
    uint32_t gateway;            //  72
    int32_t httpPort;            //  76
    int32_t port;                //  80 the device's service port
    int32_t reserved1;           //  84
    int32_t dhcp;                //  88 1 = address from DHCP
    unsigned char reserved2[17]; // 92
    char mac[32];                // 109 "00:11:22:33:44:55"
    unsigned char reserved3[3];  // 141
} LW_NET_BLOCK;

typedef struct LW_SEARCH_ANSWER {
    LW_NET_BLOCK net;         //   0
    char model[64];           // 144
    char serialNumber[64];    // 208
    char firmwareVersion[32]; // 272
    int32_t deviceType;       // 304 LW_DEVTYPE_*
    int32_t reserved;         // 308
} LW_SEARCH_ANSWER;

// Alarm record handed to the alarm callback. The callback may write it (the plug-in does).
typedef struct LW_ALARM_INFO {
    int32_t channel;   // 0-based; for device-wide alarms 0
    int32_t alarmType; // LW_ALARM_*
    int32_t status;    // 0 = the alarm is on (began), 1 = it is off (ended)
    int32_t reserved;
    int64_t deviceTimeMs;
    int32_t reserved2[2];
} LW_ALARM_INFO;

#define LW_ALARM_INPUT 1     // alarm input of the device
#define LW_ALARM_INPUT_IPC 2 // alarm input of a camera behind an NVR
#define LW_ALARM_MOTION 4
#define LW_ALARM_VIDEO_LOSS 5
#define LW_ALARM_VIDEO_COVER 6
#define LW_ALARM_DISK_ERROR 11
#define LW_ALARM_DISK_FULL 12
#define LW_ALARM_NO_DISK 15
#define LW_ALARM_DISK_WRITE_ERROR 16
#define LW_ALARM_ANALYSIS 25

// Remote mouse click (12 bytes), NET_SDK_ClickMouse.
typedef struct LW_MOUSE_CLICK {
    int32_t x; // position on the device's own screen, pixels
    int32_t y;
    int32_t action; // 0 left click, 1 right click, 2 double click
} LW_MOUSE_CLICK;

// Device time record (32 bytes), configuration command 45 (write only).
typedef struct LW_DEVICE_TIME {
    int32_t year, month, day, reserved, hour, minute, second; // month 1-12, local time
    int32_t zero;
} LW_DEVICE_TIME;

// ---------------------------------------------------------------------------------------------------
// Callbacks

// Connection notice: on the module's notice thread. kind is LW_NOTICE_*; value gives details (for
// LW_NOTICE_DISCONNECTED the LW_ERR_* reason). The return value is ignored.
typedef int (*LW_ConnectCallback)(int loginHandle, int kind, int value, void* user);
#define LW_NOTICE_DISCONNECTED 1 // the connection of loginHandle was lost; log out and in again
// The notice comes as soon as the module knows: at once for a connection the device or the network
// closed or reset; within 10 s of the last sign of life for one that went silent (the system's
// keep-alive probes, from 5 s of silence on, go unanswered). A device that is there but sends nothing
// is not a lost connection.

// Alarm: on the module's alarm thread, only for logins whose alarm channel is open. length is
// sizeof(LW_ALARM_INFO). The record belongs to the module and is valid during the call.
typedef int (*LW_AlarmCallback)(int loginHandle, LW_ALARM_INFO* alarm, int length, void* user);

// Live stream data: on the login's receive thread, one call per frame.
typedef int (*LW_RealDataCallback)(int streamHandle, LW_FRAME_DESC* frame, void* user);

// Playback data: on the login's receive thread, one call per frame of the shared frame format; the
// data type is the frame's codec (see LW_FRAME_DESC).
typedef int (*LW_PlayDataCallback)(int handle, int dataType, const unsigned char* data, int length,
                                   void* user);

// Playback and download progress: on the login's receive thread. total and current share one unit
// (seconds of recording for playbacks, bytes for downloads); current -1 reports the end, after the
// last data call (for a download: after the file is complete and closed). A download whose local file
// cannot be written (a full disk) reports current LW_POS_FILE_FAILED once, at once, with the system's
// error number (errno) in total; nothing follows it.
typedef void (*LW_PosCallback)(int handle, int total, int current, void* user);
#define LW_POS_FILE_FAILED (-2)

// Talk audio from the device: on the login's receive thread, one frame of the shared frame format
// (G.711 A-law, mu-law or PCM16); flag is its codec.
typedef void (*LW_TalkCallback)(int talkHandle, const char* data, int length, unsigned char flag, void* user);

// ---------------------------------------------------------------------------------------------------
// Functions. Each names the ordinal of the old module it stands for.

// Ordinal 1. Registers the connection-notice callback (null: none); when it returns the previous
// callback is not running (unless called from it). Returns 1.
LW_API int LW_SetConnectCallback(LW_ConnectCallback cb, void* user);
// Ordinal 2. Logs every login out, closes every handle and joins the module's threads. Returns 1.
LW_API LW_BOOL LW_Cleanup(void);
// Ordinal 3. The last LW_ERR_* code of the calling thread.
LW_API int LW_GetLastError(void);
// Ordinal 4. Connect timing: connect wait in ms (100-60000) and connect tries (1-10). Returns 1.
LW_API LW_BOOL LW_SetConnectTime(int waitMs, int tryTimes);

// Ordinal 5. Logs in to address:port (dotted IPv4 or a host name; with LW_LOGIN_P2P_* flags a device
// id that the P2P tunnel resolves). Fills *info (404 bytes). waitMs 0 uses the connect timing.
// Returns the login handle; on failure 0 with the reason in *outValue (LW_ERR_WRONG_PASSWORD,
// LW_ERR_NO_SUCH_USER, ..., LW_ERR_TIMEOUT, LW_ERR_NETWORK (0), LW_ERR_BUSY). On success *outValue is
// 1 when the device asks for an extra login step, else 0. p2pFlag 1 marks a login through a local
// port mapping (only the log line differs).
#define LW_LOGIN_P2P_ID 0x100
#define LW_LOGIN_P2P_TUNNEL_A 0x200
#define LW_LOGIN_P2P_TUNNEL_B 0x400
LW_API int LW_Login(const char* address, uint16_t port, const char* user, const char* password,
                    LW_DEVICE_INFO* info, int extraFlags, int* outValue, int waitMs, int p2pFlag);
// Ordinal 6. Ends a login: closes its streams, playbacks, downloads and talk first. Returns 1.
LW_API LW_BOOL LW_Logout(int loginHandle);
// Ordinal 7. Registers the alarm callback (null: none), like LW_SetConnectCallback. Returns 1.
LW_API LW_BOOL LW_SetAlarmCallback(LW_AlarmCallback cb, void* user);
// Ordinals 8 and 9. Opens / closes the alarm channel of a login; alarms arrive only while it is open.
LW_API LW_BOOL LW_OpenAlarmChannel(int loginHandle);
LW_API LW_BOOL LW_CloseAlarmChannel(int loginHandle);

// Ordinal 10. Reads configuration record `command` of `channel` (-1 = the whole device) into buffer.
// size 0 asks for the record's own size, which the buffer must hold: one channel's entry when a channel
// of a per-channel record is named, else the whole record (LW_ConfigRecordSize). Fewer bytes answered
// than asked leave the rest zero. *returned gets the bytes written. Returns 1 or 0.
LW_API int LW_GetConfig(int loginHandle, int command, int channel, void* buffer, int size, int* returned,
                        int timeoutMs);
// Ordinal 11. Writes a configuration record (size 0: the record's own size, as for ordinal 10).
// Returns 1 or 0.
LW_API int LW_SetConfig(int loginHandle, int command, int channel, const void* buffer, int size,
                        int timeoutMs);
// Ordinal 12. Writes a configuration record to a device found by LAN search and not logged in;
// the block must be the 144-byte network block (command 20) naming the device by its MAC text.
// Returns 1 on success, a negative LW_ERR_* otherwise.
LW_API int LW_SetConfigOverNet(int command, int channel, const void* buffer, int size, int timeoutMs);
// Ordinal 13. Reads the table of connected clients (20,484 bytes: int count, 128 entries of 160
// bytes: user name[24], address[32], client name[68], 36 bytes of times). value non-zero = all.
LW_API LW_BOOL LW_GetClientTable(int loginHandle, int value, void* buffer, int size, int timeoutMs);
// Ordinal 57. Reads the device's 100-byte ability record.
LW_API LW_BOOL LW_GetAbility(int loginHandle, void* buffer100);
// Ordinal 59. Reads the 9,220-byte channel status record of a channel.
LW_API LW_BOOL LW_GetChannelStatus(int loginHandle, int channel, void* buffer, int timeoutMs);
// By name. Reads configuration record `command` with a condition word (conditionSize 4..32 bytes of
// which the first word is `condition`). Returns 1 or 0.
LW_API int NET_SDK_GetDevConfigV2(int loginHandle, int command, int channel, int condition, int conditionSize,
                                  void* buffer, int size, int* returned, int timeoutMs);
// Ordinal 36. Device action: 0 restart, 1 reload the connected-client table. Returns 1 or 0.
LW_API LW_BOOL LW_DeviceAction(int loginHandle, int action, int timeoutMs);

// Ordinal 14. Opens a live stream. waitMs 0 uses the connect timing. Returns the stream handle; on
// failure 0 and LW_GetLastError() (LW_ERR_CHANNEL_NOT_EXIST, LW_ERR_OPEN_CHANNEL, LW_ERR_TIMEOUT ...).
// Frames flow to the callback registered with LW_SetRealDataCallback; until then they are dropped.
LW_API int LW_StartRealPlay(int loginHandle, const LW_STREAM_REQUEST* request, int waitMs);
// Ordinal 15. Closes a live stream (and drops its callback). Returns 1, or 0 for an unknown handle.
LW_API LW_BOOL LW_StopRealPlay(int streamHandle);
// Ordinals 19 and 20. Sets / removes the data callback of a live stream. Remove returns 0 (and keeps
// the callback) when cb and user are not the ones set.
LW_API LW_BOOL LW_SetRealDataCallback(int streamHandle, LW_RealDataCallback cb, void* user);
LW_API LW_BOOL LW_RemoveRealDataCallback(int streamHandle, LW_RealDataCallback cb, void* user);
// Ordinal 56. Asks for a key frame on the main (0) or sub (1) stream of a channel.
LW_API LW_BOOL LW_MakeKeyFrame(int loginHandle, int channel, int sub);
// Ordinal 67. Starts (1) or stops (0) the device's audio on a live stream.
LW_API LW_BOOL LW_AudioEnable(int streamHandle, int enable);

// Ordinal 21. Finds record files: up to size / 184 answers (at most 64 a page), sorted by start time,
// of files that overlap the condition's span. *count gets the number. Returns 1 (also for none) or 0.
LW_API int LW_FindRecordFiles(int loginHandle, const LW_RECORD_COND* cond, LW_RECORD_FILE* buffer, int size,
                              int* count, int timeoutMs);
// Ordinal 23. Plays a record file at real-time pace. Position: total and current in seconds.
LW_API int LW_PlayBackByFile(int loginHandle, const LW_RECORD_FILE* file, LW_PosCallback pos,
                             LW_PlayDataCallback data, void* user);
// Ordinal 25. Plays the recordings of a span.
LW_API int LW_PlayBackByTime(int loginHandle, const LW_RECORD_COND* cond, LW_PlayDataCallback data,
                             void* dataUser, LW_PosCallback pos, void* posUser);
// Ordinals 26 and 30. Stop a playback / a download (a stopped download leaves its partial file).
LW_API LW_BOOL LW_StopPlayBack(int handle);
LW_API LW_BOOL LW_StopDownload(int handle);
// Ordinal 27. Playback control: LW_PLAY_* command and value.
#define LW_PLAY_PAUSE 0  // value ignored
#define LW_PLAY_RESUME 1 // value ignored
#define LW_PLAY_SEEK                                                                                         \
    2                    // by-file playback: value = byte position in the file; by-time playback:
                         // value = absolute time (time_t) within the span, or seconds from its begin
#define LW_PLAY_FASTER 3 // value = steps (1 when 0); speeds 1/16x ... 16x
#define LW_PLAY_SLOWER 4
LW_API LW_BOOL LW_PlayBackControl(int handle, int command, int value);
// Ordinal 28. Downloads a record file into localFile (a path of this system), written in the shared frame
// format; a picture file (sent as one picture frame) is written as it is, a JPEG file. Position: total
// and current in bytes. localFile is made new (mode 0600): a name that exists already, a link among
// them, fails with LW_ERR_FILE and is left as it is (so for LW_DownloadByTime). A caller that made the
// file itself lends it by its descriptor, localFile "/proc/self/fd/<n>" (open until the call returns):
// that regular file is written from its start, and never removed.
LW_API int LW_DownloadByFile(int loginHandle, const LW_RECORD_FILE* file, const char* localFile,
                             LW_PosCallback pos, void* user);
// Ordinal 58. Downloads the recordings of a span. flag and mode are kept for the caller's protocol
// (mode 2 = by time) and otherwise not used.
LW_API int LW_DownloadByTime(int loginHandle, const LW_RECORD_COND* cond, const char* localFile, int flag,
                             LW_PosCallback pos, void* user, int mode);

// Ordinal 35. PTZ command (LW_PTZ_* code 0-35) with three values and a flag. Among them (x the number):
#define LW_PTZ_PATTERN_RECORD 14     // start recording pattern x
#define LW_PTZ_PATTERN_RECORD_END 15 // end recording pattern x
#define LW_PTZ_PATTERN_RUN 16        // run pattern x
#define LW_PTZ_PRESET_SET 17         // store the position as preset x
#define LW_PTZ_PRESET_CLEAR 18       // forget preset x
#define LW_PTZ_PRESET_CALL 19        // go to preset x
#define LW_PTZ_PATTERN_STOP 31       // stop pattern x
#define LW_PTZ_AUX_ON 33             // switch auxiliary output x on
#define LW_PTZ_AUX_OFF 34            // switch auxiliary output x off
LW_API LW_BOOL LW_PtzControl(int loginHandle, int channel, int command, int x, int y, int z, int flag);
// Not of the old module: the presets stored on a channel, their numbers (1-255) ascending, one byte each,
// at most size of them; *count gets how many.
LW_API LW_BOOL LW_GetPtzPresets(int loginHandle, int channel, unsigned char* numbers, int size, int* count);
// By name. Remote mouse click on the device's own screen.
LW_API LW_BOOL NET_SDK_ClickMouse(int loginHandle, const LW_MOUSE_CLICK* click);

// Ordinal 37. LAN search: sends a probe to the discovery port on loopback and gathers answers for
// waitMs (50-10000) into buffer (size / 312 answers at most). *bytes gets 312 x answers. Returns 1 when
// at least one device answered.
LW_API LW_BOOL LW_SearchDevice(void* buffer, int size, int* bytes, int waitMs);
// Not of the old module: the UDP port LAN search and the P2P tunnel use (default 29010, or the
// environment variable LINKWRIGHT_DISCOVERY_PORT).
LW_API void LW_SetDiscoveryPort(int port);

// Ordinals 38, 39, 40. Talk: start (device audio flows to cb), send one talk frame, stop.
LW_API int LW_StartTalk(int loginHandle, LW_TalkCallback cb, void* user);
LW_API LW_BOOL LW_SendTalkData(int talkHandle, const char* data, int length);
LW_API LW_BOOL LW_StopTalk(int talkHandle);

// Ordinal 60. Client identity, shown in the device's connected-client table. identityKey should be
// LW_IDENTITY_KEY. Returns 1.
#define LW_IDENTITY_KEY 0x4C570100
LW_API LW_BOOL LW_SetClientIdentity(const char* clientName, const char* dateText, int identityKey,
                                    int version, int kind);
// Ordinals 62 and 63. P2P ids: check resolves the id through the discovery port (0 ok,
// LW_ERR_HOST_NOT_FOUND unknown, LW_ERR_P2P_ID_HELD held by an unfinished login); release clears it.
LW_API int LW_CheckP2PId(const char* id);
LW_API int LW_ReleaseP2PId(const char* id);
// By name. Start the two P2P tunnel providers (resolution of ids through the discovery port). 1.
LW_API LW_BOOL NET_SDK_InitTunnelA(void);
LW_API LW_BOOL NET_SDK_InitTunnelB(void);

// Not of the old module: the natural size of a configuration record (for size 0 reads and writes),
// 0 when the module does not know the command.
LW_API int LW_ConfigRecordSize(int command);

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(LW_DEVICE_INFO) == 404, "device info is 404 bytes");
static_assert(sizeof(LW_STREAM_REQUEST) == 16, "stream request is 16 bytes");
static_assert(sizeof(LW_RECORD_COND) == 92, "record condition is 92 bytes");
static_assert(sizeof(LW_RECORD_FILE) == 184, "record file is 184 bytes");
static_assert(sizeof(LW_NET_BLOCK) == 144, "network block is 144 bytes");
static_assert(sizeof(LW_SEARCH_ANSWER) == 312, "search answer is 312 bytes");
static_assert(sizeof(LW_MOUSE_CLICK) == 12, "click record is 12 bytes");
static_assert(sizeof(LW_DEVICE_TIME) == 32, "device time is 32 bytes");
static_assert(sizeof(LW_ALARM_INFO) == 32, "alarm record is 32 bytes");
#endif
