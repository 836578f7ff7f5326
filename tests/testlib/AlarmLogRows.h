#pragma once
// The rows of the logged-in user's alarm log in ProcessInfo.db, read through the data manager's log
// store: what the program wrote for the alarms that reached it. Any thread.
#include <vector>

#include "CDataManager.h"

// At most limit rows of any device, channel, type and time, oldest first.
inline std::vector<EventEntry> AlarmLogRows(int limit = 1000)
{
    LOG_QUERY_INFO query;
    query.nAlarmType = LOG_ALARM_ANY;
    query.tBegin = 0;
    query.tEnd = int64_t(1) << 40;
    query.nLimit = limit;
    std::vector<EventEntry> rows(static_cast<size_t>(limit));
    const int n = CDataManager::GetInstance()->GetLogStore().QueryAlarmLogs(query, rows.data());
    rows.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return rows;
}
