/*
 * Builds the SQL that reads the alarm and operation logs. The table name stays as "%1" for the
 * caller to fill in, and each value is bound through "?" in the order it is appended to *values.
 */
#include "LogQuerySql.h"

#include "CLogStore.h"
#include "LogRecords.h"

QString AlarmLogQuerySql(const LOG_QUERY_INFO& query, QVariantList* values)
{
    QString where = QStringLiteral("receiveTime>=? AND receiveTime<?");
    *values = {CLogStore::TimeText(query.tBegin), CLogStore::TimeText(query.tEnd)};
    if (query.nAlarmType != LOG_ALARM_ANY) {
        where += QStringLiteral(" AND alarmType=?");
        *values << query.nAlarmType;
    }
    if (query.nDevID > 0) {
        where += QStringLiteral(" AND devID=?");
        *values << LogDeviceValue(query.nDevID);
        // A channel filter applies only when a device is named, and never to device-wide alarm
        // types. For example, a disk-full query for channel 3 matches every channel of that
        // device.
        if (query.nChannelNo != -1 && !IsDeviceWideAlarm(query.nAlarmType)) {
            where += QStringLiteral(" AND channelNo=?");
            *values << query.nChannelNo;
        }
    }
    *values << query.nLimit;
    // The newest rows of the range (a viewer shows the latest alarms), handed out oldest first.
    return QStringLiteral("SELECT devID, channelNo, alarmType, receiveTime FROM (SELECT id, devID, "
                          "channelNo, alarmType, receiveTime FROM %1 WHERE ") +
           where + QStringLiteral(" ORDER BY receiveTime DESC, id DESC LIMIT ?) ORDER BY receiveTime, id");
}

QString OperationLogQuerySql()
{
    return QStringLiteral(
        "SELECT receiveTime, description FROM (SELECT id, receiveTime, description FROM %1 "
        "WHERE receiveTime>=? AND receiveTime<? ORDER BY receiveTime DESC, id DESC LIMIT ?) "
        "ORDER BY receiveTime, id");
}
