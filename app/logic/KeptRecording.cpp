/*
 * Judges a recording by the descriptor and stat that OpenOwnFile gives. A refused open leaves
 * NotOwn, a tiny file is removed, and a larger one is Kept with its size.
 */
#include "KeptRecording.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "CRecordIndex.h"
#include "OwnFiles.h"

KeptRecording JudgeKeptRecording(const QString& path, const char* who)
{
    KeptRecording judged;
    if (path.isEmpty())
        return judged;
    const std::string name = QFile::encodeName(path).toStdString();
    struct stat st;
    const int fd = ownfiles::OpenOwnFile(name, &st);
    if (fd < 0) {
        qWarning("%s: the recording %s is not a regular file of this user: not indexed, left alone", who,
                 qUtf8Printable(path));
        CRecordIndex::ForgetRecording(path);
        return judged;
    }
    judged.bytes = int64_t(st.st_size);
    // The limit is inclusive: a 1024-byte file is Removed, a 1025-byte file is Kept.
    if (st.st_size <= KeptRecording::kEmptyRecordBytes) {
        judged.verdict = KeptRecording::Verdict::Removed;
        // A failed removal is only logged; the verdict stays Removed and the index note still
        // goes.
        if (!ownfiles::RemoveOwnFile(name, st))
            qWarning("%s: the empty recording %s cannot be removed: %s", who, qUtf8Printable(path),
                     std::strerror(errno));
        CRecordIndex::ForgetRecording(path);
    } else {
        judged.verdict = KeptRecording::Verdict::Kept;
    }
    ::close(fd);
    return judged;
}
