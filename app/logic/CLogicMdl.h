#pragma once
// STAND-IN until the logic layer lands: the router of the logic threads, only as much as the
// application context needs to hold it (the router's interface, deleted through it). The real router
// replaces this file and the library's sources.
#include "ILogicRouter.h"

class CLogicMdl : public ILogicRouter {
public:
    CLogicMdl();
    ~CLogicMdl() override;

    CLogicMdl(const CLogicMdl&) = delete;
    CLogicMdl& operator=(const CLogicMdl&) = delete;

    // Accepts every message and drops it: there are no logic threads to hand it to yet.
    int PostMsg(const Inner_Msg_t& msg) override;
};
