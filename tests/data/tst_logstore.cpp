// The alarm and operation logs of ProcessInfo.db: hostile texts and user names stay data, the query
// forms and their time range, the newest rows under a limit, deletes, dropping a user's tables, adds
// from several threads, and the purger's schedule and cut (its clock and pacer are the test's).
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "CAppContext.h"
#include "CLogStore.h"
#include "DataTestUtil.h"
#include "HeldDatabaseLock.h"
#include "SqlTestUtil.h"
#include "UnwrittenFiles.h"

namespace {

// Converts "yyyy-MM-dd hh:mm:ss" text to seconds through the store's own parser, so fixture times
// follow the same local-time rules the store uses when it writes receiveTime; an invalid text
// gives 0, as timeTexts shows.
int64_t At(const char* text)
{
    return CLogStore::ParseTimeText(QString::fromLatin1(text));
}

// Builds an alarm from the four fields the alarm table stores; channel and type are narrowed to
// uint8_t, so only values 0 to 255 survive unchanged.
EventEntry Alarm(int dev, int channel, int type, int64_t time)
{
    EventEntry e;
    e.lDevID = dev;
    e.nChannel = static_cast<uint8_t>(channel);
    e.nEventType = static_cast<uint8_t>(type);
    e.nTime = time;
    return e;
}

// Leaves strUser at its default, which queries the current user's table; a test reaches another
// user by setting strUser afterwards, as hostileUserNamesAndTexts does.
LOG_QUERY_INFO Query(int dev, int channel, int type, int64_t begin, int64_t end, int limit = 100)
{
    LOG_QUERY_INFO q;
    q.nDevID = dev;
    q.nChannelNo = channel;
    q.nAlarmType = type;
    q.tBegin = begin;
    q.tEnd = end;
    q.nLimit = limit;
    return q;
}

// "dev/channel/type@hh:mm:ss" of every result, in the order returned.
QStringList Describe(const EventEntry* e, int n)
{
    // Times are shown as local hh:mm:ss only, so the expected lists compare the time of day; every
    // fixture that uses Describe falls on one day.
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("%1/%2/%3@%4")
                   .arg(e[i].lDevID)
                   .arg(e[i].nChannel)
                   .arg(e[i].nEventType)
                   .arg(QDateTime::fromSecsSinceEpoch(e[i].nTime).toString(QStringLiteral("hh:mm:ss")));
    return out;
}

OPERATE_LOG_INFO Operation(EventEntry* event, const QByteArray& text)
{
    // The event is stored as a pointer, not copied, so the caller's EventEntry must stay alive
    // until AddOperationLog returns.
    OPERATE_LOG_INFO info;
    info.pEvent = event;
    // At most sizeof szDescription bytes are copied, so a text as long as the field leaves no
    // terminating zero; descriptionsAreCutAtACharacterBoundary builds that case by hand.
    std::memcpy(info.szDescription, text.constData(),
                std::min<size_t>(text.size(), sizeof info.szDescription));
    return info;
}

// The descriptions of the operation rows in [begin, end).
QStringList Operations(CLogStore& store, const QString& user, int64_t begin, int64_t end, int limit = 50)
{
    // Both arrays are sized by limit, and the same limit is passed to the store, so it has no room
    // to write past them.
    std::vector<EventEntry> events(static_cast<size_t>(limit));
    std::vector<OPERATE_LOG_INFO> records(static_cast<size_t>(limit));
    // Each record gets its own event slot, because the store fills the event behind each record's
    // pointer.
    for (int i = 0; i < limit; ++i)
        records[size_t(i)].pEvent = &events[size_t(i)];
    const int n = store.QueryOperationLogs(user, begin, end, records.data(), limit);
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString::fromUtf8(records[size_t(i)].szDescription);
    // A negative count writes no descriptions, so "<failed>" is the only entry; a failure then
    // never compares equal to an empty result.
    if (n < 0)
        out << QStringLiteral("<failed>");
    return out;
}

} // namespace

class TstLogStore : public QObject {
    Q_OBJECT
    QTemporaryDir* dir = nullptr;
    // Owned by the test; OpenStore replaces it and cleanup deletes it.
    CLogStore* store = nullptr;
    // Shared with the store's purger: each Step lets the purger run one check, so purge tests
    // choose when trimming happens.
    std::shared_ptr<StepPacer> pacer;
    // Atomic because the purger thread reads it through the clock lambda while a test moves it
    // forward or back.
    std::atomic<int64_t> now{0};
    QString file;

    // The file as another program reads it, once the rows added so far are written.
    int Count(const QString& table)
    {
        // Adds are handed to a writer and may still be queued, so the count waits for them first;
        // -1 marks a wait that failed, which differs from an empty table.
        if (!store->WaitForAdds())
            return -1;
        // Counts through a separate connection to the file, so the result is what is on disk, not
        // what the store holds in memory.
        return SqlCount(file, table);
    }
    QStringList Column(const QString& sql)
    {
        // The sentinel text puts the failed wait into the QCOMPARE message instead of an empty
        // list that could pass.
        if (!store->WaitForAdds())
            return {QStringLiteral("<rows still queued>")};
        return SqlColumn(file, sql);
    }

    // A store over a fresh folder, opened for user admin; its purger waits for the test's steps.
    void OpenStore()
    {
        store = new CLogStore;
        // A new pacer for each store, so no Step left over from an earlier store reaches this
        // purger.
        pacer = std::make_shared<StepPacer>();
        // Set before Open, because Open starts the purger, which must already use the test's pacer
        // and clock.
        store->SetPurgeTiming(pacer, [this] { return now.load(); });
        QVERIFY(store->Open(dir->path()));
        // Waits until the purger is parked at the pacer, so a test's first Step is the first check
        // after Open.
        QVERIFY(pacer->WaitIdle());
        store->SetUser(QStringLiteral("admin"));
        // Tables for admin exist before any add; adds fail while the current user has no tables,
        // as hostileUserNamesAndTexts shows after DropUserTables.
        QVERIFY(store->CreateUserTables());
    }

private slots:
    void init()
    {
        // Each test gets its own folder, so ProcessInfo.db starts empty every time.
        dir = new QTemporaryDir;
        file = dir->filePath(QStringLiteral("ProcessInfo.db"));
        // The clock is fixed at noon, so keep times turn into exact cuts: 2 days gives 2024-03-08
        // 12:00:00 in purgeCutAndSchedule.
        now = At("2024-03-10 12:00:00");
        CAppContext* ctx = CAppContext::GetInstance();
        // The context is a singleton shared by all tests, so keep times go back to 0 here;
        // noKeepTimeKeepsEverything shows 0 trims nothing.
        ctx->nAlarmLogSaveTime = 0;
        ctx->nSystemLogSaveTime = 0;
        OpenStore();
    }
    void cleanup()
    {
        // The store goes before the folder holding its file.
        delete store;
        store = nullptr;
        // The pacer is released after the store that holds a copy of it.
        pacer.reset();
        delete dir;
    }

    // The log says who did what: the file is readable by its owner only, also one that other users
    // could read before.
    void readableByTheOwnerOnly()
    {
        // The file is closed first, so its permissions can be widened before the store opens it
        // again.
        delete store;
        store = nullptr;
        // Owner read and write plus group and other read, as another program could have left it.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // Under umask 022 new files stay readable by group and others, so the umask alone cannot
        // make the check pass; it is restored as soon as the store is open.
        const mode_t umaskBefore = ::umask(022);
        OpenStore();
        ::umask(umaskBefore);
        // One row added and counted so the file has been written under the new permissions before
        // they are read.
        QVERIFY(store->AddAlarmLog(Alarm(3, 1, 2, At("2024-03-10 08:09:10"))));
        QCOMPARE(Count(QStringLiteral("alarmadmin")), 1);
        // Qt reports the current user's bits as ReadUser and WriteUser next to the owner bits, so
        // those are masked out; everything else must be owner read and write.
        QCOMPARE(QFileInfo(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void tablesAreNamedAfterTheUser()
    {
        // LIKE '%admin' picks the tables whose names end in the user name; ORDER BY name gives a
        // stable list.
        QCOMPARE(Column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name "
                                       "LIKE '%admin' ORDER BY name")),
                 QStringList({"alarmadmin", "operateradmin"}));
        // The layout the other readers of the file expect.
        QCOMPARE(Column(QStringLiteral("SELECT name FROM pragma_table_info('alarmadmin')")),
                 QStringList({"id", "devID", "channelNo", "alarmType", "receiveTime"}));
        QCOMPARE(Column(QStringLiteral("SELECT name FROM pragma_table_info('operateradmin')")),
                 QStringList({"id", "receiveTime", "description"}));
        // Empty before any add, so the row read after the add comes from this test.
        QCOMPARE(Column(QStringLiteral("SELECT receiveTime FROM alarmadmin")), QStringList());
        QVERIFY(store->AddAlarmLog(Alarm(3, 1, 2, At("2024-03-10 08:09:10"))));
        // receiveTime holds the local time text, the same form TimeText and ParseTimeText use.
        QCOMPARE(Column(QStringLiteral("SELECT receiveTime FROM alarmadmin")),
                 QStringList({"2024-03-10 08:09:10"}));
        // Creating again keeps what is there.
        QVERIFY(store->CreateUserTables());
        // CreateUserTables succeeds again on existing tables and the one row is still there.
        QCOMPARE(Count(QStringLiteral("alarmadmin")), 1);
    }

    void timeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("a time") << "2024-03-10 08:09:10" << true;
        QTest::newRow("midnight") << "1999-12-31 00:00:00" << true;
        // Under the test's zone (Europe/Berlin) summer time starts at 2:00 on 2024-03-31.
        QTest::newRow("before summer time") << "2024-03-31 01:59:59" << true;
        // 02:00 to 02:59 does not exist that day, so this is the first second after 01:59:59.
        QTest::newRow("summer time") << "2024-03-31 03:00:00" << true;
        QTest::newRow("summer time, same hour") << "2024-03-31 03:59:59" << true;
        QTest::newRow("month 13") << "2024-13-01 00:00:00" << false;
        QTest::newRow("day 0") << "2024-01-00 00:00:00" << false;
        QTest::newRow("hour 24") << "2024-01-01 24:00:00" << false;
        QTest::newRow("T between") << "2024-01-01T00:00:00" << false;
        QTest::newRow("short month") << "2024-1-01 00:00:00" << false;
        // A trailing blank is refused, so the parser demands the full text match, not just a
        // prefix.
        QTest::newRow("trailing blank") << "2024-01-01 00:00:00 " << false;
        QTest::newRow("letters") << "2024-01-0a 00:00:00" << false;
        QTest::newRow("empty") << "" << false;
    }
    void timeTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const int64_t t = CLogStore::ParseTimeText(text);
        // 0 marks a refused text, so every valid row's time must differ from 0, which the rows
        // here do.
        QCOMPARE(t != 0, valid);
        if (valid) {
            // Valid texts come back unchanged through TimeText.
            QCOMPARE(CLogStore::TimeText(t), text);
            // Agrees with QDateTime's local-time reading of the same format, including the summer
            // time rows.
            QCOMPARE(t,
                     QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss")).toSecsSinceEpoch());
        }
        // Across the skipped hour the two local texts are exactly one second apart.
        if (QTest::currentDataTag() == QLatin1String("summer time"))
            QCOMPARE(t - CLogStore::ParseTimeText(QStringLiteral("2024-03-31 01:59:59")), int64_t(1));
    }

    void hostileUserNamesAndTexts_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("plain") << QStringLiteral("bob");
        QTest::newRow("quote") << QStringLiteral("o'brien");
        // Would drop admin's table if the name reached the SQL as text; the checks below show
        // admin's row survives.
        QTest::newRow("double quote and drop") << QStringLiteral("x\"; DROP TABLE alarmadmin; --");
        QTest::newRow("semicolon") << QStringLiteral("a;b");
        QTest::newRow("percent markers") << QStringLiteral("%1%2 %3");
        QTest::newRow("bracket and blank") << QStringLiteral("] [ x");
        // An empty user gives the tables "alarm" and "operater" with no suffix.
        QTest::newRow("empty") << QString();
        QTest::newRow("non-latin") << QStringLiteral("用户'名");
    }
    void hostileUserNamesAndTexts()
    {
        QFETCH(QString, user);
        // Admin's rows are added before switching users, so the later checks prove the new user's
        // work left them alone.
        const int64_t t = At("2024-03-10 09:00:00");
        QVERIFY(store->AddAlarmLog(Alarm(1, 0, 1, t)));
        EventEntry adminEvent;
        adminEvent.nTime = t;
        QVERIFY(store->AddOperationLog(Operation(&adminEvent, "admin's own")));

        store->SetUser(user);
        QVERIFY(store->CreateUserTables());
        // The tables and their time indexes carry the name exactly.
        auto literal = [](QString text) {
            // Doubles each quote to write the name as an SQL string literal, so names with quotes
            // are looked up exactly.
            return QLatin1Char('\'') + text.replace("'", "''") + QLatin1Char('\'');
        };
        for (const QString& table : {QStringLiteral("alarm") + user, QStringLiteral("operater") + user})
            QCOMPARE(Column(QStringLiteral("SELECT type || ' ' || name FROM sqlite_master WHERE tbl_name=%1 "
                                           "ORDER BY type DESC")
                                .arg(literal(table))),
                     QStringList({"table " + table, "index ix:" + table}));

        // Quotes, statement ends and comment markers, plus blank and empty texts, must all come
        // back unchanged.
        const QByteArray hostile[] = {"it's",   "'); DROP TABLE alarmadmin; --",
                                      "a\"b;c", "x'); DELETE FROM operateradmin; --",
                                      "  ",     ""};
        for (const QByteArray& text : hostile) {
            EventEntry event;
            event.nTime = t;
            // QVERIFY2 names the text whose add failed.
            QVERIFY2(store->AddOperationLog(Operation(&event, text)), text.constData());
        }
        QVERIFY(store->AddAlarmLog(Alarm(7, 2, 3, t)));

        QStringList expected;
        for (const QByteArray& text : hostile)
            expected << QString::fromUtf8(text);
        // QString() as user means the current user; all six rows share one second and come back in
        // the order added.
        QCOMPARE(Operations(*store, QString(), t, t + 1), expected);
        EventEntry out[10];
        // Device 0, channel -1 and LOG_ALARM_ANY match every row in [t, t+1): only device 7 is in
        // this user's table.
        QCOMPARE(store->QueryAlarmLogs(Query(0, -1, LOG_ALARM_ANY, t, t + 1), out), 1);
        QCOMPARE(out[0].lDevID, 7);

        // Nothing of the administrator's logs was touched.
        QCOMPARE(Count(QStringLiteral("alarmadmin")), 1);
        QCOMPARE(Column(QStringLiteral("SELECT description FROM operateradmin")),
                 QStringList({"admin's own"}));
        // Another user's logs are reached by naming the user.
        QCOMPARE(Operations(*store, QStringLiteral("admin"), t, t + 1), QStringList({"admin's own"}));
        LOG_QUERY_INFO q = Query(0, -1, LOG_ALARM_ANY, t, t + 1);
        // An empty strUser would mean the current user again, so the empty-name row names admin
        // instead; either table holds one row.
        q.strUser = user.isEmpty() ? QStringLiteral("admin") : user;
        QCOMPARE(store->QueryAlarmLogs(q, out), 1);

        // Dropping the user's tables drops only those; adding fails until they are created again.
        QVERIFY(store->DropUserTables(user));
        // With its tables gone, adding for the current user fails instead of writing elsewhere.
        QVERIFY(!store->AddAlarmLog(Alarm(7, 2, 3, t)));
        // Querying the dropped table fails, which Operations shows as "<failed>", not as an empty
        // list.
        QCOMPARE(Operations(*store, QString(), t, t + 1), QStringList({"<failed>"}));
        // Dropping the user's tables left admin's row in place.
        QCOMPARE(Count(QStringLiteral("alarmadmin")), 1);
        QVERIFY(store->CreateUserTables());
        QVERIFY(store->AddAlarmLog(Alarm(7, 2, 3, t)));
    }

    void nameWithZeroCharacterIsRefused()
    {
        // A zero in the middle must not cut the name to "ad" in the SQL.
        const QString user = QStringLiteral("ad") + QChar(0) + QStringLiteral("min");
        store->SetUser(user);
        QVERIFY(!store->CreateUserTables());
        QVERIFY(!store->AddAlarmLog(Alarm(1, 0, 1, now)));
        QVERIFY(!store->DropUserTables(user));
        EventEntry out[1];
        // The query reports -1, a failure, not 0 rows.
        QCOMPARE(store->QueryAlarmLogs(Query(0, -1, 11, 0, now), out), -1);
        QCOMPARE(Count(QStringLiteral("alarmadmin")),
                 0); // "ad" + the rest never reached admin's table
    }

    void alarmQueryForms_data()
    {
        QTest::addColumn<int>("dev");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("expected");
        // Five fixture rows one second apart from 10:00:00: 5/2/1, 5/3/4, 5/3/1, 6/2/1, 5/2/7.
        QTest::newRow("any device, any type")
            << 0 << -1 << 11
            << QStringList({"5/2/1@10:00:00", "5/3/4@10:00:01", "5/3/1@10:00:02", "6/2/1@10:00:03",
                            "5/2/7@10:00:04"});
        // With device 0 the channel is not applied: channel 2 with type 1 still returns 5/3/1.
        QTest::newRow("any device, channel ignored")
            << 0 << 2 << 1 << QStringList({"5/2/1@10:00:00", "5/3/1@10:00:02", "6/2/1@10:00:03"});
        QTest::newRow("device, any channel, any type")
            << 5 << -1 << 11
            << QStringList({"5/2/1@10:00:00", "5/3/4@10:00:01", "5/3/1@10:00:02", "5/2/7@10:00:04"});
        QTest::newRow("device, any channel, motion")
            << 5 << -1 << 1 << QStringList({"5/2/1@10:00:00", "5/3/1@10:00:02"});
        QTest::newRow("device and channel, motion") << 5 << 2 << 1 << QStringList({"5/2/1@10:00:00"});
        // Asking channel 2 with type 4 returns the channel-3 row, as the row name says.
        QTest::newRow("disk full ignores the channel") << 5 << 2 << 4 << QStringList({"5/3/4@10:00:01"});
        QTest::newRow("disconnection ignores the channel") << 5 << 3 << 7 << QStringList({"5/2/7@10:00:04"});
        // With channel 2 set, type 11 returns device 5's channel-2 rows of both types 1 and 7.
        QTest::newRow("device and channel, any type")
            << 5 << 2 << 11 << QStringList({"5/2/1@10:00:00", "5/2/7@10:00:04"});
        // A device with no rows gives an empty result, not a failure.
        QTest::newRow("unknown device") << 9 << -1 << 11 << QStringList();
    }
    void alarmQueryForms()
    {
        QFETCH(int, dev);
        QFETCH(int, channel);
        QFETCH(int, type);
        QFETCH(QStringList, expected);
        const int64_t t = At("2024-03-10 10:00:00");
        for (const EventEntry& e : {Alarm(5, 2, 1, t), Alarm(5, 3, 4, t + 1), Alarm(5, 3, 1, t + 2),
                                    Alarm(6, 2, 1, t + 3), Alarm(5, 2, 7, t + 4)})
            QVERIFY(store->AddAlarmLog(e));
        EventEntry out[10];
        // [t, t+60) covers all five rows; out has room for 10.
        const int n = store->QueryAlarmLogs(Query(dev, channel, type, t, t + 60), out);
        QCOMPARE(Describe(out, n), expected);
        // Every returned entry has nReserved set to 0.
        for (int i = 0; i < n; ++i)
            QCOMPARE(out[i].nReserved, 0);
    }

    void alarmQueryRefusals()
    {
        // A row that the refused queries below would otherwise match.
        QVERIFY(store->AddAlarmLog(Alarm(5, 0, 1, now)));
        EventEntry out[2];
        // A negative device is refused; 0 is the value for any device.
        QCOMPARE(store->QueryAlarmLogs(Query(-1, -1, 11, 0, now + 1), out), -1);
        QCOMPARE(store->QueryAlarmLogs(Query(0, -1, 11, 0, now + 1), nullptr), -1);
        // A limit of 0 gives 0 rows, which is not a failure.
        QCOMPARE(store->QueryAlarmLogs(Query(0, -1, 11, 0, now + 1, 0), out), 0);
        // SQLite would read a negative limit as none: the caller's array must never overflow.
        QCOMPARE(store->QueryAlarmLogs(Query(0, -1, 11, 0, now + 1, -1), out), 0);
        LOG_QUERY_INFO q = Query(0, -1, 11, 0, now + 1);
        // A user with no tables makes the query fail.
        q.strUser = QStringLiteral("nobody");
        QCOMPARE(store->QueryAlarmLogs(q, out), -1);
        OPERATE_LOG_INFO records[1];
        // A null record array fails before any row is read.
        QCOMPARE(store->QueryOperationLogs(QString(), 0, now, nullptr, 1), -1);
        QCOMPARE(store->QueryOperationLogs(QStringLiteral("nobody"), 0, now, records, 1), -1);
        // A default record has a null pEvent, so there is no time to store and the add is refused.
        QVERIFY(!store->AddOperationLog(OPERATE_LOG_INFO())); // no event, no time
    }

    void rangeIncludesBeginExcludesEnd()
    {
        const int64_t t = At("2024-03-10 10:00:00");
        for (int i = 0; i < 3; ++i) {
            // Both logs get the same three seconds t, t+1 and t+2.
            QVERIFY(store->AddAlarmLog(Alarm(1, 0, 1, t + i)));
            EventEntry event;
            event.nTime = t + i;
            QVERIFY(store->AddOperationLog(Operation(&event, QByteArray::number(i))));
        }
        EventEntry out[5];
        // [t, t+2) holds t and t+1 but not t+2.
        QCOMPARE(Describe(out, store->QueryAlarmLogs(Query(0, -1, 11, t, t + 2), out)),
                 QStringList({"1/0/1@10:00:00", "1/0/1@10:00:01"}));
        // Begin equal to end is an empty range: 0 rows.
        QCOMPARE(store->QueryAlarmLogs(Query(0, -1, 11, t + 1, t + 1), out), 0);
        // Operation rows follow the same rule: [t+1, t+3) holds "1" and "2".
        QCOMPARE(Operations(*store, QString(), t + 1, t + 3), QStringList({"1", "2"}));
        QCOMPARE(Operations(*store, QString(), t + 2, t + 2), QStringList());
    }

    void limitKeepsTheNewestRows()
    {
        const int64_t t = At("2024-03-10 10:00:00");
        // Added out of time order (device clocks differ): the newest by time count, shown oldest first.
        for (int s : {3, 0, 5, 1, 4, 2})
            QVERIFY(store->AddAlarmLog(Alarm(1, 0, 1, t + s)));
        // Same second as device 1's newest row; it comes after that row, so equal times keep the
        // order they were added.
        QVERIFY(store->AddAlarmLog(Alarm(2, 0, 1, t + 5))); // same second, added later
        EventEntry out[3];
        // Limit 3 of 7 rows: the three newest by time (04, 05, 05) are kept, then returned oldest
        // first, whatever the order of adding.
        QCOMPARE(Describe(out, store->QueryAlarmLogs(Query(0, -1, 11, t, t + 60, 3), out)),
                 QStringList({"1/0/1@10:00:04", "1/0/1@10:00:05", "2/0/1@10:00:05"}));

        std::vector<EventEntry> events(2);
        for (int i = 0; i < 4; ++i) {
            EventEntry event;
            event.nTime = t + i;
            QVERIFY(store->AddOperationLog(Operation(&event, "op" + QByteArray::number(i))));
        }
        // Limit 2 of op0 to op3 keeps the two newest, op2 and op3, oldest first.
        QCOMPARE(Operations(*store, QString(), t, t + 60, 2), QStringList({"op2", "op3"}));
    }

    void deletes()
    {
        const int64_t t = At("2024-03-10 10:00:00");
        // Two identical 5/1/1 rows, a second device-5 row of another type, device 6, and device
        // -1.
        for (const EventEntry& e :
             {Alarm(5, 1, 1, t), Alarm(5, 1, 1, t), Alarm(5, 1, 2, t), Alarm(6, 1, 1, t), Alarm(-1, 1, 1, t)})
            QVERIFY(store->AddAlarmLog(e));
        // An id written unsigned matches the same id given again.
        QCOMPARE(Column(QStringLiteral("SELECT devID FROM alarmadmin WHERE id=5")),
                 QStringList({"4294967295"}));
        // Matches on all four fields: both identical rows go, 5/1/2 stays.
        QVERIFY(store->DeleteAlarmLog(Alarm(5, 1, 1, t))); // both equal rows
        EventEntry out[10];
        QCOMPARE(Describe(out, store->QueryAlarmLogs(Query(0, -1, 11, t, t + 1), out)),
                 QStringList({"5/1/2@10:00:00", "6/1/1@10:00:00", "-1/1/1@10:00:00"}));
        // Deleting device -1 removes the row stored as 4294967295, so the id is converted the same
        // way on delete.
        QVERIFY(store->DeleteAlarmLogsOfDevice(-1));
        QVERIFY(store->DeleteAlarmLogsOfDevice(5));
        QCOMPARE(Describe(out, store->QueryAlarmLogs(Query(0, -1, 11, t, t + 1), out)),
                 QStringList({"6/1/1@10:00:00"}));

        for (int i = 0; i < 3; ++i) {
            EventEntry event;
            // Rows "0" and "1" at t, row "2" at t+1.
            event.nTime = t + (i == 2);
            QVERIFY(store->AddOperationLog(Operation(&event, QByteArray::number(i))));
        }
        // Every operation row at exactly t is removed; the one at t+1 stays.
        QVERIFY(store->DeleteOperationLogsAt(t));
        QCOMPARE(Operations(*store, QString(), t, t + 60), QStringList({"2"}));
    }

    void descriptionsAreCutAtACharacterBoundary()
    {
        // 255 bytes of the field plus its zero: "é" (2 bytes) at bytes 254-255 does not fit whole.
        const QByteArray text = QByteArray(254, 'a') + "\xc3\xa9";
        EventEntry event;
        event.nTime = now;
        OPERATE_LOG_INFO info;
        info.pEvent = &event;
        // The whole field is filled with no zero, so the store must bound its read by the field
        // size.
        std::memcpy(info.szDescription, text.constData(), sizeof info.szDescription); // no terminating zero
        QVERIFY(store->AddOperationLog(info));
        // All 256 bytes, including both bytes of "é", reach the file.
        QCOMPARE(Column(QStringLiteral("SELECT length(CAST(description AS BLOB)) FROM operateradmin")),
                 QStringList({"256"}));
        const QStringList back = Operations(*store, QString(), now, now + 1);
        // Read back into a 255-byte field plus zero, "é" would be split, so the text ends before
        // it.
        QCOMPARE(back, QStringList({QString(254, QLatin1Char('a'))}));
    }

    void addsFromSeveralThreads()
    {
        ForeignConnectionWatch watch;
        const int64_t t = At("2024-03-10 10:00:00");
        constexpr int kThreads = 4;
        constexpr int kRows = 50;
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        // Four threads, each with its own device id, each adding 50 rows and querying its device
        // after every add.
        for (int w = 0; w < kThreads; ++w)
            threads.emplace_back([&, w] {
                for (int i = 0; i < kRows; ++i) {
                    if (!store->AddAlarmLog(Alarm(w + 1, i % 4, 1, t + i)))
                        ++failures;
                    EventEntry out[5];
                    // Each query follows that thread's own add, so fewer than one row counts as a
                    // failure.
                    if (store->QueryAlarmLogs(Query(w + 1, -1, 11, t, t + 3600, 5), out) < 1)
                        ++failures;
                }
            });
        for (std::thread& th : threads)
            th.join();
        QCOMPARE(failures.load(), 0);
        // 4 threads × 50 rows = 200 rows once all queued adds are written.
        QCOMPARE(Count(QStringLiteral("alarmadmin")), kThreads * kRows);
        QCOMPARE(ForeignConnectionWatch::Count(), 0);
        // Each worker's connection closed as its thread ended; the test thread's and the writer's stay
        // (the purger has not run a statement yet, so it has none).
        QCOMPARE(QSqlDatabase::connectionNames()
                     .filter(QRegularExpression(QStringLiteral("^ProcessInfo-")))
                     .size(),
                 2);
    }

    // While another program holds the file, adds return at once and their rows wait. Closing the
    // store, as the program does at exit, writes every waiting row once the file is free; a file
    // that stays held ends the close within its bound, the rows left are named in the log and the
    // file is listed with the program's unwritten files (the exit box names it), whose retry writes
    // them once the file is free.
    void waitingRowsAreWrittenAtClose_data()
    {
        QTest::addColumn<bool>("freed");
        QTest::newRow("file freed during the close") << true;
        QTest::newRow("file held past the close") << false;
    }
    void waitingRowsAreWrittenAtClose()
    {
        QFETCH(bool, freed);
        constexpr int kRows = 300;
        const int64_t t = At("2024-03-10 11:00:00");
        // Holds the database file as another program would, so the writer cannot write.
        HeldDatabaseLock held(file);
        QVERIFY(held.Held());
        for (int i = 0; i < kRows; ++i) {
            // Adds still return true at once while the file is held.
            QVERIFY(store->AddAlarmLog(Alarm(1, i % 4, 1, t + i)));
            EventEntry event;
            event.nTime = t + i;
            QVERIFY(store->AddOperationLog(Operation(&event, QByteArray::number(i))));
        }
        // 300 alarm and 300 operation adds: 600 rows waiting.
        QCOMPARE(store->PendingAdds(), int64_t(2 * kRows));
        if (!freed)
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(
                                  QStringLiteral("^log database: %1 row\\(s\\) not written").arg(2 * kRows)));
        // The file is freed while the close waits for it (a moment after the close begins).
        std::thread freer([&] {
            if (!freed)
                return;
            // The delay lets the close begin and wait before the file is freed.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            held.Release();
        });
        QElapsedTimer clock;
        clock.start();
        store->Close();
        const qint64 closeMs = clock.elapsed();
        freer.join();
        // Released in both cases, so the counts below can read the file.
        held.Release();
        // Nothing is left pending after the close, whether the rows were written or handed to the
        // unwritten list.
        QCOMPARE(store->PendingAdds(), int64_t(0));
        // Bounded: the writer's own bound plus one wait of SQLite for the lock, with room for a loaded
        // machine.
        QVERIFY2(closeMs < 60000, qPrintable(QString::number(closeMs)));
        // Freed: all 300 rows of each log; held: none.
        QCOMPARE(SqlCount(file, QStringLiteral("alarmadmin")), freed ? kRows : 0);
        QCOMPARE(SqlCount(file, QStringLiteral("operateradmin")), freed ? kRows : 0);
        if (freed)
            QCOMPARE(Column(QStringLiteral("SELECT description FROM operateradmin ORDER BY id DESC LIMIT 1")),
                     QStringList({QString::number(kRows - 1)}));
        UnwrittenFiles* unwritten = UnwrittenFiles::Instance();
        // Clears the shared list on any exit, including a failed check, so later tests start with
        // none.
        auto clear = qScopeGuard([unwritten] { unwritten->Clear(); });
        QCOMPARE(unwritten->IsUnwritten(file), !freed);
        if (freed)
            return;
        QCOMPARE(unwritten->Entries().size(), 1);
        QVERIFY(!unwritten->Entries().first().reason.isEmpty());
        // With the lock released, the retry reports 0 and the file leaves the list.
        QCOMPARE(unwritten->RetryNow(), 0);
        QVERIFY(!unwritten->IsUnwritten(file));
        QCOMPARE(SqlCount(file, QStringLiteral("alarmadmin")), kRows);
        QCOMPARE(SqlCount(file, QStringLiteral("operateradmin")), kRows);
    }

    // ---- Purger ---------------------------------------------------------------------------------

    void purgeCutAndSchedule()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        // Alarms are kept 2 days and operations 1 day: from noon on the 10th the cuts are noon on
        // the 8th and the 9th.
        ctx->nAlarmLogSaveTime = 2;
        ctx->nSystemLogSaveTime = 1;
        const int64_t alarmCut = At("2024-03-08 12:00:00");
        const int64_t operationCut = At("2024-03-09 12:00:00");
        // One row a second before, at, and a second after each cut.
        for (int64_t d : {-1, 0, 1}) {
            QVERIFY(store->AddAlarmLog(Alarm(1, 0, 1, alarmCut + d)));
            EventEntry event;
            event.nTime = operationCut + d;
            QVERIFY(store->AddOperationLog(Operation(&event, "op")));
        }
        QVERIFY(pacer->Step()); // the first check after Open trims
        // Rows at or before the cut go: only the one a second after it stays.
        QCOMPARE(Column(QStringLiteral("SELECT receiveTime FROM alarmadmin")),
                 QStringList({"2024-03-08 12:00:01"}));
        QCOMPARE(Column(QStringLiteral("SELECT receiveTime FROM operateradmin")),
                 QStringList({"2024-03-09 12:00:01"}));

        // Not again within a day...
        QVERIFY(store->AddAlarmLog(Alarm(1, 0, 1, At("2024-01-01 00:00:00"))));
        // Exactly one interval later is not yet due: both rows remain.
        now += CLogStore::kPurgeIntervalSec;
        QVERIFY(pacer->Step());
        QCOMPARE(Count(QStringLiteral("alarmadmin")), 2);
        // ...but once a day has passed, with the keep times as they are then.
        ctx->nAlarmLogSaveTime = 4;
        now += 1;
        QVERIFY(pacer->Step());
        QCOMPARE(Column(QStringLiteral("SELECT receiveTime FROM alarmadmin")),
                 QStringList({"2024-03-08 12:00:01"}));
        // A clock set back trims at the next check.
        QVERIFY(store->AddAlarmLog(Alarm(1, 0, 1, At("2024-01-01 00:00:00"))));
        // A clock moved back an hour, before the last check, still counts as due.
        now -= 3600;
        QVERIFY(pacer->Step());
        QCOMPARE(Count(QStringLiteral("alarmadmin")), 1);
    }

    void noKeepTimeKeepsEverything_data()
    {
        QTest::addColumn<int>("days");
        QTest::newRow("unset") << 0;
        QTest::newRow("negative") << -5;
    }
    void noKeepTimeKeepsEverything()
    {
        QFETCH(int, days);
        CAppContext* ctx = CAppContext::GetInstance();
        // 0 or negative days: nothing is purged, not a 2001 row nor one an hour ahead.
        ctx->nAlarmLogSaveTime = days;
        ctx->nSystemLogSaveTime = days;
        QVERIFY(store->AddAlarmLog(Alarm(1, 0, 1, At("2001-01-01 00:00:00"))));
        QVERIFY(store->AddAlarmLog(Alarm(1, 0, 1, now + 3600)));
        EventEntry event;
        event.nTime = now;
        QVERIFY(store->AddOperationLog(Operation(&event, "op")));
        // One check with these keep times.
        QVERIFY(pacer->Step());
        QCOMPARE(Count(QStringLiteral("alarmadmin")), 2);
        QCOMPARE(Count(QStringLiteral("operateradmin")), 1);
    }

    void purgerTrimsTheCurrentUsersTables()
    {
        // Operations keep the 0 set by init; alarms are kept 1 day.
        CAppContext::GetInstance()->nAlarmLogSaveTime = 1;
        QVERIFY(store->AddAlarmLog(Alarm(1, 0, 1, At("2001-01-01 00:00:00"))));
        // A user whose name holds a quote becomes the current user.
        store->SetUser(QStringLiteral("o'brien"));
        QVERIFY(store->CreateUserTables());
        QVERIFY(store->AddAlarmLog(Alarm(1, 0, 1, At("2001-01-01 00:00:00"))));
        // The check trims only the current user's alarm table.
        QVERIFY(pacer->Step());
        // Given in double quotes because the table name holds a quote.
        QCOMPARE(Count(QStringLiteral("\"alarmo'brien\"")), 0);
        // Admin's 2001 row is not trimmed, since admin is no longer the current user.
        QCOMPARE(Count(QStringLiteral("alarmadmin")), 1);
    }

    // Stop wakes the purger out of its sleep instead of waiting it out: here the next check is an
    // hour away.
    void stopDoesNotWaitForTheNextCheck()
    {
        // Replaced by a store whose pacer makes the purger really sleep.
        delete store;
        store = new CLogStore;
        const auto clock = std::make_shared<CountingClockPacer>(3600 * 1000);
        store->SetPurgeTiming(clock, [this] { return now.load(); });
        QVERIFY(store->Open(dir->path()));
        QVERIFY(store->IsPurgerRunning());
        // Waits up to 10 s until the pacer shows the purger has begun its sleep.
        QTRY_VERIFY_WITH_TIMEOUT(clock->begun > 0, 10000); // the purger sleeps
        // StopPurger must return within StopsInTime's bound, not after the full sleep.
        QVERIFY(StopsInTime([this] { store->StopPurger(); }, *clock));
        QVERIFY(!store->IsPurgerRunning());
    }

    void openNeedsTheDataFolder()
    {
        CLogStore other;
        // Open refuses a folder that does not exist, and the check below shows it is not created.
        QVERIFY(!other.Open(dir->filePath(QStringLiteral("missing"))));
        // An empty path is refused too.
        QVERIFY(!other.Open(QString()));
        QVERIFY(!other.IsOpen());
        QVERIFY(!other.IsPurgerRunning());
        QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("missing"))));
        other.SetUser(QStringLiteral("admin"));
        // With no open store the add fails, even with a user set.
        QVERIFY(!other.AddAlarmLog(Alarm(1, 0, 1, now)));
    }

    void closedStoreReopensOnUse()
    {
        QVERIFY(store->AddAlarmLog(Alarm(1, 0, 1, now)));
        store->Close();
        // An add after Close opens the store again; both rows are in the file.
        QVERIFY(store->AddAlarmLog(Alarm(1, 0, 1, now)));
        QCOMPARE(Count(QStringLiteral("alarmadmin")), 2);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstLogStore)
#include "tst_logstore.moc"
