/*
 * Keeps the records of record queries and of playbacks by file and by time in four maps keyed by
 * request number, behind one lazily created instance. Conditions and results share the query lock,
 * and file plays and time plays each have their own, so every method takes only the lock of the
 * table it touches. Put stores a copy over any record of that number, Get and Find copy a record
 * out under the lock, Set changes one field of a stored record, and Remove erases it.
 */
#include "CPlaybackStore.h"

#include <QMutexLocker>

namespace {
CPlaybackStore* g_playbackStore = nullptr;

// map::erase returns how many elements went, so a number that was never stored, or was already
// removed, gives 0 here, which becomes -1.
template <typename Map> int EraseKey(Map& map, int key)
{
    return map.erase(key) ? 0 : -1;
}
} // namespace

CPlaybackStore* CPlaybackStore::GetInstance()
{
    // The creation itself takes no lock; every later call hands out the same object.
    if (!g_playbackStore)
        g_playbackStore = new CPlaybackStore;
    return g_playbackStore;
}

void CPlaybackStore::DestroyInstance()
{
    // Deleting null does nothing, so a second call is harmless; resetting the pointer lets a later
    // GetInstance build a fresh, empty store.
    delete g_playbackStore;
    g_playbackStore = nullptr;
}

int CPlaybackStore::PutQueryCondition(int queryNo, const VG_Record_Query_Info* condition)
{
    if (!condition)
        return -1;
    QMutexLocker lock(&m_queryLock);
    m_conditions[queryNo] = *condition;
    return 0;
}

int CPlaybackStore::GetQueryCondition(int queryNo, VG_Record_Query_Info* out) const
{
    QMutexLocker lock(&m_queryLock);
    const auto it = m_conditions.find(queryNo);
    if (it == m_conditions.end())
        return -1;
    // With a null out the call still answers whether the number is stored.
    if (out)
        *out = it->second;
    return 0;
}

int CPlaybackStore::SetQueryStartIndex(int queryNo, int value)
{
    QMutexLocker lock(&m_queryLock);
    const auto it = m_conditions.find(queryNo);
    if (it == m_conditions.end())
        return -1;
    // The value becomes the begin time, converted to unsigned 32 bits; the rest of the condition
    // stays as stored.
    it->second.tBegin = uint32_t(value);
    return 0;
}

int CPlaybackStore::RemoveQueryCondition(int queryNo)
{
    QMutexLocker lock(&m_queryLock);
    // Unlike the result removal, this returns 0 also for a number that was never stored.
    m_conditions.erase(queryNo);
    return 0;
}

int CPlaybackStore::PutQueryResult(int queryNo, const VG_Record_Result_Info& result)
{
    QMutexLocker lock(&m_queryLock);
    m_results[queryNo] = result;
    return 0;
}

int CPlaybackStore::GetQueryResult(int queryNo, VG_Record_Result_Info* out) const
{
    QMutexLocker lock(&m_queryLock);
    const auto it = m_results.find(queryNo);
    if (it == m_results.end())
        return -1;
    if (out)
        *out = it->second;
    return 0;
}

int CPlaybackStore::RemoveQueryResult(int queryNo)
{
    QMutexLocker lock(&m_queryLock);
    return EraseKey(m_results, queryNo);
}

int CPlaybackStore::MergeQueryResult(int queryNo, const VG_Record_File_Info* entries, int count)
{
    // A null list or a negative count appends nothing, but the number's result is still created,
    // empty, when it is missing.
    if (!entries || count < 0)
        count = 0;
    QMutexLocker lock(&m_queryLock);
    VG_Record_Result_Info& result = m_results[queryNo];
    result.files.insert(result.files.end(), entries, entries + count);
    // Recounted from the list, so with 3 stored entries and 2 merged, nTotal becomes 5 and nAdded
    // 2.
    result.nTotal = int(result.files.size());
    result.nAdded = count;
    return 0;
}

bool CPlaybackStore::FindQueryResultFor(int deviceId, int channel, VG_Record_Result_Info* out) const
{
    QMutexLocker lock(&m_queryLock);
    // The map runs in ascending query number, so the lowest-numbered match wins. Only each
    // result's first entry is compared, and results with a total of 0 or less, or with no entries,
    // are skipped.
    for (const auto& [queryNo, result] : m_results) {
        if (result.nTotal <= 0 || result.files.empty())
            continue;
        const VG_Record_File_Info& first = result.files.front();
        if (first.nDeviceId == deviceId && first.byChannel == channel) {
            if (out)
                *out = result;
            return true;
        }
    }
    return false;
}

int CPlaybackStore::PutFilePlayInfo(int playNo, const Series_Play_Info_t* info)
{
    if (!info)
        return -1;
    QMutexLocker lock(&m_fileLock);
    m_filePlays[playNo] = *info;
    return 0;
}

bool CPlaybackStore::FindFilePlayInfo(int playNo, Series_Play_Info_t* out) const
{
    QMutexLocker lock(&m_fileLock);
    const auto it = m_filePlays.find(playNo);
    if (it == m_filePlays.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

int CPlaybackStore::SetFilePlayPort(int playNo, int decodeType)
{
    QMutexLocker lock(&m_fileLock);
    const auto it = m_filePlays.find(playNo);
    if (it == m_filePlays.end())
        return -1;
    it->second.nDecodeType = decodeType;
    return 0;
}

int CPlaybackStore::SetFilePlayIndex(int playNo, int fileIndex)
{
    QMutexLocker lock(&m_fileLock);
    const auto it = m_filePlays.find(playNo);
    if (it == m_filePlays.end())
        return -1;
    it->second.nFileIndex = fileIndex;
    return 0;
}

int CPlaybackStore::RemoveFilePlayInfo(int playNo)
{
    QMutexLocker lock(&m_fileLock);
    return EraseKey(m_filePlays, playNo);
}

int CPlaybackStore::PutTimePlayInfo(int playNo, const Time_Play_Info_t* info)
{
    if (!info)
        return -1;
    QMutexLocker lock(&m_timeLock);
    m_timePlays[playNo] = *info;
    return 0;
}

bool CPlaybackStore::FindTimePlayInfo(int playNo, Time_Play_Info_t* out) const
{
    QMutexLocker lock(&m_timeLock);
    const auto it = m_timePlays.find(playNo);
    if (it == m_timePlays.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

int CPlaybackStore::SetTimePlayFrom(int playNo, uint32_t playFrom)
{
    QMutexLocker lock(&m_timeLock);
    const auto it = m_timePlays.find(playNo);
    if (it == m_timePlays.end())
        return -1;
    it->second.tPlayFrom = playFrom;
    return 0;
}

int CPlaybackStore::RemoveTimePlayInfo(int playNo)
{
    QMutexLocker lock(&m_timeLock);
    return EraseKey(m_timePlays, playNo);
}
