#pragma once
// The main window as the administrator sees it on a scratch installation (a LanguageTree): data.xml
// with the root group only, every right, no floating badge and no record plan, the exit question
// answered yes (ownExitQuestion: the program's own question box is asked) and the exit and the
// record-stop wait left to the test; the load monitor held (HoldLoadMonitor). Built, not shown.
// GUI thread.
#include <memory>

#include "CAppContext.h"
#include "CDataManager.h"
#include "FatherTabWidget.h"
#include "HeldLoadMonitor.h"
#include "LanguageTree.h"
#include "LogicTestData.h"

inline std::unique_ptr<FatherTabWidget> AdminMainWindow(const LanguageTree& tree,
                                                        bool ownExitQuestion = false)
{
    tree.Tree().Write(QStringLiteral("Organization/data.xml"), kRootOnlyDataXml);
    CAppContext* ctx = CAppContext::GetInstance();
    ctx->strUserName = QStringLiteral("admin");
    ctx->nUserRight = 65535; // every tile of the home tab
    ctx->mapChannelRight.insert(QStringLiteral("admin"), QStringLiteral("admin"));
    ctx->bEventDialog = false;
    ctx->bStartRecordPlan = false;
    CDataManager* mgr = CDataManager::GetInstance();
    mgr->currentUserName = QStringLiteral("admin");
    mgr->LoadAll();

    FatherTabWidget::Hooks hooks;
    if (!ownExitQuestion)
        hooks.confirmExit = [] { return true; };
    hooks.exitLoop = [](int) {};
    hooks.recordStopWait = [](int) {};
    auto window = std::make_unique<FatherTabWidget>(nullptr, hooks);
    HoldLoadMonitor(*window);
    return window;
}
