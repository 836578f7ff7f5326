#pragma once
// The request entry as the main window posts for rigs that run the program's router without the main
// window: a request is registered with the application context, then handed to the context's router.
// Any thread.
#include "CAppContext.h"
#include "ILogicRouter.h"
#include "Inner_Msg_t.h"

// The router's answer to the post; -1 without a router.
inline int PostToProgramRouter(Inner_Msg_t* msg)
{
    CAppContext* c = CAppContext::GetInstance();
    if (msg->kind == MSG_KIND_REQUEST)
        c->RegisterRequest(msg);
    ILogicRouter* router = c->GetLogicMdl();
    return router ? router->PostMsg(*msg) : -1;
}
