#pragma once
// The records of the tour store: a plan is a named list of tasks; a task is one split layout of up
// to 64 window slots with a dwell time; a window holds a rotation of channels; a project is a named
// time table of plan starts. Every container owns what it holds.
//
// No locks. The GUI thread edits the stored records; the tour executor works on deep copies of
// tasks (XMLTask::Clone/Copy) and turns their windows' rotation with GetCycleChannel. One walk per
// cursor at a time. Names are UTF-8 bytes of any length, compared byte for byte.
#include <memory>
#include <string>

#include "CursorList.h"

class XMLChannel {
public:
    XMLChannel() = default;
    virtual ~XMLChannel() = default;
    XMLChannel* Clone() const { return new XMLChannel(*this); }

    int nDevID = 0;      // id
    int nChannelNo = -1; // no
    int nSubStream = 0;  // subStream: which stream the tour opens
    int nTimeSpan = 0;   // timeSpan: seconds before the rotation moves on
    int nPresetPos = -1; // presetPos: PTZ preset position
};

class XMLWindow {
public:
    static constexpr int kWalk = 0;
    static constexpr int kRotation = 1;

    explicit XMLWindow(int number) : m_number(number) {}
    virtual ~XMLWindow() = default;

    int GetNumber() const { return m_number; }
    void SetNumber(int number) { m_number = number; }
    XMLChannel* AddChannel(int id, int no, int subStream, int timeSpan, int presetPos);
    int InsertChannel(XMLChannel* channel); // takes it over; -1 for null
    int RemoveChannel(int id, int no);      // the first with both values; -1 when none
    void ClearChannels() { m_channels.Clear(); }
    XMLChannel* GetFirstChannel() { return m_channels.First(kWalk); }
    XMLChannel* GetNextChannel() { return m_channels.Next(kWalk); }
    // The rotation: false restarts it at the first channel; true moves on by one, wrapping to the
    // first after the last (and from a new or reset window). Null without channels.
    XMLChannel* GetCycleChannel(bool advance);
    void ResetCursors();
    int GetChannelCount() const { return int(m_channels.Size()); }
    // Sum of the time spans (walks with the iteration cursor, which ends at the end); saturates.
    int GetTotalTimeSpan();
    // Same number, clones of all channels, cursors at the end; the caller owns it.
    XMLWindow* Clone() const;
    const CursorList<XMLChannel>& Channels() const { return m_channels; }

private:
    int m_number; // slot 0..63 (written as number + 1)
    CursorList<XMLChannel> m_channels;
};

class XMLTask {
public:
    static constexpr int kMaxWindows = 64;

    // Takes the values unchanged and fills all 64 slots with windows numbered by their slot.
    XMLTask(int id, const char* name, int windows, int time);
    virtual ~XMLTask() = default;

    int GetId() const { return nId; }
    // Null outside 0..63 or for an empty slot.
    XMLWindow* GetWindow(int index) const;
    // -1 for n outside 0..64; shrinking deletes the windows of slots n..count-1, growing creates
    // windows in the empty slots from the old count to n-1; sets the count; 0.
    int SetWindowCount(int n);
    // -1 for n outside 0..64; sets the count and fills every empty slot below n; 0.
    int EnsureWindows(int n);
    // Places the window in the slot of its number and takes it over; -1 (caller keeps it) for
    // null, a number outside 0..63 or a slot that holds a window.
    int SetWindow(XMLWindow* window);
    // Exchanges the windows of two filled slots and renumbers them; nothing for invalid slots.
    void SwapWindows(int i, int j);
    void DeleteAllWindows();
    // -1 for null; else replaces the windows by clones of the source's slots below its count and
    // takes its id, name, count and dwell time; 0.
    int Copy(const XMLTask* source);
    // A deep copy, owned by the caller.
    XMLTask* Clone() const;

    std::string strName; // name
    int nTime;           // time: dwell time in seconds
    int nWindows;        // windows: windows of the split layout
    int nId;             // id: given by the plan

private:
    std::unique_ptr<XMLWindow> m_slots[kMaxWindows];
};

class XMLPlan {
public:
    XMLPlan(int id, const char* name) : strName(name ? name : ""), m_id(id) {}
    XMLPlan(const XMLPlan&) = delete;
    XMLPlan& operator=(const XMLPlan&) = delete;

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    // Gives the task the next id of this plan (1, 2, 3 ...) and takes it over; -1 (the caller keeps
    // it) for null or when no id is left.
    int AddTask(XMLTask* task);
    // Deletes the first task with that id; -1 when none.
    int RemoveTask(int id);
    // Deletes that very task; -1 when the plan does not hold it.
    int RemoveTaskRecord(const XMLTask* task);
    // Exchanges the tasks at positions i and j (0-based) together with their ids, so that the ids
    // stay in list order and stay unique; nothing for an invalid position.
    void SwapTasks(int i, int j);
    XMLTask* GetFirstTask() { return m_tasks.First(); }
    XMLTask* GetNextTask() { return m_tasks.Next(); }
    void ClearTasks();
    const CursorList<XMLTask>& Tasks() const { return m_tasks; }

    std::string strName; // name

private:
    int m_id; // idPlan; unique in its store
    CursorList<XMLTask> m_tasks;
    int m_taskIdCounter = 0; // the last task id given
};

class XMLItemTask {
public:
    XMLItemTask(int planId, int beginTime, int endTime)
        : nPlanId(planId), nBeginTime(beginTime), nEndTime(endTime)
    {
    }
    virtual ~XMLItemTask() = default;
    XMLItemTask* Clone() const { return new XMLItemTask(*this); }

    int nPlanId;    // id
    int nBeginTime; // beginTime: minute of the day (hour * 60 + minute) the plan starts
    int nEndTime;   // endTime
};

class XMLProject {
public:
    explicit XMLProject(const char* name) : strName(name ? name : "") {}
    virtual ~XMLProject() = default;

    XMLItemTask* AddItemTask(int planId, int beginTime, int endTime);
    XMLItemTask* FindItemTask(int planId, int beginTime) const;
    bool ItemTaskExists(int planId, int beginTime) const { return FindItemTask(planId, beginTime); }
    int RemoveItemTask(int planId, int beginTime);
    int RemoveItemTasksOfPlan(int planId);
    XMLItemTask* GetFirstItemTask() { return m_items.First(); }
    XMLItemTask* GetNextItemTask() { return m_items.Next(); }
    void ClearItemTasks() { m_items.Clear(); }
    // -1 for null; else takes the other's name and appends clones of its entries; 0.
    int Copy(const XMLProject* other);
    XMLProject* Clone() const;
    const CursorList<XMLItemTask>& ItemTasks() const { return m_items; }

    std::string strName; // name

private:
    CursorList<XMLItemTask> m_items;
};
