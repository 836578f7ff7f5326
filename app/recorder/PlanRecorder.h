#pragma once
// The backup helper's recorder: reads the record plan (backup.xml, backupPeriod.xml), the devices
// (data.xml) and the settings (Config.ini: the backup recording folder and the pack interval) from the
// data folder through the program's own stores, starts the file writer, and keeps one DeviceSession
// per planned device in step with the weekly plan: recording while the current time is inside a
// period of its day and recording is not paused.
//
// When the writer reports a full disk, every file is closed (the writer indexes each up to where it
// can be read) and recording stops for lack of space; it goes on by itself in new files once the
// backup folder's disk has Settings::resumeFreeMiB free again (looked at every kSpaceCheckMs, and at
// once when the controller asks to record).
//
// Threads: main thread (the one running the event loop). The plug-ins' notice callback only posts to
// the session it names.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <memory>
#include <mutex>
#include <vector>

#include "DeviceSession.h"
#include "FileLink.h"
#include "RecordPlan.h"
#include "RecorderState.h"

class NetSdkApi;

class PlanRecorder : public QObject {
public:
    struct Settings {
        QString writerProgram; // RiveltaWriter beside Rivelta.exe
        QString mp4Library;    // libMP4.so beside them
        QString logPath;
        int retryMs = 3000;
        uint64_t fileLimitBytes = 1ull << 30;
        uint32_t resumeFreeMiB = 64; // free space that ends a stop for lack of space
    };

    PlanRecorder(const Settings& settings, bool recording);
    ~PlanRecorder() override;

    // Reads the plan and starts recording by it; a missing or damaged store is logged and records
    // nothing (the command port keeps working).
    void Start();
    // Pause (false) or resume (true) the timed recording: the files in progress are closed at once.
    void SetRecording(bool on);
    bool IsRecording() const { return m_recording; }
    // Paused wins over the rest: the controller's pause holds whatever the plan or the disk does. Then
    // what keeps anything from being recorded, in this order: no folder to record into, no channel,
    // an empty weekly plan; these win over a lack of space.
    RecorderState CurrentState() const;
    // Reads the plan, the devices and the settings again (the files in progress are closed first).
    void Reload();
    // Closes every file, logs every device out and waits (bounded) for the writer to finish the files.
    void Stop();

private:
    struct Session {
        std::unique_ptr<QThread> thread;
        DeviceSession* session = nullptr; // lives on thread; deleted when it finishes
    };

    static int OnNotice(int login, int kind, int value, void* user);

    void Load();
    void Unload();
    void Tick();
    void ApplyAll(bool force);
    bool StartWriter();
    void OnNote(char note);
    // Ends a stop for lack of space when the folder's disk has room again.
    void CheckSpace();

    const Settings m_settings;
    bool m_recording;
    QString m_dataFolder;
    QString m_folder;
    int m_packSeconds = 0;
    WeekPlan m_plan;
    FileLink m_link;
    QElapsedTimer m_writerRetry;    // since the writer was last started again
    std::vector<NetSdkApi*> m_apis; // whose notice callback is ours
    std::mutex m_sessionsMutex;     // guards m_sessions against the notice callback
    std::vector<Session> m_sessions;
    QTimer m_timer;
    bool m_noSpace = false;     // recording stopped for lack of space
    bool m_noChannels = true;   // the plan read last gave no device session: nothing is recorded
    bool m_noFolder = false;    // the backup recording folder is not set or cannot be made or written
    QElapsedTimer m_spaceCheck; // since the free space was last looked at
    bool m_applied = false;     // the sessions heard the current window
    bool m_active = false;
    int64_t m_window = -1;
};
