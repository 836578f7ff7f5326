/*
 * Wraps the device layer's TalkSession in ITalkSession so the talk module can use it through the
 * factory; every call forwards unchanged.
 */
#include "ProgramTalkSession.h"

#include "TalkSession.h"

namespace {
// The device layer's talk session behind the talk module's interface.
class ProgramTalkSession : public ITalkSession {
public:
    ProgramTalkSession(int devId, int audioFormat, DecodeChannelPool* pool, SdkRegistry* registry)
        : m_session(pool, registry)
    {
        // The device and format are set once here; nothing later in this class changes them.
        m_session.SetDeviceId(devId);
        m_session.SetAudioFormat(audioFormat);
    }
    bool Start() override { return m_session.Start(); }
    bool NoMicrophone() const override { return m_session.NoMicrophone(); }
    void Stop() override { m_session.Stop(); }

private:
    TalkSession m_session;
};
} // namespace

std::unique_ptr<ITalkSession> MakeProgramTalkSession(int devId, int audioFormat, DecodeChannelPool* pool,
                                                     SdkRegistry* registry)
{
    // The caller owns the session; pool and registry pass through as given, null included.
    return std::make_unique<ProgramTalkSession>(devId, audioFormat, pool, registry);
}
