/*
 * Builds the five modules and passes messages between them, the GUI and the router itself. It also
 * turns a device disconnect into device-gone notices for live view and talk. PostFromGui stamps a
 * GUI envelope and queues it. Route then hands each envelope to a module's queue, to the GUI
 * callback, or to the router's own Dispatch.
 */
#include "CLogicMdl.h"

#include "CConfigureMdl.h"
#include "CDevTalkMdl.h"
#include "CLoginDeviceMdl.h"
#include "CPlayBackMdl.h"
#include "CRealPlayMdl.h"

// The router passes itself as its own router. Every module is started before the router's own
// thread.
CLogicMdl::CLogicMdl(const LogicEnvironment& environment) : CProcessBase(this, true, LOGIC_MDL_ROUTER)
{
    m_realPlay = new CRealPlayMdl(this, environment);
    m_login = new CLoginDeviceMdl(this, environment);
    m_configure = new CConfigureMdl(this, environment);
    m_talk = new CDevTalkMdl(this, environment);
    m_playback = new CPlayBackMdl(this, environment);
    for (CProcessBase* module : Modules())
        module->Start(7);
    Start(7);
}

CLogicMdl::~CLogicMdl()
{
    Stop(-1);
    for (CProcessBase* module : Modules())
        module->Stop(-1);
    // Deletion follows a different order from stopping: the login module is deleted last, after
    // every other module is stopped and deleted.
    delete m_realPlay;
    delete m_configure;
    delete m_talk;
    delete m_playback;
    delete m_login;
}

void CLogicMdl::PostFromGui(const Inner_Msg_t& msg)
{
    Inner_Msg_Ex_t env = ZeroEnvelope();
    env.msg = msg;
    env.source = LOGIC_MDL_GUI;
    // The target module is taken from the GUI id ranges, so the caller never sets a target.
    env.target = LogicTargetOfGuiId(msg.id);
    PushMessage(env);
}

int CLogicMdl::PostMsg(const Inner_Msg_t& msg)
{
    PostFromGui(msg);
    return 0;
}

void CLogicMdl::SetGuiCallback(LogicGuiCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_guiCallback = callback;
    m_guiUser = user;
}

std::array<CProcessBase*, 5> CLogicMdl::Modules() const
{
    return {m_realPlay, m_login, m_configure, m_talk, m_playback};
}

CProcessBase* CLogicMdl::ModuleOf(int target) const
{
    switch (target) {
    case LOGIC_MDL_REALPLAY:
        return static_cast<CProcessBase*>(m_realPlay);
    case LOGIC_MDL_TALK:
        return static_cast<CProcessBase*>(m_talk);
    case LOGIC_MDL_PLAYBACK:
        return static_cast<CProcessBase*>(m_playback);
    case LOGIC_MDL_CONFIG:
        return static_cast<CProcessBase*>(m_configure);
    case LOGIC_MDL_LOGIN:
        return static_cast<CProcessBase*>(m_login);
    default:
        return nullptr;
    }
}

int CLogicMdl::Route(const Inner_Msg_Ex_t& env)
{
    // A module target goes into that module's queue, and the push result is returned. A GUI target
    // goes to the callback and is dropped without error when none is set. Any other target is
    // handled in place by Dispatch.
    if (CProcessBase* module = ModuleOf(env.target))
        return module->PushMessage(env);
    if (env.target == LOGIC_MDL_GUI) {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (m_guiCallback)
            m_guiCallback(&env, m_guiUser);
        return 0;
    }
    Dispatch(env);
    return 0;
}

int CLogicMdl::OnRequest(const Inner_Msg_Ex_t&)
{
    return 0;
}

int CLogicMdl::OnResponse(const Inner_Msg_Ex_t&, const Inner_Msg_Ex_t&)
{
    return 0;
}

int CLogicMdl::OnNotify(const Inner_Msg_Ex_t& env)
{
    // Only a device disconnect matters here. It is fanned out as two notices carrying the device
    // id in param[6], one to live view and one to talk. The same envelope is reused, with only its
    // target and id changed between the pushes.
    if (env.msg.id != MSG_DEVICE_DISCONNECTED)
        return 0;
    Inner_Msg_Ex_t gone = ZeroEnvelope();
    gone.source = LOGIC_MDL_ROUTER;
    gone.msg.kind = MSG_KIND_NOTIFY;
    gone.msg.param[6] = env.msg.param[6];
    gone.target = LOGIC_MDL_REALPLAY;
    gone.msg.id = MSG_RP_DEVICE_GONE;
    ModuleOf(LOGIC_MDL_REALPLAY)->PushMessage(gone);
    gone.target = LOGIC_MDL_TALK;
    gone.msg.id = MSG_TALK_DEVICE_GONE;
    ModuleOf(LOGIC_MDL_TALK)->PushMessage(gone);
    return 0;
}
