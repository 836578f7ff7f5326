#pragma once
// A decode channel: one decoder port and the windows that show its pictures. Each decoder operation
// goes to the decoder (PlaySdkApi) of the channel's decoder type, chosen when a stream or file is
// opened; the decoder hands every picture to the frame store (NewPlayer) of every window, on the
// decoder's thread: with the decoder's own planes and strides where the decoder offers that path
// (SetPlanesCallBack, so no picture is copied on its way to the renderer), else through the display
// callback's tightly packed buffer. Without a decoder for the type every operation answers false, 0 or
// 0.0.
//
// The pool (DecodeChannelPool) creates the channels and owns them; live sessions, playback sessions
// and the playback request handle drive them.
//
// Threads: any thread may call any member. m_mutex guards the window map and the last picture size;
// the display callback holds it while it hands a picture to every window. It also guards the
// synchronous clock, which is never held while the decoder is called. The open flag, decoder type,
// pause flag are atomics; the password callback is fixed at construction. sig_VideoResize is
// emitted on the decoder's thread and reaches the window's own QMyLabel::sig_VideoResize through a
// queued connection, so the pane hears it on the GUI thread. A window kind 4
// (the single window of the device-configuration page) gets no size signals.
#include <QObject>
#include <QPoint>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DecodeWindowEntry.h"
#include "PlayApi.h"
#include "QImageRender.h"

class NewPlayer;
class PlaySdkApi;
class SdkRegistry;
class SyncPlayClock;

class CDecodeChannel : public QObject {
    Q_OBJECT
public:
    // The decoder's stream buffer, about 40 s of D1. A live stream never waits that long in it: the
    // decoder skips to a recent key frame once it falls PLAYAPI_LIVE_LAG_LIMIT_MS behind the data it
    // holds (by the frames' stamps). A playback stream keeps and decodes every frame.
    static constexpr int kStreamBufferBytes = 7680000;
    // Ports 0..63 carry live video, which never pauses: their windows' stores keep no copy of the last
    // picture for a paused repaint.
    static constexpr int kLivePorts = 64;
    static constexpr int kMaxPathBytes = 255;

    // port: the decoder port (the pool's slot). registry and store must outlive the channel. A
    // password callback is registered on every decoder the channel opens, after the open.
    CDecodeChannel(int port, SdkRegistry* registry, NewPlayer* store,
                   PlayApi_DecodePasswordCallback passwordCallback = nullptr, void* passwordUser = nullptr);
    // Neither closes the decoder port nor touches the frame store.
    ~CDecodeChannel() override;

    int Port() const { return m_port; }
    // How many pictures the decoder has handed over since construction (the benchmarks compare it with
    // the access units fed and the pictures painted).
    quint64 PictureCount() const { return m_pictures.load(); }
    int DecodeType() const { return m_decodeType; }
    bool IsOpen() const { return m_open; }

    // Windows. Adding creates the window's store and plays it; removing stops the store, deletes it,
    // and tells the window its picture size is 0 x 0. Answers RemoveWindow: windows left.
    void AddWindow(QWidget* pane, int kind);
    int RemoveWindow(QWidget* pane);
    void RemoveAllWindows();
    bool HasWindow(QWidget* pane) const;
    int GetWindowCount() const;
    std::vector<QWidget*> Windows() const; // the panes that show the channel's pictures
    void SetDrawRect(QWidget* pane, const QPoint& p1, const QPoint& p2);
    void SetDrawBack(QWidget* pane, VideoDrawCallback callback, void* user);
    void SetZoomRect(QWidget* pane, const QPoint& p1, const QPoint& p2, bool on);

    // Streams and files. fac: the device family; its decode type picks the decoder (fac itself when
    // the family names none). live: a live stream, shown as soon as decoded and late frames skipped;
    // else a playback stream, paced by its stamps with every frame kept. True at once when already open.
    bool OpenStream(int fac, bool live);
    bool CloseStream();
    // A local recording (UTF-8 path, at most 255 bytes): the decoder comes from the family key that
    // starts the file name ("05_..."), type 0 for .avi / .mp4 and for "264DV" files.
    bool OpenFile(const char* path);
    bool CloseFile(); // the channel is closed afterwards whatever the decoder answers
    bool StartPlay(void* window);
    bool StopPlay(); // always removes every window
    // Pauses or resumes the decoder (a pause returns once no picture is on its way to the windows) and
    // the windows' stores; pausing a paused channel, or resuming a playing one, leaves the stores as
    // they are.
    bool PlayPause(bool pause);
    // The clock shared by the windows of a synchronous playback, by which the decoder paces the
    // pictures of this channel's streams from their next open on (and of the one open now); null: the
    // decoder's own pacing. The channel keeps the clock while its decoder may ask it.
    void SetSyncClock(std::shared_ptr<SyncPlayClock> clock);

    // The rest go to the decoder function of the same name unchanged.
    bool InputData(const unsigned char* data, int length, int dataType);
    bool PlaySound();
    bool StopSoundShare();
    // A snapshot of the last picture into path (UTF-8), or, when a file stands there, into the first
    // free numbered name beside it ("<base>_1<ext>", ...): a file is never replaced. *written gets the
    // path written. False with the system's error number of a failed write in *error (0 when the decoder
    // had no picture or gave no reason).
    bool CatchPic(const char* path, int type, int* error = nullptr, QString* written = nullptr);
    bool SetColor(int brightness, int contrast, int saturation, int hue);
    bool GetColor(int* brightness, int* contrast, int* saturation, int* hue);
    bool PlayFast();
    bool PlaySlow();
    bool SetPlayPos(float position);
    float GetPlayPos();
    bool OneByOneForward();
    bool OneByOneBack();
    int GetBufferValue(int kind);
    int GetSourceBufferRemain();
    bool ResetSourceBuffer();
    bool ResetBuffer(); // render buffer, then source buffer; true when both succeed
    bool RefreshPlay();
    bool QueryInfo(int kind, char* buffer, int size, int* returned);
    bool GetH265();
    // The times the live stream open on the channel fell so far behind that the decoder skipped to a
    // recent key frame (PLAYAPI_INFO_LIVE_SKIPS); 0 without an open stream or when the decoder cannot
    // tell.
    int LiveSkips();
    // A recording into path (UTF-8). False with the system's reason of a file that could not be made
    // in *error (0 when the decoder gave none).
    bool StartDataRecord(const char* path, int type, int* error = nullptr);
    // Stops the recording; *kept gets the path of the file kept (path, or the free numbered name beside
    // it that the decoder took; a decoder that cannot tell it writes at path), empty when none was.
    // *error (may be null): ENODATA when no frame reached the file (nothing recorded: a paused window,
    // no key frame yet), another errno when it could not be written or kept, 0 when the decoder did not
    // tell; 0 after a success.
    bool StopDataRecord(QString* kept = nullptr, int* error = nullptr);
    // What identifies the running recording's file on its disk (st_dev, st_ino), which it keeps under
    // every name it takes; false when nothing records or the decoder cannot tell.
    bool RecordFileId(uint64_t* device, uint64_t* inode);
    // PLAYAPI_RECORD_STATE_*; NONE without a decoder or when the decoder cannot tell.
    int GetRecordState();
    bool SetVolume(int volume);
    int GetVolume();
    bool SetParam(int id, int value);
    bool SetFileEndCallBack(PlayApi_FileEndCallback callback, void* user);
    bool SetNeedDecodePasswordCallbackFun(PlayApi_DecodePasswordCallback callback, void* user);

    // The decoder type of a local recording (see OpenFile); exposed for the rule tests.
    static int FileDecodeType(const SdkRegistry& registry, const char* path);

signals:
    void sig_VideoResize(int width, int height);

private:
    static void OnDisplay(int port, const char* picture, int size, int width, int height, int frameType,
                          int timeSec, void* user);
    static void OnPlanes(int port, const PlayApi_Planes* picture, int timeSec, void* user);
    static void OnFileRef(int port, void* user);
    // Hands a picture of the size to every window's store: feed(entry) gives it to one store.
    template <class Feed> void Display(int width, int height, Feed feed);
    // Routes the decoder's pictures through its planes callback (on) or leaves them to the display
    // callback (off: a decoder type that shows its pictures itself); nothing for a decoder without it.
    void UsePlanes(PlaySdkApi* decoder, bool on);
    // Hands the channel's synchronous clock (or none) to the decoder.
    void UseSyncClock(PlaySdkApi* decoder);
    PlaySdkApi* Decoder() const;
    void RegisterPasswordNotice(PlaySdkApi* decoder);
    // Disconnects every receiver of sig_VideoResize and connects it to the pane's own (queued), when the
    // pane is a video label (QMyLabel).
    void RouteResizeTo(QWidget* pane);
    void RemoveEntryLocked(const DecodeWindowRef& entry); // under m_mutex

    const int m_port;
    SdkRegistry* const m_registry;
    NewPlayer* const m_store;
    std::atomic<bool> m_open{false};
    std::atomic<int> m_decodeType{0};
    std::atomic<bool> m_paused{false};
    std::atomic<quint64> m_pictures{0};
    const PlayApi_DecodePasswordCallback m_passwordCallback;
    void* const m_passwordUser;

    mutable std::mutex m_mutex; // guards the fields below
    std::map<QWidget*, DecodeWindowRef> m_windows;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    std::shared_ptr<SyncPlayClock> m_syncClock;
    std::string m_recordPath; // the path the running recording was asked for
};

// Stops the sound of every loaded decoder; true when at least one decoder is loaded.
bool StopAllSound(const SdkRegistry& registry);
