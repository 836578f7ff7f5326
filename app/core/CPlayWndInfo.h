#pragma once
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <mutex>

// The state of one video window (live, playback, alarm, single or e-map): what it shows and how.
// The records live in the tables of CAppContext for the whole run.
//
// Threads: the GUI thread and the main window's message-pump thread both read and write records.
// All records share one recursive lock, CPlayWndInfo::StateMutex() (also CAppContext::LockWndStates()):
// hold it while you read or change fields; the member functions below take it themselves.
class CPlayWndInfo {
public:
    static constexpr int kSecondsPerDay = 86400;
    static constexpr int kTimeBarBytes = kSecondsPerDay * 4; // one 32-bit colour per second

    explicit CPlayWndInfo(int wndNo, int page = 0);
    ~CPlayWndInfo();
    CPlayWndInfo(const CPlayWndInfo&) = delete;
    CPlayWndInfo& operator=(const CPlayWndInfo&) = delete;

    static std::recursive_mutex& StateMutex();

    void SetWindow(QWidget* widget, WId handle);
    // Back to idle: every play field to its reset value, colour map freed, title emptied. Keeps
    // pWnd, nWndNo, hWnd, nPlayMode and nPage.
    void Reset();
    // Copies the play state of another record, the open option with the stream (not the pane, numbers,
    // handle, page, play mode, seek time, sound, mouse mode, wait flag, links or colour map).
    void CopyFrom(const CPlayWndInfo& other);
    bool IsSameStream(const CPlayWndInfo& other) const;
    bool IsChannel(int devId, int channel) const;
    // Keeps the playback time line's colour map of one day (kSecondsPerDay colours), allocating it
    // on first use.
    void KeepFrame(const uint32_t* colours);
    const uint32_t* TimeBarColors() const { return pTimeBarColors.get(); }

    // Fields, in the record's order ("kept" ones survive Reset).
    QWidget* pWnd = nullptr; // kept; the pane, not owned
    int nWndNo = 0;          // kept; number within its table
    WId hWnd = 0;            // kept; the pane's native window
    int nPlayStatus = 0;     // 0 nothing, 1 playing, 2 paused
    int nState = 0;          // 0 nothing, 1 live, 2 remote playback, 3 local file
    int nWndKind = 0;        // WndKind of the open request
    int nStreamType = 0;     // 1 main, 2 sub
    int nPlayMode = 0;       // kept; remote playback 0 by file, 1 by time
    uint8_t bReopen = 0;     // open again when the device comes back
    int lDevID = 0;
    int nChannel = 0;
    int nSpeed = 1024;    // 1/1024 of normal, 128..8192
    int bLocalSource = 0; // the played file comes from the local index
    int nFileSize = 0;
    // Live windows: the open option of the last open (CRealPlayHandle::OpenLiveView's last argument, the
    // follow flag that lets the stream switch with the split), sent again with every reopening and
    // saved in views as "NerverFocus".
    int bNeverFocus = 0;
    int nPlayID = 0;    // play number (a request number)
    int nBeginTime = 0; // seconds since 1970
    int nEndTime = 0;
    int nSeekTime = 0; // last seek request, 0 none
    uint8_t bByTime = 0;
    uint8_t bOpened = 0;
    uint8_t bLocalRecord = 0;
    uint8_t bSoundOn = 0;
    uint8_t bAnalog = 0;
    int nMouseMode = -1; // -1 nothing, 1 PTZ positioning, 2 digital zoom
    uint8_t bWaitAnswer = 0;
    int nAlarmStart = 0;             // alarm windows: when shown (seconds since 1970)
    int nAlarmStay = 0;              // alarm windows: how long it stays (seconds)
    CPlayWndInfo* pLinked = nullptr; // the other window of a linked playback pair, not owned
    uint8_t bLinkOwner = 0;
    std::unique_ptr<uint32_t[]> pTimeBarColors; // owned; null until KeepFrame
    QString strTitle;
    int nPage = 0; // kept; live page 0..3, 0 elsewhere
};
