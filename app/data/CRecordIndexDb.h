#pragma once
// The SQL side of the recording index: the tables ManualRecord, TimeRecord and Picture of
// StoryageInfo.db in the data folder, all of one layout:
//   id, devID, ip, channelNo, startTime, endTime (seconds since 1970), recordType, filesize (KiB),
//   fileDriver (the path's drive name, GetDriveName), filePath.
// Values reach SQLite as bound parameters, so a quote in a path or an address stores like any
// other character.
//
// Threads: any thread; each runs its statements on its own connection (SqlConnectionPool).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "OwnFiles.h"
#include "QuenSDK.h" // VG_Record_File_Info, VG_Record_Query_Info
#include "SqlConnectionPool.h"

enum RecordTableKind { RECORD_TABLE_MANUAL = 0, RECORD_TABLE_TIME = 1, RECORD_TABLE_PICTURE = 2 };

// What identifies a file whatever name it has (its disk, inode and birth time; inode 0: not known).
using RecordFileIdentity = ownfiles::FileId;

class CRecordIndexDb {
public:
    // A manual recording from a live window.
    static constexpr int kManualRecordType = 4;

    CRecordIndexDb();

    // Opens dataFolder/StoryageInfo.db (the folder is not created) and creates the three tables and
    // their indexes (of file names, of channels) where they are missing. False when the folder is missing or
    // the file cannot be opened.
    bool Open(const QString& dataFolder);
    // Closes every connection; a later statement opens its thread's connection again.
    void Close();
    // Closes the calling thread's connection (a worker thread before it ends).
    void CloseThreadConnection();

    // Creates the kind's table, its file-name index and its channel index where they are missing; false
    // for an unknown kind or a failed statement.
    bool CreateTable(RecordTableKind kind);
    // Adds the entry to Picture (picture flag set), ManualRecord (record type 4) or TimeRecord.
    bool Insert(const VG_Record_File_Info& entry);
    // Appends the rows of the query's device, channel and record type whose span meets
    // [tBegin, tEnd] (both ends included), in the order they were added, at most nMaxEntries
    // (and at most limit when limit is not negative). The table is the query's (see TableOfQuery); its
    // channel index (made at open where an older file lacks it) serves the search, so it reads the
    // channel's rows, not the table. Returns the row count, or -1 when the statement fails.
    int SelectByChannel(const VG_Record_Query_Info& query, std::vector<VG_Record_File_Info>* out,
                        int limit = -1);
    // The statement SelectByChannel runs on the kind's table (values: device, channel, record type, the
    // span's end, its beginning, the most rows): for a check of the query plan.
    static QString ChannelSql(RecordTableKind kind);
    // Appends, oldest added first, up to limit rows of the kind's table whose drive name is drive
    // and that accept() takes (all when it is empty). Returns the count, or -1 when the statement
    // fails.
    int SelectByDrive(const QString& drive, std::vector<VG_Record_File_Info>* out, int limit,
                      RecordTableKind kind,
                      const std::function<bool(const VG_Record_File_Info&)>& accept = {});
    // Deletes the kind's rows with that path (found through the file-name index).
    bool DeleteByFilePath(const QString& path, RecordTableKind kind);
    // The same for every path, in one transaction; false when any row could not be deleted.
    bool DeleteByFilePaths(const QStringList& paths, RecordTableKind kind);
    // Its statement (values: the path, four times): for a check of the query plan.
    static QString DeleteByFilePathSql(RecordTableKind kind);
    // Appends the rows of ManualRecord, TimeRecord, Picture and OpenRecord whose path's file name (the
    // text after its last "/") is one of names, compared exactly: what the index holds of files of those
    // names, wherever they lie (an open row's end and size are 0), table by table in that order, the rows
    // of one name in the order they were added. Each table has an index on its paths' file names (made at
    // open where an older file lacks it), so the lookup reads only the rows it finds. Returns the count, or
    // -1 when a statement fails.
    int SelectByFileNames(const QStringList& names, std::vector<VG_Record_File_Info>* out);
    // The statement SelectByFileNames runs for that many names (the names :n0, :n1, ..., each bound once
    // and read by every table's part): for a check of the query plan.
    static QString FileNamesSql(int names);

    // Files being written and not yet indexed, in the table OpenRecord (filePath, devID, ip,
    // channelNo, startTime, recordType, writerPid, fileDevice, fileInode, fileBorn): a writer notes a
    // file when it begins it and indexes it with InsertAndClose when it is complete, so that the files of
    // a writer that was killed can be found, recovered and indexed by the next one. fileDevice and
    // fileInode (NULL in notes of older programs and of writers that cannot tell them) identify the file
    // the writer made, and fileBorn (ns since 1970; NULL where it is not known) its birth, so that a file
    // of another at the noted name, one made under a reused inode among them, is never taken for it.
    using OpenFileId = RecordFileIdentity;
    struct OpenRow {
        VG_Record_File_Info entry; // device, channel, address, start, record type and path; end 0
        qint64 writerPid = 0;
        OpenFileId file;
    };
    // Creates OpenRecord and its file-name index where they are missing, and adds the file's identity
    // columns to a table of an older file (nullable, so older programs go on writing and reading it).
    bool CreateOpenTable();
    // Notes (or notes again) the entry's path as being written by that process, made as file.
    bool InsertOpen(const VG_Record_File_Info& entry, qint64 writerPid, OpenFileId file = {});
    // Inserts the entry as Insert does and removes its path's open row, both or neither.
    bool InsertAndClose(const VG_Record_File_Info& entry);
    // Appends every open row, oldest first; the count, or -1 when the statement fails.
    int SelectOpen(std::vector<OpenRow>* out);
    bool DeleteOpen(const QString& path);

    static RecordTableKind TableOfQuery(const VG_Record_Query_Info& query);
    static RecordTableKind TableOfEntry(const VG_Record_File_Info& entry);
    // The path of an entry (its field need not be terminated).
    static QString EntryPath(const VG_Record_File_Info& entry);

private:
    bool InsertOn(QSqlDatabase& db, const VG_Record_File_Info& entry);

    SqlConnectionPool m_pool;
};
