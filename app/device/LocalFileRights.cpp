#include "LocalFileRights.h"

#include <QDir>
#include <QFileInfo>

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

// Whether the user holds the Playback right on every channel of a stored device that the file name
// may name.
bool MayPlayChannelsOf(const QString& fileName)
{
    const QList<RecordNameChannel> readings = RecordFileChannels(fileName);
    if (readings.isEmpty())
        return true;
    CDataManager* mgr = CDataManager::GetInstance();
    bool may = true;
    for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
        const int devId = d->nDevID;
        QString name;
        QString address;
        mgr->Lock();
        name = RecordNamePart(d->szDevName, sizeof d->szDevName);
        address = RecordNamePart(d->szDevIP, sizeof d->szDevIP);
        mgr->Unlock();
        d->Release();
        for (const RecordNameChannel& r : readings)
            if ((r.name == name || r.name == address) &&
                !UserRights::HasChannelRight(ChannelRights::Key(devId, r.channel), ChannelRights::kPlayback))
                may = false;
        if (!may)
            break;
        d = mgr->GetNextDevice(devId);
    }
    return may;
}

} // namespace

bool MayPlayLocalFile(const QString& path)
{
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    const QString written = QDir::cleanPath(info.absoluteFilePath());
    const QString resolved = info.canonicalFilePath();
    for (const QString& p : {written, resolved})
        if (!p.isEmpty() && InRecordFolders(p) && !MayPlayChannelsOf(QFileInfo(p).fileName()))
            return false;
    return true;
}

QString NoLocalFileRightText(const QString& path)
{
    return Translate(TEXT_KEY("PlayBack.You have no right to play back the channel of this file:")) +
           QLatin1Char(' ') + QFileInfo(path).fileName();
}
