#pragma once
// The tour executor: shows the tasks of one tour plan on live page 0, one after the other, each for its
// dwell time, and in each of the task's windows its channels in turn, each for its own stay time; after
// the last task the first comes again. In time-of-day mode a tour project picks the plan by the minute
// of the day (the item that began last). The executor works on windows only through its handler
// (IMonitorProjectHandler).
//
// It steps once a second on the GUI thread (a timer), where the tour pages edit the plans: a step reads
// the store between two edits, never during one. It keeps its own position in the plan (the plan's
// task cursor is moved by every save and listing) and shows a private deep copy of the running task, so
// that an edit of the running task takes effect at its next start. The plan is looked up by its id at
// every step, so a plan that is deleted or reloaded meanwhile is only not found.
//
// Threads: everything on the GUI thread. Owns the running task's copy; the store, the handler, the
// clock and the project are the caller's and outlive the executor (the project until Stop or the next
// SetProject).
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "TourClock.h"

class IMonitorProjectHandler;
class XMLChannel;
class XMLItemTask;
class XMLMonitorScheme;
class XMLPlan;
class XMLProject;
class XMLTask;

class CProcessMonitorProject : public QObject {
    Q_OBJECT
public:
    // Windows of a live page.
    static constexpr int kWindows = 75;
    static constexpr int kStepMs = 1000;
    // The longest dwell and stay time honoured, a day: a longer or negative stored time (a damaged
    // file) would otherwise keep a task or channel for decades.
    static constexpr uint32_t kMaxSeconds = 86400;

    // store null: the data manager's (looked up at each use); clock null: the system clock.
    CProcessMonitorProject(IMonitorProjectHandler* handler, XMLMonitorScheme* store,
                           ITourClock* clock = nullptr, QObject* parent = nullptr);
    ~CProcessMonitorProject() override;
    CProcessMonitorProject(const CProcessMonitorProject&) = delete;
    CProcessMonitorProject& operator=(const CProcessMonitorProject&) = delete;

    // The plan to tour (by its id; null: none) and whether a task start closes the task's windows and
    // sets the live view's split. The next step starts the plan's first task.
    void SetPlan(const XMLPlan* plan, bool clearWindows);
    // Starts stepping (the first step follows at once, from the event loop); true.
    bool Start();
    // Stops stepping, closes the running task's channels and drops the task; leaves time-of-day mode
    // and the pause. The plan stays until the next SetPlan. True.
    bool Stop();
    bool IsRunning() const { return m_stepTimer.isActive(); }
    // Time-of-day mode with the project (null: off); the item is chosen again at the next step.
    void SetProject(XMLProject* project);
    // A paused executor's steps do nothing. Unpausing with clearWindows closes the running task's
    // windows first, and starts stepping when it had not started.
    void SetPaused(bool paused, bool clearWindows);
    // Every window (or one, 0..74) shows its next channel at the next step.
    void ResetWindows();
    void ResetWindow(int window);

    // One step: the project's item, the task succession, the window rotation. The timer calls it;
    // tests call it with their own clock.
    void Step();
    // The copy of the task being shown, or null.
    const XMLTask* RunningTask() const { return m_runningTask.get(); }

private:
    void SelectProjectTask();
    void AdvanceTask(XMLPlan* plan);
    void SetTask(const XMLTask* task, bool clearWindows);
    void CycleWindows();
    void CloseTaskChannels();
    void DropRunningTask();
    XMLPlan* Plan() const;
    int RunningWindowCount() const;

    IMonitorProjectHandler* m_handler;
    XMLMonitorScheme* m_store;
    std::unique_ptr<ITourClock> m_ownClock; // when the caller gave none
    ITourClock* m_clock;

    XMLProject* m_project = nullptr;
    const XMLItemTask* m_currentItem = nullptr; // compared, never read: the project may change
    int m_planId = -1;                          // -1 none
    bool m_hasPlan = false;
    std::unique_ptr<XMLTask> m_runningTask;
    int m_taskIndex = -1; // the running task's position in the plan when it started
    uint32_t m_taskStart = 0;
    uint32_t m_lastSwitch[kWindows] = {};
    XMLChannel* m_shownChannel[kWindows] = {}; // into m_runningTask
    bool m_restart = true;
    bool m_firstTask = true;
    bool m_paused = false;
    bool m_clearWindows = true;

    QTimer m_stepTimer;
    QTimer m_firstStep;
};
