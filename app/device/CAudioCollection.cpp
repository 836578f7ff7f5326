/*
 * Records mono microphone audio through Qt Multimedia and passes it to a C callback in fixed-size
 * blocks, behind a single process-wide capture object. Open and close requests from any thread end
 * up running on the object's own thread. Calls from another thread first take m_callerMutex, which
 * lets one caller through at a time. They then store the request in m_request under m_mutex and
 * emit a blocking queued signal. Once the signal returns, they read the result back under m_mutex.
 * Open checks the format, builds a QAudioFormat, arms the QMyIODevice sink with the callback and
 * starts a PcmInput that writes into the sink; Close disarms and tears these down.
 */
#include "CAudioCollection.h"

#include <QThread>

// The user value is stored as a long and turned back into a void* for the callback, so a long must
// be as wide as a pointer.
static_assert(sizeof(long) == sizeof(void*), "user values travel as long");

namespace {
CAudioCollection* g_instance = nullptr;
} // namespace

CAudioCollection* CAudioCollection::GetInstance()
{
    if (!g_instance)
        g_instance = new CAudioCollection;
    return g_instance;
}

void CAudioCollection::ReleaseInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

CAudioCollection::CAudioCollection()
{
    // A blocking queued emit from another thread returns only after the slot has run on the owner
    // thread. Emitting it from the owner thread would deadlock, which is why the public calls
    // check the current thread first.
    connect(this, &CAudioCollection::sig_OpenAudioRecord, this, &CAudioCollection::RunOpenRequest,
            Qt::BlockingQueuedConnection);
    connect(this, &CAudioCollection::sig_CloseAudioRecord, this, &CAudioCollection::RunCloseRequest,
            Qt::BlockingQueuedConnection);
}

CAudioCollection::~CAudioCollection()
{
    // Calls the slot directly, not the cross-thread path, so destruction never waits on a signal.
    slot_CloseAudioRecord(nullptr);
}

bool CAudioCollection::OpenAudioRecord(void* pCallBack, long nBitsPerSample, long nSamplesPerSec,
                                       long nLength, long nReserved, long nUser)
{
    bool ret = false;
    if (QThread::currentThread() == thread()) {
        slot_OpenAudioRecord(pCallBack, nBitsPerSample, nSamplesPerSec, nLength, nReserved, nUser, &ret);
        return ret;
    }
    // Without this lock a second caller could overwrite m_request before the first has read its
    // result.
    std::lock_guard<std::mutex> caller(m_callerMutex);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The result starts as false, so the caller reads false unless Open sets it; nReserved is
        // not carried.
        m_request = OpenRequest{pCallBack, nBitsPerSample, nSamplesPerSec, nLength, nUser, false};
    }
    emit sig_OpenAudioRecord();
    // RunOpenRequest wrote the result under m_mutex on the owner thread, so it is read under the
    // same lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_request.result;
}

void CAudioCollection::CloseAudioRecord(bool* ret)
{
    if (QThread::currentThread() == thread()) {
        slot_CloseAudioRecord(ret);
        return;
    }
    std::lock_guard<std::mutex> caller(m_callerMutex);
    emit sig_CloseAudioRecord();
    std::lock_guard<std::mutex> lock(m_mutex); // the slot's work happened before this
}

bool CAudioCollection::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

void CAudioCollection::SetInputFactory(PcmInputFactory factory)
{
    m_factory = std::move(factory);
}

void CAudioCollection::slot_ReadBuffer() {}

void CAudioCollection::slot_OpenAudioRecord(void* pCallBack, long nBitsPerSample, long nSamplesPerSec,
                                            long nLength, long /*nReserved*/, long nUser, bool* ret)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool started = Open(lock, OpenRequest{pCallBack, nBitsPerSample, nSamplesPerSec, nLength, nUser});
    if (ret)
        *ret = started;
}

void CAudioCollection::RunOpenRequest()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The request is copied because Open releases m_mutex while it works.
    const OpenRequest request = m_request;
    m_request.result = Open(lock, request);
}

void CAudioCollection::RunCloseRequest()
{
    slot_CloseAudioRecord(nullptr);
}

bool CAudioCollection::Open(std::unique_lock<std::mutex>& lock, const OpenRequest& request)
{
    const long bits = request.bitsPerSample;
    const bool bitsOk = bits == 8 || bits == 16;
    // Rejects the request while m_open is still set. Example: 16 bits gives 2 bytes per sample, so
    // a length of 1000 passes and 1001 fails. At 8 bits every length from 1 to kMaxBlockBytes
    // passes.
    if (m_open || !request.callback || !bitsOk || request.samplesPerSec < 4000 ||
        request.samplesPerSec > 48000 || request.length <= 0 || request.length > kMaxBlockBytes ||
        request.length % (bits / 8) != 0)
        return false;
    // The device setup runs without the lock, so IsOpen callers are not held up. m_open stays
    // false until the lock is taken again.
    lock.unlock();

    m_format = QAudioFormat();
    m_format.setSampleRate(static_cast<int>(request.samplesPerSec));
    m_format.setChannelCount(1);
    m_format.setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (!m_sink.isOpen())
        m_sink.open(QIODevice::ReadWrite | QIODevice::Truncate);
    m_sink.SetCallback(reinterpret_cast<PlayApi_AudioCaptureCallback>(request.callback),
                       reinterpret_cast<void*>(request.user), static_cast<int>(request.length));
    m_input = m_factory ? m_factory() : MakeDefaultPcmInput();
    const bool started = m_input && m_input->Start(&m_sink, m_format);
    // On failure the callback and sink are undone, so the next open starts from a closed sink.
    if (!started) {
        m_input.reset();
        m_sink.SetCallback(nullptr, nullptr);
        m_sink.close();
    }
    lock.lock();
    m_open = started;
    return started;
}

void CAudioCollection::slot_CloseAudioRecord(bool* /*ret*/)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open)
            return;
        // The flag is cleared before teardown, so a second close returns at once. Teardown then
        // runs without the lock.
        m_open = false;
    }
    m_sink.SetCallback(nullptr, nullptr);
    if (m_input)
        m_input->Stop();
    m_input.reset();
    m_sink.close();
}
