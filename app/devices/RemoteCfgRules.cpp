/*
 * Fills command 0's login record from a device and keeps the table of awaited configuration
 * requests; for one request BeginPost, Posted, Answer and Take are called in that order, each
 * under the one mutex.
 */
#include "RemoteCfgRules.h"

#include <QtEndian>
#include <cstring>

#include "DeviceRecords.h"

namespace {
void PutWord(unsigned char* out, size_t at, int value)
{
    qToLittleEndian<qint32>(value, out + at);
}
} // namespace

void WriteLoginRecord(const DEVICE_INFO& device, unsigned char* out)
{
    // Zeroing the whole record first leaves every word and byte not written below at zero.
    std::memset(out, 0, kLoginRecordBytes);
    PutWord(out, 0, device.nTotalChannel);
    PutWord(out, 4, device.nAlarmInChannel);
    PutWord(out, 8, device.nAlarmOutChannel);
    PutWord(out, 12, device.nVideoChannel);
    PutWord(out, 16, device.nDigitChannel);
    PutWord(out, 28, device.devcType);
    out[32] = device.bLoginFlag;
    PutWord(out, 36, device.nLoginFlag);
}

void RemoteCfgRequests::BeginPost()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_posting = true;
    m_early.clear();
}

void RemoteCfgRequests::Posted(int seq)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_posting = false;
    // An answer that arrived while the post was running goes straight to the results, so Take
    // finds it; a failed post (seq <= 0) only ends the posting state and drops any early answers.
    if (seq > 0) {
        const auto early = m_early.find(seq);
        if (early != m_early.end())
            m_results[seq] = early->second;
        else
            m_awaited.insert(seq);
    }
    m_early.clear();
}

bool RemoteCfgRequests::Answer(int seq, int result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_awaited.erase(seq)) {
        m_results[seq] = result;
        return true;
    }
    if (m_posting) {
        m_early[seq] = result;
        return true;
    }
    return false;
}

bool RemoteCfgRequests::Take(int seq, int* result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_results.find(seq);
    if (it == m_results.end())
        return false;
    *result = it->second;
    m_results.erase(it);
    return true;
}

void RemoteCfgRequests::Forget(int seq)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_awaited.erase(seq);
    m_results.erase(seq);
}
