#include "LocalFileRights.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "ChannelRights.h"
#include "RecordFileName.h"
#include "TextKey.h"
#include "UserRights.h"
#include "UtilityFunctions.h"

namespace {

// Whether path lies in folder: by its absolute path as written, or once links are resolved.
bool InFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return path.startsWith(root + QLatin1Char('/')) || LiesInsideFolder(path, folder);
}

bool InRecordFolders(const QString& path)
{
    const StorageFolders f = CAppContext::GetInstance()->GetStorageFolders();
    for (const QString& folder : {f.handleRecord, f.remoteRecord, f.backupRecord, f.picture})
        if (InFolder(path, folder))
            return true;
    return false;
}

// The channels the path's file may name, read from its name as written and from the name of the file a
// link leads to, each when it lies in a recording folder.
QList<RecordNameChannel> ReadingsOf(const QString& path)
{
    QList<RecordNameChannel> readings;
    if (path.isEmpty())
        return readings;
    const QFileInfo info(path);
    for (const QString& p : {QDir::cleanPath(info.absoluteFilePath()), info.canonicalFilePath()})
        if (!p.isEmpty() && InRecordFolders(p))
            for (const RecordNameChannel& r : RecordFileChannels(QFileInfo(p).fileName()))
                if (!readings.contains(r))
                    readings.append(r);
    return readings;
}

// Of the readings, those that name a channel of a stored device the user may not play back: one pass
// over the devices, whatever the number of files asked about.
QList<RecordNameChannel> RefusedOf(const QList<RecordNameChannel>& readings)
{
    QList<RecordNameChannel> refused;
    if (readings.isEmpty() || ChannelRights::IsAllChannels(CAppContext::GetInstance()->mapChannelRight))
        return refused;
    CDataManager* mgr = CDataManager::GetInstance();
    for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
        const int devId = d->nDevID;
        mgr->Lock();
        const QString name = RecordNamePart(d->szDevName, sizeof d->szDevName);
        const QString address = RecordNamePart(d->szDevIP, sizeof d->szDevIP);
        mgr->Unlock();
        d->Release();
        for (const RecordNameChannel& r : readings)
            if ((r.name == name || r.name == address) && !refused.contains(r) &&
                !UserRights::HasChannelRight(ChannelRights::Key(devId, r.channel), ChannelRights::kPlayback))
                refused.append(r);
        d = mgr->GetNextDevice(devId);
    }
    return refused;
}

} // namespace

QString FirstLocalFileRefused(const QStringList& paths)
{
    QList<QList<RecordNameChannel>> readingsOfPaths;
    QList<RecordNameChannel> all;
    for (const QString& path : paths) {
        readingsOfPaths.append(ReadingsOf(path));
        for (const RecordNameChannel& r : readingsOfPaths.last())
            if (!all.contains(r))
                all.append(r);
    }
    const QList<RecordNameChannel> refused = RefusedOf(all);
    for (qsizetype i = 0; i < paths.size() && !refused.isEmpty(); ++i)
        for (const RecordNameChannel& r : readingsOfPaths[i])
            if (refused.contains(r))
                return paths[i];
    return QString();
}

bool MayPlayLocalFile(const QString& path)
{
    return FirstLocalFileRefused({path}).isEmpty();
}

QString NoLocalFileRightText(const QString& path)
{
    return Translate(TEXT_KEY("PlayBack.You have no right to play back the channel of this file:")) +
           QLatin1Char(' ') + QFileInfo(path).fileName();
}
