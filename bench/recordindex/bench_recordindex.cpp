// The local-file rights lookup at volume: what the recording index holds of a file of a given name
// (CRecordIndexDb::SelectByFileNames, asked once per local file opened on the playback page), in an index
// of 280,000 recordings, printed beside a bare indexed select with the SQLite C API (the library the Qt
// driver uses) on the same table of the same file, in the same run.
//
//  - the index: StoryageInfo.db made by CRecordIndexDb::Open (its four tables and their file-name
//    indexes), 280,000 manual recordings in ManualRecord (64 cameras, a recording every minute), a few in
//    the other three tables; written once through the C API in one transaction.
//  - ours: CRecordIndexDb::SelectByFileNames with one file name, kLookups names spread over the table, each
//    found once; its statement is prepared once per connection and bound anew for each lookup.
//  - reference: the C API prepares the lookup's own statement (CRecordIndexDb::FileNamesSql: the four
//    tables, each searched by its file-name index) once, then per lookup binds the name, steps through
//    the rows and resets the statement, reading the same columns into the same entry: what the lookup
//    costs without the Qt driver and the pool around it.
//  - for scale: the lookup as the previous version ran it, a scan of every row's file name, on a copy of
//    the file without the file-name indexes (a few lookups).
// Ours and the reference run interleaved, in alternating order, 5 times; the table gives the median and
// [min, max] of wall and CPU time per lookup and the ratio of the medians. Goal: ours at most 1.2 times
// the reference.
//
// The Local pane's search of a channel (CRecordIndex::QueryRecords, run on the GUI thread when the
// operator presses Search), in an index of 280,000 recordings of a record plan (16 channels in 10-minute
// files, about four months, in TimeRecord):
//  - ours: QueryRecords for one whole day of one channel (144 recordings, each file there and checked as
//    the search checks it), for each of the last kSearchDays days: the days whose search reads most of
//    the channel's index entries (every recording that starts before the day's end).
//  - reference: the C API runs the search's own statement (CRecordIndexDb::ChannelSql) prepared once,
//    binding, stepping through the same rows into the same entries and resetting.
//  - for scale: the search as the previous version ran it, on a copy without the channel indexes.
//  - once: the search of the day before them, whose files are all gone, so that it drops their rows.
// Interleaved as above; the figures are per search. Goal: no search over 100 ms (the longest at most
// that), so that the window never stands still for longer.
//
// Usage: bench_recordindex [--quick]     --quick: 28,000 rows, 2 repetitions (a smoke run)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "CRecordIndex.h"
#include "CRecordIndexDb.h"
#include "FigureTable.h"
#include "Measure.h"

namespace {

struct Scale {
    int rows = 280000;
    int reps = 5;
};
Scale g_scale;
constexpr int kLookups = 400;
constexpr int kCameras = 64;
constexpr int kScanLookups = 3;
// The goal of the lookup against the bare indexed select.
constexpr double kGoalRatio = 1.2;
constexpr qint64 kStart = 1767225600; // 2026-01-01 00:00 UTC
// The record plan's index for the search.
constexpr int kPlanChannels = 16;
constexpr int kPlanFileSeconds = 600;
constexpr int kPlanRecordType = 1;
constexpr int kSearchChannel = 7;
constexpr int kSearchDays = 5;
// The longest a search may hold the window.
constexpr double kSearchGoalMs = 100;

const char kColumns[] = "devID, channelNo, startTime, endTime, recordType, filesize, filePath";

QString FolderOf()
{
    return QStringLiteral("/srv/zorvik/HandleRecord");
}

// Row i: camera i % 64 of device 1 + camera / 16, one recording a minute per camera.
QString NameOf(int i)
{
    const int camera = i % kCameras;
    const qint64 start = kStart + qint64(i / kCameras) * 60;
    return QStringLiteral("00_NVR %1_%2_%3.h264").arg(1 + camera / 16).arg(1 + camera % 16).arg(start);
}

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
    sqlite3* handle() const { return m_db; }
    sqlite3_stmt* prepare(const QByteArray& sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "sqlite3_prepare_v2: %s\n", sqlite3_errmsg(m_db));
        return s;
    }
    bool exec(const char* sql)
    {
        char* error = nullptr;
        const bool ok = sqlite3_exec(m_db, sql, nullptr, nullptr, &error) == SQLITE_OK;
        if (!ok)
            std::fprintf(stderr, "sqlite3_exec: %s: %s\n", sql, error ? error : "?");
        sqlite3_free(error);
        return ok;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_ok = false;
};

void BindText(sqlite3_stmt* s, int index, const QByteArray& utf8)
{
    sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The index row the statement stands on, read as the reference's own lookup and search read it (the
// columns devID, channelNo, startTime, endTime, recordType, fileSize, fileName, in that order).
void ReadRow(sqlite3_stmt* stmt, VG_Record_File_Info* row)
{
    VG_Record_File_Info& e = *row;
    std::memset(&e, 0, sizeof e);
    e.nDeviceId = int32_t(sqlite3_column_int64(stmt, 0));
    e.byChannel = uint8_t(sqlite3_column_int64(stmt, 1));
    e.tStart = uint32_t(sqlite3_column_int64(stmt, 2));
    e.tEnd = uint32_t(sqlite3_column_int64(stmt, 3));
    e.byRecordType = uint8_t(sqlite3_column_int64(stmt, 4));
    e.nFileSize = int32_t(sqlite3_column_int64(stmt, 5));
    const int bytes = std::min(sqlite3_column_bytes(stmt, 6), int(sizeof e.szFileName) - 1);
    std::memcpy(e.szFileName, sqlite3_column_text(stmt, 6), size_t(bytes));
    e.byLocal = 1;
}

// Fills the index as the live view would have over months: the rows of ManualRecord, and a few of the
// other tables.
bool Fill(const QString& file)
{
    CDatabase db(file);
    if (!db.ok() || !db.exec("BEGIN"))
        return false;
    sqlite3_stmt* insert =
        db.prepare("INSERT INTO ManualRecord "
                   "(devID,ip,channelNo,startTime,endTime,recordType,filesize,fileDriver,filePath) "
                   "VALUES(?,?,?,?,?,4,?,'',?)");
    bool ok = insert != nullptr;
    for (int i = 0; ok && i < g_scale.rows; ++i) {
        const int camera = i % kCameras;
        const qint64 start = kStart + qint64(i / kCameras) * 60;
        sqlite3_bind_int64(insert, 1, 1 + camera / 16);
        BindText(insert, 2, QByteArray("10.0.0.") + QByteArray::number(1 + camera / 16));
        sqlite3_bind_int(insert, 3, camera % 16);
        sqlite3_bind_int64(insert, 4, start);
        sqlite3_bind_int64(insert, 5, start + 59);
        sqlite3_bind_int(insert, 6, 20480);
        BindText(insert, 7, (FolderOf() + QLatin1Char('/') + NameOf(i)).toUtf8());
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    for (const char* other : {"TimeRecord", "Picture"})
        for (int i = 0; ok && i < 100; ++i)
            ok = db.exec(
                QStringLiteral("INSERT INTO %1 (devID,ip,channelNo,startTime,endTime,recordType,filesize,"
                               "fileDriver,filePath) VALUES(1,'10.0.0.1',0,%2,%2,3,1,'','/srv/zorvik/%1/"
                               "other_%3.mp4')")
                    .arg(QLatin1String(other))
                    .arg(kStart + i)
                    .arg(i)
                    .toUtf8()
                    .constData());
    return ok && db.exec("COMMIT");
}

// Row i of the plan's index: channel i % 16 of device 1, one 10-minute file after another.
qint64 PlanStartOf(int i)
{
    return kStart + qint64(i / kPlanChannels) * kPlanFileSeconds;
}

QString PlanPathOf(const QString& folder, int i)
{
    return QStringLiteral("%1/00_Plan_%2_%3.mp4").arg(folder).arg(i % kPlanChannels).arg(PlanStartOf(i));
}

// Fills TimeRecord as a record plan over months would; the searched channel's files of the last days are
// made, the others are only indexed.
bool FillPlan(const QString& file, const QString& folder, qint64 madeFrom)
{
    CDatabase db(file);
    if (!db.ok() || !db.exec("BEGIN"))
        return false;
    sqlite3_stmt* insert =
        db.prepare("INSERT INTO TimeRecord "
                   "(devID,ip,channelNo,startTime,endTime,recordType,filesize,fileDriver,filePath) "
                   "VALUES(1,'10.0.0.1',?,?,?,?,102400,'',?)");
    bool ok = insert != nullptr;
    for (int i = 0; ok && i < g_scale.rows; ++i) {
        const qint64 start = PlanStartOf(i);
        const QString path = PlanPathOf(folder, i);
        sqlite3_bind_int(insert, 1, i % kPlanChannels);
        sqlite3_bind_int64(insert, 2, start);
        sqlite3_bind_int64(insert, 3, start + kPlanFileSeconds - 1);
        sqlite3_bind_int(insert, 4, kPlanRecordType);
        BindText(insert, 5, path.toUtf8());
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        if (ok && i % kPlanChannels == kSearchChannel && start >= madeFrom) {
            QFile made(path);
            ok = made.open(QIODevice::WriteOnly);
        }
    }
    sqlite3_finalize(insert);
    return ok && db.exec("COMMIT");
}

struct Sides {
    std::vector<double> oursWall, oursCpu, refWall, refCpu;
};

Sides Interleave(const std::function<void()>& ours, const std::function<void()>& ref, double perUnit)
{
    Sides s;
    auto measure = [perUnit](const std::function<void()>& side, std::vector<double>& wall,
                             std::vector<double>& cpu) {
        const bench::Stopwatch watch;
        side();
        wall.push_back(watch.wall() * 1000 / perUnit);
        cpu.push_back(watch.cpu() * 1000 / perUnit);
    };
    for (int rep = 0; rep < g_scale.reps; ++rep) {
        if (rep % 2 == 0) {
            measure(ours, s.oursWall, s.oursCpu);
            measure(ref, s.refWall, s.refCpu);
        } else {
            measure(ref, s.refWall, s.refCpu);
            measure(ours, s.oursWall, s.oursCpu);
        }
    }
    return s;
}

// The Local pane's search at volume; false when the search and the reference disagree or a step fails.
bool SearchFigures()
{
    QTemporaryDir work;
    const QString folder = QDir(work.path()).filePath(QStringLiteral("plan"));
    const QString file = QDir(work.path()).filePath(QStringLiteral("StoryageInfo.db"));
    QDir().mkpath(folder);
    const qint64 lastDay = (PlanStartOf(g_scale.rows - 1) / 86400) * 86400;
    const qint64 firstDay = lastDay - qint64(kSearchDays - 1) * 86400;
    {
        CRecordIndex made(work.path());
    }
    if (!FillPlan(file, folder, firstDay)) {
        std::fprintf(stderr, "bench_recordindex: cannot fill the record plan's index\n");
        return false;
    }
    std::vector<VG_Record_Query_Info> queries;
    for (qint64 day = firstDay; day <= lastDay; day += 86400) {
        VG_Record_Query_Info q;
        std::memset(&q, 0, sizeof q);
        q.nDeviceId = 1;
        q.nChannel = kSearchChannel;
        q.nRecordType = kPlanRecordType;
        q.tBegin = uint32_t(day);
        q.tEnd = uint32_t(day + 86399);
        q.nMaxEntries = 320;
        queries.push_back(q);
    }

    // Opened as the program opens it at start.
    CRecordIndex index(work.path());
    std::vector<VG_Record_File_Info> out(320);
    int oursFound = 0, refFound = 0;
    std::vector<double> oursWall, oursCpu, refWall, refCpu;
    auto ours = [&](bool measured) {
        oursFound = 0;
        for (const VG_Record_Query_Info& q : queries) {
            const bench::Stopwatch watch;
            oursFound += std::max(0, index.QueryRecords(q, out.data(), int(out.size())));
            if (measured) {
                oursWall.push_back(watch.wall() * 1000);
                oursCpu.push_back(watch.cpu() * 1000);
            }
        }
    };
    CDatabase capi(file);
    sqlite3_stmt* stmt = capi.prepare(CRecordIndexDb::ChannelSql(RECORD_TABLE_TIME).toUtf8());
    if (!stmt)
        return false;
    auto ref = [&](bool measured) {
        refFound = 0;
        for (const VG_Record_Query_Info& q : queries) {
            const bench::Stopwatch watch;
            sqlite3_reset(stmt);
            sqlite3_bind_int64(stmt, 1, q.nDeviceId);
            sqlite3_bind_int(stmt, 2, q.nChannel);
            sqlite3_bind_int(stmt, 3, q.nRecordType);
            sqlite3_bind_int64(stmt, 4, q.tEnd);
            sqlite3_bind_int64(stmt, 5, q.tBegin);
            sqlite3_bind_int(stmt, 6, q.nMaxEntries);
            int n = 0;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                ReadRow(stmt, &out[size_t(n++)]);
            }
            refFound += n;
            if (measured) {
                refWall.push_back(watch.wall() * 1000);
                refCpu.push_back(watch.cpu() * 1000);
            }
        }
    };
    ours(false); // both sides read the file's pages once before the clock runs
    ref(false);
    for (int rep = 0; rep < g_scale.reps; ++rep) {
        if (rep % 2 == 0) {
            ours(true);
            ref(true);
        } else {
            ref(true);
            ours(true);
        }
    }
    sqlite3_finalize(stmt);
    // The searched channel's recordings of those days (the last one ends where the plan's rows end).
    int expected = 0;
    for (int i = kSearchChannel; i < g_scale.rows; i += kPlanChannels)
        expected += PlanStartOf(i) >= firstDay ? 1 : 0;
    bool ok = true;
    if (oursFound != expected || refFound != expected) {
        std::fprintf(stderr, "bench_recordindex: the search found %d rows and the reference %d, of %d\n",
                     oursFound, refFound, expected);
        ok = false;
    }

    // A day whose files are all gone: the search drops their rows (once; the rows are gone afterwards).
    VG_Record_Query_Info goneDay = queries.front();
    goneDay.tBegin -= 86400;
    goneDay.tEnd -= 86400;
    const bench::Stopwatch goneWatch;
    const int goneFound = index.QueryRecords(goneDay, out.data(), int(out.size()));
    const double goneMs = goneWatch.wall() * 1000;
    std::vector<VG_Record_File_Info> left(320);
    if (goneFound != 0 || index.QueryRecords(goneDay, left.data(), int(left.size())) != 0) {
        std::fprintf(stderr, "bench_recordindex: the search of a day whose files are gone found rows\n");
        ok = false;
    }

    // For scale: the previous version's search, on a copy without the channel indexes.
    const QString copy = QDir(work.path()).filePath(QStringLiteral("scan/StoryageInfo.db"));
    QDir(work.path()).mkdir(QStringLiteral("scan"));
    double scanMs = -1;
    if (QFile::copy(file, copy)) {
        CDatabase old(copy);
        for (const char* table : {"ManualRecord", "TimeRecord", "Picture"})
            old.exec(QStringLiteral("DROP INDEX %1_channel").arg(QLatin1String(table)).toUtf8().constData());
        sqlite3_stmt* st = old.prepare(CRecordIndexDb::ChannelSql(RECORD_TABLE_TIME).toUtf8());
        const VG_Record_Query_Info& q = queries.back();
        QElapsedTimer t;
        t.start();
        sqlite3_bind_int64(st, 1, q.nDeviceId);
        sqlite3_bind_int(st, 2, q.nChannel);
        sqlite3_bind_int(st, 3, q.nRecordType);
        sqlite3_bind_int64(st, 4, q.tEnd);
        sqlite3_bind_int64(st, 5, q.tBegin);
        sqlite3_bind_int(st, 6, q.nMaxEntries);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        scanMs = t.nsecsElapsed() / 1e6;
        sqlite3_finalize(st);
    }

    bench::FigureTable figures(
        "recording index: the Local pane's search of a channel's day among " + std::to_string(g_scale.rows) +
            " recordings of a record plan (" + std::to_string(kPlanChannels) +
            " channels, 10-minute files); " + std::to_string(g_scale.reps) + " interleaved repetitions of " +
            std::to_string(kSearchDays) +
            " searches, median [min, max] per search; reference: the SQLite C API's select of the "
            "search's statement, prepared once; load average " +
            bench::LoadAverage(),
        "%.3f");
    char goal[48];
    std::snprintf(goal, sizeof goal, "longest <= %.0f ms", kSearchGoalMs);
    const bench::Spread ow = bench::spreadOf(oursWall);
    figures.add("search of a channel's day, wall ms", ow, bench::spreadOf(refWall), goal,
                bench::goalAtMost(ow.max, kSearchGoalMs));
    figures.add("search of a channel's day, CPU ms", bench::spreadOf(oursCpu), bench::spreadOf(refCpu));
    figures.add("search of a day whose 144 files are gone (their rows dropped), once, wall ms", goneMs,
                std::nullopt, goal, bench::goalAtMost(goneMs, kSearchGoalMs));
    figures.print();
    std::printf("\nfor scale, the search without the channel index (the previous version), one search: "
                "%.1f ms\n",
                scanMs);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--quick") {
        g_scale = {28000, 2};
    } else if (argc > 1) {
        std::fprintf(stderr, "usage: %s [--quick]\n", argv[0]);
        return 2;
    }
    QTemporaryDir work;
    const QString file = QDir(work.path()).filePath(QStringLiteral("StoryageInfo.db"));
    CRecordIndexDb index;
    if (!index.Open(work.path()) || !index.CreateOpenTable()) {
        std::fprintf(stderr, "bench_recordindex: cannot open the recording index\n");
        return 1;
    }
    index.Close();
    if (!Fill(file)) {
        std::fprintf(stderr, "bench_recordindex: cannot fill the recording index\n");
        return 1;
    }
    // Opened again as the program opens it at start (the indexes are there already).
    if (!index.Open(work.path())) {
        std::fprintf(stderr, "bench_recordindex: cannot open the recording index\n");
        return 1;
    }

    // The rows looked up: spread over the whole table.
    std::vector<int> rows;
    for (int k = 0; k < kLookups; ++k)
        rows.push_back(int((qint64(k) * 7919 + 13) % g_scale.rows));
    std::vector<QString> names;
    for (int i : rows)
        names.push_back(NameOf(i));

    bool ok = true;
    int oursFound = 0, refFound = 0;
    std::vector<VG_Record_File_Info> out;
    out.reserve(4);
    auto ours = [&] {
        oursFound = 0;
        for (const QString& name : names) {
            out.clear();
            oursFound += index.SelectByFileNames({name}, &out);
        }
    };
    CDatabase capi(file);
    const QByteArray select = CRecordIndexDb::FileNamesSql(1).toUtf8();
    sqlite3_stmt* stmt = capi.prepare(select);
    const int boundNames = sqlite3_bind_parameter_count(stmt);
    std::vector<QByteArray> utf8Names;
    for (const QString& name : names)
        utf8Names.push_back(name.toUtf8());
    auto ref = [&] {
        refFound = 0;
        for (const QByteArray& name : utf8Names) {
            sqlite3_reset(stmt);
            for (int k = 1; k <= boundNames; ++k)
                BindText(stmt, k, name);
            out.clear();
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                VG_Record_File_Info e;
                ReadRow(stmt, &e);
                out.push_back(e);
                ++refFound;
            }
        }
    };
    ours(); // both sides read the file's pages once before the clock runs
    ref();
    const Sides sides = Interleave(ours, ref, kLookups);
    sqlite3_finalize(stmt);
    if (oursFound != kLookups || refFound != kLookups) {
        std::fprintf(stderr,
                     "bench_recordindex: found %d rows by the lookup and %d by the reference, of %d\n",
                     oursFound, refFound, kLookups);
        ok = false;
    }

    // For scale: the previous version's lookup, which read every row, on a copy without the indexes.
    const QString copy = QDir(work.path()).filePath(QStringLiteral("scan/StoryageInfo.db"));
    QDir(work.path()).mkdir(QStringLiteral("scan"));
    double scanMs = -1;
    if (QFile::copy(file, copy)) {
        CDatabase old(copy);
        for (const char* table : {"ManualRecord", "TimeRecord", "Picture", "OpenRecord"})
            old.exec(QStringLiteral("DROP INDEX %1_fileName").arg(QLatin1String(table)).toUtf8().constData());
        const QByteArray scan = QByteArray("SELECT ") + kColumns +
                                " FROM ManualRecord WHERE replace(filePath, rtrim(filePath, "
                                "replace(filePath, '/', '')), '') IN (?) "
                                "ORDER BY rowid";
        QElapsedTimer t;
        t.start();
        for (int k = 0; k < kScanLookups; ++k) {
            sqlite3_stmt* st = old.prepare(scan);
            BindText(st, 1, names[size_t(k)].toUtf8());
            while (sqlite3_step(st) == SQLITE_ROW) {
            }
            sqlite3_finalize(st);
        }
        scanMs = t.nsecsElapsed() / 1e6 / kScanLookups;
    }

    bench::FigureTable figures(
        "recording index: the rights lookup of a local file by its name among " +
            std::to_string(g_scale.rows) + " recordings; " + std::to_string(g_scale.reps) +
            " interleaved repetitions of " + std::to_string(kLookups) +
            " lookups, median [min, max] per lookup; reference: the SQLite C API's select "
            "of the same statement, prepared once; load average " +
            bench::LoadAverage(),
        "%.4f");
    for (const char* clock : {"wall", "CPU"}) {
        const bool wall = std::strcmp(clock, "wall") == 0;
        const bench::Spread o = bench::spreadOf(wall ? sides.oursWall : sides.oursCpu);
        const bench::Spread r = bench::spreadOf(wall ? sides.refWall : sides.refCpu);
        char goal[32];
        std::snprintf(goal, sizeof goal, "ratio <= %.1f", kGoalRatio);
        figures.add(std::string("lookup of one file name, ") + clock + " ms", o, r, goal,
                    bench::goalAtMost(o.median / r.median, kGoalRatio));
    }
    figures.print();
    std::printf("\nfor scale, the previous version's lookup (every row's file name computed, no index), "
                "per lookup: %.1f ms\n",
                scanMs);
    index.Close();
    return SearchFigures() && ok ? 0 : 1;
}
