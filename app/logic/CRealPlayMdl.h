#pragma once
// The live view module (module 1 of the bus): owns every live stream of the program, one LiveSession
// per device channel in the session table (key "devId:channel"). Requests 152-159 open nothing but
// close, stop, swap, record and switch; notifications 160-171 open windows, take snapshots and carry
// sound, colour, volume and rectangle settings. It answers with responses and the GUI notifications
// 3, 6, 7, 8, 12, 13, 14, 16 and 18, and keeps the data manager's CHANNEL_STATE of each channel.
//
// Threads:
//  - The module thread runs every handler; only it creates and removes sessions.
//  - The disk-check thread (started by the first successful 157, ended by a full disk without
//    Storage/isCover or at destruction) stops or reports recordings on a full volume and splits
//    long ones.
//  - The stall watcher (started at construction) asks every session for a data stall.
//  - The snapshot worker (started at construction) takes the snapshots opens asked for, once their
//    stream has a picture.
//  - The status worker (started by the first stream-status report) stops streams the plug-in
//    reported broken, one report per pass.
//  - Plug-in threads call StreamStatusCallback only; it touches the status queue alone.
// Locks: m_sessionMutex guards the table and every session in it, held by a handler from the lookup
// of its session to the last call on it and by the loops while they walk the table; the data
// manager's locks are taken inside it. m_statusMutex guards the status queue and the status thread's
// start; never held together with the session lock. m_threadMutex guards the disk-check thread's
// start. m_wakeMutex only pairs with m_wakeCv, which the destructor signals so the loops' bounded
// waits end at once.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CProcessBase.h"
#include "LogicEnvironment.h"
#include "QImageRender.h"

class CMyThread;
class LiveSession;

// What param[10] of 160 points to (0 = none): the drawing hook laid over a window's pictures. The
// caller keeps it alive while the window shows the channel.
struct LiveDrawBack {
    VideoDrawCallback callback = nullptr;
    void* user = nullptr;
};

class CRealPlayMdl : public CProcessBase {
public:
    // The plug-ins' message kind of stream-status reports.
    static constexpr int kStreamStatusMessage = 10;
    // Capture kind of a live snapshot; other kinds are alarm types.
    static constexpr int kCaptureLive = 14;
    // Recording stops (or notification 13 is sent) below this much free space.
    static constexpr uint32_t kMinimumFreeMiB = 2;

    CRealPlayMdl(CProcessBase* router, const LogicEnvironment& environment = LogicEnvironment());
    ~CRealPlayMdl() override;

    int OnRequest(const Inner_Msg_Ex_t& env) override;
    int OnNotify(const Inner_Msg_Ex_t& env) override;

    // A plug-in's stream-status report (message kind 10), on the plug-in's thread; user is the module.
    static int StreamStatusCallback(int streamHandle, int status, void* user);

    // The snapshot path of a device channel and the moment it names; empty path without a device
    // record or when the path does not fit the 256-byte text of notification 16. Creates the folder;
    // when it cannot, the path is empty and *folderError holds the system's error number.
    QString MakeCaptureFileName(int devId, int channel, int captureKind, time_t* captureTime,
                                int* folderError = nullptr);
    // True when the recording folder's volume has less than kMinimumFreeMiB free, or the query fails.
    bool IsDiskFull();

    static std::string SessionKey(int devId, int channel);
    // For tests: whether a session of the key exists and its decode port (-1 without one).
    bool HasSession(int devId, int channel);
    int SessionPort(int devId, int channel);
    int SessionHandle(int devId, int channel); // 0 without a session

private:
    LiveSession* FindSession(const std::string& key);      // session lock held
    LiveSession* FindSessionByHandle(int streamHandle);    // session lock held
    void AddSession(const std::string& key, LiveSession*); // session lock held
    void RemoveSession(const std::string& key);            // session lock held
    void DeleteAllSessions();

    int OnCloseView(const Inner_Msg_Ex_t& env);
    int OnStopChannel(const Inner_Msg_Ex_t& env);
    int OnCloseDevice(const Inner_Msg_Ex_t& env);
    int OnSwapWindows(const Inner_Msg_Ex_t& env);
    int OnStartRecord(const Inner_Msg_Ex_t& env);
    int OnStopRecord(const Inner_Msg_Ex_t& env);
    int OnSwitchStream(const Inner_Msg_Ex_t& env);
    void OnOpenView(const Inner_Msg_Ex_t& env);
    void OnCapture(const Inner_Msg_Ex_t& env);
    void OnSessionCall(const Inner_Msg_Ex_t& env); // 163-170
    void OnDeviceGone(const Inner_Msg_Ex_t& env);
    // Ends every streaming session of the device (its recording reported with the reason) and drops
    // it from the table; sessions that do not stream stay. Session lock held.
    void EndDeviceStreams(int devId, int recordStopReason, bool storeClosedState);

    // Takes a snapshot of the session (or none) and sends notification 16. The picture goes to path
    // when one is given (a snapshot the operator asked for, named by the page), else to the name
    // MakeCaptureFileName builds. Session lock held.
    // With reportFailure false a failed snapshot is not reported. True when the picture was written.
    // A picture or folder that could not be written (a full disk) is always reported, with the system's
    // error number in param[8] and the path tried in text1.
    // *reported: notification 16 was sent (the snapshot's outcome is told).
    bool Capture(LiveSession* session, int devId, int channel, int captureKind, int pictureFormat,
                 const QString& path = QString(), bool reportFailure = true, bool* reported = nullptr);
    // The snapshot worker's pass: takes each pending snapshot whose stream has a picture now; reports
    // a failure for one whose session or stream is gone or whose wait is over.
    void TakePendingCaptures();
    // Stops the recording and sends notification 12 with the reason. Session lock held.
    // Notes the session's new recording in the index, so that a later start finds it after a kill.
    static void NoteRecording(const LiveSession& session);
    void StopRecording(LiveSession* session, int reason);
    // After the session's recording stopped: its note in the index follows the file kept, and
    // notification 12 names that file (none when nothing was kept). Session lock held.
    void RecordingStopped(const LiveSession& session, int reason);
    void SendRecordStopped(int devId, int channel, int reason, int startTime, int stopTime,
                           const QString& file, const QString& folder);
    void SendGui(Inner_Msg_t msg);
    void StoreClosedState(const std::string& key);
    void StartDiskCheck();

    static int DiskCheckLoop(void* self);
    static int StallWatchLoop(void* self);
    static int StatusLoop(void* self);
    static int CaptureLoop(void* self);
    void StopAllRecordings();
    // Recordings the decoder ended by itself: a full disk the free-space check did not see (a quota,
    // another writer) ends the recording with reason 2, as a low disk does; a stream change (codec or
    // picture size) goes on in a new file; a failure ends the recording.
    void EndRecordingsTheDecoderEnded();
    void SplitRecordings();
    // Closes the session's file and records on into a new one; when the new one cannot start, the
    // recording is reported stopped. Session lock held.
    void SplitRecording(LiveSession* session);
    void ProcessStatus(int streamHandle, int status);
    // Waits up to ms or until stop is set; false when stop is set.
    bool WaitFor(int ms, const std::atomic<bool>& stop);

    const LogicEnvironment m_environment;

    std::mutex m_sessionMutex;
    std::map<std::string, LiveSession*> m_sessions; // owned

    std::mutex m_threadMutex; // guards starting m_diskThread
    std::unique_ptr<CMyThread> m_diskThread;
    std::atomic<bool> m_diskStop{false};
    std::unique_ptr<CMyThread> m_stallThread;
    std::atomic<bool> m_stallStop{false};

    struct StatusItem {
        int handle;
        int status;
        int unused;
    };
    std::mutex m_statusMutex;
    std::deque<StatusItem> m_statusQueue;
    std::unique_ptr<CMyThread> m_statusThread;
    std::atomic<bool> m_statusStop{false};

    // A snapshot an open asked for (160 with param[7] = 1): the decoder has no picture yet when the
    // stream has just started, so the snapshot worker takes it once there is one.
    struct PendingCapture {
        std::string key;
        int devId;
        int channel;
        int captureKind;
        int pictureFormat;
        int64_t deadlineMs; // on the steady clock
    };
    std::vector<PendingCapture> m_pendingCaptures; // guarded by m_sessionMutex
    std::unique_ptr<CMyThread> m_captureThread;
    std::atomic<bool> m_captureStop{false};

    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCv;
};
