// The log viewer page at volume, offscreen: a ProcessInfo.db of 1,000,000 alarm rows and 20,000
// operation rows (the tests' fixture, made in one transaction), then for each search of the page:
//  - page: CLogWidget::slot_btnSearchClick, the whole search as the user waits for it (the store's
//    query, the device names, up to 200 rows into the table);
//  - store: the page's query alone (CLogStore::QueryAlarmLogs or QueryOperationLogs);
//  - C API: the same SELECT (the store's own statement text) through the bare SQLite C API, doing the
//    same work as the store for one search: prepared, bound, stepped and finalized, each row's time
//    text read back with CLogStore::ParseTimeText as the store does;
//  - C API kept: the same with the statement prepared once beforehand and only bound, stepped and reset
//    per search, which shows what preparing costs;
//  - QtSql: the same SELECT through QtSql alone, as the store runs it (a query prepared, bound, run and
//    read per search) but without the store's code, which shows what of the store's time is the
//    driver's.
// The sides run interleaved, in alternating order, kReps times; the table gives the median and
// [min, max] per search of each side beside the reference that does the same work, and the ratio of
// the medians: store against the C API (goal: at most 1.2), QtSql alone against the C API, store
// against QtSql alone (our own code's share), the kept statement against the C API; the page's whole
// search stands alone (it also makes its 200 table rows, which no SELECT does). Then the pager: a step
// to the next page with the table repainted, through all pages of 200 rows; and the export of 200
// rows: the page's copy of its table, the document built and written through SafeWriteXml.
//
// A search that finds no rows makes the page tell so in a modal box: no figure is taken of the page's
// search then (the operator reads the box), and every modal box the page opens is closed at once by
// the benchmark and named on its output, so that a run never waits on one.
//
// Usage: bench_logview [--quick] [--rows N]
//   --quick: 100,000 alarm rows, 2 repetitions, fewer runs; --rows N: N alarm rows (at least 1,000)
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <vector>

#include "CLogWidget.h"
#include "CPortTable.h"
#include "CTurePageWidget.h"
#include "DefDateTimeEdit.h"
#include "FigureTable.h"
#include "LogExport.h"
#include "LogQuerySql.h"
#include "LogViewRules.h"
#include "LogViewerFixture.h"
#include "Measure.h"

namespace {

struct Scale {
    int alarmRows = 1000000;
    int reps = 5;
    int runs = 20; // searches per side and repetition
};
Scale g_scale;
constexpr int kOperationRows = 20000;
constexpr int64_t kDay = 86400;
// The store's searches against the bare C API doing the same work.
constexpr double kStoreGoalRatio = 1.2;

struct Case {
    const char* label;
    int kind;
    int64_t begin, end;
    int dev, type;
};

// Closes every modal dialog of the application as soon as it is shown (its exec() returns "rejected"),
// and keeps what each said: the benchmark runs unattended and never waits on a box.
class ModalCloser : public QObject {
public:
    int closed() const { return m_closed; }
    QString last() const { return m_last; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow() && dialog->isModal()) {
                ++m_closed;
                QStringList texts;
                for (const QLabel* label : dialog->findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        texts << label->text();
                m_last = texts.join(QLatin1Char(' '));
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        }
        return false;
    }

private:
    int m_closed = 0;
    QString m_last;
};

// A statement of the bare C API, finalized with the object.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql)
    {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_s, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "sqlite3_prepare_v2: %s\n", sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_s; }

private:
    sqlite3_stmt* m_s = nullptr;
};

// Binds the values as the store binds them (texts as UTF-8, numbers as 64-bit integers).
void Bind(sqlite3_stmt* s, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        if (values[i].typeId() == QMetaType::QString) {
            const QByteArray utf8 = values[i].toString().toUtf8();
            sqlite3_bind_text(s, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(s, i + 1, values[i].toLongLong());
        }
    }
}

QString ColumnText(sqlite3_stmt* s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                             sqlite3_column_bytes(s, column));
}

LOG_QUERY_INFO QueryOf(const Case& c)
{
    LOG_QUERY_INFO q;
    q.nDevID = c.dev;
    q.nChannelNo = -1;
    q.nAlarmType = c.type;
    q.tBegin = c.begin;
    q.tEnd = c.end;
    q.nLimit = kLogSearchLimit;
    return q;
}

// The case's SELECT as the store runs it: the statement with the quoted table, and its values.
QString CaseSql(const Case& c, QVariantList* values)
{
    QString sql;
    if (c.kind == kLogAlarm) {
        sql = AlarmLogQuerySql(QueryOf(c), values);
    } else {
        sql = OperationLogQuerySql();
        *values = {CLogStore::TimeText(c.begin), CLogStore::TimeText(c.end), kLogSearchLimit};
    }
    QString table;
    CLogStore::TableName(c.kind == kLogAlarm ? "alarm" : "operater", kLogUser, &table);
    return sql.arg(table);
}

// One run of a prepared SELECT through the C API: the rows read as the store reads them.
int CapiSearch(sqlite3_stmt* s, int kind, const QVariantList& values, std::vector<EventEntry>& alarms,
               std::vector<OPERATE_LOG_INFO>& ops)
{
    Bind(s, values);
    int n = 0;
    while (n < kLogSearchLimit && sqlite3_step(s) == SQLITE_ROW) {
        if (kind == kLogAlarm) {
            EventEntry& e = alarms[size_t(n)];
            e.lDevID = int(sqlite3_column_int64(s, 0));
            e.nChannel = uint8_t(sqlite3_column_int64(s, 1));
            e.nEventType = uint8_t(sqlite3_column_int64(s, 2));
            e.nTime = CLogStore::ParseTimeText(ColumnText(s, 3));
        } else {
            OPERATE_LOG_INFO& slot = ops[size_t(n)];
            slot.pEvent->nTime = CLogStore::ParseTimeText(ColumnText(s, 0));
            const QByteArray d = ColumnText(s, 1).toUtf8();
            const size_t len = std::min(size_t(d.size()), sizeof slot.szDescription - 1);
            std::memcpy(slot.szDescription, d.constData(), len);
            slot.szDescription[len] = 0;
        }
        ++n;
    }
    sqlite3_reset(s);
    return n;
}

int StoreSearch(const Case& c, std::vector<EventEntry>& alarms, std::vector<OPERATE_LOG_INFO>& ops)
{
    CLogStore& store = LogViewerFixture::Store();
    if (c.kind == kLogAlarm)
        return store.QueryAlarmLogs(QueryOf(c), alarms.data());
    return store.QueryOperationLogs(QString(), c.begin, c.end, ops.data(), kLogSearchLimit);
}

// The same SELECT through QtSql alone (the driver the store uses), on a connection of its own: a query
// object, prepared, bound, run and read per search, as the store does, without the store's code.
int QtSqlSearch(const QSqlDatabase& db, const Case& c, const QString& sql, const QVariantList& values,
                std::vector<EventEntry>& alarms, std::vector<OPERATE_LOG_INFO>& ops)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return -1;
    int n = 0;
    while (n < kLogSearchLimit && q.next()) {
        if (c.kind == kLogAlarm) {
            EventEntry& e = alarms[size_t(n)];
            e.lDevID = int(q.value(0).toLongLong());
            e.nChannel = uint8_t(q.value(1).toLongLong());
            e.nEventType = uint8_t(q.value(2).toLongLong());
            e.nTime = CLogStore::ParseTimeText(q.value(3).toString());
        } else {
            OPERATE_LOG_INFO& slot = ops[size_t(n)];
            slot.pEvent->nTime = CLogStore::ParseTimeText(q.value(0).toString());
            const QByteArray d = q.value(1).toString().toUtf8();
            const size_t len = std::min(size_t(d.size()), sizeof slot.szDescription - 1);
            std::memcpy(slot.szDescription, d.constData(), len);
            slot.szDescription[len] = 0;
        }
        ++n;
    }
    return n;
}

void SetFilters(CLogWidget& page, const Case& c)
{
    page.ui.cmbLogType->setCurrentIndex(c.kind);
    page.ui.dteStartTime->setDateTime(QDateTime::fromSecsSinceEpoch(c.begin));
    page.ui.dteLastTime->setDateTime(QDateTime::fromSecsSinceEpoch(c.end));
    page.ui.cmbAlarm->setCurrentIndex(page.ui.cmbAlarm->findData(c.type));
    page.ui.cmbDevice->setCurrentIndex(page.ui.cmbDevice->findData(c.dev));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--quick") {
            g_scale = {100000, 2, 5};
        } else if (a == "--rows" && i + 1 < argc && QByteArray(argv[i + 1]).toInt() >= 1000) {
            g_scale.alarmRows = QByteArray(argv[++i]).toInt();
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--rows N]   (N at least 1000)\n", argv[0]);
            return 2;
        }
    }
    ModalCloser boxes;
    app.installEventFilter(&boxes);
    QTemporaryDir work;
    const QString folder = QDir(work.path()).filePath(QStringLiteral("db"));
    bench::Stopwatch making;
    if (!MakeLogDatabase(folder, g_scale.alarmRows, kOperationRows)) {
        std::fprintf(stderr, "bench_logview: the log database could not be made\n");
        return 1;
    }
    std::printf("log database: %d alarm rows, %d operation rows, made in %.0f ms\n", g_scale.alarmRows,
                kOperationRows, making.wall() * 1000);
    LogViewerFixture fx(folder);
    if (!fx.Ready()) {
        std::fprintf(stderr, "bench_logview: the page's surroundings could not be made\n");
        return 1;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QDir(folder).filePath(QStringLiteral("ProcessInfo.db")).toUtf8().constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench_logview: sqlite3_open_v2 failed\n");
        return 1;
    }

    QSqlDatabase qtDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-qtsql"));
    qtDb.setDatabaseName(QDir(folder).filePath(QStringLiteral("ProcessInfo.db")));
    if (!qtDb.open()) {
        std::fprintf(stderr, "bench_logview: QtSql cannot open the database\n");
        return 1;
    }

    CLogWidget page;
    page.resize(985, 469);
    page.show();
    QApplication::processEvents();

    const int64_t t0 = kLogT0;
    const int64_t last = t0 + int64_t(g_scale.alarmRows) * kAlarmStepSec;
    const Case cases[] = {
        {"alarms, all of the log", kLogAlarm, t0, last + kDay, 0, 11},
        {"alarms, one day, any device and type", kLogAlarm, t0 + kDay, t0 + 2 * kDay, 0, 11},
        {"alarms, all of the log, device 3", kLogAlarm, t0, last + kDay, 3, 11},
        {"alarms, all of the log, motion", kLogAlarm, t0, last + kDay, 0, 1},
        {"alarms, all of the log, device 5, video loss", kLogAlarm, t0, last + kDay, 5, 3},
        {"alarms, one hour, device 4, disk full", kLogAlarm, t0 + kDay, t0 + kDay + 3600, 4, 4},
        {"operations, all of the log", kLogOperation, t0, last + kDay, 0, 11},
    };
    bench::FigureTable table(
        "log viewer searches on " + std::to_string(g_scale.alarmRows) + " alarm rows and " +
            std::to_string(kOperationRows) + " operation rows; " + std::to_string(g_scale.reps) +
            " interleaved repetitions of " + std::to_string(g_scale.runs) +
            " searches, ms per search, median [min, max]; load average " + bench::LoadAverage(),
        "%.3f");
    std::vector<EventEntry> alarms(kLogSearchLimit);
    std::vector<EventEntry> events(kLogSearchLimit);
    std::vector<OPERATE_LOG_INFO> ops(kLogSearchLimit);
    for (int i = 0; i < kLogSearchLimit; ++i)
        ops[size_t(i)].pEvent = &events[size_t(i)];
    bool ok = true;
    for (const Case& c : cases) {
        SetFilters(page, c);
        std::vector<double> pageMs, storeMs, capiMs, keptMs, qtMs;
        int storeRows = 0, capiRows = 0;
        auto measure = [&](const std::function<void()>& side, std::vector<double>& into) {
            const bench::Stopwatch watch;
            for (int run = 0; run < g_scale.runs; ++run)
                side();
            into.push_back(watch.wall() * 1000 / g_scale.runs);
        };
        auto pageSide = [&] { page.slot_btnSearchClick(); };
        auto storeSide = [&] { storeRows = StoreSearch(c, alarms, ops); };
        QVariantList values;
        const QString sql = CaseSql(c, &values);
        auto capiSide = [&] {
            const Statement select(db, sql);
            capiRows = CapiSearch(select.get(), c.kind, values, alarms, ops);
        };
        const Statement kept(db, sql);
        auto keptSide = [&] { CapiSearch(kept.get(), c.kind, values, alarms, ops); };
        auto qtSide = [&] { QtSqlSearch(qtDb, c, sql, values, alarms, ops); };
        // A first run of each warms the page cache and prepares the statements. A search without rows
        // makes the page open its notice (closed by the benchmark): the page's side is then not measured.
        const int boxesBefore = boxes.closed();
        pageSide();
        storeSide();
        capiSide();
        keptSide();
        qtSide();
        const bool pageMeasured = storeRows > 0;
        if (boxes.closed() != boxesBefore && pageMeasured) {
            std::fprintf(stderr, "%s: the page opened a box on a search with rows: %s\n", c.label,
                         qPrintable(boxes.last()));
            ok = false;
        }
        for (int rep = 0; rep < g_scale.reps; ++rep) {
            if (rep % 2 == 0) {
                measure(storeSide, storeMs);
                measure(capiSide, capiMs);
                measure(keptSide, keptMs);
                measure(qtSide, qtMs);
                if (pageMeasured)
                    measure(pageSide, pageMs);
            } else {
                if (pageMeasured)
                    measure(pageSide, pageMs);
                measure(qtSide, qtMs);
                measure(keptSide, keptMs);
                measure(capiSide, capiMs);
                measure(storeSide, storeMs);
            }
        }
        if (storeRows != capiRows || page.ui.tableWidget->rowCount() != storeRows) {
            std::fprintf(stderr, "%s: the store gave %d rows, the C API %d, the page lists %d\n", c.label,
                         storeRows, capiRows, page.ui.tableWidget->rowCount());
            ok = false;
        }
        if (!pageMeasured)
            std::printf("%s: no rows; the page tells so in a box (\"%s\", closed by the benchmark), its "
                        "search not measured\n",
                        c.label, qPrintable(boxes.last()));
        const std::string what = std::string(c.label) + " [" + std::to_string(storeRows) + " rows]";
        auto figure = [&](const std::string& side, const std::vector<double>& ours,
                          const std::vector<double>* reference, const std::string& goal = {}) {
            bench::Figure f;
            f.name = what + ": " + side;
            f.ours = bench::spreadOf(ours);
            if (reference)
                f.reference = bench::spreadOf(*reference);
            if (!goal.empty()) {
                f.goal = goal;
                f.state = bench::goalAtMost(f.ours.median / f.reference->median, kStoreGoalRatio);
            }
            table.add(f);
        };
        // The store and the C API do the same work: the goal. QtSql alone shows the driver's share;
        // the page also makes its table rows, which no SELECT does (no reference does its work).
        figure("store against the C API", storeMs, &capiMs, "ratio <= 1.2");
        figure("QtSql alone against the C API", qtMs, &capiMs);
        figure("store against QtSql alone", storeMs, &qtMs);
        figure("C API with the statement kept against the C API", keptMs, &capiMs);
        if (pageMeasured)
            figure("the page's whole search", pageMs, nullptr);
        std::fflush(stdout);
    }
    table.print();

    // ---- The pager: every page of 200 listed rows, each painted -------------------------------------
    SetFilters(page, cases[0]);
    page.slot_btnSearchClick();
    CTurePageWidget* pager = page.ui.TurePageWnd;
    std::vector<double> pageStepMs;
    const int pages = pager->pageCount();
    for (int rep = 0; rep < g_scale.reps; ++rep) {
        pager->gotoFirstPage();
        page.ui.tableWidget->viewport()->repaint();
        const bench::Stopwatch watch;
        for (int p = 1; p < pages; ++p) {
            pager->gotoNextPage();
            page.ui.tableWidget->viewport()->repaint();
        }
        pageStepMs.push_back(watch.wall() * 1000 / std::max(1, pages - 1));
    }

    // ---- The export of 200 rows ---------------------------------------------------------------------
    std::vector<double> snapshotMs, writeMs;
    const QString path = QDir(work.path()).filePath(QStringLiteral("export.xml"));
    for (int rep = 0; rep < g_scale.reps; ++rep) {
        const bench::Stopwatch copy;
        const LogTableSnapshot table = page.TableSnapshot();
        snapshotMs.push_back(copy.wall() * 1000);
        const bench::Stopwatch write;
        QString error;
        if (WriteLogExport(path, table, &error) != kLogExportWritten) {
            std::fprintf(stderr, "export: %s\n", qPrintable(error));
            ok = false;
        }
        writeMs.push_back(write.wall() * 1000);
    }
    bench::FigureTable rest(
        "the pager (" + std::to_string(pages) + " pages of " + std::to_string(pager->rowsPerPage()) +
            " rows) and the export of " + std::to_string(page.ui.tableWidget->rowCount()) + " rows (" +
            std::to_string(QFileInfo(path).size()) + " bytes); no reference does this work",
        "%.3f");
    auto bare = [&rest](const std::string& name, const std::vector<double>& values) {
        bench::Figure f;
        f.name = name;
        f.ours = bench::spreadOf(values);
        rest.add(f);
    };
    bare("next page with the table painted, ms", pageStepMs);
    bare("export: the table's copy on the GUI thread, ms", snapshotMs);
    bare("export: the file built and written, ms", writeMs);
    rest.print();
    sqlite3_close(db);
    return ok ? 0 : 1;
}
