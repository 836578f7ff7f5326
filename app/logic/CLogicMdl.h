#pragma once
// The router of the logic layer and owner of its modules. Every message the GUI posts and every
// message a module sends comes through the router's queue; the router's thread forwards it by target:
// to a module's queue, or for the GUI (module 6) through the callback the main window registered.
//
// Lifetime: the main window creates the router after the SDK registry loaded the plug-ins (the login
// module registers its callbacks with the plug-ins loaded at that moment) and hands it to the
// application context, which deletes it at shutdown. The constructor creates and starts the live-view,
// login, configuration, talk and playback modules, in that order, then the router's own thread. The
// destructor stops the router's thread first (so what the modules send while stopping stays queued
// and is dropped), then the modules in the same order, then deletes them, the login module last.
//
// Threads: PostFromGui/PostMsg from the GUI thread (any thread works); SetGuiCallback once before any
// message for the GUI exists (it takes the callback lock all the same). The GUI callback runs on the
// router's thread under the callback lock: it may post into the router again but must not wait for
// the router or call SetGuiCallback.
#include <array>
#include <mutex>

#include "CProcessBase.h"
#include "ILogicRouter.h"
#include "LogicEnvironment.h"

class CRealPlayMdl;
class CLoginDeviceMdl;
class CConfigureMdl;
class CDevTalkMdl;
class CPlayBackMdl;

// Runs on the router's thread with the envelope of a message for the GUI and the user value given to
// SetGuiCallback; the envelope is valid during the call only.
using LogicGuiCallback = int (*)(const Inner_Msg_Ex_t* env, void* user);

class CLogicMdl : public CProcessBase, public ILogicRouter {
public:
    explicit CLogicMdl(const LogicEnvironment& environment = LogicEnvironment());
    ~CLogicMdl() override;

    // Wraps a GUI message in an envelope (source 6, target by the GUI id ranges) and queues it. A
    // request must have been registered (given its seq) before.
    void PostFromGui(const Inner_Msg_t& msg);
    int PostMsg(const Inner_Msg_t& msg) override;
    void SetGuiCallback(LogicGuiCallback callback, void* user);

    int Route(const Inner_Msg_Ex_t& env) override;
    int OnRequest(const Inner_Msg_Ex_t& env) override;
    int OnNotify(const Inner_Msg_Ex_t& env) override;
    int OnResponse(const Inner_Msg_Ex_t& response, const Inner_Msg_Ex_t& request) override;

    // The modules (owned; valid for the router's life).
    CRealPlayMdl* RealPlayModule() const { return m_realPlay; }
    CLoginDeviceMdl* LoginModule() const { return m_login; }
    CConfigureMdl* ConfigureModule() const { return m_configure; }
    CDevTalkMdl* TalkModule() const { return m_talk; }
    CPlayBackMdl* PlaybackModule() const { return m_playback; }

private:
    CProcessBase* ModuleOf(int target) const;
    // In the order of starting and stopping.
    std::array<CProcessBase*, 5> Modules() const;

    CRealPlayMdl* m_realPlay = nullptr;
    CLoginDeviceMdl* m_login = nullptr;
    CConfigureMdl* m_configure = nullptr;
    CDevTalkMdl* m_talk = nullptr;
    CPlayBackMdl* m_playback = nullptr;

    std::mutex m_callbackMutex; // guards the two fields below; held while the callback runs
    LogicGuiCallback m_guiCallback = nullptr;
    void* m_guiUser = nullptr;
};
