// A device plug-in and decoder library in one, exporting only a few functions of each interface, so
// that tests see what the program does with libraries that implement part of them. It notes the calls
// it gets (PartialSdk_Calls).
#include <string>

#include "PlayApi.h"
#include "QuenSDK.h"

#define PARTIAL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string g_calls;
}

PARTIAL_EXPORT const char* PartialSdk_Calls()
{
    return g_calls.c_str();
}

PARTIAL_EXPORT bool Quenda_InitSDK(int nFamilyKey)
{
    g_calls += "init " + std::to_string(nFamilyKey) + ";";
    return true;
}

PARTIAL_EXPORT bool QUENDA_InitP2PServerAddress(const char* szServer, int nValue, const char* szText1,
                                                const char* szText2, int nKind)
{
    g_calls += "p2p " + std::string(szServer) + " " + std::to_string(nValue) + " " + szText1 + " " + szText2 +
               " " + std::to_string(nKind) + ";";
    return true;
}

PARTIAL_EXPORT int Quenda_LoginDevice(const char*, int nPort, const char*, const char*,
                                      LOGIN_DEVICE_INFO* pInfo, int* pError, int)
{
    pInfo->nTotalChannels = 4;
    *pError = 0;
    return nPort == 0 ? 0 : 77;
}

PARTIAL_EXPORT int PlayApi_GetVolume(int port)
{
    return 1000 + port;
}

PARTIAL_EXPORT bool PlayApi_PlayPause(int, bool pause)
{
    return pause;
}
