#pragma once
// Microphone capture through Qt Multimedia, with the shape of the decoder library's audio recorder
// (PlayApi_OpenAudioRecord: callback, bits per sample, samples per second, block length, reserved,
// user value). The capture object is a process-wide singleton; its audio input (PcmInput.h) writes into
// the sink QMyIODevice, which hands the callback blocks of exactly the asked length.
//
// Threads: the object belongs to the thread that created it (the owner), which must run an event loop;
// the input, the sink and the callback live and run there. OpenAudioRecord and CloseAudioRecord may be
// called from any thread: from another thread they send their signal to the owner and wait until its
// slot has run (the owner must not be waiting for the caller); on the owner thread they run the slot
// at once. The callback must not call back into the capture object. m_mutex guards the open flag and
// the result hand-over between the slot and a waiting caller.
#include <QAudioFormat>
#include <QObject>
#include <memory>
#include <mutex>

#include "PcmInput.h"
#include "PlayApi.h"
#include "QMyIODevice.h"

class CAudioCollection : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxBlockBytes = 64 * 1024;

    static CAudioCollection* GetInstance(); // made on first call, on the calling thread (no lock)
    static void ReleaseInstance();          // closes and destroys it (owner thread)

    CAudioCollection();
    ~CAudioCollection() override;

    // Starts capturing: PCM of nBitsPerSample (8 unsigned or 16 signed little-endian) at nSamplesPerSec,
    // mono, in blocks of exactly nLength bytes (a whole number of samples, at most kMaxBlockBytes) to
    // pCallBack with nUser (any value, 0 included). False when already open, for a null callback or a
    // format it cannot take, or when the input cannot start. pCallBack is a PlayApi_AudioCaptureCallback.
    bool OpenAudioRecord(void* pCallBack, long nBitsPerSample, long nSamplesPerSec, long nLength,
                         long nReserved, long nUser);
    // Stops capturing; when it returns no callback runs any more. Nothing happens when closed. ret, when
    // given, is not written.
    void CloseAudioRecord(bool* ret = nullptr);
    bool IsOpen() const;

    // The input the next opens use (null: MakeDefaultPcmInput). Owner thread, while closed.
    void SetInputFactory(PcmInputFactory factory);

signals:
    void sig_OpenAudioRecord(void* pCallBack, long nBitsPerSample, long nSamplesPerSec, long nLength,
                             long nReserved, long nUser, bool* ret);
    void sig_CloseAudioRecord(bool* ret);

public slots:
    void slot_ReadBuffer();
    void slot_OpenAudioRecord(void* pCallBack, long nBitsPerSample, long nSamplesPerSec, long nLength,
                              long nReserved, long nUser, bool* ret);
    void slot_CloseAudioRecord(bool* ret);

private:
    QAudioFormat m_format;
    std::unique_ptr<PcmInput> m_input; // owner thread
    QMyIODevice m_sink;                // owner thread
    PcmInputFactory m_factory;         // owner thread
    mutable std::mutex m_mutex;        // guards m_open and the callers' result flags
    bool m_open = false;
};
