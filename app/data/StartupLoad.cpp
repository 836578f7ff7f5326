/*
 * Runs the start-up steps through an interface in the table's fixed order, stores each result by
 * step number and names the steps for the log.
 */
#include "StartupLoad.h"

#include <QtGlobal>

// Each step appears once, so every slot of the report's results is written.
const LoadStep kStartupLoadOrder[kLoadStepCount] = {
    LoadStep::Orgs,          LoadStep::Devices,     LoadStep::AlarmLinks,
    LoadStep::VideoChannels, LoadStep::StartSaver,  LoadStep::MonitorScheme,
    LoadStep::UserList,      LoadStep::RecordPlans, LoadStep::LogTables,
};

const char* LoadStepName(LoadStep step)
{
    switch (step) {
    case LoadStep::Orgs:
        return "groups";
    case LoadStep::Devices:
        return "devices";
    case LoadStep::AlarmLinks:
        return "alarmlink.xml";
    case LoadStep::VideoChannels:
        return "placed channels";
    case LoadStep::StartSaver:
        return "data.xml saver";
    case LoadStep::MonitorScheme:
        return "MonitorScheme.xml";
    case LoadStep::UserList:
        return "userlist.xml";
    case LoadStep::RecordPlans:
        return "backup.xml and backupPeriod.xml";
    case LoadStep::LogTables:
        return "log database";
    }
    // Reached only for a value outside the enumerators, such as one cast from an int.
    return "?";
}

StartupLoadReport RunStartupLoad(IStartupLoadSteps& steps)
{
    StartupLoadReport report;
    for (LoadStep step : kStartupLoadOrder) {
        const int result = steps.RunLoadStep(step);
        report.results[static_cast<int>(step)] = result;
        // Zero means done and stays silent; only error codes reach the log.
        if (result != 0)
            qInfo("start-up load: %s: %d", LoadStepName(step), result);
    }
    return report;
}
