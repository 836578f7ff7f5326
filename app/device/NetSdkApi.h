#pragma once
// The program's handle on one loaded device plug-in: one member per function of the plug-in interface
// (plugin/QuenSDK.h, which states what each function does, its records, callbacks and threads), named
// after the function without its prefix: api->LoginDevice(...) calls Quenda_LoginDevice,
// api->MouseClick(...) calls QUENDA_MouseClick. A function the plug-in does not export gives 0, false or
// nothing (SdkFunction.h); callers treat those as failure, and those that must tell a missing function
// from a real 0 ask IsExported (api->QueryRecrodFile.IsExported()).
//
// The functions that return a handle or a start result are traced: after each call they print
// "--------%d\n" with the result on standard output (also 0 for a failed login).
//
// Handles are the plug-in's 32-bit ints (0 none); user values are pointers.
//
// Created by SdkRegistry::LoadAll once per loaded plug-in and owned by the registry; the library is
// never unloaded and Quenda_UnInitSDK is never called. The members keep no state between calls and
// take no lock: any thread may call them, several at a time (the plug-in allows it).
#include <string>

#include "QuenSDK.h"
#include "SdkFunction.h"

// The P2P relay settings handed to every plug-in once (Config.ini group pellox).
struct P2pRelaySettings {
    std::string server;
    int port = 0;
    std::string account;
    std::string password;
    int kind = 0;
};

class NetSdkApi {
public:
    // Keeps the module (null: every function is missing) and the family key, then initialises the
    // plug-in: Quenda_InitSDK(fac), then QUENDA_InitP2PServerAddress(server, port, account, password,
    // kind), once each, even with empty settings; the results are not looked at.
    NetSdkApi(int fac, void* module, const P2pRelaySettings& relay);
    NetSdkApi(const NetSdkApi&) = delete;
    NetSdkApi& operator=(const NetSdkApi&) = delete;

    int Fac() const { return m_fac; }
    void* Module() const { return m_module; }

private:
    const int m_fac;
    void* const m_module; // declared before the functions, which resolve against it

    // clang-format off
#define NETSDK_FUNCTION(prefix, name) \
    SdkFunction<decltype(&::prefix##_##name)> name{m_module, #prefix "_" #name}
#define NETSDK_TRACED(prefix, name) \
    SdkFunction<decltype(&::prefix##_##name), true> name{m_module, #prefix "_" #name}
    // clang-format on

public:
    NETSDK_FUNCTION(Quenda, InitSDK);
    NETSDK_FUNCTION(Quenda, UnInitSDK);
    NETSDK_TRACED(Quenda, LoginDevice);
    NETSDK_FUNCTION(Quenda, Logout);
    NETSDK_TRACED(Quenda, StartRealPlay);
    NETSDK_TRACED(Quenda, StopRealPlay);
    NETSDK_TRACED(Quenda, StartTalk);
    NETSDK_FUNCTION(Quenda, StopTalk);
    NETSDK_TRACED(Quenda, SendTalkData);
    NETSDK_FUNCTION(Quenda, GetDevConfig);
    NETSDK_FUNCTION(Quenda, SetDevConfig);
    NETSDK_FUNCTION(Quenda, MakeKeyFrame);
    NETSDK_FUNCTION(Quenda, SendPtzCtrl);
    NETSDK_TRACED(Quenda, QueryRecrodFile);
    NETSDK_TRACED(Quenda, PlaybackByRecordFile);
    NETSDK_TRACED(Quenda, DownLoadByRecordFile);
    NETSDK_TRACED(Quenda, PlaybackByTime);
    NETSDK_FUNCTION(Quenda, PlaybackControl);
    NETSDK_FUNCTION(Quenda, PausePlayback);
    NETSDK_FUNCTION(Quenda, StopPlayback);
    NETSDK_FUNCTION(Quenda, StopDownLoad);
    NETSDK_FUNCTION(Quenda, SeekPlayBack);
    NETSDK_FUNCTION(Quenda, SearchDevice);
    NETSDK_FUNCTION(Quenda, SetMessageCallback);
    NETSDK_FUNCTION(Quenda, SynDeviceTime);
    NETSDK_FUNCTION(Quenda, IoControl);
    NETSDK_FUNCTION(QUENDA, InitP2PServerAddress);
    NETSDK_TRACED(QUENDA, SetConfigOverNet);
    NETSDK_FUNCTION(QUENDA, AudioEnableSend);
    NETSDK_TRACED(QUENDA, DownLoadByTime);
    NETSDK_FUNCTION(QUENDA, MouseClick);

#undef NETSDK_FUNCTION
#undef NETSDK_TRACED
};
