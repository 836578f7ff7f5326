// The playback page's rules as tables: panes of a play by time, split buttons, when file progress
// shows, the window an action targets, the tool-bar view, the names of snapshots, recordings and
// downloads (device names made safe), local files for the desktop, and the pane menu's entries.
#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include "PlaybackPageRules.h"
#include "RecordFileName.h"

using namespace PlaybackPageRules;

namespace {
// Runs the playback page's pure rules through tables of inputs and expected outputs, one free
// function of PlaybackPageRules or RecordFileName per test, compared with QCOMPARE. Facts fills a
// FileNameFacts with the fixed time kTime, so every expected snapshot or recording name ends in
// the same stamp. After comparing, the file-name test also checks that each non-empty name has no
// slash and resolves inside its own folder. The tests share no state; each builds its inputs anew.
const QDateTime kTime(QDate(2024, 3, 1), QTime(8, 30, 15));

// Copies each row's columns into FileNameFacts and stamps it with kTime, so the time never has to
// be a column of the table.
FileNameFacts Facts(int kind, int state, int window, const QString& device, int channel, bool byFile,
                    int family, int format)
{
    FileNameFacts f;
    f.kind = kind;
    f.state = state;
    f.window = window;
    f.device = device;
    f.channel = channel;
    f.byFile = byFile;
    f.family = family;
    f.format = format;
    f.time = kTime;
    return f;
}
} // namespace

class TstPlaybackPageRules : public QObject {
    Q_OBJECT

private slots:
    // The pane count rounds the channel count up to the next of 4, 6, 8 or 9. For example, three
    // channels get 4 panes and seven get 8. One channel with several false gives 1, and zero
    // channels give 0.
    void panesOfATimePlay_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("several");
        QTest::addColumn<int>("panes");
        QTest::newRow("one channel") << 1 << false << 1;
        QTest::newRow("two") << 2 << true << 4;
        QTest::newRow("three") << 3 << true << 4;
        QTest::newRow("four") << 4 << true << 4;
        QTest::newRow("five") << 5 << true << 6;
        QTest::newRow("six") << 6 << true << 6;
        QTest::newRow("seven") << 7 << true << 8;
        QTest::newRow("eight") << 8 << true << 8;
        QTest::newRow("nine") << 9 << true << 9;
        QTest::newRow("none") << 0 << true << 0;
    }
    void panesOfATimePlay()
    {
        QFETCH(int, channels);
        QFETCH(bool, several);
        QFETCH(int, panes);
        QCOMPARE(TimePlaySplit(channels, several), panes);
    }

    void splitButtons()
    {
        // Each split button maps to its pane count. Buttons that do not split, fast and download
        // here, map to 0.
        const std::pair<Btn_type_EX, int> table[] = {{BTN_SPLIT_1, 1}, {BTN_SPLIT_4, 4}, {BTN_SPLIT_6, 6},
                                                     {BTN_SPLIT_8, 8}, {BTN_SPLIT_9, 9}, {BTN_FAST, 0},
                                                     {BTN_DOWNLOAD, 0}};
        for (const auto& [button, panes] : table)
            QCOMPARE(SplitOfButton(button), panes);
    }

    void fileProgressShowsOnTheActiveWindowOutsideASeek_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<int>("stamp");
        QTest::addColumn<bool>("shows");
        // With now at 1'700'000'000, an answer stamped 2 s back hides the progress and one stamped
        // 3 s back shows it, so the last answer must be at least 3 s old. A stamp of 0 lies far
        // enough back to show. The active window and no pending seek are needed as well.
        const int now = 1'700'000'000;
        QTest::newRow("active, no seek") << true << false << 0 << true;
        QTest::newRow("not the active window") << false << false << 0 << false;
        QTest::newRow("seek pending") << true << true << 0 << false;
        QTest::newRow("answered 2 s ago") << true << false << now - 2 << false;
        QTest::newRow("answered 3 s ago") << true << false << now - 3 << true;
    }
    void fileProgressShowsOnTheActiveWindowOutsideASeek()
    {
        QFETCH(bool, active);
        QFETCH(bool, pending);
        QFETCH(int, stamp);
        QFETCH(bool, shows);
        QCOMPARE(ShowsFileProgress(active, pending, stamp, 1'700'000'000), shows);
    }

    void actionsOfALinkedPairGoToTheWindowWithTheStream()
    {
        // With -1 as the second argument the action stays on window 2. A second argument of 5
        // takes the action there, unless the third argument is true, which keeps it on 2.
        QCOMPARE(ActionTarget(2, -1, false), 2);
        QCOMPARE(ActionTarget(2, 5, false), 5);
        QCOMPARE(ActionTarget(2, 5, true), 2);
    }

    void toolBarView_data()
    {
        QTest::addColumn<bool>("record");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("byTime");
        QTest::addColumn<bool>("deviceMode");
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("local");
        // View 1 goes with no record, a remote play by time and an idle Device tab. View 0 goes
        // with play by file, a local file (state 3) and an idle Local tab. Only the idle Local tab
        // marks the source as local.
        QTest::newRow("no record") << false << 0 << false << true << 1 << false;
        QTest::newRow("remote by time") << true << 2 << true << true << 1 << false;
        QTest::newRow("remote by file") << true << 2 << false << true << 0 << false;
        QTest::newRow("local file") << true << 3 << false << true << 0 << false;
        QTest::newRow("idle, Device tab") << true << 0 << false << true << 1 << false;
        QTest::newRow("idle, Local tab") << true << 0 << false << false << 0 << true;
    }
    void toolBarView()
    {
        QFETCH(bool, record);
        QFETCH(int, state);
        QFETCH(bool, byTime);
        QFETCH(bool, deviceMode);
        QFETCH(int, view);
        QFETCH(bool, local);
        const ViewChoice v = ChooseView(record, state, byTime, deviceMode);
        QCOMPARE(v.view, view);
        QCOMPARE(v.localSource, local);
    }

    void fileNames_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("byFile");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        // kTime formatted as yyyyMMdd_hhmmss, the stamp every expected name ends with.
        const QString t = QStringLiteral("20240301_083015");
        // Snapshot names put the channel plus one before the window (channel 1, window 0 gives
        // _2_0). Format 0 gives .jpg and 1 gives .bmp. A local file (state 3) uses WndNo_ and the
        // window instead of the device.
        QTest::newRow("snapshot, remote, JPEG")
            << 1 << 2 << 0 << "Gate" << 1 << false << 0 << 0 << "Gate_2_0CapTime_" + t + ".jpg";
        QTest::newRow("snapshot, remote, BMP")
            << 1 << 2 << 8 << "Gate" << 0 << false << 0 << 1 << "Gate_1_8CapTime_" + t + ".bmp";
        QTest::newRow("snapshot, local file")
            << 1 << 3 << 3 << "" << 0 << false << 0 << 0 << "WndNo_3CapTime_" + t + ".jpg";
        // Recording names start with Net_ for remote plays and Local_ for local files. A play by
        // file adds the family first (5_ for family 5). Format 0 gives .h264, 1 gives .avi and 2
        // gives .mp4.
        QTest::newRow("recording, time play, raw")
            << 2 << 2 << 2 << "Gate" << 0 << false << 0 << 0 << "Net_Gate_1_2_StartTime_" + t + ".h264";
        QTest::newRow("recording, file play, AVI")
            << 2 << 2 << 0 << "Gate" << 3 << true << 5 << 1 << "5_Net_Gate_4_0_StartTime_" + t + ".avi";
        QTest::newRow("recording, local file by file, MP4")
            << 2 << 3 << 4 << "" << 0 << true << 0 << 2 << "0_Local_WndNo_4_StartTime_" + t + ".mp4";
        QTest::newRow("recording, local file without request")
            << 2 << 3 << 4 << "" << 0 << false << 0 << 2 << "Local_WndNo_4_StartTime_" + t + ".mp4";
        // Device names are made safe character by character: slashes, backslashes, colons and
        // control characters become underscores, and a dot that follows a dot does too. So ../
        // becomes .__ and C:\cams becomes C__cams.
        QTest::newRow("device name with folders") << 1 << 2 << 0 << "../../etc/cron.d" << 0 << false << 0 << 0
                                                  << ".__.__etc_cron.d_1_0CapTime_" + t + ".jpg";
        QTest::newRow("device name with a drive and back slash")
            << 2 << 2 << 1 << "C:\\cams" << 0 << false << 0 << 0
            << "Net_C__cams_1_1_StartTime_" + t + ".h264";
        QTest::newRow("device name of control characters only")
            << 1 << 2 << 0 << QString(QChar(7)) << 0 << false << 0 << 0 << "__1_0CapTime_" + t + ".jpg";
        // A remote window without a device name, and any kind other than 1 or 2, give an empty
        // name.
        QTest::newRow("remote window without a device name")
            << 1 << 2 << 0 << "" << 0 << false << 0 << 0 << "";
        QTest::newRow("another kind") << 3 << 2 << 0 << "Gate" << 0 << false << 0 << 0 << "";
    }
    void fileNames()
    {
        QFETCH(int, kind);
        QFETCH(int, state);
        QFETCH(int, window);
        QFETCH(QString, device);
        QFETCH(int, channel);
        QFETCH(bool, byFile);
        QFETCH(int, family);
        QFETCH(int, format);
        QFETCH(QString, name);
        const QString made =
            PlaybackFileName(Facts(kind, state, window, device, channel, byFile, family, format));
        QCOMPARE(made, name);
        // Empty names, the refused rows, skip the folder checks below.
        if (!made.isEmpty()) {
            // The name stays one file in its folder.
            QVERIFY(!made.contains(QLatin1Char('/')));
            QCOMPARE(QFileInfo(QDir(QStringLiteral("/pics")).filePath(made)).absolutePath(),
                     QStringLiteral("/pics"));
        }
    }

    void longDeviceNamesAreBounded()
    {
        // A 300-character device name is cut to kMaxRecordNameBytes characters. This keeps the
        // whole name, with its family prefix, channel, window and stamp, under 255 UTF-8 bytes,
        // the usual bound for one file name.
        const QString made = PlaybackFileName(Facts(2, 2, 0, QString(300, QLatin1Char('x')), 0, true, 2, 1));
        QVERIFY(made.toUtf8().size() < 255);
        QVERIFY(made.startsWith(QStringLiteral("2_Net_") + QString(kMaxRecordNameBytes, QLatin1Char('x')) +
                                "_1_0_"));
    }

    void downloadNames_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<QString>("name");
        // RecordFileName gives the family as two digits, then the safe device name, the channel
        // plus one, the start stamp and the given extension. The "folders" row shows the same
        // cleaning as the page names.
        QTest::newRow("plain") << QByteArray("Gate") << "02_Gate_1_20160307_080500.avi";
        QTest::newRow("folders") << QByteArray("a/../b") << "02_a_.__b_1_20160307_080500.avi";
    }
    void downloadNames()
    {
        QFETCH(QByteArray, device);
        QFETCH(QString, name);
        const QDateTime start(QDate(2016, 3, 7), QTime(8, 5, 0));
        // The device comes in as raw bytes with an explicit length rather than as a QString.
        QCOMPARE(
            RecordFileName(2, device.constData(), size_t(device.size()), 0, start, QStringLiteral(".avi")),
            name);
    }

    void chosenPathsFitTheNameField()
    {
        // The bound counts UTF-8 bytes, not characters: 255 ASCII letters fit and 256 do not. An
        // empty path does not fit either.
        QVERIFY(FitsFileNameField(QStringLiteral("/r/a.avi")));
        QVERIFY(FitsFileNameField(QString(255, QLatin1Char('a'))));
        QVERIFY(!FitsFileNameField(QString(256, QLatin1Char('a'))));
        // 128 two-byte characters are 256 bytes.
        QVERIFY(!FitsFileNameField(QString(128, QChar(0x00e9))));
        QVERIFY(!FitsFileNameField(QString()));
    }

    void paneMenu()
    {
        // Flattens the entries to ids and writes -1 for the scale submenu, whose id is not
        // compared.
        const auto ids = [](const std::vector<MenuEntry>& entries) {
            QList<int> out;
            for (const MenuEntry& e : entries)
                out << (e.kind == MenuEntry::kScaleMenu ? -1 : e.id);
            return out;
        };
        // The scale submenu is in every case shown, followed by full screen, or by quit full
        // screen when the last argument is true.
        QCOMPARE(ids(PaneMenuEntries(false, 0, -1, false)), (QList<int>{-1, kMenuFullScreen}));
        QCOMPARE(ids(PaneMenuEntries(true, 4, -1, false)), (QList<int>{-1, kMenuFullScreen}));
        QCOMPARE(ids(PaneMenuEntries(true, 9, 2, true)), (QList<int>{-1, kMenuQuitFullScreen}));
        // In these cases the region-enlarge entry leads only with the first argument true and the
        // second 0. It is checkable, checked with a third argument of 2 and unchecked with 0.
        const std::vector<MenuEntry> zoom = PaneMenuEntries(true, 0, 2, false);
        QCOMPARE(ids(zoom), (QList<int>{kMenuRegionEnlarge, -1, kMenuFullScreen}));
        QVERIFY(zoom.front().checkable && zoom.front().checked);
        QVERIFY(!PaneMenuEntries(true, 0, 0, false).front().checked);
    }
};

// The APPLESS form makes no QApplication; these rules need no widgets.
QTEST_APPLESS_MAIN(TstPlaybackPageRules)
#include "tst_playback_page_rules.moc"
