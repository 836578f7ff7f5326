#include "CLogStore.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sqlite3.h>

#include "CAppContext.h"
#include "FieldText.h"
#include "LogQuerySql.h"

namespace {

bool RunBound(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    return RunBoundSql(q, sql, values, "log database");
}

// A text column of the current row (empty for NULL).
QString ColumnText(sqlite3_stmt* row, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                             sqlite3_column_bytes(row, column));
}

// The index that keeps the time conditions of the queries and the purge from reading every row: "%1"
// is the table, "%2" the index. The index's name begins with "ix:", which no table name of the store
// does, so it never takes a table's name.
const char kTimeIndexSql[] = "CREATE INDEX IF NOT EXISTS %2 ON %1(receiveTime)";

} // namespace

CLogStore::CLogStore()
    : m_pool(QStringLiteral("ProcessInfo")), m_pacer(std::make_shared<ClockPacer>()),
      m_now([] { return QDateTime::currentSecsSinceEpoch(); })
{
    m_purger.SetCallback(&CLogStore::PurgerMain, this);
}

CLogStore::~CLogStore()
{
    StopPurger();
    Close();
}

void CLogStore::SetPurgeTiming(std::shared_ptr<IPacer> pacer, std::function<int64_t()> now)
{
    std::lock_guard<std::mutex> lock(m_purgerMutex);
    m_pacer = std::move(pacer);
    m_now = std::move(now);
}

// ---- Opening ----------------------------------------------------------------------------------------

bool CLogStore::Open(const QString& dataFolder)
{
    m_writer.Stop(LogRowWriter::kStopBoundMs); // rows of the file open so far go to that file
    {
        std::lock_guard<std::mutex> lock(m_userMutex);
        m_usersWithTables.clear();
    }
    if (!m_pool.Open(dataFolder, "ProcessInfo.db", "log database"))
        return false;
    StartPurger();
    return true;
}

void CLogStore::Close()
{
    m_writer.Stop(LogRowWriter::kStopBoundMs);
    m_pool.CloseAll();
}

bool CLogStore::WaitForAdds(int boundMs)
{
    return m_writer.WaitWritten(boundMs);
}

int64_t CLogStore::PendingAdds() const
{
    return m_writer.Pending();
}

bool CLogStore::IsOpen() const
{
    return !m_pool.File().isEmpty();
}

void CLogStore::SetUser(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_userMutex);
    m_user = name;
}

QString CLogStore::User() const
{
    std::lock_guard<std::mutex> lock(m_userMutex);
    return m_user;
}

// ---- Names and times --------------------------------------------------------------------------------

bool CLogStore::TableName(const char* prefix, const QString& user, QString* quoted)
{
    // SQLite would end the statement text at a zero character.
    if (user.contains(QChar(0)))
        return false;
    QString name = QString::fromUtf8(prefix) + user;
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    *quoted = QLatin1Char('"') + name + QLatin1Char('"');
    return true;
}

// Both conversions run for every row a query or a bulk add touches, so they use the C library's
// local time directly rather than QDateTime's format parser (ten times slower).
QString CLogStore::TimeText(int64_t time)
{
    const time_t t = static_cast<time_t>(time);
    struct tm local;
    if (!localtime_r(&t, &local))
        return QString();
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return QString::fromLatin1(text);
}

int64_t CLogStore::ParseTimeText(const QString& text)
{
    // Exactly "yyyy-MM-dd hh:mm:ss".
    static const char kForm[] = "dddd-dd-dd dd:dd:dd";
    if (text.size() != qsizetype(sizeof kForm - 1))
        return 0;
    int digits[14];
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (kForm[i] == 'd') {
            if (c < '0' || c > '9')
                return 0;
            digits[n++] = c - '0';
        } else if (c != ushort(kForm[i])) {
            return 0;
        }
    }
    auto number = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i)
            v = v * 10 + digits[i];
        return v;
    };
    const int year = number(0, 4), month = number(4, 2), day = number(6, 2), hour = number(8, 2),
              minute = number(10, 2), second = number(12, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return 0;
    // mktime reads the time zone file on every call when TZ is unset: the rows of one answer mostly
    // share their hour, so the start of the last hour is kept (a zone changes its offset only at the
    // start of an hour).
    thread_local int64_t cachedHour = -1;
    thread_local int64_t cachedStart = 0;
    const int64_t hourKey = ((int64_t(year) * 100 + month) * 100 + day) * 100 + hour;
    if (hourKey != cachedHour) {
        struct tm local = {};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_isdst = -1;
        const time_t t = mktime(&local);
        if (t == time_t(-1))
            return 0;
        cachedHour = hourKey;
        cachedStart = int64_t(t);
    }
    return cachedStart + minute * 60 + second;
}

QString CLogStore::AlarmInsertSql(const QString& quotedTable)
{
    return QStringLiteral("INSERT INTO %1(devID,channelNo,alarmType,receiveTime) VALUES(?,?,?,?)")
        .arg(quotedTable);
}

// ---- Statements -------------------------------------------------------------------------------------

bool CLogStore::RunOnTable(const char* prefix, const QString* user, const QString& sql,
                           const QVariantList& values, const std::function<void(QSqlQuery&)>& readRows,
                           const char* secondPrefix)
{
    // Statements run after the rows added before them: a query sees them, a delete removes them.
    if (!WaitForAdds())
        qWarning("log database: a statement runs before %lld queued row(s) are written",
                 static_cast<long long>(PendingAdds()));
    const QString name = user ? *user : User();
    QString table, second;
    if (!TableName(prefix, name, &table) || (secondPrefix && !TableName(secondPrefix, name, &second)))
        return false;
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // One substitution pass over the finished statement: a "%" in a name is never read again.
    if (!RunBound(q, secondPrefix ? sql.arg(table, second) : sql.arg(table), values))
        return false;
    if (readRows)
        readRows(q);
    return true;
}

bool CLogStore::RunSelect(const char* prefix, const QString* user, const QString& sql,
                          const QVariantList& values, const std::function<bool(sqlite3_stmt*)>& readRow)
{
    if (!WaitForAdds())
        qWarning("log database: a query runs before %lld queued row(s) are written",
                 static_cast<long long>(PendingAdds()));
    QString table;
    if (!TableName(prefix, user ? *user : User(), &table))
        return false;
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    // The rows are read through the SQLite handle of this thread's own connection: QtSql would turn
    // every column of every row into a QVariant first, which costs a search more than the search.
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3* const*>(handle.constData()))
        return false;
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
    const QByteArray text = sql.arg(table).toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(raw, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        qWarning("log database: %s: %s", text.constData(), sqlite3_errmsg(raw));
        sqlite3_finalize(statement);
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        if (v.typeId() == QMetaType::QString) {
            const QByteArray utf8 = v.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(statement, i + 1, v.toLongLong());
        }
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        if (!readRow(statement))
            break;
    const bool ran = step == SQLITE_ROW || step == SQLITE_DONE;
    if (!ran)
        qWarning("log database: %s: %s", text.constData(), sqlite3_errmsg(raw));
    sqlite3_finalize(statement);
    return ran;
}

// ---- Tables -----------------------------------------------------------------------------------------

bool CLogStore::CreateUserTables()
{
    const QString user = User();
    // The same columns as ever, so older readers of the file find what they expect.
    bool ok = RunOnTable("alarm", &user,
                         QStringLiteral("CREATE TABLE IF NOT EXISTS %1(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                        "devID INTEGER NOT NULL, channelNo INTEGER NOT NULL, alarmType "
                                        "INTEGER NOT NULL, receiveTime datetime)"),
                         {});
    ok = ok && RunOnTable("alarm", &user, QLatin1String(kTimeIndexSql), {}, {}, "ix:alarm");
    ok =
        ok && RunOnTable("operater", &user,
                         QStringLiteral("CREATE TABLE IF NOT EXISTS %1(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                        "receiveTime datetime, description VARCHAR(256) NOT NULL)"),
                         {});
    ok = ok && RunOnTable("operater", &user, QLatin1String(kTimeIndexSql), {}, {}, "ix:operater");
    if (ok) {
        std::lock_guard<std::mutex> lock(m_userMutex);
        m_usersWithTables.insert(user);
    }
    return ok;
}

bool CLogStore::DropUserTables(const QString& user)
{
    {
        std::lock_guard<std::mutex> lock(m_userMutex);
        m_usersWithTables.remove(user);
    }
    const QString drop = QStringLiteral("DROP TABLE IF EXISTS %1");
    const bool alarmDropped = RunOnTable("alarm", &user, drop, {});
    const bool operationDropped = RunOnTable("operater", &user, drop, {});
    return alarmDropped && operationDropped;
}

bool CLogStore::TableForAdd(const char* prefix, QString* quoted) const
{
    if (!IsOpen())
        return false;
    std::lock_guard<std::mutex> lock(m_userMutex);
    return m_usersWithTables.contains(m_user) && TableName(prefix, m_user, quoted);
}

// ---- Alarm log --------------------------------------------------------------------------------------

bool CLogStore::AddAlarmLog(EventEntry entry)
{
    QString table;
    if (!TableForAdd("alarm", &table))
        return false;
    m_writer.Add(
        {AlarmInsertSql(table),
         {LogDeviceValue(entry.lDevID), int(entry.nChannel), int(entry.nEventType), TimeText(entry.nTime)}});
    return true;
}

bool CLogStore::DeleteAlarmLogsOfDevice(int devId)
{
    return RunOnTable("alarm", nullptr, QStringLiteral("DELETE FROM %1 WHERE devID=?"),
                      {LogDeviceValue(devId)});
}

bool CLogStore::DeleteAlarmLog(EventEntry entry)
{
    return RunOnTable(
        "alarm", nullptr,
        QStringLiteral("DELETE FROM %1 WHERE devID=? AND channelNo=? AND alarmType=? AND receiveTime=?"),
        {LogDeviceValue(entry.lDevID), int(entry.nChannel), int(entry.nEventType), TimeText(entry.nTime)});
}

int CLogStore::QueryAlarmLogs(LOG_QUERY_INFO query, EventEntry* out)
{
    if (!out || query.nDevID < 0)
        return -1;
    if (query.nLimit <= 0)
        return 0; // SQLite reads a negative limit as none: never more rows than the array holds

    QVariantList values;
    const QString sql = AlarmLogQuerySql(query, &values);
    int n = 0;
    const bool ran = RunSelect("alarm", query.strUser.isEmpty() ? nullptr : &query.strUser, sql, values,
                               [&](sqlite3_stmt* row) {
                                   if (n >= query.nLimit)
                                       return false;
                                   EventEntry& e = out[n++];
                                   e.lDevID = static_cast<int>(sqlite3_column_int64(row, 0));
                                   e.nChannel = static_cast<uint8_t>(sqlite3_column_int64(row, 1));
                                   e.nEventType = static_cast<uint8_t>(sqlite3_column_int64(row, 2));
                                   e.nTime = ParseTimeText(ColumnText(row, 3));
                                   e.nReserved = 0;
                                   return true;
                               });
    return ran ? n : -1;
}

// ---- Operation log ----------------------------------------------------------------------------------

bool CLogStore::AddOperationLog(OPERATE_LOG_INFO info)
{
    if (!info.pEvent)
        return false;
    QString table;
    if (!TableForAdd("operater", &table))
        return false;
    const QString description = QString::fromUtf8(
        info.szDescription, static_cast<qsizetype>(strnlen(info.szDescription, sizeof info.szDescription)));
    m_writer.Add({QStringLiteral("INSERT INTO %1(receiveTime, description) VALUES(?,?)").arg(table),
                  {TimeText(info.pEvent->nTime), SqlText(description)}});
    return true;
}

bool CLogStore::DeleteOperationLogsAt(int64_t time)
{
    return RunOnTable("operater", nullptr, QStringLiteral("DELETE FROM %1 WHERE receiveTime=?"),
                      {TimeText(time)});
}

int CLogStore::QueryOperationLogs(const QString& user, int64_t begin, int64_t end, OPERATE_LOG_INFO* out,
                                  int limit)
{
    if (!out)
        return -1;
    if (limit <= 0)
        return 0;
    int n = 0;
    const bool ran =
        RunSelect("operater", user.isEmpty() ? nullptr : &user, OperationLogQuerySql(),
                  {TimeText(begin), TimeText(end), limit}, [&](sqlite3_stmt* row) {
                      if (n >= limit)
                          return false;
                      OPERATE_LOG_INFO& slot = out[n++];
                      if (slot.pEvent) {
                          slot.pEvent->nTime = ParseTimeText(ColumnText(row, 0));
                          slot.pEvent->nReserved = 0;
                      }
                      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
                      CopyUtf8Field(slot.szDescription, sizeof slot.szDescription, text ? text : "",
                                    static_cast<size_t>(sqlite3_column_bytes(row, 1)));
                      return true;
                  });
    return ran ? n : -1;
}

// ---- Purger -----------------------------------------------------------------------------------------

void CLogStore::StartPurger()
{
    std::lock_guard<std::mutex> lock(m_purgerMutex);
    if (m_purger.isRunning())
        return;
    m_stopPurger = false;
    m_purger.start(QThread::InheritPriority);
}

void CLogStore::StopPurger()
{
    std::lock_guard<std::mutex> lock(m_purgerMutex);
    m_stopPurger = true;
    m_pacer->Wake();
    m_purger.wait();
}

bool CLogStore::IsPurgerRunning() const
{
    return m_purger.isRunning();
}

int CLogStore::PurgerMain(void* self)
{
    static_cast<CLogStore*>(self)->PurgeLoop();
    return 0;
}

void CLogStore::PurgeLoop()
{
    // The pacer and clock are set before the thread starts and changed only while it is stopped.
    while (!m_stopPurger) {
        m_pacer->Wait(kPurgeCheckIntervalMs);
        if (m_stopPurger)
            break;
        const int64_t now = m_now();
        // A clock that went back counts as a day passed, as the difference would be unsigned.
        if (now - m_lastPurge > kPurgeIntervalSec || now < m_lastPurge) {
            Purge(now);
            m_lastPurge = now;
        }
    }
    m_pool.CloseThisThread();
}

void CLogStore::Purge(int64_t now)
{
    CAppContext* ctx = CAppContext::GetInstance();
    const QString user = User();
    struct Trim {
        const char* prefix;
        int keepDays;
    };
    const Trim trims[] = {{"operater", ctx->nSystemLogSaveTime.load()},
                          {"alarm", ctx->nAlarmLogSaveTime.load()}};
    for (const Trim& t : trims) {
        // No keep time set (the first run writes none) means keep everything, not "keep nothing".
        if (t.keepDays <= 0)
            continue;
        const QString cut =
            TimeText(QDateTime::fromSecsSinceEpoch(now).addDays(-t.keepDays).toSecsSinceEpoch());
        RunOnTable(t.prefix, &user, QStringLiteral("DELETE FROM %1 WHERE receiveTime<=?"), {cut});
    }
}
