/*
 * Keeps the index of recordings on disk through a lazily created single instance that wraps its
 * database (m_db). Queries drop rows whose files have vanished, adds go straight to the database,
 * and static helpers reach the instance through s_instance without creating it. At start a
 * recovery thread handles leftover recordings. A recycler thread deletes the oldest manual
 * recordings of a short volume until its free space is above the minimum. m_mutex guards the
 * recycler's requests, folders and running/stop flags, and m_cv wakes the callers waiting for the
 * recycler to end.
 */
#include "CRecordIndex.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <cstring>
#include <vector>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "FieldText.h"
#include "Inner_Msg_t.h"
#include "LeftoverRecordings.h"
#include "ProcProcessProbe.h"
#include "TextKey.h"
#include "UtilityFunctions.h"

CRecordIndex* CRecordIndex::s_instance = nullptr;

// The first call creates the instance on the context's data folder; every later call returns that
// same object.
CRecordIndex* CRecordIndex::GetInstance()
{
    if (!s_instance)
        s_instance = new CRecordIndex(CAppContext::GetInstance()->strDataPath);
    return s_instance;
}

// After this the static helpers (NoteRecording, ForgetRecording, RowsOfFileNames) return false or
// -1 until GetInstance runs again.
void CRecordIndex::DestroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

// A null disk means the local disk. The open-recordings table is created only when the database
// file opened.
CRecordIndex::CRecordIndex(const QString& dataFolder, std::shared_ptr<IRecycleDisk> disk)
    : m_disk(disk ? std::move(disk) : std::make_shared<LocalRecycleDisk>())
{
    m_thread.SetCallback(&CRecordIndex::RecyclerMain, this);
    if (m_db.Open(dataFolder))
        m_db.CreateOpenTable();
}

CRecordIndex::~CRecordIndex()
{
    // Recovery is stopped and joined first, then the recycler, so neither thread is still using
    // the database when it closes.
    WaitForRecovery(true);
    StopRecycler();
    m_db.Close();
}

// ---- Search and add ---------------------------------------------------------------------------------

int CRecordIndex::QueryRecords(VG_Record_Query_Info query, VG_Record_File_Info* out, int capacity)
{
    // A null array gives -1. A non-null array with no capacity gives 0.
    if (!out || capacity <= 0)
        return out ? 0 : -1;
    std::vector<VG_Record_File_Info> rows;
    const int found = m_db.SelectByChannel(query, &rows, capacity);
    // A failed select (negative) or an empty answer is passed on unchanged.
    if (found <= 0)
        return found;
    const RecordTableKind table = CRecordIndexDb::TableOfQuery(query);
    int n = 0;
    QStringList vanished;
    // Rows whose file is gone are skipped and collected, and out stays packed. Example: for three
    // rows whose middle file is missing, out[0] and out[1] are filled, 2 is returned and one path
    // is deleted from the query's table.
    for (const VG_Record_File_Info& row : rows) {
        const QString path = CRecordIndexDb::EntryPath(row);
        if (!QFileInfo::exists(path)) {
            vanished << path;
            continue;
        }
        out[n] = row;
        out[n].byPicture = query.byPicture;
        ++n;
    }
    if (!vanished.isEmpty())
        m_db.DeleteByFilePaths(vanished, table);
    return n;
}

bool CRecordIndex::AddRecord(VG_Record_File_Info entry)
{
    // Manual video recordings are inserted through InsertAndClose; pictures and every other record
    // type use a plain Insert.
    if (!entry.byPicture && entry.byRecordType == CRecordIndexDb::kManualRecordType)
        return m_db.InsertAndClose(entry);
    return m_db.Insert(entry);
}

bool CRecordIndex::NoteRecording(const VG_Record_File_Info& entry, CRecordIndexDb::OpenFileId file)
{
    // Returns false when no instance exists, before GetInstance or after DestroyInstance.
    CRecordIndex* index = s_instance;
    return index && index->m_db.InsertOpen(entry, QCoreApplication::applicationPid(), file);
}

bool CRecordIndex::ForgetRecording(const QString& path)
{
    CRecordIndex* index = s_instance;
    return index && index->m_db.DeleteOpen(path);
}

int CRecordIndex::RowsOfFileNames(const QStringList& names, std::vector<VG_Record_File_Info>* out)
{
    CRecordIndex* index = s_instance;
    return index ? index->m_db.SelectByFileNames(names, out) : -1;
}

// ---- Recovery at start ------------------------------------------------------------------------------

void CRecordIndex::StartRecovery(const QStringList& folders)
{
    // A previous recovery is joined without being asked to stop, so two recovery threads never run
    // at once.
    WaitForRecovery(false);
    m_recoveryStop = false;
    // The folders are captured by value. m_recoveryStop lets WaitForRecovery(true) end the work
    // early. The thread closes its own connection before it ends and posts an operation log only
    // when something was recovered.
    m_recovery = std::thread([this, folders] {
        const LeftoverCounts counts = RecoverLeftovers(m_db, folders, ProcProcessProbe(), m_recoveryStop);
        m_db.CloseThreadConnection();
        qInfo("recovery: %d recordings recovered, %d partial files removed, %d reserves removed",
              counts.recovered, counts.removed, counts.reserves);
        if (counts.recovered > 0)
            PostOperationLog(
                Translate(TEXT_KEY("LiveView.Recordings recovered after the program ended unexpectedly:")) +
                QLatin1Char(' ') + QString::number(counts.recovered));
    });
}

void CRecordIndex::WaitForRecovery(bool stop)
{
    if (!m_recovery.joinable())
        return;
    if (stop)
        m_recoveryStop = true;
    m_recovery.join();
}

// ---- Recycler ---------------------------------------------------------------------------------------

uint64_t CRecordIndex::MinimumFreeMiB(int limitSetting)
{
    // The setting is counted in units of 1024 MiB: a setting of 5 gives 5120 MiB, and 0 or less
    // gives 1 MiB, so some room is always asked for.
    return limitSetting <= 0 ? 1 : uint64_t(limitSetting) * 1024;
}

bool CRecordIndex::RequestRecycle(bool pictureDrive, bool wait)
{
    CAppContext* ctx = CAppContext::GetInstance();
    const Drive drive = pictureDrive ? kPictureDrive : kRecordDrive;
    // The request and the folders are written under the lock. Only the caller that finds no
    // recycler running starts one, and it clears any earlier stop.
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_request[drive] = true;
        const StorageFolders folders = ctx->GetStorageFolders();
        m_folder[drive] = pictureDrive ? folders.picture : folders.handleRecord;
        m_recordFolder = folders.handleRecord;
        if (!m_running) {
            m_running = true;
            m_stop = false;
            start = true;
        }
    }
    if (start) {
        m_thread.wait(); // a recycler that has just decided to end returns from its function
        m_thread.start(QThread::InheritPriority);
    }
    // Returns true only after waiting for the recycler to end; a caller that does not wait always
    // gets false.
    if (!wait)
        return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [this] { return !m_running; });
    return true;
}

bool CRecordIndex::StopRecycler()
{
    {
        // m_running becomes false only when the loop ends, so this waits for the current pass.
        // With no recycler running it returns at once.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_stop = true;
        m_cv.wait(lock, [this] { return !m_running; });
    }
    return m_thread.wait();
}

bool CRecordIndex::IsRecycling() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

int CRecordIndex::RecyclerMain(void* self)
{
    static_cast<CRecordIndex*>(self)->RecycleLoop();
    return 0;
}

void CRecordIndex::RecycleLoop()
{
    // Paths this run is done with: files that could not be removed, and rows already handled, so a
    // row whose delete does not take (a damaged index) is not selected again pass after pass.
    std::set<QString> passedOver;
    // Each pass copies the requests under the lock and serves them outside it. A drive's request
    // is cleared when FreeSomeSpace returns false, and the loop ends once no request is left or a
    // stop was asked for.
    for (;;) {
        bool serve[2];
        QString folder[2];
        QString recordFolder;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop || (!m_request[kRecordDrive] && !m_request[kPictureDrive])) {
                m_running = false;
                m_cv.notify_all();
                break;
            }
            for (int d : {kRecordDrive, kPictureDrive}) {
                serve[d] = m_request[d];
                folder[d] = m_folder[d];
            }
            recordFolder = m_recordFolder;
        }
        for (int d : {kRecordDrive, kPictureDrive}) {
            if (!serve[d] || m_stop)
                continue;
            if (!FreeSomeSpace(folder[d], recordFolder, &passedOver)) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_request[d] = false;
            }
        }
    }
    m_db.CloseThreadConnection();
}

bool CRecordIndex::FreeSomeSpace(const QString& folder, const QString& recordFolder,
                                 std::set<QString>* passedOver)
{
    const uint64_t minimum = MinimumFreeMiB(CAppContext::GetInstance()->nMiniLimitSpace.load());
    uint64_t freeMiB = 0;
    // A failed reading or a missing volume id returns false, which clears the drive's request.
    if (!m_disk->FreeMiB(folder, &freeMiB)) {
        // Deleting blindly could empty the disk: without a reading nothing is deleted.
        qWarning("recording index: free space of \"%s\" unknown; nothing deleted", qPrintable(folder));
        return false;
    }
    // Deletion runs only while free space is at or below the minimum.
    if (freeMiB > minimum)
        return false;
    uint64_t volume = 0;
    if (!m_disk->VolumeId(folder, &volume))
        return false;

    // The oldest manual recordings of this volume; rows of vanished files are cleared on the way.
    std::vector<VG_Record_File_Info> rows;
    // The filter skips paths already passed over and keeps rows of vanished files so they get
    // cleared. It keeps only files on the folder's own volume.
    m_db.SelectByDrive(GetDriveName(folder), &rows, kFilesPerPass, RECORD_TABLE_MANUAL,
                       [&](const VG_Record_File_Info& e) {
                           const QString path = CRecordIndexDb::EntryPath(e);
                           if (passedOver->count(path))
                               return false;
                           if (!QFileInfo::exists(path))
                               return true;
                           uint64_t fileVolume = 0;
                           return m_disk->VolumeId(path, &fileVolume) && fileVolume == volume;
                       });
    bool progress = false;
    for (const VG_Record_File_Info& e : rows) {
        if (m_stop)
            return true; // the request stays raised
        const QString path = CRecordIndexDb::EntryPath(e);
        // The path is marked before any attempt, so a file that fails to delete is not tried again
        // in this run.
        passedOver->insert(path);
        // The index is a file on disk like any other: a damaged or edited row must not make the
        // recycler delete the user's own files.
        if (QFileInfo::exists(path) && !LiesInsideFolder(path, recordFolder)) {
            qWarning("recording index: \"%s\" is not in the recording folder; not deleted", qPrintable(path));
            continue;
        }
        if (QFileInfo::exists(path) && !m_disk->Remove(path))
            continue; // the row stays, with its file
        // The row goes when its file was removed or was already missing.
        m_db.DeleteByFilePath(path, RECORD_TABLE_MANUAL);
        progress = true;
        // Recordings are the user's: delete no more than the room asked for.
        if (m_disk->FreeMiB(folder, &freeMiB) && freeMiB > minimum)
            return false;
    }
    if (!progress) {
        qWarning("recording index: \"%s\" is short of room and no indexed recording can be deleted",
                 qPrintable(folder));
        return false;
    }
    return true;
}

// ---- Operation log ----------------------------------------------------------------------------------

void CRecordIndex::PostOperationLog(const QString& text)
{
    // The message is zero-filled first. The text is cut to the size of text1 by CopyUtf8Field, and
    // param[7] carries the time of posting.
    Inner_Msg_t msg;
    std::memset(&msg, 0, sizeof msg);
    msg.id = 5;
    msg.kind = MSG_KIND_NOTIFY;
    msg.param[1] = 10; // the operation log
    msg.param[7] = static_cast<intptr_t>(QDateTime::currentSecsSinceEpoch());
    const QByteArray utf8 = text.toUtf8();
    CopyUtf8Field(msg.text1, sizeof msg.text1, utf8.constData(), static_cast<size_t>(utf8.size()));
    CAppContext::GetInstance()->PostGuiMessage(msg);
}
