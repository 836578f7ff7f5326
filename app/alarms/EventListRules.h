#pragma once
// The event list page's rules without widgets: the texts of an alarm row's cells, the handling time,
// and the totals line. Texts are translated (CInitLanguage); GUI thread.
#include <QDateTime>
#include <QString>
#include <cstdint>

struct EventEntry;

// The columns of the event table.
enum EventColumn {
    kEventColCheck = 0,     // check box and row number
    kEventColOccurTime = 1, // carries the row's data roles
    kEventColType = 2,
    kEventColDevice = 3,
    kEventColChannel = 4,
    kEventColHandler = 5,
    kEventColHandleTime = 6,
    kEventColRemark = 7, // the only editable cell, until the row is handled
    kEventColStatus = 8, // the done button
    kEventColumns = 9,
};

// Data roles of a row's occur-time item.
constexpr int kEventRoleHandled = Qt::UserRole;   // bool
constexpr int kEventRoleEntry = Qt::UserRole + 1; // qint64: the number of the EventEntry

// The header keys of the columns, in order.
extern const char* const kEventHeaderKeys[kEventColumns];

// What a new row shows.
struct EventRowTexts {
    QString occurTime; // local time, "yyyy-MM-dd hh:mm:ss"
    QString type;      // empty for a type code the list does not name
    QString device;    // the device's name, its address when the name is empty
    QString channel;   // "Channel" and the 1-based channel number
};

// The row texts of an alarm entry; false when its device is not stored (deleted since the alarm).
bool EventRowTextsOf(const EventEntry& entry, EventRowTexts* out);

// Local time of seconds since 1970, "yyyy-MM-dd hh:mm:ss".
QString EventOccurTimeText(int64_t time);
// The handling time: "yyyy-MM-dd hh:mm:ss " (the trailing blank is part of the text).
QString EventHandleTimeText(const QDateTime& when);
// The translated type of an alarm-log type code 0..8; empty for any other code.
QString EventTypeText(int alarmType);
// "Channel" and channel + 1 (channels are 0-based in the entry).
QString EventChannelText(int channel);
// "Total <total> records. Handled: <handled>, Unhandled: <unhandled>" (translated words).
QString EventTotalsText(int total, int handled, int unhandled);
