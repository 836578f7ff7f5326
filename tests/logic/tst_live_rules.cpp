// The live request handle's rules without a bus: the PTZ command mapping, the click scaling onto a
// device's own screen, the stream a show mode wants, window kinds and codes, the tree icon codes and
// the recording index entries.
#include <QtTest>
#include <cstring>

#include "CAppContext.h"
#include "CPlayWndInfo.h"
#include "Inner_Msg_ID.h"
#include "LiveRules.h"

// Data-driven Qt tests that call the live rule functions with fixed inputs and compare their
// results; no bus, device or window is involved.
class TstLiveRules : public QObject {
    Q_OBJECT

private slots:
    // The channel items of a device: its total, plus what the login answer's IP-channel value reports
    // beyond the digital channels the total already holds.
    void channelItemCount_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("digital");
        QTest::addColumn<int>("ip");
        QTest::addColumn<int>("items");
        QTest::newRow("dvr, no ip") << 4 << 0 << 0 << 4;
        // The rows fit items = total + max(0, ip - digital), floored at zero: 8 total with ip 9
        // gives 8 + 1 = 9, an ip of 2 below 4 digital adds nothing, and -3 total ends at 0.
        QTest::newRow("dvr, own screen") << 4 << 0 << 1 << 5;
        QTest::newRow("nvr: ip value = digital") << 8 << 8 << 8 << 8;
        QTest::newRow("nvr: one beyond") << 8 << 8 << 9 << 9;
        QTest::newRow("hybrid, ip below digital") << 6 << 4 << 2 << 6;
        QTest::newRow("negative values") << -3 << -1 << -2 << 0;
    }
    void channelItemCount()
    {
        QFETCH(int, total);
        QFETCH(int, digital);
        QFETCH(int, ip);
        QFETCH(int, items);
        QCOMPARE(ChannelItemCount(total, digital, ip), items);
    }

    void ptzMapping_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("function"); // first PTZ status int, -1 none
        QTest::addColumn<bool>("sent");
        // id is the message the request becomes; p1, p2 and p8 are checked against its command,
        // argument and value fields.
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("p1");
        QTest::addColumn<int>("p2");
        QTest::addColumn<int>("p8");
        // Panel: preset 7, tour 3, aux 5, pattern 4; speed 6.
        QTest::newRow("tilt up") << 0 << 1 << -1 << true << int(MSG_PTZ_MOVE) << 0 << 6 << 1;
        // For moves and lens commands the command number passes through, the speed 6 goes in the
        // argument, and the press value is carried as is.
        QTest::newRow("diagonal 35") << 35 << 0 << -1 << true << int(MSG_PTZ_MOVE) << 35 << 6 << 0;
        QTest::newRow("68") << 68 << 1 << -1 << true << int(MSG_PTZ_MOVE) << 68 << 6 << 1;
        QTest::newRow("zoom 4") << 4 << 1 << -1 << true << int(MSG_PTZ_LENS) << 4 << 6 << 1;
        QTest::newRow("iris 9") << 9 << 0 << -1 << true << int(MSG_PTZ_LENS) << 9 << 6 << 0;
        // A preset goes out only on press (value 0) with the preset number 7; its release sends
        // nothing.
        QTest::newRow("preset pressed") << 11 << 0 << -1 << true << int(MSG_PTZ_CONTROL) << 11 << 7 << 0;
        QTest::newRow("preset released") << 11 << 1 << -1 << false << 0 << 0 << 0 << 0;
        QTest::newRow("tour") << 14 << 2 << -1 << true << int(MSG_PTZ_CONTROL) << 14 << 3 << 2;
        // Aux turns on as command 54 and off as 53 with the aux number 5 as argument; the wiper
        // (16) uses the same 54 but argument 2.
        QTest::newRow("aux on") << 15 << 1 << -1 << true << int(MSG_PTZ_CONTROL) << 54 << 5 << 0;
        QTest::newRow("aux off") << 15 << 0 << -1 << true << int(MSG_PTZ_CONTROL) << 53 << 5 << 0;
        QTest::newRow("wiper on") << 16 << 1 << -1 << true << int(MSG_PTZ_CONTROL) << 54 << 2 << 0;
        // A start becomes its stop (40 to 41, 44 to 45, 48 to 49) only when the function status
        // shows that same motion running (4 pan, 1 scan, 2 pattern); other statuses leave it a
        // start.
        QTest::newRow("pan start") << 40 << 0 << 0 << true << int(MSG_PTZ_CONTROL) << 40 << 0 << 0;
        QTest::newRow("pan running stops") << 40 << 0 << 4 << true << int(MSG_PTZ_CONTROL) << 41 << 0 << 0;
        QTest::newRow("scan start") << 44 << 0 << 0 << true << int(MSG_PTZ_CONTROL) << 44 << 1 << 0;
        QTest::newRow("scan running stops") << 44 << 0 << 1 << true << int(MSG_PTZ_CONTROL) << 45 << 1 << 0;
        // Commands 42 and 54 keep their number whatever the status, with argument 1.
        QTest::newRow("scan 42 unchanged") << 42 << 0 << 1 << true << int(MSG_PTZ_CONTROL) << 42 << 1 << 0;
        QTest::newRow("pattern start") << 48 << 0 << 1 << true << int(MSG_PTZ_CONTROL) << 48 << 4 << 0;
        QTest::newRow("pattern running stops")
            << 48 << 0 << 2 << true << int(MSG_PTZ_CONTROL) << 49 << 4 << 0;
        QTest::newRow("pattern record") << 46 << 0 << -1 << true << int(MSG_PTZ_CONTROL) << 46 << 4 << 0;
        QTest::newRow("pattern record end") << 47 << 0 << -1 << true << int(MSG_PTZ_CONTROL) << 47 << 4 << 0;
        QTest::newRow("54 unchanged") << 54 << 0 << 2 << true << int(MSG_PTZ_CONTROL) << 54 << 1 << 0;
        QTest::newRow("unknown 10") << 10 << 0 << -1 << false << 0 << 0 << 0 << 0;
        QTest::newRow("unknown 50") << 50 << 0 << -1 << false << 0 << 0 << 0 << 0;
    }
    void ptzMapping()
    {
        QFETCH(int, command);
        QFETCH(int, value);
        QFETCH(int, function);
        QFETCH(bool, sent);
        // Every field starts at -1, so a refused command can be seen to leave the request
        // untouched.
        PtzRequest r{-1, -1, -1, -1};
        // The fixed arguments after command and value are speed, preset, tour, aux and pattern;
        // function is the PTZ status of the row.
        QCOMPARE(MapPtzCommand(command, value, 6, 7, 3, 5, 4, function, &r), sent);
        if (!sent) {
            QCOMPARE(r.id, -1); // untouched
            return;
        }
        QTEST(r.id, "id");
        QTEST(r.command, "p1");
        QTEST(r.argument, "p2");
        QTEST(r.value, "p8");
    }

    void mouseScaling_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("sw");
        QTest::addColumn<int>("sh");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        // 352 × 1920 / 704 = 960 and 288 × 1080 / 576 = 540.
        QTest::newRow("centre") << QPoint(352, 288) << 704 << 576 << 1920 << 1080 << true << 960 << 540;
        // 1 × 1000 / 3 = 333.3 is cut to 333, not rounded.
        QTest::newRow("truncated") << QPoint(1, 1) << 3 << 3 << 1000 << 1000 << true << 333 << 333;
        QTest::newRow("corner") << QPoint(704, 576) << 704 << 576 << 1920 << 1080 << true << 1920 << 1080;
        // 3840 x 1,000,000 overflows 32 bits; the result fits.
        QTest::newRow("large product")
            << QPoint(1000000, 0) << 2000000 << 10 << 3840 << 2160 << true << 1920 << 0;
        // A zero pane width or zero screen width makes the call fail.
        QTest::newRow("no pane width") << QPoint(1, 1) << 0 << 576 << 1920 << 1080 << false << 0 << 0;
        QTest::newRow("no screen") << QPoint(1, 1) << 704 << 576 << 0 << 1080 << false << 0 << 0;
    }
    void mouseScaling()
    {
        QFETCH(QPoint, point);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, sw);
        QFETCH(int, sh);
        QFETCH(bool, ok);
        // Both start at zero, the value the failing rows expect.
        int x = 0, y = 0;
        QCOMPARE(ScaleMouseClick(point, w, h, sw, sh, &x, &y), ok);
        QTEST(x, "x");
        QTEST(y, "y");
    }

    void wantedStream()
    {
        // Show modes 0 and 4 want stream 2; modes 1 to 3 want stream 1.
        QCOMPARE(WantedStreamType(0), 2);
        QCOMPARE(WantedStreamType(1), 1);
        QCOMPARE(WantedStreamType(2), 1);
        QCOMPARE(WantedStreamType(3), 1);
        QCOMPARE(WantedStreamType(4), 2);
    }

    // Each kind finds its own table; codes outside the tables find nothing.
    void windowRecords_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("table"); // 0 live, 1 alarm, 4 single, 5 e-map, -1 none
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("type");
        // A live code is page × 1000 + window, so 2017 names page 2, window 17; kinds 0, 1 and 3
        // all read the live table with window type 0.
        QTest::newRow("live page 2 window 17") << 2017 << 1 << 0 << 2 << 17 << 0;
        QTest::newRow("tour page 0 window 0") << 0 << 3 << 0 << 0 << 0 << 0;
        QTest::newRow("kind 0 page 3 window 74") << 3074 << 0 << 0 << 3 << 74 << 0;
        // Alarm and e-map codes are the window index itself: alarm 74 and e-map 1 are found, alarm
        // 75 and e-map 2 are not.
        QTest::newRow("alarm 74") << 74 << 2 << 1 << 0 << 74 << 1;
        // The single window is found whatever the code.
        QTest::newRow("single") << 9999 << 4 << 4 << 0 << 0 << 4;
        QTest::newRow("e-map 1") << 1 << 5 << 5 << 0 << 1 << 5;
        // Page 4, window 75 and negative codes fall outside the live table and give null.
        QTest::newRow("live page 4") << 4000 << 1 << -1 << 0 << 0 << 0;
        QTest::newRow("live window 75") << 1075 << 1 << -1 << 0 << 0 << 0;
        QTest::newRow("negative live code") << -5 << 1 << -1 << 0 << 0 << 0;
        // The window type still follows the kind when no record is found.
        QTest::newRow("alarm 75") << 75 << 2 << -1 << 0 << 0 << 1;
        QTest::newRow("e-map 2") << 2 << 5 << -1 << 0 << 0 << 5;
    }
    void windowRecords()
    {
        QFETCH(int, code);
        QFETCH(int, kind);
        QFETCH(int, table);
        QFETCH(int, page);
        QFETCH(int, number);
        // The expected record comes from the same singleton, so LiveWndState must return that very
        // object for the pointers to compare equal.
        CAppContext* ctx = CAppContext::GetInstance();
        CPlayWndInfo* expected = nullptr;
        switch (table) {
        case 0:
            expected = ctx->GetLiveWndState(page, number);
            break;
        case 1:
            expected = ctx->GetAlarmWndState(number);
            break;
        case 4:
            expected = ctx->GetSingleWndState();
            break;
        case 5:
            expected = ctx->GetEmapWndState(number);
            break;
        default:
            break;
        }
        QCOMPARE(LiveWndState(code, kind), expected);
        QTEST(WndTypeOfKind(kind), "type");
        // For live rows the code is rebuilt from the record and must give back the code it was
        // looked up with.
        if (table == 0)
            QCOMPARE(LiveWndCode(*expected), code);
    }

    void treeIcons()
    {
        // A closed channel shows image 1 for a non-IPC device and 0 for an IPC; an opened one
        // shows 0 and 2.
        QCOMPARE(ClosedChannelIcon(false).image, 1);
        QCOMPARE(ClosedChannelIcon(false).ipc, false);
        QCOMPARE(ClosedChannelIcon(true).image, 0);
        QCOMPARE(ClosedChannelIcon(true).ipc, true);
        QCOMPARE(OpenedChannelIcon(false).image, 0);
        QCOMPARE(OpenedChannelIcon(true).image, 2);
        QCOMPARE(OpenedChannelIcon(true).ipc, true);
        // Record image 3 needs both flags, 2 only the first; with the first false it is 0.
        QCOMPARE(RecordImage(true, true), 3);
        QCOMPARE(RecordImage(true, false), 2);
        QCOMPARE(RecordImage(false, true), 0);
        // Of device types 0 to 5, only 2 and 3 count as IPC.
        for (int type = 0; type <= 5; ++type)
            QCOMPARE(IsIpcDevice(type), type == 2 || type == 3);
        // Picture record types 16 and 17 both become 11; other types pass through.
        QCOMPARE(PictureRecordType(16), 11);
        QCOMPARE(PictureRecordType(17), 11);
        QCOMPARE(PictureRecordType(14), 14);
        QCOMPARE(PictureRecordType(1), 1);
    }

    // A path of 255 bytes fits with its terminator, one of 256 is refused (a cut path would name
    // another file); the size is whole KiB, clamped; 64 bytes of address.
    void indexEntry()
    {
        // "/rec/" plus 250 letters is 255 bytes.
        const QString fits = QStringLiteral("/rec/") + QString(250, QLatin1Char('a'));
        const std::string address(100, 'x');
        VG_Record_File_Info e;
        // Channel 258 = 256 + 2 keeps its low byte 2, and 2047 bytes is 1 whole KiB.
        QVERIFY(MakeIndexEntry(9, 258, true, 11, 1000, 2000, fits, 2047, address, &e));
        QCOMPARE(e.nDeviceId, 9);
        QCOMPARE(int(e.byPicture), 1);
        QCOMPARE(int(e.byRecordType), 11);
        QCOMPARE(int(e.byChannel), 2); // the low byte
        QCOMPARE(e.tStart, 1000u);
        QCOMPARE(e.tEnd, 2000u);
        QCOMPARE(e.nFileSize, 1);
        QCOMPARE(QString::fromUtf8(e.szFileName), fits);
        // Only the first 64 of the 100 address bytes are kept.
        QCOMPARE(qstrnlen(e.szDeviceAddress, sizeof e.szDeviceAddress), 64u);

        // Set to -1 so the refused calls below can be seen to write nothing.
        e.nDeviceId = -1;
        // The same path with one more byte (256) is refused, and so is an empty path.
        QVERIFY(!MakeIndexEntry(9, 0, true, 11, 0, 0, fits + QLatin1Char('b'), 2047, address, &e));
        QVERIFY(!MakeIndexEntry(9, 0, true, 11, 0, 0, QString(), 2047, address, &e));
        QCOMPARE(e.nDeviceId, -1); // untouched

        QVERIFY(
            MakeIndexEntry(1, 0, false, 4, 0, 0, QStringLiteral("/r"), int64_t(5) << 40, std::string(), &e));
        QCOMPARE(e.nFileSize, INT32_MAX); // clamped, not wrapped
    }
};

// Builds main on a QCoreApplication, with no GUI, and runs every private slot as a test.
QTEST_GUILESS_MAIN(TstLiveRules)
#include "tst_live_rules.moc"
