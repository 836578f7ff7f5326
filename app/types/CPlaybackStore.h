#pragma once
// The records of record queries, playbacks and downloads between a request and its answer, keyed by
// a request number drawn from the application context's counter (a query number for record queries,
// a play number for playbacks and downloads): the caller stores the record, then posts a logic
// message that carries only the number. A play number is in at most one of the two play tables.
//
// Threads: GetInstance creates the store on its first call (GUI thread, at start-up, before any
// request reaches the playback module); DestroyInstance is for tests. Every operation takes the lock
// of its table for its whole duration; the three locks are never held together. Lookups copy records
// out, so no caller ever holds a pointer into a table that another thread may change.
//
// Results: the store owns the entries of every stored result; storing a result over an existing one
// replaces (and frees) the old entries; a copy taken out is the caller's own.
#include <QMetaType>
#include <QMutex>
#include <atomic>
#include <map>
#include <vector>

#include "PlayRecords.h"

class CPlaybackStore {
public:
    static CPlaybackStore* GetInstance();
    static void DestroyInstance();

    // The stream selection of the record-query pane (0 main stream recordings, 1 sub stream), written
    // by the GUI thread, read by the playback session with every playback by time.
    int GetStreamSelection() const { return m_streamSelection.load(); }
    void SetStreamSelection(int selection) { m_streamSelection.store(selection); }

    // Query conditions (guarded by the query lock). 0 success, -1 unknown number (Put and Remove: 0).
    int PutQueryCondition(int queryNo, const VG_Record_Query_Info* condition);
    int GetQueryCondition(int queryNo, VG_Record_Query_Info* out) const;
    // Moves the stored condition's begin time on, so that the next query asks for the entries after it.
    int SetQueryStartIndex(int queryNo, int value);
    int RemoveQueryCondition(int queryNo);

    // Query results (guarded by the query lock).
    int PutQueryResult(int queryNo, const VG_Record_Result_Info& result);
    int GetQueryResult(int queryNo, VG_Record_Result_Info* out) const;
    int RemoveQueryResult(int queryNo);
    // Appends entries to the stored result of the number (creating it), under one lock: total grows by
    // the count, added becomes the count. Always 0.
    int MergeQueryResult(int queryNo, const VG_Record_File_Info* entries, int count);
    // True when a stored result with entries has a first entry of this device and channel; the first
    // such result is copied to out (when given).
    bool HasQueryResultFor(int deviceId, int channel) const
    {
        return FindQueryResultFor(deviceId, channel, nullptr);
    }
    bool FindQueryResultFor(int deviceId, int channel, VG_Record_Result_Info* out) const;

    // Play records (file table and time table, each with its own lock). Find copies the record out
    // (true when found).
    int PutFilePlayInfo(int playNo, const Series_Play_Info_t* info);
    bool FindFilePlayInfo(int playNo, Series_Play_Info_t* out) const;
    // Field updates of a stored record, under the lock: the decoder type of a local file, and the file
    // of the list being played.
    int SetFilePlayPort(int playNo, int decodeType);
    int SetFilePlayIndex(int playNo, int fileIndex);
    int RemoveFilePlayInfo(int playNo);

    int PutTimePlayInfo(int playNo, const Time_Play_Info_t* info);
    bool FindTimePlayInfo(int playNo, Time_Play_Info_t* out) const;
    // Where a stored play by time starts when it is (re)started.
    int SetTimePlayFrom(int playNo, uint32_t playFrom);
    int RemoveTimePlayInfo(int playNo);

private:
    std::atomic<int> m_streamSelection{0};

    mutable QMutex m_queryLock; // guards m_conditions and m_results
    std::map<int, VG_Record_Query_Info> m_conditions;
    std::map<int, VG_Record_Result_Info> m_results;

    mutable QMutex m_fileLock; // guards m_filePlays
    std::map<int, Series_Play_Info_t> m_filePlays;

    mutable QMutex m_timeLock; // guards m_timePlays
    std::map<int, Time_Play_Info_t> m_timePlays;
};
