#pragma once
// The record query: pages through the device's answers (64 files a page), keeps the files the query
// asks for as answer entries, and hands the whole answer to the program's callback at once, on a worker
// thread of its own that runs one query at a time.

#include "Linkwright.h"
#include "QuenSDK.h"

#include "CMyThread.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace quensdk {

constexpr int kRecordPageFiles = 64;       // the device module's page size
constexpr int kRecordPageTimeoutMs = 5000; // the longest wait for one page
constexpr int kMaxQueryEntries = 65536;    // bounds the answer array a query may ask for (36 MB)

// Asks the device of a login for one page: fills files (room for kRecordPageFiles) and *count; returns
// the module's result (> 0 answered).
using RecordPageSource =
    std::function<int(int loginHandle, const LW_RECORD_COND& cond, LW_RECORD_FILE* files, int* count)>;

// Runs one query to its end. Returns the number of entries in *entries: -1 when the first page request
// failed, else the entries kept (at most the query's maximum). stop, when set, ends it between pages
// with what it has.
int RunRecordQuery(const VG_Record_Query_Info& query, const RecordPageSource& pages,
                   std::vector<VG_Record_File_Info>* entries, const std::atomic<bool>* stop = nullptr);

// The query thread. Start is called by the program's threads, the callback runs on the worker thread;
// the destructor stops a running query between two pages and waits for it.
class RecordQueryWorker {
public:
    explicit RecordQueryWorker(RecordPageSource pages);
    ~RecordQueryWorker();
    RecordQueryWorker(const RecordQueryWorker&) = delete;
    RecordQueryWorker& operator=(const RecordQueryWorker&) = delete;

    // 0 started; -1 at once while a query still runs (from its start until its callback has returned,
    // whichever thread asks), and for a null query. It never waits: a caller told of an answer on another
    // thread may meet the moment between the answer and the callback's return, and asks again (the
    // program's playback module does). The check and the start are one step, so two callers never both
    // start.
    int Start(const VG_Record_Query_Info& query, QUENDA_RecordQueryCallback callback, void* user);

private:
    static int ThreadMain(void* self);
    void Run();

    RecordPageSource m_pages;
    CMyThread m_thread;
    std::atomic<bool> m_stop{false};

    std::mutex m_mutex;
    bool m_busy = false;                             // guarded by m_mutex
    VG_Record_Query_Info m_query{};                  // guarded by m_mutex; the plug-in's copy of the query
    QUENDA_RecordQueryCallback m_callback = nullptr; // guarded by m_mutex
    void* m_user = nullptr;                          // guarded by m_mutex
};

} // namespace quensdk
