#pragma once
// What the logic modules take from outside the layer, so that a test can give its own: the SDK
// registry, the timing of the login module's loops, the LAN search's wait, the talk sessions,
// the live view's loops and the free space of the recording volume.
// LogicEnvironment{} is the program's: every null or empty member means the default.
#include <cstdint>
#include <functional>
#include <memory>

class QString;

class DecodeChannelPool;
class SdkRegistry;

// The login module's loops. The defaults are the program's; tests shorten them.
struct LoginTiming {
    int retryPassMs = 1000;  // the retry thread handles one queue entry per pass
    int statusPassMs = 1000; // the alarm status thread scans all devices once per pass
    int alarmHoldS = 10;     // an alarm held this long is ended by the status thread
};

// One voice talk with a device, as the talk module drives it (on its module thread).
class ITalkSession {
public:
    virtual ~ITalkSession() = default;
    // Starts capture, playback and the device's talk; false when any of it failed (nothing keeps
    // running then).
    virtual bool Start() = 0;
    // After a failed Start: true when it failed because no microphone could be opened.
    virtual bool NoMicrophone() const { return false; }
    // Ends what Start began; safe after a failed Start.
    virtual void Stop() = 0;
};
// Makes the session of a device and a talk audio format code; null when it cannot be made.
using TalkSessionFactory = std::function<std::unique_ptr<ITalkSession>(int devId, int audioFormat)>;

// The live view module's loops. The defaults are the program's; tests shorten them.
struct LiveTiming {
    int stallPassMs = 5000;  // the stall watcher asks every session once per pass
    int diskPassMs = 5000;   // the disk check runs once per pass
    int statusPassMs = 1000; // the status worker handles at most one report per pass
    // An open's snapshot is tried once per pass until the decoder has a picture to take, at most
    // captureWaitMs (a stream whose first picture takes longer has a fault of its own).
    int capturePassMs = 200;
    int captureWaitMs = 10000;
};

// The free space of the volume that holds path, in MiB; false when it cannot be read. Any thread.
using FreeSpaceProbe = std::function<bool(const QString& path, uint32_t* freeMiB)>;

struct LogicEnvironment {
    SdkRegistry* registry = nullptr;   // null: SdkRegistry::GetInstance()
    DecodeChannelPool* pool = nullptr; // talk sessions' decoder ports; null: the program's pool
    LoginTiming login;
    int searchWaitMs = 7000; // the wait handed to each plug-in's LAN search
    TalkSessionFactory talk; // empty: the program's talk sessions
    LiveTiming live;
    FreeSpaceProbe freeSpace; // empty: QStorageInfo of the path's nearest existing folder
};
