#pragma once
// STAND-IN until the playback module is built: module 3 of the bus, which answers every request with
// -1 (no handler) and ignores notifications.
#include "CProcessBase.h"

class CPlayBackMdl : public CProcessBase {
public:
    explicit CPlayBackMdl(CProcessBase* router) : CProcessBase(router, false, LOGIC_MDL_PLAYBACK) {}
    ~CPlayBackMdl() override { Stop(-1); }
    int OnRequest(const Inner_Msg_Ex_t&) override { return kLogicMissing; }
};
