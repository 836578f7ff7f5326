#pragma once
// The file a local recording is written to. A recording is evidence: when the disk fills, what was
// recorded must stay readable. So the file keeps room in reserve on its disk (a second, hidden file beside
// it, grown with the recording): the container's closing index (an MP4's moov, an AVI's idx1) always fits.
// When the disk is full (no room to grow the reserve, or a write refused), the reserve is given up,
// the refused write is tried again, and diskFull() tells the owner to end the recording now.
//
// Used by one thread at a time (the recorder's caller holds the session's recording lock).

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

struct AVIOContext;

namespace playapi {

// The disk under a recording: the recorder writes and reserves through it. A test gives a disk of a
// fixed size in its place.
class RecordDisk {
public:
    virtual ~RecordDisk() = default;
    // As ::write: the bytes written, or -1 with errno set.
    virtual ssize_t write(int fd, const void* data, size_t size);
    // As posix_fallocate: 0, or the error number.
    virtual int allocate(int fd, off_t offset, off_t length);
};

// The system's disk.
RecordDisk* systemDisk();

class RecordFile {
public:
    // Room kept for the closing index: a fixed part (the writer's buffer and the headers) and a part
    // per frame (an MP4 index takes up to about 30 bytes a frame, AVI 16), grown in steps.
    static constexpr int64_t kReserveBaseBytes = 256 * 1024;
    static constexpr int64_t kReservePerFrameBytes = 64;
    static constexpr int64_t kReserveStepBytes = 256 * 1024;

    // finalPath: the name the recording takes when it is kept; it is written under a hidden name.
    RecordFile(std::string finalPath, RecordDisk* disk);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Makes the file under a new hidden name (ownfiles::NewPartialFile) and its reserve beside it, both
    // empty (keepRoomFor(0) gives the reserve its first room). A hidden name that something already
    // takes (a link or file planted at it) gives the next serial number. False with errno, the
    // system's reason where no file can be made (EACCES for a folder not writable, ENOENT, ...).
    bool open();
    // The hidden name the file is written under (empty before open succeeded).
    const std::string& path() const { return m_path; }
    // What identifies the file made on its disk, whatever name it has (0 before open succeeded).
    dev_t device() const { return m_made.st_dev; }
    ino_t inode() const { return m_made.st_ino; }
    // Grows the reserve to hold the closing index of a recording of frames frames. False when the
    // disk has no room for it: diskFull() is then set (what is reserved already still holds).
    bool keepRoomFor(size_t frames);
    // Writes all bytes at the current position; false with errno when they could not be written.
    bool write(const uint8_t* data, size_t size);
    // As lseek; -1 on failure.
    int64_t seek(int64_t offset, int whence);
    int64_t size() const;
    // Cuts the file to size bytes (a frame that was written in part).
    bool truncate(int64_t size);
    // Closes the file for writing and removes the reserve; false when the close failed. A descriptor
    // of the file stays open until keep() or discard() (or the destructor).
    bool close();
    // After close: gives the file this made its final name, or the first free numbered name beside it,
    // from its descriptor (ownfiles::PlaceOwnFile: whatever another user put at the hidden name
    // meanwhile never takes a recording's name), and removes its hidden name. 0 with *kept the path
    // taken, the only one the recording is known by, or the errno (the file then stays where it
    // stands, under one name: a hidden one the next start puts in place).
    int keep(std::string* kept);
    // After close: removes the file this made when its hidden name still holds it; anything else is
    // left alone.
    void discard();

    bool diskFull() const { return m_diskFull; }
    int error() const { return m_error; }
    // A libavformat output on this file (seekable); owned by the file, valid until close().
    AVIOContext* avio();

private:
    void releaseReserve();
    void releaseHeld();

    std::string m_finalPath;
    std::string m_path;
    std::string m_reservePath;
    // The file made, whole as fstat gave it (the removal and the naming read its type as well as its
    // device and inode), as the hidden name must still hold it.
    struct stat m_made {};
    RecordDisk* m_disk;
    int m_fd = -1;
    int m_heldFd = -1; // the file after close(), until keep() or discard()
    int m_reserveFd = -1;
    int64_t m_reserved = 0;
    bool m_diskFull = false;
    int m_error = 0;
    AVIOContext* m_avio = nullptr;
};

} // namespace playapi
