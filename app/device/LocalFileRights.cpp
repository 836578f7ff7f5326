#include "LocalFileRights.h"

#include <QDir>
#include <QFileInfo>
#include <QPair>
#include <QStringList>
#include <optional>
#include <vector>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "CRecordIndex.h"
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

// The forms of the path that lie in a recording folder: its absolute path as written (".." resolved)
// and the path of the file a link leads to.
QStringList FormsInRecordFolders(const QString& path)
{
    QStringList forms;
    if (path.isEmpty())
        return forms;
    const QFileInfo info(path);
    for (const QString& p : {QDir::cleanPath(info.absoluteFilePath()), info.canonicalFilePath()})
        if (!p.isEmpty() && !forms.contains(p) && InRecordFolders(p))
            forms.append(p);
    return forms;
}

// Whether an index row's path is the file of form: the same absolute path, or the same file once links
// are resolved (a recording folder reached through a link of its own).
bool SameFile(const QString& rowPath, const QString& form)
{
    const QFileInfo row(rowPath);
    if (QDir::cleanPath(row.absoluteFilePath()) == form)
        return true;
    const QString canonical = row.canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(form).canonicalFilePath();
}

struct StoredDevice {
    int id = 0;
    QString name;    // the name part recordings are named with (RecordNamePart)
    QString address; // the same of the address, which names the recordings of a device without a name
    int channels = 0;
};

// The stored devices, read in one pass.
QList<StoredDevice> StoredDevices()
{
    QList<StoredDevice> devices;
    CDataManager* mgr = CDataManager::GetInstance();
    for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
        StoredDevice s;
        s.id = d->nDevID;
        mgr->Lock();
        s.name = RecordNamePart(d->szDevName, sizeof d->szDevName);
        s.address = RecordNamePart(d->szDevIP, sizeof d->szDevIP);
        s.channels = d->nTotalChannel;
        mgr->Unlock();
        d->Release();
        devices.append(s);
        d = mgr->GetNextDevice(s.id);
    }
    return devices;
}

bool MayPlayBack(int devId, int channel)
{
    return UserRights::HasChannelRight(ChannelRights::Key(devId, channel), ChannelRights::kPlayback);
}

// Whether the user may play back every channel: the Playback right on each channel of each stored
// device (and on at least one), as the Users page gives it, or the all-channels marker of "admin".
bool MayPlayBackEveryChannel(const QList<StoredDevice>& devices)
{
    if (ChannelRights::IsAllChannels(CAppContext::GetInstance()->mapChannelRight))
        return true;
    int channels = 0;
    for (const StoredDevice& d : devices)
        for (int c = 0; c < d.channels; ++c, ++channels)
            if (!MayPlayBack(d.id, c))
                return false;
    return channels > 0;
}

// What the file of one form needs the Playback right on.
struct Needs {
    QList<QPair<int, int>> channels; // device id and channel
    bool everyChannel = false;       // nothing tells the file's channel
};

// The needs of the form: the device and channel the index holds for the file where it holds it (a
// device no longer stored tells no channel); otherwise the channels its name names of the stored
// devices (every reading of the name, by the device's name or address); otherwise every channel.
void AddNeedsOf(const QString& form, const std::vector<VG_Record_File_Info>& rows,
                const QList<StoredDevice>& devices, Needs* needs)
{
    const auto stored = [&devices](int id) {
        for (const StoredDevice& d : devices)
            if (d.id == id)
                return true;
        return false;
    };
    bool indexed = false;
    for (const VG_Record_File_Info& row : rows) {
        if (!SameFile(CRecordIndexDb::EntryPath(row), form))
            continue;
        indexed = true;
        if (stored(row.nDeviceId))
            needs->channels.append({row.nDeviceId, int(row.byChannel)});
        else
            needs->everyChannel = true;
    }
    if (indexed)
        return;
    bool named = false;
    for (const RecordNameChannel& r : RecordFileChannels(QFileInfo(form).fileName()))
        for (const StoredDevice& d : devices)
            if (r.name == d.name || r.name == d.address) {
                named = true;
                needs->channels.append({d.id, r.channel});
            }
    if (!named)
        needs->everyChannel = true;
}

} // namespace

QString FirstLocalFileRefused(const QStringList& paths)
{
    if (ChannelRights::IsAllChannels(CAppContext::GetInstance()->mapChannelRight))
        return QString();
    QList<QStringList> formsOfPaths;
    QStringList names;
    for (const QString& path : paths) {
        formsOfPaths.append(FormsInRecordFolders(path));
        for (const QString& form : formsOfPaths.last())
            names.append(QFileInfo(form).fileName());
    }
    if (names.isEmpty())
        return QString(); // nothing lies in a recording folder
    std::vector<VG_Record_File_Info> rows;
    if (CRecordIndex::RowsOfFileNames(names, &rows) < 0) {
        rows.clear();
        qWarning("rights: the recording index cannot be read; local files are judged by their names");
    }
    const QList<StoredDevice> devices = StoredDevices();
    std::optional<bool> everyChannel; // asked once, when a file needs it
    for (qsizetype i = 0; i < paths.size(); ++i) {
        Needs needs;
        for (const QString& form : formsOfPaths[i])
            AddNeedsOf(form, rows, devices, &needs);
        if (needs.everyChannel && !everyChannel)
            everyChannel = MayPlayBackEveryChannel(devices);
        bool refused = needs.everyChannel && !*everyChannel;
        for (const auto& [devId, channel] : std::as_const(needs.channels))
            refused = refused || !MayPlayBack(devId, channel);
        if (refused) {
            qInfo("rights: user \"%s\" may not play back the local file %s",
                  qUtf8Printable(CAppContext::GetInstance()->strUserName), qUtf8Printable(paths[i]));
            return paths[i];
        }
    }
    return QString();
}

QList<QPair<int, int>> LocalFileChannels(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    QStringList forms;
    for (const QString& p : {QDir::cleanPath(info.absoluteFilePath()), info.canonicalFilePath()})
        if (!p.isEmpty() && !forms.contains(p))
            forms.append(p);
    QStringList names;
    for (const QString& form : std::as_const(forms))
        names.append(QFileInfo(form).fileName());
    std::vector<VG_Record_File_Info> rows;
    if (CRecordIndex::RowsOfFileNames(names, &rows) < 0)
        rows.clear();
    const QList<StoredDevice> devices = StoredDevices();
    Needs needs;
    for (const QString& form : std::as_const(forms))
        AddNeedsOf(form, rows, devices, &needs);
    if (needs.everyChannel)
        return {};
    QList<QPair<int, int>> channels;
    for (const auto& channel : std::as_const(needs.channels))
        if (!channels.contains(channel))
            channels.append(channel);
    return channels;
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
