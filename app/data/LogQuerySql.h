#pragma once
// The statements with which the log store (CLogStore) reads the logs for the log viewer, so that the
// benchmarks run the very same text through the bare SQLite C API. "%1" stands for the quoted table;
// every value is bound. Pure; any thread.
#include <QString>
#include <QVariantList>
#include <cstdint>

struct LOG_QUERY_INFO;

// A device id as the alarm log stores it: an unsigned 32-bit number, as data.xml writes ids.
inline qint64 LogDeviceValue(int id)
{
    return static_cast<uint32_t>(id);
}

// The newest query.nLimit rows of the alarm log that match the query, handed out oldest first:
// columns devID, channelNo, alarmType, receiveTime; values into *values in binding order. For a query
// that builds a statement (a device id of 0 or more, a limit above 0).
QString AlarmLogQuerySql(const LOG_QUERY_INFO& query, QVariantList* values);

// The newest rows of an operation-log time range, oldest first: columns receiveTime, description;
// values bound: begin and end (CLogStore::TimeText), the limit.
QString OperationLogQuerySql();
