#include "CAlarmHandle.h"

#include <chrono>

#include "AlarmLinkItem.h"
#include "AlarmLinkTask.h"
#include "CAppContext.h"
#include "CDataManager.h"
#include "CMyThread.h"
#include "LogicMessages.h"

namespace {
// AddAlarm and Stop wake the thread at once; the bound only guards against a lost wake-up.
constexpr int kIdleWaitBoundMs = 1000;
} // namespace

CAlarmHandle* CAlarmHandle::s_instance = nullptr;

CAlarmHandle* CAlarmHandle::GetInstance()
{
    if (!s_instance) {
        s_instance = new CAlarmHandle();
        s_instance->Start(7);
    }
    return s_instance;
}

void CAlarmHandle::DestroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CAlarmHandle::CAlarmHandle() : m_thread(std::make_unique<CMyThread>())
{
    m_thread->SetCallback(&CAlarmHandle::RunLoop, this);
}

CAlarmHandle::~CAlarmHandle()
{
    Stop(-1);
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.clear();
}

void CAlarmHandle::Start(int)
{
    if (m_started)
        return;
    m_started = true;
    m_thread->start();
}

bool CAlarmHandle::Stop(int timeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.clear();
        m_stop = true;
    }
    m_queueCv.notify_all();
    if (!m_started)
        return true;
    return timeoutMs < 0 ? m_thread->wait() : m_thread->wait(static_cast<unsigned long>(timeoutMs));
}

void CAlarmHandle::AddAlarm(const Inner_Msg_t& msg)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(msg);
    }
    m_queueCv.notify_one();
}

int CAlarmHandle::ProcessOne()
{
    Inner_Msg_t msg;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_queue.empty())
            return -1;
        msg = m_queue.front();
        m_queue.pop_front();
    }
    if (msg.id == MSG_GUI_DEVICE_ALARM)
        CheckAlarm(int(msg.param[6]), int(msg.param[0]), int(msg.param[1]), int(msg.param[2]),
                   qint64(msg.param[7]));
    return 0;
}

int CAlarmHandle::RunLoop(void* arg)
{
    auto* self = static_cast<CAlarmHandle*>(arg);
    while (!self->m_stop) {
        if (self->ProcessOne() == 0)
            continue;
        std::unique_lock<std::mutex> lock(self->m_queueMutex);
        self->m_queueCv.wait_for(lock, std::chrono::milliseconds(kIdleWaitBoundMs),
                                 [self] { return !self->m_queue.empty() || self->m_stop; });
    }
    return 0;
}

bool CAlarmHandle::IsArmedAt(const AlarmLinkItem& item, const QDateTime& when)
{
    const int weekday = when.date().dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7
    const QTime t = when.time();
    return item.schedule.IsArmed(weekday, t.hour() * 3600 + t.minute() * 60 + t.second());
}

AlarmLinkItem* CAlarmHandle::FindLinkItem(int devId, int channel, int kind, bool* linkageUnknown)
{
    *linkageUnknown = false;
    int channelType = LinkChannelTypeOfKind(kind);
    if (channelType < 0)
        channelType = kLinkVideoChannel;
    // A whole-device alarm is configured on the device (channel 0) whichever disk reported it.
    if (channelType == kLinkDevice)
        channel = 0;
    CDataManager* mgr = CDataManager::GetInstance();
    mgr->LockAlarmLinks();
    AlarmLinkItem* copy = nullptr;
    // A damaged file leaves in the store at most what was read before the damage: no linkage of it
    // is taken, as Event Config shows none.
    if (mgr->IsAlarmLinkFileDamaged())
        *linkageUnknown = true;
    else if (AlarmLinkEntry* entry = mgr->GetAlarmLinkStore().FindEntry(devId, channel, channelType))
        if (AlarmLinkItem* item = entry->FindItem(int16_t(kind)))
            copy = item->Clone();
    mgr->UnlockAlarmLinks();
    return copy;
}

void CAlarmHandle::CheckAlarm(int devId, int channel, int kind, int state, qint64 time)
{
    if (!DeviceRef(CDataManager::GetInstance()->GetDevice(devId)))
        return;
    CAppContext* ctx = CAppContext::GetInstance();
    bool linkageUnknown = false;
    std::unique_ptr<AlarmLinkItem> item(FindLinkItem(devId, channel, kind, &linkageUnknown));
    // Without a readable alarmlink.xml no alarm may go unseen: each is logged (and listed) as an
    // undeployed one is with Alarm/AcceptAll, and none sets off a linked action.
    bool log = ctx->bAcceptAll.load() || linkageUnknown;
    const bool armed = item && IsArmedAt(*item, QDateTime::fromSecsSinceEpoch(time));
    if (item && item->nOpen != 0 && armed) {
        log = true;
        AlarmLinkTask task;
        task.lDevID = devId;
        task.nChannel = channel;
        task.nAlarmType = kind;
        task.pItem = item.release(); // the task's from here; the GUI deletes it after use
        const int number = ctx->PutAlarmLinkTask(&task);
        Inner_Msg_t msg = ZeroMsg();
        msg.id = MSG_GUI_ALARM_LINK;
        msg.kind = MSG_KIND_NOTIFY;
        msg.param[0] = number;
        msg.param[2] = state;
        ctx->PostGuiMessage(msg);
    }
    if (log && state == 1) {
        Inner_Msg_t msg = ZeroMsg();
        msg.id = MSG_GUI_LOG;
        msg.kind = MSG_KIND_NOTIFY;
        msg.param[0] = channel;
        msg.param[1] = kind;
        msg.param[6] = devId;
        msg.param[7] = intptr_t(time);
        msg.param[8] = 1;
        ctx->PostGuiMessage(msg);
    }
}
