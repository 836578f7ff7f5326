/*
 * Turns a record query into paged requests to the device module and gathers the kept files into
 * one answer array. Start stores the query under m_mutex and starts the thread; Run copies it back
 * under the same mutex, runs RunRecordQuery with m_stop as its stop flag, calls the callback, then
 * clears m_busy so that the next Start may go on.
 */
#include "RecordQuery.h"

#include "ModuleRecords.h"
#include "TimeConvert.h"

#include <algorithm>

namespace quensdk {

int RunRecordQuery(const VG_Record_Query_Info& query, const RecordPageSource& pages,
                   std::vector<VG_Record_File_Info>* entries, const std::atomic<bool>* stop)
{
    const int max = std::clamp(query.nMaxEntries, 0, kMaxQueryEntries);
    entries->assign(size_t(max), VG_Record_File_Info{});
    std::vector<LW_RECORD_FILE> page(kRecordPageFiles);
    LW_RECORD_COND cond =
        MakeCondition(query.nChannel, query.nRecordType, query.nExtraWord, query.tBegin, query.tEnd);
    uint32_t pageStart = query.tBegin;
    // Stays -1 until a page request succeeds, so a failing first request gives -1, while a later
    // failure keeps the entries already gathered.
    int written = -1;
    while (written < max) {
        if (stop && *stop)
            break;
        int count = 0;
        if (pages(query.nLoginHandle, cond, page.data(), &count) <= 0)
            break;
        written = std::max(written, 0);
        count = std::clamp(count, 0, kRecordPageFiles);
        uint32_t lastEnd = 0;
        for (int i = 0; i < count && written < max; ++i) {
            uint32_t end = 0;
            // Entries are built in place at index written, so a file that is not kept leaves its
            // slot for the next file to overwrite.
            if (EntryFromModuleFile(page[size_t(i)], query, &(*entries)[size_t(written)], &end))
                ++written;
            if (end != 0)
                lastEnd = end;
        }
        // Only a full page asks for more, from one second after the last file's end; a device whose
        // answers do not move the start on would otherwise be asked the same page for ever.
        if (count < kRecordPageFiles || lastEnd > query.tEnd || lastEnd == UINT32_MAX)
            break;
        // Example: a full page whose last file ends at 1000 asks for the next page from 1001; a
        // start at or before the previous one ends the query.
        const uint32_t next = lastEnd + 1;
        if (next <= pageStart)
            break;
        pageStart = next;
        int f[6];
        TimeToFields(f, next);
        cond.start = LW_TIME{f[0], f[1], f[2], f[3], f[4], f[5]};
    }
    // Drops the unused preallocated slots; -1 leaves the vector empty.
    entries->resize(size_t(std::max(written, 0)));
    return written;
}

RecordQueryWorker::RecordQueryWorker(RecordPageSource pages) : m_pages(std::move(pages)) {}

RecordQueryWorker::~RecordQueryWorker()
{
    m_stop = true;
    // The wait also covers the callback, which still runs with the entries found before the stop.
    m_thread.wait();
}

int RecordQueryWorker::Start(const VG_Record_Query_Info& query, QUENDA_RecordQueryCallback callback,
                             void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_busy)
        return -1;
    // The previous query has called back and freed its answer; its thread is at most returning.
    m_thread.wait();
    m_busy = true;
    m_query = query;
    m_callback = callback;
    m_user = user;
    m_thread.SetCallback(&RecordQueryWorker::ThreadMain, this);
    m_thread.start();
    return 0;
}

int RecordQueryWorker::ThreadMain(void* self)
{
    static_cast<RecordQueryWorker*>(self)->Run();
    return 0;
}

void RecordQueryWorker::Run()
{
    VG_Record_Query_Info query;
    QUENDA_RecordQueryCallback callback;
    void* user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        query = m_query;
        callback = m_callback;
        user = m_user;
    }
    if (callback) {
        std::vector<VG_Record_File_Info> entries;
        const int count = RunRecordQuery(query, m_pages, &entries, &m_stop);
        // entries is freed when Run returns, so the callback must copy whatever it keeps.
        callback(entries.data(), count, user);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared only after the callback returns, so a Start called from inside the callback gets -1.
    m_busy = false;
}

} // namespace quensdk
