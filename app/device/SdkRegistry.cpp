// The objects that exist before main, in the order they are built (and destroyed in reverse after
// main returns): the SDK registry, the DDNS settings record, its mutex and the DDNS error texts.
// They share this one file so that the order is the declaration order.
#include "SdkRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <dlfcn.h>
#include <iterator>
#include <tinyxml2.h>

#include "CAppContext.h"
#include "CDataManager.h"
#include "FieldText.h"
#include "ProgramDir.h"
#include "TextKey.h"
#include "WalkCursor.h"
#include "XmlStoreFile.h"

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

namespace {

bool IsSharedLibrary(const std::string& path)
{
    const size_t n = path.size();
    return (n >= 3 && path.compare(n - 3, 3, ".so") == 0) || path.find(".so.") != std::string::npos;
}

QString InSdkFolder(const QString& sdkPath, const std::string& relative)
{
    return sdkPath + QLatin1Char('/') + QString::fromStdString(relative);
}

P2pRelaySettings RelaySettings()
{
    const CAppContext* ctx = CAppContext::GetInstance();
    P2pRelaySettings relay;
    relay.server = ctx->strRelayServerIP.toStdString();
    relay.port = ctx->nRelayServerPort;
    relay.account = ctx->strRelayLoginName.toStdString();
    relay.password = ctx->strRelayLoginPwd.toStdString();
    relay.kind = ctx->nRelayType;
    return relay;
}

// The object after the key previous (the first for a null previous) in a map of owned objects.
template <typename Map>
typename Map::mapped_type::element_type* ObjectAfter(const Map& map, const int* previous)
{
    typename Map::mapped_type::element_type* object = nullptr;
    StepAfter(map, previous, [&](const auto& entry) { object = entry.second.get(); });
    return object;
}

} // namespace

SdkRegistry::SdkRegistry() : m_followsProgramDir(true)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ReadFolder(ProgramDir());
}

SdkRegistry::SdkRegistry(const QString& appPath) : m_followsProgramDir(false)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ReadFolder(appPath);
}

SdkRegistry::~SdkRegistry() = default;

SdkRegistry* SdkRegistry::GetInstance()
{
    return &g_sdkRegistry;
}

void SdkRegistry::ReadFolder(const QString& appPath)
{
    m_appPath = QDir(appPath).absolutePath();
    m_sdkPath = m_appPath + QStringLiteral("/SDK");
    m_infoPath = m_sdkPath + QStringLiteral("/SDKInfo.xml");
    std::fill(std::begin(m_decodeTypes), std::end(m_decodeTypes), -1);
    m_entries = SdkInfoList();

    tinyxml2::XMLDocument doc;
    XmlStoreFile file;
    if (file.Load(m_infoPath, nullptr, &doc) != kStoreOk) {
        qWarning("SDK registry: %s cannot be read; no device plug-in or decoder is loaded",
                 qPrintable(m_infoPath));
        return;
    }
    const QString sdkPath = m_sdkPath;
    ReadSdkInfo(
        doc, [&](const std::string& relative) { return QFileInfo(InSdkFolder(sdkPath, relative)).isFile(); },
        &m_entries);

    // The device families the GUI offers are the accepted entries, whether or not their library loads.
    for (const auto& entry : m_entries.netSdks) {
        MODEL_INFO model;
        model.bEnabled = 1;
        model.nFac = entry.first;
        CopyUtf8Field(model.szInfo, entry.second.info.c_str());
        CDataManager::GetInstance()->SetModelInfo(entry.first, model);
    }
}

void* SdkRegistry::OpenLibrary(const QString& sdkPath, const std::string& path,
                               const std::vector<std::string>& dependencies) const
{
    for (const std::string& dependency : dependencies) {
        if (!IsSharedLibrary(dependency))
            continue;
        const QByteArray file = QFile::encodeName(InSdkFolder(sdkPath, dependency));
        // Kept open for good: the library that needs it is never unloaded either.
        if (!dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL))
            qWarning("SDK registry: dependency %s cannot be loaded: %s", file.constData(), dlerror());
    }
    const QByteArray file = QFile::encodeName(InSdkFolder(sdkPath, path));
    void* module = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        qWarning("SDK registry: %s cannot be loaded: %s", file.constData(), dlerror());
    else
        qDebug("SDK registry: loaded %s", file.constData());
    return module;
}

int SdkRegistry::LoadAll()
{
    std::lock_guard<std::mutex> loading(m_loadMutex);
    SdkInfoList entries;
    QString sdkPath;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const QString programDir = ProgramDir();
        if (m_followsProgramDir && QDir(programDir).absolutePath() != m_appPath)
            ReadFolder(programDir);
        for (const auto& entry : m_entries.netSdks)
            m_decodeTypes[entry.first] = entry.second.decode; // fac is 0..9: the file's reader refuses others
        entries = m_entries;
        sdkPath = m_sdkPath;
    }

    // Libraries are opened and plug-ins initialised without m_mutex: their code may call back.
    int failures = 0;
    const P2pRelaySettings relay = entries.netSdks.empty() ? P2pRelaySettings() : RelaySettings();
    for (const auto& entry : entries.netSdks) {
        if (GetNetSdk(entry.first))
            continue;
        void* module = OpenLibrary(sdkPath, entry.second.path, entry.second.dependencies);
        if (!module) {
            ++failures;
            continue;
        }
        auto api = std::make_unique<NetSdkApi>(entry.first, module, relay);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_netSdks[entry.first] = std::move(api);
    }
    for (const auto& entry : entries.playSdks) {
        if (GetPlaySdk(entry.first))
            continue;
        void* module = OpenLibrary(sdkPath, entry.second.path, entry.second.dependencies);
        if (!module) {
            ++failures;
            continue;
        }
        auto api = std::make_unique<PlaySdkApi>(entry.first, module);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_playSdks[entry.first] = std::move(api);
    }
    return failures;
}

NetSdkApi* SdkRegistry::GetNetSdk(int fac) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_netSdks.find(fac);
    return it == m_netSdks.end() ? nullptr : it->second.get();
}

NetSdkApi* SdkRegistry::FirstNetSdk() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ObjectAfter(m_netSdks, nullptr);
}

NetSdkApi* SdkRegistry::NextNetSdk(const NetSdkApi* previous) const
{
    if (!previous)
        return nullptr;
    const int fac = previous->Fac();
    std::lock_guard<std::mutex> lock(m_mutex);
    return ObjectAfter(m_netSdks, &fac);
}

int SdkRegistry::GetNetSdkCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_netSdks.size());
}

PlaySdkApi* SdkRegistry::GetPlaySdk(int type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_playSdks.find(type);
    return it == m_playSdks.end() ? nullptr : it->second.get();
}

PlaySdkApi* SdkRegistry::FirstPlaySdk() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ObjectAfter(m_playSdks, nullptr);
}

PlaySdkApi* SdkRegistry::NextPlaySdk(const PlaySdkApi* previous) const
{
    if (!previous)
        return nullptr;
    const int type = previous->Type();
    std::lock_guard<std::mutex> lock(m_mutex);
    return ObjectAfter(m_playSdks, &type);
}

int SdkRegistry::GetDecodeType(int fac) const
{
    if (fac < 0 || fac >= kSdkFamilyKeys)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_decodeTypes[fac];
}

PlaySdkApi* SdkRegistry::GetFamilyDecoder(int fac) const
{
    const int type = GetDecodeType(fac);
    return GetPlaySdk(type == -1 ? fac : type);
}

std::map<int, NetSdkInfo> SdkRegistry::NetSdkInfos() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.netSdks;
}

std::map<int, PlaySdkInfo> SdkRegistry::PlaySdkInfos() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.playSdks;
}

QString SdkRegistry::AppPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_appPath;
}

QString SdkRegistry::SdkPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sdkPath;
}

QString SdkRegistry::InfoPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_infoPath;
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
