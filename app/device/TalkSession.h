#pragma once
// One two-way voice talk with a device. The microphone is captured by the audio recorder of the
// device family's decoder library (DecodeChannelPool::OpenAudioCapture); every captured block is
// encoded by the talk audio format (G.711 A-law, mu-law or raw PCM), wrapped in talk frames and sent
// through the plug-in (Quenda_SendTalkData). The device's audio arrives on the plug-in's talk callback
// and is played on a talk port of the decoder (99, or 100 for format 0).
//
// Talk frame (what Quenda_SendTalkData gets): 00 00 01 F0, codec (14 A-law, 10 mu-law, 7 raw PCM of
// 8-bit samples, 12 raw PCM of 16-bit samples), 2, payload length n (little-endian 16 bits), then n
// payload bytes; at most kMaxPayloadBytes, so a frame fits the kFrameBytes buffer. A captured block
// whose payload would not fit is sent as several frames, each cut at a sample boundary.
//
// Talk audio formats: 0 and 1 raw PCM (every byte + 128; blocks of 1024 bytes), 2 A-law (960), 4
// mu-law (320); 3 and any other code send nothing but one empty call per block (320 and 1024 bytes).
//
// Threads: the owner (the voice talk module) calls Start, Stop and the setters from one thread.
// CaptureCallback runs on the recorder's thread and DeviceAudioCallback on the plug-in's receive
// thread; they read the talk handle (atomic) and the values Start wrote before it opened the capture
// and the talk, and nothing else. Stop closes the capture and the playback port before it ends the
// talk; each of those returns only when no callback of its own runs any more, so Stop clears the
// session's copy afterwards, and the destructor frees the frame buffer that only the recorder's thread
// touches.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "DeviceRecords.h"
#include "QuenSDK.h"

class DecodeChannelPool;
class SdkRegistry;

class TalkSession {
public:
    static constexpr int kFrameBytes = 4096;
    static constexpr int kHeaderBytes = 8;
    static constexpr int kMaxPayloadBytes = kFrameBytes - kHeaderBytes;

    // pool and registry default to the program's; both must outlive the session.
    explicit TalkSession(DecodeChannelPool* pool = nullptr, SdkRegistry* registry = nullptr);
    ~TalkSession(); // Stop, then frees the frame buffer
    TalkSession(const TalkSession&) = delete;
    TalkSession& operator=(const TalkSession&) = delete;

    void SetDeviceId(int id) { m_deviceId = id; }
    void SetAudioFormat(int format) { m_audioFormat = format; }
    int DeviceId() const { return m_deviceId; }
    int AudioFormat() const { return m_audioFormat; }
    int TalkHandle() const { return m_talkHandle.load(); }
    int PlaybackPort() const { return m_playbackPort; }

    // Starts the talk on a logged-in device (login state 2) with a talk audio entry: copies the device
    // record, opens the capture, the playback port and the talk, undoing each on a later failure. True
    // only with a talk handle. A session is used for one talk.
    bool Start();
    // After a failed Start: the audio capture could not be opened (no microphone for the format).
    bool NoMicrophone() const { return m_noMicrophone; }
    // Closes the capture, the playback port and the talk, with the family, login and handles copied at
    // Start (so also when the device was deleted meanwhile), then clears the copy. Safe to call twice;
    // always true.
    bool Stop();

    // The recorder's callback (user = the session): SendAudio.
    static int CaptureCallback(char* block, int length, void* user);
    // Encodes one captured block and sends it: the plug-in's result (of the last frame, 0 at the
    // first failed one); 0 while no talk runs, for a null block or a negative length.
    int SendAudio(const char* block, int length);
    // The plug-in's talk callback (user = the session): device audio of the session's talk handle goes
    // to the playback port.
    static void DeviceAudioCallback(int talkHandle, const char* data, int length, unsigned char flag,
                                    void* user);

    // Device audio buffers the playback port took, frames the plug-in took (any thread).
    int DeviceAudioCount() const { return m_deviceAudioCount.load(std::memory_order_relaxed); }
    int SentFrameCount() const { return m_sentFrameCount.load(std::memory_order_relaxed); }

    // The capture block size and the playback port of a talk audio format.
    static int BlockBytes(int audioFormat);
    static int PortOf(int audioFormat);
    // Builds the talk frames of one captured block in frame (kFrameBytes long) and hands each to send
    // (frame, length); returns send's result of the last frame, 0 at the first that gives 0. Formats 3
    // and unknown codes make one send (frame, 0) of the cleared buffer. length must not be negative.
    static int EncodeFrames(int audioFormat, int bitsPerSample, const uint8_t* block, int length,
                            uint8_t* frame, const std::function<int(const uint8_t*, int)>& send);

private:
    void OnDeviceAudio(int talkHandle, const char* data, int length, unsigned char flag);

    DecodeChannelPool* const m_pool;
    SdkRegistry* const m_registry;
    int m_audioFormat = 2;
    int m_deviceId = 0;
    std::atomic<int> m_talkHandle{0};
    int m_playbackPort = 100;
    bool m_noMicrophone = false;
    DEVICE_INFO m_device;             // copy taken at Start
    TALK_AUDIO_FORMAT m_talkFormat{}; // the device's entry for the format
    int m_samplesPerSecond = 0;
    int m_bitsPerSample = 0;
    bool m_captureOpen = false;
    bool m_playbackOpen = false;
    std::unique_ptr<uint8_t[]> m_frame; // recorder's thread only
    std::atomic<int> m_deviceAudioCount{0};
    std::atomic<int> m_sentFrameCount{0};
};
