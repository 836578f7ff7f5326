#pragma once
class AlarmLinkItem;

// A pending alarm linkage kept in the application context while GUI message 4 carries its number.
// pItem is owned by whoever holds the task: the stored copy after CAppContext::PutAlarmLinkTask,
// the caller after CAppContext::TakeAlarmLinkTask (who deletes it after use).
struct AlarmLinkTask {
    int nNumber = 0;
    int lDevID = 0;
    int nChannel = 0;
    int nAlarmType = 0;
    AlarmLinkItem* pItem = nullptr;
};
