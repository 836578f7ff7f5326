/*
 * Implements the registry. ReadFolder sets the folder paths, fills the accepted entry lists from
 * SDKInfo.xml and registers each device family with the data manager. LoadAll copies those lists
 * under m_mutex, opens each library without holding it, and stores the built NetSdkApi or
 * PlaySdkApi objects under the mutex again. Find and After serve the lookups and walks: each takes
 * m_mutex only for the map access and returns a raw pointer owned by the unique_ptr maps. The
 * decode-type table holds -1 after every read, and only LoadAll fills it from the entries.
 */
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
#include "WalkCursor.h"
#include "XmlStoreFile.h"

namespace {
// Built before main (it reads SDKInfo.xml and registers the families), destroyed after main returns.
SdkRegistry g_sdkRegistry;
} // namespace

namespace {

// A library by its name: one ending in ".so" (libA.so) or holding ".so." as a versioned name does
// (libA.so.1). Other Filepath files are required to exist by the reader but are never opened.
bool IsSharedLibrary(const std::string& path)
{
    const size_t n = path.size();
    return (n >= 3 && path.compare(n - 3, 3, ".so") == 0) || path.find(".so.") != std::string::npos;
}

// Joins the two parts without normalising them. The reader has already refused absolute paths and
// ".." parts, so the result stays inside the SDK folder.
QString InSdkFolder(const QString& sdkPath, const std::string& relative)
{
    return sdkPath + QLatin1Char('/') + QString::fromStdString(relative);
}

// Read from the application context at the time LoadAll runs, so every plug-in of one LoadAll gets
// the same values.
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

template <typename Api> using ApiMap = std::map<int, std::unique_ptr<Api>>;

// The object of a key; null when there is none.
template <typename Api> Api* Find(std::mutex& mutex, const ApiMap<Api>& map, int key)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = map.find(key);
    return it == map.end() ? nullptr : it->second.get();
}

// The object after the key previous (the first for a null previous); null at the end.
template <typename Api> Api* After(std::mutex& mutex, const ApiMap<Api>& map, const int* previous)
{
    std::lock_guard<std::mutex> lock(mutex);
    Api* object = nullptr;
    // The object stays null unless StepAfter reports an entry; a null result is the end of the
    // walk.
    StepAfter(map, previous, [&](const auto& entry) { object = entry.second.get(); });
    return object;
}

// Opens the entry's dependency libraries, then the library; null (logged) on failure.
void* OpenLibrary(const QString& sdkPath, const std::string& path,
                  const std::vector<std::string>& dependencies)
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
    // RTLD_NOW resolves every symbol now, so a missing symbol fails here with dlerror's text
    // instead of at its first call. RTLD_LOCAL keeps one plug-in's symbols from resolving
    // another's.
    void* module = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        qWarning("SDK registry: %s cannot be loaded: %s", file.constData(), dlerror());
    else
        qDebug("SDK registry: loaded %s", file.constData());
    return module;
}

// Loads every entry that has no object yet, in ascending key; make builds the object of a loaded
// library (outside the mutex: a plug-in's initialisation runs its own code). The number that failed.
template <typename Api, typename Info, typename Make>
int LoadEach(std::mutex& mutex, ApiMap<Api>& loaded, const std::map<int, Info>& entries,
             const QString& sdkPath, Make make)
{
    int failures = 0;
    for (const auto& [key, info] : entries) {
        // Keys already loaded are skipped, so a later LoadAll opens only entries that failed
        // before or were added by a reread.
        if (Find(mutex, loaded, key))
            continue;
        void* module = OpenLibrary(sdkPath, info.path, info.dependencies);
        if (!module) {
            ++failures;
            continue;
        }
        // make runs without the mutex, so lookups on other threads go on during a plug-in's
        // initialisation. The key's object appears in the map only once it is fully built.
        std::unique_ptr<Api> api = make(key, module);
        std::lock_guard<std::mutex> lock(mutex);
        loaded[key] = std::move(api);
    }
    return failures;
}

} // namespace

SdkRegistry::SdkRegistry() : m_followsProgramDir(true)
{
    // Taken only because ReadFolder expects m_mutex to be held.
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
    // Made absolute once here, so a later change of the current directory does not move the SDK
    // folder or change the dlopen paths.
    m_appPath = QDir(appPath).absolutePath();
    m_sdkPath = m_appPath + QStringLiteral("/SDK");
    m_infoPath = m_sdkPath + QStringLiteral("/SDKInfo.xml");
    // Every read resets the table to -1; LoadAll fills it again from the new entries.
    std::fill(std::begin(m_decodeTypes), std::end(m_decodeTypes), -1);
    m_entries = SdkInfoList();

    tinyxml2::XMLDocument doc;
    XmlStoreFile file;
    // On a failed read the entry lists stay empty and no family is registered, so LoadAll loads
    // nothing and returns 0.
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

int SdkRegistry::LoadAll()
{
    // Keeps a second LoadAll from opening the same key twice while the first one loads without
    // m_mutex.
    std::lock_guard<std::mutex> loading(m_loadMutex);
    SdkInfoList entries;
    QString sdkPath;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const QString programDir = ProgramDir();
        // Only the program's registry rereads. When ProgramDir() now names another folder, the
        // entries and families are replaced before loading, while objects already loaded stay in
        // their maps.
        if (m_followsProgramDir && QDir(programDir).absolutePath() != m_appPath)
            ReadFolder(programDir);
        for (const auto& entry : m_entries.netSdks)
            if (entry.first >= 0 && entry.first < kSdkFamilyKeys) // the file's reader refuses other keys
                m_decodeTypes[entry.first] = entry.second.decode;
        // Copies are made so that loading can run without m_mutex while lookups go on.
        entries = m_entries;
        sdkPath = m_sdkPath;
    }

    // The application context is consulted only when there is a plug-in to receive the settings.
    const P2pRelaySettings relay = entries.netSdks.empty() ? P2pRelaySettings() : RelaySettings();
    // Plug-ins first, then decoders (two statements: the operands of + have no order).
    const int netFailures =
        LoadEach(m_mutex, m_netSdks, entries.netSdks, sdkPath,
                 [&](int fac, void* module) { return std::make_unique<NetSdkApi>(fac, module, relay); });
    return netFailures + LoadEach(m_mutex, m_playSdks, entries.playSdks, sdkPath, [](int type, void* module) {
               return std::make_unique<PlaySdkApi>(type, module);
           });
}

NetSdkApi* SdkRegistry::GetNetSdk(int fac) const
{
    return Find(m_mutex, m_netSdks, fac);
}

NetSdkApi* SdkRegistry::FirstNetSdk() const
{
    return After(m_mutex, m_netSdks, nullptr);
}

NetSdkApi* SdkRegistry::NextNetSdk(const NetSdkApi* previous) const
{
    const int fac = previous ? previous->Fac() : 0;
    // The walk resumes from the key of the caller's last plug-in, so no shared cursor is needed. A
    // null previous ends the walk; it does not restart it.
    return previous ? After(m_mutex, m_netSdks, &fac) : nullptr;
}

int SdkRegistry::GetNetSdkCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_netSdks.size());
}

PlaySdkApi* SdkRegistry::GetPlaySdk(int type) const
{
    return Find(m_mutex, m_playSdks, type);
}

PlaySdkApi* SdkRegistry::FirstPlaySdk() const
{
    return After(m_mutex, m_playSdks, nullptr);
}

PlaySdkApi* SdkRegistry::NextPlaySdk(const PlaySdkApi* previous) const
{
    const int type = previous ? previous->Type() : 0;
    return previous ? After(m_mutex, m_playSdks, &type) : nullptr;
}

int SdkRegistry::GetDecodeType(int fac) const
{
    // Checked before indexing, because m_decodeTypes has only kSdkFamilyKeys places.
    if (fac < 0 || fac >= kSdkFamilyKeys)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_decodeTypes[fac];
}

PlaySdkApi* SdkRegistry::GetFamilyDecoder(int fac) const
{
    const int type = GetDecodeType(fac);
    // Example: an entry with fac 3 and decode -1 uses decoder type 3, while decode 5 makes it use
    // the decoder of type 5.
    return GetPlaySdk(type == -1 ? fac : type);
}

std::map<int, NetSdkInfo> SdkRegistry::NetSdkInfos() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, so the caller can read it without the lock while a reread replaces the
    // lists.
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
