/*
 * Implements the program-wide context: one lazily built instance whose constructor creates every
 * window-state record, then finds the folders, reads Config.ini and reads the skin's painter
 * colours, in that order, because ConfigPath needs strDataPath and the colour file lives under
 * strQssPath. The message stores are maps keyed by numbers from their own counters: a record goes
 * in under a fresh number and comes out by that number, or from the GUI queue by the lowest
 * number. Event entries are recycled through a free list rather than deleted, and the window-state
 * records are read under one recursive lock owned by CPlayWndInfo.
 */
#include "CAppContext.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QSettings>

#include "AlarmLinkItem.h"
#include "AlarmLinkTask.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "ConfigValue.h"
#include "EventEntry.h"
#include "ILogicRouter.h"
#include "Inner_Msg_t.h"
#include "ProgramDir.h"

// Three independent stores, each a map, the lock guarding it and the counter that numbers its
// records; a store's lock is taken only inside the method that touches that store.
struct CAppContext::MessageStores {
    std::map<int, Inner_Msg_t> mapGuiMsg;
    std::mutex mutexGuiMsg;
    AtomicCounter counterGuiMsg;
    std::map<int, Inner_Msg_t> mapRequest;
    std::mutex mutexRequest;
    AtomicCounter counterRequest;
    std::map<int, AlarmLinkTask> mapAlarmLinkTask;
    std::mutex mutexAlarmLinkTask;
    AtomicCounter counterAlarmLinkTask;
};

CAppContext* CAppContext::s_instance = nullptr;

// No lock: the first call must come from one thread before any other thread asks for the instance.
CAppContext* CAppContext::GetInstance()
{
    if (!s_instance)
        s_instance = new CAppContext();
    return s_instance;
}

void CAppContext::Destroy()
{
    delete s_instance;
    s_instance = nullptr;
}

CAppContext::CAppContext()
    : m_stores(std::make_unique<MessageStores>()), tabImages(std::make_unique<QImage[]>(kTabImages))
{
    // Every tree-icon cell starts at -1.
    for (auto& row : nTreeIcon)
        for (int& cell : row)
            cell = -1;
    // Each live page gets its own record for every window; the record is built with the window
    // number first and the page second.
    for (int w = 0; w < kLiveWindows; ++w)
        for (int p = 0; p < kLivePages; ++p)
            pLiveWnd[p][w] = std::make_unique<CPlayWndInfo>(w, p);
    for (int n = 0; n < kPlaybackWindows; ++n)
        pPlaybackWnd[n] = std::make_unique<CPlayWndInfo>(n);
    for (int n = 0; n < kAlarmWindows; ++n)
        pAlarmWnd[n] = std::make_unique<CPlayWndInfo>(n);
    // The single-window record always exists, so its getter and setter need no range check.
    pSingleWnd = std::make_unique<CPlayWndInfo>(0);
    for (int n = 0; n < kEmapWindows; ++n)
        pEmapWnd[n] = std::make_unique<CPlayWndInfo>(n);

    // Order matters: ComputeFolders fills strDataPath, which ConfigPath and so LoadConfig use, and
    // strQssPath, which LoadPainterColours reads from.
    ComputeFolders();
    LoadConfig();
    LoadPainterColours();
}

CAppContext::~CAppContext()
{
    // The router is deleted before the alarm-link tasks still stored have their items deleted.
    DeleteLogicMdl();
    ClearAlarmLinkTasks();
}

void CAppContext::ComputeFolders()
{
    const QString programDir = ProgramDir();
    QDir data(programDir);
    // QDir::cd fails when the folder is absent, leaving strDataPath empty rather than pointing at
    // the program folder.
    strDataPath = data.cd(QStringLiteral("../Organization")) ? data.absolutePath() : QString();

    QString skinName;
    {
        QSettings config(ConfigPath(), QSettings::IniFormat);
        // A value that names no skin (absent, damaged, unknown) gives the first skin: without one the
        // frameless windows have no background, title bar or close button.
        if (SettingWholeNumber(config, QStringLiteral("style/style")) == 2) {
            nSkinType = 2;
            skinName = QStringLiteral("ResourcesWhite");
        } else {
            nSkinType = 1;
            skinName = QStringLiteral("ResourcesBlank");
        }
    }
    QDir skin(programDir);
    // For the white skin this resolves "../ResourcesWhite" next to the program folder; the Qss
    // path is the same folder plus "/Qss".
    strSkinPath = skin.cd(QStringLiteral("../") + skinName) ? skin.absolutePath() : QString();
    QDir qss(programDir);
    strQssPath =
        qss.cd(QStringLiteral("../") + skinName + QStringLiteral("/Qss")) ? qss.absolutePath() : QString();

    // Without a data folder the store paths stay empty (the stores then refuse with "no path")
    // rather than pointing at the root folder.
    if (!strDataPath.isEmpty()) {
        strUserInfoPath = strDataPath + QStringLiteral("/userinfo.xml");
        strRoleInfoPath = strDataPath + QStringLiteral("/roleinfo.xml");
        strViewInfoPath = strDataPath + QStringLiteral("/viewinfo.xml");
    }
}

QString CAppContext::ConfigPath() const
{
    return strDataPath.isEmpty() ? QString() : strDataPath + QStringLiteral("/Config.ini");
}

void CAppContext::LoadConfig()
{
    const QSettings config(ConfigPath(), QSettings::IniFormat);
    // Each lambda reads one key through the shared helpers, so every setting of one kind follows
    // the same reading rule.
    auto flag = [&](const char* key) { return SettingFlag(config, QLatin1String(key)); };
    auto whole = [&](const char* key) { return SettingWholeNumber(config, QLatin1String(key)); };
    auto leading = [&](const char* key) { return SettingLeadingNumber(config, QLatin1String(key)); };
    auto text = [&](const char* key) { return SettingText(config, QLatin1String(key)); };
    // Paths relative to the program's folder, so that a copied tree uses its own folders and sounds.
    auto path = [&](const char* key) { return ResolveProgramPath(text(key)); };

    bAutoLogin = flag("Login/AutoLogin");

    nInitPage = whole("Basic/Init");
    bAutoPower = flag("Basic/AutoPower");
    bStartRecordPlan = flag("Basic/StartRecordPlan");
    bRecoverPreview = flag("Basic/RecoverPreview");
    nReplayTime = whole("Basic/ReplayTime");
    bDisableornecloud = flag("Basic/Disableornecloud");
    bDisablekelvacloud = flag("Basic/Disablekelvacloud");

    bPopDialog = flag("Alarm/PopDialog");
    bPopEmap = flag("Alarm/PopEmap");
    bAcceptAll = flag("Alarm/AcceptAll");
    bEventDialog = flag("Alarm/EventDialog");
    strAlarmSound[0] = path("Alarm/Alarm_Alarm");
    strAlarmSound[1] = path("Alarm/Alarm_Motion");
    strAlarmSound[2] = path("Alarm/Alarm_Shelter");
    strAlarmSound[3] = path("Alarm/Alarm_Lost");
    strAlarmSound[4] = path("Alarm/Alarm_DiskFul");
    strAlarmSound[5] = path("Alarm/Alarm_DiskError");
    strAlarmSound[6] = path("Alarm/Alarm_SoundDetect");
    strAlarmSound[7] = path("Alarm/Alarm_Disconnect");
    strAlarmSound[9].clear(); // no key
    strAlarmSound[10] = path("Alarm/Alarm_Sys");
    // Entry 8 is written after entry 10, but each index is written only once, so the order has no
    // effect.
    strAlarmSound[8] = path("Alarm/Alarm_Analyze");

    bAutoFill = flag("Device/AutoFill");
    strDevPort = text("Device/Port");
    strDevUserName = text("Device/UserName");
    strDevPassWord = text("Device/PassWord");

    bMaxtype = flag("System/Maxtype");
    strLanguage = text("System/Language");
    // A language with no file is shown and saved as the one used in its place.
    if (const CInitLanguage* language = CInitLanguage::GetInstance();
        !language->MissingLanguage().isEmpty() && language->MissingLanguage() == strLanguage)
        strLanguage = language->GetLanguageName();
    bIsCheck = flag("System/isCheck");
    nCheckDate = leading("System/CheckDate");
    strCheckTime = text("System/CheckTime");

    StorageFolders storage;
    storage.picture = path("Storage/PicturePath");
    storage.handleRecord = path("Storage/HandleRecordPath");
    storage.remoteRecord = path("Storage/RemoteRecordPath");
    storage.backupRecord = path("Storage/BackupRecordPath");
    SetStorageFolders(storage);
    nPictureType = whole("Storage/Picture");
    nRecordType = whole("Storage/Record");
    nMiniLimitSpace = leading("Storage/MiniLimitSpace");
    nHandlePackInterval = leading("Storage/HandlePackInterval");
    nTimePackInterval = leading("Storage/TimePackInterval");
    bIsCover = flag("Storage/isCover");

    nAlarmLogSaveTime = leading("Logs/AlarmLogSaveTime");
    nSystemLogSaveTime = leading("Logs/SystemLogSaveTime");

    strRelayServerIP = text("pellox/ServerIP");
    nRelayServerPort = leading("pellox/ServerPort");
    strRelayLoginName = text("pellox/LoginName");
    strRelayLoginPwd = text("pellox/LoginPwd");
    nRelayType = leading("pellox/type");

    nP2PMask = whole("P2P/p2p");
}

namespace {
// Caps how much of the colour file is read for the check below.
constexpr qint64 kMaxPainterFileBytes = 1 << 20; // a painter colour file is a few hundred bytes
} // namespace

void CAppContext::LoadPainterColours()
{
    const QString path = strQssPath + QStringLiteral("/QPainterColor.ini");
    QFile raw(path);
    // A file that cannot be opened falls through to QSettings, which then finds no keys; a file
    // holding a serialised value is not read at all, so the colour fields keep their earlier
    // values.
    if (raw.open(QIODevice::ReadOnly) && HoldsSerialisedVariant(raw.read(kMaxPainterFileBytes))) {
        qWarning("%s holds a serialised value; the skin's painter colours are not read", qPrintable(path));
        return;
    }
    // Closes the raw handle before QSettings opens the same file.
    raw.close();
    const QSettings colours(path, QSettings::IniFormat);
    const int font = SettingWholeNumber(colours, QStringLiteral("PTBQFont1"));
    // One value sets all three font channels, so PTBQFont1=200 gives the grey (200, 200, 200).
    nTabFontR = nTabFontG = nTabFontB = font;
    nTabBgR = SettingWholeNumber(colours, QStringLiteral("PTBBG1"));
    nTabBgG = SettingWholeNumber(colours, QStringLiteral("PTBBG2"));
    nTabBgB = SettingWholeNumber(colours, QStringLiteral("PTBBG3"));
    nTabHeight = SettingWholeNumber(colours, QStringLiteral("TabHight"));
    nTabTop = SettingWholeNumber(colours, QStringLiteral("top"));
}

void CAppContext::SetLogicMdl(std::unique_ptr<ILogicRouter> router)
{
    // Moving in a new router deletes the one held before.
    pLogicMdl = std::move(router);
}

ILogicRouter* CAppContext::GetLogicMdl() const
{
    return pLogicMdl.get();
}

void CAppContext::DeleteLogicMdl()
{
    pLogicMdl.reset();
}

void CAppContext::BuildRightsMap()
{
    // A second login in the same run must not keep the previous user's device rights.
    mapDeviceRight.clear();
    // The administrator gets one "admin" entry instead of per-device entries.
    if (strUserName == QLatin1String("admin")) {
        mapDeviceRight.insert(QStringLiteral("admin"), QStringLiteral("admin"));
        return;
    }
    for (auto it = mapChannelRight.constBegin(); it != mapChannelRight.constEnd(); ++it) {
        const qsizetype colon = it.key().indexOf(QLatin1Char(':'));
        // "12:3" gives device "12"; a key without a colon goes under the empty device name.
        const QString device = colon < 0 ? QString() : it.key().left(colon);
        auto found = mapDeviceRight.find(device);
        if (found == mapDeviceRight.end()) {
            // A device's first channel copies its rights text unchanged.
            mapDeviceRight.insert(device, it.value());
        } else {
            // A device carries every right that one of its channels carries: a user who may watch one
            // channel of a device sees the device, and the channels are checked one by one.
            const qint64 merged = found.value().toLongLong() | it.value().toLongLong();
            found.value() = QString::number(merged);
        }
    }
}

int CAppContext::GetFreeLivePage() const
{
    // Gives the first page not in use, or -1 when all four are used.
    for (int p = 0; p < kLivePages; ++p)
        if (!bLivePageUsed[p])
            return p;
    return -1;
}

// ---- GUI message queue and request register ------------------------------------------------

namespace {
// Copies out and removes the record stored under number; -1 (out untouched) when there is none.
template <typename T> int TakeStored(std::map<int, T>& store, std::mutex& mutex, int number, T* out)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = store.find(number);
    if (it == store.end())
        return -1;
    *out = it->second;
    store.erase(it);
    return 0;
}
} // namespace

int CAppContext::PostGuiMessage(const Inner_Msg_t& msg)
{
    // The number is drawn before the lock is taken, but the map is keyed by number, so
    // PopGuiMessage still follows numbering rather than insertion order.
    const int number = m_stores->counterGuiMsg.Increment();
    std::lock_guard<std::mutex> lock(m_stores->mutexGuiMsg);
    m_stores->mapGuiMsg[number] = msg;
    return number;
}

int CAppContext::PopGuiMessage(Inner_Msg_t* out)
{
    std::lock_guard<std::mutex> lock(m_stores->mutexGuiMsg);
    // Returns -1 with out untouched when the queue is empty.
    if (m_stores->mapGuiMsg.empty())
        return -1;
    // A std::map begins at its smallest key, so this takes the lowest-numbered message.
    auto first = m_stores->mapGuiMsg.begin();
    *out = first->second;
    m_stores->mapGuiMsg.erase(first);
    return 0;
}

int CAppContext::TakeGuiMessage(int number, Inner_Msg_t* out)
{
    return TakeStored(m_stores->mapGuiMsg, m_stores->mutexGuiMsg, number, out);
}

void CAppContext::RegisterRequest(Inner_Msg_t* msg)
{
    std::lock_guard<std::mutex> lock(m_stores->mutexRequest);
    // The number is written back into the caller's message before the copy is stored, so the
    // caller knows which number to take the reply by; NextRequestNumber draws from the same
    // counter.
    msg->seq = NextRequestNumber();
    m_stores->mapRequest[msg->seq] = *msg;
}

int CAppContext::TakeRequest(int number, Inner_Msg_t* out)
{
    return TakeStored(m_stores->mapRequest, m_stores->mutexRequest, number, out);
}

int CAppContext::NextRequestNumber()
{
    return m_stores->counterRequest.Increment();
}

int CAppContext::PutAlarmLinkTask(AlarmLinkTask* task)
{
    const int number = m_stores->counterAlarmLinkTask.Increment();
    std::lock_guard<std::mutex> lock(m_stores->mutexAlarmLinkTask);
    // The caller's task gets its number too, and the stored copy carries it.
    task->nNumber = number;
    m_stores->mapAlarmLinkTask[number] = *task;
    return number;
}

int CAppContext::TakeAlarmLinkTask(int number, AlarmLinkTask* out)
{
    return TakeStored(m_stores->mapAlarmLinkTask, m_stores->mutexAlarmLinkTask, number, out);
}

void CAppContext::ClearAlarmLinkTasks()
{
    std::lock_guard<std::mutex> lock(m_stores->mutexAlarmLinkTask);
    for (auto& entry : m_stores->mapAlarmLinkTask) {
        // Only items of tasks still stored are deleted; a task taken earlier has left the map, so
        // its item is not touched here.
        delete entry.second.pItem;
        entry.second.pItem = nullptr;
    }
    m_stores->mapAlarmLinkTask.clear();
}

// ---- Event-entry pool ------------------------------------------------------------------------

EventEntry* CAppContext::NewEventEntry()
{
    std::lock_guard<std::mutex> lock(mutexEventEntry);
    EventEntry* entry = nullptr;
    // A released entry is reused with its old number, so it reappears in mapEventEntry under that
    // number.
    if (!lstFreeEventEntry.empty()) {
        entry = lstFreeEventEntry.front();
        lstFreeEventEntry.pop_front();
    } else {
        ownedEventEntries.push_back(std::make_unique<EventEntry>());
        entry = ownedEventEntries.back().get();
        // Only newly made entries draw a number, so the counter grows with the pool's size, not
        // with the number of requests.
        entry->nNumber = counterEventEntry.Increment();
    }
    // Registering the entry is what lets GetEventEntry find it until it is released.
    mapEventEntry[entry->nNumber] = entry;
    return entry;
}

EventEntry* CAppContext::GetEventEntry(int number)
{
    std::lock_guard<std::mutex> lock(mutexEventEntry);
    auto it = mapEventEntry.find(number);
    return it == mapEventEntry.end() ? nullptr : it->second;
}

void CAppContext::ReleaseEventEntry(int number)
{
    std::lock_guard<std::mutex> lock(mutexEventEntry);
    auto it = mapEventEntry.find(number);
    // An unknown number, or a second release of the same number, finds nothing, so an entry never
    // enters the free list twice.
    if (it == mapEventEntry.end())
        return;
    it->second->bReleased = 1;
    // The entry stays owned by ownedEventEntries, so pointers held elsewhere remain valid after
    // release.
    lstFreeEventEntry.push_back(it->second);
    mapEventEntry.erase(it);
}

// ---- Window-state tables ---------------------------------------------------------------------

std::unique_lock<std::recursive_mutex> CAppContext::LockWndStates()
{
    // The mutex is recursive, so a thread already holding this lock can call the Find methods,
    // which lock it again.
    return std::unique_lock<std::recursive_mutex>(CPlayWndInfo::StateMutex());
}

CPlayWndInfo* CAppContext::GetLiveWndState(int page, int window) const
{
    // Rejects out-of-range page or window indexes with null instead of reading outside the table.
    if (page < 0 || page >= kLivePages || window < 0 || window >= kLiveWindows)
        return nullptr;
    return pLiveWnd[page][window].get();
}

CPlayWndInfo* CAppContext::GetPlaybackWndState(int n) const
{
    return n >= 0 && n < kPlaybackWindows ? pPlaybackWnd[n].get() : nullptr;
}

CPlayWndInfo* CAppContext::GetAlarmWndState(int n) const
{
    return n >= 0 && n < kAlarmWindows ? pAlarmWnd[n].get() : nullptr;
}

CPlayWndInfo* CAppContext::GetSingleWndState() const
{
    return pSingleWnd.get();
}

CPlayWndInfo* CAppContext::GetEmapWndState(int n) const
{
    return n >= 0 && n < kEmapWindows ? pEmapWnd[n].get() : nullptr;
}

void CAppContext::SetLiveWindow(QWidget* widget, WId handle, int window, int page)
{
    // Out-of-range indexes are ignored silently, since the getter answers null.
    if (CPlayWndInfo* info = GetLiveWndState(page, window))
        info->SetWindow(widget, handle);
}

void CAppContext::SetPlaybackWindow(QWidget* widget, WId handle, int n)
{
    if (CPlayWndInfo* info = GetPlaybackWndState(n))
        info->SetWindow(widget, handle);
}

void CAppContext::SetAlarmWindow(QWidget* widget, WId handle, int n)
{
    if (CPlayWndInfo* info = GetAlarmWndState(n))
        info->SetWindow(widget, handle);
}

void CAppContext::SetSingleWindow(QWidget* widget, WId handle)
{
    pSingleWnd->SetWindow(widget, handle);
}

void CAppContext::SetEmapWindow(QWidget* widget, WId handle, int n)
{
    if (CPlayWndInfo* info = GetEmapWndState(n))
        info->SetWindow(widget, handle);
}

CPlayWndInfo* CAppContext::FindPlayingWndState(int devId, int channel) const
{
    auto lock = LockWndStates();
    for (int p = 0; p < kLivePages; ++p)
        for (int w = 0; w < kLiveWindows; ++w) {
            CPlayWndInfo* info = pLiveWnd[p][w].get();
            // Scans page by page, so a channel playing on several pages is found on the lowest
            // page first.
            if (info->nState == 1 && info->lDevID == devId && info->nChannel == channel)
                return info;
        }
    return nullptr;
}

CPlayWndInfo* CAppContext::FindPlaybackWndState(int devId, int channel) const
{
    auto lock = LockWndStates();
    for (const auto& record : pPlaybackWnd) {
        CPlayWndInfo* info = record.get();
        // Records in state 2 or 3 count as showing playback; other states are passed over.
        if ((info->nState == 2 || info->nState == 3) && info->lDevID == devId && info->nChannel == channel)
            return info;
    }
    return nullptr;
}

StorageFolders CAppContext::GetStorageFolders() const
{
    // Returns a copy made under the lock, so a caller never sees folders half changed by
    // SetStorageFolders.
    std::lock_guard<std::mutex> lock(m_storageMutex);
    return m_storageFolders;
}

void CAppContext::SetStorageFolders(const StorageFolders& folders)
{
    std::lock_guard<std::mutex> lock(m_storageMutex);
    m_storageFolders = folders;
}

RunStateInfo CAppContext::GetRunState() const
{
    // The whole record is copied under its lock; changing one field means a get, an edit and a
    // set, and another thread may set in between.
    std::lock_guard<std::mutex> lock(mutexRunState);
    return RunState;
}

void CAppContext::SetRunState(const RunStateInfo& state)
{
    std::lock_guard<std::mutex> lock(mutexRunState);
    RunState = state;
}
