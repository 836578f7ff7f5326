// The start-up load and the data manager's facade over the stores of the data folder.
#include <cstring>

#include "CDataManager.h"
#include "StoreErrors.h"
#include "UserRights.h"

StartupLoadReport CDataManager::LoadAll()
{
    // Later calls rerun only the log-table step, for the user now set. They return the first
    // report with that step's result replaced, and the damage flags are not checked again.
    if (m_loaded) {
        // The stores are the same files for every user; only the log tables are the user's own.
        m_loadReport.results[static_cast<int>(LoadStep::LogTables)] = RunLoadStep(LoadStep::LogTables);
        return m_loadReport;
    }
    m_loaded = true;
    // The flag is set before the load, so a later call never repeats the full load, even after
    // failures.
    m_loadReport = RunStartupLoad(*this);
    m_loadReport.deviceFileDamaged = m_store.IsFileKept();
    // Too large is only reported for a file that is also kept as damaged.
    m_loadReport.deviceFileTooLarge = m_loadReport.deviceFileDamaged && m_store.IsFileTooLarge();
    if (m_loadReport.deviceFileTooLarge)
        qWarning(
            "start-up load: %s is too large to be read; it is kept, and device changes will not be saved "
            "over it",
            qPrintable(DataXmlPath()));
    else if (m_loadReport.deviceFileDamaged)
        qWarning("start-up load: %s cannot be read; it is kept, and device changes will not be saved over it",
                 qPrintable(DataXmlPath()));
    m_loadReport.alarmLinkFileDamaged = m_alarmLinks.IsFileKept();
    if (m_loadReport.alarmLinkFileDamaged)
        qWarning("start-up load: %s cannot be read; it is kept, the alarm scheme will not be saved over it, "
                 "and every device alarm is listed without its linked actions until a start reads it",
                 qPrintable(StorePath("/alarmlink.xml")));
    // Each of these stores is named in otherDamagedFiles and warned about only when it kept its
    // file.
    const std::pair<const char*, bool> others[] = {
        {"MonitorScheme.xml", m_monitorScheme.IsFileKept()},
        {"userlist.xml", m_userList.IsFileKept()},
        {"backup.xml", m_backup.IsFileKept()},
        {"backupPeriod.xml", m_backupPeriod.IsFileKept()},
    };
    for (const auto& [name, kept] : others) {
        if (!kept)
            continue;
        m_loadReport.otherDamagedFiles << QString::fromLatin1(name);
        qWarning("start-up load: %s cannot be read; it is kept, and changes will not be saved over it",
                 qPrintable(StorePath((QByteArray("/") + name).constData())));
    }
    return m_loadReport;
}

int CDataManager::RunLoadStep(LoadStep step)
{
    // VideoChannels and StartSaver report 0 whatever happens inside them. A value outside the
    // listed steps leaves the switch and gives kStoreNotFound.
    switch (step) {
    case LoadStep::Orgs:
        return LoadOrgs();
    case LoadStep::Devices:
        return LoadDevices();
    case LoadStep::AlarmLinks:
        return LoadAlarmLinks();
    case LoadStep::VideoChannels:
        LoadVideoChannels();
        return 0;
    case LoadStep::StartSaver:
        m_store.StartSaver();
        return 0;
    case LoadStep::MonitorScheme:
        return m_monitorScheme.Load(StorePath("/MonitorScheme.xml").toUtf8().constData());
    case LoadStep::UserList:
        return LoadUserList();
    case LoadStep::RecordPlans:
        return LoadRecordPlans();
    case LoadStep::LogTables:
        // The log store is opened only on first need. Every call then switches it to
        // currentUserName and creates that user's tables, returning kStoreFileError if the open or
        // the creation fails.
        if (!m_logStore.IsOpen() && !m_logStore.Open(strDataPath))
            return kStoreFileError;
        m_logStore.SetUser(currentUserName);
        return m_logStore.CreateUserTables() ? 0 : kStoreFileError;
    }
    return kStoreNotFound;
}

// ---- Forwarding operations --------------------------------------------------------------------------

int CDataManager::LoadAlarmLinks()
{
    // The load holds the same lock as HasAlarmLink, so lookups wait until it has finished.
    std::lock_guard<std::mutex> lock(m_alarmLinkMutex);
    return m_alarmLinks.Load(StorePath("/alarmlink.xml").toUtf8().constData());
}

int CDataManager::SaveAlarmLinks()
{
    // Without the MenuRights::kEventCfg right, nothing is written and kStoreNoRight is returned.
    if (!MayChangeStore(MenuRights::kEventCfg, "save the alarm linkage"))
        return kStoreNoRight;
    return m_alarmLinks.Save(StorePath("/alarmlink.xml").toUtf8().constData());
}

bool CDataManager::HasAlarmLink(int devId, int channel, int channelType)
{
    std::lock_guard<std::mutex> lock(m_alarmLinkMutex);
    return m_alarmLinks.HasEntry(devId, channel, channelType);
}

int CDataManager::LoadUserList()
{
    return m_userList.Load(StorePath("/userlist.xml").toUtf8().constData());
}

int CDataManager::SaveUserList()
{
    return m_userList.Save(StorePath("/userlist.xml").toUtf8().constData());
}

int CDataManager::LoadRecordPlans()
{
    // Both plan files are loaded even if the first fails. A backup-file error takes precedence;
    // otherwise the period file's result is returned.
    const int backup = m_backup.Load(StorePath("/backup.xml").toUtf8().constData());
    const int periods = m_backupPeriod.Load(StorePath("/backupPeriod.xml").toUtf8().constData());
    return backup != 0 ? backup : periods;
}

int CDataManager::SaveDeviceFile()
{
    return m_store.Save();
}

int CDataManager::DeleteUser(int userId)
{
    USERLIST_ITEM user;
    // The user's log tables are dropped only when the id resolves, and the name is read no further
    // than its field. Deletion is tried either way, and its result is what gets returned.
    if (m_userList.GetUserById(userId, &user) == 0)
        m_logStore.DropUserTables(
            QString::fromUtf8(user.name, static_cast<qsizetype>(strnlen(user.name, sizeof user.name))));
    return m_userList.DeleteUserById(userId);
}

bool CDataManager::IsAdmin() const
{
    // The current name is lowered before comparing, so "Admin" and "ADMIN" both match.
    return currentUserName.toLower() == QLatin1String("admin");
}
