#pragma once
// The main window's two log inserts for notification 5 (MSG_GUI_LOG, LogRecordNotice): each takes a
// new entry from the context's event-entry pool, fills it from the record, writes a row into the
// logged-in user's log table and announces the entry's number, by which the event page finds the entry
// again. The entries stay in the pool (the pages read them by number).
//
// Threads: the alarm service's log signal calls both on the message-pump thread (a direct
// connection), and the frame's constructor writes
// the login entry before the pump starts, so two inserts never run at once. The signals are emitted
// on the caller's thread and reach GUI receivers queued. The frame connects them to its own signals
// of the same signature (RelaySignals).
#include <QObject>
#include <QString>

#include "MsgPayloads.h"

class LogInserts : public QObject {
    Q_OBJECT
public:
    static constexpr int kOperationType = LogRecordNotice::kOperationType;

    using QObject::QObject;

    // Entry: event type, device, channel, time, second flag 0; the description is cut to the 255
    // bytes the log record holds (at a character boundary). Operation rows (type 10) go into the
    // operation table; then sig_InsertOperateInfo(number, description) for every type.
    void InsertOperateInfo(const LogRecordNotice& msg);
    // Entry: channel, alarm type, device, time, first flag 1, second flag 0; a row in the alarm table;
    // then sig_InsertAlarmInfo(number).
    void InsertAlarmInfo(const LogRecordNotice& msg);

signals:
    void sig_InsertAlarmInfo(long number);
    void sig_InsertOperateInfo(long number, QString text);
};
