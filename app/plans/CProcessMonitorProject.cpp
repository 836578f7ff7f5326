/*
 * Drives the tour from two timers that both call Step: a repeating one-second timer, and a
 * zero-delay single shot so the first step runs as soon as the event loop turns. Unless paused,
 * each step does three things. It picks the project item for the current minute, advances the
 * plan's task once its dwell has passed, and rotates every window of the running task through its
 * channels. The shown-channel pointers point into the private task copy, and they are cleared
 * before that copy is refilled or dropped.
 */
#include "CProcessMonitorProject.h"

#include <algorithm>

#include "CDataManager.h"
#include "IMonitorProjectHandler.h"
#include "XMLMonitorScheme.h"
#include "XMLTourRecords.h"

namespace {

constexpr uint32_t kMinutesPerDay = 1440;

// A stored dwell or stay time as the tour honours it.
uint32_t BoundedSeconds(int seconds)
{
    // A zero or negative stored time means no wait, and a larger one is capped; for example,
    // 100000 becomes 86400.
    if (seconds <= 0)
        return 0;
    return std::min(uint32_t(seconds), CProcessMonitorProject::kMaxSeconds);
}

QString ChannelText(const XMLChannel& channel)
{
    return QStringLiteral("%1:%2").arg(channel.nDevID).arg(channel.nChannelNo);
}

} // namespace

CProcessMonitorProject::CProcessMonitorProject(IMonitorProjectHandler* handler, XMLMonitorScheme* store,
                                               ITourClock* clock, QObject* parent)
    : QObject(parent), m_handler(handler), m_store(store), m_clock(clock)
{
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemTourClock>();
        m_clock = m_ownClock.get();
    }
    m_stepTimer.setInterval(kStepMs);
    m_firstStep.setSingleShot(true);
    m_firstStep.setInterval(0);
    connect(&m_stepTimer, &QTimer::timeout, this, &CProcessMonitorProject::Step);
    connect(&m_firstStep, &QTimer::timeout, this, &CProcessMonitorProject::Step);
}

CProcessMonitorProject::~CProcessMonitorProject() = default;

void CProcessMonitorProject::SetPlan(const XMLPlan* plan, bool clearWindows)
{
    m_planId = plan ? plan->GetId() : -1;
    m_hasPlan = plan != nullptr;
    m_clearWindows = clearWindows;
    // These flags make the next step start the plan's first task afresh and, when clearWindows is
    // set, clear its windows.
    m_restart = true;
    m_firstTask = true;
}

bool CProcessMonitorProject::Start()
{
    m_paused = false;
    if (!m_stepTimer.isActive()) {
        m_stepTimer.start();
        m_firstStep.start();
    }
    return true;
}

bool CProcessMonitorProject::Stop()
{
    m_stepTimer.stop();
    m_firstStep.stop();
    // Channels are closed before the task is dropped, because closing reads the running task's
    // windows.
    CloseTaskChannels();
    DropRunningTask();
    m_project = nullptr;
    m_currentItem = nullptr;
    m_paused = false;
    return true;
}

void CProcessMonitorProject::SetProject(XMLProject* project)
{
    m_project = project;
    m_currentItem = nullptr;
}

void CProcessMonitorProject::SetPaused(bool paused, bool clearWindows)
{
    m_paused = paused;
    if (paused)
        return;
    if (clearWindows && m_runningTask)
        m_handler->ClearWnds(RunningWindowCount());
    if (!m_stepTimer.isActive()) {
        m_stepTimer.start();
        m_firstStep.start();
    }
}

void CProcessMonitorProject::ResetWindows()
{
    std::fill(std::begin(m_lastSwitch), std::end(m_lastSwitch), 0u);
    std::fill(std::begin(m_shownChannel), std::end(m_shownChannel), nullptr);
}

void CProcessMonitorProject::ResetWindow(int window)
{
    if (window < 0 || window >= kWindows)
        return;
    m_lastSwitch[window] = 0;
    m_shownChannel[window] = nullptr;
}

void CProcessMonitorProject::Step()
{
    if (m_paused)
        return;
    // The order matters: the project may switch the plan id, then the task advances on that plan,
    // then the windows rotate with the task just set.
    if (m_project)
        SelectProjectTask();
    if (XMLPlan* plan = Plan())
        AdvanceTask(plan);
    if (m_runningTask)
        CycleWindows();
}

XMLPlan* CProcessMonitorProject::Plan() const
{
    if (!m_hasPlan)
        return nullptr;
    XMLMonitorScheme& store = m_store ? *m_store : CDataManager::GetInstance()->GetMonitorScheme();
    return store.FindPlan(m_planId);
}

int CProcessMonitorProject::RunningWindowCount() const
{
    if (!m_runningTask)
        return 0;
    return std::clamp(m_runningTask->nWindows, 0, std::min(int(XMLTask::kMaxWindows), int(kWindows)));
}

void CProcessMonitorProject::SelectProjectTask()
{
    // The clock's minute is clamped to 0..1439, so an out-of-range value still picks an item.
    const uint32_t minute = uint32_t(std::clamp(m_clock->LocalMinuteOfDay(), 0, int(kMinutesPerDay) - 1));
    const XMLItemTask* best = nullptr;
    uint32_t bestDistance = 0;
    const auto& items = m_project->ItemTasks();
    for (size_t i = 0; i < items.Size(); ++i) {
        const XMLItemTask* item = items.At(i);
        const uint32_t begin = uint32_t(item->nBeginTime);
        if (begin == minute) {
            best = item;
            break;
        }
        // How long ago the item began, counting back over midnight.
        const uint32_t distance = begin < minute ? minute - begin : minute + kMinutesPerDay - begin;
        if (!best || distance < bestDistance) {
            best = item;
            bestDistance = distance;
        }
    }
    // Only a change of item resets anything; finding the same item at each step leaves the running
    // task alone.
    if (!best || best == m_currentItem)
        return;
    m_currentItem = best;
    if (m_runningTask)
        CloseTaskChannels();
    ResetWindows();
    m_planId = best->nPlanId;
    m_hasPlan = true;
    m_restart = true;
    m_firstTask = true;
}

void CProcessMonitorProject::AdvanceTask(XMLPlan* plan)
{
    const auto& tasks = plan->Tasks();
    const uint32_t now = m_clock->NowUtcSeconds();
    // A fresh start takes the plan's first task and starts counting its dwell from now.
    if (m_firstTask || !m_runningTask) {
        m_taskStart = now;
        if (const XMLTask* first = tasks.At(0)) {
            SetTask(first, true);
            m_taskIndex = 0;
            m_firstTask = false;
        } else {
            // Looked for again at every step, so a task added meanwhile starts.
            DropRunningTask();
            m_firstTask = true;
        }
        return;
    }
    // The subtraction is unsigned. If the clock steps back below the start, it wraps to a large
    // value and the task ends at once.
    if (now - m_taskStart < BoundedSeconds(m_runningTask->nTime))
        return;

    // The task after the running one, found by its id (tasks before it may have been deleted); when the
    // running task itself was deleted, the one that took its place comes next.
    size_t next = size_t(std::max(m_taskIndex, 0));
    // For example, if the running task started at index 2 and was deleted, no id matches and next
    // stays 2, now the task that followed it; if its id is found at 4, next is 5.
    for (size_t i = 0; i < tasks.Size(); ++i) {
        if (tasks.At(i)->GetId() == m_runningTask->GetId()) {
            next = i + 1;
            break;
        }
    }
    CloseTaskChannels();
    ResetWindows();
    // Past the end the tour wraps to the first task; an empty plan drops the task and tries again
    // at each step.
    if (const XMLTask* task = tasks.At(next)) {
        SetTask(task, true);
        m_taskIndex = int(next);
        m_taskStart = now;
    } else if (const XMLTask* first = tasks.At(0)) {
        SetTask(first, true);
        m_taskIndex = 0;
        m_taskStart = now;
    } else {
        DropRunningTask();
        m_firstTask = true;
    }
}

void CProcessMonitorProject::SetTask(const XMLTask* task, bool clearWindows)
{
    // The shown channels point into the copy that is refilled here.
    std::fill(std::begin(m_shownChannel), std::end(m_shownChannel), nullptr);
    if (!m_runningTask)
        m_runningTask.reset(task->Clone());
    else
        m_runningTask->Copy(task);
    m_clearWindows = clearWindows;
    m_restart = true;
}

void CProcessMonitorProject::CycleWindows()
{
    const int count = RunningWindowCount();
    // After a task start, the windows are cleared once when asked, and every window's timing is
    // reset so each shows its first channel straight away.
    if (m_restart) {
        if (m_clearWindows)
            m_handler->ClearWnds(count);
        m_restart = false;
        ResetWindows();
    }
    const uint32_t now = m_clock->NowUtcSeconds();
    for (int w = 0; w < count; ++w) {
        // A window showing something the tour did not open is left alone.
        if (m_handler->IsWndBusy(w))
            continue;
        // After a reset, m_lastSwitch of 0 makes elapsed large and no shown channel makes stay 0,
        // so the window switches on this step.
        const uint32_t elapsed = now - m_lastSwitch[w];
        const QString shown = m_handler->GetWndChannel(w);
        uint32_t stay = 0;
        QString own;
        if (const XMLChannel* current = m_shownChannel[w]) {
            stay = BoundedSeconds(current->nTimeSpan);
            own = ChannelText(*current);
        }
        if (elapsed < stay)
            continue;
        XMLWindow* window = m_runningTask->GetWindow(w);
        if (!window)
            continue;
        XMLChannel* next = window->GetCycleChannel(true);
        if (!next)
            continue;
        if (next == m_shownChannel[w]) {
            // The same channel again: it stays (its stay starts over) while the window still shows it;
            // one the operator closed is not opened again before the next task start.
            if (shown == own)
                m_lastSwitch[w] = now;
            continue;
        }
        m_handler->OpenChannel(next, w);
        m_shownChannel[w] = next;
        m_lastSwitch[w] = now;
    }
}

void CProcessMonitorProject::CloseTaskChannels()
{
    const int count = RunningWindowCount();
    for (int w = 0; w < count; ++w) {
        // Busy windows are skipped; in the others, each of the window's channels is closed unless
        // the operator's own video shows it.
        if (m_handler->IsWndBusy(w))
            continue;
        const XMLWindow* window = m_runningTask->GetWindow(w);
        if (!window)
            continue;
        window->Channels().ForEach([&](const XMLChannel& channel) {
            m_handler->CloseWndUnless(channel.nDevID, channel.nChannelNo, w);
        });
    }
}

void CProcessMonitorProject::DropRunningTask()
{
    // The pointers are cleared before the copy they point into is freed.
    std::fill(std::begin(m_shownChannel), std::end(m_shownChannel), nullptr);
    m_runningTask.reset();
}
