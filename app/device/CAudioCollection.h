#pragma once
// Microphone capture through Qt Multimedia, with the shape of the decoder library's audio recorder
// (PlayApi_OpenAudioRecord: callback, bits per sample, samples per second, block length, reserved,
// user value). The capture object is a process-wide singleton; its audio input (PcmInput.h) writes into
// the sink QMyIODevice, which hands the callback blocks of exactly the asked length.
//
// Threads: the object belongs to the thread that created it (the owner), which must run an event loop;
// the input, the sink and the callback live and run there. OpenAudioRecord and CloseAudioRecord may be
// called from any thread: from another thread they leave their request in m_request and send a signal
// without arguments to the owner, waiting until its slot has run (the owner must not be waiting for the
// caller); on the owner thread they run the slot at once. The callback must not call back into the
// capture object. m_mutex guards the open flag and the request with its result: the hand-over between
// a caller and the owner goes through it alone, never through the signal's arguments, so that every
// tool sees it (Qt's own queue synchronises out of ThreadSanitizer's sight).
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
    // The request in m_request is waiting for the owner (blocking queued to the owner's slots).
    void sig_OpenAudioRecord();
    void sig_CloseAudioRecord();

public slots:
    void slot_ReadBuffer();
    void slot_OpenAudioRecord(void* pCallBack, long nBitsPerSample, long nSamplesPerSec, long nLength,
                              long nReserved, long nUser, bool* ret);
    void slot_CloseAudioRecord(bool* ret);

private:
    // A caller's open, as the owner runs it.
    struct OpenRequest {
        void* callback = nullptr;
        long bitsPerSample = 0;
        long samplesPerSec = 0;
        long length = 0;
        long user = 0;
        bool result = false;
    };
    void RunOpenRequest();
    void RunCloseRequest();
    // Opens with the request's values; m_mutex held on entry and on return.
    bool Open(std::unique_lock<std::mutex>& lock, const OpenRequest& request);

private:
    QAudioFormat m_format;
    std::unique_ptr<PcmInput> m_input; // owner thread
    QMyIODevice m_sink;                // owner thread
    PcmInputFactory m_factory;         // owner thread
    mutable std::mutex m_mutex;        // guards m_open and m_request
    bool m_open = false;
    OpenRequest m_request;
    // One caller's request at a time: a second caller waits until the first has its answer.
    std::mutex m_callerMutex;
};
