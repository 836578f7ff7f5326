#pragma once
// STAND-IN until the live-view module is built: module 1 of the bus, which answers every request with
// -1 (no handler) and ignores notifications, so the router and its fan-out have their target.
#include "CProcessBase.h"

class CRealPlayMdl : public CProcessBase {
public:
    explicit CRealPlayMdl(CProcessBase* router) : CProcessBase(router, false, LOGIC_MDL_REALPLAY) {}
    ~CRealPlayMdl() override { Stop(-1); }
    int OnRequest(const Inner_Msg_Ex_t&) override { return kLogicMissing; }
    int OnNotify(const Inner_Msg_Ex_t&) override { return kLogicMissing; }
};
