// The 31 exported functions. Each fetches the context (creating it on first use) and forwards to it, or,
// where no state is involved, translates the call onto the device network module directly.

#include "QuenSDK.h"

#include "DevConfig.h"
#include "ModuleRecords.h"
#include "PluginContext.h"
#include "TimeConvert.h"

#include <cstring>
#include <ctime>
#include <type_traits>

using quensdk::PluginContext;

// The program's playback, download and talk callbacks are handed to the device module unchanged.
static_assert(std::is_same<QUENDA_PlayPosCallback, LW_PosCallback>::value, "position callbacks match");
// If the program's and the module's callback types ever differ, the build stops here rather than
// pointers of different types being passed through.
static_assert(std::is_same<QUENDA_PlayDataCallback, LW_PlayDataCallback>::value,
              "playback data callbacks match");
static_assert(std::is_same<QUENDA_TalkCallback, LW_TalkCallback>::value, "talk callbacks match");

namespace {

// Timeout of a configuration read when the caller passes 0.
constexpr int kDefaultConfigTimeoutMs = 2000;
// How long Quenda_SynDeviceTime lets the device module wait on the clock write.
constexpr int kTimeSyncWaitMs = 2000;
// Used by QUENDA_SetConfigOverNet in place of whatever timeout the caller gives.
constexpr int kSetOverNetWaitMs = 10000;
constexpr int kNetworkCommand = 20; // the device's network block
constexpr int kClockCommand = 45;   // the device's clock
// Last argument of LW_DownloadByTime for a download over a time span.
constexpr int kDownloadByTimeMode = 2;

// Every export goes through here, so the first call of any of them creates the context.
PluginContext& Context()
{
    return *PluginContext::Get();
}

} // namespace

extern "C" {

QUENSDK_API bool Quenda_InitSDK(int nFamilyKey)
{
    return Context().Init(nFamilyKey);
}

// The context is fetched first, so Release runs with a context in place even when no call came
// before.
QUENSDK_API void Quenda_UnInitSDK(void)
{
    Context();
    PluginContext::Release();
}

QUENSDK_API int Quenda_LoginDevice(const char* szAddress, int nPort, const char* szUser,
                                   const char* szPassword, LOGIN_DEVICE_INFO* pInfo, int* pError,
                                   int nLoginType)
{
    return Context().Login(szAddress, nPort, szUser, szPassword, pInfo, pError, nLoginType);
}

QUENSDK_API bool Quenda_Logout(int hLogin)
{
    return Context().Logout(hLogin);
}

QUENSDK_API int Quenda_StartRealPlay(int hLogin, int nChannel, int nStreamType, int nReserved,
                                     QUENDA_RealDataCallback fnData, void* pUser, int* pError)
{
    (void)nReserved;
    return Context().StartRealPlay(hLogin, nChannel, nStreamType, fnData, pUser, pError);
}

QUENSDK_API bool Quenda_StopRealPlay(int hStream, int hLogin, int nChannel)
{
    (void)hLogin;
    (void)nChannel;
    return Context().StopRealPlay(hStream);
}

QUENSDK_API int Quenda_StartTalk(int hLogin, const void* pTalkFormat, QUENDA_TalkCallback fnTalk, void* pUser)
{
    (void)pTalkFormat; // the device talks in its own format; the program encodes to it
    // The context is fetched only so that it exists; talk goes straight to the device module with
    // the caller's callback, whose type matches the module's (asserted above).
    Context();
    return LW_StartTalk(hLogin, fnTalk, pUser);
}

QUENSDK_API int Quenda_StopTalk(int hTalk, int nReserved)
{
    (void)nReserved;
    Context();
    return LW_StopTalk(hTalk);
}

QUENSDK_API bool Quenda_SendTalkData(int hTalk, const char* pData, int nLength)
{
    Context();
    // The module's int result becomes true for any non-zero value.
    return LW_SendTalkData(hTalk, pData, nLength) != 0;
}

QUENSDK_API bool Quenda_GetDevConfig(int hLogin, int nCommand, int nChannel, int nValue, void* pBuffer,
                                     int nTimeoutMs, int nSelector, unsigned char byPassThrough)
{
    quensdk::ConfigRead r;
    r.loginHandle = hLogin;
    r.command = nCommand;
    r.channel = nChannel;
    r.value = nValue;
    r.buffer = pBuffer;
    // Only 0 is replaced: 0 becomes 2000 ms, while another value, 5000 say, is passed on as it is.
    r.timeoutMs = nTimeoutMs == 0 ? kDefaultConfigTimeoutMs : nTimeoutMs;
    r.selector = nSelector;
    // Any non-zero byte counts as pass-through, so 2 gives true just as 1 does.
    r.passThrough = byPassThrough != 0;
    // ReadDevConfig does all the work on the packed request; this export only gathers the
    // arguments.
    return quensdk::ReadDevConfig(Context(), r);
}

QUENSDK_API bool Quenda_SetDevConfig(int hLogin, int nCommand, int nChannel, void* pBuffer, int nSelector,
                                     unsigned char byPassThrough)
{
    quensdk::ConfigWrite w;
    w.loginHandle = hLogin;
    w.command = nCommand;
    w.channel = nChannel;
    w.buffer = pBuffer;
    w.selector = nSelector;
    w.passThrough = byPassThrough != 0;
    // Unlike a read, a write request has no timeout field to fill.
    return quensdk::WriteDevConfig(Context(), w);
}

QUENSDK_API int Quenda_MakeKeyFrame(int hLogin, int nChannel, int nStreamType)
{
    Context();
    // Stream types 0 and 1 give 0 (main stream); any other, 3 say, gives 1 (sub stream).
    return LW_MakeKeyFrame(hLogin, nChannel, nStreamType == 0 || nStreamType == 1 ? 0 : 1);
}

QUENSDK_API bool Quenda_SendPtzCtrl(int hLogin, int nChannel, int nCommand, const PtzCommandParam* pParam,
                                    void* pData, int nValue, int nReserved)
{
    (void)nValue;
    (void)nReserved;
    // nValue and nReserved are dropped; pData is handed on whatever the command.
    return Context().SendPtz(hLogin, nChannel, nCommand, pParam, pData);
}

QUENSDK_API int Quenda_QueryRecrodFile(const VG_Record_Query_Info* pQuery,
                                       QUENDA_RecordQueryCallback fnResult, void* pUser)
{
    return Context().QueryRecordFile(pQuery, fnResult, pUser);
}

QUENSDK_API int Quenda_PlaybackByRecordFile(int hLogin, int nChannel, const VG_Record_File_Info* pFile,
                                            QUENDA_PlayPosCallback fnPos, QUENDA_PlayDataCallback fnData,
                                            void* pUser)
{
    (void)nChannel;
    Context();
    // Without an entry there is nothing to convert, so handle 0 is returned before the module is
    // called.
    if (!pFile)
        return 0;
    // The entry is turned into the module's file record; nChannel is not consulted because the
    // entry carries its own channel.
    const LW_RECORD_FILE file = quensdk::ModuleFileFromEntry(*pFile);
    return LW_PlayBackByFile(hLogin, &file, fnPos, fnData, pUser);
}

QUENSDK_API int Quenda_DownLoadByRecordFile(int hLogin, int nChannel, const VG_Record_File_Info* pFile,
                                            const char* szLocalFile, QUENDA_PlayPosCallback fnPos,
                                            void* pUser)
{
    (void)nChannel;
    Context();
    // As for playback, a missing entry yields handle 0.
    if (!pFile)
        return 0;
    const LW_RECORD_FILE file = quensdk::ModuleFileFromEntry(*pFile);
    return LW_DownloadByFile(hLogin, &file, szLocalFile, fnPos, pUser);
}

QUENSDK_API int Quenda_PlaybackByTime(int hLogin, int nChannel, uint32_t tStart, uint32_t tEnd,
                                      QUENDA_PlayPosCallback fnPos, QUENDA_PlayDataCallback fnData,
                                      void* pUser, void* pReserved, int nExtraWord)
{
    (void)pReserved;
    Context();
    // Playback by time passes record type 0 and the caller's extra word.
    const LW_RECORD_COND cond = quensdk::MakeCondition(nChannel, 0, nExtraWord, tStart, tEnd);
    // pUser is given twice: once with the data callback and once with the position callback.
    return LW_PlayBackByTime(hLogin, &cond, fnData, pUser, fnPos, pUser);
}

QUENSDK_API bool Quenda_PlaybackControl(int hPlay, int nCommand, int nValue)
{
    Context();
    // nCommand 1 maps to LW_PLAY_FASTER; 0, 2 or any other value maps to LW_PLAY_SLOWER, in each
    // case by nValue.
    return LW_PlayBackControl(hPlay, nCommand == 1 ? LW_PLAY_FASTER : LW_PLAY_SLOWER, nValue) != 0;
}

QUENSDK_API bool Quenda_PausePlayback(int hPlay, int nReserved1, int nReserved2, unsigned char byPause)
{
    (void)nReserved1;
    (void)nReserved2;
    Context();
    // Any non-zero byPause pauses and 0 resumes; the value argument is 0 because neither uses one.
    return LW_PlayBackControl(hPlay, byPause ? LW_PLAY_PAUSE : LW_PLAY_RESUME, 0) != 0;
}

QUENSDK_API bool Quenda_StopPlayback(int hPlay, int nReserved1, int nReserved2)
{
    (void)nReserved1;
    (void)nReserved2;
    Context();
    return LW_StopPlayBack(hPlay) != 0;
}

QUENSDK_API bool Quenda_StopDownLoad(int hDownload, int nReserved1, int nReserved2)
{
    (void)nReserved1;
    (void)nReserved2;
    Context();
    return LW_StopDownload(hDownload) != 0;
}

QUENSDK_API bool Quenda_SeekPlayBack(int hPlay, int nTimePos, int nBytePos, int nReserved1, int nReserved2)
{
    (void)nReserved1;
    (void)nReserved2;
    Context();
    // The position given is the one whose partner is -1: time 30 with bytes -1 seeks to 30, and
    // time -1 with bytes 4096 seeks to 4096. Both use the same LW_PLAY_SEEK command.
    if (nBytePos == -1)
        return LW_PlayBackControl(hPlay, LW_PLAY_SEEK, nTimePos) != 0;
    if (nTimePos == -1)
        return LW_PlayBackControl(hPlay, LW_PLAY_SEEK, nBytePos) != 0;
    // Two real positions, such as 30 and 4096, are ambiguous and refused.
    return false;
}

QUENSDK_API bool Quenda_SearchDevice(SEARCH_DEVICE_INFO* pList, int* pCount, int nSearchValue)
{
    return Context().SearchDevice(pList, pCount, nSearchValue);
}

QUENSDK_API void Quenda_SetMessageCallback(int nKind, void* pCallback, void* pUser)
{
    Context().SetMessageCallback(nKind, pCallback, pUser);
}

QUENSDK_API bool Quenda_SynDeviceTime(int hLogin)
{
    Context();
    int f[6];
    // f receives the current year, month, day, hour, minute and second, in the order the copy
    // below reads them.
    TimeToFields(f, int64_t(std::time(nullptr)));
    LW_DEVICE_TIME t;
    // Zeroed first, so any field of the record not set here reaches the device as 0.
    std::memset(&t, 0, sizeof t);
    t.year = f[0];
    t.month = f[1];
    t.day = f[2];
    t.hour = f[3];
    t.minute = f[4];
    t.second = f[5];
    // Channel -1 addresses the whole device; only a positive module result counts as success.
    return LW_SetConfig(hLogin, kClockCommand, -1, &t, int(sizeof t), kTimeSyncWaitMs) > 0;
}

QUENSDK_API bool Quenda_IoControl(int hLogin, int nKind, void* pRecord, int nSize)
{
    (void)hLogin;
    (void)nKind;
    (void)pRecord;
    (void)nSize;
    // The context is still created, as for every other export, before the fixed false.
    Context();
    return false;
}

QUENSDK_API bool QUENDA_InitP2PServerAddress(const char* szServer, int nValue, const char* szText1,
                                             const char* szText2, int nKind)
{
    return Context().InitP2PServerAddress(szServer, nValue, szText1, szText2, nKind);
}

QUENSDK_API int QUENDA_MouseClick(int hLogin, const QUEN_MOUSE_CLICK* pClick)
{
    Context();
    // A null click goes to the module unchanged rather than being dereferenced.
    if (!pClick)
        return NET_SDK_ClickMouse(hLogin, nullptr);
    LW_MOUSE_CLICK click;
    static_assert(sizeof click == sizeof *pClick, "click records match");
    // The two records are distinct types of equal size (asserted), so the bytes are copied rather
    // than the pointer cast.
    std::memcpy(&click, pClick, sizeof click);
    return NET_SDK_ClickMouse(hLogin, &click);
}

QUENSDK_API int QUENDA_AudioEnableSend(int hStream, unsigned char byEnable)
{
    Context();
    return LW_AudioEnable(hStream, byEnable);
}

QUENSDK_API int QUENDA_DownLoadByTime(int hLogin, int nChannel, uint32_t tStart, uint32_t tEnd,
                                      int nRecordType, const char* szLocalFile, unsigned char byFlag,
                                      QUENDA_PlayPosCallback fnPos, void* pUser, int nReserved)
{
    (void)nReserved;
    Context();
    // Here the record type is the caller's and the extra word is 0, the reverse of playback by
    // time.
    const LW_RECORD_COND cond = quensdk::MakeCondition(nChannel, nRecordType, 0, tStart, tEnd);
    return LW_DownloadByTime(hLogin, &cond, szLocalFile, byFlag, fnPos, pUser, kDownloadByTimeMode);
}

QUENSDK_API int QUENDA_SetConfigOverNet(int nKind, int nChannel, VG_CONFIG_NET_COMMON* pNet, int nSize,
                                        int nTimeoutMs)
{
    // Whatever the caller asks, the device takes its network block as one record of the whole device.
    (void)nKind;
    (void)nChannel;
    (void)nTimeoutMs;
    Context();
    // The network block and its size go through untouched, and the module's result is returned as
    // it is.
    return LW_SetConfigOverNet(kNetworkCommand, -1, pNet, nSize, kSetOverNetWaitMs);
}

} // extern "C"
