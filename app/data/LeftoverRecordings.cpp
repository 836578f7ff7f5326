#include "LeftoverRecordings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "AviRewrite.h"
#include "FieldText.h"
#include "IProcessProbe.h"
#include "Mp4Fragments.h"
#include "OwnFiles.h"

namespace {

bool IsRecordingName(const QString& finalName)
{
    static const QStringList kinds = {QStringLiteral("mp4"), QStringLiteral("avi"), QStringLiteral("h264"),
                                      QStringLiteral("h265")};
    return kinds.contains(QFileInfo(finalName).suffix().toLower());
}

bool HasSuffix(const QString& name, const char* suffix)
{
    return QFileInfo(name).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

bool IsMp4Name(const QString& name)
{
    return HasSuffix(name, "mp4");
}

void SetEntryPath(VG_Record_File_Info* entry, const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    std::memset(entry->szFileName, 0, sizeof entry->szFileName);
    CopyUtf8Field(entry->szFileName, sizeof entry->szFileName, utf8.constData(), size_t(utf8.size()));
}

// The seconds a recording of videoMs spans (rounded to the nearest).
uint32_t Seconds(int64_t videoMs)
{
    return uint32_t((std::max<int64_t>(0, videoMs) + 500) / 1000);
}

class Recovery {
public:
    Recovery(CRecordIndexDb& db, const IProcessProbe& probe, const std::atomic<bool>& stop)
        : m_db(db), m_probe(probe), m_stop(stop), m_self(QCoreApplication::applicationPid())
    {
    }

    LeftoverCounts Run(const QStringList& folders)
    {
        std::vector<CRecordIndexDb::OpenRow> rows;
        m_db.SelectOpen(&rows);
        QStringList searched;
        for (const QString& folder : folders)
            if (!folder.isEmpty())
                searched << QDir::cleanPath(folder);
        for (const CRecordIndexDb::OpenRow& row : rows) {
            // The backup helper's writer recovers its own files (record types other than manual).
            if (row.entry.byRecordType != CRecordIndexDb::kManualRecordType || !Dead(row.writerPid))
                continue;
            const QString path = QDir::cleanPath(CRecordIndexDb::EntryPath(row.entry));
            m_noted[path] = row;
            searched << QFileInfo(path).absolutePath();
        }
        searched.removeDuplicates();
        for (const QString& folder : searched) {
            if (m_stop)
                break;
            Search(folder);
        }
        // Noted recordings whose leftover was not found: complete (the process died before indexing
        // them) or gone.
        for (const auto& [path, row] : m_noted) {
            if (m_stop)
                break;
            if (m_taken.contains(path))
                continue;
            // Indexed only where the name holds the very file the recording made (OpenNotedFile): any
            // other file at the name, an operator's put there while it recorded or after, is left alone
            // and not indexed, since the recycler later removes what is indexed. A note without the
            // file's identity (an older program's) indexes nothing from a name. The note goes.
            struct stat st;
            const int fd = OpenNotedFile(row, &st);
            if (fd < 0) {
                const int error = errno;
                if (error != ENOENT)
                    qWarning("recovery: %s %s; not indexed, left alone", qPrintable(path),
                             qPrintable(NotedFileMissing(error)));
                m_db.DeleteOpen(path);
                continue;
            }
            Index(row, path, path, ExtentMs(fd, path), st);
            ::close(fd);
        }
        return m_counts;
    }

private:
    bool Dead(qint64 pid) const { return pid > 0 && pid != m_self && !m_probe.IsAlive(pid); }

    // Only names of the program's own forms (ownfiles::ParseOwnName) are looked at, and only a regular
    // file of this OS user there (judged on the opened file, no link followed) is put right; the
    // operator's files, those of the program's former name forms among them, are left alone. Every
    // step after the judgement works on the descriptor judged.
    void Search(const QString& folder)
    {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList({QStringLiteral(".*.zorvik-*")}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            if (m_stop)
                return;
            ownfiles::OwnName own;
            if (!ownfiles::ParseOwnName(QFile::encodeName(name).toStdString(), &own) || !Dead(own.pid))
                continue;
            const QString finalName = QFile::decodeName(QByteArray::fromStdString(own.finalName));
            const bool recording =
                (own.kind == ownfiles::OwnName::Kind::Partial && own.numbered && IsRecordingName(finalName));
            const QString path = dir.filePath(name);
            struct stat st;
            // An MP4 is cut through the descriptor: opened for writing.
            const ownfiles::OpenFor how =
                recording && IsMp4Name(finalName) ? ownfiles::OpenFor::Writing : ownfiles::OpenFor::Reading;
            const int fd = ownfiles::OpenOwnFile(QFile::encodeName(path).toStdString(), &st, how);
            if (fd < 0) {
                qInfo("recovery: %s is not a regular file of this user; left alone", qPrintable(path));
                continue;
            }
            if (own.kind == ownfiles::OwnName::Kind::Reserve) {
                if (Remove(path, st, "a reserve of a recording that ended"))
                    ++m_counts.reserves;
            } else if (!recording) {
                if (Remove(path, st, "a partial file of a process that ended"))
                    ++m_counts.removed;
            } else {
                Recover(fd, path, st, dir.filePath(finalName));
            }
            ::close(fd);
        }
    }

    // The video length of a file in ms, -1 when only its last write tells.
    static int64_t ExtentMs(int fd, const QString& path)
    {
        if (!IsMp4Name(path))
            return -1;
        const Mp4Extent extent = ScanMp4Fd(fd);
        return extent.fragmented ? extent.videoMs : -1;
    }

    // Puts right the leftover open as fd (judged as st) at path, to become finalPath.
    void Recover(int fd, const QString& leftover, const struct stat& st, const QString& finalPath)
    {
        int64_t videoMs = -1;
        if (IsMp4Name(finalPath)) {
            const Mp4Extent extent = ScanMp4Fd(fd);
            if (extent.fragments == 0) {
                if (Remove(leftover, st, "a recording without a complete fragment"))
                    ++m_counts.removed;
                return;
            }
            if (!CutMp4File(fd, extent)) {
                qWarning("recovery: %s cannot be cut after its last fragment (%s); left as it is",
                         qPrintable(leftover), std::strerror(errno));
                return;
            }
            videoMs = extent.videoMs;
        } else if (HasSuffix(finalPath, "avi")) {
            RewriteAvi(fd, leftover, st, finalPath);
            return;
        } else if (st.st_size == 0) {
            if (Remove(leftover, st, "an empty recording"))
                ++m_counts.removed;
            return;
        }
        Place(fd, st, leftover, leftover, finalPath, videoMs);
    }

    // Gives the file open as fd (judged as st, under the hidden name from) its final name, or the
    // first numbered one beside it that no file takes (nothing is replaced), made from the descriptor,
    // and indexes it; leftover names the recording in the log.
    bool Place(int fd, const struct stat& st, const QString& from, const QString& leftover,
               const QString& finalPath, int64_t videoMs)
    {
        std::string kept;
        const int error = ownfiles::PlaceOwnFile(fd, st, QFile::encodeName(from).toStdString(),
                                                 QFile::encodeName(finalPath).toStdString(), &kept);
        if (error != 0) {
            qWarning("recovery: %s cannot be renamed to %s (%s); left as it is", qPrintable(leftover),
                     qPrintable(finalPath), std::strerror(error));
            return false;
        }
        const QString target = QFile::decodeName(QByteArray::fromStdString(kept));
        ++m_counts.recovered;
        qInfo("recovery: %s recovered as %s", qPrintable(leftover), qPrintable(target));
        const auto noted = m_noted.find(QDir::cleanPath(finalPath));
        if (noted == m_noted.end() || m_taken.contains(noted->first)) {
            qWarning("recovery: %s was recovered; no note names its device, so it is not indexed",
                     qPrintable(target));
            return true;
        }
        m_taken.insert(noted->first);
        struct stat now = st;
        ::fstat(fd, &now);
        Index(noted->second, noted->first, target, videoMs, now);
        return true;
    }

    // Writes an AVI leftover (open as fd, judged as st) again whole (its header and index complete)
    // into a new hidden file of this process, which takes the final name; the leftover goes once the
    // rewrite has its name. A leftover without a readable frame is removed; one whose rewrite fails
    // or is stopped is left as it is.
    void RewriteAvi(int fd, const QString& leftover, const struct stat& st, const QString& finalPath)
    {
        // A partial file of this process (the next free hidden name), which the next start removes
        // should this process die before it has its name: the leftover stays whole until then.
        std::string made;
        const int out = ownfiles::NewPartialFile(QFile::encodeName(finalPath).toStdString(), &made);
        const QString rewrite = QFile::decodeName(QByteArray::fromStdString(made));
        struct stat outStat;
        if (out < 0 || ::fstat(out, &outStat) != 0) {
            qWarning("recovery: %s cannot be written again (%s: %s); left as it is", qPrintable(leftover),
                     qPrintable(rewrite), std::strerror(errno));
            if (out >= 0)
                ::close(out);
            return;
        }
        const AviCopy copy = CopyAviFrames(fd, out, m_stop);
        const auto dropRewrite = [&] {
            ::close(out);
            ownfiles::RemoveOwnFile(made, outStat);
        };
        switch (copy.result) {
        case AviCopy::Result::Copied:
            break;
        case AviCopy::Result::Unreadable:
            dropRewrite();
            if (Remove(leftover, st, "a recording without a readable frame"))
                ++m_counts.removed;
            return;
        case AviCopy::Result::Failed:
            dropRewrite();
            qWarning("recovery: %s cannot be written again (%s); left as it is", qPrintable(leftover),
                     qPrintable(copy.error));
            return;
        case AviCopy::Result::Stopped:
            dropRewrite();
            return;
        }
        ::fstat(out, &outStat);
        if (!Place(out, outStat, rewrite, leftover, finalPath, AviVideoMsFd(out))) {
            dropRewrite();
            return;
        }
        ::close(out);
        if (!ownfiles::RemoveOwnFile(QFile::encodeName(leftover).toStdString(), st))
            qWarning("recovery: %s, written again as a whole file, cannot be removed: %s",
                     qPrintable(leftover), std::strerror(errno));
    }

    // Indexes the noted recording at path (noted under notedPath; the file as st) with the span it
    // holds.
    void Index(const CRecordIndexDb::OpenRow& row, const QString& notedPath, const QString& path,
               int64_t videoMs, const struct stat& st)
    {
        VG_Record_File_Info entry = row.entry;
        SetEntryPath(&entry, path);
        const uint32_t lastWrite = uint32_t(std::max<int64_t>(0, int64_t(st.st_mtime)));
        entry.tEnd = videoMs >= 0 ? entry.tStart + Seconds(videoMs) : std::max(entry.tStart, lastWrite);
        entry.nFileSize = int32_t(std::min<int64_t>(int64_t(st.st_size) / 1024, INT32_MAX));
        const bool indexed =
            path == notedPath ? m_db.InsertAndClose(entry) : m_db.Insert(entry) && m_db.DeleteOpen(notedPath);
        if (indexed)
            qInfo("recovery: %s indexed, %u s", qPrintable(path), entry.tEnd - entry.tStart);
        else
            qWarning("recovery: %s cannot be indexed", qPrintable(path));
    }

    // Removes the leftover at path, the very file judged as st.
    static bool Remove(const QString& path, const struct stat& st, const char* what)
    {
        if (ownfiles::RemoveOwnFile(QFile::encodeName(path).toStdString(), st)) {
            qInfo("recovery: %s (%s) removed", qPrintable(path), what);
            return true;
        }
        qWarning("recovery: %s (%s) cannot be removed: %s", qPrintable(path), what, std::strerror(errno));
        return false;
    }

    CRecordIndexDb& m_db;
    const IProcessProbe& m_probe;
    const std::atomic<bool>& m_stop;
    const qint64 m_self;
    std::map<QString, CRecordIndexDb::OpenRow> m_noted; // by final path, of dead processes
    QSet<QString> m_taken;                              // noted paths already indexed
    LeftoverCounts m_counts;
};

} // namespace

int64_t RecordingVideoMs(const QString& path)
{
    if (IsMp4Name(path)) {
        const Mp4Extent extent = ScanMp4File(path);
        return extent.fragmented ? extent.videoMs : -1;
    }
    if (HasSuffix(path, "avi"))
        return AviVideoMs(path);
    return -1;
}

int OpenNotedFile(const CRecordIndexDb::OpenRow& row, struct stat* st, ownfiles::OpenFor how)
{
    return ownfiles::OpenKnownFile(QFile::encodeName(CRecordIndexDb::EntryPath(row.entry)).toStdString(),
                                   row.file, st, how);
}

QString NotedFileMissing(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("is gone");
    case ENODATA:
        return QStringLiteral("is noted without what identifies its file");
    case ESTALE:
        return QStringLiteral("holds another file than the one noted");
    default:
        return QStringLiteral("cannot be opened (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

LeftoverCounts RecoverLeftovers(CRecordIndexDb& db, const QStringList& folders, const IProcessProbe& probe,
                                const std::atomic<bool>& stop)
{
    return Recovery(db, probe, stop).Run(folders);
}

void SetRecoveryJudgedHookForTests(std::function<void(const QString& path)> hook)
{
    if (!hook) {
        ownfiles::SetJudgedHookForTests({});
        return;
    }
    ownfiles::SetJudgedHookForTests([hook = std::move(hook)](const std::string& name) {
        hook(QFile::decodeName(QByteArray::fromStdString(name)));
    });
}
