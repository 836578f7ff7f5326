/*
 * Holds the tour record types. A task owns a fixed array of kMaxWindows window slots, and each
 * window is an ordered channel list with two separate cursors. A plan owns its tasks and numbers
 * them from its own counter, and a project lists plan start entries. Clone and Copy make deep
 * copies. Raw pointers passed to the Insert, Set and Add calls are taken over on success and left
 * with the caller on failure.
 */
#include "XMLTourRecords.h"

#include <QtGlobal>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

XMLChannel* XMLWindow::AddChannel(int id, int no, int subStream, int timeSpan, int presetPos)
{
    auto channel = std::make_unique<XMLChannel>();
    channel->nDevID = id;
    channel->nChannelNo = no;
    channel->nSubStream = subStream;
    channel->nTimeSpan = timeSpan;
    channel->nPresetPos = presetPos;
    return m_channels.Append(std::move(channel));
}

int XMLWindow::InsertChannel(XMLChannel* channel)
{
    if (!channel)
        return -1;
    m_channels.Append(std::unique_ptr<XMLChannel>(channel));
    return 0;
}

int XMLWindow::RemoveChannel(int id, int no)
{
    // Removes only the first channel that has both that device id and that channel number.
    return m_channels.RemoveFirst([&](const XMLChannel& c) { return c.nDevID == id && c.nChannelNo == no; })
               ? 0
               : -1;
}

XMLChannel* XMLWindow::GetCycleChannel(bool advance)
{
    if (m_channels.Empty())
        return nullptr;
    // Without advance, the rotation restarts at the first channel.
    if (!advance)
        return m_channels.First(kRotation);
    // At the end, or when Next finds nothing, the rotation wraps to the first channel: with
    // channels A and B, advancing after B gives A again.
    if (!m_channels.AtEnd(kRotation)) {
        if (XMLChannel* next = m_channels.Next(kRotation))
            return next;
    }
    return m_channels.First(kRotation);
}

void XMLWindow::ResetCursors()
{
    m_channels.ResetCursor(kWalk);
    m_channels.ResetCursor(kRotation);
}

int XMLWindow::GetTotalTimeSpan()
{
    // Summed in 64 bits and then clamped, so two spans of INT_MAX give INT_MAX instead of
    // overflowing. This walk moves the kWalk cursor, not the rotation.
    int64_t total = 0;
    for (XMLChannel* c = m_channels.First(kWalk); c; c = m_channels.Next(kWalk))
        total += c->nTimeSpan;
    return int(std::clamp<int64_t>(total, INT_MIN, INT_MAX));
}

XMLWindow* XMLWindow::Clone() const
{
    auto copy = std::make_unique<XMLWindow>(m_number);
    m_channels.ForEach(
        [&](const XMLChannel& c) { copy->m_channels.Append(std::unique_ptr<XMLChannel>(c.Clone())); });
    return copy.release();
}

XMLTask::XMLTask(int id, const char* name, int windows, int time)
    : strName(name ? name : ""), nTime(time), nWindows(windows), nId(id)
{
    // Every slot is filled here whatever the window count, so GetWindow returns a window for any
    // index below kMaxWindows until a slot is reset.
    for (int i = 0; i < kMaxWindows; ++i)
        m_slots[i] = std::make_unique<XMLWindow>(i);
}

XMLWindow* XMLTask::GetWindow(int index) const
{
    return index >= 0 && index < kMaxWindows ? m_slots[index].get() : nullptr;
}

int XMLTask::SetWindowCount(int n)
{
    if (n < 0 || n > kMaxWindows)
        return -1;
    // The old count is clamped so that an out-of-range nWindows cannot index outside the array.
    const int count = qBound(0, nWindows, kMaxWindows);
    // Shrinking frees the windows from n up to the old count: going from 4 to 2 frees slots 2 and
    // 3 with their channels. Growing from 2 to 4 fills only the slots that are empty.
    for (int i = n; i < count; ++i)
        m_slots[i].reset();
    for (int i = count; i < n; ++i) {
        if (!m_slots[i])
            m_slots[i] = std::make_unique<XMLWindow>(i);
    }
    nWindows = n;
    return 0;
}

int XMLTask::EnsureWindows(int n)
{
    if (n < 0 || n > kMaxWindows)
        return -1;
    nWindows = n;
    // Unlike SetWindowCount, this never frees a slot; it only fills empty slots below n.
    for (int i = 0; i < n; ++i) {
        if (!m_slots[i])
            m_slots[i] = std::make_unique<XMLWindow>(i);
    }
    return 0;
}

int XMLTask::SetWindow(XMLWindow* window)
{
    if (!window)
        return -1;
    const int slot = window->GetNumber();
    // Only an empty slot accepts a window; on -1 the caller keeps ownership.
    if (slot < 0 || slot >= kMaxWindows || m_slots[slot])
        return -1;
    m_slots[slot].reset(window);
    return 0;
}

void XMLTask::SwapWindows(int i, int j)
{
    if (!GetWindow(i) || !GetWindow(j))
        return;
    std::swap(m_slots[i], m_slots[j]);
    // The numbers follow the slots, so Save writes each window under its new position.
    m_slots[i]->SetNumber(i);
    m_slots[j]->SetNumber(j);
}

void XMLTask::DeleteAllWindows()
{
    for (auto& slot : m_slots)
        slot.reset();
    nWindows = 0;
}

int XMLTask::Copy(const XMLTask* source)
{
    if (!source)
        return -1;
    // Copying onto itself would free the source's windows before they could be cloned.
    if (source == this)
        return 0;
    for (auto& slot : m_slots)
        slot.reset();
    const int count = qBound(0, source->nWindows, kMaxWindows);
    // Windows at or past the source's count are not copied and stay empty here.
    for (int i = 0; i < count; ++i) {
        if (const XMLWindow* w = source->m_slots[i].get())
            m_slots[i].reset(w->Clone());
    }
    nId = source->nId;
    strName = source->strName;
    nWindows = source->nWindows;
    nTime = source->nTime;
    return 0;
}

XMLTask* XMLTask::Clone() const
{
    // Copy overwrites all of these placeholder values.
    auto copy = std::make_unique<XMLTask>(0, "", 0, 10);
    copy->Copy(this);
    return copy.release();
}

int XMLPlan::AddTask(XMLTask* task)
{
    if (!task)
        return -1;
    if (m_taskIdCounter == INT_MAX)
        return -1; // no unique id left
    // The incoming id is replaced, so task ids in a plan stay unique until the counter is reset;
    // the first task added after ClearTasks gets id 1.
    task->nId = ++m_taskIdCounter;
    m_tasks.Append(std::unique_ptr<XMLTask>(task));
    return 0;
}

int XMLPlan::RemoveTask(int id)
{
    return m_tasks.RemoveFirst([&](const XMLTask& t) { return t.nId == id; }) ? 0 : -1;
}

int XMLPlan::RemoveTaskRecord(const XMLTask* task)
{
    // The taken task is freed with the returned unique_ptr at the end of this statement.
    return task && m_tasks.Take(task) ? 0 : -1;
}

void XMLPlan::SwapTasks(int i, int j)
{
    if (i < 0 || j < 0 || !m_tasks.Swap(size_t(i), size_t(j)))
        return;
    // The ids are swapped back after the tasks move, so each position keeps its id: tasks A(1),
    // B(2) become B(1), A(2).
    std::swap(m_tasks.At(size_t(i))->nId, m_tasks.At(size_t(j))->nId);
}

void XMLPlan::ClearTasks()
{
    m_tasks.Clear();
    m_taskIdCounter = 0;
}

XMLItemTask* XMLProject::AddItemTask(int planId, int beginTime, int endTime)
{
    return m_items.Append(std::make_unique<XMLItemTask>(planId, beginTime, endTime));
}

XMLItemTask* XMLProject::FindItemTask(int planId, int beginTime) const
{
    return m_items.Find(
        [&](const XMLItemTask& t) { return t.nPlanId == planId && t.nBeginTime == beginTime; });
}

int XMLProject::RemoveItemTask(int planId, int beginTime)
{
    return m_items.RemoveFirst(
               [&](const XMLItemTask& t) { return t.nPlanId == planId && t.nBeginTime == beginTime; })
               ? 0
               : -1;
}

int XMLProject::RemoveItemTasksOfPlan(int planId)
{
    // Every entry of the plan is removed, not only the first one, and the result is always 0.
    m_items.RemoveAll([&](const XMLItemTask& t) { return t.nPlanId == planId; });
    return 0;
}

int XMLProject::Copy(const XMLProject* other)
{
    if (!other)
        return -1;
    // Clones first: copying a project into itself must not walk the list it appends to.
    std::vector<std::unique_ptr<XMLItemTask>> clones;
    other->m_items.ForEach([&](const XMLItemTask& t) { clones.emplace_back(t.Clone()); });
    strName = other->strName;
    // The clones are appended after the entries already present; the list is not cleared first.
    for (auto& clone : clones)
        m_items.Append(std::move(clone));
    return 0;
}

XMLProject* XMLProject::Clone() const
{
    auto copy = std::make_unique<XMLProject>(strName.c_str());
    // Copy appends a clone of each item of this project to the new one.
    copy->Copy(this);
    return copy.release();
}
