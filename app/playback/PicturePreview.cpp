#include "PicturePreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString PicturePreviewPath(int playNo, const QString& dataFolder)
{
    QString folder = QDir::tempPath();
    const QFileInfo temp(folder);
    if ((!temp.isDir() || !temp.isWritable()) && !dataFolder.isEmpty())
        folder = dataFolder;
    const QString name =
        QStringLiteral("zorvik-preview-%1-%2.jpg").arg(QCoreApplication::applicationPid()).arg(playNo);
    return QDir(QFileInfo(folder).absoluteFilePath()).filePath(name);
}
