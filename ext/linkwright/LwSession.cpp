/*
 * Runs one device login over a non-blocking TCP socket. open() connects with retries and reads the
 * login answer inline, before start() launches the receive thread. After that, run() parses every
 * incoming message and handle() routes it. Answers go to callers blocked in call(), frames and
 * positions go to the sink whose handle equals the stream id, and alarms go to the module's
 * dispatcher. When the link ends, lost() marks the session dead, wakes waiters, closes download
 * files and, unless a logout began, posts a disconnect notice.
 */
#include "LwSession.h"

#include "LwAnswers.h"
#include "LwModule.h"
#include "LwTable.h"
#include "MediaFrame.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace linkwright {

using lwwire::MsgType;

namespace {

// Used by sendAll as the longest wait for the socket to become writable after a send would block.
constexpr int kSendStallMs = 5000;  // a device that takes no bytes for this long is gone
// Bounds how long run() can take to see m_stop after close(), here at most about 100 ms.
constexpr int kReceivePollMs = 100; // how often the receive thread looks at its stop flag
constexpr size_t kReceiveChunkBytes = 256 * 1024;
// A link that goes silent (the device or the network gone without closing the connection) is found by
// the system's keep-alive probes: the first after this much silence, then one a second, and the link
// counts as lost when this many go unanswered, kLinkSilentLossMs after the last sign of life. Bytes sent
// and not acknowledged for as long end it as well.
constexpr int kKeepAliveIdleS = 5;
constexpr int kKeepAliveIntervalS = 1;
constexpr int kKeepAliveProbes = 5;
// With the values above this is (5 + 1 × 5) × 1000 = 10000 ms, which is also handed to
// TCP_USER_TIMEOUT.
constexpr int kLinkSilentLossMs = (kKeepAliveIdleS + kKeepAliveIntervalS * kKeepAliveProbes) * 1000;

// Uses the steady clock, so login deadlines are not moved by changes to the wall clock.
int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Connects with a bounded wait. Returns the socket or -1 with *error set.
int connectTo(const std::string& host, uint16_t port, int waitMs, int* error)
{
    // Only IPv4 is asked for, and the first resolved address is used. The service is null, so the
    // port is filled in afterwards.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) {
        *error = LW_ERR_HOST_NOT_FOUND;
        return -1;
    }
    sockaddr_in addr = *reinterpret_cast<sockaddr_in*>(res->ai_addr);
    freeaddrinfo(res);
    addr.sin_port = htons(port);

    // The socket is created non-blocking, so connect can be bounded by poll. It stays non-blocking
    // afterwards, which is why sendAll, open and run all handle EAGAIN.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = LW_ERR_NETWORK;
        return -1;
    }
    int rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // A non-blocking connect normally returns EINPROGRESS. The poll for writability then waits at
    // most waitMs, and SO_ERROR reports whether the connection actually succeeded. Any other
    // immediate failure of connect leaves rc at -1 and is reported as a network error.
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        rc = poll(&p, 1, waitMs);
        if (rc == 0) {
            close(fd);
            *error = LW_ERR_TIMEOUT;
            return -1;
        }
        int soErr = 0;
        socklen_t l = sizeof soErr;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &l);
        // A poll error (rc < 0) or a pending socket error both end as LW_ERR_NETWORK below.
        rc = (rc > 0 && soErr == 0) ? 0 : -1;
    }
    if (rc != 0) {
        close(fd);
        *error = LW_ERR_NETWORK;
        return -1;
    }
    const int one = 1;
    // TCP_NODELAY sends small requests at once instead of batching them.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleS, sizeof kKeepAliveIdleS);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalS, sizeof kKeepAliveIntervalS);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof kKeepAliveProbes);
    const unsigned silentMs = kLinkSilentLossMs;
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &silentMs, sizeof silentMs);
    return fd;
}

} // namespace

Session::~Session()
{
    // close() stops and joins the receive thread before the descriptor is released, so the thread
    // never reads from a closed or reused descriptor. This also closes the socket when open()
    // fails after creating the session.
    close();
    if (m_fd >= 0)
        ::close(m_fd);
}

std::shared_ptr<Session> Session::open(const std::string& host, uint16_t port, const std::string& user,
                                       const std::string& password, const std::string& clientName, int waitMs,
                                       int tries, LW_DEVICE_INFO* info, int* extra, int* error)
{
    int fd = -1;
    // Tries at least once even when tries is 0 or negative. Each failed try overwrites *error, so
    // the caller sees the last try's reason.
    for (int i = 0; i < std::max(1, tries) && fd < 0; ++i)
        fd = connectTo(host, port, waitMs, error);
    if (fd < 0)
        return nullptr;

    std::shared_ptr<Session> s(new Session);
    s->m_fd = fd;
    lwwire::BodyWriter w;
    w.text(user).text(password).text(clientName);
    std::vector<uint8_t> msg;
    lwwire::appendMessage(msg, uint16_t(MsgType::Login), 1, w.data());
    // Returning null here drops s, whose destructor closes the socket.
    if (!s->sendAll(msg)) {
        *error = LW_ERR_NETWORK;
        return nullptr;
    }

    // The answer is read here, before the receive thread exists.
    lwwire::MessageParser parser;
    const int64_t deadline = nowMs() + waitMs;
    std::vector<uint8_t> buf(64 * 1024);
    for (;;) {
        lwwire::Header h;
        const uint8_t* body = nullptr;
        // Messages already buffered are parsed before any more bytes are read. Anything other than
        // the answer to the Login with seq 1 is skipped by looping back to the parser.
        const auto r = parser.next(&h, &body);
        if (r == lwwire::MessageParser::Result::Failed) {
            *error = LW_ERR_LOGIN_UNKNOWN;
            return nullptr;
        }
        if (r == lwwire::MessageParser::Result::Message) {
            if (h.type != lwwire::answerOf(MsgType::Login) || h.seq != 1)
                continue;
            const int result = readLoginAnswer(body, h.length, info, extra);
            if (result != 0) {
                *error = result;
                return nullptr;
            }
            return s;
        }
        const int64_t left = deadline - nowMs();
        if (left <= 0) {
            *error = LW_ERR_TIMEOUT;
            return nullptr;
        }
        pollfd p{fd, POLLIN, 0};
        // A poll timeout or interruption just loops back, and the deadline check above then ends
        // the wait with LW_ERR_TIMEOUT.
        if (poll(&p, 1, int(left)) <= 0)
            continue;
        const ssize_t got = recv(fd, buf.data(), buf.size(), 0);
        if (got <= 0) {
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            *error = LW_ERR_NETWORK;
            return nullptr;
        }
        parser.feed(buf.data(), size_t(got));
    }
}

void Session::start(int loginHandle)
{
    m_login = loginHandle;
    auto self = shared_from_this();
    // The thread holds a shared_ptr to the session, so the session outlives the thread even if the
    // last other owner lets go or close() detaches it.
    m_thread = std::thread([self] { self->run(); });
}

bool Session::sendAll(const std::vector<uint8_t>& bytes)
{
    // The write lock keeps one message's bytes contiguous on the wire when several threads send at
    // once.
    std::lock_guard<std::mutex> lock(m_writeMutex);
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a peer that has closed the connection give an error instead of
        // raising SIGPIPE.
        const ssize_t n = send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full send buffer on the non-blocking socket waits up to kSendStallMs. A timeout or
        // poll error then falls through to failure, as does a send that returns 0.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{m_fd, POLLOUT, 0};
            if (poll(&p, 1, kSendStallMs) > 0)
                continue;
        }
        return false;
    }
    return true;
}

Reply Session::call(MsgType type, const std::vector<uint8_t>& body, int timeoutMs)
{
    Reply failed;
    // The receive thread is the only thread that delivers answers, so a call made from it would
    // wait for itself until the timeout.
    if (onReceiveThread()) {
        failed.result = LW_ERR_IN_CALLBACK;
        return failed;
    }
    uint32_t seq;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_dead) {
            failed.result = LW_ERR_DISCONNECTED;
            return failed;
        }
        seq = m_nextSeq++;
        // Sequence 0 is skipped when the counter wraps.
        if (m_nextSeq == 0)
            m_nextSeq = 1;
        // Registering the seq before sending makes sure an answer that arrives quickly is kept by
        // handle() rather than dropped.
        m_waiting[seq] = true;
    }
    std::vector<uint8_t> msg;
    lwwire::appendMessage(msg, uint16_t(type), seq, body);
    if (!sendAll(msg)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting.erase(seq);
        failed.result = LW_ERR_DISCONNECTED;
        return failed;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait is at least 1 ms. It ends early on an answer or on loss of the link. got is false
    // only when the time ran out with neither.
    const bool got = m_answered.wait_for(lock, std::chrono::milliseconds(std::max(1, timeoutMs)),
                                         [&] { return m_pending.count(seq) || m_dead; });
    m_waiting.erase(seq);
    auto it = m_pending.find(seq);
    // An answer is preferred even if the link died at the same moment. Without one, a wake-up
    // means disconnected and a timeout means LW_ERR_TIMEOUT.
    if (it == m_pending.end()) {
        failed.result = got ? LW_ERR_DISCONNECTED : LW_ERR_TIMEOUT;
        return failed;
    }
    Reply r = std::move(*it->second);
    m_pending.erase(it);
    return r;
}

bool Session::post(MsgType type, const std::vector<uint8_t>& body)
{
    if (m_dead)
        return false;
    std::vector<uint8_t> msg;
    uint32_t seq;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        seq = m_nextSeq++; // its answer, if any, finds no waiter and is dropped
        if (m_nextSeq == 0)
            m_nextSeq = 1;
    }
    lwwire::appendMessage(msg, uint16_t(type), seq, body);
    return sendAll(msg);
}

void Session::addSink(const std::shared_ptr<Sink>& sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sinks[sink->handle] = sink;
}

std::shared_ptr<Sink> Session::takeSink(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return takeFrom(m_sinks, handle);
}

// Empties the session's table in one step under the lock and returns the sinks that were in it, so
// the caller can stop them outside the lock.
std::vector<std::shared_ptr<Sink>> Session::takeAllSinks()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::shared_ptr<Sink>> all;
    for (auto& kv : m_sinks)
        all.push_back(kv.second);
    m_sinks.clear();
    return all;
}

void Session::close()
{
    m_closing = true;
    m_stop = true;
    if (m_fd >= 0)
        shutdown(m_fd, SHUT_RDWR);
    if (m_thread.joinable()) {
        // A thread cannot join itself. When close() is called from a callback on the receive
        // thread, the thread is detached and exits once m_stop is seen.
        if (onReceiveThread())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void Session::run()
{
    lwwire::MessageParser parser;
    std::vector<uint8_t> buf(kReceiveChunkBytes);
    int reason = LW_ERR_DISCONNECTED;
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        const int rc = poll(&p, 1, kReceivePollMs);
        if (rc == 0)
            continue;
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // recv returning 0 means the device closed the connection, which ends the loop with
        // LW_ERR_DISCONNECTED.
        const ssize_t got = recv(m_fd, buf.data(), buf.size(), 0);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            break;
        }
        parser.feed(buf.data(), size_t(got));
        lwwire::Header h;
        const uint8_t* body = nullptr;
        lwwire::MessageParser::Result r;
        // Every complete message in the buffer is handled before reading again. A stop request
        // ends the loop between messages.
        while ((r = parser.next(&h, &body)) == lwwire::MessageParser::Result::Message && !m_stop)
            handle(h, body);
        if (r == lwwire::MessageParser::Result::Failed) {
            std::fprintf(stderr, "linkwright: login %d: damaged message from the device (%s); closing\n",
                         m_login, parser.error());
            reason = LW_ERR_PROTOCOL;
            break;
        }
    }
    lost(reason);
}

void Session::lost(int reason)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The first caller sets m_dead. A second call returns here, so the notice and the file
        // closing happen once.
        if (m_dead)
            return;
        m_dead = true;
        // Wakes every call() waiting for an answer. Their predicate now sees m_dead.
        m_answered.notify_all();
    }
    // Downloads cannot complete any more: close their files so what arrived is on disk.
    std::vector<std::shared_ptr<Sink>> sinks;
    {
        // The sinks are copied under the lock and closed outside it, because closeFile takes each
        // sink's file mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& kv : m_sinks)
            sinks.push_back(kv.second);
    }
    for (auto& s : sinks)
        s->closeFile();
    if (!m_closing)
        Module::instance().postNotice(m_login, LW_NOTICE_DISCONNECTED, reason);
}

void Session::handle(const lwwire::Header& h, const uint8_t* body)
{
    const Incoming in = readIncoming(h, body);
    auto findSink = [this](uint32_t id) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return findIn(m_sinks, int(id));
    };
    switch (in.kind) {
    case Incoming::Kind::Answer: {
        auto reply = std::make_shared<Reply>();
        reply->result = in.result;
        if (in.rest)
            reply->body.assign(in.rest, in.rest + in.restLength);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Answers to post() messages, or to calls that already timed out and erased their seq,
        // find no waiter and are dropped.
        if (m_waiting.count(h.seq)) {
            m_pending[h.seq] = reply;
            m_answered.notify_all();
        }
        return;
    }
    case Incoming::Kind::Frame:
        // The stream id is used as the sink handle. Frames for a handle that was already taken out
        // of the table are ignored.
        if (auto sink = findSink(in.streamId))
            deliverFrame(sink, in.frame, in.frameLength);
        return;
    case Incoming::Kind::Position:
        if (auto sink = findSink(in.streamId))
            deliverPosition(sink, in.total, in.current);
        return;
    case Incoming::Kind::Alarm:
        // Alarms are forwarded only after setAlarmOpen(true), and they run on the module's
        // dispatcher, not on this thread.
        if (m_alarmOpen)
            Module::instance().postAlarm(m_login, in.alarm);
        return;
    case Incoming::Kind::Skipped:
        return;
    }
}

void Session::deliverFrame(const std::shared_ptr<Sink>& sink, const uint8_t* frame, size_t len)
{
    // Frames are checked before any callback sees them: a damaged one is dropped.
    mediaframe::FrameHeader fh;
    if (!wholeFrame(frame, len, &fh)) {
        std::fprintf(stderr, "linkwright: handle %d: damaged frame dropped\n", sink->handle);
        return;
    }
    // Nothing is delivered when the gate entry tests false.
    GateEntry entry(sink->gate);
    if (!entry)
        return;
    switch (sink->kind) {
    case Sink::Kind::Live: {
        LW_RealDataCallback cb;
        void* user;
        {
            // The live callback is copied under cbMutex and called after the lock is released, so
            // LW_Set/RemoveRealDataCallback can change it at any time.
            std::lock_guard<std::mutex> lock(sink->cbMutex);
            cb = sink->live;
            user = sink->liveUser;
        }
        if (!cb)
            return;
        LW_FRAME_DESC d{};
        d.dataType = int32_t(fh.codec);
        d.data = frame;
        d.length = int32_t(len);
        d.keyFrame = fh.keyFrame ? 1 : 0;
        d.timeMs = int64_t(fh.timeMs);
        d.width = fh.width;
        d.height = fh.height;
        cb(sink->handle, &d, user);
        return;
    }
    case Sink::Kind::Playback:
        if (sink->data)
            sink->data(sink->handle, int(fh.codec), frame, int(len), sink->dataUser);
        return;
    case Sink::Kind::Download: {
        // A picture frame carries the device's picture file whole: the file is its payload alone.
        const size_t skip = mediaframe::isPicture(fh.codec) ? mediaframe::kHeaderSize : 0;
        int error = 0;
        {
            std::lock_guard<std::mutex> lock(sink->fileMutex);
            if (!sink->file || sink->fileFailed)
                return;
            // errno is cleared before the write so failFile can tell a real error from one the
            // library left unset, in which case it records EIO.
            errno = 0;
            if (std::fwrite(frame + skip, 1, len - skip, sink->file) == len - skip)
                return;
            sink->failFile();
            error = sink->fileError;
        }
        // The error is copied under the file lock, but the message and the client callback run
        // after the lock is released.
        std::fprintf(stderr, "linkwright: download %d: cannot write the local file: %s\n", sink->handle,
                     std::strerror(error));
        reportFileFailed(sink, error);
        return;
    }
    case Sink::Kind::Talk:
        if (sink->talk)
            sink->talk(sink->handle, reinterpret_cast<const char*>(frame), int(len), uint8_t(fh.codec),
                       sink->talkUser);
        return;
    }
}

void Session::deliverPosition(const std::shared_ptr<Sink>& sink, int total, int current)
{
    GateEntry entry(sink->gate);
    if (!entry || !sink->pos)
        return;
    if (sink->kind == Sink::Kind::Download) {
        bool failed;
        {
            std::lock_guard<std::mutex> lock(sink->fileMutex);
            failed = sink->fileFailed;
        }
        if (failed)
            return; // a download that could not be written reported that, and reports nothing more
        // The end is reported only once the file is complete on disk.
        if (current == -1 && !sink->closeFile()) {
            int error;
            {
                std::lock_guard<std::mutex> lock(sink->fileMutex);
                error = sink->fileError;
            }
            std::fprintf(stderr, "linkwright: download %d: cannot finish the local file: %s\n", sink->handle,
                         std::strerror(error));
            reportFileFailed(sink, error);
            return;
        }
    }
    sink->pos(sink->handle, total, current, sink->posUser);
}

void Session::reportFileFailed(const std::shared_ptr<Sink>& sink, int error)
{
    // Reports the failure through the position callback, with the system error number in the total
    // argument and LW_POS_FILE_FAILED as the position.
    if (sink->pos)
        sink->pos(sink->handle, error, LW_POS_FILE_FAILED, sink->posUser);
}

} // namespace linkwright
