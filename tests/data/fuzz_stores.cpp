// Feeds hostile bytes to the reader of every XML store. The first byte chooses the store, the rest
// is the file. A store that loads the file is also written elsewhere and read back, and the account
// and view files get a read and a change each (their files are rewritten in place).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "AlarmLinkStore.h"
#include "CAppContext.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "CXmlUserList.h"
#include "UserRights.h"
#include "XMLDrivesInfo.h"
#include "XMLMonitorScheme.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"
#include "XMLViewInfo.h"

namespace {

// Every save is flushed to disk before its rename; a memory file system keeps that cheap.
char g_workDir[] = "/dev/shm/fuzz_stores_XXXXXX";
// Used when the memory directory cannot be made; mkdtemp rewrites the XXXXXX in place, so both
// names must be writable arrays rather than string literals.
char g_fallbackDir[] = "/tmp/fuzz_stores_XXXXXX";
// Points into whichever of the two arrays mkdtemp succeeded on, or stays null.
const char* g_madeDir = nullptr;

// Plain storage, so the removal at exit never touches an object already destroyed.
void RemoveWorkDir()
{
    // Registered with atexit once the directory exists, and removes it with everything inside.
    QDir(QString::fromLocal8Bit(g_madeDir)).removeRecursively();
}

QString WorkDir()
{
    // The directory is made once per process; if both attempts fail WorkDir returns an empty
    // string, and the fuzz entry then ignores every input.
    static const bool made = [] {
        g_madeDir = mkdtemp(g_workDir);
        if (!g_madeDir)
            g_madeDir = mkdtemp(g_fallbackDir);
        if (!g_madeDir)
            return false;
        std::atexit(RemoveWorkDir);
        return true;
    }();
    return made ? QString::fromLocal8Bit(g_madeDir) : QString();
}

QByteArray Write(const char* name, const uint8_t* data, size_t size)
{
    // Each call truncates and rewrites the file; if it cannot be opened, the path is still
    // returned and the store meets whatever that file already holds. The path comes back as UTF-8
    // bytes because the stores take C strings.
    const QString path = WorkDir() + QLatin1Char('/') + QLatin1String(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path.toUtf8();
}

QByteArray Other(const char* name)
{
    // The same directory with "copy-" before the name, so a save never overwrites the input file.
    return (WorkDir() + QLatin1String("/copy-") + QLatin1String(name)).toUtf8();
}

// Only a load that returns 0 leads to a save to the copy, and only a save that returns 0 leads to
// reading the copy into a fresh store, which puts the writer's output through the reader.
template <class Store> void LoadSaveReload(Store& store, const QByteArray& path, const QByteArray& copy)
{
    if (store.Load(path.constData()) == 0 && store.Save(copy.constData()) == 0) {
        Store back;
        back.Load(copy.constData());
    }
}

void AlarmLinks(const QByteArray& path)
{
    AlarmLinkStore store;
    LoadSaveReload(store, path, Other("alarmlink.xml"));
    // Walks the loaded entries with the store's first/next cursor and works on clones of their
    // items, so the loaded items themselves are only read.
    for (AlarmLinkEntry* e = store.GetFirstEntry(); e; e = store.GetNextEntry()) {
        for (const auto& [kind, item] : e->Items()) {
            std::unique_ptr<AlarmLinkItem> clone(item->Clone());
            AlarmLinkTarget t;
            for (int rc = clone->GetFirstTarget(&t); rc == 0; rc = clone->GetNextTarget(&t))
                clone->IsWindowUsed(t.nDevID, t.nChannel, t.nWindow);
            // The item's kind modulo 7 is used as the day and 3600 as the second of the day
            // (01:00:00).
            clone->schedule.IsArmed(kind % 7, 3600);
        }
    }
}

void Backup(const QByteArray& path)
{
    CXmlBackUpManager store;
    // The second load reads the same input file, not a copy.
    if (store.Load(path.constData()) == 0) {
        CXmlBackUpManager back;
        back.Load(path.constData());
    }
}

void BackupPeriods(const QByteArray& path)
{
    CXmlBackupPeriodTimeManager store;
    store.Load(path.constData());
    // Only week 0 is looked up; its periods are walked and only their end times are read.
    if (CXmlBackupWeek* week = store.FindWeek(0))
        for (CXmlBackupPeriod* p = week->GetFirstPeriod(); p; p = week->GetNextPeriod())
            (void)p->nEndTime;
}

void Drives(const QByteArray& path)
{
    XMLDrivesInfo store;
    LoadSaveReload(store, path, Other("drives.xml"));
}

void Tours(const QByteArray& path)
{
    XMLMonitorScheme store;
    // An unloadable file stops here; otherwise every plan has tasks 0 and 1 swapped, even a plan
    // with fewer than two tasks, then Save() writes back to the path it loaded from and that file
    // is read again.
    if (store.Load(path.constData()) != 0)
        return;
    for (XMLPlan* plan = store.GetFirstPlan(); plan; plan = store.GetNextPlan()) {
        for (XMLTask* task = plan->GetFirstTask(); task; task = plan->GetNextTask()) {
            std::unique_ptr<XMLTask> copy(task->Clone());
            // Every window slot up to kMaxWindows is asked for, empty ones included.
            for (int slot = 0; slot < XMLTask::kMaxWindows; ++slot)
                if (XMLWindow* w = copy->GetWindow(slot)) {
                    w->GetCycleChannel(true);
                    w->GetTotalTimeSpan();
                }
        }
        plan->SwapTasks(0, 1);
    }
    store.Save();
    XMLMonitorScheme back;
    back.Load(path.constData());
}

void UserList(const QByteArray& path)
{
    CXmlUserList store;
    LoadSaveReload(store, path, Other("userlist.xml"));
    USERLIST_ITEM item;
    // A user named "fuzz" is added to whatever list the load left, even after a failed load.
    std::strcpy(item.name, "fuzz");
    store.AddUser(&item);
}

// The same bytes become the user, role and view files, and their paths go into the shared context;
// which is 0, 1 or 2 and chooses the set of reads and changes.
void Accounts(const uint8_t* data, size_t size, int which)
{
    CAppContext* ctx = CAppContext::GetInstance();
    ctx->strUserInfoPath = QString::fromUtf8(Write("userinfo.xml", data, size));
    ctx->strRoleInfoPath = QString::fromUtf8(Write("roleinfo.xml", data, size));
    ctx->strViewInfoPath = QString::fromUtf8(Write("viewinfo.xml", data, size));
    QMap<QString, QString> map;
    switch (which) {
    case 0:
        XMLUserInfo::GetUsersOfRole(map, QStringLiteral("1"));
        XMLUserInfo::GetUserChannelRights(map, QStringLiteral("admin"));
        XMLUserInfo::ApplyRoleRight(QStringLiteral("1"), 3);
        // Adds a default-constructed user.
        XMLUserInfo::AddUser(USER_INFO());
        break;
    case 1:
        XMLRoleInfo::GetRoleList(map);
        XMLRoleInfo::ModifyRole(QStringLiteral("1"), QStringLiteral("r"), QString(), QStringLiteral("00"),
                                map);
        XMLRoleInfo::DeleteRole(QStringLiteral("r"));
        break;
    default: {
        XMLViewInfo::GetViewGroups(map);
        VIEW_INFO view;
        // The view read by id is added back as it came, whether or not it was found.
        XMLViewInfo::GetView(view, QStringLiteral("1"));
        XMLViewInfo::AddView(view);
        XMLViewInfo::DeleteViewGroup(QStringLiteral("0"));
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input or no work directory means nothing to do.
    if (size < 1 || WorkDir().isEmpty())
        return 0;
    // The stores are changed as their pages' users change them, holding every right.
    CAppContext::GetInstance()->nUserRight = MenuRights::kAll;
    // The first byte modulo 9 picks the store: 0 to 5 are single stores, 6 to 8 the three account
    // cases; the rest of the input is the file.
    const uint8_t which = data[0] % 9;
    ++data;
    --size;
    switch (which) {
    case 0:
        AlarmLinks(Write("alarmlink.xml", data, size));
        break;
    case 1:
        Backup(Write("backup.xml", data, size));
        break;
    case 2:
        BackupPeriods(Write("backupPeriod.xml", data, size));
        break;
    case 3:
        Drives(Write("drives.xml", data, size));
        break;
    case 4:
        Tours(Write("MonitorScheme.xml", data, size));
        break;
    case 5:
        UserList(Write("userlist.xml", data, size));
        break;
    default:
        Accounts(data, size, which - 6);
        break;
    }
    return 0;
}
