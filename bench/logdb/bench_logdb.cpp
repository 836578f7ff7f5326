// The alarm log at volume: 1,000,000 alarm rows inserted, then the log viewer's query (the newest
// 200 rows of a time range), through the log store, printed beside the same work done by the sqlite3
// command-line tool on the same schema and the same rows in the same run.
//
//  - bulk insert: 1,000,000 rows in one transaction. Ours runs the store's own insert statement
//    (bound values, quoted table name) prepared once on a connection of the benchmark; the tool runs
//    a script of 1,000,000 INSERT statements between BEGIN and COMMIT.
//  - single adds: 2,000 rows, each in its own transaction as the program adds them. Ours calls
//    CLogStore::AddAlarmLog; the tool runs the same 2,000 statements without BEGIN. Each commit
//    waits for the disk, so this is the per-alarm cost the program pays.
//  - queries: CLogStore::QueryAlarmLogs, the mean of kQueryRuns; the tool runs the same SQL with the
//    values written in, kQueryRuns times in one session: its figure is that session's wall time less
//    the wall time of an empty session, over kQueryRuns (its own ".timer" counts whole milliseconds).
//  - reference: the tool's query on a copy of the table without the time index the store creates.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "CLogStore.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kSingleAdds = 2000;
constexpr int kQueryRuns = 100;
constexpr int kDays = 30;
// The rows cover kDays days starting here, evenly, in time order.
const int64_t kStart = QDateTime(QDate(2024, 3, 1), QTime(0, 0)).toSecsSinceEpoch();

struct Row {
    int dev, channel, type;
    int64_t time;
};

Row RowAt(int i)
{
    const int64_t span = int64_t(kDays) * 86400;
    return {1 + i % 64, (i / 64) % 16, (i / 7) % 9, kStart + int64_t(i) * span / kRows};
}

QString InsertText(const Row& r)
{
    return QStringLiteral(
               "INSERT INTO alarmadmin(devID,channelNo,alarmType,receiveTime) VALUES(%1,%2,%3,'%4');\n")
        .arg(r.dev)
        .arg(r.channel)
        .arg(r.type)
        .arg(CLogStore::TimeText(r.time));
}

// Runs the tool on the database with a script on its standard input; the wall time in ms, -1 on error.
double RunTool(const QString& tool, const QString& db, const QByteArray& script, QByteArray* out = nullptr)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(tool, {db});
    if (!p.waitForStarted())
        return -1;
    p.write(script);
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return t.nsecsElapsed() / 1e6;
}

// The "Run Time: real" figures of a ".timer on" session, in ms.
std::vector<double> ToolTimes(const QByteArray& output)
{
    std::vector<double> times;
    QRegularExpression re(QStringLiteral("Run Time: real ([0-9.]+)"));
    auto it = re.globalMatch(QString::fromUtf8(output));
    while (it.hasNext())
        times.push_back(it.next().captured(1).toDouble() * 1000.0);
    return times;
}

// The viewer's query as the store runs it, with the values written in (for the tool).
QString ViewerSql(const QString& table, const LOG_QUERY_INFO& q)
{
    QString where = QStringLiteral("receiveTime>='%1' AND receiveTime<'%2'")
                        .arg(CLogStore::TimeText(q.tBegin), CLogStore::TimeText(q.tEnd));
    if (q.nAlarmType != LOG_ALARM_ANY)
        where += QStringLiteral(" AND alarmType=%1").arg(q.nAlarmType);
    if (q.nDevID > 0)
        where += QStringLiteral(" AND devID=%1").arg(q.nDevID);
    return QStringLiteral(
               "SELECT devID, channelNo, alarmType, receiveTime FROM (SELECT id, devID, channelNo, "
               "alarmType, receiveTime FROM %1 WHERE %2 ORDER BY receiveTime DESC, id DESC LIMIT %3) "
               "ORDER BY receiveTime, id;\n")
        .arg(table, where)
        .arg(q.nLimit);
}

LOG_QUERY_INFO ViewerQuery(int dev, int type, int firstDay, int days)
{
    LOG_QUERY_INFO q;
    q.nDevID = dev;
    q.nChannelNo = -1;
    q.nAlarmType = type;
    q.tBegin = kStart + int64_t(firstDay) * 86400;
    q.tEnd = q.tBegin + int64_t(days) * 86400;
    q.nLimit = 200;
    return q;
}

void PrintLine(const char* what, double ours, double tool)
{
    std::printf("%-62s %10.2f %12.2f %7.2f\n", what, ours, tool, tool > 0 ? ours / tool : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty()) {
        std::fprintf(stderr,
                     "bench_logdb: the sqlite3 tool is missing (scripts/install-deps.sh installs it)\n");
        return 1;
    }
    QTemporaryDir oursDir, toolDir;
    const QString toolDb = toolDir.filePath(QStringLiteral("ProcessInfo.db"));

    CLogStore store;
    if (!store.Open(oursDir.path())) {
        std::fprintf(stderr, "bench_logdb: cannot open the log database\n");
        return 1;
    }
    store.SetUser(QStringLiteral("admin"));
    store.CreateUserTables();

    // The tool's database: the same schema, as the store created it (still empty).
    QFile::copy(oursDir.filePath(QStringLiteral("ProcessInfo.db")), toolDb);

    std::printf("log database: %d alarm rows over %d days; times in ms\n", kRows, kDays);
    std::printf("%-62s %10s %12s %7s\n", "", "Zorvik", "sqlite3 CLI", "ratio");

    // ---- Bulk insert ------------------------------------------------------------------------------
    QString table;
    CLogStore::TableName("alarm", QStringLiteral("admin"), &table);
    double oursBulk = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(oursDir.filePath(QStringLiteral("ProcessInfo.db")));
        db.open();
        QElapsedTimer t;
        t.start();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(CLogStore::AlarmInsertSql(table));
        for (int i = 0; i < kRows; ++i) {
            const Row r = RowAt(i);
            q.bindValue(0, qint64(r.dev));
            q.bindValue(1, r.channel);
            q.bindValue(2, r.type);
            q.bindValue(3, CLogStore::TimeText(r.time));
            q.exec();
        }
        db.commit();
        oursBulk = t.nsecsElapsed() / 1e6;
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));

    QByteArray script = "BEGIN;\n";
    script.reserve(kRows * 96);
    for (int i = 0; i < kRows; ++i)
        script += InsertText(RowAt(i)).toUtf8();
    script += "COMMIT;\n";
    const double toolBulk = RunTool(tool, toolDb, script);
    script.clear();
    script.squeeze();
    PrintLine("insert 1,000,000 rows, one transaction", oursBulk, toolBulk);

    // ---- Single adds, each its own transaction ------------------------------------------------------
    {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kSingleAdds; ++i) {
            const Row r = RowAt(kRows - 1 - i % 1000);
            EventEntry e;
            e.lDevID = r.dev;
            e.nChannel = uint8_t(r.channel);
            e.nEventType = uint8_t(r.type);
            e.nTime = r.time;
            store.AddAlarmLog(e);
        }
        const double ours = t.nsecsElapsed() / 1e6;
        QByteArray adds;
        for (int i = 0; i < kSingleAdds; ++i)
            adds += InsertText(RowAt(kRows - 1 - i % 1000)).toUtf8();
        const double toolAdds = RunTool(tool, toolDb, adds);
        char label[80];
        std::snprintf(label, sizeof label, "add %d rows one by one (ms per row)", kSingleAdds);
        PrintLine(label, ours / kSingleAdds, toolAdds / kSingleAdds);
    }

    // ---- The viewer's queries ---------------------------------------------------------------------
    struct Case {
        const char* label;
        LOG_QUERY_INFO query;
    };
    const Case cases[] = {
        {"viewer: newest 200 of 10 days, any alarm", ViewerQuery(0, LOG_ALARM_ANY, 10, 10)},
        {"viewer: newest 200 of 30 days, device 5, any alarm", ViewerQuery(5, LOG_ALARM_ANY, 0, 30)},
        {"viewer: newest 200 of 30 days, device 5, motion", ViewerQuery(5, LOG_ALARM_MOTION, 0, 30)},
        {"viewer: newest 200 of 1 hour, any alarm", ViewerQuery(0, LOG_ALARM_ANY, 15, 0)},
    };
    std::vector<EventEntry> out(200);
    QByteArray referenceScript = ".timer on\n";
    for (const Case& c : cases) {
        LOG_QUERY_INFO q = c.query;
        if (q.tEnd == q.tBegin)
            q.tEnd = q.tBegin + 3600;
        int rows = 0;
        QElapsedTimer t;
        t.start();
        for (int run = 0; run < kQueryRuns; ++run)
            rows = store.QueryAlarmLogs(q, out.data());
        const double ours = t.nsecsElapsed() / 1e6 / kQueryRuns;
        QByteArray session = ".output /dev/null\n";
        for (int run = 0; run < kQueryRuns; ++run)
            session += ViewerSql(QStringLiteral("alarmadmin"), q).toUtf8();
        double toolRuns = 1e300, toolEmpty = 1e300;
        for (int i = 0; i < 3; ++i) { // best of three sessions, to keep process start-up noise out
            toolRuns = std::min(toolRuns, RunTool(tool, toolDb, session));
            toolEmpty = std::min(toolEmpty, RunTool(tool, toolDb, ".output /dev/null\n"));
        }
        char label[96];
        std::snprintf(label, sizeof label, "%s [%d rows]", c.label, rows);
        PrintLine(label, ours, (toolRuns - toolEmpty) / kQueryRuns);
        referenceScript += ViewerSql(QStringLiteral("noindex"), q).toUtf8();
    }

    // ---- Reference: the same queries on the table without the time index ---------------------------
    QByteArray copy =
        "CREATE TABLE noindex(id INTEGER PRIMARY KEY AUTOINCREMENT, devID INTEGER NOT NULL, channelNo "
        "INTEGER NOT NULL, alarmType INTEGER NOT NULL, receiveTime datetime);\n"
        "INSERT INTO noindex SELECT * FROM alarmadmin;\n.output /dev/null\n";
    QByteArray output;
    RunTool(tool, toolDb, copy + referenceScript, &output);
    const std::vector<double> times = ToolTimes(output);
    std::printf("reference: the tool's same queries on the table without the time index (ms, .timer):");
    for (double t : times)
        std::printf(" %.1f", t);
    std::printf("\n");
    return 0;
}
