// The main window's life-cycle rules without a window: the time-sync check, the recording table
// walk, the bounded recording stop, the login log message and the page kind of a tab title.
#include <QTest>

#include "CInitLanguage.h"
#include "FrameRules.h"
#include "Inner_Msg_ID.h"
#include "PageTabRules.h"

using namespace FrameRules;

// Each private slot is one Qt Test case; a slot ending in _data fills the rows for the slot of the
// same name, whose QFETCH calls read the columns by name and type, and the test runs once per row.
class TstFrameRules : public QObject {
    Q_OBJECT

private slots:
    void timeSyncDue_data()
    {
        QTest::addColumn<bool>("isCheck");
        QTest::addColumn<int>("checkDate");
        QTest::addColumn<QString>("checkTime");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");
        // 2026-12-08 is a Tuesday (day 2).
        const QDateTime tuesday(QDate(2026, 12, 8), QTime(3, 30, 42));
        // A checkDate of 0 matches any weekday, and the seconds are ignored: 03:30:42 still counts
        // as the minute "03:30".
        QTest::newRow("every day, that minute") << true << 0 << "03:30" << tuesday << true;
        QTest::newRow("setting off") << false << 0 << "03:30" << tuesday << false;
        QTest::newRow("that weekday") << true << 2 << "03:30" << tuesday << true;
        QTest::newRow("another weekday") << true << 3 << "03:30" << tuesday << false;
        // Five days after the Tuesday is a Sunday, which must be given as 7, not 0.
        QTest::newRow("Sunday is 7") << true << 7 << "03:30" << tuesday.addDays(5) << true;
        // At 03:31:42 the minute has passed, so the check is no longer due.
        QTest::newRow("next minute") << true << 0 << "03:30" << tuesday.addSecs(60) << false;
        QTest::newRow("hour differs") << true << 0 << "15:30" << tuesday << false;
        QTest::newRow("empty setting") << true << 0 << "" << tuesday << false;
    }
    void timeSyncDue()
    {
        QFETCH(bool, isCheck);
        QFETCH(int, checkDate);
        QFETCH(QString, checkTime);
        QFETCH(QDateTime, now);
        QFETCH(bool, due);
        QCOMPARE(TimeSyncDue(isCheck, checkDate, checkTime, now), due);
    }

    void recordingTableWalk()
    {
        // Keys take the form "device:channel". Only "12:0" and "7:15" survive, in table order:
        // "12:1" has the value 0, "bad" has no colon, ":3" and "5:" each lack a part, "x:1" is not
        // a number and "9:2:1" has three parts.
        const std::vector<std::pair<std::string, uint8_t>> table = {
            {"12:0", 1}, {"12:1", 0}, {"7:15", 1}, {"bad", 1}, {":3", 1}, {"5:", 1}, {"x:1", 1}, {"9:2:1", 1},
        };
        const std::vector<RecordingChannel> channels = ChannelsRecording(table);
        QCOMPARE(channels.size(), size_t(2));
        QCOMPARE(channels[0].devId, 12);
        QCOMPARE(channels[0].channel, 0);
        QCOMPARE(channels[1].devId, 7);
        QCOMPARE(channels[1].channel, 15);
    }

    // Each pass posts one stop per recording channel and waits once; the loop ends at the first walk
    // that finds nothing, or gives up after the bound while channels still record.
    void recordingStop_data()
    {
        QTest::addColumn<int>("clearedAfterPass"); // -1: never
        QTest::addColumn<int>("passes");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<int>("posts");
        QTest::addColumn<int>("waits");
        QTest::newRow("nothing records") << 0 << 0 << true << 0 << 0;
        QTest::newRow("stopped after two passes") << 2 << 2 << true << 4 << 2;
        QTest::newRow("never stops: gives up")
            << -1 << kRecordStopMaxPasses << false << 2 * kRecordStopMaxPasses << kRecordStopMaxPasses;
    }
    void recordingStop()
    {
        QFETCH(int, clearedAfterPass);
        QFETCH(int, passes);
        QFETCH(bool, stopped);
        QFETCH(int, posts);
        QFETCH(int, waits);
        int waited = 0;
        std::vector<std::pair<int, int>> posted;
        // The lambdas walk, post and wait. The walk comes back empty once waited reaches
        // clearedAfterPass. For 2: two passes each post 2 stops and wait once, and the third walk
        // is empty, so passes 2, posts 4, waits 2. For 0: the first walk is empty, so nothing is
        // posted.
        const RecordStopResult result = StopRecordings(
            [&] {
                if (clearedAfterPass >= 0 && waited >= clearedAfterPass)
                    return std::vector<RecordingChannel>();
                return std::vector<RecordingChannel>{{3, 1}, {4, 0}};
            },
            [&](const RecordingChannel& c) { posted.emplace_back(c.devId, c.channel); },
            [&](int ms) {
                QCOMPARE(ms, kRecordStopPassMs);
                ++waited;
            });
        QCOMPARE(result.passes, passes);
        QCOMPARE(result.stopped, stopped);
        QCOMPARE(int(posted.size()), posts);
        QCOMPARE(waited, waits);
        // Stops are posted in the order the walk returns the channels.
        if (!posted.empty()) {
            QCOMPARE(posted[0], std::make_pair(3, 1));
            QCOMPARE(posted[1], std::make_pair(4, 0));
        }
    }

    void loginLogMessage()
    {
        const Inner_Msg_t msg = OperationLogMessage(LoginLogText(QStringLiteral("admin")), 1765500000);
        QCOMPARE(msg.id, int(MSG_GUI_LOG));
        QCOMPARE(msg.kind, int(MSG_KIND_NOTIFY));
        // Slot 1 carries the record type, 10 for a login; slot 7 carries the given time unchanged.
        QCOMPARE(msg.param[1], intptr_t(10));
        QCOMPARE(msg.param[7], intptr_t(1765500000));
        QCOMPARE(QString::fromUtf8(msg.text1), QStringLiteral("[admin]") + Translate("Main.Login System"));
    }

    // A user name of many three-byte characters: the text is cut below the field's size at a
    // character boundary, never in the middle of one.
    void longLogTextCutAtCharacter()
    {
        // 200 characters of three UTF-8 bytes each make 600 bytes, well over the field.
        const QString user(200, QChar(0x4E2D));
        const Inner_Msg_t msg = OperationLogMessage(LoginLogText(user), 1);
        // strnlen stops at the field's end even when no terminating zero was stored.
        const QByteArray stored(msg.text1, int(strnlen(msg.text1, sizeof msg.text1)));
        QVERIFY(stored.size() <= 255);
        // With the one-byte "[" in front, the longest cut of whole characters is 1 + 84 × 3 = 253
        // bytes, since 85 characters would need 256.
        QVERIFY(stored.size() > 250);
        // The round trip keeps the bytes only if no character was split.
        QCOMPARE(QString::fromUtf8(stored).toUtf8(), stored); // valid UTF-8 throughout
        QVERIFY(QString::fromUtf8(stored).startsWith(QStringLiteral("[") + QString(10, QChar(0x4E2D))));
    }

    void tabTypesFromTitles()
    {
        for (int type : {0, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15})
            QCOMPARE(TabTypeOfTitle(PageTabRules::Title(type)), type);
        // A type-2 title carries a number, and only 1 to 4 map back to type 2.
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(TabTypeOfTitle(PageTabRules::Title(2, n)), 2);
        QCOMPARE(TabTypeOfTitle(PageTabRules::Title(2, 5)), -1);
        QCOMPARE(TabTypeOfTitle(PageTabRules::Title(2)), -1); // a live view without its number
        QCOMPARE(TabTypeOfTitle(QStringLiteral("no such page")), -1);
    }
};

// QTEST_GUILESS_MAIN runs the cases under a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(TstFrameRules)
#include "tst_framerules.moc"
