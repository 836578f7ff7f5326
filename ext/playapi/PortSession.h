#pragma once
// One open stream or file on a port, with its decode thread. The session reads frames from its source
// (the stream buffer or the file), decodes them, paces the pictures (playback streams and files) and
// hands each one to the display callback; it also plays the port's audio and feeds its recording. A live
// stream whose decoding falls behind the data it holds (by the stamps of the frames: StreamLookahead
// reads the newest as the data is queued) skips to a recent key frame; a playback stream never skips.
//
// A stream may instead be decoded on the caller's thread (Decoding::CallerThread): it has no thread of
// its own, and input() runs the same decode steps until the port has nothing left to do or would wait
// (not started, paused, or a picture due later at the playback pace). Requests of other calls (start,
// resets, colours) take effect at the next input(); pictures due later are shown by a later input().
// That thread is then "the decode thread" for the rules below while input() runs; one thread decodes
// at a time (m_pumpMutex), and an input() from inside a callback only queues its block.
//
// Threads and locks:
// - The decode thread alone touches the source, the decoders, the picture pool, the pacer and the
//   colour tables.
// - m_mutex guards the request and state fields marked below; API calls take it briefly.
//   m_cv wakes the decode thread; m_callbackDone tells StopPlay and a pause that a display callback has
//   returned.
// - m_soundMutex guards the sound sink and the sound flag; m_recordMutex guards the recorder. Neither
//   is held together with m_mutex, and no lock is held while a callback runs.
// Lifetime: shared between the port table, the decode thread and API calls in progress; the decode
// thread holds a reference until it ends.

#include "AudioDecoder.h"
#include "ColorAdjust.h"
#include "InputQueue.h"
#include "MediaSource.h"
#include "Pacer.h"
#include "Picture.h"
#include "PlayApi.h"
#include "PlayClock.h"
#include "SoundOutput.h"
#include "StreamLookahead.h"
#include "StreamRecorder.h"
#include "VideoDecoder.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace playapi {

struct DisplayTarget {
    PlayApi_DisplayCallback fn = nullptr;
    void* user = nullptr;
};
struct PlanesTarget {
    PlayApi_PlanesCallback fn = nullptr;
    void* user = nullptr;
};
struct SyncTarget {
    PlayApi_SyncDueCallback fn = nullptr;
    void* user = nullptr;
};
struct FileRefTarget {
    PlayApi_FileRefCallback fn = nullptr;
    void* user = nullptr;
};
struct FileEndTarget {
    PlayApi_FileEndCallback fn = nullptr;
    void* user = nullptr;
};

class PortSession : public std::enable_shared_from_this<PortSession> {
public:
    enum class Kind { Stream, File };
    enum class Decoding { OwnThread, CallerThread };

    // Bounds of a stream buffer, whatever the caller asks for.
    static constexpr size_t kMinBufferBytes = 256 * 1024;
    static constexpr size_t kMaxBufferBytes = 32 * 1024 * 1024;
    static constexpr int64_t kSyncRecheckUs = PLAYAPI_SYNC_RECHECK_MS * 1000;

    static std::shared_ptr<PortSession> createStream(int port, size_t bufferBytes, int mode,
                                                     Decoding decoding = Decoding::OwnThread);
    // Null (with the reason) when the file cannot be played.
    static std::shared_ptr<PortSession> createFile(int port, const std::string& path, std::string* error);
    ~PortSession();

    // Starts the decode thread (none for Decoding::CallerThread); called once the session is in the
    // port table.
    void launch(DisplayTarget display, PlanesTarget planes, FileRefTarget fileRef, FileEndTarget fileEnd,
                int volume);
    // Stops the decode thread and waits for it, finishes a recording and closes the sound (from the
    // decode thread itself, the thread is left to end on its own).
    void shutdown();

    Kind kind() const { return m_kind; }
    int port() const { return m_port; }

    // Streams. With Decoding::CallerThread, an accepted block is decoded before input() returns.
    InputQueue::Push input(const uint8_t* data, size_t len);
    int sourceBytes();
    void resetSource();
    bool setMode(int mode);

    // Playing.
    void startPlay();
    void stopPlay();
    bool pause(bool on);
    bool changeSpeed(int delta);
    bool refresh();
    bool flush(); // SetPlayPos(-1) on a stream
    bool seek(double position);
    float position();
    bool stepForward();
    bool stepBack();
    int bufferValue(int kind);
    bool resetBuffer(int kind);
    bool pictureTime(int fields[6]);
    bool isH265() const { return m_h265.load(); }
    // The times a live stream skipped to a recent key frame since the session opened. Any thread.
    int lateSkips() const { return m_lateSkips.load(); }

    // Callbacks and settings.
    void setDisplay(DisplayTarget t);
    void setPlanes(PlanesTarget t); // while set, in place of the display callback
    void setSync(SyncTarget t);     // while set, in place of the port's own pacing
    void setFileRef(FileRefTarget t);
    void setFileEnd(FileEndTarget t);
    void setColor(const ColorSettings& c);
    ColorSettings color();
    void setVolume(int volume) { m_volume.store(volume); }

    bool catchPicture(const std::string& path, int type);
    // False with errno the system's reason when the file cannot be made (0 for a bad type or a
    // recording that runs).
    bool startRecord(const std::string& path, int type);
    // kept (may be null): the path of the file kept, empty when none was. False with errno ENODATA
    // when no frame reached the file (the port paused, no key frame yet), any other errno when the
    // file could not be written or kept.
    bool stopRecord(std::string* kept = nullptr);
    // What identifies the running recording's file on its disk (StreamRecorder::fileId).
    bool recordFileId(dev_t* device, ino_t* inode);
    int recordState(); // PLAYAPI_RECORD_STATE_*
    void playSound();
    void stopSound();

private:
    PortSession(int port, Kind kind, Decoding decoding = Decoding::OwnThread);
    // What the decode thread waits for after a step: nothing (the next step may follow), a
    // notification of m_cv, or a moment of the clock (*dueUs) or a notification.
    enum class Wait { None, Notified, Until };
    void run();
    // Decode steps on the caller's thread until the session would wait (Decoding::CallerThread).
    void pump();
    Wait runOnce(std::unique_lock<std::mutex>& lock, int64_t* dueUs);
    void applyRequests(std::unique_lock<std::mutex>& lock);
    enum class Step { Progress, NeedMore };
    Step produce();
    // A live stream's frame that is too far behind the newest video received to be decoded (see
    // PLAYAPI_STREAM_LIVE); starts and ends the skipping.
    bool lateLiveFrame(const EncodedFrame& f);
    void takePictures(std::vector<PicturePtr>& pictures);
    void show(std::unique_lock<std::mutex>& lock, PicturePtr picture, bool repeat);
    void playAudio(const EncodedFrame& f);
    bool onDecodeThread() const { return std::this_thread::get_id() == m_threadId.load(); }
    void clearInputLocked(); // empties the stream buffer, under m_mutex
    void finishCollect();

    const int m_port;
    const Kind m_kind;
    const Decoding m_decoding;
    const Clock& m_clock;

    // Decode thread only.
    std::unique_ptr<MediaSource> m_source;
    class StreamSource* m_stream = nullptr; // m_source when a stream
    bool m_talkPort = false;                // a talk port's stream (set at creation)
    VideoDecoder m_video;
    AudioDecoder m_audio;
    PicturePool m_pool;
    ColorAdjust m_colorAdjust;
    Pacer m_pacer;
    std::deque<PicturePtr> m_ready; // decoded, waiting to be shown
    std::vector<int16_t> m_pcm;
    int m_threadSpeedStep = 0;       // copy of m_speedStep for the audio decision
    bool m_threadLive = false;       // copy of m_live
    bool m_skippingLate = false;     // a live stream fell behind: frames are skipped up to a recent key frame
    std::atomic<int> m_lateSkips{0}; // written by the decode thread, read by any
    // A seek or a step back decodes from a key frame and shows only the wanted picture.
    enum class Collect { None, FirstFrom, LastBefore };
    Collect m_collect = Collect::None;
    int64_t m_collectMs = 0;
    PicturePtr m_candidate;
    int64_t m_firstMs = 0; // media time span of a file (set at creation)
    int64_t m_lastMs = 0;

    std::thread m_thread;
    // The decode thread; with Decoding::CallerThread the thread inside pump(), none otherwise.
    std::atomic<std::thread::id> m_threadId{};
    std::mutex m_pumpMutex; // held by pump(): one thread decodes at a time
    std::shared_ptr<std::atomic<bool>> m_done = std::make_shared<std::atomic<bool>>(false);

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::condition_variable m_callbackDone;
    // Guarded by m_mutex:
    InputQueue m_input{kMinBufferBytes, kMinBufferBytes};
    StreamLookahead m_lookahead; // of the bytes m_input accepted (video streams)
    bool m_stop = false;
    bool m_started = false;
    bool m_paused = false;
    bool m_live = true;
    int m_speedStep = 0;
    int m_steps = 0; // pictures to show while paused
    bool m_stepBack = false;
    bool m_reanchor = false;
    int64_t m_reanchorUs = 0; // clock time of the resume or speed change that asked for it
    bool m_resetSource = false;
    bool m_resetDecoder = false;
    bool m_seekRequested = false;
    double m_seekPosition = 0;
    bool m_refresh = false;
    bool m_inCallback = false;
    bool m_sourceEnded = false;
    bool m_endReported = false; // the end was reached while playing: the position reads 1.0
    bool m_endNotified = false; // the file-end callback has been called for that end
    DisplayTarget m_display;
    PlanesTarget m_planes;
    SyncTarget m_sync;        // the clock shared with other ports, called under m_mutex
    bool m_syncShown = false; // a picture was shown since the open, a flush or a move (for m_sync)
    FileEndTarget m_fileEnd;
    FileRefTarget m_fileRef;
    ColorSettings m_color;
    bool m_colorChanged = false;
    ConstPicturePtr m_shown; // last picture shown
    int m_readyCount = 0;    // m_ready.size(), readable by API calls

    std::atomic<bool> m_h265{false};
    std::atomic<size_t> m_parserBytes{0};     // stream bytes taken from the queue but not yet decoded
    std::atomic<int64_t> m_newestVideoMs{-1}; // m_lookahead's newest time, for the decode thread
    std::atomic<int> m_volume{PLAYAPI_VOLUME_MAX};

    std::mutex m_soundMutex;
    bool m_soundOn = false; // guarded by m_soundMutex
    std::unique_ptr<SoundSink> m_sink;
    int m_sinkRate = 0;
    int m_sinkChannels = 0;

    std::mutex m_recordMutex;
    std::unique_ptr<StreamRecorder> m_recorder; // guarded by m_recordMutex
};

} // namespace playapi
