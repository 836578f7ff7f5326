#pragma once
// The SDK registry: reads SDK/SDKInfo.xml beside the program (SdkInfoFile.h), registers the device
// families it lists with the data manager, loads the device plug-ins (NetSdkApi) and decoder libraries
// (PlaySdkApi) it lists, and answers the lookups of the rest of the program: the plug-in of a device
// family, the decoder of a decoder type, and the decoder type a family uses.
//
// The program's registry is a static object, built before main (it reads the file and registers the
// families; it loads nothing) and destroyed after main returns; the main window calls LoadAll once
// while it is built, before the decode channels exist. Other registries (tests, tools) are built on a
// program folder of their own.
//
// Loading. Each library is opened with dlopen(RTLD_NOW | RTLD_LOCAL) by its absolute path in the SDK
// folder, after its listed dependency libraries (Filepath entries ending in ".so" or holding ".so.")
// have been opened the same way by absolute path; the shipped libraries also carry RUNPATH=$ORIGIN, so
// they find their neighbours in the SDK folder themselves. The current directory is therefore never
// changed (Dirpath is read but not needed). A library that fails to load is logged with dlerror's text;
// its family stays registered and the lookups answer null for it. Loaded libraries are never unloaded,
// and a plug-in's Quenda_UnInitSDK is never called.
//
// Threads: the tables are guarded by m_mutex, so every lookup may be called from any thread; the
// NetSdkApi and PlaySdkApi objects handed out stay valid as long as the registry (for the program's
// registry: until after main returns). LoadAll runs on one thread at a time (the GUI thread at start-up)
// and calls no plug-in while holding m_mutex. Reading the file writes the data manager's family table
// under m_mutex (the data manager's lock for it is a leaf: nothing calls back into the registry).
#include <QString>
#include <map>
#include <memory>
#include <mutex>

#include "NetSdkApi.h"
#include "PlaySdkApi.h"
#include "SdkInfoFile.h"

class SdkRegistry {
public:
    // The program's registry: built before main on ProgramDir(); LoadAll reads the file again when
    // ProgramDir() has changed since (a test's scratch tree).
    SdkRegistry();
    // A registry on the program folder appPath (its SDK folder is appPath + "/SDK"), which never changes.
    explicit SdkRegistry(const QString& appPath);
    ~SdkRegistry();
    SdkRegistry(const SdkRegistry&) = delete;
    SdkRegistry& operator=(const SdkRegistry&) = delete;

    static SdkRegistry* GetInstance(); // the static object, never null
    static void DestroyInstance() {}   // the object is static

    // Reads the file again when the program folder changed, then sets the decode-type table from the
    // listed families and loads every listed plug-in (initialising it, NetSdkApi) and decoder that is not
    // loaded yet, in ascending key. The relay settings for the plug-ins come from the application
    // context (CAppContext, Config.ini group pellox). Returns how many listed libraries failed to load.
    int LoadAll();

    // The loaded plug-in of a device family; null when none is loaded for it.
    NetSdkApi* GetNetSdk(int fac) const;
    // Walk over the loaded plug-ins in ascending family key; the caller keeps its place (the plug-in it
    // got last), so walks on several threads never disturb each other. Null at the end.
    NetSdkApi* FirstNetSdk() const;
    NetSdkApi* NextNetSdk(const NetSdkApi* previous) const;
    int GetNetSdkCount() const;

    // The loaded decoder of a decoder type; null when none.
    PlaySdkApi* GetPlaySdk(int type) const;
    // Walk over the loaded decoders in ascending type, as the plug-in walk.
    PlaySdkApi* FirstPlaySdk() const;
    PlaySdkApi* NextPlaySdk(const PlaySdkApi* previous) const;

    // The decoder type a device family's entry names (its decode attribute, set by LoadAll), or -1: no
    // override, or a family key outside 0..9.
    int GetDecodeType(int fac) const;
    // The decoder of a device family's live streams: the decoder of GetDecodeType(fac), or of the type
    // fac itself when that is -1. Null when it is not loaded.
    PlaySdkApi* GetFamilyDecoder(int fac) const;

    // The entries the file listed and the registry accepted, whether or not their library loaded.
    std::map<int, NetSdkInfo> NetSdkInfos() const;
    std::map<int, PlaySdkInfo> PlaySdkInfos() const;

    QString AppPath() const;
    QString SdkPath() const;  // AppPath() + "/SDK"
    QString InfoPath() const; // SdkPath() + "/SDKInfo.xml"

private:
    // Sets the folders, reads the file into the entry lists, registers the families with the data
    // manager and clears the decode-type table. Under m_mutex.
    void ReadFolder(const QString& appPath);

    const bool m_followsProgramDir;
    std::mutex m_loadMutex; // one LoadAll at a time; taken before m_mutex

    mutable std::mutex m_mutex; // guards every field below
    QString m_appPath;
    QString m_sdkPath;
    QString m_infoPath;
    SdkInfoList m_entries;
    std::map<int, std::unique_ptr<NetSdkApi>> m_netSdks;
    std::map<int, std::unique_ptr<PlaySdkApi>> m_playSdks;
    int m_decodeTypes[kSdkFamilyKeys];
};
