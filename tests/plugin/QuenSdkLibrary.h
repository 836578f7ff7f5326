#pragma once
// The device plug-in as the program uses it: libQuenSDK.so loaded from bin/SDK with dlopen and its 31
// functions resolved by name. Also lists the names the library exports (from its ELF symbol table).

#include "QuenSDK.h"

#include <QString>
#include <QStringList>

struct QuenSdkLibrary {
// clang-format off
#define QUENSDK_FUNCTIONS(X) \
    X(Quenda_InitSDK) \
    X(Quenda_UnInitSDK) \
    X(Quenda_LoginDevice) \
    X(Quenda_Logout) \
    X(Quenda_StartRealPlay) \
    X(Quenda_StopRealPlay) \
    X(Quenda_StartTalk) \
    X(Quenda_StopTalk) \
    X(Quenda_SendTalkData) \
    X(Quenda_GetDevConfig) \
    X(Quenda_SetDevConfig) \
    X(Quenda_MakeKeyFrame) \
    X(Quenda_SendPtzCtrl) \
    X(Quenda_QueryRecrodFile) \
    X(Quenda_PlaybackByRecordFile) \
    X(Quenda_DownLoadByRecordFile) \
    X(Quenda_PlaybackByTime) \
    X(Quenda_PlaybackControl) \
    X(Quenda_PausePlayback) \
    X(Quenda_StopPlayback) \
    X(Quenda_StopDownLoad) \
    X(Quenda_SeekPlayBack) \
    X(Quenda_SearchDevice) \
    X(Quenda_SetMessageCallback) \
    X(Quenda_SynDeviceTime) \
    X(Quenda_IoControl) \
    X(QUENDA_InitP2PServerAddress) \
    X(QUENDA_MouseClick) \
    X(QUENDA_AudioEnableSend) \
    X(QUENDA_DownLoadByTime) \
    X(QUENDA_SetConfigOverNet)
    // clang-format on

#define QUENSDK_MEMBER(name) decltype(&::name) name = nullptr;
    QUENSDK_FUNCTIONS(QUENSDK_MEMBER)
#undef QUENSDK_MEMBER

    // Loads the library and resolves every function; false with *error naming what failed.
    bool load(QString* error);
    static QString path();
    static QStringList functionNames();
    // Names of the defined global symbols in the dynamic symbol table of an ELF file.
    static QStringList exportedNames(const QString& file, QString* error);

    void* handle = nullptr;
};
