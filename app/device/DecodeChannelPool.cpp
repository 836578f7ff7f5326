/*
 * Owns the decode channels, the free flags of the live ports and the talk-audio path, which drives
 * a family's decoder directly on ports 99 and 100 without a channel. Each channel is given
 * OnDecodePassword with the pool as user data, so a decoder's password callback lands in Notice.
 * Notice drops repeats of a port's value within kNoticeSeconds and posts the rest through the
 * notice sink. FindFreePort only reports a port: the caller claims it with SetPortFree(port, 0)
 * and gives it back with flag 1.
 */
#include "DecodeChannelPool.h"

#include <cstring>
#include <ctime>

#include "CAppContext.h"
#include "NewPlayer.h"
#include "SdkRegistry.h"

namespace {

constexpr int kTalkStreamBytes = 1024000;
constexpr int kTalkDisplayBuffers = 6;

DecodeChannelPool* g_pool = nullptr;

bool IsTalkPort(int port)
{
    return port == PLAYAPI_TALK_PORT_A || port == PLAYAPI_TALK_PORT_B;
}

} // namespace

DecodeChannelPool::DecodeChannelPool(SdkRegistry* registry, NewPlayer* store, NoticeSink postNotice,
                                     std::function<int64_t()> now)
    : m_registry(registry), m_store(store), m_postNotice(std::move(postNotice)),
      m_now(now ? std::move(now) : [] { return static_cast<int64_t>(std::time(nullptr)); })
{
    m_portFree.fill(true);
}

DecodeChannelPool::~DecodeChannelPool() = default;

DecodeChannelPool* DecodeChannelPool::GetInstance()
{
    if (!g_pool)
        g_pool = new DecodeChannelPool(
            SdkRegistry::GetInstance(), NewPlayer::GetInstance(),
            [](const Inner_Msg_t& msg) { CAppContext::GetInstance()->PostGuiMessage(msg); });
    return g_pool;
}

void DecodeChannelPool::DestroyInstance()
{
    delete g_pool;
    g_pool = nullptr;
}

bool DecodeChannelPool::CreateChannels(int count)
{
    if (count < 0 || count > kMaxChannels)
        return false;
    // m_count is set even when it shrinks. Channels at or above it stay allocated but GetChannel
    // no longer returns them, and a later larger count reuses them instead of creating new ones.
    m_count = count;
    for (int i = 0; i < count; ++i)
        if (!m_channels[i])
            m_channels[i] = std::make_unique<CDecodeChannel>(i, m_registry, m_store,
                                                             &DecodeChannelPool::OnDecodePassword, this);
    return true;
}

CDecodeChannel* DecodeChannelPool::GetChannel(int slot) const
{
    return slot >= 0 && slot < m_count ? m_channels[slot].get() : nullptr;
}

std::vector<QWidget*> DecodeChannelPool::PanesOfPort(int port) const
{
    const CDecodeChannel* channel = GetChannel(port);
    return channel ? channel->Windows() : std::vector<QWidget*>();
}

int DecodeChannelPool::FindFreePort(int* port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The scan runs from port 0 under the lock, so the lowest free port wins; it stays marked free
    // until the caller marks it in use.
    for (int i = 0; i < kLivePorts; ++i)
        if (m_portFree[i]) {
            if (port)
                *port = i;
            return 0;
        }
    return -1;
}

int DecodeChannelPool::SetPortFree(int port, int flag)
{
    if (port < 0 || port >= kLivePorts)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_portFree[port] = flag != 0;
    return 0;
}

bool DecodeChannelPool::OpenTalkPlayback(int port, int family)
{
    PlaySdkApi* decoder = m_registry->GetFamilyDecoder(family);
    if (!IsTalkPort(port) || !decoder)
        return false;
    if (!decoder->OpenStream(port, nullptr, 0, kTalkStreamBytes))
        return false;
    // Each failure undoes what was already done, in reverse order: a failed setup closes the
    // stream, and a failed sound start stops play and then closes the stream.
    if (!decoder->SetStreamOpenMode(port, PLAYAPI_STREAM_LIVE) ||
        !decoder->SetDisplayBuf(port, kTalkDisplayBuffers) || !decoder->StartPlay(port, nullptr)) {
        decoder->CloseStream(port);
        return false;
    }
    if (!decoder->PlaySound(port)) {
        decoder->StopPlay(port);
        decoder->CloseStream(port);
        return false;
    }
    return true;
}

bool DecodeChannelPool::CloseTalkPlayback(int port, int family)
{
    PlaySdkApi* decoder = m_registry->GetFamilyDecoder(family);
    if (!IsTalkPort(port) || !decoder)
        return false;
    // Each call is its own statement, so all three run even after one fails; their results are
    // combined only afterwards.
    const bool sound = decoder->StopSoundShare(port); // this port only: live windows keep their sound
    const bool play = decoder->StopPlay(port);
    const bool stream = decoder->CloseStream(port);
    return sound && play && stream;
}

bool DecodeChannelPool::InputTalkAudio(int port, int family, const unsigned char* data, int length,
                                       int dataType)
{
    PlaySdkApi* decoder = m_registry->GetFamilyDecoder(family);
    return IsTalkPort(port) && decoder && decoder->InputData(port, data, length, dataType);
}

bool DecodeChannelPool::OpenAudioCapture(PlayApi_AudioCaptureCallback callback, int bitsPerSample,
                                         int samplesPerSecond, int blockBytes, int reserved, void* user,
                                         int family)
{
    PlaySdkApi* decoder = m_registry->GetFamilyDecoder(family);
    return decoder &&
           decoder->OpenAudioRecord(callback, bitsPerSample, samplesPerSecond, blockBytes, reserved, user);
}

bool DecodeChannelPool::CloseAudioCapture(int family)
{
    PlaySdkApi* decoder = m_registry->GetFamilyDecoder(family);
    return decoder && decoder->CloseAudioRecord();
}

void DecodeChannelPool::OnDecodePassword(int port, int value, void* user)
{
    if (user)
        static_cast<DecodeChannelPool*>(user)->Notice(port, value);
}

void DecodeChannelPool::Notice(int port, int value)
{
    if (port < 0 || port >= kMaxChannels)
        return;
    const int64_t now = m_now();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        NoticeRecord& record = m_notices[port];
        // For example, value 1 is posted at t = 100. A second 1 at 105 is dropped, while one at
        // 111 is posted because 111 - 100 is not below 11. A different value posts at once and
        // restarts that port's window.
        if (record.value == value && now - record.time < kNoticeSeconds)
            return;
        record.value = value;
        record.time = now;
    }
    // The message is built and posted after the lock is released, so the sink never runs under
    // m_mutex.
    Inner_Msg_t msg;
    std::memset(&msg, 0, sizeof msg);
    msg.id = MSG_GUI_DECODE_PASSWORD;
    msg.kind = MSG_KIND_NOTIFY;
    msg.param[0] = port;
    msg.param[6] = value;
    if (m_postNotice)
        m_postNotice(msg);
}
