#include "CLogStore.h"

#include <QDateTime>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "CAppContext.h"
#include "FieldText.h"

namespace {

// Device ids are stored as unsigned 32-bit numbers, as data.xml writes them.
qint64 DeviceValue(int id)
{
    return static_cast<uint32_t>(id);
}

bool RunBound(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    return RunBoundSql(q, sql, values, "log database");
}

// The index that keeps the time conditions of the queries and the purge from reading every row. Its
// name begins with "ix:", which no table name of the store does, so it never takes a table's name.
QString TimeIndexSql(const char* prefix, const QString& user, const QString& quotedTable)
{
    QString index;
    CLogStore::TableName((QByteArray("ix:") + prefix).constData(), user, &index);
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(receiveTime)").arg(index, quotedTable);
}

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
    if (dataFolder.isEmpty() || !QDir(dataFolder).exists()) {
        qWarning("log database: no data folder; the logs are not kept");
        return false;
    }
    m_pool.SetFile(QDir(dataFolder).absoluteFilePath(QStringLiteral("ProcessInfo.db")));
    QString error;
    if (!m_pool.ForThisThread(&error).isOpen()) {
        qWarning("log database: %s: %s", qPrintable(m_pool.File()), qPrintable(error));
        m_pool.CloseThisThread();
        m_pool.SetFile(QString());
        return false;
    }
    StartPurger();
    return true;
}

void CLogStore::Close()
{
    m_pool.CloseAll();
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

// ---- Tables -----------------------------------------------------------------------------------------

bool CLogStore::CreateUserTables()
{
    const QString user = User();
    QString alarm, operation;
    if (!TableName("alarm", user, &alarm) || !TableName("operater", user, &operation))
        return false;
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    bool ok = RunBound(q,
                       QStringLiteral("CREATE TABLE IF NOT EXISTS %1(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                      "devID INTEGER NOT NULL, channelNo INTEGER NOT NULL, alarmType "
                                      "INTEGER NOT NULL, receiveTime datetime)")
                           .arg(alarm),
                       {});
    ok = RunBound(q, TimeIndexSql("alarm", user, alarm), {}) && ok;
    ok = RunBound(q,
                  QStringLiteral("CREATE TABLE IF NOT EXISTS %1(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                 "receiveTime datetime, description VARCHAR(256) NOT NULL)")
                      .arg(operation),
                  {}) &&
         ok;
    ok = RunBound(q, TimeIndexSql("operater", user, operation), {}) && ok;
    return ok;
}

bool CLogStore::DropUserTables(const QString& user)
{
    QString alarm, operation;
    if (!TableName("alarm", user, &alarm) || !TableName("operater", user, &operation))
        return false;
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    const bool alarmDropped = RunBound(q, QStringLiteral("DROP TABLE IF EXISTS %1").arg(alarm), {});
    const bool operationDropped = RunBound(q, QStringLiteral("DROP TABLE IF EXISTS %1").arg(operation), {});
    return alarmDropped && operationDropped;
}

// ---- Alarm log --------------------------------------------------------------------------------------

bool CLogStore::AddAlarmLog(EventEntry entry)
{
    QString table;
    if (!TableName("alarm", User(), &table))
        return false;
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return RunBound(
        q, AlarmInsertSql(table),
        {DeviceValue(entry.lDevID), int(entry.nChannel), int(entry.nEventType), TimeText(entry.nTime)});
}

bool CLogStore::DeleteAlarmLogsOfDevice(int devId)
{
    QString table;
    if (!TableName("alarm", User(), &table))
        return false;
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return RunBound(q, QStringLiteral("DELETE FROM %1 WHERE devID=?").arg(table), {DeviceValue(devId)});
}

bool CLogStore::DeleteAlarmLog(EventEntry entry)
{
    QString table;
    if (!TableName("alarm", User(), &table))
        return false;
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return RunBound(
        q,
        QStringLiteral("DELETE FROM %1 WHERE devID=? AND channelNo=? AND alarmType=? AND receiveTime=?")
            .arg(table),
        {DeviceValue(entry.lDevID), int(entry.nChannel), int(entry.nEventType), TimeText(entry.nTime)});
}

int CLogStore::QueryAlarmLogs(LOG_QUERY_INFO query, EventEntry* out)
{
    if (!out || query.nDevID < 0)
        return -1;
    if (query.nLimit <= 0)
        return 0; // SQLite reads a negative limit as none: never more rows than the array holds
    QString table;
    if (!TableName("alarm", query.strUser.isEmpty() ? User() : query.strUser, &table))
        return -1;
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return -1;

    QString where = QStringLiteral("receiveTime>=? AND receiveTime<?");
    QVariantList values{TimeText(query.tBegin), TimeText(query.tEnd)};
    if (query.nAlarmType != LOG_ALARM_ANY) {
        where += QStringLiteral(" AND alarmType=?");
        values << query.nAlarmType;
    }
    if (query.nDevID > 0) {
        where += QStringLiteral(" AND devID=?");
        values << DeviceValue(query.nDevID);
        if (query.nChannelNo != -1 && !IsDeviceWideAlarm(query.nAlarmType)) {
            where += QStringLiteral(" AND channelNo=?");
            values << query.nChannelNo;
        }
    }
    values << query.nLimit;
    // The newest rows of the range (a viewer shows the latest alarms), handed out oldest first.
    const QString sql =
        QStringLiteral("SELECT devID, channelNo, alarmType, receiveTime FROM (SELECT id, devID, "
                       "channelNo, alarmType, receiveTime FROM %1 WHERE %2 ORDER BY "
                       "receiveTime DESC, id DESC LIMIT ?) ORDER BY receiveTime, id")
            .arg(table, where);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!RunBound(q, sql, values))
        return -1;
    int n = 0;
    while (n < query.nLimit && q.next()) {
        EventEntry& e = out[n++];
        e.lDevID = static_cast<int>(q.value(0).toLongLong());
        e.nChannel = static_cast<uint8_t>(q.value(1).toLongLong());
        e.nEventType = static_cast<uint8_t>(q.value(2).toLongLong());
        e.nTime = ParseTimeText(q.value(3).toString());
        e.nReserved = 0;
    }
    return n;
}

// ---- Operation log ----------------------------------------------------------------------------------

bool CLogStore::AddOperationLog(OPERATE_LOG_INFO info)
{
    if (!info.pEvent)
        return false;
    QString table;
    if (!TableName("operater", User(), &table))
        return false;
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    const QString description = QString::fromUtf8(
        info.szDescription, static_cast<qsizetype>(strnlen(info.szDescription, sizeof info.szDescription)));
    QSqlQuery q(db);
    return RunBound(q, QStringLiteral("INSERT INTO %1(receiveTime, description) VALUES(?,?)").arg(table),
                    {TimeText(info.pEvent->nTime), SqlText(description)});
}

bool CLogStore::DeleteOperationLogsAt(int64_t time)
{
    QString table;
    if (!TableName("operater", User(), &table))
        return false;
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return RunBound(q, QStringLiteral("DELETE FROM %1 WHERE receiveTime=?").arg(table), {TimeText(time)});
}

int CLogStore::QueryOperationLogs(const QString& user, int64_t begin, int64_t end, OPERATE_LOG_INFO* out,
                                  int limit)
{
    if (!out)
        return -1;
    if (limit <= 0)
        return 0;
    QString table;
    if (!TableName("operater", user.isEmpty() ? User() : user, &table))
        return -1;
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return -1;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql =
        QStringLiteral("SELECT receiveTime, description FROM (SELECT id, receiveTime, description "
                       "FROM %1 WHERE receiveTime>=? AND receiveTime<? ORDER BY receiveTime "
                       "DESC, id DESC LIMIT ?) ORDER BY receiveTime, id")
            .arg(table);
    if (!RunBound(q, sql, {TimeText(begin), TimeText(end), limit}))
        return -1;
    int n = 0;
    while (n < limit && q.next()) {
        OPERATE_LOG_INFO& slot = out[n++];
        if (slot.pEvent) {
            slot.pEvent->nTime = ParseTimeText(q.value(0).toString());
            slot.pEvent->nReserved = 0;
        }
        const QByteArray text = q.value(1).toString().toUtf8();
        CopyUtf8Field(slot.szDescription, sizeof slot.szDescription, text.constData(),
                      static_cast<size_t>(text.size()));
    }
    return n;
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
    QSqlDatabase db = m_pool.ForThisThread();
    if (!db.isOpen())
        return;
    for (const Trim& t : trims) {
        // No keep time set (the first run writes none) means keep everything, not "keep nothing".
        if (t.keepDays <= 0)
            continue;
        QString table;
        if (!TableName(t.prefix, user, &table))
            continue;
        const QString cut =
            TimeText(QDateTime::fromSecsSinceEpoch(now).addDays(-t.keepDays).toSecsSinceEpoch());
        QSqlQuery q(db);
        RunBound(q, QStringLiteral("DELETE FROM %1 WHERE receiveTime<=?").arg(table), {cut});
    }
}
