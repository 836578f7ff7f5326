#pragma once
// The live stream of one device channel: a live port of the decode channel pool, the decoder stream
// opened on it, the device's stream started through the device plug-in with a data callback that feeds
// every received buffer into the decoder, and the windows that show the pictures. It also carries the
// per-stream operations of the live view: main/sub stream switch, snapshot, sound, colours, volume,
// outline and zoom rectangles, local recording and the data-stall test.
//
// The decode channel is always looked up anew by the port (DecodeChannelPool::GetChannel); the
// session keeps no pointer to it. Operations that need the channel answer false (0) without one;
// those marked "open channel" also need the channel's stream to be open.
//
// Threads: the owner (the live view module) calls every member except the data callback with its
// session lock held, so they never run at the same time. StreamDataCallback runs on the plug-in's
// receive thread: it reads the port (atomic), counts the buffer (atomic) and hands it to the decoder,
// nothing more, so it never waits. Quenda_StopRealPlay returns only when no data callback of the
// stream runs any more, so Stop and a failed SwitchStream may reset the session right after it. The
// pool's port flags have the pool's own lock; live ports are taken and freed only by live sessions
// under the owner's lock, so a port found free by Start is still free when Start marks it used.
#include <QString>
#include <atomic>

#include "QImageRender.h"

class QWidget;
class CDecodeChannel;
class DecodeChannelPool;
class NetSdkApi;
class SdkRegistry;

class LiveSession {
public:
    static constexpr int kErrorNoResource = -10009;
    enum StallReport { kStallNone = 0, kStallStopped = 1, kStallResumed = 2 };

    // pool and registry default to the program's (DecodeChannelPool::GetInstance,
    // SdkRegistry::GetInstance); both must outlive the session.
    LiveSession(int deviceId, int channel, DecodeChannelPool* pool = nullptr,
                SdkRegistry* registry = nullptr);
    ~LiveSession(); // stops the stream (Stop without a window) when one runs
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    // Opens the stream for a first window: 0, kErrorNoResource (no free port, unknown device, no
    // plug-in for its family, no decode channel, or the decoder refused), or the plug-in's error. On a
    // failure the port stays free and the session idle (no port), the decoder stream is closed and
    // the window is not attached. On a session that streams already the window is added (AddWindow)
    // and 0 returned. windowCode is unused.
    int Start(QWidget* window, void* nativeWindow, int windowCode, int windowKind);
    // Removes a window and stops the stream when none is left; without a window stops the stream at
    // once. A recording still running is finished before the stream stops. Returns the windows that
    // still show the stream (0 when it was stopped).
    int Stop(QWidget* window, void* nativeWindow);
    // Restarts the device stream with the other stream type while decoder, windows and recording run
    // on: 0, or the plug-in's error after which the session is idle.
    int SwitchStream();

    void AddWindow(QWidget* window, void* nativeWindow, int windowKind); // open channel
    void MoveWindow(QWidget* from, QWidget* to);
    bool HasWindow(QWidget* window) const;
    int GetWindowCount() const;
    void SetDrawBack(QWidget* window, VideoDrawCallback callback, void* user);  // open channel
    void SetDrawRect(QWidget* window, int x1, int y1, int x2, int y2);          // open channel
    void SetZoomRect(QWidget* window, int x1, int y1, int x2, int y2, bool on); // open channel
    bool SetColor(int brightness, int contrast, int saturation, int hue);       // open channel
    bool GetColor(int* brightness, int* contrast, int* saturation, int* hue);   // open channel
    // false with the system's error number of a failed write in *error; *written: the path written,
    // utf8Path or a numbered name beside it (CDecodeChannel::CatchPic).
    bool CatchPic(const char* utf8Path, int pictureFormat, int* error = nullptr, QString* written = nullptr);
    // The decoder's sound; for family 0 without keepDeviceAudio also the device's audio of the stream
    // (QUENDA_AudioEnableSend), whose answer is returned then.
    bool OpenSound(bool keepDeviceAudio);
    bool CloseSound(); // family 0: stops the device's audio; others: false, nothing done
    // Levels 0..10 (outside values are taken as the nearest); the decoder's volume is level x 6553.
    bool SetVolume(int level);
    bool GetVolume(int* level); // the level SetVolume set reads back unchanged, 0 included
    // Local recording into Storage/HandleRecordPath (RecordFileName.h), the folder created when
    // missing; false without a folder setting, when the folder cannot be made, without a decode
    // channel or device record, or when the decoder refuses. recordType -1 keeps the session's type
    // (0 raw, 1 AVI, 2 MP4). The setting is a text of CAppContext, read here on the owner's thread.
    // *error: the system's reason when the decoder could not make the file (0 otherwise).
    bool StartRecord(int recordType, int* error = nullptr);
    // Stops the recording: RecordFolder and RecordFileName then name the file the decoder kept (the
    // planned name, or a free numbered name beside it), the name empty when none was kept.
    void StopRecord();
    // How the decoder's recording stands (PLAYAPI_RECORD_STATE_*): a recording the decoder ended by
    // itself (a full disk, a stream change, a failure) still counts as IsRecording until StopRecord.
    // NONE without a decode channel.
    int RecordState() const;
    // Called periodically (every 5 s by the live view module): kStallNone, kStallStopped once when no
    // buffer arrived since the call before, kStallResumed once when buffers flow again. A freshly
    // started stream gets one quiet period without a report; an idle session reports nothing.
    int CheckDataStall();

    // The plug-in's data callback (user = the session).
    static int StreamDataCallback(int streamHandle, int dataType, const unsigned char* data, int length,
                                  void* user);

    int DeviceId() const { return m_deviceId; }
    int Channel() const { return m_channel; }
    int StreamHandle() const { return m_streamHandle; }
    int StreamType() const { return m_streamType; }
    void SetStreamType(int type) { m_streamType = type; } // 1 main, 2 sub; set before Start
    int DecodePort() const { return m_decodePort.load(std::memory_order_relaxed); }
    bool IsRecording() const { return m_recording; }
    int RecordStartTime() const { return m_recordStartTime; }
    int RecordStopTime() const { return m_recordStopTime; }
    // The recording's file: the planned one while it records, the one kept after StopRecord.
    QString RecordFileName() const { return m_recordFileName; }
    QString RecordFolder() const { return m_recordFolder; }
    // The path the last recording was started with (the name its note in the index carries).
    QString PlannedRecordPath() const { return m_recordPlannedPath; }
    // What identifies the last recording's file on its disk (CDecodeChannel::RecordFileId, read at its
    // start): inode 0 when the decoder did not tell.
    uint64_t RecordFileDevice() const { return m_recordFileDevice; }
    uint64_t RecordFileInode() const { return m_recordFileInode; }
    int RecordType() const { return m_recordType; }
    int DeviceFamily() const { return m_deviceFamily; }
    int PacketCount() const { return m_packetCounter.load(std::memory_order_relaxed); }

private:
    int OnStreamData(int dataType, const unsigned char* data, int length);
    CDecodeChannel* PortChannel() const; // the channel of the port, or null
    CDecodeChannel* OpenChannel() const; // the same, only while its stream is open
    NetSdkApi* Plugin() const;
    void StopDevice(NetSdkApi* api);
    void Reset();

    DecodeChannelPool* const m_pool;
    SdkRegistry* const m_registry;
    const int m_deviceId;
    const int m_channel;
    int m_streamHandle = 0;
    int m_streamType = 0;
    std::atomic<int> m_decodePort{-1}; // read by the data callback
    bool m_recording = false;
    int m_recordStartTime = 0;
    int m_recordStopTime = 0;
    QString m_recordFileName;
    QString m_recordFolder;
    QString m_recordPlannedPath;
    uint64_t m_recordFileDevice = 0;
    uint64_t m_recordFileInode = 0;
    int m_recordType = 0;
    int m_deviceFamily = 0;
    int m_loginHandle = 0;
    bool m_stalled = false;
    bool m_grace = false;
    std::atomic<int> m_packetCounter{0}; // raised by the data callback
    int m_lastCounter = 0;
};
