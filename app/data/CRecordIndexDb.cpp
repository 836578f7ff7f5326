#include "CRecordIndexDb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <utility>

#include "FieldText.h"
#include "UtilityFunctions.h"

namespace {

const char* const kTableNames[] = {"ManualRecord", "TimeRecord", "Picture"};

const char* TableName(RecordTableKind kind)
{
    return kind >= RECORD_TABLE_MANUAL && kind <= RECORD_TABLE_PICTURE ? kTableNames[kind] : nullptr;
}

// Kinds other than 1 and 2 mean ManualRecord in the drive selection and the delete.
const char* TableOrManual(RecordTableKind kind)
{
    return kind == RECORD_TABLE_TIME || kind == RECORD_TABLE_PICTURE ? kTableNames[kind] : kTableNames[0];
}

const char kColumns[] = "devID, channelNo, startTime, endTime, recordType, filesize, filePath";

bool Prepared(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    return RunBoundSql(q, sql, values, "recording index");
}

// The file name of a row's path: the path without what rtrim leaves of it once every character but "/"
// is trimmed from its end, i.e. its folder with the last "/". The index of each table is built on this
// very expression, and SQLite uses an index on an expression only for a lookup that writes the same one.
const char kFileNameOfPath[] = "replace(filePath, rtrim(filePath, replace(filePath, '/', '')), '')";

// The tables SelectByFileNames reads, in the order their rows are given, each with the columns EntryOfRow
// reads (an open row's end and size are 0).
struct NamedTable {
    const char* table;
    const char* columns;
};
const NamedTable kTablesByName[] = {
    {"ManualRecord", kColumns},
    {"TimeRecord", kColumns},
    {"Picture", kColumns},
    {"OpenRecord", "devID, channelNo, startTime, 0, recordType, 0, filePath"}};

// Creates the index of the file names of the table's paths where it is missing. An index is read and
// kept up to date by any program that opens the file, the versions before this one among them: their
// inserts and deletes maintain it, and their own lookup by this expression uses it.
bool CreateFileNameIndex(QSqlDatabase& db, const char* table)
{
    QSqlQuery q(db);
    return Prepared(q,
                    QStringLiteral("CREATE INDEX IF NOT EXISTS %1_fileName ON %1(%2)")
                        .arg(QLatin1String(table), QLatin1String(kFileNameOfPath)),
                    {});
}

// Creates the index the search of a channel's recordings (SelectByChannel) reads where it is missing: the
// rows of one device, channel and record type in the order of their start, with their end beside it, so
// that the search reads only that channel's entries up to the span's end and the rows that meet the span.
// Like the file-name index, it is kept up to date by any program that writes the file.
bool CreateChannelIndex(QSqlDatabase& db, const char* table)
{
    QSqlQuery q(db);
    return Prepared(
        q,
        QStringLiteral("CREATE INDEX IF NOT EXISTS %1_channel ON %1(devID, channelNo, recordType, "
                       "startTime, endTime)")
            .arg(QLatin1String(table)),
        {});
}

// An entry read from the index: zero but for the columns read, flagged as local.
VG_Record_File_Info EntryOfRow(const QSqlQuery& q)
{
    VG_Record_File_Info e;
    std::memset(&e, 0, sizeof e);
    e.nDeviceId = static_cast<int32_t>(q.value(0).toLongLong());
    e.byChannel = static_cast<uint8_t>(q.value(1).toLongLong());
    e.tStart = static_cast<uint32_t>(q.value(2).toLongLong());
    e.tEnd = static_cast<uint32_t>(q.value(3).toLongLong());
    e.byRecordType = static_cast<uint8_t>(q.value(4).toLongLong());
    e.nFileSize = static_cast<int32_t>(q.value(5).toLongLong());
    const QByteArray path = q.value(6).toString().toUtf8();
    CopyUtf8Field(e.szFileName, sizeof e.szFileName, path.constData(), static_cast<size_t>(path.size()));
    e.byLocal = 1;
    return e;
}

// The same of a row read through the SQLite C API (the columns of kTablesByName).
VG_Record_File_Info EntryOfStatement(sqlite3_stmt* row)
{
    VG_Record_File_Info e;
    std::memset(&e, 0, sizeof e);
    e.nDeviceId = static_cast<int32_t>(sqlite3_column_int64(row, 0));
    e.byChannel = static_cast<uint8_t>(sqlite3_column_int64(row, 1));
    e.tStart = static_cast<uint32_t>(sqlite3_column_int64(row, 2));
    e.tEnd = static_cast<uint32_t>(sqlite3_column_int64(row, 3));
    e.byRecordType = static_cast<uint8_t>(sqlite3_column_int64(row, 4));
    e.nFileSize = static_cast<int32_t>(sqlite3_column_int64(row, 5));
    const auto* path = reinterpret_cast<const char*>(sqlite3_column_text(row, 6));
    CopyUtf8Field(e.szFileName, sizeof e.szFileName, path ? path : "",
                  static_cast<size_t>(sqlite3_column_bytes(row, 6)));
    e.byLocal = 1;
    return e;
}

} // namespace

CRecordIndexDb::CRecordIndexDb() : m_pool(QStringLiteral("StoryageInfo")) {}

bool CRecordIndexDb::Open(const QString& dataFolder)
{
    if (!m_pool.Open(dataFolder, "StoryageInfo.db", "recording index"))
        return false;
    bool ok = true;
    for (RecordTableKind kind : {RECORD_TABLE_MANUAL, RECORD_TABLE_TIME, RECORD_TABLE_PICTURE})
        ok = CreateTable(kind) && ok;
    return ok;
}

void CRecordIndexDb::Close()
{
    m_pool.CloseAll();
}

void CRecordIndexDb::CloseThreadConnection()
{
    m_pool.CloseThisThread();
}

bool CRecordIndexDb::CreateTable(RecordTableKind kind)
{
    const char* table = TableName(kind);
    if (!table)
        return false;
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return Prepared(q,
                    QStringLiteral(
                        "CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY AUTOINCREMENT,devID INTEGER "
                        "NOT NULL, ip VARCHAR(256) NOT NULL,channelNo INTEGER NOT NULL, startTime INTEGER "
                        "NOT NULL, endTime INTEGER NOT NULL, recordType INTEGER NOT NULL, filesize "
                        "INTEGER NOT NULL, fileDriver VARCHAR(256) NOT NULL,filePath VARCHAR(256) NOT "
                        "NULL)")
                        .arg(QLatin1String(table)),
                    {}) &&
           CreateFileNameIndex(db, table) && CreateChannelIndex(db, table);
}

RecordTableKind CRecordIndexDb::TableOfQuery(const VG_Record_Query_Info& query)
{
    if (query.byPicture)
        return RECORD_TABLE_PICTURE;
    return query.nRecordType == kManualRecordType ? RECORD_TABLE_MANUAL : RECORD_TABLE_TIME;
}

RecordTableKind CRecordIndexDb::TableOfEntry(const VG_Record_File_Info& entry)
{
    if (entry.byPicture)
        return RECORD_TABLE_PICTURE;
    return entry.byRecordType == kManualRecordType ? RECORD_TABLE_MANUAL : RECORD_TABLE_TIME;
}

QString CRecordIndexDb::EntryPath(const VG_Record_File_Info& entry)
{
    return QString::fromStdString(FieldString(entry.szFileName));
}

bool CRecordIndexDb::Insert(const VG_Record_File_Info& entry)
{
    QSqlDatabase db = m_pool.ForThisThread();
    return db.isOpen() && InsertOn(db, entry);
}

bool CRecordIndexDb::InsertOn(QSqlDatabase& db, const VG_Record_File_Info& entry)
{
    const QString path = EntryPath(entry);
    QSqlQuery q(db);
    return Prepared(q,
                    QStringLiteral("INSERT INTO %1 (devID,ip,channelNo,startTime,endTime,recordType,filesize,"
                                   "fileDriver,filePath) VALUES(?,?,?,?,?,?,?,?,?)")
                        .arg(QLatin1String(TableName(TableOfEntry(entry)))),
                    {qint64(static_cast<uint32_t>(entry.nDeviceId)),
                     SqlText(QString::fromStdString(FieldString(entry.szDeviceAddress))),
                     int(entry.byChannel), qint64(entry.tStart), qint64(entry.tEnd), int(entry.byRecordType),
                     entry.nFileSize, SqlText(GetDriveName(path)), SqlText(path)});
}

bool CRecordIndexDb::CreateOpenTable()
{
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    if (!Prepared(q,
                  QStringLiteral("CREATE TABLE IF NOT EXISTS OpenRecord (filePath VARCHAR(256) PRIMARY KEY, "
                                 "devID INTEGER NOT NULL, ip VARCHAR(256) NOT NULL, channelNo INTEGER NOT "
                                 "NULL, startTime INTEGER NOT NULL, recordType INTEGER NOT NULL, writerPid "
                                 "INTEGER NOT NULL, fileDevice INTEGER, fileInode INTEGER, "
                                 "fileBorn INTEGER)"),
                  {}))
        return false;
    // A table an older program made lacks the file's identity.
    QStringList columns;
    if (!Prepared(q, QStringLiteral("PRAGMA table_info(OpenRecord)"), {}))
        return false;
    while (q.next())
        columns << q.value(1).toString();
    for (const char* column : {"fileDevice", "fileInode", "fileBorn"})
        if (!columns.contains(QLatin1String(column)) &&
            !Prepared(
                q, QStringLiteral("ALTER TABLE OpenRecord ADD COLUMN %1 INTEGER").arg(QLatin1String(column)),
                {}))
            return false;
    return CreateFileNameIndex(db, "OpenRecord");
}

bool CRecordIndexDb::InsertOpen(const VG_Record_File_Info& entry, qint64 writerPid, OpenFileId file)
{
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    const QVariant device = file.Known() ? QVariant(qint64(file.device)) : QVariant();
    const QVariant inode = file.Known() ? QVariant(qint64(file.inode)) : QVariant();
    const QVariant born = file.Known() && file.bornNs != 0 ? QVariant(qint64(file.bornNs)) : QVariant();
    return Prepared(q,
                    QStringLiteral("INSERT OR REPLACE INTO OpenRecord (filePath,devID,ip,channelNo,startTime,"
                                   "recordType,writerPid,fileDevice,fileInode,fileBorn) "
                                   "VALUES(?,?,?,?,?,?,?,?,?,?)"),
                    {SqlText(EntryPath(entry)), qint64(static_cast<uint32_t>(entry.nDeviceId)),
                     SqlText(QString::fromStdString(FieldString(entry.szDeviceAddress))),
                     int(entry.byChannel), qint64(entry.tStart), int(entry.byRecordType), writerPid, device,
                     inode, born});
}

bool CRecordIndexDb::InsertAndClose(const VG_Record_File_Info& entry)
{
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen() || !db.transaction())
        return false;
    QSqlQuery q(db);
    if (InsertOn(db, entry) &&
        Prepared(q, QStringLiteral("DELETE FROM OpenRecord WHERE filePath=?"), {SqlText(EntryPath(entry))}) &&
        db.commit())
        return true;
    db.rollback();
    return false;
}

int CRecordIndexDb::SelectOpen(std::vector<OpenRow>* out)
{
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return -1;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Prepared(q,
                  QStringLiteral("SELECT devID, channelNo, startTime, recordType, filePath, ip, writerPid, "
                                 "fileDevice, fileInode, fileBorn FROM OpenRecord ORDER BY rowid"),
                  {}))
        return -1;
    int n = 0;
    while (q.next()) {
        OpenRow row;
        std::memset(&row.entry, 0, sizeof row.entry);
        row.entry.nDeviceId = static_cast<int32_t>(q.value(0).toLongLong());
        row.entry.byChannel = static_cast<uint8_t>(q.value(1).toLongLong());
        row.entry.tStart = static_cast<uint32_t>(q.value(2).toLongLong());
        row.entry.byRecordType = static_cast<uint8_t>(q.value(3).toLongLong());
        const QByteArray path = q.value(4).toString().toUtf8();
        CopyUtf8Field(row.entry.szFileName, sizeof row.entry.szFileName, path.constData(),
                      size_t(path.size()));
        const QByteArray address = q.value(5).toString().toUtf8();
        CopyUtf8Field(row.entry.szDeviceAddress, sizeof row.entry.szDeviceAddress, address.constData(),
                      size_t(address.size()));
        row.writerPid = q.value(6).toLongLong();
        if (!q.value(7).isNull() && !q.value(8).isNull()) {
            row.file.device = uint64_t(q.value(7).toLongLong());
            row.file.inode = uint64_t(q.value(8).toLongLong());
            row.file.bornNs = q.value(9).isNull() ? 0 : q.value(9).toLongLong();
        }
        out->push_back(row);
        ++n;
    }
    return n;
}

bool CRecordIndexDb::DeleteOpen(const QString& path)
{
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return Prepared(q, QStringLiteral("DELETE FROM OpenRecord WHERE filePath=?"), {SqlText(path)});
}

int CRecordIndexDb::SelectByChannel(const VG_Record_Query_Info& query, std::vector<VG_Record_File_Info>* out,
                                    int limit)
{
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return -1;
    int most = query.nMaxEntries;
    if (limit >= 0 && limit < most)
        most = limit;
    if (most <= 0)
        return 0; // SQLite reads a negative limit as none
    QSqlQuery* q = m_pool.Prepared(ChannelSql(TableOfQuery(query)), "recording index");
    if (!q)
        return -1;
    const QVariantList values{qint64(static_cast<uint32_t>(query.nDeviceId)),
                              query.nChannel,
                              query.nRecordType,
                              qint64(query.tEnd),
                              qint64(query.tBegin),
                              most};
    for (int i = 0; i < int(values.size()); ++i)
        q->bindValue(i, values[i]);
    if (!q->exec()) {
        qWarning("recording index: the search of a channel: %s", qPrintable(q->lastError().text()));
        q->finish();
        return -1;
    }
    int n = 0;
    while (q->next()) {
        out->push_back(EntryOfRow(*q));
        ++n;
    }
    q->finish();
    return n;
}

QString CRecordIndexDb::ChannelSql(RecordTableKind kind)
{
    // The first rows by id of those the channel index finds: SQLite reads the channel's entries that start
    // before the span's end, keeps those that end inside or after it, and sorts what it kept by id.
    return QStringLiteral("SELECT %1 FROM %2 WHERE devID=? AND channelNo=? AND recordType=? AND startTime<=? "
                          "AND endTime>=? ORDER BY id LIMIT ?")
        .arg(QLatin1String(kColumns), QLatin1String(TableOrManual(kind)));
}

int CRecordIndexDb::SelectByDrive(const QString& drive, std::vector<VG_Record_File_Info>* out, int limit,
                                  RecordTableKind kind,
                                  const std::function<bool(const VG_Record_File_Info&)>& accept)
{
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return -1;
    if (limit <= 0)
        return 0;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Without a filter SQLite stops at the limit; with one, rows are read until enough are taken.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE fileDriver=? ORDER BY id")
                      .arg(QLatin1String(kColumns), QLatin1String(TableOrManual(kind)));
    if (!accept)
        sql += QStringLiteral(" LIMIT ?");
    bool ran = accept ? Prepared(q, sql, {SqlText(drive)}) : Prepared(q, sql, {SqlText(drive), limit});
    if (!ran)
        return -1;
    int n = 0;
    while (n < limit && q.next()) {
        const VG_Record_File_Info e = EntryOfRow(q);
        if (accept && !accept(e))
            continue;
        out->push_back(e);
        ++n;
    }
    return n;
}

QString CRecordIndexDb::FileNamesSql(int names)
{
    // Each name is one named value (:n0, :n1, ...) that every table's part reads: it is bound once.
    QStringList marks;
    for (int i = 0; i < names; ++i)
        marks << QStringLiteral(":n%1").arg(i);
    // SQLite runs the parts of UNION ALL one after another, each in its index's order (name, then rowid).
    QStringList parts;
    for (const NamedTable& t : kTablesByName)
        parts << QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                     .arg(QLatin1String(t.columns), QLatin1String(t.table), QLatin1String(kFileNameOfPath),
                          marks.join(QLatin1Char(',')));
    return parts.join(QStringLiteral(" UNION ALL "));
}

int CRecordIndexDb::SelectByFileNames(const QStringList& names, std::vector<VG_Record_File_Info>* out)
{
    QStringList wanted = names;
    if (wanted.size() > 1)
        wanted.removeDuplicates();
    wanted.removeAll(QString());
    if (wanted.isEmpty())
        return m_pool.ForThisThread().isOpen() ? 0 : -1;
    // Well below SQLite's least limit of bound values (999).
    constexpr qsizetype kNamesPerStatement = 200;
    // The statement of one name (a lookup per local file opened) is made once for the process; every
    // statement is prepared once per connection and count of names, and only bound and run afterwards.
    static const QString kOneNameSql = FileNamesSql(1);
    int n = 0;
    for (qsizetype first = 0; first < wanted.size(); first += kNamesPerStatement) {
        const qsizetype count = std::min(kNamesPerStatement, wanted.size() - first);
        QSqlQuery* q =
            m_pool.Prepared(count == 1 ? kOneNameSql : FileNamesSql(int(count)), "recording index");
        // The statement is bound, run and read through the SQLite handle QtSql prepared it as, on this
        // thread's connection: QtSql would describe every column and turn every value into a QVariant at
        // each run, about a quarter more than SQLite's own work for one name.
        const QVariant handle = q ? q->result()->handle() : QVariant();
        if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0 ||
            !*static_cast<sqlite3_stmt* const*>(handle.constData()))
            return -1;
        sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
        // The names' values (:n0, :n1, ...) are numbered in the order they first appear, which is theirs.
        for (qsizetype i = 0; i < count; ++i) {
            const QByteArray utf8 = wanted[first + i].toUtf8();
            sqlite3_bind_text(statement, int(i) + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            out->push_back(EntryOfStatement(statement));
            ++n;
        }
        if (step != SQLITE_DONE)
            qWarning("recording index: the lookup by file names: %s",
                     sqlite3_errmsg(sqlite3_db_handle(statement)));
        // Reset, the statement holds no read lock until it runs again.
        sqlite3_reset(statement);
        if (step != SQLITE_DONE)
            return -1;
    }
    return n;
}

bool CRecordIndexDb::DeleteByFilePath(const QString& path, RecordTableKind kind)
{
    return DeleteByFilePaths({path}, kind);
}

bool CRecordIndexDb::DeleteByFilePaths(const QStringList& paths, RecordTableKind kind)
{
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    // One transaction: the file is written and synced once, not once per path.
    const bool together = paths.size() > 1 && db.transaction();
    bool ok = true;
    QSqlQuery q(db);
    for (const QString& path : paths) {
        const QString value = SqlText(path);
        ok = Prepared(q, DeleteByFilePathSql(kind), {value, value, value, value}) && ok;
    }
    if (together && !db.commit()) {
        db.rollback();
        return false;
    }
    return ok;
}

QString CRecordIndexDb::DeleteByFilePathSql(RecordTableKind kind)
{
    // The rows of the path's file name, found by the file-name index, and of them those of the path: a
    // search that drops the rows of vanished files reads only those rows, not the table.
    return QStringLiteral("DELETE FROM %1 WHERE %2=%3 AND filePath=?")
        .arg(QLatin1String(TableOrManual(kind)), QLatin1String(kFileNameOfPath),
             QString::fromLatin1(kFileNameOfPath).replace(QLatin1String("filePath"), QLatin1String("?")));
}
