/*
 * Runs the talk module's handlers. A start builds a session through the factory, keeps it with its
 * device id and answers. A stop or a device-gone notice ends the session. The session pointer and
 * its device id are the only state, and EndSession always stops the session before resetting it,
 * so both are cleared together. Handlers answer only on success; a failure comes back as the
 * return value instead.
 */
#include "CDevTalkMdl.h"

#include "CDataManager.h"
#include "ProgramTalkSession.h"
#include "TextKey.h"

namespace {
constexpr int kTalkBusy = -2;
constexpr int kTalkNotStarted = -3;
constexpr int kTalkNoMicrophone = -4;
} // namespace

CDevTalkMdl::CDevTalkMdl(CProcessBase* router, const LogicEnvironment& environment)
    : CProcessBase(router, false, LOGIC_MDL_TALK), m_factory(environment.talk)
{
    // With no factory in the environment, sessions come from MakeProgramTalkSession with the pool
    // and registry captured as plain pointers, so both must outlive this module.
    if (!m_factory) {
        DecodeChannelPool* pool = environment.pool;
        SdkRegistry* registry = environment.registry;
        m_factory = [pool, registry](int devId, int audioFormat) {
            return MakeProgramTalkSession(devId, audioFormat, pool, registry);
        };
    }
}

CDevTalkMdl::~CDevTalkMdl()
{
    // The module thread is stopped before the session ends, so no handler can reach m_session
    // while it is being destroyed.
    Stop(-1);
    EndSession();
}

int CDevTalkMdl::OnRequest(const Inner_Msg_Ex_t& env)
{
    switch (env.msg.id) {
    case MSG_TALK_START:
        return OnStartTalk(env);
    case MSG_TALK_STOP:
        return OnStopTalk(env);
    default:
        return kLogicMissing;
    }
}

const char* TalkNotStartedKey(int result)
{
    switch (result) {
    case kTalkNoMicrophone:
        return TEXT_KEY("LiveView.Talk did not start: no microphone was found.");
    case kTalkBusy:
        return TEXT_KEY("LiveView.Talk did not start: another talk is running.");
    default:
        return TEXT_KEY("LiveView.Talk did not start: the device cannot talk now.");
    }
}

int CDevTalkMdl::OnNotify(const Inner_Msg_Ex_t& env)
{
    if (env.msg.id == MSG_TALK_STOP)
        OnStopTalk(env);
    else if (env.msg.id == MSG_TALK_DEVICE_GONE)
        OnDeviceGone(env);
    return 0;
}

int CDevTalkMdl::OnStartTalk(const Inner_Msg_Ex_t& env)
{
    // One talk at a time: any live session, even with the same device, gives -2.
    if (m_session)
        return kTalkBusy;
    const int devId = int(env.msg.param[6]);
    if (!DeviceRef(CDataManager::GetInstance()->GetDevice(devId)))
        return kLogicMissing;
    // param[0] is passed as the audio format. The device id is stored before Start, so EndSession
    // clears it again when Start fails.
    m_session = m_factory(devId, int(env.msg.param[0]));
    m_sessionDevId = devId;
    if (!m_session || !m_session->Start()) {
        // This is read before EndSession resets the pointer. A null session (the factory gave
        // none) counts as -3, not -4.
        const bool noMicrophone = m_session && m_session->NoMicrophone();
        EndSession();
        return noMicrophone ? kTalkNoMicrophone : kTalkNotStarted;
    }
    Answer(env, kLogicOk);
    return 0;
}

int CDevTalkMdl::OnStopTalk(const Inner_Msg_Ex_t& env)
{
    // With no session this falls through and still answers 0. A stop for another device is refused
    // only when it is a request; as a notification it is ignored.
    if (m_session && m_sessionDevId != int(env.msg.param[6]))
        return env.msg.kind == MSG_KIND_REQUEST ? kLogicMissing : 0;
    EndSession();
    Answer(env, kLogicOk); // a stop sent as a notification is answered all the same
    return 0;
}

void CDevTalkMdl::OnDeviceGone(const Inner_Msg_Ex_t& env)
{
    if (m_session && m_sessionDevId == int(env.msg.param[6]))
        EndSession();
}

void CDevTalkMdl::EndSession()
{
    if (m_session)
        m_session->Stop();
    m_session.reset();
    m_sessionDevId = 0;
}
