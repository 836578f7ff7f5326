#pragma once
// The playback module (module 3 of the bus): record queries of a device (402), and the playbacks and
// downloads of device channels (403 start, 404 stop, 405 pause, 406 seek, 407 speed), one session per
// device channel. The records of the requests are in CPlaybackStore under the number in param[0];
// param[1] is the PlayMode (0 play by file, 1 play by time, 2 download by file, 3 download by time).
//
// Answers: 402 is answered when the plug-in's query answer arrives (0, with its entries merged into the
// store's result of the query number; -1 for a failed query), or at once with -1 (no condition, device
// unknown or not logged in, no plug-in, a plug-in without the query function). A plug-in runs one query
// at a time and refuses another (-1) while one runs, up to its callback's return: the search of several
// channels asks each next channel as soon as the last one is answered, so a refused query waits in a
// line of its plug-in's queries (which start in the order they were asked) and is asked again every
// kQueryRetryMs, while the module serves its other requests; it is answered -1 only when the plug-in
// still refuses it kQueryRetryBoundMs after its turn came (it became the first of its line), so a query
// behind others that each take the plug-in for seconds still gets its full wait. The answer to 402 carries
// its result in param[0] too. 403: 0 started, -7 device unknown, -3 the device is not online (no login, its
// link reported lost, or lost while the start was made), -10 the device channel already plays or downloads,
// -1 the start failed. 404, 406, 407: 0 / -1 (no record or no session). 405: 0 toggled, 1 the toggle
// failed, -1 no record or no session.
//
// Notification 101 (from the login module, param[6] device, param[7] its lost login handle): every run of
// that login reports its failure at once (event 7 in notification 9), so the GUI stops it and says so
// instead of waiting for a stall.
//
// Notifications to the GUI: 9 for every session event (param[0] event, param[1] mode, param[6] play
// number, param[7] value); 7 / 8 when the stall check finds a playback's data stopped / back (param[6]
// device, param[7] channel, param[8] 1). A download's data are its position reports, so a running
// download is never reported stalled.
//
// Threads:
// - The module thread runs the request handlers; only it creates and deletes sessions, and only it
//   keeps m_queryLines.
// - The stall thread checks every session every kStallPassMs under m_sessionsMutex.
// - The plug-in's query thread delivers query answers (uses the store and the saved contexts only); an
//   answer that arrives after the module was destroyed is dropped.
// - Sessions' threads call OnPlaybackEvent, which only sends a message.
// m_sessionsMutex guards the map only; the module thread uses a session after releasing it.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "CProcessBase.h"
#include "LogicEnvironment.h"
#include "PlaybackSession.h"

class CPlayBackMdl : public CProcessBase, public IPlaybackListener {
public:
    static constexpr int kStallPassMs = 5000;
    // A query refused because the plug-in's query runs is asked again this often: the refusal of a
    // query that is calling back lasts until its callback returns (micro- to milliseconds).
    static constexpr int kQueryRetryMs = 20;
    // and at most this long: twice the plug-in's wait for one page of a device's answer, so a query
    // still running on a slow device ends within it.
    static constexpr int kQueryRetryBoundMs = 10000;

    CPlayBackMdl(CProcessBase* router, const LogicEnvironment& environment);
    // Stops the stall thread and the module thread, then stops and deletes every session.
    ~CPlayBackMdl() override;

    int OnRequest(const Inner_Msg_Ex_t& env) override;
    int OnNotify(const Inner_Msg_Ex_t& env) override;
    int OnPlaybackEvent(int event, PlaybackSession* session, int value) override;

    // One pass of the stall check over all sessions (the stall thread's work; tests call it).
    void CheckStalls();
    // How many sessions the table holds (tests).
    int SessionCount();

private:
    struct QueryContext {
        CPlayBackMdl* module;
        int key;
    };
    static void OnQueryAnswer(VG_Record_File_Info* files, int count, void* user);
    void QueryAnswered(int key, const VG_Record_File_Info* files, int count);

    int OnQueryRecord(const Inner_Msg_Ex_t& env);
    // The condition of a query request with the device's login handle, the plug-in and its SDK family;
    // false when the query cannot be asked (no condition, device unknown or not logged in, no plug-in or
    // one without the query function).
    bool PrepareQuery(const Inner_Msg_Ex_t& env, VG_Record_Query_Info* condition, NetSdkApi** api,
                      int* family);
    // Asks the plug-in to start the query; false when it refused (the callback then never comes).
    bool AskPlugin(const Inner_Msg_Ex_t& env, VG_Record_Query_Info* condition, NetSdkApi* api);
    // Asks again for the first query waiting in the family's line. It leaves the line when it started
    // (0), when it can no longer be asked or its plug-in refused it past its bound (-1, the request's
    // answer); then the next one's ask is due. While it waits on, 0.
    int AskFirstInLine(int family);
    struct WaitingQuery;
    // The query's turn has come (it is first in its line): its bound starts now and its next ask is due.
    void TakeTurn(WaitingQuery* first);
    int OnOpen(const Inner_Msg_Ex_t& env);
    int OnClose(const Inner_Msg_Ex_t& env);
    int OnPause(const Inner_Msg_Ex_t& env);
    int OnSeek(const Inner_Msg_Ex_t& env);
    int OnSpeed(const Inner_Msg_Ex_t& env);
    // A request's record (copied from the store) and the session of its device channel.
    struct SessionTarget {
        Series_Play_Info_t file;
        Time_Play_Info_t time;
        int64_t key = 0;
        PlaybackSession* session = nullptr;
    };
    // Finds the record of the request's play number (the file table for file modes, else the time
    // table) and the session of its device channel; false when either is missing.
    bool FindSession(const Inner_Msg_Ex_t& env, bool fileTable, SessionTarget* out);
    void StallLoop();

    SdkRegistry* m_registry;
    DecodeChannelPool* m_pool;

    // The query requests waiting for their plug-in, one line per SDK family, in the order they were
    // asked; only the first of a line is asked again, every kQueryRetryMs, until its bound. Module
    // thread only.
    struct WaitingQuery {
        Inner_Msg_Ex_t env;
        std::chrono::steady_clock::time_point until; // asked again up to here; set when its turn comes
    };
    std::map<int, std::deque<WaitingQuery>> m_queryLines;

    std::mutex m_sessionsMutex; // guards m_sessions (the map, not the sessions)
    std::map<int64_t, std::unique_ptr<PlaybackSession>> m_sessions;

    std::mutex m_stallMutex; // guards m_stallStop
    std::condition_variable m_stallCv;
    bool m_stallStop = false;
    std::thread m_stallThread;
};
