/*
 * Runs a two-way talk with one device. Start requires the device to be logged in with a loaded
 * plug-in, then reads its talk format, opens microphone capture and a talk playback port in the
 * decode channel pool, and last opens the plug-in's talk handle. Captured blocks come through
 * CaptureCallback to SendAudio, which cuts them into framed packets with EncodeFrames and sends
 * each one through the plug-in. The device's audio comes through DeviceAudioCallback into the
 * playback port. Stop undoes whichever steps succeeded and is also called by the destructor, and
 * both callbacks drop audio while m_talkHandle is 0.
 */
#include "TalkSession.h"

#include <algorithm>
#include <cstring>

#include "CDataManager.h"
#include "DecodeChannelPool.h"
#include "G711.h"
#include "SdkRegistry.h"

namespace {

constexpr int kLoggedIn = 2;
constexpr uint8_t kCodecAlaw = 14;
constexpr uint8_t kCodecMulaw = 10;
constexpr uint8_t kCodecPcm8 = 7;
constexpr uint8_t kCodecPcm16 = 12;

// Builds an 8-byte header: four fixed bytes, the codec, the value 2, and the payload length in
// bytes 6 and 7, low byte first. For example, 320 bytes gives 0x40, 0x01.
void WriteHeader(uint8_t* frame, uint8_t codec, int payload)
{
    frame[0] = 0x00;
    frame[1] = 0x00;
    frame[2] = 0x01;
    frame[3] = 0xF0;
    frame[4] = codec;
    frame[5] = 2;
    frame[6] = static_cast<uint8_t>(payload & 0xFF);
    frame[7] = static_cast<uint8_t>((payload >> 8) & 0xFF);
}

} // namespace

TalkSession::TalkSession(DecodeChannelPool* pool, SdkRegistry* registry)
    : m_pool(pool ? pool : DecodeChannelPool::GetInstance()),
      m_registry(registry ? registry : SdkRegistry::GetInstance())
{
}

TalkSession::~TalkSession()
{
    Stop();
}

int TalkSession::BlockBytes(int audioFormat)
{
    switch (audioFormat) {
    case 2:
        return 960;
    case 3:
    case 4:
        return 320;
    default:
        return 1024;
    }
}

int TalkSession::PortOf(int audioFormat)
{
    return audioFormat == 0 ? PLAYAPI_TALK_PORT_B : PLAYAPI_TALK_PORT_A;
}

bool TalkSession::Start()
{
    CDataManager* data = CDataManager::GetInstance();
    {
        const DeviceRef device(data->GetDevice(m_deviceId));
        if (!device)
            return false;
        // The device is copied, so later reads of devcFac and lLoginHandle use the session's own
        // copy.
        m_device = *device;
    }
    const int family = m_device.devcFac;
    NetSdkApi* api = m_registry->GetNetSdk(family);
    if (data->GetDeviceLoginState(m_deviceId) != kLoggedIn || !api)
        return false;
    if (data->GetDeviceTalkFormat(m_deviceId, m_audioFormat, &m_talkFormat) != 0)
        return false;
    m_samplesPerSecond = m_talkFormat.nSampleRate;
    m_bitsPerSample = m_talkFormat.nBitsPerSample;
    if (!m_pool->OpenAudioCapture(&TalkSession::CaptureCallback, m_bitsPerSample, m_samplesPerSecond,
                                  BlockBytes(m_audioFormat), 0, this, family)) {
        // A failed capture open is recorded as no microphone. Nothing else is open yet, so there
        // is nothing to undo.
        m_noMicrophone = true;
        return false;
    }
    m_captureOpen = true;
    m_playbackPort = PortOf(m_audioFormat);
    if (!m_pool->OpenTalkPlayback(m_playbackPort, family)) {
        // Stop closes the capture opened above; the talk handle is still 0, so StopTalk is not
        // called.
        Stop();
        return false;
    }
    m_playbackOpen = true;
    const int handle =
        api->StartTalk(m_device.lLoginHandle, &m_talkFormat, &TalkSession::DeviceAudioCallback, this);
    if (handle == 0) {
        Stop();
        return false;
    }
    // Stored last, so the callbacks see 0 and drop audio until every other resource is open.
    m_talkHandle.store(handle);
    return true;
}

bool TalkSession::Stop()
{
    // Read before m_device is cleared at the end, because both close calls and StopTalk need the
    // family.
    const int family = m_device.devcFac;
    if (m_captureOpen)
        m_pool->CloseAudioCapture(family);
    m_captureOpen = false;
    if (m_playbackOpen)
        m_pool->CloseTalkPlayback(m_playbackPort, family);
    m_playbackOpen = false;
    // exchange sets the handle to 0 first, so callbacks running meanwhile drop their audio, and
    // StopTalk is called at most once for a handle.
    if (const int handle = m_talkHandle.exchange(0)) {
        if (NetSdkApi* api = m_registry->GetNetSdk(family))
            api->StopTalk(handle, 0);
    }
    m_device.Clear();
    return true;
}

int TalkSession::CaptureCallback(char* block, int length, void* user)
{
    auto* session = static_cast<TalkSession*>(user);
    return session ? session->SendAudio(block, length) : 0;
}

int TalkSession::SendAudio(const char* block, int length)
{
    NetSdkApi* api = m_registry->GetNetSdk(m_device.devcFac);
    const int handle = m_talkHandle.load();
    if (handle == 0 || !block || length < 0)
        return 0;
    // Made for the first block and reused for every later one.
    if (!m_frame)
        m_frame = std::make_unique<uint8_t[]>(kFrameBytes);
    return EncodeFrames(m_audioFormat, m_bitsPerSample, reinterpret_cast<const uint8_t*>(block), length,
                        m_frame.get(), [&](const uint8_t* frame, int bytes) {
                            // Without a plug-in, a frame counts as sent (the byte count is
                            // returned) so encoding goes on. Only a nonzero send result counts a
                            // frame.
                            if (!api)
                                return bytes;
                            const int sent =
                                api->SendTalkData(handle, reinterpret_cast<const char*>(frame), bytes);
                            if (sent != 0)
                                m_sentFrameCount.fetch_add(1, std::memory_order_relaxed);
                            return sent;
                        });
}

int TalkSession::EncodeFrames(int audioFormat, int bitsPerSample, const uint8_t* block, int length,
                              uint8_t* frame, const std::function<int(const uint8_t*, int)>& send)
{
    // The buffer starts zeroed, so the default case sends this zeroed buffer with length 0.
    std::memset(frame, 0, kFrameBytes);
    uint8_t* payload = frame + kHeaderBytes;
    switch (audioFormat) {
    case 0:
    case 1: {
        const uint8_t codec = bitsPerSample == 16 ? kCodecPcm16 : kCodecPcm8;
        int result = 0;
        // The loop also runs once for an empty block, sending one empty frame, and n == 0 then
        // ends it. A block longer than kMaxPayloadBytes goes out as several frames, the last one
        // carrying the rest.
        for (int at = 0; at < length || (at == 0 && length == 0);) {
            const int n = std::min(kMaxPayloadBytes, length - at);
            for (int i = 0; i < n; ++i)
                payload[i] = static_cast<uint8_t>(block[at + i] + 128);
            WriteHeader(frame, codec, n);
            result = send(frame, n + kHeaderBytes);
            if (result == 0 || n == 0)
                return result;
            at += n;
        }
        return result;
    }
    case 2:
    case 4: {
        const uint8_t codec = audioFormat == 2 ? kCodecAlaw : kCodecMulaw;
        // G.711 turns each 16-bit sample (two input bytes) into one byte. An odd last byte is
        // therefore dropped, and each frame takes up to 2 × kMaxPayloadBytes input bytes for at
        // most kMaxPayloadBytes of payload.
        const int usable = length & ~1;
        int result = 0;
        for (int at = 0; at < usable || (at == 0 && usable == 0);) {
            const int bytesIn = std::min(2 * kMaxPayloadBytes, usable - at);
            int n = 0;
            if (audioFormat == 2)
                G711AlawEncode(block + at, payload, bytesIn, &n);
            else
                G711MulawEncode(block + at, payload, bytesIn, &n);
            WriteHeader(frame, codec, n);
            result = send(frame, n + kHeaderBytes);
            // A send result of 0 ends the block early and is returned to the capture callback.
            if (result == 0 || n == 0)
                return result;
            at += bytesIn;
        }
        return result;
    }
    default:
        return send(frame, 0);
    }
}

void TalkSession::DeviceAudioCallback(int talkHandle, const char* data, int length, unsigned char flag,
                                      void* user)
{
    if (auto* session = static_cast<TalkSession*>(user))
        session->OnDeviceAudio(talkHandle, data, length, flag);
}

void TalkSession::OnDeviceAudio(int talkHandle, const char* data, int length, unsigned char flag)
{
    // Audio tagged with another handle is dropped, as is any audio after Stop has set the handle
    // to 0.
    if (talkHandle == 0 || talkHandle != m_talkHandle.load() || !data || length <= 0)
        return;
    // Counted only when the pool accepts the audio.
    if (m_pool->InputTalkAudio(m_playbackPort, m_device.devcFac, reinterpret_cast<const unsigned char*>(data),
                               length, flag))
        m_deviceAudioCount.fetch_add(1, std::memory_order_relaxed);
}
