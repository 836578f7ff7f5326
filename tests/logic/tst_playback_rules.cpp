// The playback records' store (queries, results, play records; lookups by copy under the table's lock)
// and the time-bar colours of a record-query result. No threads beyond the store's own test of them.
#include <QtTest>
#include <cstring>
#include <thread>
#include <vector>

#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"

namespace {

// Zeroes the whole entry first, so every field not set here reads as zero; copying at most size
// minus one bytes keeps the last byte a terminator, so a longer name is cut.
VG_Record_File_Info Entry(int device, int channel, uint32_t start, uint32_t end, int type = 0,
                          const char* name = "file")
{
    VG_Record_File_Info e;
    std::memset(&e, 0, sizeof e);
    e.nDeviceId = device;
    e.byChannel = uint8_t(channel);
    e.byRecordType = uint8_t(type);
    e.tStart = start;
    e.tEnd = end;
    std::strncpy(e.szFileName, name, sizeof e.szFileName - 1);
    return e;
}

// Seconds since 1970 of a time of 2026-03-10 (the test runs in UTC), days relative to it.
uint32_t At(int day, int h, int m, int s)
{
    // The date is shifted by whole days before the clock time applies, so At(-1, 23, 0, 0) is an
    // hour before At(0, 0, 0, 0), and At(0, 1, 0, 0) is 3600 seconds after it.
    return uint32_t(QDateTime(QDate(2026, 3, 10).addDays(day), QTime(h, m, s)).toSecsSinceEpoch());
}

} // namespace

class TstPlaybackRules : public QObject {
    Q_OBJECT

private slots:
    // Called by QtTest after every test function and every data row, dropping the store singleton
    // each time.
    void cleanup() { CPlaybackStore::DestroyInstance(); }

    void conditionsRoundTrip()
    {
        CPlaybackStore* store = CPlaybackStore::GetInstance();
        VG_Record_Query_Info q;
        std::memset(&q, 0, sizeof q);
        q.nQueryNo = 7;
        q.nDeviceId = 3;
        q.tBegin = 1000;
        // Setting number 7's start index replaces the stored tBegin, 1000 becoming 5000, and keeps
        // the device id; number 8 was never put, so the set gives -1.
        QCOMPARE(store->PutQueryCondition(7, &q), 0);
        QCOMPARE(store->SetQueryStartIndex(7, 5000), 0);
        QCOMPARE(store->SetQueryStartIndex(8, 5000), -1);
        VG_Record_Query_Info out;
        QCOMPARE(store->GetQueryCondition(7, &out), 0);
        QCOMPARE(out.tBegin, 5000u);
        QCOMPARE(out.nDeviceId, 3);
        // Removing a query condition gives 0 even when nothing is stored under the number, unlike
        // a second removal of a query result, which gives -1.
        QCOMPARE(store->RemoveQueryCondition(7), 0);
        QCOMPARE(store->GetQueryCondition(7, &out), -1);
        QCOMPARE(store->RemoveQueryCondition(7), 0);
    }

    // Two answers to one query append: the second's entries follow the first's, added is the second's
    // count; an empty answer still leaves a (possibly empty) result.
    void answersMerge()
    {
        CPlaybackStore* store = CPlaybackStore::GetInstance();
        const VG_Record_File_Info a[] = {Entry(1, 0, 10, 20), Entry(1, 0, 30, 40)};
        const VG_Record_File_Info b[] = {Entry(1, 0, 50, 60)};
        QCOMPARE(store->MergeQueryResult(4, nullptr, 0), 0);
        VG_Record_Result_Info r;
        QCOMPARE(store->GetQueryResult(4, &r), 0);
        QCOMPARE(r.nTotal, 0);
        QVERIFY(r.files.empty());
        // After two entries and then one, the total counts all three, added holds only the last
        // merge's count, 1, and the first answer's entries stay first.
        store->MergeQueryResult(4, a, 2);
        store->MergeQueryResult(4, b, 1);
        QCOMPARE(store->GetQueryResult(4, &r), 0);
        QCOMPARE(r.nTotal, 3);
        QCOMPARE(r.nAdded, 1);
        QCOMPARE(r.files.size(), size_t(3));
        QCOMPARE(r.files[2].tStart, 50u);
        QCOMPARE(r.files[0].tStart, 10u);
        QCOMPARE(store->RemoveQueryResult(4), 0);
        QCOMPARE(store->RemoveQueryResult(4), -1);
        QCOMPARE(store->GetQueryResult(4, &r), -1);
    }

    // A copy taken out is the caller's own: removing or overwriting the stored result leaves it intact
    // (and an overwritten result's entries are released with it).
    void copiesAreIndependent()
    {
        CPlaybackStore* store = CPlaybackStore::GetInstance();
        VG_Record_Result_Info first;
        first.files = {Entry(2, 1, 100, 200)};
        first.nTotal = first.nAdded = 1;
        // Query 9's result is found by device 2, channel 1 from its first entry; the copy must
        // outlive both the overwrite with an empty result and the removal that follow.
        store->PutQueryResult(9, first);
        VG_Record_Result_Info copy;
        QVERIFY(store->FindQueryResultFor(2, 1, &copy));
        VG_Record_Result_Info second;
        store->PutQueryResult(9, second);
        store->RemoveQueryResult(9);
        QCOMPARE(copy.files.size(), size_t(1));
        QCOMPARE(copy.files[0].tEnd, 200u);
    }

    // Only the first entry of a non-empty result names its device channel.
    void lookupByChannel_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("firstStart");
        QTest::newRow("first entry") << 5 << 2 << true << 100;
        QTest::newRow("other channel") << 5 << 3 << false << 0;
        QTest::newRow("second entry only") << 6 << 2 << false << 0;
        QTest::newRow("empty result") << 7 << 0 << false << 0;
    }
    void lookupByChannel()
    {
        QFETCH(int, device);
        QFETCH(int, channel);
        QFETCH(bool, found);
        QFETCH(int, firstStart);
        CPlaybackStore* store = CPlaybackStore::GetInstance();
        // Query 1's first entry is device 5, channel 2, and its second is device 6, channel 2;
        // query 2 has a total of 1 but no files. Only device 5, channel 2 matches; neither the
        // second entry nor the file-less result does.
        const VG_Record_File_Info two[] = {Entry(5, 2, 100, 200), Entry(6, 2, 300, 400)};
        store->MergeQueryResult(1, two, 2);
        VG_Record_Result_Info empty;
        empty.nTotal = 1; // a total without entries names no channel
        store->PutQueryResult(2, empty);
        VG_Record_Result_Info out;
        QCOMPARE(store->HasQueryResultFor(device, channel), found);
        QCOMPARE(store->FindQueryResultFor(device, channel, &out), found);
        if (found)
            QCOMPARE(int(out.files.front().tStart), firstStart);
    }

    void playRecords()
    {
        CPlaybackStore* store = CPlaybackStore::GetInstance();
        Series_Play_Info_t s;
        s.nDevId = 4;
        s.files = {Entry(4, 0, 1, 2, 0, "a"), Entry(4, 0, 3, 4, 0, "b")};
        // The stored record keeps its own list, so clearing the caller's list after the put still
        // leaves two files under number 11.
        QCOMPARE(store->PutFilePlayInfo(11, &s), 0);
        s.files.clear(); // the store keeps its own list
        // The port set here comes back in the decode type field, 3 in both; number 12 has no file
        // record, so setting its port gives -1.
        QCOMPARE(store->SetFilePlayPort(11, 3), 0);
        QCOMPARE(store->SetFilePlayIndex(11, 1), 0);
        QCOMPARE(store->SetFilePlayPort(12, 3), -1);
        Series_Play_Info_t out;
        QVERIFY(store->FindFilePlayInfo(11, &out));
        QCOMPARE(out.files.size(), size_t(2));
        QCOMPARE(out.nDecodeType, 3);
        QCOMPARE(out.nFileIndex, 1);
        // File plays and time plays are looked up apart, so number 11 is a file play but not a
        // time play; a null out pointer serves as a presence check.
        QVERIFY(!store->FindTimePlayInfo(11, nullptr));
        QCOMPARE(store->RemoveFilePlayInfo(11), 0);
        QCOMPARE(store->RemoveFilePlayInfo(11), -1);
        QVERIFY(!store->FindFilePlayInfo(11, &out));

        Time_Play_Info_t t;
        t.tSpanBegin = 100;
        t.tPlayFrom = 100;
        QCOMPARE(store->PutTimePlayInfo(12, &t), 0);
        QCOMPARE(store->SetTimePlayFrom(12, 150), 0);
        Time_Play_Info_t tout;
        QVERIFY(store->FindTimePlayInfo(12, &tout));
        QCOMPARE(tout.tPlayFrom, 150u);
        QCOMPARE(store->RemoveTimePlayInfo(12), 0);
        QCOMPARE(store->RemoveTimePlayInfo(12), -1);
        QCOMPARE(store->SetTimePlayFrom(12, 1), -1);
    }

    // One entry per row over a grey day: which type colours it, and which seconds it covers.
    void timeBarColors_data()
    {
        QTest::addColumn<uint32_t>("start");
        QTest::addColumn<uint32_t>("end");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("firstSecond"); // -1: nothing coloured
        QTest::addColumn<int>("endSecond");   // exclusive
        QTest::addColumn<int>("colorType");   // -1: grey
        QTest::newRow("plain type 2")
            << At(0, 1, 0, 0) << At(0, 1, 0, 10) << 2 << "ch01" << 3600 << 3610 << 2;
        // A name holding "[R]" colours the entry as type 3 although its type is 0, "[Q]" keeps
        // type 4's own colour, and "abc[A" counts as no tag, so type 1 stays.
        QTest::newRow("tag R wins") << At(0, 2, 0, 0) << At(0, 2, 0, 5) << 0 << "x[R]y" << 7200 << 7205 << 3;
        QTest::newRow("tag Q keeps type")
            << At(0, 2, 0, 0) << At(0, 2, 0, 5) << 4 << "x[Q]y" << 7200 << 7205 << 4;
        QTest::newRow("bracket near end: no tag")
            << At(0, 3, 0, 0) << At(0, 3, 0, 2) << 1 << "abc[A" << 10800 << 10802 << 1;
        // Type 9 falls outside the colour table, so its seconds stay grey and the whole bar must
        // read grey.
        QTest::newRow("unknown type grey")
            << At(0, 4, 0, 0) << At(0, 4, 0, 3) << 9 << "f" << 14400 << 14403 << -1;
        // An entry crossing midnight is clipped to the day: 23:00 to 01:00 colours from 82800 and
        // stops before 86399, and one from the evening before colours only seconds 0 to 29.
        QTest::newRow("into next day")
            << At(0, 23, 0, 0) << At(1, 1, 0, 0) << 5 << "f" << 82800 << 86399 << 5;
        QTest::newRow("from day before") << At(-1, 23, 0, 0) << At(0, 0, 0, 30) << 1 << "f" << 0 << 30 << 1;
        // Entries wholly on an earlier day, or ending before they start, colour nothing; a
        // firstSecond of -1 makes every second expected grey whatever colorType says.
        QTest::newRow("whole day before") << At(-1, 10, 0, 0) << At(-1, 11, 0, 0) << 1 << "f" << -1 << 0 << 1;
        QTest::newRow("end before start") << At(0, 5, 0, 0) << At(0, 4, 0, 0) << 1 << "f" << -1 << 0 << 1;
    }
    void timeBarColors()
    {
        QFETCH(uint32_t, start);
        QFETCH(uint32_t, end);
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(int, firstSecond);
        QFETCH(int, endSecond);
        QFETCH(int, colorType);
        VG_Record_Result_Info result;
        result.files = {Entry(1, 0, start, end, type, name.toUtf8().constData())};
        result.nTotal = 1;
        std::vector<uint32_t> bar(CPlaybackHandle::kSecondsPerDay, CPlaybackHandle::kTimeBarGrey);
        // The return is 1 on every row, even on rows that colour no second at all.
        QCOMPARE(CPlaybackHandle::FillTimeBarColors(bar.data(), result, QDate(2026, 3, 10)), 1);
        const uint32_t want =
            colorType < 0 ? CPlaybackHandle::kTimeBarGrey : CPlaybackHandle::TimeBarColor(colorType);
        // All of the day's seconds are checked; the first wrong one fails the row with its index
        // and its colour in hex, padded to 8 digits.
        for (int s = 0; s < CPlaybackHandle::kSecondsPerDay; ++s) {
            const bool inside = firstSecond >= 0 && s >= firstSecond && s < endSecond;
            if (bar[size_t(s)] != (inside ? want : CPlaybackHandle::kTimeBarGrey))
                QFAIL(qPrintable(QString("second %1: %2").arg(s).arg(bar[size_t(s)], 8, 16)));
        }
    }

    void timeBarTable()
    {
        // Types 0 and 5 give their own colours; 6 and -1 both give the grey used for empty
        // seconds.
        QCOMPARE(CPlaybackHandle::TimeBarColor(0), 0xfffff100u);
        QCOMPARE(CPlaybackHandle::TimeBarColor(5), 0xff9141ffu);
        QCOMPARE(CPlaybackHandle::TimeBarColor(6), CPlaybackHandle::kTimeBarGrey);
        QCOMPARE(CPlaybackHandle::TimeBarColor(-1), CPlaybackHandle::kTimeBarGrey);
    }

    // The GUI thread, the module thread and the plug-in's callback thread use the tables at once.
    void concurrentUse()
    {
        CPlaybackStore* store = CPlaybackStore::GetInstance();
        const VG_Record_File_Info e[] = {Entry(1, 0, 10, 20)};
        // The writer merges into query numbers 0 to 6, removes one on every third pass, and puts
        // and updates file records 0 to 4, while this thread copies and removes the same file
        // records.
        std::thread writer([&] {
            for (int i = 0; i < 2000; ++i) {
                store->MergeQueryResult(i % 7, e, 1);
                if (i % 3 == 0)
                    store->RemoveQueryResult(i % 7);
                Series_Play_Info_t s;
                s.files.assign(2, e[0]);
                store->PutFilePlayInfo(i % 5, &s);
                store->SetFilePlayIndex(i % 5, 1);
            }
        });
        int seen = 0;
        for (int i = 0; i < 2000; ++i) {
            VG_Record_Result_Info r;
            if (store->FindQueryResultFor(1, 0, &r))
                seen += int(r.files.size() == size_t(r.nTotal));
            Series_Play_Info_t s;
            if (store->FindFilePlayInfo(i % 5, &s))
                QCOMPARE(s.files.size(), size_t(2));
            store->RemoveFilePlayInfo(i % 5);
        }
        writer.join();
        Q_UNUSED(seen);
    }
};

QTEST_GUILESS_MAIN(TstPlaybackRules)
#include "tst_playback_rules.moc"
