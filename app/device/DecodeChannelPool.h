#pragma once
// The decode channels of the program and the bookkeeping of the decoder ports.
//
// Port plan: slots 0..89 are channels (created by CreateChannels); 0..63 are the live-video ports that
// live sessions take through the free-port flags; 75 + playback window (0..8) serves remote playback and
// local files; the talk-audio ports 99 and 100 (PLAYAPI_TALK_PORT_A/B) are used on a decoder directly,
// without a channel, through the talk operations below.
//
// Decode-password notices: every decoder a channel opens calls back on its own thread when a stream
// needs a password; the pool turns those into one GUI notice (MSG_GUI_DECODE_PASSWORD) per port and
// value at most once in 11 seconds. The notice names the port: the panes that draw it (PanesOfPort) are
// the windows to tell.
//
// Threads: the slots are written only by CreateChannels (GUI thread, at start-up) and read without a
// lock afterwards. m_mutex guards the port flags and the notice records. The talk operations and
// GetChannel may be called from any thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "CDecodeChannel.h"
#include "Inner_Msg_ID.h"
#include "Inner_Msg_t.h"

class DecodeChannelPool {
public:
    static constexpr int kMaxChannels = 90;
    static constexpr int kLivePorts = CDecodeChannel::kLivePorts;
    static constexpr int kNoticeSeconds = 11;

    using NoticeSink = std::function<void(const Inner_Msg_t&)>;

    // registry and store must outlive the pool; notices go to postNotice (the program's pool posts them
    // with CAppContext::PostGuiMessage); now answers seconds since 1970 (the clock by default).
    DecodeChannelPool(SdkRegistry* registry, NewPlayer* store, NoticeSink postNotice,
                      std::function<int64_t()> now = nullptr);
    ~DecodeChannelPool(); // deletes every channel without closing its decoder port
    DecodeChannelPool(const DecodeChannelPool&) = delete;
    DecodeChannelPool& operator=(const DecodeChannelPool&) = delete;

    // The program's pool on SdkRegistry::GetInstance and NewPlayer::GetInstance; created on the first
    // call (GUI thread), deleted by DestroyInstance at shutdown.
    static DecodeChannelPool* GetInstance();
    static void DestroyInstance();

    // False when count > 90 or < 0; else creates a channel for every empty slot below count.
    bool CreateChannels(int count);
    // Null outside 0..count-1.
    CDecodeChannel* GetChannel(int slot) const;
    // The panes that show the pictures of a decoder port (a slot); none outside 0..count-1. Any thread.
    std::vector<QWidget*> PanesOfPort(int port) const;

    // The lowest free live port into *port (not marked): 0, or -1 when none is free.
    int FindFreePort(int* port);
    // flag 1 free, 0 in use. 0, or -1 for a port outside 0..63 (nothing changes).
    int SetPortFree(int port, int flag);

    // Talk audio on port 99 or 100 with the family's decoder (SdkRegistry::GetFamilyDecoder); false for
    // any other port or without that decoder.
    bool OpenTalkPlayback(int port, int family);
    bool CloseTalkPlayback(int port, int family); // all three steps always run; true when all succeed
    bool InputTalkAudio(int port, int family, const unsigned char* data, int length, int dataType);
    bool OpenAudioCapture(PlayApi_AudioCaptureCallback callback, int bitsPerSample, int samplesPerSecond,
                          int blockBytes, int reserved, void* user, int family);
    bool CloseAudioCapture(int family);

    // The decoders' password callback (user = the pool). Ports outside 0..89 are ignored.
    static void OnDecodePassword(int port, int value, void* user);

private:
    void Notice(int port, int value);

    SdkRegistry* const m_registry;
    NewPlayer* const m_store;
    const NoticeSink m_postNotice;
    const std::function<int64_t()> m_now;
    std::array<std::unique_ptr<CDecodeChannel>, kMaxChannels> m_channels;
    int m_count = 0;

    std::mutex m_mutex; // guards the two arrays below
    std::array<bool, kLivePorts> m_portFree;
    struct NoticeRecord {
        int value = 0;
        int64_t time = 0;
    };
    std::array<NoticeRecord, kMaxChannels> m_notices{};
};
