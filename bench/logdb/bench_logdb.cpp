// The alarm log at volume: 1,000,000 alarm rows inserted, then a burst of alarms added, then the log
// viewer's query (the newest 200 rows of a time range), through the log store, printed beside the same
// work done with the bare SQLite C API (the same library the Qt driver uses) in the same run, and, for
// scale, by the sqlite3 command-line tool.
//
//  - bulk insert: 1,000,000 rows in one transaction into a fresh copy of the store's empty database.
//    Ours runs the store's own insert statement (bound values, quoted table name) prepared once
//    through QtSql; the C API prepares the same statement once and binds, steps and resets it.
//    Both make each row's time text with CLogStore::TimeText inside the loop. The tool runs a script
//    of 1,000,000 INSERT texts between BEGIN and COMMIT (it compiles each one).
//  - a burst of adds: 400 alarms, as a storm adds them. Ours calls CLogStore::AddAlarmLog for each
//    (the caller's wait is only the queueing) and then waits until the store's writer has written them;
//    the C API writes the same rows as the writer does, in one transaction; the tool runs the same
//    statements between BEGIN and COMMIT. CPU counts every thread (the writer's too).
//  - queries: CLogStore::QueryAlarmLogs, kQueryRuns times; the C API, on the store's own file,
//    prepares the store's statement once and binds, steps and resets it kQueryRuns times, turning each row's
//    time text into a time with CLogStore::ParseTimeText as the store does. The tool runs the same SQL with
//    the values written in, kQueryRuns times in one session: its figure is that session's wall time less the
//    wall time of an empty session (its own ".timer" counts whole milliseconds).
//  - for scale: the tool's query on a copy of the table without the time index the store creates.
// Ours and the C API run interleaved, in alternating order, 5 times; the table gives the median and
// [min, max] of wall and CPU time (user + system) and the ratio of the medians. Goal: the queries at
// most 1.2 times the C API. The tool runs once (best of three for the queries), printed under the table.
//
// Usage: bench_logdb [--quick]     --quick: 100,000 rows, 50 single adds, 2 repetitions
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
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
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "CLogStore.h"
#include "FigureTable.h"
#include "LogQuerySql.h"
#include "Measure.h"

namespace {

// The amount of work; --quick makes a smoke run of it.
struct Scale {
    int rows = 1000000;
    int singleAdds = 400;
    int reps = 5;
};
Scale g_scale;
constexpr int kQueryRuns = 100;
// The viewer's goal for the store's queries against the C API doing the same work.
constexpr double kQueryGoalRatio = 1.2;
constexpr int kDays = 30;
const QString kDbName = QStringLiteral("ProcessInfo.db");
// The rows cover kDays days starting here, evenly, in time order.
const int64_t kStart = QDateTime(QDate(2024, 3, 1), QTime(0, 0)).toSecsSinceEpoch();

struct Row {
    int dev, channel, type;
    int64_t time;
};

Row RowAt(int i)
{
    const int64_t span = int64_t(kDays) * 86400;
    return {1 + i % 64, (i / 64) % 16, (i / 7) % 9, kStart + int64_t(i) * span / g_scale.rows};
}

// A row of the single adds: the newest thousand rows again.
Row AddedRow(int i)
{
    return RowAt(g_scale.rows - 1 - i % 1000);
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

// The viewer's query as the store runs it: its SQL with "?" for each value, and the values.
struct ViewerQuery {
    QString sql;
    QVariantList values;
};

ViewerQuery ViewerSql(const QString& table, const LOG_QUERY_INFO& q)
{
    ViewerQuery v;
    v.sql = AlarmLogQuerySql(q, &v.values).arg(table);
    return v;
}

// The query with its values written in, for the tool.
QByteArray LiteralSql(const ViewerQuery& v)
{
    QString sql;
    int next = 0;
    for (const QChar c : v.sql) {
        if (c != QLatin1Char('?')) {
            sql += c;
            continue;
        }
        const QVariant& value = v.values[next++];
        sql += value.typeId() == QMetaType::QString ? QLatin1Char('\'') + value.toString() + QLatin1Char('\'')
                                                    : value.toString();
    }
    return (sql + QStringLiteral(";\n")).toUtf8();
}

LOG_QUERY_INFO ViewerQueryInfo(int dev, int type, int firstDay, int days)
{
    LOG_QUERY_INFO q;
    q.nDevID = dev;
    q.nChannelNo = -1;
    q.nAlarmType = type;
    q.tBegin = kStart + int64_t(firstDay) * 86400;
    q.tEnd = q.tBegin + int64_t(days) * 86400;
    if (days == 0) // one hour
        q.tEnd = q.tBegin + 3600;
    q.nLimit = 200;
    return q;
}

// ---- The bare C API ---------------------------------------------------------------------------------

class CDatabase {
public:
    explicit CDatabase(const QString& path)
    {
        m_ok = sqlite3_open(path.toUtf8().constData(), &m_db) == SQLITE_OK;
    }
    ~CDatabase() { sqlite3_close(m_db); }
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;
    bool ok() const { return m_ok; }
    sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "sqlite3_prepare_v2: %s\n", sqlite3_errmsg(m_db));
        return s;
    }
    bool exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* m_db = nullptr;
    bool m_ok = false;
};

void BindText(sqlite3_stmt* s, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Binds a row to the insert statement (devID, channelNo, alarmType, receiveTime), steps and resets it.
bool InsertRow(sqlite3_stmt* s, const Row& r)
{
    sqlite3_bind_int64(s, 1, r.dev);
    sqlite3_bind_int(s, 2, r.channel);
    sqlite3_bind_int(s, 3, r.type);
    BindText(s, 4, CLogStore::TimeText(r.time));
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    return ok;
}

// ---- Report -----------------------------------------------------------------------------------------

// Wall and CPU ms of the repetitions of both sides.
struct Sides {
    std::vector<double> oursWall, oursCpu, refWall, refCpu;
};

// Runs ours and the reference g_scale.reps times each, interleaved in alternating order; each gets the
// repetition.
Sides Interleave(const std::function<void(int)>& ours, const std::function<void(int)>& ref,
                 double perUnit = 1)
{
    Sides s;
    auto measure = [perUnit](const std::function<void(int)>& side, int rep, std::vector<double>& wall,
                             std::vector<double>& cpu) {
        const bench::Stopwatch watch;
        side(rep);
        wall.push_back(watch.wall() * 1000 / perUnit);
        cpu.push_back(watch.cpu() * 1000 / perUnit);
    };
    for (int rep = 0; rep < g_scale.reps; ++rep) {
        if (rep % 2 == 0) {
            measure(ours, rep, s.oursWall, s.oursCpu);
            measure(ref, rep, s.refWall, s.refCpu);
        } else {
            measure(ref, rep, s.refWall, s.refCpu);
            measure(ours, rep, s.oursWall, s.oursCpu);
        }
    }
    return s;
}

// Two rows of the table, wall and CPU time (every thread of the process) per unit, ours against the
// C API; goal: the ratio of both at most the given value (none when 0).
void AddRows(bench::FigureTable& table, const std::string& what, const Sides& s, double goalRatio)
{
    const bench::Spread oursWall = bench::spreadOf(s.oursWall), refWall = bench::spreadOf(s.refWall);
    const bench::Spread oursCpu = bench::spreadOf(s.oursCpu), refCpu = bench::spreadOf(s.refCpu);
    auto figure = [&](const char* clock, const bench::Spread& ours, const bench::Spread& ref) {
        bench::Figure f;
        f.name = what + ", " + clock + " ms";
        f.ours = ours;
        f.reference = ref;
        if (goalRatio > 0) {
            char goal[32];
            std::snprintf(goal, sizeof goal, "ratio <= %.1f", goalRatio);
            f.goal = goal;
            f.state = bench::goalAtMost(ours.median / ref.median, goalRatio);
        }
        table.add(f);
    };
    figure("wall", oursWall, refWall);
    figure("CPU", oursCpu, refCpu);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--quick")
        g_scale = {100000, 50, 2};
    else if (argc > 1) {
        std::fprintf(stderr, "usage: %s [--quick]\n", argv[0]);
        return 2;
    }
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty()) {
        std::fprintf(stderr,
                     "bench_logdb: the sqlite3 tool is missing (scripts/install-deps.sh installs it)\n");
        return 1;
    }
    QTemporaryDir work;
    const QDir dir(work.path());
    for (const char* sub : {"empty", "ours", "capi", "tool"})
        dir.mkdir(QLatin1String(sub));
    const QString emptyDb = dir.filePath(QStringLiteral("empty/") + kDbName);
    const QString oursDb = dir.filePath(QStringLiteral("ours/") + kDbName);
    const QString capiDb = dir.filePath(QStringLiteral("capi/") + kDbName);
    const QString toolDb = dir.filePath(QStringLiteral("tool/") + kDbName);

    // The empty database as the store creates it; every side starts from a copy.
    {
        CLogStore maker;
        if (!maker.Open(dir.filePath(QStringLiteral("empty")))) {
            std::fprintf(stderr, "bench_logdb: cannot open the log database\n");
            return 1;
        }
        maker.SetUser(QStringLiteral("admin"));
        maker.CreateUserTables();
    }
    QString table;
    CLogStore::TableName("alarm", QStringLiteral("admin"), &table);
    auto freshCopy = [&emptyDb](const QString& path) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        return QFile::copy(emptyDb, path);
    };

    bench::FigureTable figures(
        "log database: " + std::to_string(g_scale.rows) + " alarm rows over " + std::to_string(kDays) +
        " days; " + std::to_string(g_scale.reps) +
        " interleaved repetitions, median [min, max]; reference: the SQLite C API doing "
        "the same work; load average " +
        bench::LoadAverage());
    std::vector<std::string> toolLines; // the sqlite3 tool, for scale
    bool ok = true;

    // ---- Bulk insert ------------------------------------------------------------------------------
    {
        auto ours = [&](int) {
            ok = freshCopy(oursDb) && ok;
            {
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
                db.setDatabaseName(oursDb);
                db.open();
                db.transaction();
                QSqlQuery q(db);
                q.prepare(CLogStore::AlarmInsertSql(table));
                for (int i = 0; i < g_scale.rows; ++i) {
                    const Row r = RowAt(i);
                    q.bindValue(0, qint64(r.dev));
                    q.bindValue(1, r.channel);
                    q.bindValue(2, r.type);
                    q.bindValue(3, CLogStore::TimeText(r.time));
                    ok = q.exec() && ok;
                }
                ok = db.commit() && ok;
                q.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("bench"));
        };
        auto capi = [&](int) {
            ok = freshCopy(capiDb) && ok;
            CDatabase db(capiDb);
            db.exec("BEGIN");
            sqlite3_stmt* s = db.prepare(CLogStore::AlarmInsertSql(table));
            for (int i = 0; i < g_scale.rows; ++i)
                ok = InsertRow(s, RowAt(i)) && ok;
            sqlite3_finalize(s);
            ok = db.exec("COMMIT") && ok;
        };
        // Each side copies the empty database (a few kilobytes) inside its clock, both alike.
        const Sides s = Interleave(ours, capi);

        freshCopy(toolDb);
        QByteArray script = "BEGIN;\n";
        script.reserve(g_scale.rows * 96);
        for (int i = 0; i < g_scale.rows; ++i)
            script += InsertText(RowAt(i)).toUtf8();
        script += "COMMIT;\n";
        const double toolBulk = RunTool(tool, toolDb, script);
        const std::string label = "insert " + std::to_string(g_scale.rows) + " rows, one transaction";
        AddRows(figures, label, s, 0);
        toolLines.push_back(label + ": " + std::to_string(toolBulk) + " ms");
    }

    // ---- Adds as alarms arrive: queued, written by the store's writer in one transaction a burst ----
    CLogStore store;
    if (!store.Open(dir.filePath(QStringLiteral("ours")))) {
        std::fprintf(stderr, "bench_logdb: cannot open the log database\n");
        return 1;
    }
    store.SetUser(QStringLiteral("admin"));
    store.CreateUserTables();
    CDatabase capi(capiDb);
    {
        // Ours: every add, then the wait until the writer has written them all (the rows on disk).
        auto ours = [&](int) {
            for (int i = 0; i < g_scale.singleAdds; ++i) {
                const Row r = AddedRow(i);
                EventEntry e;
                e.lDevID = r.dev;
                e.nChannel = uint8_t(r.channel);
                e.nEventType = uint8_t(r.type);
                e.nTime = r.time;
                ok = store.AddAlarmLog(e) && ok;
            }
            ok = store.WaitForAdds(60000) && ok;
        };
        // The same rows written as the writer writes a burst: one transaction.
        sqlite3_stmt* insert = capi.prepare(CLogStore::AlarmInsertSql(table));
        auto ref = [&](int) {
            capi.exec("BEGIN");
            for (int i = 0; i < g_scale.singleAdds; ++i)
                ok = InsertRow(insert, AddedRow(i)) && ok;
            ok = capi.exec("COMMIT") && ok;
        };
        const Sides s = Interleave(ours, ref, g_scale.singleAdds);
        sqlite3_finalize(insert);
        QByteArray adds = "BEGIN;\n";
        for (int i = 0; i < g_scale.singleAdds; ++i)
            adds += InsertText(AddedRow(i)).toUtf8();
        adds += "COMMIT;\n";
        const double toolAdds = RunTool(tool, toolDb, adds);
        const std::string label =
            "add a burst of " + std::to_string(g_scale.singleAdds) + " alarms until written, per row";
        AddRows(figures, label, s, 0);
        toolLines.push_back(label + ": " + std::to_string(toolAdds / g_scale.singleAdds) + " ms");
    }

    // ---- The viewer's queries ---------------------------------------------------------------------
    struct Case {
        const char* label;
        LOG_QUERY_INFO query;
    };
    const Case cases[] = {
        {"viewer: newest 200 of 10 days, any alarm", ViewerQueryInfo(0, LOG_ALARM_ANY, 10, 10)},
        {"viewer: newest 200 of 30 days, device 5, any alarm", ViewerQueryInfo(5, LOG_ALARM_ANY, 0, 30)},
        {"viewer: newest 200 of 30 days, device 5, motion", ViewerQueryInfo(5, LOG_ALARM_MOTION, 0, 30)},
        {"viewer: newest 200 of 1 hour, any alarm", ViewerQueryInfo(0, LOG_ALARM_ANY, 15, 0)},
    };
    std::vector<EventEntry> out(200);
    // The C API reads the store's own file, so both sides read the same pages: the two files hold the
    // same rows but were filled apart, and a query that scans much of the table feels the layout.
    CDatabase sameFile(oursDb);
    QByteArray referenceScript = ".timer on\n";
    for (const Case& c : cases) {
        const LOG_QUERY_INFO q = c.query;
        int oursRows = 0, capiRows = 0;
        auto ours = [&](int) {
            for (int run = 0; run < kQueryRuns; ++run)
                oursRows = store.QueryAlarmLogs(q, out.data());
        };
        const ViewerQuery v = ViewerSql(table, q);
        sqlite3_stmt* select = sameFile.prepare(v.sql);
        auto ref = [&](int) {
            for (int run = 0; run < kQueryRuns; ++run) {
                for (int i = 0; i < v.values.size(); ++i) {
                    if (v.values[i].typeId() == QMetaType::QString)
                        BindText(select, i + 1, v.values[i].toString());
                    else
                        sqlite3_bind_int64(select, i + 1, v.values[i].toLongLong());
                }
                int n = 0;
                while (n < q.nLimit && sqlite3_step(select) == SQLITE_ROW) {
                    EventEntry& e = out[size_t(n++)];
                    e.lDevID = int(sqlite3_column_int64(select, 0));
                    e.nChannel = uint8_t(sqlite3_column_int64(select, 1));
                    e.nEventType = uint8_t(sqlite3_column_int64(select, 2));
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 3));
                    e.nTime =
                        CLogStore::ParseTimeText(QString::fromUtf8(text, sqlite3_column_bytes(select, 3)));
                    e.nReserved = 0;
                }
                sqlite3_reset(select);
                capiRows = n;
            }
        };
        const Sides s = Interleave(ours, ref, kQueryRuns);
        sqlite3_finalize(select);
        if (oursRows != capiRows) {
            std::fprintf(stderr, "%s: the store gave %d rows, the C API %d\n", c.label, oursRows, capiRows);
            ok = false;
        }

        const QByteArray literal = LiteralSql(ViewerSql(QStringLiteral("alarmadmin"), q));
        QByteArray session = ".output /dev/null\n";
        for (int run = 0; run < kQueryRuns; ++run)
            session += literal;
        double toolRuns = 1e300, toolEmpty = 1e300;
        for (int i = 0; i < 3; ++i) { // best of three sessions, to keep process start-up noise out
            toolRuns = std::min(toolRuns, RunTool(tool, capiDb, session));
            toolEmpty = std::min(toolEmpty, RunTool(tool, capiDb, ".output /dev/null\n"));
        }
        const std::string label =
            std::string(c.label) + " [" + std::to_string(oursRows) + " rows], per query";
        AddRows(figures, label, s, kQueryGoalRatio);
        toolLines.push_back(label + ": " + std::to_string((toolRuns - toolEmpty) / kQueryRuns) + " ms");
        referenceScript += LiteralSql(ViewerSql(QStringLiteral("noindex"), q));
    }

    // ---- Reference: the same queries on the table without the time index ---------------------------
    QByteArray copy =
        "CREATE TABLE noindex(id INTEGER PRIMARY KEY AUTOINCREMENT, devID INTEGER NOT NULL, channelNo "
        "INTEGER NOT NULL, alarmType INTEGER NOT NULL, receiveTime datetime);\n"
        "INSERT INTO noindex SELECT * FROM alarmadmin;\n.output /dev/null\n";
    QByteArray output;
    RunTool(tool, toolDb, copy + referenceScript, &output);
    const std::vector<double> times = ToolTimes(output);
    figures.print();
    std::printf("\nfor scale, the sqlite3 tool (compiling each statement text, one run):\n");
    for (const std::string& line : toolLines)
        std::printf("  %s\n", line.c_str());
    std::printf("  the same queries on the table without the time index (ms, .timer):");
    for (double t : times)
        std::printf(" %.1f", t);
    std::printf("\n");
    return ok ? 0 : 1;
}
