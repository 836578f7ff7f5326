#include "EmapPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool CopyPictureIntoMaps(const QString& source, const QString& folder, QString* fileName, QString* error)
{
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
    QString name = from.fileName();
    const QString base = from.completeBaseName();
    const QString suffix = from.suffix().isEmpty() ? QString() : QLatin1Char('.') + from.suffix();
    for (int n = 1; QFileInfo::exists(maps.filePath(name)); ++n)
        name = QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix);
    QFile file(source);
    if (!file.copy(maps.filePath(name))) {
        *error = QStringLiteral("%1: %2").arg(source, file.errorString());
        return false;
    }
    *fileName = name;
    return true;
}
