#pragma once
// One device of the record plan on a thread of its own: its login through the device plug-in, the
// live streams of its planned channels, and the files they go to (through the FileLink). A device that
// is slow or unreachable therefore never holds up the others or the command port.
//
// While the plan is active the session logs in (again every retry interval after a failure), starts
// a main-stream live stream with sound for each planned channel and sends its frames, from the first
// video key frame on, to a file of the current window. A new window (next period, next piece of the
// pack interval) closes every file and opens the next; a file that reaches the size limit is closed
// at a key frame and the next one continues at once. When the device drops (the plug-in's connection
// notice, or no data for kStallMs) the files are closed, the login is undone and tried again: the
// recording goes on in new files once the device is back.
//
// Threads: the owner (PlanRecorder, main thread) creates the session, moves it to its thread and calls
// Apply, ConnectionLost and Shutdown only through QMetaObject::invokeMethod (queued; Shutdown blocking).
// The data callback runs on the plug-in's receive threads and touches only its Channel, under the
// channel's lock. The session keeps the NetSdkApi and the FileLink, which outlive it.
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FileLink.h"
#include "QuenSDK.h"

class NetSdkApi;
class QTimer;

class DeviceSession : public QObject {
public:
    // What the session needs of the device's record in data.xml.
    struct Target {
        int devId = 0;
        int fac = 0;
        QByteArray name; // the stored name, for the file names
        std::string address;
        int port = 0;
        std::string user;
        std::string password;
        int connectMode = 0;
        std::string serial;
        LOGIN_DEVICE_INFO loginInfo{}; // what the login starts from: the stored counts and kind
        std::vector<int> channels;     // 0-based
    };
    struct Settings {
        QString folder;                       // where the files go
        int retryMs = 3000;                   // between login tries
        int stallMs = 10000;                  // no data this long counts as a drop
        uint64_t fileLimitBytes = 1ull << 30; // a longer file continues in the next one
        int recordType = 3;                   // the index's code of a timed recording
    };

    DeviceSession(const Target& target, NetSdkApi* api, FileLink* link, const Settings& settings);
    ~DeviceSession() override;

    // The session's thread. Records while active; a windowId that differs from the last one starts new
    // files (force: even when it is the same, after the writer was restarted).
    void Apply(bool active, int64_t windowId, bool force);
    // The plug-in reported the login lost.
    void ConnectionLost(int login);
    // Closes the files, stops the streams, logs out and stops the timer.
    void Shutdown();

    int DevId() const { return m_target.devId; }
    int Login() const { return m_login.load(); }

private:
    struct Channel {
        DeviceSession* owner = nullptr;
        int channel = 0;
        std::mutex mutex; // guards the fields below, taken by the data callback
        int stream = 0;   // written under mutex by the session's thread
        uint32_t fileKey = 0;
        bool waitKey = true;
        uint64_t bytes = 0;
        QString lastName;
        int nameRepeat = 0;
        std::atomic<int64_t> lastDataMs{0};
        int64_t retryAtMs = 0; // session thread: next stream start after a failure, 0 while none failed
    };

    static int OnData(int stream, int dataType, const unsigned char* data, int length, void* user);

    void Tick();
    bool TryLogin();
    void StartStreams();
    void StopStreams();
    void Drop(const char* reason);
    // With the channel's lock held.
    void OpenFile(Channel& ch);
    void CloseFile(Channel& ch);

    const Target m_target;
    NetSdkApi* const m_api;
    FileLink* const m_link;
    const Settings m_settings;
    std::vector<std::unique_ptr<Channel>> m_channels;
    std::atomic<int> m_login{0};
    bool m_active = false;
    int64_t m_window = -1;
    int64_t m_retryAtMs = 0;
    bool m_loginWarned = false;
    QTimer* m_timer = nullptr; // made on the session's thread
};
