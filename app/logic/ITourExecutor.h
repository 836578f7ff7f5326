#pragma once
// The live page's two neighbours that live in subsystems of their own: the tour executor, which
// cycles a tour plan's tasks across the live windows, and the e-map window. Each registers itself as
// a port (LogicPort<ITourExecutor>::Registration, LogicPort<IEmapOpener>::Registration) while it
// exists; while none is registered the live page tells
// the operator that the function is not available (a notice, nothing else).
//
// Threads: everything on the GUI thread.
#include "LogicPort.h"

class ITourExecutor {
public:
    virtual ~ITourExecutor() = default;
    // Takes the plan of the id (of the data manager's MonitorScheme store) whose tasks are to be
    // cycled; clearWindows 1 lets the executor clear the live windows and set each task's split.
    // False when the plan is unknown.
    virtual bool SetPlan(int planId, int clearWindows) = 0;
    // Starts cycling; true when it runs.
    virtual bool Start() = 0;
    // Stops cycling, waits for the executor to end and closes the channels its task opened.
    virtual void Stop() = 0;
};

class IEmapOpener {
public:
    virtual ~IEmapOpener() = default;
    // Shows the e-map window.
    virtual void ShowEmap() = 0;
};

ZORVIK_LOGIC_PORT(ITourExecutor);
ZORVIK_LOGIC_PORT(IEmapOpener);
