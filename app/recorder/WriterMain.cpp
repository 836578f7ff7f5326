// RiveltaWriter: the file writer of the backup helper. Rivelta.exe starts it with its standard input on
// a pipe and sends it the files to write (RecorderWire.h); the writer muxes them through the MP4
// library's functions and, when a file is complete, indexes it in the TimeRecord table of
// StoryageInfo.db. When its input ends, because Rivelta.exe quit or was killed, it finishes every
// open file and exits: a recording is never left without its end by the end of Rivelta.exe.
//
// The files are fragmented MP4s, readable up to their last complete fragment whatever happens. A file
// is noted in the index's OpenRecord table once it exists, with what identifies the file the library
// made (FileIdMP4: its disk, inode and birth), and indexed when it is complete, with the span its complete
// fragments really hold: a file cut by a full disk is indexed up to where it can be read (and
// Rivelta.exe is told through a note on the standard output), and a file left by a writer that was
// killed is found at the next start, cut after its last complete fragment and indexed (or removed when
// it holds no picture). Only that very file is ever finished, cut, removed or indexed: anything else
// at its name, and any name under a note that does not tell its file, is left as it stands. An index
// row that cannot be written (the index's disk is full too) is tried again every few seconds while the
// writer runs.
//
// Arguments: the data folder, the MP4 library's path, the log file (may be empty).
// Exit codes: 0 input ended, 2 bad arguments, 3 the MP4 library cannot be loaded, 4 damaged input.
//
// Interrupts and hang-ups of the terminal are ignored: the end of the input is the one way to stop it
// politely, so a Ctrl-C that reaches the whole process group still finishes the files.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "CRecordIndexDb.h"
#include "LeftoverRecordings.h"
#include "LiveRules.h"
#include "MP4.h"
#include "Mp4Fragments.h"
#include "OwnFiles.h"
#include "ProcProcessProbe.h"
#include "RecorderLog.h"
#include "RecorderWire.h"

namespace {

using namespace recorderwire;

constexpr int kRetryIndexMs = 5000;        // between tries of index rows that could not be written
constexpr uint32_t kNoSpaceMiB = 1;        // a file that cannot be opened with less free space: disk full
constexpr size_t kInputBytes = 1 << 20;    // one read takes what the pipe holds, up to this
constexpr int kMallocMmapBytes = 8 << 20;  // blocks below this come from the heap
constexpr int kMallocTrimBytes = 64 << 20; // free heap kept before any is handed back

struct Mp4Functions {
    StartMP4Fn start = nullptr;
    WriteMP4Fn write = nullptr;
    CloseMP4Fn close = nullptr;
    FileIdMP4Fn fileId = nullptr;

    bool Load(const QString& path)
    {
        void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            qWarning("writer: the MP4 library %s cannot be loaded: %s", qPrintable(path), dlerror());
            return false;
        }
        start = reinterpret_cast<StartMP4Fn>(dlsym(module, "StartMP4"));
        write = reinterpret_cast<WriteMP4Fn>(dlsym(module, "WriteMP4"));
        close = reinterpret_cast<CloseMP4Fn>(dlsym(module, "CloseMP4"));
        fileId = reinterpret_cast<FileIdMP4Fn>(dlsym(module, "FileIdMP4"));
        // FileIdMP4 too: a file is finished, noted and recovered only as the very file the library made.
        if (!start || !write || !close || !fileId) {
            qWarning("writer: %s lacks one of StartMP4, WriteMP4, CloseMP4, FileIdMP4", qPrintable(path));
            return false;
        }
        return true;
    }
};

struct OpenFile {
    void* handle = nullptr;
    FileMeta meta;
    uint64_t firstMs = 0; // arrival of the first frame written, 0 before it
    uint64_t lastMs = 0;
    bool refused = false;            // a frame could not be written: the rest of the file is dropped
    CRecordIndexDb::OpenFileId made; // the file the library made, known from its first key frame on
};

// The MP4 library's FFmpeg errors are negated errno codes.
bool IsNoSpace(int result)
{
    return result == -ENOSPC || result == -EDQUOT;
}

uint32_t Seconds(uint64_t ms)
{
    return uint32_t((ms + 500) / 1000);
}

// Whether a writer noted in the index still runs (and is not this one): its files are its own. A
// killed writer may linger as a zombie until it is reaped; that one has ended.
bool OtherWriterRuns(qint64 pid)
{
    if (pid <= 0 || pid == qint64(::getpid()) || !ProcProcessProbe().IsAlive(pid))
        return false;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "RiveltaWriter";
}

// One read() of the standard input: whatever the pipe holds, up to room bytes; 0 at its end. While
// idle is set, it is called every idleMs without input.
size_t ReadInput(uint8_t* to, size_t room, int idleMs, const std::function<void()>& idle)
{
    for (;;) {
        if (idle) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            const int ready = ::poll(&p, 1, idleMs);
            if (ready == 0) {
                idle();
                continue;
            }
            if (ready < 0 && errno == EINTR)
                continue;
        }
        const ssize_t r = ::read(STDIN_FILENO, to, room);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0 ? size_t(r) : 0;
    }
}

// Tests only: RIVELTA_WRITER_JUDGED_HOOK holds a shell command, run and waited for with the path of
// every file the writer has judged its own (ownfiles::SetJudgedHookForTests) as its one argument, so
// that a test may swap what stands at the name between the judgement and what follows.
void InstallJudgedHookForTests()
{
    const QByteArray command = qgetenv("RIVELTA_WRITER_JUDGED_HOOK");
    if (command.isEmpty())
        return;
    ownfiles::SetJudgedHookForTests([command](const std::string& name) {
        const char* argv[] = {"sh", "-c", command.constData(), "sh", name.c_str(), nullptr};
        pid_t child = 0;
        int status = 0;
        if (::posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0)
            ::waitpid(child, &status, 0);
    });
}

class Writer {
public:
    Writer(const Mp4Functions& mp4, const QString& dataFolder) : m_mp4(mp4)
    {
        m_indexed = m_index.Open(dataFolder) && m_index.CreateOpenTable();
        if (!m_indexed)
            qWarning("writer: StoryageInfo.db in %s cannot be opened; files are written but not indexed",
                     qPrintable(dataFolder));
    }

    // The files of writers that were killed: cut after their last complete fragment and indexed, or
    // removed when they hold no picture.
    void Recover()
    {
        std::vector<CRecordIndexDb::OpenRow> rows;
        if (!m_indexed || m_index.SelectOpen(&rows) <= 0)
            return;
        for (const CRecordIndexDb::OpenRow& row : rows) {
            // Manual recordings are the client's own: its next start recovers them.
            if (row.entry.byRecordType == CRecordIndexDb::kManualRecordType || OtherWriterRuns(row.writerPid))
                continue;
            const QString path = CRecordIndexDb::EntryPath(row.entry);
            const std::string name = QFile::encodeName(path).toStdString();
            // Only the file the dead writer made is cut, indexed or removed (OpenNotedFile: the note's
            // disk, inode and birth, a regular file of this user, no link followed), read, cut and
            // removed as that file, never by its name again. Anything else at the name (an operator's
            // file put there since) and a note that does not tell its file (an older writer's) end the
            // note without touching the name; a noted file that cannot be opened now is tried again at
            // the next start.
            struct stat st;
            const int own = OpenNotedFile(row, &st, ownfiles::OpenFor::Writing);
            if (own < 0) {
                const int error = errno;
                const bool ends = error == ENOENT || error == ENODATA || error == ESTALE;
                qWarning("writer: %s, left unfinished, %s; %s", qPrintable(path),
                         qPrintable(NotedFileMissing(error)),
                         ends ? "the note ends and the name is left alone"
                              : "left alone until the next start");
                if (ends)
                    m_index.DeleteOpen(path);
                continue;
            }
            const Mp4Extent extent = ScanMp4Fd(own);
            if (extent.fragments == 0) {
                const bool removed = ownfiles::RemoveOwnFile(name, st);
                ::close(own);
                if (!removed)
                    continue;
                m_index.DeleteOpen(path);
                qWarning("writer: %s, left unfinished, holds no picture and was removed", qPrintable(path));
                continue;
            }
            if (!CutMp4File(own, extent)) {
                qWarning("writer: %s, left unfinished, cannot be cut after its last fragment",
                         qPrintable(path));
                ::close(own);
                continue;
            }
            ::fstat(own, &st);
            const QString held = HoldingPath(own, st, path);
            ::close(own);
            VG_Record_File_Info entry = row.entry;
            if (held.isEmpty() || !SetEntryPath(held, &entry)) {
                m_index.DeleteOpen(path);
                continue;
            }
            if (held != path)
                m_index.DeleteOpen(path);
            entry.tEnd = entry.tStart + Seconds(uint64_t(extent.videoMs));
            Index(entry, qint64(st.st_size), "recovered");
        }
    }

    void Open(uint32_t key, const QByteArray& payload)
    {
        FileMeta meta;
        if (!DecodeOpen(payload, &meta)) {
            qWarning("writer: a damaged open message for file %u is ignored", key);
            return;
        }
        Finish(key); // a key used twice: the older file is complete
        OpenFile file;
        file.meta = meta;
        file.handle = m_mp4.start(meta.path.toUtf8().constData());
        if (!file.handle)
            qWarning("writer: the MP4 library refuses the file %s", qPrintable(meta.path));
        m_files[key] = file;
    }

    void Data(uint32_t key, const uint8_t* payload, uint32_t length)
    {
        auto it = m_files.find(key);
        if (it == m_files.end() || !it->second.handle || it->second.refused)
            return;
        OpenFile& file = it->second;
        const uint64_t ms = ReadTime(payload);
        const int result = m_mp4.write(file.handle, payload + kTimeSize, int(length - kTimeSize));
        if (result >= 0 && file.firstMs == 0)
            file.firstMs = ms;
        NoteMadeFile(file, ms); // whatever the result: the call may have made the file before it failed
        if (result < 0) {
            file.refused = true;
            uint32_t freeMiB = 0;
            const bool full =
                IsNoSpace(result) ||
                (file.firstMs == 0 && UserFreeSpaceMiB(file.meta.path, &freeMiB) && freeMiB < kNoSpaceMiB);
            qWarning("writer: writing %s failed (%d%s); the file ends here", qPrintable(file.meta.path),
                     result, full ? ", the disk is full" : "");
            if (full)
                Note(kNoteNoSpace);
            return;
        }
        file.lastMs = ms;
    }

    void Finish(uint32_t key)
    {
        auto it = m_files.find(key);
        if (it == m_files.end())
            return;
        OpenFile file = it->second;
        m_files.erase(it);
        if (!file.handle)
            return;
        if (m_mp4.close(file.handle) != 0)
            qWarning("writer: %s was cut short: it ends after its last complete fragment",
                     qPrintable(file.meta.path));
        const QString& path = file.meta.path;
        const std::string name = QFile::encodeName(path).toStdString();
        // Only the file the library made is judged (ownfiles::OpenKnownFile: its disk and inode, a
        // regular file of this user, no link followed), once, and read, cut and removed as that file.
        struct stat st;
        const int own = file.made.Known()
                            ? ownfiles::OpenKnownFile(name, file.made, &st, ownfiles::OpenFor::Writing)
                            : -1;
        if (own < 0) {
            const int error = file.made.Known() ? errno : ENOENT;
            if (error != ENOENT)
                qWarning("writer: %s %s; left alone and not indexed", qPrintable(path),
                         qPrintable(NotedFileMissing(error)));
            else
                qInfo("writer: %s got no picture and was not written", qPrintable(path));
            if (file.made.Known() && m_indexed)
                m_index.DeleteOpen(path);
            return;
        }
        // What the file holds: its complete fragments, never more than the frames that reached it.
        uint64_t spanMs = file.lastMs - file.firstMs;
        if (path.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive)) {
            const Mp4Extent extent = ScanMp4Fd(own);
            if (extent.fragments == 0) {
                ownfiles::RemoveOwnFile(name, st);
                ::close(own);
                if (m_indexed)
                    m_index.DeleteOpen(path);
                qWarning("writer: %s holds no complete picture and was removed", qPrintable(path));
                return;
            }
            if (!CutMp4File(own, extent))
                qWarning("writer: %s cannot be cut after its last fragment", qPrintable(path));
            spanMs = std::min<uint64_t>(spanMs, uint64_t(extent.videoMs));
        }
        ::fstat(own, &st);
        const QString held = HoldingPath(own, st, path);
        ::close(own);
        if (held != path && m_indexed)
            m_index.DeleteOpen(path);
        if (held.isEmpty())
            return;
        file.meta.path = held;
        VG_Record_File_Info entry;
        if (!MakeEntry(file, Seconds(file.firstMs), Seconds(file.firstMs + spanMs), &entry)) {
            qWarning("writer: %s is complete but cannot be indexed", qPrintable(path));
            return;
        }
        Index(entry, qint64(st.st_size), "complete");
    }

    void FinishAll()
    {
        while (!m_files.empty())
            Finish(m_files.begin()->first);
        RetryIndex();
    }

    bool HasUnindexed() const { return !m_unindexed.empty(); }

    // Index rows that could not be written before.
    void RetryIndex()
    {
        std::vector<VG_Record_File_Info> rows;
        rows.swap(m_unindexed);
        for (const VG_Record_File_Info& entry : rows)
            if (!m_index.InsertAndClose(entry))
                m_unindexed.push_back(entry);
            else
                qInfo("writer: %s indexed at last", qPrintable(CRecordIndexDb::EntryPath(entry)));
    }

private:
    // Once the library has made the file (at its first key frame): noted with what identifies it, so
    // that it is found if this writer dies, and never another file put at its name since.
    void NoteMadeFile(OpenFile& file, uint64_t ms)
    {
        if (file.made.Known() ||
            m_mp4.fileId(file.handle, &file.made.device, &file.made.inode, &file.made.bornNs) != 0)
            return;
        VG_Record_File_Info entry;
        if (m_indexed && MakeEntry(file, Seconds(file.firstMs != 0 ? file.firstMs : ms), 0, &entry) &&
            !m_index.InsertOpen(entry, ::getpid(), file.made))
            qWarning("writer: %s cannot be noted as being written", qPrintable(file.meta.path));
    }

    static bool MakeEntry(const OpenFile& file, uint32_t start, uint32_t end, VG_Record_File_Info* entry)
    {
        return MakeIndexEntry(file.meta.devId, file.meta.channel, false, file.meta.recordType, start, end,
                              file.meta.path, 0, file.meta.address.toStdString(), entry);
    }

    // The path to index for the file open as fd (judged as st) that was written at path: path while its
    // name still holds that very file (no link, the same device and inode), or else a free name beside
    // it given to the file from the descriptor (ownfiles::PlaceOwnFile), so that a row never names what
    // another user put at the name after the judgement. Empty (logged) when neither holds, as where the
    // file was moved to another name (a second name would leave it under two).
    static QString HoldingPath(int fd, const struct stat& st, const QString& path)
    {
        const std::string name = QFile::encodeName(path).toStdString();
        struct stat now;
        if (::lstat(name.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
            return path;
        std::string kept;
        const int error = ownfiles::PlaceOwnFile(fd, st, name, name, &kept);
        if (error != 0) {
            qWarning("writer: %s no longer holds the file written, which cannot be given a name (%s); "
                     "not indexed",
                     qPrintable(path), std::strerror(error));
            return QString();
        }
        const QString held = QFile::decodeName(QByteArray::fromStdString(kept));
        qWarning("writer: %s no longer holds the file written; the file is kept as %s", qPrintable(path),
                 qPrintable(held));
        return held;
    }

    static bool SetEntryPath(const QString& path, VG_Record_File_Info* entry)
    {
        const QByteArray utf8 = path.toUtf8();
        if (utf8.isEmpty() || size_t(utf8.size()) >= sizeof entry->szFileName) {
            qWarning("writer: %s is too long a path to be indexed", qPrintable(path));
            return false;
        }
        std::memset(entry->szFileName, 0, sizeof entry->szFileName);
        std::memcpy(entry->szFileName, utf8.constData(), size_t(utf8.size()));
        return true;
    }

    void Index(VG_Record_File_Info entry, qint64 bytes, const char* what)
    {
        entry.nFileSize = int32_t(std::min<qint64>(bytes / 1024, INT32_MAX)); // KiB, as MakeIndexEntry
        const QString path = CRecordIndexDb::EntryPath(entry);
        if (!m_indexed) {
            qWarning("writer: %s is %s but not indexed", qPrintable(path), what);
            return;
        }
        if (!m_index.InsertAndClose(entry)) {
            qWarning("writer: %s is %s but cannot be indexed yet", qPrintable(path), what);
            m_unindexed.push_back(entry);
            return;
        }
        qInfo("writer: %s %s, %u to %u, %lld bytes", qPrintable(path), what, entry.tStart, entry.tEnd,
              static_cast<long long>(bytes));
    }

    // A note to Rivelta.exe; a writer without a reader of its notes goes on.
    static void Note(char note) { (void)!::write(s_notes, &note, 1); }

public:
    // The notes' descriptor: the standard output as started; what the libraries print goes nowhere.
    static void TakeNotesChannel()
    {
        s_notes = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::close(null);
        }
    }

private:
    static inline int s_notes = STDOUT_FILENO;

    const Mp4Functions& m_mp4;
    CRecordIndexDb m_index;
    bool m_indexed = false;
    std::map<uint32_t, OpenFile> m_files;
    std::vector<VG_Record_File_Info> m_unindexed; // complete, their rows not yet written
};

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    // The MP4 muxer grows a buffer per file and track for every fragment and frees it after: keep
    // that memory in the heap for the next fragment, instead of handing it back to the system and
    // faulting it in again (with the default sliding thresholds a busy writer spends more time in
    // page faults and in copying growing buffers than in muxing).
    mallopt(M_MMAP_THRESHOLD, kMallocMmapBytes);
    mallopt(M_TRIM_THRESHOLD, kMallocTrimBytes);
    Writer::TakeNotesChannel();
    QCoreApplication app(argc, argv); // the SQL driver is a plug-in found through the application
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    InstallRecorderLog(args.at(3), "writer");
    Mp4Functions mp4;
    if (!mp4.Load(args.at(2)))
        return 3;
    InstallJudgedHookForTests();
    Writer writer(mp4, args.at(1));
    writer.Recover();

    int code = 0;
    QElapsedTimer sinceRetry;
    sinceRetry.start();
    const std::function<void()> retry = [&writer, &sinceRetry] {
        writer.RetryIndex();
        sinceRetry.restart();
    };
    // Idle waits look after unindexed rows now and then; otherwise the read just blocks.
    MessageReader input(
        [&writer, &retry](uint8_t* to, size_t room) {
            return ReadInput(to, room, kRetryIndexMs,
                             writer.HasUnindexed() ? retry : std::function<void()>());
        },
        kInputBytes);
    for (;;) {
        if (writer.HasUnindexed() && sinceRetry.hasExpired(kRetryIndexMs))
            retry(); // busy or not, now and then
        Message message;
        const MessageReader::Result read = input.Next(&message);
        if (read == MessageReader::Result::Damaged) {
            qWarning("writer: damaged input (type %u, length %u); finishing the files", message.rawType,
                     message.length);
            code = 4;
            break;
        }
        if (read == MessageReader::Result::End)
            break; // the input ended; a message cut by the sender's end is dropped
        switch (message.type) {
        case MsgType::Open:
            writer.Open(message.key, QByteArray(reinterpret_cast<const char*>(message.payload),
                                                qsizetype(message.length)));
            break;
        case MsgType::Data:
            writer.Data(message.key, message.payload, message.length);
            break;
        case MsgType::Close:
            writer.Finish(message.key);
            break;
        }
    }
    writer.FinishAll();
    return code;
}
