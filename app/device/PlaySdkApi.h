#pragma once
// The program's handle on one loaded decoder library: one member per function of the decoder interface
// (ext/playapi/PlayApi.h, which states what each function does, its ports, callbacks and threads),
// named after the function without its prefix: api->OpenStreamEx(...) calls PlayApi_OpenStreamEx. A
// function the decoder does not export gives false, 0 or 0.0 and does nothing (SdkFunction.h); callers
// treat those as failure of that step, and those that must tell a missing function from a real 0 ask
// IsExported (api->GetPlayPos.IsExported()). Nothing is printed.
//
// Created by SdkRegistry::LoadAll once per loaded decoder and owned by the registry; the library is
// never unloaded. The members keep no state and take no lock: any thread may call them (the decoder
// allows it, also from inside its own callbacks).
#include "PlayApi.h"
#include "SdkFunction.h"

class PlaySdkApi {
public:
    // Keeps the decoder type and the module (null: every function is missing).
    PlaySdkApi(int type, void* module) : m_type(type), m_module(module) {}
    PlaySdkApi(const PlaySdkApi&) = delete;
    PlaySdkApi& operator=(const PlaySdkApi&) = delete;

    int Type() const { return m_type; }
    void* Module() const { return m_module; }

private:
    const int m_type;
    void* const m_module; // declared before the functions, which resolve against it

    // clang-format off
#define PLAYSDK_FUNCTION(name) SdkFunction<decltype(&::PlayApi_##name)> name{m_module, "PlayApi_" #name}
    // clang-format on

public:
    PLAYSDK_FUNCTION(InitDDraw);
    PLAYSDK_FUNCTION(OpenStream);
    PLAYSDK_FUNCTION(OpenStreamEx);
    PLAYSDK_FUNCTION(SetStreamOpenMode);
    PLAYSDK_FUNCTION(CloseStream);
    PLAYSDK_FUNCTION(InputData);
    PLAYSDK_FUNCTION(GetSourceBufferRemain);
    PLAYSDK_FUNCTION(ResetSourceBuffer);
    PLAYSDK_FUNCTION(OpenFile);
    PLAYSDK_FUNCTION(OpenFileEx);
    PLAYSDK_FUNCTION(CloseFile);
    PLAYSDK_FUNCTION(GetPlayPos);
    PLAYSDK_FUNCTION(SetPlayPos);
    PLAYSDK_FUNCTION(PlayOneByOneForhead);
    PLAYSDK_FUNCTION(PlayOneByOneBack);
    PLAYSDK_FUNCTION(StartPlay);
    PLAYSDK_FUNCTION(StopPlay);
    PLAYSDK_FUNCTION(PlayPause);
    PLAYSDK_FUNCTION(PlayFast);
    PLAYSDK_FUNCTION(PlaySlow);
    PLAYSDK_FUNCTION(RefreshPlay);
    PLAYSDK_FUNCTION(SetDisplayBuf);
    PLAYSDK_FUNCTION(GetBufferValue);
    PLAYSDK_FUNCTION(ResetBuffer);
    PLAYSDK_FUNCTION(QueryInfo);
    PLAYSDK_FUNCTION(GetH265);
    PLAYSDK_FUNCTION(SetParam);
    PLAYSDK_FUNCTION(SetDisplayCallBack);
    PLAYSDK_FUNCTION(SetFileRefCallBack);
    PLAYSDK_FUNCTION(SetFileEndCallBack);
    PLAYSDK_FUNCTION(SetNeedDecodePasswordCallbackFun);
    PLAYSDK_FUNCTION(SetColor);
    PLAYSDK_FUNCTION(GetColor);
    PLAYSDK_FUNCTION(CatchPic);
    PLAYSDK_FUNCTION(StartDataRecord);
    PLAYSDK_FUNCTION(StopDataRecord);
    PLAYSDK_FUNCTION(GetRecordState);
    PLAYSDK_FUNCTION(PlaySound);
    PLAYSDK_FUNCTION(StopSoundShare);
    PLAYSDK_FUNCTION(StopSound);
    PLAYSDK_FUNCTION(SetVolume);
    PLAYSDK_FUNCTION(GetVolume);
    PLAYSDK_FUNCTION(OpenAudioRecord);
    PLAYSDK_FUNCTION(CloseAudioRecord);
    // Our own decoder's picture path with the decoder's planes and strides, beside the 43 functions;
    // missing in other decoders, whose pictures keep coming through the display callback.
    PLAYSDK_FUNCTION(SetPlanesCallBack);
    // Our own decoder's pacing of several playback ports by one clock (synchronous playback); other
    // decoders pace each port alone.
    PLAYSDK_FUNCTION(SetSyncClock);
    // Our own decoder's stop of a recording that names the file kept (a numbered name beside the one
    // asked for when that was taken meanwhile); other decoders write at the name asked for.
    PLAYSDK_FUNCTION(StopDataRecordEx);
    // Our own decoder's identity of a running recording's file (its disk and inode), which the note of
    // the recording keeps; other decoders do not tell it.
    PLAYSDK_FUNCTION(GetRecordFileId);

#undef PLAYSDK_FUNCTION
};
