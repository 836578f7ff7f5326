#pragma once
// The voice talk module (module 2): one talk at a time, with one device. 352 starts it (0 started, -2 a
// talk already runs, -1 unknown device, -3 the session could not start, -4 it could not start for want
// of a microphone), 353 stops it (0, also when
// nothing talks; -1 when the talk is with another device; also taken as a notification, then the GUI
// drops the answer), 354 from the router ends the talk of a device that went away (no answer).
//
// Threads: every handler and the session pointer belong to the module thread; the session's own
// callbacks run on the recorder's and the plug-in's threads. The destructor stops the module thread,
// then stops and destroys a running session.
#include <memory>

#include "CProcessBase.h"
#include "LogicEnvironment.h"

// The language key of the notice that says why a talk did not start, for a failed answer of 352.
const char* TalkNotStartedKey(int result);

class CDevTalkMdl : public CProcessBase {
public:
    CDevTalkMdl(CProcessBase* router, const LogicEnvironment& environment);
    ~CDevTalkMdl() override;

    int OnRequest(const Inner_Msg_Ex_t& env) override;
    int OnNotify(const Inner_Msg_Ex_t& env) override;

private:
    int OnStartTalk(const Inner_Msg_Ex_t& env);
    int OnStopTalk(const Inner_Msg_Ex_t& env);
    void OnDeviceGone(const Inner_Msg_Ex_t& env);
    void EndSession();

    TalkSessionFactory m_factory;
    std::unique_ptr<ITalkSession> m_session;
    int m_sessionDevId = 0;
};
