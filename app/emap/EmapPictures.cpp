#include "EmapPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "CInitLanguage.h"
#include "UserRights.h"
#include "UtilityFunctions.h"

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
    QString name = from.fileName();
    for (int n = 1; QFileInfo::exists(maps.filePath(name)); ++n)
        name = NumberedFileName(from.fileName(), n);
    QFile file(source);
    if (!file.copy(maps.filePath(name))) {
        *error = QStringLiteral("%1: %2").arg(source, file.errorString());
        return false;
    }
    *fileName = name;
    return true;
}
