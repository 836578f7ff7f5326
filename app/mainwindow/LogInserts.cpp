#include "LogInserts.h"

#include "CAppContext.h"
#include "CDataManager.h"
#include "FieldText.h"
#include "LogRecords.h"

namespace {
// A pooled entry with the fields every log entry takes from its message.
EventEntry* NewEntry(const Inner_Msg_t& msg)
{
    EventEntry* entry = CAppContext::GetInstance()->NewEventEntry();
    entry->lDevID = static_cast<int>(msg.param[6]);
    entry->nChannel = static_cast<uint8_t>(msg.param[0]);
    entry->nEventType = static_cast<uint8_t>(msg.param[1]);
    entry->bAlarm = 0;
    entry->bReleased = 0; // a reused entry was marked released when it went back to the pool
    entry->nValue = 0;
    entry->nTime = static_cast<int64_t>(msg.param[7]);
    entry->nReserved = 0;
    return entry;
}
} // namespace

void LogInserts::InsertOperateInfo(const Inner_Msg_t& msg)
{
    EventEntry* entry = NewEntry(msg);
    OPERATE_LOG_INFO record;
    record.pEvent = entry;
    const std::string text = FieldString(msg.text1);
    CopyUtf8Field(record.szDescription, sizeof record.szDescription, text.data(), text.size());
    const QString description = QString::fromUtf8(record.szDescription);
    if (entry->nEventType == kOperationType &&
        !CDataManager::GetInstance()->GetLogStore().AddOperationLog(record))
        qWarning("operation log: the row for entry %d was not written", entry->nNumber);
    emit sig_InsertOperateInfo(entry->nNumber, description);
}

void LogInserts::InsertAlarmInfo(const Inner_Msg_t& msg)
{
    EventEntry* entry = NewEntry(msg);
    entry->bAlarm = 1;
    if (!CDataManager::GetInstance()->GetLogStore().AddAlarmLog(*entry))
        qWarning("alarm log: the row for entry %d was not written", entry->nNumber);
    emit sig_InsertAlarmInfo(entry->nNumber);
}
