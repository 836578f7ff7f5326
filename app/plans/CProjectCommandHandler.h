#pragma once
// The program's one tour: owns the tour executor (CProcessMonitorProject) on the data manager's
// MonitorScheme.xml store and carries out its operations on the window records of live page 0
// (CAppContext::GetLiveWndState) through the live request handle (CRealPlayHandle), with window kind 3
// (WND_KIND_TOUR) marking the windows the tour opened. While it exists it is the logic layer's tour
// executor (LogicPort<ITourExecutor>), which the live page's tour button and a restored preview use.
//
// Threads: GetInstance, DestroyInstance and every operation on the GUI thread (where the live request
// handle takes its requests); each record is read under the window-state lock. Made after the live
// request handle and destroyed before it (the destructor stops a running tour, closing its windows).
#include "CProcessMonitorProject.h"
#include "IMonitorProjectHandler.h"
#include "ITourExecutor.h"

class CProjectCommandHandler : public IMonitorProjectHandler, public ITourExecutor {
public:
    // Windows of a live page.
    static constexpr int kLiveWindows = 75;

    // Made by the first call.
    static CProjectCommandHandler* GetInstance();
    // Deletes the instance when there is one.
    static void DestroyInstance();

    CProjectCommandHandler();
    virtual ~CProjectCommandHandler();
    CProjectCommandHandler(const CProjectCommandHandler&) = delete;
    CProjectCommandHandler& operator=(const CProjectCommandHandler&) = delete;

    bool IsWndBusy(int window) override;
    int ClearWnds(int count) override;
    QString GetWndChannel(int window) override;
    int OpenChannel(const XMLChannel* channel, int window) override;
    int Reserved(int, int, int, int) override { return 0; }
    int CloseWndUnless(int device, int channel, int window) override;

    // ITourExecutor: the plan of the id in the store (false when there is none), start, stop.
    bool SetPlan(int planId, int clearWindows) override;
    bool Start() override;
    void Stop() override;

    CProcessMonitorProject& Executor() { return m_executor; }

private:
    CProcessMonitorProject m_executor;
    LogicPort<ITourExecutor>::Registration m_port{this};
};
