#include "RecordFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OwnFiles.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace playapi {

namespace {
// libavformat hands the file its output in pieces of at most this size.
constexpr int kAvioBufferBytes = 32 * 1024;

bool isNoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}
} // namespace

ssize_t RecordDisk::write(int fd, const void* data, size_t size)
{
    return ::write(fd, data, size);
}

int RecordDisk::allocate(int fd, off_t offset, off_t length)
{
    return ::posix_fallocate(fd, offset, length);
}

RecordDisk* systemDisk()
{
    static RecordDisk disk;
    return &disk;
}

RecordFile::RecordFile(std::string finalPath, RecordDisk* disk)
    : m_finalPath(std::move(finalPath)), m_disk(disk ? disk : systemDisk())
{
}

RecordFile::~RecordFile()
{
    close();
    releaseHeld();
}

bool RecordFile::open()
{
    // Both made new: a name that exists (a link another user put in a shared folder among them) is
    // never written through; a reserve name taken gives the pair the next serial number.
    for (int n = 0; n < ownfiles::kMaxNumberedNames; ++n) {
        m_fd = ownfiles::NewPartialFile(m_finalPath, &m_path);
        struct stat st;
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
            m_error = errno;
            close();
            releaseHeld();
            m_path.clear();
            errno = m_error;
            return false;
        }
        m_made = st;
        m_reservePath = ownfiles::ReservePathFor(m_path);
        m_reserveFd = ownfiles::CreateNewFile(m_reservePath);
        if (m_reserveFd >= 0)
            return true;
        m_error = errno;
        close();
        discard();
        m_path.clear();
        if (m_error != EEXIST) {
            errno = m_error;
            return false;
        }
    }
    errno = m_error = EEXIST;
    return false;
}

bool RecordFile::keepRoomFor(size_t frames)
{
    if (m_reserveFd < 0)
        return !m_diskFull;
    const int64_t need = kReserveBaseBytes + kReservePerFrameBytes * static_cast<int64_t>(frames);
    // Grown ahead of need, so that when growing fails the reserve still holds the index.
    if (need + kReserveStepBytes / 2 <= m_reserved)
        return true;
    const int64_t target = need + kReserveStepBytes;
    const int err = m_disk->allocate(m_reserveFd, 0, static_cast<off_t>(target));
    if (err == 0) {
        m_reserved = target;
        return true;
    }
    if (err == EOPNOTSUPP || err == ENOSYS || err == EINVAL) {
        // No way to reserve here: a full disk then cuts the recording at its last whole frame.
        releaseReserve();
        return true;
    }
    m_error = err;
    m_diskFull = true;
    return false;
}

bool RecordFile::write(const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = m_disk->write(m_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            if (isNoRoom(err) && m_reserveFd >= 0) {
                // The disk filled under us: what the reserve held is ours to finish with.
                releaseReserve();
                m_diskFull = true;
                continue;
            }
            m_error = err;
            if (isNoRoom(err))
                m_diskFull = true;
            errno = err;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int64_t RecordFile::seek(int64_t offset, int whence)
{
    const off_t at = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (at < 0)
        m_error = errno;
    return at;
}

int64_t RecordFile::size() const
{
    struct stat st;
    return ::fstat(m_fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool RecordFile::truncate(int64_t size)
{
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        m_error = errno;
        return false;
    }
    return seek(size, SEEK_SET) == size;
}

bool RecordFile::close()
{
    bool ok = true;
    if (m_avio) {
        avio_flush(m_avio);
        ok = m_avio->error >= 0;
        av_freep(&m_avio->buffer);
        avio_context_free(&m_avio);
    }
    if (m_fd >= 0 && m_heldFd < 0) {
        // The file stays open (a copy of its descriptor) until keep() puts it in place from it or
        // discard() removes it; closing the written descriptor reports what the close finds.
        m_heldFd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        if (m_heldFd < 0)
            ok = false;
    }
    if (m_fd >= 0) {
        ok = ::close(m_fd) == 0 && ok;
        m_fd = -1;
    }
    releaseReserve();
    return ok;
}

int RecordFile::keep(std::string* kept)
{
    kept->clear();
    if (m_path.empty() || m_heldFd < 0)
        return m_path.empty() ? ENOENT : EBADF;
    const int error = ownfiles::PlaceOwnFile(m_heldFd, m_made, m_path, m_finalPath, kept);
    releaseHeld();
    return error;
}

void RecordFile::discard()
{
    if (!m_path.empty())
        ownfiles::RemoveOwnFile(m_path, m_made);
    releaseHeld();
}

void RecordFile::releaseHeld()
{
    if (m_heldFd >= 0)
        ::close(m_heldFd);
    m_heldFd = -1;
}

void RecordFile::releaseReserve()
{
    if (m_reserveFd < 0)
        return;
    // Removed only while its name still holds the reserve made here.
    struct stat made;
    const bool judged = ::fstat(m_reserveFd, &made) == 0;
    ::close(m_reserveFd);
    m_reserveFd = -1;
    if (judged)
        ownfiles::RemoveOwnFile(m_reservePath, made);
    m_reserved = 0;
}

AVIOContext* RecordFile::avio()
{
    if (m_avio || m_fd < 0)
        return m_avio;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kAvioBufferBytes));
    if (!buffer)
        return nullptr;
    auto write = [](void* opaque, uint8_t* data, int size) -> int {
        auto* file = static_cast<RecordFile*>(opaque);
        return file->write(data, static_cast<size_t>(size)) ? size
                                                            : AVERROR(file->error() ? file->error() : EIO);
    };
    auto seek = [](void* opaque, int64_t offset, int whence) -> int64_t {
        auto* file = static_cast<RecordFile*>(opaque);
        if (whence & AVSEEK_SIZE)
            return file->size();
        const int64_t at = file->seek(offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(file->error() ? file->error() : EIO) : at;
    };
    m_avio = avio_alloc_context(buffer, kAvioBufferBytes, 1, this, nullptr, write, seek);
    if (!m_avio)
        av_free(buffer);
    return m_avio;
}

} // namespace playapi
