// Tool functions (paths, texts, disk space, direction-pad geometry) and the result texts and code
// maps the pages show for logic messages.
#include <QtTest>
#include <cstring>

#include "CInitLanguage.h"
#include "ResultTexts.h"
#include "ScratchTree.h"
#include "SmallVolume.h"
#include "UtilityFunctions.h"

namespace {
// Every byte is zeroed first, so fields the rows do not set, such as param[0] and param[7], read
// as 0; only id, result and param[1] are filled in.
Inner_Msg_t Msg(int id, int result, int param1)
{
    Inner_Msg_t m;
    std::memset(&m, 0, sizeof m);
    m.id = id;
    m.result = result;
    m.param[1] = param1;
    return m;
}
} // namespace

class TstUtility : public QObject {
    Q_OBJECT
private slots:
    // On success (0) the text splits at its first colon; on failure (-1) neither output is
    // written, which the seeded "L" and "R" expose.
    void splitAtColon_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rc");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::newRow("host:port") << "host:80" << 0 << "host"
                                   << "80";
        QTest::newRow("empty right") << "host:" << 0 << "host"
                                     << "";
        QTest::newRow("two colons") << "5:1:2" << 0 << "5"
                                    << "1:2";
        // A colon at the very start fails even though a right part follows it.
        QTest::newRow("colon first") << ":80" << -1 << "L"
                                     << "R";
        QTest::newRow("no colon") << "host" << -1 << "L"
                                  << "R";
        QTest::newRow("empty") << "" << -1 << "L"
                               << "R";
    }
    void splitAtColon()
    {
        QFETCH(QString, text);
        QFETCH(int, rc);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QString l = "L", r = "R";
        QCOMPARE(SplitAtColon(text, &l, &r), rc);
        QCOMPARE(l, left);
        QCOMPARE(r, right);
    }

    void pathsAndTexts()
    {
        QString folder, file;
        // The folder part keeps its trailing slash; a bare file name gives an empty folder.
        SplitPath("a/b/c.avi", &folder, &file);
        QCOMPARE(folder, QString("a/b/"));
        QCOMPARE(file, QString("c.avi"));
        SplitPath("c.avi", &folder, &file);
        QVERIFY(folder.isEmpty());
        QCOMPARE(file, QString("c.avi"));

        // The drive letter comes back lowercased without its colon; a path with no letter gives an
        // empty name.
        QCOMPARE(GetDriveName("D:/rec"), QString("d"));
        QVERIFY(GetDriveName("/rec").isEmpty());

        int w = -1, h = -1;
        ParseSizeText("704 * 576", &w, &h);
        QCOMPARE(w, 704);
        QCOMPARE(h, 576);
        w = h = -1;
        // Nothing before the "*" leaves both outputs at -1, yet a non-numeric left side such as
        // "abc" gives 0 while the right side is still read as 9.
        ParseSizeText("*576", &w, &h);
        QCOMPARE(w, -1);
        QCOMPARE(h, -1);
        ParseSizeText("abc*9", &w, &h);
        QCOMPARE(w, 0);
        QCOMPARE(h, 9);

        char buf[6];
        // Filling with 'x' makes the comparisons below depend on the NUL the copy writes, not on
        // leftover zeros.
        std::memset(buf, 'x', sizeof buf);
        QCOMPARE(CopyToCharBuffer("abc", buf, sizeof buf), 3);
        QCOMPARE(QByteArray(buf), QByteArray("abc"));
        // At most size-1 bytes are copied and their count returned: 8 characters into 6 bytes give
        // 5 and "abcde"; a size of 0 copies nothing and returns 0.
        QCOMPARE(CopyToCharBuffer("abcdefgh", buf, sizeof buf), 5);
        QCOMPARE(QByteArray(buf), QByteArray("abcde"));
        QCOMPARE(CopyToCharBuffer("abc", buf, 0), 0);
    }

    void relativePath()
    {
        ScratchTree tree;
        // Inside the scratch tree's root, the part below the root is kept behind "../"; a path
        // outside it also gets "../" before its components, its leading slash dropped.
        const QString parent = QDir(tree.Root()).absolutePath();
        QCOMPARE(ToRelativePath(parent + "/Organization/maps/a.png"), QString("../Organization/maps/a.png"));
        QCOMPARE(ToRelativePath("/elsewhere/a.png"), QString("../elsewhere/a.png"));
    }

    void diskSpace()
    {
        uint32_t total = 0, freeMiB = 0;
        QVERIFY(GetDiskSpace(&total, "/tmp", 0));
        QVERIFY(GetDiskSpace(&freeMiB, "/tmp/not/yet/made", 1)); // nearest existing folder
        QVERIFY(freeMiB > 0);
        uint32_t other = 7;
        QVERIFY(GetDiskSpace(&other, "/tmp", 5));
        QCOMPARE(other, 0u); // unknown unit
        // An empty path fails outright, whereas an unknown unit still succeeds.
        QVERIFY(!GetDiskSpace(&other, "", 1));

        // CheckDiskSpace gives 0 when the need fits, -2 when it exceeds the free space (freeMiB
        // plus 100000 surely does) and -1 for an empty path.
        QCOMPARE(CheckDiskSpace("/tmp", 0), 0);
        QCOMPARE(CheckDiskSpace("/tmp", freeMiB + 100000), -2);
        QCOMPARE(CheckDiskSpace("", 0), -1);
    }

    // The free space that Storage/MiniLimitSpace is held against is what a user's writes can use: on a
    // volume that keeps blocks for root (ext4 keeps 5 % by default) the root reserve is not free space.
    void freeSpaceLeavesOutTheRootReserve_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::newRow("scratch folder") << "scratch";
        QTest::newRow("ext4 with half its blocks reserved") << "ext4";
    }
    // GetDiskSpace in unit 1 is set against QStorageInfo's bytesAvailable, which is what the
    // calling user may write, shifted right by 20 to get MiB; on the 64 MiB ext4 volume with half
    // its blocks reserved, counting the reserve would be off by about 32 MiB, far past the 1 MiB
    // slack.
    void freeSpaceLeavesOutTheRootReserve()
    {
        QFETCH(QString, volume);
        QTemporaryDir scratch;
        std::unique_ptr<SmallVolume> ext4;
        QString path = scratch.path();
        // Other writers share the scratch folder's volume: its free space may move between two reads.
        qint64 slackMiB = 64;
        if (volume == "ext4") {
            QString why;
            ext4 = SmallVolume::MakeExt4(64, 50, &why);
            // When MakeExt4 returns null, the row is skipped with the reason it gave instead of
            // failing.
            if (!ext4)
                QSKIP(qPrintable("no loop-mounted ext4 here: " + why));
            path = ext4->Path();
            slackMiB = 1;
        }
        uint32_t freeMiB = 0;
        QVERIFY(GetDiskSpace(&freeMiB, path.toUtf8().constData(), 1));
        const qint64 usable = QStorageInfo(path).bytesAvailable() >> 20;
        QVERIFY2(qAbs(qint64(freeMiB) - usable) <= slackMiB,
                 qPrintable(QString("free %1 MiB, a user can write %2 MiB").arg(freeMiB).arg(usable)));
    }

    // Eight points on a circle of radius 30 around (0,0), with y growing downwards, run clockwise
    // from the upper left: upper-left, top, upper-right, right, and so on round to left.
    void circle()
    {
        QPoint p[8];
        GetCirclePoints(30, p);
        const QPoint expected[8] = {{-20, -22}, {0, -30}, {20, -22}, {30, 0},
                                    {20, 22},   {0, 30},  {-20, 22}, {-30, 0}};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(p[i], expected[i]);
        QPoint s[4];
        // Sector corners are circle points moved by the radius, so the centre is (30,30): the up
        // sector's s[1] is p[0] + (30,30) = (10,8) and its s[3] is p[2] + (30,30) = (50,8).
        GetUpSector(30, s, p);
        QCOMPARE(s[0], QPoint(30, 30));
        QCOMPARE(s[1], QPoint(10, 8));
        QCOMPARE(s[3], QPoint(50, 8));
        // The left sector runs from p[6] through p[7] to p[0]: (-20,22)+(30,30) = (10,52),
        // (-30,0)+(30,30) = (0,30) and (-20,-22)+(30,30) = (10,8).
        GetLeftSector(30, s, p);
        QCOMPARE(s[1], QPoint(10, 52));
        QCOMPARE(s[2], QPoint(0, 30));
        QCOMPARE(s[3], QPoint(10, 8));
    }

    // With no language loaded, the lookup returns the key itself, so the rows expect
    // "toolFuction." keys; the rows vary result for ids 16 and 403 and param[1] for ids 3 and 6,
    // and id 404 gives an empty text.
    void resultTexts_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("param1");
        QTest::addColumn<QString>("text");
        // A snapshot result of 0 has no text of its own and falls to the unknown error.
        QTest::newRow("snapshot ok is unknown") << 16 << 0 << 0 << "toolFuction.Capture error:Unknown error!";
        QTest::newRow("snapshot disk full") << 16 << -2 << 0 << "toolFuction.Capture error:Disk full!";
        QTest::newRow("playback open -3") << 403 << -3 << 0 << "toolFuction.Unknown error!";
        QTest::newRow("playback open -9") << 403 << -9 << 0 << "toolFuction.Open file failed!";
        QTest::newRow("playback event") << 9 << 0 << 0 << "toolFuction.Playback or download error!";
        QTest::newRow("live open ok") << 3 << 0 << 0 << "toolFuction.Success!";
        QTest::newRow("live open -14") << 3 << 0 << -14 << "toolFuction.Camera Is Opened";
        QTest::newRow("live open other") << 3 << 0 << -2 << "toolFuction.Unknown error!";
        QTest::newRow("rtsp") << 6 << 0 << -1 << "toolFuction.Rtsp error!";
        QTest::newRow("rtsp other") << 6 << 0 << -2 << "toolFuction.Unknown error!";
        QTest::newRow("other id") << 404 << -3 << -1 << "";
    }
    void resultTexts()
    {
        QFETCH(int, id);
        QFETCH(int, result);
        QFETCH(int, param1);
        QFETCH(QString, text);
        QCOMPARE(GetResultText(Msg(id, result, param1)), text);
    }

    // A failed playback or download (notification 9, event 7) says why: a lost device link is the
    // device's offline text, not the bare playback error.
    void playbackFailureTexts_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("stalled") << 0 << "toolFuction.Playback or download error!";
        QTest::newRow("link lost") << -1 << "toolFuction.The device is not online!";
        QTest::newRow("other negative") << -7 << "toolFuction.Playback or download error!";
    }
    // Notification 9 with event 7 in param[0] takes its reason from param[7]: -1 gives the offline
    // text, while 0 and other negatives give the generic playback error.
    void playbackFailureTexts()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        Inner_Msg_t m = Msg(9, 0, 0);
        m.param[0] = 7;
        m.param[7] = value;
        QCOMPARE(GetResultText(m), text);
    }

    // A download start the playback module refused (the answer to 403): a device that is not online,
    // by its code or because its link is down when the refusal arrives, and a busy channel fail the
    // download with their reason; every other refusal is a start not made ("Waiting", status 0).
    void downloadRefusals_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("linkUp");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        const QString offline = QStringLiteral("toolFuction.The device is not online!");
        const QString waiting = QStringLiteral("Playback.Waiting");
        QTest::newRow("not online") << -3 << true << 4 << offline;
        QTest::newRow("not online, link down") << -3 << false << 4 << offline;
        // Code -1 depends on the link, giving offline when it is down and waiting when it is up;
        // -3 and -10 fail whatever the link, and -7 and -9 wait even with the link down.
        QTest::newRow("failed start, link down") << -1 << false << 4 << offline;
        QTest::newRow("failed start, link up") << -1 << true << 0 << waiting;
        QTest::newRow("channel busy") << -10 << true << 4 << "toolFuction.The channel is opened!";
        QTest::newRow("channel busy, link down") << -10 << false << 4 << "toolFuction.The channel is opened!";
        QTest::newRow("device unknown") << -7 << false << 0 << waiting;
        QTest::newRow("another code") << -9 << true << 0 << waiting;
    }
    void downloadRefusals()
    {
        QFETCH(int, result);
        QFETCH(bool, linkUp);
        QFETCH(int, status);
        QFETCH(QString, text);
        const DownloadRefusal refusal = GetDownloadRefusal(Msg(403, result, 0), linkUp);
        QCOMPARE(refusal.status, status);
        QCOMPARE(refusal.text, text);
    }

    void codeMaps()
    {
        QCOMPARE(GetPlaybackOpenResultText(Msg(9, -9, 0)), QString("toolFuction.Unknown error!"));
        int code = 99;
        // -11201 is not among the codes below, so it maps to -1; as param[1] of an id-3 message,
        // -1 is not -14 and reads as unknown.
        MapOpenErrorCode(-11201, &code);
        QCOMPARE(code, -1);
        QCOMPARE(GetOpenChannelResultText(Msg(3, 0, code)), QString("toolFuction.Unknown error!"));
        // The two tables pair by position: -11200 becomes -11, -10005 becomes -5, -10009 becomes
        // -1, and 0 stays 0.
        const int sdk[] = {0, -11200, -11202, -11204, -10005, -10009};
        const int program[] = {0, -11, -12, -13, -5, -1};
        for (int i = 0; i < 6; ++i) {
            MapOpenErrorCode(sdk[i], &code);
            QCOMPARE(code, program[i]);
        }
        MapStreamStatus(6, &code);
        QCOMPARE(code, -1);
        MapStreamStatus(7, &code);
        QCOMPARE(code, -2);

        QString command = "unchanged";
        // An unmapped number (10) leaves the text untouched; mapped numbers give "qprocess::" plus
        // a word and a line feed.
        GetBackupCommandText(10, &command);
        QCOMPARE(command, QString("unchanged"));
        GetBackupCommandText(9, &command); // a reply only: no usable recording folder
        QCOMPARE(command, QString("qprocess::nofolder\n"));
        GetBackupCommandText(8, &command); // a reply only: the weekly plan holds no period
        QCOMPARE(command, QString("qprocess::noweek\n"));
        GetBackupCommandText(7, &command); // a reply only: the plan records no channel
        QCOMPARE(command, QString("qprocess::nochannel\n"));
        GetBackupCommandText(6, &command); // a reply only: recording stopped for lack of space
        QCOMPARE(command, QString("qprocess::diskfull\n"));
        GetBackupCommandText(2, &command);
        QCOMPARE(command, QString("qprocess::resum\n"));
        int number = -1;
        // Parsing needs the trailing line feed, so without it the number stays -1; the words map
        // back to the numbers GetBackupCommandText uses, diskfull to 6.
        ParseBackupCommandText("qprocess::start", &number); // without the line feed
        QCOMPARE(number, -1);
        ParseBackupCommandText("qprocess::status\n", &number);
        QCOMPARE(number, 5);
        ParseBackupCommandText("qprocess::diskfull\n", &number);
        QCOMPARE(number, 6);

        int type = -5;
        // Kind 2 with false leaves the type as it was, just as AlarmTypeToKind leaves an unknown
        // type (99) unchanged; kind 3 with the flag set gives 16.
        AlarmKindToType(2, &type, false);
        QCOMPARE(type, -5);
        AlarmKindToType(1, &type, false);
        QCOMPARE(type, 2);
        AlarmKindToType(3, &type, true);
        QCOMPARE(type, 16);
        int kind = -5;
        AlarmTypeToKind(99, &kind);
        QCOMPARE(kind, -5);
        AlarmTypeToKind(12, &kind);
        QCOMPARE(kind, 1);
        AlarmTypeToKind(17, &kind);
        QCOMPARE(kind, 2);
    }

    // Writes a language file whose [Info] name matches the Language value in Config.ini, so that
    // selecting the language loads the French texts.
    void resultTextsAreTranslated()
    {
        ScratchTree tree;
        tree.Write("Language/Fr.ini",
                   "[Info]\nLanguage=FRANCAIS\n[String]\ntoolFuction.Unknown error!=Erreur inconnue\n");
        tree.Write("Organization/Config.ini", "[System]\nLanguage=FRANCAIS\n");
        CInitLanguage::GetInstance()->Init(tree.Bin());
        QVERIFY(CInitLanguage::GetInstance()->SelectLanguage(tree.Path("Organization/Config.ini")));
        // The -3 key has a French text; the -9 key is not in the file, so the key comes back
        // unchanged.
        QCOMPARE(GetResultText(Msg(403, -3, 0)), QString("Erreur inconnue"));
        QCOMPARE(GetResultText(Msg(403, -9, 0)), QString("toolFuction.Open file failed!"));
        // Releasing the singleton keeps the French texts out of anything that runs after this in
        // the same process.
        CInitLanguage::Release();
    }
};

// QTest runs the slots in declaration order, so the rows expecting bare keys run before the French
// language is loaded.
QTEST_MAIN(TstUtility)
#include "tst_utility.moc"
