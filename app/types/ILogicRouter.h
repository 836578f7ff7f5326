#pragma once
// The router of the logic layer as the application context holds it. The context sits below the
// logic layer, so it owns the router through this interface and never includes the logic layer's
// headers; the main window creates the router (CLogicMdl) and hands it to the context.
#include "Inner_Msg_t.h"

class ILogicRouter {
public:
    virtual ~ILogicRouter() = default;

    // GUI thread: takes a message of a page for the logic threads; 0 when taken, negative when not.
    // A request is registered with the context (CAppContext::RegisterRequest) before it comes here.
    virtual int PostMsg(const Inner_Msg_t& msg) = 0;
};
