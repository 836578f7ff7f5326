#include "CAudioCollection.h"

#include <QThread>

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
    connect(this, &CAudioCollection::sig_OpenAudioRecord, this, &CAudioCollection::slot_OpenAudioRecord,
            Qt::BlockingQueuedConnection);
    connect(this, &CAudioCollection::sig_CloseAudioRecord, this, &CAudioCollection::slot_CloseAudioRecord,
            Qt::BlockingQueuedConnection);
}

CAudioCollection::~CAudioCollection()
{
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
    // The flag is written and read under m_mutex: Qt's hand-over to the owner synchronises out of
    // ThreadSanitizer's sight.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ret = false;
    }
    emit sig_OpenAudioRecord(pCallBack, nBitsPerSample, nSamplesPerSec, nLength, nReserved, nUser, &ret);
    std::lock_guard<std::mutex> lock(m_mutex);
    return ret;
}

void CAudioCollection::CloseAudioRecord(bool* ret)
{
    if (QThread::currentThread() == thread())
        slot_CloseAudioRecord(ret);
    else
        emit sig_CloseAudioRecord(ret);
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
    if (ret)
        *ret = false;
    const bool bitsOk = nBitsPerSample == 8 || nBitsPerSample == 16;
    if (m_open || !pCallBack || !bitsOk || nSamplesPerSec < 4000 || nSamplesPerSec > 48000 || nLength <= 0 ||
        nLength > kMaxBlockBytes || nLength % (nBitsPerSample / 8) != 0)
        return;
    lock.unlock();

    m_format = QAudioFormat();
    m_format.setSampleRate(static_cast<int>(nSamplesPerSec));
    m_format.setChannelCount(1);
    m_format.setSampleFormat(nBitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (!m_sink.isOpen())
        m_sink.open(QIODevice::ReadWrite | QIODevice::Truncate);
    m_sink.SetCallback(reinterpret_cast<PlayApi_AudioCaptureCallback>(pCallBack),
                       reinterpret_cast<void*>(nUser), static_cast<int>(nLength));
    m_input = m_factory ? m_factory() : MakeDefaultPcmInput();
    const bool started = m_input && m_input->Start(&m_sink, m_format);
    if (!started) {
        m_input.reset();
        m_sink.SetCallback(nullptr, nullptr);
        m_sink.close();
    }
    lock.lock();
    m_open = started;
    if (ret)
        *ret = started;
}

void CAudioCollection::slot_CloseAudioRecord(bool* /*ret*/)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open)
            return;
        m_open = false;
    }
    m_sink.SetCallback(nullptr, nullptr);
    if (m_input)
        m_input->Stop();
    m_input.reset();
    m_sink.close();
}
