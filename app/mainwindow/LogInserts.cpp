/*
 * Turns log notices into pooled event entries, a table row and a signal carrying the entry's
 * number. NewEntry fills the fields both inserts share and clears the flags a reused pool entry
 * may still carry. Each insert then sets its own flag, writes its row and emits its signal even
 * when the write failed, only logging a warning.
 */
#include "LogInserts.h"

#include "CAppContext.h"
#include "CDataManager.h"
#include "FieldText.h"
#include "LogRecords.h"

namespace {
// A pooled entry with the fields every log entry takes from its message.
EventEntry* NewEntry(const LogRecordNotice& msg)
{
    EventEntry* entry = CAppContext::GetInstance()->NewEventEntry();
    entry->lDevID = msg.devId;
    entry->nChannel = static_cast<uint8_t>(msg.channel);
    entry->nEventType = static_cast<uint8_t>(msg.type);
    entry->bAlarm = 0;
    entry->bReleased = 0; // a reused entry was marked released when it went back to the pool
    entry->nValue = 0;
    entry->nTime = msg.time;
    entry->nReserved = 0;
    return entry;
}
} // namespace

void LogInserts::InsertOperateInfo(const LogRecordNotice& msg)
{
    EventEntry* entry = NewEntry(msg);
    OPERATE_LOG_INFO record;
    record.pEvent = entry;
    const QByteArray text = msg.text.toUtf8();
    CopyUtf8Field(record.szDescription, sizeof record.szDescription, text.constData(), size_t(text.size()));
    // Read back from the cut field, so the signal carries exactly the text the stored row holds.
    const QString description = QString::fromUtf8(record.szDescription);
    if (entry->nEventType == kOperationType &&
        !CDataManager::GetInstance()->GetLogStore().AddOperationLog(record))
        qWarning("operation log: the row for entry %d was not written", entry->nNumber);
    emit sig_InsertOperateInfo(entry->nNumber, description);
}

void LogInserts::InsertAlarmInfo(const LogRecordNotice& msg)
{
    EventEntry* entry = NewEntry(msg);
    // Set after NewEntry cleared it and before the row is written, so the stored alarm row carries
    // the flag.
    entry->bAlarm = 1;
    if (!CDataManager::GetInstance()->GetLogStore().AddAlarmLog(*entry))
        qWarning("alarm log: the row for entry %d was not written", entry->nNumber);
    emit sig_InsertAlarmInfo(entry->nNumber);
}
