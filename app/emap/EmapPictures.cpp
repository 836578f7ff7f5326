#include "EmapPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "CInitLanguage.h"
#include "OwnFiles.h"
#include "UserRights.h"

bool CopyPictureIntoMaps(const QString& source, const QString& folder, QString* fileName, QString* error)
{
    if (!UserRights::MayChange(MenuRights::kEmap, "add a picture to the e-map")) {
        *error = Translate(UserRights::NoChangeRightKey());
        return false;
    }
    const QFileInfo from(source);
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("%1: the folder cannot be made").arg(folder);
        return false;
    }
    const QDir maps(folder);
    if (from.exists() && from.canonicalPath() == QFileInfo(folder).canonicalFilePath()) {
        *fileName = from.fileName();
        return true;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(source, in.errorString());
        return false;
    }
    // Written under a hidden name of its own, then given the first free name (never over a file, a
    // link included), readable and writable by its owner only, as every store of the program.
    const std::string wanted = QFile::encodeName(maps.filePath(from.fileName())).toStdString();
    std::string partial;
    const int fd = ownfiles::NewPartialFile(wanted, &partial);
    if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    int why = 0;
    while (why == 0 && !in.atEnd()) {
        const QByteArray block = in.read(1 << 16);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            why = EIO;
        for (qsizetype done = 0; why == 0 && done < block.size();) {
            const ssize_t n = ::write(fd, block.constData() + done, size_t(block.size() - done));
            if (n < 0 && errno != EINTR)
                why = errno;
            else if (n > 0)
                done += n;
        }
    }
    struct stat made;
    if (::fstat(fd, &made) != 0 && why == 0)
        why = errno;
    // Put in place from the file written: whatever another user of the folder put at its hidden name
    // meanwhile never takes the picture's name.
    std::string kept;
    if (why == 0)
        why = ownfiles::PlaceOwnFile(fd, made, partial, wanted, &kept);
    ::close(fd);
    if (why != 0) {
        ownfiles::RemoveOwnFile(partial, made);
        *error = QStringLiteral("%1: %2").arg(source, QString::fromLocal8Bit(std::strerror(why)));
        return false;
    }
    *fileName = QFileInfo(QFile::decodeName(QByteArray::fromStdString(kept))).fileName();
    return true;
}
