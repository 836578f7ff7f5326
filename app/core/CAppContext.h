#pragma once
// Most of the program includes this header, so it names the records it hands out without including
// them (and with them QtWidgets and QtGui): a file that uses a record includes its header.
#include <QMap>
#include <QString>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <qwindowdefs.h>
#include <vector>

#include "AtomicCounter.h"

class CPlayWndInfo;
class ILogicRouter;
class QIcon;
class QImage;
class QPixmap;
class QWidget;
struct AlarmLinkTask;
struct EventEntry;
struct Inner_Msg_t;

// Tour and backup-process state; copied in and out as a whole (CAppContext::GetRunState/SetRunState).
// The storage folders of Config.ini's [Storage] section. Module threads (snapshots, local recording,
// the disk check) read them while the settings may change on the GUI thread, so they travel as one
// copy under a lock.
struct StorageFolders {
    QString picture;      // snapshots
    QString handleRecord; // local recordings
    QString remoteRecord; // downloads
    QString backupRecord;
};

struct RunStateInfo {
    int bTourRunning = 0; // 1 while a tour runs
    QString strTourName;
    int nTourID = -1;     // -1 none
    int nBackupState = 0; // BackupState.h: 0 not started, 2 recording, 3 paused, 4..7 stopped
    uint8_t bExiting = 0; // exit confirmed while the backup process ran; repeat it when it ends
    uint8_t bExitArg = 0; // the flag argument of that exit
};

// The program-wide context: installation folders, Config.ini settings, skin, the logged-in user's
// rights, the router of the logic layer, shared state of the pages, the GUI message queue and the
// request register, the window-state tables and the event-entry pool. One instance, never destroyed
// by the program.
//
// Threads:
//  - GetInstance and the router (SetLogicMdl, GetLogicMdl, DeleteLogicMdl) are not guarded: the GUI
//    thread sets and deletes the router while no other thread uses it.
//  - Folders, skin values, icons, images and user rights are filled on the GUI thread before other
//    threads use them, and only read afterwards.
//  - Settings: written by LoadConfig and the system configuration dialog on the GUI thread; numbers
//    and flags are atomics that any thread may read; texts are read on the GUI thread, except the
//    storage folders, which any thread reads through GetStorageFolders (a copy under a lock).
//  - Shared state fields (nLiveSplit .. nTourTaskID) are atomics: the GUI thread and the message-pump
//    thread both write them. RunState is guarded by its own lock (copy in, copy out).
//  - The message stores, the event-entry pool and the window-state records have locks of their own;
//    see each group below.
class CAppContext {
public:
    static constexpr int kLivePages = 4;
    static constexpr int kLiveWindows = 75;
    static constexpr int kPlaybackWindows = 9;
    static constexpr int kAlarmWindows = 75;
    static constexpr int kEmapWindows = 2;
    static constexpr int kAlarmSounds = 11;
    static constexpr int kTabImages = 23;

    // ---- Lifetime ----------------------------------------------------------------------------
    static CAppContext* GetInstance();
    static void Destroy();
    // The router of the logic layer, owned by the context from SetLogicMdl until DeleteLogicMdl or
    // the context's end (a router set again replaces and deletes the one before). Null until set.
    void SetLogicMdl(std::unique_ptr<ILogicRouter> router);
    ILogicRouter* GetLogicMdl() const;
    void DeleteLogicMdl();

    // ---- Config.ini ---------------------------------------------------------------------------
    // Reads every setting from strDataPath + "/Config.ini" again; a missing key resets its field.
    void LoadConfig();
    // Empty when there is no data folder, so nothing is ever read from or written to "/Config.ini".
    QString ConfigPath() const;

    // ---- User rights ------------------------------------------------------------------------
    // Rebuilds mapDeviceRight from strUserName and mapChannelRight (the previous user's device
    // rights are dropped first): a device's value is the OR of its channels' values.
    void BuildRightsMap();

    // ---- Live page slots --------------------------------------------------------------------
    int GetFreeLivePage() const;

    // ---- GUI message queue and request register (any thread; each store has its own lock) ---
    int PostGuiMessage(const Inner_Msg_t& msg);
    int PopGuiMessage(Inner_Msg_t* out);
    int TakeGuiMessage(int number, Inner_Msg_t* out);
    void RegisterRequest(Inner_Msg_t* msg);
    int TakeRequest(int number, Inner_Msg_t* out);
    int NextRequestNumber();
    int PutAlarmLinkTask(AlarmLinkTask* task);
    int TakeAlarmLinkTask(int number, AlarmLinkTask* out);
    void ClearAlarmLinkTasks();

    // ---- Event-entry pool (any thread; guarded by its own lock) -----------------------------
    // Entries are owned by the pool and live as long as the context, so a pointer stays valid;
    // an entry's fields are written only by the holder between New and Release.
    EventEntry* NewEventEntry();
    EventEntry* GetEventEntry(int number);
    void ReleaseEventEntry(int number);

    // ---- Window-state tables ----------------------------------------------------------------
    // The tables are fixed at construction; getters answer null outside their ranges. Hold
    // LockWndStates() while reading or changing a record's fields.
    static std::unique_lock<std::recursive_mutex> LockWndStates();
    CPlayWndInfo* GetLiveWndState(int page, int window) const;
    CPlayWndInfo* GetPlaybackWndState(int n) const;
    CPlayWndInfo* GetAlarmWndState(int n) const;
    CPlayWndInfo* GetSingleWndState() const;
    CPlayWndInfo* GetEmapWndState(int n) const;
    void SetLiveWindow(QWidget* widget, WId handle, int window, int page);
    void SetPlaybackWindow(QWidget* widget, WId handle, int n);
    void SetAlarmWindow(QWidget* widget, WId handle, int n);
    void SetSingleWindow(QWidget* widget, WId handle);
    void SetEmapWindow(QWidget* widget, WId handle, int n);
    // First live record (pages 0..3, windows 0..74) playing live (state 1) this device and channel.
    CPlayWndInfo* FindPlayingWndState(int devId, int channel) const;
    // First playback record in state 2 or 3 showing this device and channel.
    CPlayWndInfo* FindPlaybackWndState(int devId, int channel) const;

    // ---- Storage folders (any thread; a copy under their own lock) ----------------------------
    StorageFolders GetStorageFolders() const;
    void SetStorageFolders(const StorageFolders& folders);

    // ---- Run state (any thread) -------------------------------------------------------------
    RunStateInfo GetRunState() const;
    void SetRunState(const RunStateInfo& state);

    // ---- Skin icons and pictures (GUI thread, after the application object exists) ----------
    void LoadImages();
    QIcon* GetTreeIcon(int kind, int state) const;
    QString GetTreeIconPath(const QString& name) const;
    const QImage& GetTabImage(int index) const;
    QPixmap CutPixmapColumn(const QString& path, int count, int index) const;
    QPixmap CutPixmapRow(const QString& path, int count, int index) const;
    QPixmap MakeCaptionPixmap(const QString& path, const QString& caption) const;

    // ---- Shared state of the pages (atomics: GUI thread and message-pump thread) ------------
    // Panes per page of the live view's split (1, 4, 6, 8, 9, 16, 36, 64), written by the live page that
    // last changed it; nLiveWndCount holds the same count (the main window's preview reads that one).
    std::atomic<int> nLiveSplit{0};
    // The live view's show mode (__WND_SHOW_MODE: 0 grid, 1 one pane per page, 2 one pane enlarged),
    // written by the live page that last changed it; the trees choose main or sub stream by it.
    std::atomic<int> nLiveShowMode{0};
    std::atomic<int> lTalkDevID{0};
    std::atomic<int> nActiveWnd[kLivePages] = {};
    std::atomic<int> nLiveWndCount{0};
    std::atomic<int> nPlaybackWnd{0};
    std::atomic<int> nCurLivePage{0};
    std::atomic<int> nPtzSpeed[kLivePages] = {{8}, {8}, {8}, {8}};
    // The PTZ panel's numbers: preset (command 11), cruise (14), aux (15) and pattern (46 to 49).
    std::atomic<int> nPtzParam[4] = {};
    std::atomic<bool> bTabPainting{false};
    std::atomic<int> nTabCount{0};
    std::atomic<bool> bAlarmVoice{true};
    std::atomic<int> nEventCount[3] = {}; // total, unhandled, handled
    std::atomic<bool> bLivePageUsed[kLivePages] = {};
    std::atomic<bool> bTabFlag{false};
    std::atomic<bool> bShowLoginAfterWizard{false};
    std::atomic<bool> bMainMaximized{false}; // the main window's maximise command; the notice reads it

    // ---- Folders (absolute, no trailing "/"; empty when not found) ------------------------------
    QString strSkinPath;
    QString strQssPath;
    QString strDataPath;

    // ---- Logged-in user (set by the wizard or the login dialog on the GUI thread) ---------------
    int nUserRight = 0;                     // menu rights; 65535 for the administrator
    QMap<QString, QString> mapChannelRight; // "devId:channel" -> rights number as text
    QMap<QString, QString> mapDeviceRight;  // "devId" -> rights number as text
    QString strUserName;
    QString strUserInfoPath;
    QString strRoleInfoPath;
    QString strViewInfoPath;
    std::atomic<int> nTourPlanID{0};
    std::atomic<int> nTourTaskID{0};

    // ---- Settings of Config.ini (see LoadConfig for keys and reading rules) ---------------------
    std::atomic<int> nInitPage{0};
    std::atomic<int> nReplayTime{0};
    std::atomic<bool> bAutoLogin{false};
    std::atomic<bool> bAutoPower{false};
    std::atomic<bool> bStartRecordPlan{false};
    std::atomic<bool> bRecoverPreview{false};
    std::atomic<bool> bDisableornecloud{false};
    std::atomic<bool> bDisablekelvacloud{false};
    std::atomic<bool> bPopDialog{false};
    std::atomic<bool> bPopEmap{false};
    std::atomic<bool> bAcceptAll{false};
    std::atomic<bool> bEventDialog{false};
    QString strAlarmSound[kAlarmSounds]; // by alarm kind; entry 9 has no key
    std::atomic<bool> bAutoFill{false};
    QString strDevPort;
    QString strDevUserName;
    QString strDevPassWord;
    std::atomic<bool> bMaxtype{false};
    QString strLanguage;
    std::atomic<bool> bIsCheck{false};
    std::atomic<int> nCheckDate{0};
    QString strCheckTime;
    std::atomic<int> nPictureType{0};
    std::atomic<int> nRecordType{0};
    std::atomic<int> nMiniLimitSpace{0};
    std::atomic<int> nHandlePackInterval{0};
    std::atomic<int> nTimePackInterval{0};
    std::atomic<bool> bIsCover{false};
    std::atomic<int> nAlarmLogSaveTime{0};
    std::atomic<int> nSystemLogSaveTime{0};
    std::atomic<int> nP2PMask{0};
    QString strRelayServerIP;
    std::atomic<int> nRelayServerPort{0};
    QString strRelayLoginName;
    QString strRelayLoginPwd;
    std::atomic<int> nRelayType{0};

    // ---- Skin (constructor) ----------------------------------------------------------------------
    int nSkinType = 0; // 1 ResourcesBlank, 2 ResourcesWhite, 0 none
    int nTabFontR = 0, nTabFontG = 0, nTabFontB = 0;
    int nTabBgR = 0, nTabBgG = 0, nTabBgB = 0;
    int nTabHeight = 0;
    int nTabTop = 0;

private:
    CAppContext();
    ~CAppContext();
    CAppContext(const CAppContext&) = delete;
    CAppContext& operator=(const CAppContext&) = delete;

    void ComputeFolders();
    void LoadPainterColours();

    static CAppContext* s_instance;

    // GUI message queue, request register, alarm-link tasks (CAppContext.cpp): each lock is held only
    // for one copy in or out and never while another lock is taken.
    struct MessageStores;
    std::unique_ptr<MessageStores> m_stores;

    StorageFolders m_storageFolders;
    mutable std::mutex m_storageMutex;

    std::unique_ptr<ILogicRouter> pLogicMdl;

    std::unique_ptr<CPlayWndInfo> pLiveWnd[kLivePages][kLiveWindows];
    std::unique_ptr<CPlayWndInfo> pAlarmWnd[kAlarmWindows];
    std::unique_ptr<CPlayWndInfo> pSingleWnd;
    std::unique_ptr<CPlayWndInfo> pEmapWnd[kEmapWindows];
    std::unique_ptr<CPlayWndInfo> pPlaybackWnd[kPlaybackWindows];

    mutable std::mutex mutexRunState;
    RunStateInfo RunState;

    // Event-entry pool, guarded by mutexEventEntry.
    std::mutex mutexEventEntry;
    std::map<int, EventEntry*> mapEventEntry;
    std::deque<EventEntry*> lstFreeEventEntry;
    std::vector<std::unique_ptr<EventEntry>> ownedEventEntries;
    AtomicCounter counterEventEntry;

    int nTreeIcon[7][4] = {};
    std::vector<std::unique_ptr<QIcon>> lstTreeIcon;
    std::unique_ptr<QImage[]> tabImages; // kTabImages pictures
};
