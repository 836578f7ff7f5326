// The recording index of StoryageInfo.db: the overlap search with both ends included, the table each
// record type lives in, rows of vanished files dropped by the search, hostile paths, and the
// recycler against a small fake drive in a temporary folder (oldest first, at most ten files a
// pass, only while the drive is short, only on that drive, never stuck on files it cannot remove,
// and stopping when told).
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "CAppContext.h"
#include "CRecordIndex.h"
#include "Inner_Msg_t.h"
#include "SqlTestUtil.h"

namespace {

// 10:00 of a fixed day, in seconds since 1970 (the index compares plain numbers).
constexpr uint32_t kTen = 1700000000u - 1700000000u % 86400 + 10 * 3600;

VG_Record_File_Info Entry(const QString& path, uint32_t start, uint32_t end, int type = 4, int channel = 1,
                          int dev = 7, bool picture = false)
{
    VG_Record_File_Info e;
    std::memset(&e, 0, sizeof e);
    e.nDeviceId = dev;
    e.byChannel = static_cast<uint8_t>(channel);
    e.byRecordType = static_cast<uint8_t>(type);
    e.byPicture = picture ? 1 : 0;
    e.tStart = start;
    e.tEnd = end;
    e.nFileSize = 1024;
    const QByteArray p = path.toUtf8();
    std::memcpy(e.szFileName, p.constData(), std::min<size_t>(p.size(), sizeof e.szFileName - 1));
    std::strcpy(e.szDeviceAddress, "10.0.0.7");
    return e;
}

VG_Record_Query_Info Query(uint32_t begin, uint32_t end, int type = 4, int channel = 1, int dev = 7,
                           bool picture = false)
{
    VG_Record_Query_Info q;
    std::memset(&q, 0, sizeof q);
    q.byPicture = picture ? 1 : 0;
    q.nDeviceId = dev;
    q.nChannel = channel;
    q.tBegin = begin;
    q.tEnd = end;
    q.nRecordType = type;
    q.nMaxEntries = 320;
    return q;
}

// The steps of the statement's query plan (the detail column of EXPLAIN QUERY PLAN, every value an
// empty text), or {"<error>"}.
QStringList PlanOf(const QString& file, const QString& sql)
{
    const QString name = QStringLiteral("plan-reader");
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
            for (qsizetype i = 0; i < sql.count(QLatin1Char('?')); ++i)
                q.addBindValue(QString());
            QStringList named;
            for (const QRegularExpressionMatch& m :
                 QRegularExpression(QStringLiteral(":\\w+")).globalMatch(sql))
                if (!named.contains(m.captured()))
                    named << m.captured();
            for (const QString& name : named)
                q.bindValue(name, QString());
            if (q.exec()) {
                while (q.next())
                    out << q.value(3).toString();
            }
        }
        if (out.isEmpty())
            out << QStringLiteral("<error>");
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// A drive of capacityMiB in a folder: every file under it takes fileMiB. Files can be marked
// unremovable, other folders can be declared another volume, and removal can be held at a gate.
class FakeDrive : public IRecycleDisk {
public:
    FakeDrive(QString root, uint64_t capacityMiB, uint64_t fileMiB)
        : m_root(std::move(root)), m_capacity(capacityMiB), m_fileMiB(fileMiB)
    {
    }
    bool FreeMiB(const QString& path, uint64_t* freeMiB) override
    {
        if (m_unknownSpace || !path.startsWith(m_root))
            return false;
        const uint64_t used = Files() * m_fileMiB;
        *freeMiB = used >= m_capacity ? 0 : m_capacity - used;
        return true;
    }
    bool VolumeId(const QString& path, uint64_t* id) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *id = (!m_otherVolume.isEmpty() && path.startsWith(m_otherVolume)) ? 2 : 1;
        return true;
    }
    bool Remove(const QString& path) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_removeCalls;
            m_cv.notify_all();
            m_cv.wait(lock, [this] { return !m_holdRemovals; });
            if (m_unremovable.count(path))
                return false;
            m_removed.push_back(QFileInfo(path).fileName());
        }
        return QFile::remove(path);
    }
    uint64_t Files() const
    {
        uint64_t n = 0;
        // The recordings and pictures; the index's own database does not count.
        QDirIterator it(m_root, {QStringLiteral("*.mp4"), QStringLiteral("*.jpg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++n;
        }
        return n;
    }
    QStringList Removed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_removed;
    }
    void SetUnremovable(const QString& path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_unremovable.insert(path);
    }
    void SetOtherVolume(const QString& prefix)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_otherVolume = prefix;
    }
    void HoldRemovals(bool hold)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holdRemovals = hold;
        m_cv.notify_all();
    }
    bool WaitForRemoveCalls(int calls)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_removeCalls >= calls; });
    }
    std::atomic<bool> m_unknownSpace{false};

private:
    const QString m_root;
    const uint64_t m_capacity;
    const uint64_t m_fileMiB;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::set<QString> m_unremovable;
    QString m_otherVolume;
    QStringList m_removed;
    bool m_holdRemovals = false;
    int m_removeCalls = 0;
};

} // namespace

class TstRecordIndex : public QObject {
    Q_OBJECT
    QTemporaryDir* dir = nullptr;
    QString db;
    QString records; // the manual-recording folder
    std::shared_ptr<FakeDrive> drive;
    CRecordIndex* index = nullptr;

    QString Rec(int i) const { return records + QStringLiteral("/r%1.mp4").arg(i, 2, 10, QLatin1Char('0')); }

    // n indexed manual recordings r00..r(n-1), oldest added first, with their files.
    void AddRecordings(int n)
    {
        for (int i = 0; i < n; ++i) {
            Touch(Rec(i));
            QVERIFY(index->AddRecord(Entry(Rec(i), kTen + i * 60, kTen + i * 60 + 59)));
        }
    }
    QStringList IndexedFiles() const
    {
        QStringList names;
        for (const QString& p :
             SqlColumn(db, QStringLiteral("SELECT filePath FROM ManualRecord ORDER BY id")))
            names << QFileInfo(p).fileName();
        return names;
    }
    static QStringList Names(int from, int to)
    {
        QStringList out;
        for (int i = from; i < to; ++i)
            out << QStringLiteral("r%1.mp4").arg(i, 2, 10, QLatin1Char('0'));
        return out;
    }
    // Free space is capacity - files * 10 MiB; the disk must keep minimumGiB.
    void MakeIndex(uint64_t capacityMiB, int minimumGiB)
    {
        delete index;
        drive = std::make_shared<FakeDrive>(dir->path(), capacityMiB, 10);
        index = new CRecordIndex(dir->path(), drive);
        CAppContext* ctx = CAppContext::GetInstance();
        StorageFolders folders = ctx->GetStorageFolders();
        folders.handleRecord = records;
        folders.picture = dir->filePath(QStringLiteral("pictures"));
        ctx->SetStorageFolders(folders);
        ctx->nMiniLimitSpace = minimumGiB;
    }

private slots:
    void init()
    {
        dir = new QTemporaryDir;
        db = dir->filePath(QStringLiteral("StoryageInfo.db"));
        records = dir->filePath(QStringLiteral("records"));
        MakeIndex(100000, 1);
    }
    void cleanup()
    {
        delete index;
        index = nullptr;
        drive.reset();
        delete dir;
    }

    void everyTableExistsAtOpen()
    {
        QCOMPARE(SqlColumn(
                     db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                                        "'sqlite%' ORDER BY name")),
                 QStringList({"ManualRecord", "OpenRecord", "Picture", "TimeRecord"}));
        QCOMPARE(SqlColumn(db, QStringLiteral("SELECT name FROM pragma_table_info('TimeRecord')")),
                 QStringList({"id", "devID", "ip", "channelNo", "startTime", "endTime", "recordType",
                              "filesize", "fileDriver", "filePath"}));
        VG_Record_File_Info out[4];
        QCOMPARE(index->QueryRecords(Query(0, kTen, 1), out, 4), 0); // not -1: the table is there
    }

    void overlapIncludesBothEnds_data()
    {
        QTest::addColumn<int>("beginMin"); // minutes after 10:00
        QTest::addColumn<int>("endMin");
        QTest::addColumn<bool>("found");
        QTest::newRow("10:29 to 11:00") << 29 << 60 << true;
        QTest::newRow("9:00 to 10:00, the end meets the start") << -60 << 0 << true;
        QTest::newRow("10:30 to 11:00, the start meets the end") << 30 << 60 << true;
        QTest::newRow("exactly 10:15") << 15 << 15 << true;
        QTest::newRow("9:00 to 11:00, around it") << -60 << 60 << true;
        QTest::newRow("10:31 to 11:00") << 31 << 60 << false;
        QTest::newRow("9:00 to 9:59") << -60 << -1 << false;
    }
    void overlapIncludesBothEnds()
    {
        QFETCH(int, beginMin);
        QFETCH(int, endMin);
        QFETCH(bool, found);
        Touch(Rec(0));
        QVERIFY(index->AddRecord(Entry(Rec(0), kTen, kTen + 30 * 60)));
        VG_Record_File_Info out[4];
        std::memset(out, 0xEE, sizeof out);
        const int n = index->QueryRecords(Query(kTen + beginMin * 60, kTen + endMin * 60), out, 4);
        QCOMPARE(n, found ? 1 : 0);
        if (!found)
            return;
        // The entry as stored, flagged local, zero elsewhere.
        VG_Record_File_Info expected = Entry(Rec(0), kTen, kTen + 30 * 60);
        expected.byLocal = 1;
        std::memset(expected.szDeviceAddress, 0, sizeof expected.szDeviceAddress);
        QCOMPARE(std::memcmp(&out[0], &expected, sizeof expected), 0);
    }

    void recordTypesLiveInTheirTables()
    {
        const QString picture = dir->filePath(QStringLiteral("pictures/p.jpg"));
        const QString timed = dir->filePath(QStringLiteral("timed/t.mp4"));
        Touch(Rec(0));
        Touch(picture);
        Touch(timed);
        QVERIFY(index->AddRecord(Entry(Rec(0), kTen, kTen + 60, 4)));
        QVERIFY(index->AddRecord(Entry(timed, kTen, kTen + 60, 1)));
        QVERIFY(index->AddRecord(Entry(picture, kTen, kTen, 4, 1, 7, true)));
        QCOMPARE(SqlCount(db, QStringLiteral("ManualRecord")), 1);
        QCOMPARE(SqlCount(db, QStringLiteral("TimeRecord")), 1);
        QCOMPARE(SqlCount(db, QStringLiteral("Picture")), 1);

        VG_Record_File_Info out[4];
        auto pathOf = [&](const VG_Record_Query_Info& q) {
            const int n = index->QueryRecords(q, out, 4);
            return n == 1 ? QString::fromUtf8(out[0].szFileName) : QString::number(n);
        };
        QCOMPARE(pathOf(Query(kTen, kTen + 60, 4)), Rec(0));
        QCOMPARE(pathOf(Query(kTen, kTen + 60, 1)), timed);
        QCOMPARE(pathOf(Query(kTen, kTen + 60, 4, 1, 7, true)), picture);
        QCOMPARE(out[0].byPicture, uint8_t(1));
        QCOMPARE(pathOf(Query(kTen, kTen + 60, 1, 1, 7, true)), QStringLiteral("0")); // the type still counts
        QCOMPARE(pathOf(Query(kTen, kTen + 60, 4, 2)), QStringLiteral("0"));          // another channel
        QCOMPARE(pathOf(Query(kTen, kTen + 60, 4, 1, 8)), QStringLiteral("0"));       // another device
    }

    // The rows of files of given names come from every table, the files being written among them, by the
    // exact name after the path's last "/": "_" and "%" are plain characters, case counts, a folder of
    // the same name is no match, and a name of several bytes in UTF-8 is one name.
    void rowsAreFoundByTheirFilesNames()
    {
        const QString manual = records + QStringLiteral("/00_Gate_3_20260310_080000.h264");
        const QString timed = dir->filePath(QStringLiteral("plans/00_Tür_1_20260310_080000.mp4"));
        const QString picture =
            dir->filePath(QStringLiteral("pictures/clip.jpg/00_Gate_3_20260310_080000.h264x"));
        const QString open = records + QStringLiteral("/100%_2.avi");
        QVERIFY(index->AddRecord(Entry(manual, kTen, kTen + 60, 4, 2, 7)));
        QVERIFY(index->AddRecord(Entry(timed, kTen, kTen + 60, 3, 0, 8)));
        QVERIFY(index->AddRecord(Entry(picture, kTen, kTen, 4, 5, 9, true)));
        QVERIFY(index->Db().InsertOpen(Entry(open, kTen, 0, 4, 6, 7), 1));

        const auto found = [&](const QStringList& names) {
            std::vector<VG_Record_File_Info> rows;
            const int n = index->Db().SelectByFileNames(names, &rows);
            QStringList seen;
            for (const VG_Record_File_Info& row : rows)
                seen << QStringLiteral("%1:%2 %3")
                            .arg(row.nDeviceId)
                            .arg(row.byChannel)
                            .arg(CRecordIndexDb::EntryPath(row));
            return n == int(rows.size()) ? seen : QStringList{QStringLiteral("count %1").arg(n)};
        };
        QCOMPARE(found({QStringLiteral("00_Gate_3_20260310_080000.h264")}), QStringList{"7:2 " + manual});
        QCOMPARE(found({QStringLiteral("00_Tür_1_20260310_080000.mp4"), QStringLiteral("100%_2.avi")}),
                 QStringList({"8:0 " + timed, "7:6 " + open}));
        QCOMPARE(found({QStringLiteral("00_gate_3_20260310_080000.h264"), QStringLiteral("clip.jpg"),
                        QStringLiteral("00_Gate_3_20260310_0800%"), QStringLiteral("100__2.avi")}),
                 QStringList());
        QCOMPARE(found({QStringLiteral("00_Gate_3_20260310_080000.h264x")}), QStringList{"9:5 " + picture});
    }

    // The lookup by file names reads each table through its index of the paths' file names, never the
    // whole table: every table of the plan is searched by that index, for one name and for many.
    void fileNameLookupUsesTheIndex_data()
    {
        QTest::addColumn<int>("names");
        QTest::newRow("one name") << 1;
        QTest::newRow("three names") << 3;
        QTest::newRow("a full statement") << 200;
    }
    void fileNameLookupUsesTheIndex()
    {
        QFETCH(int, names);
        const QStringList plan = PlanOf(db, CRecordIndexDb::FileNamesSql(names));
        QStringList searched;
        for (const QString& step : plan) {
            QVERIFY2(!step.startsWith(QLatin1String("SCAN ")) || step.contains(QLatin1String("SUBQUERY")),
                     qPrintable(plan.join(QLatin1Char('\n'))));
            if (step.startsWith(QLatin1String("SEARCH ")))
                searched << step;
        }
        QVERIFY2(searched.size() == 4, qPrintable(plan.join(QLatin1Char('\n'))));
        for (const char* table : {"ManualRecord", "TimeRecord", "Picture", "OpenRecord"}) {
            const QString uses =
                QStringLiteral("SEARCH %1 USING INDEX %1_fileName (").arg(QLatin1String(table));
            QVERIFY2(std::any_of(searched.begin(), searched.end(),
                                 [&](const QString& step) { return step.startsWith(uses); }),
                     qPrintable(plan.join(QLatin1Char('\n'))));
        }
    }

    // The Local pane's search of a channel reads the table's channel index, never the whole table, and
    // so does the removal of a vanished file's row (through the file-name index), in every table.
    void searchOfAChannelUsesTheIndex_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("ManualRecord") << int(RECORD_TABLE_MANUAL);
        QTest::newRow("TimeRecord") << int(RECORD_TABLE_TIME);
        QTest::newRow("Picture") << int(RECORD_TABLE_PICTURE);
    }
    void searchOfAChannelUsesTheIndex()
    {
        QFETCH(int, kind);
        const QString table = QString::fromLatin1(kind == RECORD_TABLE_MANUAL ? "ManualRecord"
                                                  : kind == RECORD_TABLE_TIME ? "TimeRecord"
                                                                              : "Picture");
        const QStringList search = PlanOf(db, CRecordIndexDb::ChannelSql(RecordTableKind(kind)));
        QVERIFY2(search.value(0).startsWith(
                     QStringLiteral("SEARCH %1 USING INDEX %1_channel (devID=? AND channelNo=? AND "
                                    "recordType=? AND startTime<?)")
                         .arg(table)),
                 qPrintable(search.join(QLatin1Char('\n'))));
        for (const QString& step : search)
            QVERIFY2(!step.startsWith(QLatin1String("SCAN ")), qPrintable(search.join(QLatin1Char('\n'))));
        const QStringList removal = PlanOf(db, CRecordIndexDb::DeleteByFilePathSql(RecordTableKind(kind)));
        QVERIFY2(removal ==
                     QStringList{QStringLiteral("SEARCH %1 USING INDEX %1_fileName (<expr>=?)").arg(table)},
                 qPrintable(removal.join(QLatin1Char('\n'))));
    }

    // What the search answers through the index: the rows of the device, channel and record type whose
    // span meets the searched one, the first added first, at most the query's number; a vanished file's
    // row leaves the index, and a file of the same name in another folder keeps its own.
    void searchOfAChannelAnswersItsRowsInTheOrderAdded()
    {
        struct Row {
            int dev, channel, type;
            int fromMin, toMin; // minutes after 10:00
        };
        // Added out of the order of their start; the rows of other devices, channels and types between.
        const Row rows[] = {{7, 1, 4, 50, 59}, {7, 1, 4, 0, 9},   {8, 1, 4, 0, 59},  {7, 2, 4, 0, 59},
                            {7, 1, 1, 0, 59},  {7, 1, 4, 30, 39}, {7, 1, 4, 70, 79}, {7, 1, 4, -20, -11},
                            {7, 1, 4, 10, 19}, {7, 1, 4, 40, 49}};
        for (int i = 0; i < int(std::size(rows)); ++i) {
            const Row& r = rows[i];
            Touch(Rec(i));
            QVERIFY(index->AddRecord(
                Entry(Rec(i), kTen + r.fromMin * 60, kTen + r.toMin * 60, r.type, r.channel, r.dev)));
        }
        const auto found = [&](VG_Record_Query_Info q) {
            VG_Record_File_Info out[16];
            const int n = index->QueryRecords(q, out, 16);
            QStringList names;
            for (int i = 0; i < n; ++i)
                names << QFileInfo(QString::fromUtf8(out[i].szFileName)).fileName();
            return n < 0 ? QStringList{QStringLiteral("failed")} : names;
        };
        QCOMPARE(found(Query(kTen, kTen + 3600)),
                 QStringList({"r00.mp4", "r01.mp4", "r05.mp4", "r08.mp4", "r09.mp4"}));
        QCOMPARE(found(Query(kTen + 15 * 60, kTen + 45 * 60)),
                 QStringList({"r05.mp4", "r08.mp4", "r09.mp4"}));
        VG_Record_Query_Info most = Query(kTen - 3600, kTen + 2 * 3600);
        most.nMaxEntries = 4;
        QCOMPARE(found(most), QStringList({"r00.mp4", "r01.mp4", "r05.mp4", "r06.mp4"}));

        const QString twin = dir->filePath(QStringLiteral("elsewhere/r05.mp4"));
        Touch(twin);
        QVERIFY(index->AddRecord(Entry(twin, kTen + 30 * 60, kTen + 39 * 60)));
        QVERIFY(QFile::remove(Rec(5)));
        QCOMPARE(found(Query(kTen + 15 * 60, kTen + 45 * 60)),
                 QStringList({"r08.mp4", "r09.mp4", "r05.mp4"}));
        QCOMPARE(
            SqlColumn(db, QStringLiteral("SELECT filePath FROM ManualRecord WHERE filePath LIKE '%r05.mp4'")),
            QStringList{twin});
    }

    // A file written before the tables had their file-name and channel indexes (the older program's
    // tables, rows added by it) is opened, gets the indexes, and answers the lookup with the rows it holds;
    // the older program's own lookup still reads the file afterwards, with the same answer.
    void anOldFileIsOpenedAndAnswered()
    {
        delete index;
        index = nullptr;
        QFile::remove(db);
        const QString manual = records + QStringLiteral("/00_Gate_3_20260310_080000.h264");
        const QString open = records + QStringLiteral("/00_Gate_4_20260310_090000.h264");
        const QStringList old{
            QStringLiteral(
                "CREATE TABLE ManualRecord (id INTEGER PRIMARY KEY AUTOINCREMENT,devID INTEGER NOT "
                "NULL, ip VARCHAR(256) NOT NULL,channelNo INTEGER NOT NULL, startTime INTEGER NOT "
                "NULL, endTime INTEGER NOT NULL, recordType INTEGER NOT NULL, filesize INTEGER NOT "
                "NULL, fileDriver VARCHAR(256) NOT NULL,filePath VARCHAR(256) NOT NULL)"),
            QStringLiteral("CREATE TABLE OpenRecord (filePath VARCHAR(256) PRIMARY KEY, devID INTEGER NOT "
                           "NULL, ip VARCHAR(256) NOT NULL, channelNo INTEGER NOT NULL, startTime INTEGER "
                           "NOT NULL, recordType INTEGER NOT NULL, writerPid INTEGER NOT NULL)"),
            QStringLiteral(
                "INSERT INTO ManualRecord (devID,ip,channelNo,startTime,endTime,recordType,filesize,"
                "fileDriver,filePath) VALUES(7,'10.0.0.7',2,%1,%2,4,1024,'','%3')")
                .arg(kTen)
                .arg(kTen + 60)
                .arg(manual),
            QStringLiteral("INSERT INTO OpenRecord VALUES('%1',7,'10.0.0.7',3,%2,4,1)").arg(open).arg(kTen)};
        for (const QString& statement : old)
            QCOMPARE(SqlColumn(db, statement), QStringList());
        QCOMPARE(SqlColumn(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name "
                                              "LIKE '%fileName'")),
                 QStringList());

        MakeIndex(100000, 1);
        QCOMPARE(SqlColumn(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name "
                                              "LIKE '%fileName' ORDER BY name")),
                 QStringList({"ManualRecord_fileName", "OpenRecord_fileName", "Picture_fileName",
                              "TimeRecord_fileName"}));
        QCOMPARE(SqlColumn(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name "
                                              "LIKE '%\\_channel' ESCAPE '\\' ORDER BY name")),
                 QStringList({"ManualRecord_channel", "Picture_channel", "TimeRecord_channel"}));
        std::vector<VG_Record_File_Info> rows;
        QCOMPARE(
            index->Db().SelectByFileNames({QFileInfo(manual).fileName(), QFileInfo(open).fileName()}, &rows),
            2);
        QCOMPARE(CRecordIndexDb::EntryPath(rows[0]), manual);
        QCOMPARE(int(rows[0].byChannel), 2);
        QCOMPARE(CRecordIndexDb::EntryPath(rows[1]), open);
        QCOMPARE(int(rows[1].byChannel), 3);

        // What the older program runs on the file: its insert (which keeps the index) and its lookup.
        const QString later = records + QStringLiteral("/00_Gate_3_20260310_100000.h264");
        QCOMPARE(
            SqlColumn(db, QStringLiteral("INSERT INTO ManualRecord (devID,ip,channelNo,startTime,endTime,"
                                         "recordType,filesize,fileDriver,filePath) VALUES(7,'10.0.0.7',"
                                         "5,1,2,4,1,'','%1')")
                              .arg(later)),
            QStringList());
        QCOMPARE(SqlColumn(db, QStringLiteral("SELECT filePath FROM ManualRecord WHERE replace(filePath, "
                                              "rtrim(filePath, replace(filePath, '/', '')), '') IN ('%1', "
                                              "'%2') ORDER BY rowid")
                                   .arg(QFileInfo(manual).fileName(), QFileInfo(later).fileName())),
                 QStringList({manual, later}));
        rows.clear();
        QCOMPARE(index->Db().SelectByFileNames({QFileInfo(later).fileName()}, &rows), 1);
        QCOMPARE(int(rows[0].byChannel), 5);
    }

    void vanishedFilesLeaveTheIndex()
    {
        AddRecordings(3);
        QVERIFY(QFile::remove(Rec(0)));
        QVERIFY(QFile::remove(Rec(2)));
        VG_Record_File_Info out[4];
        QCOMPARE(index->QueryRecords(Query(kTen, kTen + 3600), out, 4), 1);
        QCOMPARE(QString::fromUtf8(out[0].szFileName), Rec(1));
        QCOMPARE(IndexedFiles(), Names(1, 2));
    }

    void boundsOfTheAnswer()
    {
        AddRecordings(5);
        VG_Record_File_Info out[5];
        QCOMPARE(index->QueryRecords(Query(kTen, kTen + 3600), out, 2), 2); // the caller's room
        VG_Record_Query_Info q = Query(kTen, kTen + 3600);
        q.nMaxEntries = 3;
        QCOMPARE(index->QueryRecords(q, out, 5), 3);
        q.nMaxEntries = -1; // SQLite would take a negative limit as none
        QCOMPARE(index->QueryRecords(q, out, 5), 0);
        QCOMPARE(index->QueryRecords(Query(kTen, kTen + 3600), nullptr, 5), -1);
        QCOMPARE(QString::fromUtf8(out[0].szFileName), Rec(0)); // in the order added
    }

    void hostilePathsAndAddresses()
    {
        const QString path = dir->filePath(QStringLiteral("it's; DROP TABLE ManualRecord; --'.mp4"));
        Touch(path);
        VG_Record_File_Info e = Entry(path, kTen, kTen + 60);
        std::strcpy(e.szDeviceAddress, "a'b\"; DELETE FROM Picture; --");
        QVERIFY(index->AddRecord(e));
        QCOMPARE(SqlColumn(db, QStringLiteral("SELECT ip FROM ManualRecord")),
                 QStringList({"a'b\"; DELETE FROM Picture; --"}));
        VG_Record_File_Info out[2];
        QCOMPARE(index->QueryRecords(Query(kTen, kTen + 60), out, 2), 1);
        QCOMPARE(QString::fromUtf8(out[0].szFileName), path);
        QVERIFY(QFile::remove(path));
        QCOMPARE(index->QueryRecords(Query(kTen, kTen + 60), out, 2), 0);
        QCOMPARE(SqlCount(db, QStringLiteral("ManualRecord")), 0); // the delete matched the quoted path
    }

    void noDataFolderIndexesNothing()
    {
        CRecordIndex orphan(dir->filePath(QStringLiteral("missing")), drive);
        Touch(Rec(0));
        QVERIFY(!orphan.AddRecord(Entry(Rec(0), kTen, kTen + 60)));
        VG_Record_File_Info out[1];
        QCOMPARE(orphan.QueryRecords(Query(kTen, kTen + 60), out, 1), -1);
        QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("missing"))));
    }

    // ---- Recycler ---------------------------------------------------------------------------------

    void minimumIsGivenInGigabytes()
    {
        QCOMPARE(CRecordIndex::MinimumFreeMiB(0), uint64_t(1));
        QCOMPARE(CRecordIndex::MinimumFreeMiB(-3), uint64_t(1));
        QCOMPARE(CRecordIndex::MinimumFreeMiB(5), uint64_t(5 * 1024));
    }

    void recyclesOldestFirstUntilThereIsRoom()
    {
        // 25 recordings of 10 MiB on a drive of 1150 MiB: 900 MiB free, 1024 needed -> 13 must go
        // (free 1030 MiB), in passes of at most ten.
        MakeIndex(1150, 1);
        AddRecordings(25);
        QVERIFY(index->RequestRecycle(false, true));
        QCOMPARE(drive->Removed(), Names(0, 13));
        QCOMPARE(IndexedFiles(), Names(13, 25));
        QVERIFY(!index->IsRecycling());
    }

    void aDriveWithRoomKeepsItsRecordings()
    {
        MakeIndex(100000, 1);
        AddRecordings(5);
        QVERIFY(index->RequestRecycle(true, true)); // the picture drive, as the alarm pop-up asks
        QVERIFY(index->RequestRecycle(false, true));
        QCOMPARE(drive->Removed(), QStringList());
        QCOMPARE(IndexedFiles(), Names(0, 5));
    }

    void pictureRequestsFreeManualRecordingsOfThePictureDrive()
    {
        MakeIndex(1110, 1);
        AddRecordings(12); // with the picture 980 MiB free, 1024 needed -> 5 go
        const QString picture = dir->filePath(QStringLiteral("pictures/p.jpg"));
        Touch(picture);
        QVERIFY(index->AddRecord(Entry(picture, kTen, kTen, 4, 1, 7, true)));
        QVERIFY(index->RequestRecycle(true, true));
        QCOMPARE(drive->Removed(), Names(0, 5));
        QVERIFY(QFileInfo::exists(picture));
        QCOMPARE(SqlCount(db, QStringLiteral("Picture")), 1);
    }

    void nothingToRecycleEndsAtOnce()
    {
        MakeIndex(10, 1); // always short
        QVERIFY(index->RequestRecycle(false, true));
        QVERIFY(!index->IsRecycling());
        QCOMPARE(index->RequestRecycle(false, false), false); // no wait: returns at once
        QTRY_VERIFY(!index->IsRecycling());
    }

    void vanishedFilesAreDroppedNotCounted()
    {
        MakeIndex(1150, 1);
        AddRecordings(25);
        for (int i = 0; i < 5; ++i)
            QVERIFY(QFile::remove(Rec(i))); // 950 MiB free now: 8 more files must go
        QVERIFY(index->RequestRecycle(false, true));
        QCOMPARE(drive->Removed(), Names(5, 13));
        QCOMPARE(IndexedFiles(), Names(13, 25));
    }

    void otherVolumesAreLeftAlone()
    {
        MakeIndex(1150, 1);
        const QString usb = dir->filePath(QStringLiteral("usb"));
        drive->SetOtherVolume(usb);
        for (int i = 0; i < 5; ++i) {
            const QString path = usb + QStringLiteral("/u%1.mp4").arg(i);
            Touch(path);
            QVERIFY(index->AddRecord(Entry(path, kTen, kTen + 60)));
        }
        AddRecordings(20); // 900 MiB free with the five others: 13 of ours must go
        QVERIFY(index->RequestRecycle(false, true));
        QCOMPARE(drive->Removed(), Names(0, 13));
        QCOMPARE(SqlCount(db, QStringLiteral("ManualRecord")), 5 + 7);
    }

    void unremovableFilesNeitherStopNorLoop()
    {
        MakeIndex(1150, 1);
        AddRecordings(25);
        drive->SetUnremovable(Rec(0));
        drive->SetUnremovable(Rec(3));
        // The recycler moves past the two and frees the thirteen oldest it can remove.
        QVERIFY(index->RequestRecycle(false, true));
        QCOMPARE(drive->Removed(), Names(1, 3) + Names(4, 15));
        QVERIFY(IndexedFiles().contains(QStringLiteral("r00.mp4")));
        QVERIFY(IndexedFiles().contains(QStringLiteral("r03.mp4")));
    }

    void givesUpWhenNothingCanBeRemoved()
    {
        MakeIndex(10, 1); // short for ever
        AddRecordings(3);
        for (int i = 0; i < 3; ++i)
            drive->SetUnremovable(Rec(i));
        QVERIFY(index->RequestRecycle(false, true));
        QCOMPARE(IndexedFiles(), Names(0, 3));
    }

    // A row the recycler cannot delete by the path it reads back (a damaged index holding a path
    // longer than an entry carries) is passed over once, not selected again pass after pass.
    void rowsThatCannotBeDeletedAreNotSelectedForEver()
    {
        MakeIndex(10, 1); // short for ever
        const QString longPath = records + QLatin1Char('/') + QString(300, QLatin1Char('x')) + ".mp4";
        QCOMPARE(SqlColumn(db, QStringLiteral("INSERT INTO ManualRecord (devID,ip,channelNo,startTime,"
                                              "endTime,recordType,filesize,fileDriver,filePath) "
                                              "VALUES(7,'',1,0,0,4,1,'','%1')")
                                   .arg(longPath)),
                 QStringList());
        AddRecordings(2);
        QCOMPARE(index->RequestRecycle(false, false), false);
        QTRY_VERIFY_WITH_TIMEOUT(!index->IsRecycling(), 5000);
        QCOMPARE(drive->Removed(), Names(0, 2));
        QCOMPARE(SqlCount(db, QStringLiteral("ManualRecord")), 1);
    }

    // A row that names a file outside the recording folder (a damaged or edited index) never makes the
    // recycler delete it, also through "..".
    void filesOutsideTheRecordingFolderAreNeverDeleted()
    {
        MakeIndex(10, 1); // short for ever: everything inside may go
        const QString mine = dir->filePath(QStringLiteral("thesis.odt"));
        const QString sneaky = records + QStringLiteral("/../thesis2.odt");
        Touch(mine);
        Touch(dir->filePath(QStringLiteral("thesis2.odt")));
        QVERIFY(index->AddRecord(Entry(mine, kTen - 120, kTen - 61)));
        QVERIFY(index->AddRecord(Entry(sneaky, kTen - 60, kTen - 1)));
        AddRecordings(2);
        QVERIFY(index->RequestRecycle(false, true));
        QCOMPARE(drive->Removed(), Names(0, 2));
        QVERIFY(QFileInfo::exists(mine));
        QVERIFY(QFileInfo::exists(dir->filePath(QStringLiteral("thesis2.odt"))));
    }

    void unknownFreeSpaceDeletesNothing()
    {
        MakeIndex(10, 1);
        AddRecordings(3);
        drive->m_unknownSpace = true;
        QVERIFY(index->RequestRecycle(false, true));
        QCOMPARE(IndexedFiles(), Names(0, 3));
    }

    void stopEndsARecycleInProgress()
    {
        MakeIndex(10, 1); // short for ever: the recycler would delete all 25
        AddRecordings(25);
        drive->HoldRemovals(true);
        QCOMPARE(index->RequestRecycle(false, false), false);
        QVERIFY(drive->WaitForRemoveCalls(1));
        std::atomic<bool> stopped{false};
        std::thread stopper([&] {
            index->StopRecycler();
            stopped = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(index->IsStopping(), 5000);
        QVERIFY(!stopped); // waits for the file in hand...
        drive->HoldRemovals(false);
        stopper.join();
        QVERIFY(stopped);
        QVERIFY(!index->IsRecycling());
        QCOMPARE(drive->Removed(), Names(0, 1)); // ...and no more
        // A later request serves the raised one again; destroying the index stops it the same way.
        drive->HoldRemovals(true);
        QCOMPARE(index->RequestRecycle(false, false), false);
        QVERIFY(drive->WaitForRemoveCalls(2));
        std::atomic<bool> released{false};
        std::thread releaser([&] {
            QTest::qSleep(50);
            released = true;
            drive->HoldRemovals(false);
        });
        delete index;
        index = nullptr;
        QVERIFY(released); // the destructor waited for the file in hand
        releaser.join();
        QCOMPARE(drive->Removed(), Names(0, 2));
    }

    void postsAnOperationLogNotice()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        Inner_Msg_t msg;
        while (ctx->PopGuiMessage(&msg) == 0) {
        }
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        CRecordIndex::PostOperationLog(QString(300, QChar(0x00e9))); // 600 bytes of UTF-8
        QCOMPARE(ctx->PopGuiMessage(&msg), 0);
        QCOMPARE(msg.id, 5);
        QCOMPARE(msg.kind, int(MSG_KIND_NOTIFY));
        QCOMPARE(msg.param[1], intptr_t(10));
        QVERIFY(msg.param[7] >= before && msg.param[7] <= before + 5);
        QCOMPARE(std::strlen(msg.text1), size_t(254)); // 127 whole characters
        QCOMPARE(QString::fromUtf8(msg.text1), QString(127, QChar(0x00e9)));
        for (int i = 0; i < 11; ++i)
            if (i != 1 && i != 7)
                QCOMPARE(msg.param[i], intptr_t(0));
    }
};

QTEST_GUILESS_MAIN(TstRecordIndex)
#include "tst_recordindex.moc"
