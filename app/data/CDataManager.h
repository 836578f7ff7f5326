#pragma once
// The program's data center: devices, device groups (organisations), channels placed in groups, the
// runtime state that the logic modules learn about devices and channels, the PTZ caches, the
// LAN-search results and the device families; data.xml is mirrored through XMLDeviceInfo.
//
// Locks, and the only order in which two are ever held:
//   m_deviceMutex (recursive) guards the device table and the organisation table.
//   It is taken first: while holding it the manager may take the login-state, video-channel,
//   channel-state, talk, channel-name locks and the data.xml store's lock. No other lock is held
//   while m_deviceMutex is taken.
//   Every other table has a plain mutex of its own (a leaf: nothing else is taken while it is held,
//   except the data.xml store's lock under the video-channel lock).
//
// Threads: GetInstance/DestroyInstance are not guarded; the first call comes before any other thread
// exists (the SDK registry's static set-up or the login dialog) and DestroyInstance after the
// threads were stopped. Every other operation may be called from any thread. The walks keep no
// place in the manager: each caller keeps its own, so walks on several threads never disturb each
// other.
//
// Device records leave the manager with one reference (see DEVICE_INFO); callers read them without
// a lock. A caller that needs the text fields of a record consistent while another thread may
// modify the device holds Lock() while reading. Everything else leaves the manager as a copy.
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "AlarmLinkStore.h"
#include "CLogStore.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "CXmlUserList.h"
#include "DeviceRecords.h"
#include "QuenSDK.h" // the plug-in records kept in the tables (LAN search, channel names, talk)
#include "RuntimeRecords.h"
#include "StartupLoad.h"
#include "WalkCursor.h"
#include "XMLDeviceInfo.h"
#include "XMLDrivesInfo.h"
#include "XMLMonitorScheme.h"

class CDataManager : private IStartupLoadSteps {
public:
    static CDataManager* GetInstance();
    static void DestroyInstance();
    // Whether the instance exists (for owners that outlive it and must not create a new one).
    static bool HasInstance();

    // Absolute path of the data folder ("../Organization" beside the program folder), empty when it
    // does not exist (then no store file is read or written). Written before the load, read afterwards.
    QString strDataPath;
    // Name of the logged-in user; written by the login on the GUI thread before the load, read
    // afterwards (the log store keeps its own copy, taken by the load).
    QString currentUserName;

    // ---- Start-up load and the stores of the data folder (StartupLoad.h) --------------------------
    // GUI thread, after the login set currentUserName and before the logic threads start. Loads the
    // groups, devices, alarm links, placed channels, starts the data.xml saver, loads the tour
    // schemes, the user list and the record plans and opens the log database with the user's tables,
    // in that order; a failing step does not stop the load. The stores load once per run: a later
    // call (the login after the first-run wizard, a switch of user) opens the new user's log tables
    // and returns the first load's report. A damaged data.xml is reported (and logged).
    StartupLoadReport LoadAll();
    // data.xml was found damaged by the load: it is kept, and this session's device changes are not
    // written over it.
    bool IsDeviceFileDamaged() const { return m_loadReport.deviceFileDamaged; }
    // Of those, a data.xml refused for its size.
    bool IsDeviceFileTooLarge() const { return m_loadReport.deviceFileTooLarge; }

    // Each forwards to its store with the file in the data folder and returns the store's result
    // (0 done; -101 without a data folder; -102 the file cannot be read or written).
    // LoadAlarmLinks and HasAlarmLink take the alarm-link lock: never call them holding it.
    // SaveAlarmLinks reads the store without the lock (its changes are made on the GUI thread, which
    // saves); it is refused (-103, the file untouched) when the logged-in user lacks the Event Config
    // page's right (UserRights::MayChange).
    int LoadAlarmLinks();
    int SaveAlarmLinks();
    bool HasAlarmLink(int devId, int channel, int channelType);
    // alarmlink.xml was found damaged by its load: it is kept, and SaveAlarmLinks refuses to write
    // over it (-102). GUI thread, like the saves, or any thread holding the alarm-link lock, under
    // which LoadAlarmLinks changes it (the alarm filter asks so).
    bool IsAlarmLinkFileDamaged() const { return m_alarmLinks.IsFileKept(); }
    // The other store files the start-up load could not read (StartupLoadReport::otherDamagedFiles).
    const QStringList& OtherDamagedFiles() const { return m_loadReport.otherDamagedFiles; }
    int LoadUserList();
    int SaveUserList();
    // backup.xml, then backupPeriod.xml: the first error, or 0.
    int LoadRecordPlans();
    // Writes data.xml at once.
    int SaveDeviceFile();
    // Drops the log tables of the user list's user with that id (when there is one), then removes the
    // user from the list: the list's result (-1 for an unknown id).
    int DeleteUser(int userId);
    // Whether the current user is the administrator ("admin" in any letter case).
    bool IsAdmin() const;

    // The alarm-link lock: held by whoever changes the alarm-link store or clones from it (the alarm
    // handler on its thread, the alarm configuration page).
    void LockAlarmLinks() { m_alarmLinkMutex.lock(); }
    void UnlockAlarmLinks() { m_alarmLinkMutex.unlock(); }

    // The stores themselves, for the pages that edit them (each store's header says its threads).
    AlarmLinkStore& GetAlarmLinkStore() { return m_alarmLinks; }
    XMLMonitorScheme& GetMonitorScheme() { return m_monitorScheme; }
    CXmlBackUpManager& GetBackupStore() { return m_backup; }
    CXmlBackupPeriodTimeManager& GetBackupPeriodStore() { return m_backupPeriod; }
    // The drive paths kept beside the record plans; the pages that use them load and save it.
    XMLDrivesInfo& GetDrivesStore() { return m_drives; }
    CXmlUserList& GetUserList() { return m_userList; }
    // The alarm and operation logs (any thread).
    CLogStore& GetLogStore() { return m_logStore; }

    // The device-table lock, for callers that read or change shared records consistently.
    void Lock() { m_deviceMutex.lock(); }
    void Unlock() { m_deviceMutex.unlock(); }

    // The data.xml store (start its saver after the tables were loaded).
    XMLDeviceInfo& GetDeviceStore() { return m_store; }

    // ---- Devices (device-table lock) --------------------------------------------------------------
    // Lookups return the record with one reference for the caller, or null. "First" is the lowest id.
    DEVICE_INFO* GetDevice(int id);
    // First device whose "address:port" equals the text.
    DEVICE_INFO* GetDeviceByAddress(const char* addressAndPort);
    // Id of the first device whose address equals the text; 0 when none.
    int GetDeviceIdByAddress(const char* address);
    // A copy of the device's address; empty for an unknown id.
    QString GetDeviceAddress(int id);
    DEVICE_INFO* GetDeviceByLoginHandle(int handle);
    DEVICE_INFO* GetDeviceByAuxHandle(int handle);
    // Serial-number devices by their serial, cloud-id devices by their cloud id (whole texts).
    DEVICE_INFO* GetDeviceBySerial(const char* serial);
    DEVICE_INFO* GetDeviceByCloudId(const char* cloudId);

    // Walk in ascending id order. The caller keeps its own place: GetNextDevice takes the id of the
    // record it got last, so walks on several threads never disturb each other and a device deleted
    // meanwhile is simply passed over. Every returned record carries a reference to release.
    //   for (DEVICE_INFO* d = m->GetFirstDevice(); d;) { int id = d->nDevID; ...; d->Release();
    //        d = m->GetNextDevice(id); }
    DEVICE_INFO* GetFirstDevice();
    DEVICE_INFO* GetNextDevice(int previousId);

    // Adds a copy with a new id (written back into device): the id; 0 when a device with the same
    // address and port (or serial) exists; -1 when its organisation does not exist or no id is left.
    int AddDevice(DEVICE_INFO& device);
    // Adds several devices as AddDevice does, each judged against the stored devices and those added
    // before it, under one hold of the table lock and with one early write of data.xml: their results
    // in order (ids written back into the records). A duplicate is found through an index of the
    // table, so a batch of n costs about n lookups rather than n walks of the table.
    std::vector<int> AddDevices(std::vector<DEVICE_INFO>& devices);
    // Copies device over the stored record (the stored count and id stay) and rewrites data.xml at
    // once: 0, or -1 when another device already has the address and port (IP and domain devices),
    // the serial or the cloud id.
    int ModifyDevice(int id, const DEVICE_INFO* device);
    // 2 when the family changed, 1 when the device must log in again, else 0.
    static int CompareDeviceInfo(const DEVICE_INFO& oldInfo, const DEVICE_INFO& newInfo);
    // Drops the table's reference (holders keep theirs), the runtime state and the data.xml element.
    void DeleteDevice(int id);
    // Writes the in-memory record back to data.xml.
    void SaveDevice(int id);
    // Builds the device table from data.xml of the data folder: the store's load result.
    int LoadDevices();
    bool IsScreenChannel(int id, int channel);
    // "name:channel name" (the address stands for an empty name); empty for an unknown device.
    QString GetChannelDisplayName(int id, int channelIndex);

    // ---- Organisations (device-table lock) -------------------------------------------------------
    // Walk in ascending id order; the caller keeps its place as the device walk does (the id of the
    // group it got last). 0 and a copy, -1 at the end.
    //   for (int r = m->GetFirstOrg(&org); r == 0; r = m->GetNextOrg(org.nOrgID, &org))
    int GetFirstOrg(ORG_INFO* out);
    int GetNextOrg(int previousId, ORG_INFO* out);
    int GetOrg(int id, ORG_INFO* out);
    bool IsOrgNameUsed(const char* name);
    // First group of type 1 with the record's name: its id into the record; true when found.
    bool FindOrgIdByName(ORG_INFO* org);
    // The new id, or -1 when data.xml refuses it.
    int AddOrg(ORG_INFO* org);
    // Takes over name, parent and tree item; data.xml is rewritten when name or parent changed, and a
    // new parent moves the group in the tree. 0; -1 (nothing changed) for a new parent that does
    // not exist or lies inside the group, or a new parent for the root group.
    int ModifyOrg(const ORG_INFO& org);
    // Deletes the group, every descendant, their devices and their channel entries; the root group
    // (0) stays, emptied. With writeFile, data.xml too (its result is returned).
    int DeleteOrg(int id, bool writeFile);
    // Appends the group's own device ids: 0, or -1 when it has none.
    int GetOrgDeviceIds(int orgId, std::vector<int>* out);
    // Appends the devices of the group and, depth first, of its descendants: 0, or -1 for no group.
    int GetOrgDeviceTree(int orgId, std::vector<ORG_DEVICE_ITEM>* out);
    void DeleteOrgDevices(int orgId);
    // Builds the organisation table from data.xml (read again): the store's load result.
    int LoadOrgs();

    // ---- Channels placed in groups (video-channel lock) ------------------------------------------
    // -1 when the group does not exist or the entry is already there; 0 otherwise.
    int AddVideoChannel(const VIDEO_CHANNEL& video);
    // As AddVideoChannel; data.xml places the element next to the neighbour's.
    int InsertVideoChannel(const VIDEO_CHANNEL& video, const VIDEO_CHANNEL& neighbour);
    void DeleteVideoChannel(int devId, int orgId, int channel);
    int DeleteDeviceVideoChannels(int devId);
    int DeleteOrgVideoChannels(int orgId);
    // Walk over the groups' entry lists in ascending group id; the caller keeps its place (the group
    // id it got last). 0 and a copy of the list, -1 at the end.
    //   for (int r = m->GetFirstVideoGroup(&org, &list); r == 0; r = m->GetNextVideoGroup(org, &org, &list))
    int GetFirstVideoGroup(int* orgId, std::vector<VIDEO_CHANNEL>* out);
    int GetNextVideoGroup(int previousOrgId, int* orgId, std::vector<VIDEO_CHANNEL>* out);
    void LoadVideoChannels();

    // ---- Runtime state (one lock per table) ------------------------------------------------------
    // Channel keys are "devId:channel" in decimal, built by the callers.
    int GetDeviceLoginState(int devId);
    void SetDeviceLoginState(int devId, int state);
    void RemoveDeviceLoginState(int devId);

    bool GetChannelState(const std::string& key, CHANNEL_STATE* out);
    void SetChannelState(const std::string& key, const CHANNEL_STATE& state);
    // Changes the stored state in place under the table's lock, so that a change the live module makes
    // between a read and a write of another thread is not lost (the GUI side only turns gates).
    // change gets the stored state, or a default one when none is stored, and returns whether to
    // store the result; a default one is stored only with create. Returns whether it stored.
    bool ModifyChannelState(const std::string& key, bool create,
                            const std::function<bool(CHANNEL_STATE&)>& change);
    // Overwrites every channel state of the device (keys whose text before ':' is the id).
    void SetDeviceChannelStates(int devId, const CHANNEL_STATE& state);

    uint8_t GetChannelRecording(const std::string& key);
    int SetChannelRecording(const std::string& key, uint8_t flag);
    // Walk in key order; the caller keeps its place (the key it got last, which may be the object
    // key points to). 0, or -1 at the end.
    int GetFirstChannelRecording(uint8_t* flag, std::string* key);
    int GetNextChannelRecording(const std::string& previousKey, uint8_t* flag, std::string* key);

    int SetDeviceTalkAbility(int devId, const TALK_AUDIO_ABILITY& block);
    int GetDeviceTalkAbility(int devId, TALK_AUDIO_ABILITY* out);
    // The entry with the format code, else the first: 0 when one was copied, -1 otherwise.
    int GetDeviceTalkFormat(int devId, int format, TALK_AUDIO_FORMAT* out);

    int SetDeviceChannelNames(int devId, const VG_CHANNELNAME_CFG& block);
    int GetDeviceChannelNames(int devId, VG_CHANNELNAME_CFG* out);
    // The stored name of channel index 0..31, else the translated "Channel" and the index + 1.
    QString GetChannelName(int devId, int channelIndex);

    int GetPtzStatus(const std::string& key, PTZ_STATUS* out);
    int SetPtzStatus(const std::string& key, const PTZ_STATUS& status);

    // Outcome of the device's last decoder request (1 or 4), written by the configuration handle.
    void SetDecoderStatus(int devId, int status);
    // 0 unless the device is logged in (state 2) and has a stored outcome.
    int GetDecoderStatus(int devId);

    // Device families, filled by the SDK registry before start-up.
    void SetModelInfo(int fac, const MODEL_INFO& info);
    int GetModelInfo(int fac, MODEL_INFO* out);
    // Walk in ascending family key (the key SetModelInfo was given, into *fac); the caller keeps its
    // place (the key it got last). 0 and a copy, -1 at the end.
    int GetFirstModelInfo(int* fac, MODEL_INFO* out);
    int GetNextModelInfo(int previousFac, int* fac, MODEL_INFO* out);

    // Login state, talk abilities, channel names and channel states of a deleted device.
    void RemoveDeviceRuntimeState(int devId);

    // ---- PTZ presets (preset lock) and cruises (cruise lock); everything is copied -----------------
    void SetPtzPresets(const std::string& key, const PTZ_PRESET_BLOCK& block);
    void SetPtzPreset(const std::string& key, const PTZ_PRESET& preset);
    void SetPresetFlags(const std::string& key, const PTZ_PRESET& preset);
    void DeletePtzPreset(const std::string& key, const PTZ_PRESET& preset);
    bool GetPtzPresets(const std::string& key, PTZ_PRESET_BLOCK* out);
    // A copy of the first stored preset with the number; false when there is none.
    bool FindPtzPreset(const std::string& key, int presetNo, PTZ_PRESET* out);
    bool HasPtzPresets(const std::string& key);

    void SetPtzCruises(const std::string& key, const PTZ_CRUISE_BLOCK& block);
    void AddCruisePoint(const std::string& key, const PTZ_CRUISE_POINT& point);
    // position -1: the first point visiting the request's preset; otherwise the point at position.
    void DeleteCruisePoint(const std::string& key, const PTZ_CRUISE_POINT& point, int position);
    void RemovePresetFromCruises(const std::string& key, const PTZ_PRESET& preset);
    void DeleteCruise(const std::string& key, int cruiseNo);
    void DeleteAllCruises(const std::string& key);
    // Copies of the cruise's points in order; their number (0 without such a cruise).
    int GetCruisePoints(const std::string& key, int cruiseNo, std::vector<PTZ_PRESET>* out);
    // Appends the cruise's points to the entry (after the points it holds, up to its 64 slots);
    // returns the points copied.
    int GetCruise(const std::string& key, int cruiseNo, PTZ_CRUISE* out);
    bool HasPtzCruises(const std::string& key);
    void ClearPtzPresets();
    void ClearPtzCruises();

    // ---- LAN-search results (search lock) --------------------------------------------------------
    // The place of a walk over one family's results, kept by the caller.
    struct SearchResultWalk {
        int fac = 0;
        size_t next = 0;    // index of the next result in the family's list
        uint64_t round = 0; // the results' clear count when the walk started
    };
    // Ends every walk: their next step returns -1.
    void ClearSearchResults();
    // Appends, or updates a result in place: a walk meets every result once.
    void AddSearchResult(const SEARCH_DEVICE_INFO& result);
    // Walk over one family's results in arrival order: 0 and a copy, -1 at the end.
    int GetFirstSearchResult(SEARCH_DEVICE_INFO* out, int fac, SearchResultWalk* walk);
    int GetNextSearchResult(SEARCH_DEVICE_INFO* out, SearchResultWalk* walk);
    int GetSearchResultByAddress(SEARCH_DEVICE_INFO* inout);
    int FillDeviceFromSearch(DEVICE_INFO* device);
    int UpdateSearchResultAddress(const char* oldAddress, const VG_NET_CONFIGURE& config);
    int UpdateSearchResultNetConfig(const char* oldAddress, const VG_CONFIG_NET_COMMON* config);

private:
    CDataManager();
    ~CDataManager();
    CDataManager(const CDataManager&) = delete;
    CDataManager& operator=(const CDataManager&) = delete;

    // The store file's path in the data folder; empty without a data folder.
    QString StorePath(const char* fileName) const;
    QString DataXmlPath() const { return StorePath("/data.xml"); }
    int RunLoadStep(LoadStep step) override;
    // m_deviceMutex held for all below.
    DEVICE_INFO* FindDeviceLocked(int id) const;
    template <typename Pred> DEVICE_INFO* FirstDeviceWhere(Pred pred) const;
    bool IsDescendantLocked(int id, int ancestor, int depth) const;
    int GetOrgDeviceTreeLocked(int orgId, std::vector<ORG_DEVICE_ITEM>* out, int depth);
    void DeleteOrgLocked(int id, int depth);
    void LoadOrgChildren(ORG_INFO* parent, std::vector<int>* seen, int depth);
    SEARCH_DEVICE_INFO* FindSearchResultLocked(const char* address);
    int VideoAdd(const VIDEO_CHANNEL& video, const VIDEO_CHANNEL* neighbour);

    static CDataManager* s_instance;

    XMLDeviceInfo m_store;

    // The stores of the data folder (Load on the GUI thread; see each accessor for their users).
    std::mutex m_alarmLinkMutex; // guards m_alarmLinks against the alarm handler's clones
    AlarmLinkStore m_alarmLinks;
    XMLMonitorScheme m_monitorScheme;
    CXmlBackUpManager m_backup;
    CXmlBackupPeriodTimeManager m_backupPeriod;
    XMLDrivesInfo m_drives;
    CXmlUserList m_userList;
    CLogStore m_logStore;
    bool m_loaded = false; // GUI thread
    StartupLoadReport m_loadReport;

    std::recursive_mutex m_deviceMutex;
    std::map<int, DEVICE_INFO*> m_devices; // each holds one reference
    std::map<int, ORG_INFO> m_orgs;

    using VideoTable = std::map<int, std::vector<VIDEO_CHANNEL>>;
    std::mutex m_videoMutex;
    VideoTable m_videos;

    std::mutex m_loginMutex;
    std::map<int, int> m_loginStates;

    std::mutex m_channelStateMutex;
    std::map<std::string, CHANNEL_STATE> m_channelStates;

    std::mutex m_recordingMutex;
    std::map<std::string, uint8_t> m_recording;

    std::mutex m_talkMutex;
    std::map<int, TALK_AUDIO_ABILITY> m_talk;

    std::mutex m_channelNameMutex;
    std::map<int, VG_CHANNELNAME_CFG> m_channelNames;

    std::mutex m_ptzStatusMutex;
    std::map<std::string, PTZ_STATUS> m_ptzStatus;

    std::mutex m_decoderMutex;
    std::map<int, int> m_decoderStatus;

    std::mutex m_modelMutex;
    std::map<int, MODEL_INFO> m_models;

    std::mutex m_presetMutex;
    std::map<std::string, std::vector<PTZ_PRESET>> m_presets;

    using Cruise = std::vector<PTZ_PRESET>;
    std::mutex m_cruiseMutex;
    std::map<std::string, std::map<uint16_t, Cruise>> m_cruises;

    std::mutex m_searchMutex;
    std::map<int, std::vector<SEARCH_DEVICE_INFO>> m_search;
    uint64_t m_searchRound = 0; // counts the clears
};
