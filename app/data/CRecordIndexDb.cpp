#include "CRecordIndexDb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cstring>
#include <iterator>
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
           CreateFileNameIndex(db, table);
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
                                 "INTEGER NOT NULL, fileDevice INTEGER, fileInode INTEGER)"),
                  {}))
        return false;
    // A table an older program made lacks the file's identity.
    QStringList columns;
    if (!Prepared(q, QStringLiteral("PRAGMA table_info(OpenRecord)"), {}))
        return false;
    while (q.next())
        columns << q.value(1).toString();
    for (const char* column : {"fileDevice", "fileInode"})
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
    return Prepared(q,
                    QStringLiteral("INSERT OR REPLACE INTO OpenRecord (filePath,devID,ip,channelNo,startTime,"
                                   "recordType,writerPid,fileDevice,fileInode) VALUES(?,?,?,?,?,?,?,?,?)"),
                    {SqlText(EntryPath(entry)), qint64(static_cast<uint32_t>(entry.nDeviceId)),
                     SqlText(QString::fromStdString(FieldString(entry.szDeviceAddress))),
                     int(entry.byChannel), qint64(entry.tStart), int(entry.byRecordType), writerPid, device,
                     inode});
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
                                 "fileDevice, fileInode FROM OpenRecord ORDER BY rowid"),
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
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Prepared(q,
                  QStringLiteral("SELECT %1 FROM %2 WHERE devID=? AND channelNo=? AND recordType=? AND "
                                 "startTime<=? AND endTime>=? ORDER BY id LIMIT ?")
                      .arg(QLatin1String(kColumns), QLatin1String(TableName(TableOfQuery(query)))),
                  {qint64(static_cast<uint32_t>(query.nDeviceId)), query.nChannel, query.nRecordType,
                   qint64(query.tEnd), qint64(query.tBegin), most}))
        return -1;
    int n = 0;
    while (q.next()) {
        out->push_back(EntryOfRow(q));
        ++n;
    }
    return n;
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
    const QString marks = QStringLiteral("?,").repeated(names).chopped(1);
    // SQLite runs the parts of UNION ALL one after another, each in its index's order (name, then rowid).
    QStringList parts;
    for (const NamedTable& t : kTablesByName)
        parts << QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                     .arg(QLatin1String(t.columns), QLatin1String(t.table), QLatin1String(kFileNameOfPath),
                          marks);
    return parts.join(QStringLiteral(" UNION ALL "));
}

int CRecordIndexDb::SelectByFileNames(const QStringList& names, std::vector<VG_Record_File_Info>* out)
{
    if (!m_pool.ForThisThread().isOpen())
        return -1;
    QStringList wanted = names;
    wanted.removeDuplicates();
    wanted.removeAll(QString());
    // Each name is bound once per table: well below SQLite's least limit of bound values (999).
    constexpr qsizetype kNamesPerStatement = 200;
    int n = 0;
    for (qsizetype first = 0; first < wanted.size(); first += kNamesPerStatement) {
        const QStringList chunk = wanted.mid(first, kNamesPerStatement);
        // Asked once per local file opened: the statement is prepared once per connection and count of
        // names, and only bound and run afterwards.
        // The statement of one name (a lookup per open file) is made once for the process.
        static const QString kOneNameSql = FileNamesSql(1);
        QSqlQuery* q = m_pool.Prepared(chunk.size() == 1 ? kOneNameSql : FileNamesSql(int(chunk.size())),
                                       "recording index");
        if (!q)
            return -1;
        int value = 0;
        for (int table = 0; table < int(std::size(kTablesByName)); ++table)
            for (const QString& name : chunk)
                q->bindValue(value++, SqlText(name));
        if (!q->exec()) {
            qWarning("recording index: the lookup by file names: %s", qPrintable(q->lastError().text()));
            q->finish();
            return -1;
        }
        while (q->next()) {
            out->push_back(EntryOfRow(*q));
            ++n;
        }
        q->finish();
    }
    return n;
}

bool CRecordIndexDb::DeleteByFilePath(const QString& path, RecordTableKind kind)
{
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return Prepared(q,
                    QStringLiteral("DELETE FROM %1 WHERE filePath=?").arg(QLatin1String(TableOrManual(kind))),
                    {SqlText(path)});
}
