#pragma once
// The recording index: every recording and picture file the program writes to the local disks, in
// StoryageInfo.db (CRecordIndexDb). The playback page searches it for a channel's local recordings and
// gets back only entries whose files still exist; the live view and the alarm pages add an entry per
// finished recording and picture, and ask the index to free space when a disk runs short. A recycler
// thread then deletes the oldest indexed manual recordings on that disk, file and row together, until
// the disk has room again.
//
// On Linux a "drive" is the volume that holds a folder: the recycler deletes only recordings that lie
// on the volume of the folder short of room (the index's drive names are empty for Linux paths).
//
// Threads: the query and the add may come from any thread (the GUI thread, the message pump); a
// request comes from the GUI thread, since it reads the context's folder settings, which only the GUI
// thread reads (a handler on the pump thread hands it over). The recycler runs on its own thread.
// Each thread runs its statements on its own connection. The recovery at start runs on a thread of
// its own too, stopped and joined by the destructor.
// m_mutex guards the request flags, the folders, the running and stop flags; m_cv tells waiters that
// the recycler ended. The index owns the recycler thread and joins it before it dies.
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "CMyThread.h"
#include "CRecordIndexDb.h"
#include "RecycleDisk.h"

class CRecordIndex {
public:
    // The recycler takes at most this many of the oldest recordings per pass (checking the disk after
    // each file), then selects again.
    static constexpr int kFilesPerPass = 10;

    // The program's index over the data folder, created on the first call (GUI thread, not guarded).
    static CRecordIndex* GetInstance();
    // Stops the recycler and deletes the instance.
    static void DestroyInstance();

    // Opens dataFolder/StoryageInfo.db with its three tables. disk: null for the local disks.
    explicit CRecordIndex(const QString& dataFolder, std::shared_ptr<IRecycleDisk> disk = nullptr);
    // StopRecycler, then closes the database.
    ~CRecordIndex();
    CRecordIndex(const CRecordIndex&) = delete;
    CRecordIndex& operator=(const CRecordIndex&) = delete;

    // The query's entries whose files exist, in the order they were added, into out (at most
    // capacity and at most the query's nMaxEntries); each is flagged local and carries the query's
    // picture flag. Rows whose files are gone are deleted from the index. The count, or -1 when the
    // search failed.
    int QueryRecords(VG_Record_Query_Info query, VG_Record_File_Info* out, int capacity);
    // Indexes the entry: whether it was stored. A manual recording's note (NoteRecording) goes with it.
    bool AddRecord(VG_Record_File_Info entry);
    // Notes a manual recording that this process begins (its final path, device, address, channel,
    // start) and what identifies the file it made (file: from the decoder), so that a later start finds
    // and indexes what is left of it if this process is killed, and never another's file at its name.
    // Any thread; false when the program's index does not exist or the note was not stored.
    static bool NoteRecording(const VG_Record_File_Info& entry, CRecordIndexDb::OpenFileId file = {});
    // Drops the note of path (a recording that was kept under another name, or not at all). Any thread;
    // false when the program's index does not exist or the note could not be dropped.
    static bool ForgetRecording(const QString& path);
    // What the program's index holds of files of these names (CRecordIndexDb::SelectByFileNames): their
    // rows, appended to out. Any thread; the count, or -1 when the program's index does not exist or the
    // lookup failed.
    static int RowsOfFileNames(const QStringList& names, std::vector<VG_Record_File_Info>* out);

    // Recovers, on a thread of its own, what killed processes left in the folders (LeftoverRecordings:
    // recordings made readable and indexed, partial files and stale reserves removed); the counts are
    // logged and, when anything was found, told in the operation log. GUI thread, once at start.
    void StartRecovery(const QStringList& folders);
    // Waits until the recovery has ended (at once when none runs); a stop ends it after the file in hand.
    void WaitForRecovery(bool stop);

    // Asks for room on the picture folder's disk (pictureDrive) or the manual-recording folder's disk
    // (folders: Storage/PicturePath, Storage/HandleRecordPath), starting the recycler when it is not
    // running. With wait, returns when the recycler has ended (true); otherwise false at once.
    // The recycler frees a disk only while its free space is at most Storage/MiniLimitSpace
    // (MinimumFreeMiB): it deletes the oldest indexed manual recordings on it, one by one until the
    // disk has room (at most kFilesPerPass per pass), and gives up the request when nothing more can
    // be freed.
    bool RequestRecycle(bool pictureDrive, bool wait);
    // Stops the recycler after the file in hand and waits for it; true once it has ended. Requests not
    // yet served stay raised and are served when a later request starts the recycler again.
    bool StopRecycler();
    bool IsRecycling() const;
    // True from a stop until a later request starts the recycler again; any thread.
    bool IsStopping() const { return m_stop; }

    // Posts an operation-log notice (message 5, log type 10, the current time, the text) to the GUI
    // message queue; the main window adds it to the operation log.
    static void PostOperationLog(const QString& text);

    // The free space a disk must keep: Storage/MiniLimitSpace is entered in GB; 0 or less means 1 MiB.
    static uint64_t MinimumFreeMiB(int limitSetting);

    CRecordIndexDb& Db() { return m_db; }

private:
    enum Drive { kRecordDrive = 0, kPictureDrive = 1 };

    static int RecyclerMain(void* self);
    void RecycleLoop();
    // One pass for one drive: false when its request is done (room enough, or nothing to free).
    // Rows whose paths are in passedOver are not selected; every row handled joins them.
    bool FreeSomeSpace(const QString& folder, const QString& recordFolder, std::set<QString>* passedOver);

    static CRecordIndex* s_instance;

    CRecordIndexDb m_db;
    std::shared_ptr<IRecycleDisk> m_disk;

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_request[2] = {false, false};
    QString m_folder[2];
    QString m_recordFolder; // the manual-recording folder: the only place the recycler deletes in
    bool m_running = false;
    std::atomic<bool> m_stop{false};
    CMyThread m_thread;

    std::thread m_recovery;
    std::atomic<bool> m_recoveryStop{false};
};
