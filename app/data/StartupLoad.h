#pragma once
// The start-up load that follows the login: nine steps in a fixed order. Each step's failure is
// logged by its store and the next step runs all the same; the report keeps every step's result.
#include <QStringList>
#include <cstdint>

enum class LoadStep {
    Orgs,          // the organisation table from data.xml
    Devices,       // the device table from data.xml
    AlarmLinks,    // alarmlink.xml
    VideoChannels, // the placed channels of data.xml (needs the groups and devices loaded)
    StartSaver,    // the data.xml saver thread (once the tables mirror the file)
    MonitorScheme, // MonitorScheme.xml
    UserList,      // userlist.xml
    RecordPlans,   // backup.xml, then backupPeriod.xml
    LogTables,     // ProcessInfo.db and the logged-in user's two log tables
};

constexpr int kLoadStepCount = 9;

// The steps in load order.
extern const LoadStep kStartupLoadOrder[kLoadStepCount];

const char* LoadStepName(LoadStep step);

class IStartupLoadSteps {
public:
    virtual ~IStartupLoadSteps() = default;
    // Runs one step: 0 done, otherwise the store's error code.
    virtual int RunLoadStep(LoadStep step) = 0;
};

struct StartupLoadReport {
    // Each step's result, indexed by the step's number (LoadStep as int).
    int results[kLoadStepCount] = {};
    // data.xml exists but cannot be read: it is kept as it is, and device changes of this session
    // are not written over it. The user should be told.
    bool deviceFileDamaged = false;
    // Of those, a data.xml refused for its size (larger than kMaxStoreFileBytes), not its content.
    bool deviceFileTooLarge = false;
    // alarmlink.xml exists but cannot be read: it is kept as it is, the alarm scheme is not saved
    // over it, and every device alarm is listed without its linked actions (CAlarmHandle) until a
    // start reads it. The user should be told, as of a damaged data.xml.
    bool alarmLinkFileDamaged = false;
    // The names of the other files read at start (tours, user list, record plans) that exist but cannot
    // be read: each is kept as it is, and its store's changes are not saved over it.
    QStringList otherDamagedFiles;

    int Result(LoadStep step) const { return results[static_cast<int>(step)]; }
};

// Runs every step in load order and collects their results.
StartupLoadReport RunStartupLoad(IStartupLoadSteps& steps);
