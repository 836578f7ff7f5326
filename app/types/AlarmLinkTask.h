#pragma once
class AlarmLinkItem;

// A pending alarm linkage kept in the application context while GUI message 4 carries its number.
// pItem is owned by whoever holds the task: the stored copy after CAppContext::PutAlarmLinkTask,
// the caller after CAppContext::TakeAlarmLinkTask (who deletes it after use). The alarm filter
// thread puts tasks and the message-pump thread takes them, each under the context's task lock.
struct AlarmLinkTask {
    int nNumber = 0;
    int lDevID = 0;
    int nChannel = 0;
    int nAlarmType = 0;
    AlarmLinkItem* pItem = nullptr;
};
