#include "CInfra.h"

#include "CThreadManager.h"
#include "CTimer.h"

#include <cstdio>

namespace infra {

CInfra& CInfra::GetInstance()
{
    static CInfra* instance = new CInfra;
    return *instance;
}

bool CInfra::start()
{
    printf("CInfra::start()>>>>>>>>>>\n");
    CTimerManager& timers = CTimerManager::GetInstance();
    // A second start would wait forever for the running manager to end.
    if (timers.IsStopped())
        timers.Start();
    CThreadManager::GetInstance().SetMainThreadId(CurrentThreadId());
    return true;
}

} // namespace infra
