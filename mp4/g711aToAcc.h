#pragma once
// Turns a device's 8000 Hz mono G.711 A-law (or already linear 16-bit PCM) audio into AAC-LC frames
// with FFmpeg's AAC encoder. Samples are collected into frames of 1024; each complete frame is
// encoded at once and every AAC frame the encoder gives back is handed to the caller's sink.
//
// All working memory (the expanded samples of one call and the frame being collected) lies in one
// 8 KB packet from the packet pool, taken by Init(); nothing is allocated per call.
// One converter belongs to one writer and is used from one thread at a time.

#include <functional>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace infra {
class CPacket;
}

struct AacEncoderState {
    AVCodecContext* encoder = nullptr;
    unsigned sampleRate = 8000;
    unsigned channels = 1;
    unsigned bitsPerSample = 16;
    unsigned long inputSamples = 0;   // per frame, from the encoder: 1024
    unsigned long maxOutputBytes = 0; // largest AAC frame: 768
    unsigned char* frameBuffer = nullptr;
    AVFrame* frame = nullptr;   // the encoder's planar float input, reused
    AVPacket* packet = nullptr; // the encoder's output, reused
};

class g711aToAcc {
public:
    enum Result { kCollected = 1, kRefused = 2 };
    static constexpr int kMaxInputBytes = 1920;   // one call: 1920 A-law bytes expand to 3840
    static constexpr int kMaxAacFrameBytes = 768; // the output buffer must hold this many
    static constexpr int kAacBitRate = 24000;     // about 384 bytes a frame: speech quality at 8 kHz
    static constexpr int kPacketBytes = 8192;

    // Called once per AAC frame with the frame in the caller's output buffer.
    using FrameSink = std::function<void(const unsigned char* aac, int size)>;

    g711aToAcc() = default;
    virtual ~g711aToAcc();
    g711aToAcc(const g711aToAcc&) = delete;
    g711aToAcc& operator=(const g711aToAcc&) = delete;

    // Takes the packet and opens the encoder; globalHeader asks for the AudioSpecificConfig in the
    // encoder's extradata rather than in band. False (and a message) when either failed; the
    // converter then refuses every block.
    bool Init(bool globalHeader);
    // For a converter that serves one file after another: keeps an open encoder (opened by Init with
    // the same globalHeader) and drops the samples collected, so the next file's audio starts at time
    // 0; the encoder's look-ahead (the last frame's samples) carries over. Init when none is open.
    bool Reuse(bool globalHeader);

    // Converts one block of length bytes. Returns kRefused (too long, bad input, or no encoder),
    // kCollected (no frame completed), or for the last frame completed: the size of the AAC frame
    // the encoder gave back, 0 when it gave none yet, or a negative FFmpeg error (the rest of the
    // block is then dropped).
    int Encode(const unsigned char* input, int length, unsigned char* output, bool rawPcm,
               const FrameSink& sink);

    // Closes the encoder and gives the packet back; samples still collected are dropped.
    void Release();

    bool IsReady() const { return m_state != nullptr; }
    // The open encoder (for the stream parameters), or null.
    const AVCodecContext* Encoder() const { return m_state ? m_state->encoder : nullptr; }
    int PendingBytes() const { return m_pending; }

    // Expands A-law bytes to 16-bit samples: -1 for a null pointer or length <= 0, -2 when
    // *capacityBytes is below 2 * length, else the number of PCM bytes written (2 * length).
    static int G711aToPcm(short* out, const int* capacityBytes, const unsigned char* in, int length);
    static short ALawToLinear(unsigned char a);

private:
    bool OpenEncoder(bool globalHeader);
    void CloseEncoder();
    int EncodeFrame(unsigned char* output, const FrameSink& sink);

    infra::CPacket* m_packet = nullptr;
    int m_pending = 0; // PCM bytes collected in the frame buffer
    unsigned char* m_scratch = nullptr;
    AacEncoderState* m_state = nullptr;
    long long m_samplesIn = 0; // input pts of the encoder
};
