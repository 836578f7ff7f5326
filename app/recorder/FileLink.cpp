#include "FileLink.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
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

constexpr int kPipeBytes = 1 << 20;

// Writes every byte of the vectors; false on an error (the reader ended).
bool WriteVectors(int fd, iovec* v, int count)
{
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

bool FileLink::Start(const QString& program, const QStringList& args)
{
    Stop(0);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        qWarning("recorder: no pipe for the file writer: %s", std::strerror(errno));
        return false;
    }
    ::fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes); // a smaller pipe still works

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
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (spawned != 0) {
        ::close(fds[1]);
        qWarning("recorder: the file writer %s cannot be started: %s", qPrintable(program),
                 std::strerror(spawned));
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fd = fds[1];
    m_pid = pid;
    return true;
}

void FileLink::Stop(int waitMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    if (m_pid <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int status = 0;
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
    m_pid = 0;
}

bool FileLink::Poll()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) != m_pid)
        return true;
    qWarning("recorder: the file writer ended (%s %d)", WIFEXITED(status) ? "exit code" : "signal",
             WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    m_pid = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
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
    if (length > recorderwire::kMaxDataPayload - recorderwire::kTimeSize)
        return false;
    uint8_t time[recorderwire::kTimeSize];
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
    recorderwire::WriteHeader(header, type, key, uint32_t(aLength + bLength));
    iovec v[3] = {
        {header, sizeof header}, {const_cast<uint8_t*>(a), aLength}, {const_cast<uint8_t*>(b), bLength}};
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0)
        return false;
    if (WriteVectors(m_fd, v, 3))
        return true;
    qWarning("recorder: the file writer takes no more data: %s", std::strerror(errno));
    ::close(m_fd);
    m_fd = -1;
    return false;
}
