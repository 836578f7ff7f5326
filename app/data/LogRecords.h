#pragma once
// Records that cross the log store's interface (CLogStore), and the alarm type codes of the alarm log.
// Plain records passed by value or filled by the caller's thread; no lock.
#include <QString>
#include <cstdint>

#include "EventEntry.h"

// Alarm type codes: the alarmType column of the alarm log and the nEventType of an alarm EventEntry.
enum LogAlarmType {
    LOG_ALARM_SENSOR = 0,     // "Log.AlarmSensor"
    LOG_ALARM_MOTION = 1,     // "Log.Motion"
    LOG_ALARM_SHELTER = 2,    // "Log.Shelter"
    LOG_ALARM_LOST = 3,       // "Log.Lost"
    LOG_ALARM_DISK_FULL = 4,  // "Log.DiskFul"
    LOG_ALARM_DISK_ERROR = 5, // "Log.DiskError"
    LOG_ALARM_SOUND = 6,      // "Log.SoundDetect"
    LOG_ALARM_DISCONNECT = 7, // "Log.Disconnect"
    LOG_ALARM_ANALYZE = 8,    // "Log.Analyze"
    LOG_ALARM_ANY = 11,       // in a query only: any type ("Log.All")
};

// Disk full, disk error and disconnection concern a whole device: queries ignore the channel.
inline bool IsDeviceWideAlarm(int alarmType)
{
    return alarmType == LOG_ALARM_DISK_FULL || alarmType == LOG_ALARM_DISK_ERROR ||
           alarmType == LOG_ALARM_DISCONNECT;
}

// One operation-log record: the event whose nTime is the row's time (not owned) and the text.
struct OPERATE_LOG_INFO {
    EventEntry* pEvent = nullptr;
    char szDescription[256] = {}; // UTF-8, zero-terminated
};

// An alarm-log query.
struct LOG_QUERY_INFO {
    QString strUser;     // empty: the logged-in user
    int nDevID = 0;      // 0: any device; negative: no query
    int nChannelNo = -1; // -1: any channel
    int nAlarmType = 0;  // LOG_ALARM_ANY: any type
    int64_t tBegin = 0;  // seconds since 1970, included
    int64_t tEnd = 0;    // seconds since 1970, excluded
    int nLimit = 100;    // the most rows returned (the caller's array holds at least this many)
};
