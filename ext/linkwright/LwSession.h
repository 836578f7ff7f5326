#pragma once
// One login: the TCP connection to a device, its receive thread, the requests waiting for answers and
// the sinks (live streams, playbacks, downloads, talks) that frames are routed to.
//
// Threads: requests come from any client thread (call() waits for the answer); the receive thread reads
// every message, wakes waiting callers and runs the stream callbacks; alarms and the loss of the link
// are handed to the module's dispatchers. Locks: m_writeMutex serialises sends; m_mutex guards the
// pending table, the sinks and the state flags. No lock is held while a client callback runs.

#include "Linkwright.h"
#include "LwCallbackGate.h"
#include "LwWire.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace linkwright {

class Session;

// What a stream-like handle routes its data to. Created by the exported start functions, keyed by the
// handle both in the module and in its session (the handle doubles as the stream id on the wire).
struct Sink {
    enum class Kind { Live, Playback, Download, Talk };

    Sink(Kind k, int h, int login) : kind(k), handle(h), loginHandle(login) {}
    ~Sink() { closeFile(); }

    // Closes the local file of a download. False when its last buffered bytes could not be written
    // (the download then counts as failed and reports no end; fileError says why).
    bool closeFile()
    {
        std::lock_guard<std::mutex> lock(fileMutex);
        if (file) {
            errno = 0;
            if (std::fclose(file) != 0)
                failFile();
            file = nullptr;
        }
        return !fileFailed;
    }
    // Marks the local file failed with the reason in errno (EIO when the library left none); the
    // file mutex held.
    void failFile()
    {
        if (!fileFailed)
            fileError = errno != 0 ? errno : EIO;
        fileFailed = true;
    }

    const Kind kind;
    const int handle;
    const int loginHandle;
    std::weak_ptr<Session> session;
    CallbackGate gate; // brackets every callback of this handle

    std::mutex cbMutex; // guards the live callback, which LW_Set/RemoveRealDataCallback change
    LW_RealDataCallback live = nullptr;
    void* liveUser = nullptr;

    // Set before the sink is registered, then read only.
    LW_PlayDataCallback data = nullptr;
    void* dataUser = nullptr;
    LW_PosCallback pos = nullptr;
    void* posUser = nullptr;
    LW_TalkCallback talk = nullptr;
    void* talkUser = nullptr;

    std::mutex fileMutex; // guards file, fileFailed and fileError (receive thread writes, stop closes)
    FILE* file = nullptr; // downloads
    bool fileFailed = false;
    int fileError = 0; // the system's error number of the write that failed
};

struct Reply {
    int result = LW_ERR_TIMEOUT;
    std::vector<uint8_t> body; // answer body after the result word
    lwwire::BodyReader reader() const { return lwwire::BodyReader(body.data(), body.size()); }
};

class Session : public std::enable_shared_from_this<Session> {
public:
    ~Session();

    // Connects (connect wait per try, tries) and logs in synchronously. On failure returns null with
    // *error set to a LW_ERR_* / login code.
    static std::shared_ptr<Session> open(const std::string& host, uint16_t port, const std::string& user,
                                         const std::string& password, const std::string& clientName,
                                         int waitMs, int tries, LW_DEVICE_INFO* info, int* extra, int* error);

    // Starts the receive thread under the login handle given by the module.
    void start(int loginHandle);
    int loginHandle() const { return m_login; }

    // Sends a request and waits for its answer. Fails with LW_ERR_IN_CALLBACK on the receive thread and
    // LW_ERR_DISCONNECTED when the link is gone.
    Reply call(lwwire::MsgType type, const std::vector<uint8_t>& body, int timeoutMs);
    // Sends a one-way message (or a request whose answer nobody waits for).
    bool post(lwwire::MsgType type, const std::vector<uint8_t>& body);

    void addSink(const std::shared_ptr<Sink>& sink);
    std::shared_ptr<Sink> takeSink(int handle);
    std::vector<std::shared_ptr<Sink>> takeAllSinks();

    void setAlarmOpen(bool open) { m_alarmOpen = open; }
    bool alive() const { return !m_dead; }
    bool onReceiveThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    // From now on the loss of the link raises no notice (the client is logging out).
    void beginClose() { m_closing = true; }
    // Ends the connection: no notice for it follows; joins the receive thread (detaches it when called
    // from that thread, which then ends by itself).
    void close();

private:
    Session() = default;
    bool sendAll(const std::vector<uint8_t>& bytes);
    void run();
    void handle(const lwwire::Header& h, const uint8_t* body);
    void deliverFrame(const std::shared_ptr<Sink>& sink, const uint8_t* frame, size_t len);
    void deliverPosition(const std::shared_ptr<Sink>& sink, int total, int current);
    // Tells a download's position callback that its local file cannot be written (inside its gate).
    static void reportFileFailed(const std::shared_ptr<Sink>& sink, int error);
    void lost(int reason);

    int m_fd = -1;
    int m_login = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_dead{false};
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_alarmOpen{false};

    std::mutex m_writeMutex;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    uint32_t m_nextSeq = 1;                               // guarded by m_mutex
    std::map<uint32_t, std::shared_ptr<Reply>> m_pending; // guarded by m_mutex; null until answered
    std::map<uint32_t, bool> m_waiting;                   // guarded by m_mutex; seqs still awaited
    std::map<int, std::shared_ptr<Sink>> m_sinks;         // guarded by m_mutex
};

} // namespace linkwright
