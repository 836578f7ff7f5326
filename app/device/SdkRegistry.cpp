// The objects that exist before main, in the order they are built (and destroyed in reverse after
// main returns): the SDK registry, the DDNS settings record, its mutex and the DDNS error texts.
// They share this one file so that the order is the declaration order.
#include "SdkRegistry.h"

#include "ProgramDir.h"
#include "TextKey.h"

namespace {
SdkRegistry g_sdkRegistry;
DdnsServerInfo g_ddnsServerInfo;
} // namespace

std::mutex DdnsServerInfoMutex;

const char* const DdnsErrorTexts[10] = {
    "DDNS Interal Error",
    "DDNSNo Error",
    "DDNS Invalid Ip or Port",
    "DDNS Cannot Connect to The DDNS Server",
    "DDNS Send Login Request Failed",
    "DDNS User Name or Password Is Not Correct",
    "DDNS Login to The DDNS Server Timeout",
    "DDNS Send Query By ID Request Failed",
    "DDNS The Device of This ID Is Not Existed",
    "DDNS Query By ID Timeout",
};

SdkRegistry::SdkRegistry() : m_appPath(ProgramDir()), m_sdkPath(m_appPath + QStringLiteral("/SDK")) {}

SdkRegistry::~SdkRegistry() = default;

SdkRegistry* SdkRegistry::GetInstance()
{
    return &g_sdkRegistry;
}

int SdkRegistry::LoadAll()
{
    return 0;
}

DdnsServerInfo* DdnsServerInfo::GetInstance()
{
    std::lock_guard<std::mutex> lock(DdnsServerInfoMutex);
    return &g_ddnsServerInfo;
}

void GetDdnsErrorText(int code, QString* text)
{
    *text = code >= 0 && code < 10 ? QString::fromLatin1(DdnsErrorTexts[code])
                                   : QStringLiteral(TEXT_KEY("Tip.DDNS UnKnown Error"));
}
