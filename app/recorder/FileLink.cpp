/*
 * Runs the file writer as a child process: its standard input is a pipe fed with framed messages,
 * and each byte on its standard output is a note for the main thread. Send appends a whole message
 * to m_pending under m_mutex, and the flush thread (FlushLoop) swaps that buffer out and writes it
 * to the pipe outside the lock. m_open and m_stopping are shared under the same lock: Poll and a
 * failed write clear m_open so that senders fail, and Stop sets m_stopping so the flush thread
 * drains what is pending and closes the pipe. Only then does Stop wait a bounded time to reap the
 * child.
 */
#include "FileLink.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Requested pipe capacity of 1 MiB; F_SETPIPE_SZ is Linux-only and its failure is ignored.
constexpr int kPipeBytes = 1 << 20;

// Writes every byte of the vectors; false on an error (the reader ended).
bool WriteVectors(int fd, iovec* v, int count)
{
    // writev may write only part of the vectors. The loop skips the vectors that were written
    // whole and moves the start of the first partly written one. Example: vectors of 100 and 50
    // bytes with n = 120 skip the first (left = 20); the second then starts 20 bytes in with 30
    // left.
    while (count > 0) {
        const ssize_t n = ::writev(fd, v, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        size_t left = size_t(n);
        while (count > 0 && left >= v->iov_len) {
            left -= v->iov_len;
            ++v;
            --count;
        }
        if (count > 0) {
            v->iov_base = static_cast<char*>(v->iov_base) + left;
            v->iov_len -= left;
        }
    }
    return true;
}

} // namespace

FileLink::FileLink() = default;

FileLink::~FileLink()
{
    Stop(0);
}

bool FileLink::Start(const QString& program, const QStringList& args, std::function<void(char)> onNote)
{
    // A second Start first ends the running writer without waiting for it.
    Stop(0);
    int input[2];
    int notes[2];
    // O_CLOEXEC keeps these pipes out of other children. dup2 in the spawned child gives its
    // descriptors 0 and 1 without that flag, so the writer keeps them.
    if (::pipe2(input, O_CLOEXEC) != 0) {
        qWarning("recorder: no pipe for the file writer: %s", std::strerror(errno));
        return false;
    }
    if (::pipe2(notes, O_CLOEXEC) != 0) {
        qWarning("recorder: no pipe for the file writer's notes: %s", std::strerror(errno));
        ::close(input[0]);
        ::close(input[1]);
        return false;
    }
    ::fcntl(input[1], F_SETPIPE_SZ, kPipeBytes); // a smaller pipe still works
    ::fcntl(notes[0], F_SETFL, O_NONBLOCK);

    // The byte arrays must outlive argv, which points into them. The program is encoded as a file
    // name and the arguments as UTF-8.
    std::vector<QByteArray> texts;
    texts.push_back(QFile::encodeName(program));
    for (const QString& a : args)
        texts.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, notes[1], STDOUT_FILENO);
    pid_t pid = 0;
    // posix_spawn takes argv[0] as a path without searching PATH. It returns an error number
    // instead of setting errno, hence strerror(spawned).
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(notes[1]);
    // The parent has already closed the child's ends, so the writer sees end of input when the
    // flush thread closes input[1], and OnNotes reads 0 once the writer exits.
    if (spawned != 0) {
        ::close(input[1]);
        ::close(notes[0]);
        qWarning("recorder: the file writer %s cannot be started: %s", qPrintable(program),
                 std::strerror(spawned));
        return false;
    }
    m_pid = pid;
    m_notesFd = notes[0];
    m_onNote = std::move(onNote);
    // Made on the calling thread, so the notes are handled by that thread's event loop.
    m_notes = std::make_unique<QSocketNotifier>(m_notesFd, QSocketNotifier::Read);
    QObject::connect(m_notes.get(), &QSocketNotifier::activated, m_notes.get(), [this] { OnNotes(); });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.clear();
        m_open = true;
        m_stopping = false;
    }
    // The flush thread owns the write end from here on and closes it when it leaves.
    m_flusher = std::thread([this, fd = input[1]] { FlushLoop(fd); });
    return true;
}

void FileLink::FlushLoop(int fd)
{
    std::vector<uint8_t> batch;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        // The first message of a batch waits at most kBatchMs for company.
        m_wake.wait_for(lock, kBatchMs, [this] { return m_stopping || m_pending.size() >= kBatchBytes; });
        // The loop ends only once stopping and nothing is left, so Stop drains every pending
        // message first.
        if (m_pending.empty() && m_stopping)
            break;
        // The swap hands the messages to the local batch, so senders can append while the write
        // runs unlocked; the batch's capacity is reused.
        batch.swap(m_pending);
        m_wake.notify_all(); // senders held back by a full batch go on
        // Once the writer is gone, batches are dropped instead of written.
        const bool open = m_open;
        lock.unlock();
        iovec v{batch.data(), batch.size()};
        const bool written = !open || WriteVectors(fd, &v, 1);
        batch.clear();
        lock.lock();
        // After a failed write, every later Send returns false and waiting senders are released.
        if (!written && m_open) {
            qWarning("recorder: the file writer takes no more data: %s", std::strerror(errno));
            m_open = false;
            m_pending.clear();
        }
    }
    ::close(fd);
}

void FileLink::OnNotes()
{
    char notes[64];
    for (;;) {
        const ssize_t n = ::read(m_notesFd, notes, sizeof notes);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                if (m_onNote)
                    m_onNote(notes[i]);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 means the writer closed its output; any error other than EAGAIN also ends
        // the notes.
        if (n == 0 || errno != EAGAIN)
            StopNotes(true); // the writer ended: its exit is seen by Poll
        return;
    }
}

void FileLink::StopNotes(bool inSignal)
{
    if (m_notes) {
        m_notes->setEnabled(false);
        if (inSignal)
            m_notes.release()->deleteLater(); // not within its own signal
        else
            m_notes.reset();
    }
    if (m_notesFd >= 0)
        ::close(m_notesFd);
    m_notesFd = -1;
}

void FileLink::Stop(int waitMs)
{
    // The flush thread is joined first so that everything pending reaches the pipe before its
    // write end is closed.
    if (m_flusher.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_flusher.join(); // hands over what is pending and closes the pipe
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
        m_pending.clear();
    }
    // Wakes senders held in Send's wait; they now return false.
    m_wake.notify_all();
    StopNotes(false);
    if (m_pid <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int status = 0;
        // Checks every 20 ms until waitMs; with waitMs 0 there is a single check. An error other
        // than EINTR, such as no such child, counts as ended.
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid || (r < 0 && errno != EINTR)) {
            m_pid = 0;
            return;
        }
        if (clock.elapsed() >= waitMs)
            break;
        QThread::msleep(20); // the writer is finishing its files
    }
    qWarning("recorder: the file writer (pid %d) still finishes its files; it goes on alone", int(m_pid));
    // The unreaped child is no longer tracked, so Poll reports false from now on.
    m_pid = 0;
}

bool FileLink::Poll()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    // Any result other than the pid, including an error, counts as still running.
    if (::waitpid(m_pid, &status, WNOHANG) != m_pid)
        return true;
    qWarning("recorder: the file writer ended (%s %d)", WIFEXITED(status) ? "exit code" : "signal",
             WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    m_pid = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
        m_pending.clear();
    }
    m_wake.notify_all();
    return false;
}

bool FileLink::Open(uint32_t key, const recorderwire::FileMeta& meta)
{
    const QByteArray payload = recorderwire::EncodeOpen(meta);
    if (payload.size() > qsizetype(recorderwire::kMaxOpenPayload)) {
        qWarning("recorder: the file name %s is too long", qPrintable(meta.path));
        return false;
    }
    return Send(recorderwire::MsgType::Open, key, reinterpret_cast<const uint8_t*>(payload.constData()),
                size_t(payload.size()), nullptr, 0);
}

bool FileLink::Data(uint32_t key, uint64_t arrivalMs, const uint8_t* frame, size_t length)
{
    // The time field and the frame must both fit in one data payload.
    if (length > recorderwire::kMaxDataPayload - recorderwire::kTimeSize)
        return false;
    uint8_t time[recorderwire::kTimeSize];
    // The time is part a and the frame part b, so both go out as one message under one lock.
    recorderwire::WriteTime(time, arrivalMs);
    return Send(recorderwire::MsgType::Data, key, time, sizeof time, frame, length);
}

bool FileLink::Close(uint32_t key)
{
    return Send(recorderwire::MsgType::Close, key, nullptr, 0, nullptr, 0);
}

bool FileLink::Send(recorderwire::MsgType type, uint32_t key, const uint8_t* a, size_t aLength,
                    const uint8_t* b, size_t bLength)
{
    uint8_t header[recorderwire::kHeaderSize];
    // The length field covers both parts; the header is built before the lock is taken.
    recorderwire::WriteHeader(header, type, key, uint32_t(aLength + bLength));
    std::unique_lock<std::mutex> lock(m_mutex);
    // A writer that falls behind holds the senders up, as a full pipe would.
    m_wake.wait(lock, [this] { return !m_open || m_stopping || m_pending.size() < kMaxPendingBytes; });
    if (!m_open || m_stopping)
        return false;
    // Only the first message of a batch wakes the flusher's first wait, and reaching kBatchBytes
    // ends its timed wait early. Example: with 300 KiB pending, the batch goes before 20 ms pass;
    // other appends cause no wakeup.
    const bool first = m_pending.empty();
    m_pending.insert(m_pending.end(), header, header + sizeof header);
    m_pending.insert(m_pending.end(), a, a + aLength);
    m_pending.insert(m_pending.end(), b, b + bLength);
    if (first || m_pending.size() >= kBatchBytes)
        m_wake.notify_all();
    return true;
}
