// Saved views without widgets: what a view records of a live page, which entries of a stored view
// are reopened (rights, damaged numbers, window range), and how the restore prepares the page's
// window records for the reconnect timer.
#include <QtTest>

#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "ChannelRights.h"
#include "Inner_Msg_ID.h"
#include "UserRights.h"
#include "ViewCapture.h"
#include "ViewRestore.h"
#include "ViewsFakes.h"

namespace {

// Tests, without widgets, how a live page becomes a saved view and how a saved view is reopened.
// CaptureLivePage turns a page's CPlayWndInfo records into a VIEW_INFO; WindowsToReopen checks
// each stored entry's numbers and asks a rights predicate, giving ViewWindowToOpen items;
// PrepareViewWindows writes those into the target page's records and reports to the ViewFrame
// fake; RestoreViewWindows chains both and adds a tip for refused channels. Entry builds a stored
// entry that defaults to the main stream, a playing status and open option 0, and Open marks a
// live record as playing. CAppContext is a shared singleton, so cleanup destroys it after every
// test so that records and rights maps do not carry over.
VIEW_WND_INFO Entry(const char* wnd, const char* dev, const char* channel, const char* stream = "1",
                    const char* status = "1", const char* option = "0")
{
    VIEW_WND_INFO w;
    w.WndNo = QString::fromLatin1(wnd);
    w.RealPlayType = QString::fromLatin1(stream);
    w.DevID = QString::fromLatin1(dev);
    w.ChannelNo = QString::fromLatin1(channel);
    w.PlayStatus = QString::fromLatin1(status);
    w.ShowType = QStringLiteral("0");
    w.NerverFocus = QString::fromLatin1(option);
    return w;
}

// "window:device:channel:stream:option" of each window to reopen.
QStringList Describe(const std::vector<ViewWindowToOpen>& windows)
{
    QStringList out;
    // One string per window lets a whole list be checked by a single QCOMPARE; for example window
    // 4, device 3, channel 1, sub stream 2 and option 1 read "4:3:1:2:1".
    for (const auto& w : windows)
        out << QStringLiteral("%1:%2:%3:%4:%5")
                   .arg(w.window)
                   .arg(w.devId)
                   .arg(w.channel)
                   .arg(w.streamType)
                   .arg(w.openOption);
    return out;
}

// The kind is what capture filters on: in the capture test kind 1 windows are kept and the kind 3
// window is not. Status and state are both set to 1 so the record is captured with PlayStatus "1".
void Open(CPlayWndInfo* wnd, int kind, int devId, int channel, int stream, int option = 0)
{
    wnd->nWndKind = kind;
    wnd->lDevID = devId;
    wnd->nChannel = channel;
    wnd->nStreamType = stream;
    wnd->nPlayStatus = 1;
    wnd->nState = 1;
    wnd->bNeverFocus = option;
}

} // namespace

// Registers the entry type so that QList<VIEW_WND_INFO> can serve as a data column in
// entriesToReopen_data.
Q_DECLARE_METATYPE(VIEW_WND_INFO)

class TstViewRules : public QObject {
    Q_OBJECT
private slots:
    // Without this the next GetInstance would see the window records and rights maps left by the
    // previous test.
    void cleanup() { CAppContext::Destroy(); }

    // A page in the 9-window split with windows 0, 3 (sub stream), 5 (the tour's) and 12 open:
    // ScreenNumber 9 and the operator's windows 0 and 3 only, in window order.
    void captureTakesOperatorWindowsWithinTheSplit()
    {
        CAppContext* ctx = CAppContext::GetInstance();
        // Window 3 is opened before window 0, yet the capture lists 0 first, so the result follows
        // window number and not the order of opening. The arguments here (kind 1, device 7,
        // channel 2, stream 2, option 1) are what the second entry's strings are compared with.
        Open(ctx->GetLiveWndState(1, 3), 1, 7, 2, 2, 1);
        Open(ctx->GetLiveWndState(1, 0), 1, 5, 0, 1);
        Open(ctx->GetLiveWndState(1, 5), 3, 5, 1, 1);
        // Window 12 lies outside the 9-window split and must not be captured.
        Open(ctx->GetLiveWndState(1, 12), 1, 5, 3, 1);
        Open(ctx->GetLiveWndState(0, 1), 1, 9, 9, 1); // another page

        const VIEW_INFO view = CaptureLivePage(1, 9, QStringLiteral("Gate"), QStringLiteral("4"));
        // A captured view carries no id; it only gets one once stored.
        QCOMPARE(view.id, QString());
        QCOMPARE(view.Groudid, QStringLiteral("4"));
        QCOMPARE(view.Name, QStringLiteral("Gate"));
        QCOMPARE(view.ScreenNumber, QStringLiteral("9"));
        QCOMPARE(view.wnds.size(), 2);
        const VIEW_WND_INFO& first = view.wnds[0];
        QCOMPARE(first.WndNo, QStringLiteral("0"));
        QCOMPARE(first.DevID, QStringLiteral("5"));
        QCOMPARE(first.RealPlayType, QStringLiteral("1"));
        const VIEW_WND_INFO& second = view.wnds[1];
        QCOMPARE(QStringList({second.WndNo, second.RealPlayType, second.DevID, second.ChannelNo,
                              second.PlayStatus, second.ShowType, second.NerverFocus}),
                 QStringList({"3", "2", "7", "2", "1", "0", "1"}));
    }

    void captureOfAnEmptyPageHasNoWindows()
    {
        // A fresh context has no open records, so the capture finds nothing on page 0.
        CAppContext::GetInstance();
        const VIEW_INFO view = CaptureLivePage(0, 4, QStringLiteral("Empty"), QStringLiteral("0"));
        QCOMPARE(view.ScreenNumber, QStringLiteral("4"));
        QVERIFY(view.wnds.isEmpty());
    }

    void splitCount_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("count");
        QTest::newRow("nine") << "9" << 9;
        // Any screen number that is not a positive number gives 0, which the row name describes as
        // keeping the current split.
        QTest::newRow("zero keeps the split") << "0" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("not a number") << "nine" << 0;
        QTest::newRow("negative") << "-4" << 0;
    }
    void splitCount()
    {
        QFETCH(QString, screen);
        QFETCH(int, count);
        VIEW_INFO view;
        view.ScreenNumber = screen;
        QCOMPARE(ViewSplitCount(view), count);
    }

    // Which stored entries are reopened. The user may watch every channel except those of device 9;
    // a skipped entry never ends the restore.
    void entriesToReopen_data()
    {
        QTest::addColumn<QList<VIEW_WND_INFO>>("entries");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("complete entries in file order")
            << QList<VIEW_WND_INFO>{Entry("4", "3", "1", "2", "1", "1"), Entry("0", "3", "0")}
            << QStringList{"4:3:1:2:1", "0:3:0:1:0"};
        QTest::newRow("no preview right is skipped, the rest restored")
            << QList<VIEW_WND_INFO>{Entry("0", "3", "0"), Entry("1", "9", "0"), Entry("2", "3", "2")}
            << QStringList{"0:3:0:1:0", "2:3:2:1:0"};
        QTest::newRow("first entry without the right")
            << QList<VIEW_WND_INFO>{Entry("0", "9", "1"), Entry("1", "3", "1")} << QStringList{"1:3:1:1:0"};
        // Status "0" means the window was not playing when saved, so it is skipped.
        QTest::newRow("not playing") << QList<VIEW_WND_INFO>{Entry("0", "3", "0", "1", "0"),
                                                             Entry("1", "3", "1")}
                                     << QStringList{"1:3:1:1:0"};
        // Only 0 to 74 are accepted: 75 and -1 fall just outside, 74 is the last valid window.
        QTest::newRow("window numbers outside 0..74")
            << QList<VIEW_WND_INFO>{Entry("75", "3", "0"), Entry("-1", "3", "0"), Entry("74", "3", "0"),
                                    Entry("100000", "3", "0")}
            << QStringList{"74:3:0:1:0"};
        // Each entry but the last has one bad field: a non-numeric window, a device with trailing
        // letters, an empty channel, a stream written as a word, a negative channel. The last
        // survives because an unreadable open option "?" is read as 0 rather than rejecting the
        // entry.
        QTest::newRow("damaged numbers")
            << QList<VIEW_WND_INFO>{Entry("x", "3", "0"),  Entry("1", "3x", "0"),
                                    Entry("2", "3", ""),   Entry("3", "3", "0", "main"),
                                    Entry("4", "3", "-2"), Entry("5", "3", "0", "1", "1", "?")}
            << QStringList{"5:3:0:1:0"};
        // Stream 0 and 3 are rejected; only 1 (main) and 2 (sub) pass.
        QTest::newRow("streams other than main and sub")
            << QList<VIEW_WND_INFO>{Entry("0", "3", "0", "0"), Entry("1", "3", "0", "3"),
                                    Entry("2", "3", "0", "2")}
            << QStringList{"2:3:0:2:0"};
        QTest::newRow("empty open option reads as 0")
            << QList<VIEW_WND_INFO>{Entry("6", "3", "0", "1", "1", "")} << QStringList{"6:3:0:1:0"};
        // A device id that does not fit in an int is rejected instead of wrapping, and the next
        // entry is still restored.
        QTest::newRow("device ids above the int range")
            << QList<VIEW_WND_INFO>{Entry("0", "4294967295", "0"), Entry("1", "3", "0")}
            << QStringList{"1:3:0:1:0"};
    }
    void entriesToReopen()
    {
        QFETCH(QList<VIEW_WND_INFO>, entries);
        QFETCH(QStringList, expected);
        VIEW_INFO view;
        view.wnds = entries;
        // The predicate gets a "device:channel" key, so refusing keys that start with "9:" stands
        // for a user without rights on device 9.
        const auto windows =
            WindowsToReopen(view, [](const QString& key) { return !key.startsWith(QLatin1String("9:")); });
        QCOMPARE(Describe(windows), expected);
    }

    // The rights map decides: the administrator watches everything, another user the channels
    // whose rights number has bit 0.
    void rightsOfTheLoggedInUser_data()
    {
        QTest::addColumn<QStringList>("map");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("admin") << QStringList{"admin", "admin"}
                               << QStringList{"0:3:0:1:0", "1:3:1:1:0", "2:4:0:1:0"};
        // Rights numbers 1 and 7 have bit 0 set, 6 does not, so channel 1 of device 3 is refused
        // and the other two windows reopen.
        QTest::newRow("user with a channel map")
            << QStringList{"3:0", "1", "3:1", "6", "4:0", "7"} << QStringList{"0:3:0:1:0", "2:4:0:1:0"};
        QTest::newRow("user without entries") << QStringList{} << QStringList{};
        // Only the value "admin" under the admin key grants everything; with "1" there and no
        // channel keys nothing reopens.
        QTest::newRow("admin key with another value") << QStringList{"admin", "1"} << QStringList{};
    }
    void rightsOfTheLoggedInUser()
    {
        QFETCH(QStringList, map);
        QFETCH(QStringList, expected);
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->mapChannelRight.clear();
        // Reads the list as key, value pairs; a trailing key without a value is ignored.
        for (int i = 0; i + 1 < map.size(); i += 2)
            ctx->mapChannelRight.insert(map[i], map[i + 1]);
        VIEW_INFO view;
        view.wnds = {Entry("0", "3", "0"), Entry("1", "3", "1"), Entry("2", "4", "0")};
        QCOMPARE(Describe(WindowsToReopen(
                     view, [](const QString& key) { return UserRights::HasPreviewRight(key); })),
                 expected);
    }

    // Preparing the windows of page 2: its own records, titles with the window codes 2000 + n,
    // the login module told of each device, an unknown device skipped, one timer start.
    void prepareMarksThePagesRecords()
    {
        ViewsData data;
        ViewFrame frame;
        const int dev = LogicTestData::AddDevice("10.0.0.5", 8000);
        QVERIFY(dev > 0);
        CAppContext* ctx = CAppContext::GetInstance();
        std::vector<ViewWindowToOpen> windows(3);
        // The braces fill window, device, channel, stream and open option in that order, as the
        // checks on window 4 below confirm.
        windows[0] = {4, dev, 1, 2, 1};
        // This id was never added, so the window is skipped and only two are counted.
        windows[1] = {5, dev + 100, 0, 1, 0}; // no such device
        windows[2] = {0, dev, 0, 1, 0};

        QCOMPARE(PrepareViewWindows(2, windows), 2);
        const CPlayWndInfo* w4 = ctx->GetLiveWndState(2, 4);
        QCOMPARE(w4->lDevID, dev);
        QCOMPARE(w4->nChannel, 1);
        QCOMPARE(w4->nStreamType, 2);
        QCOMPARE(w4->nWndKind, 1);
        QCOMPARE(w4->nState, 1);
        QCOMPARE(w4->nPlayStatus, 1);
        // bReopen is the mark the reconnect timer looks for; the skipped window 5 and the same
        // window on page 0 stay unmarked.
        QCOMPARE(int(w4->bReopen), 1);
        QCOMPARE(w4->bNeverFocus, 1);
        QCOMPARE(int(ctx->GetLiveWndState(2, 5)->bReopen), 0);
        QCOMPARE(int(ctx->GetLiveWndState(0, 4)->bReopen), 0);
        QCOMPARE(frame.Titles().size(), 2);
        // Window code 2000 + 4 gives "2004" and window 0 gives "2000", in the order the windows
        // were given.
        QVERIFY(frame.Titles()[0].startsWith(QStringLiteral("2004 0 ")));
        QVERIFY(frame.Titles()[1].startsWith(QStringLiteral("2000 0 ")));
        // The waiting message goes to the same windows of page 2.
        const QString connecting = Translate("LiveView.Connecting device now");
        QCOMPARE(frame.Messages(), (QStringList{"2004 0 " + connecting, "2000 0 " + connecting}));
        // One post per prepared window; the first tells the login module that the device was
        // added.
        QCOMPARE(frame.Posts().size(), size_t(2));
        QCOMPARE(frame.Posts()[0].id, int(MSG_DEVICE_ADDED));
        QCOMPARE(frame.Posts()[0].devId, dev);
        // The timer is started once for the whole restore, not once per window.
        QCOMPARE(frame.ReconnectStarts(), 1);
    }

    void nothingPreparedStartsNoTimer()
    {
        ViewsData data;
        ViewFrame frame;
        // The only device is unknown, so nothing is prepared, no timer starts and nothing is
        // posted.
        QCOMPARE(PrepareViewWindows(0, {{0, 12345, 0, 1, 0}}), 0);
        QCOMPARE(frame.ReconnectStarts(), 0);
        QVERIFY(frame.Posts().empty());
    }

    // A view whose channels the user may not watch restores nothing and says why; one with some of
    // them says so too and restores the rest.
    void windowsWithoutTheRightAreExplained()
    {
        ViewsData data;
        ViewFrame frame;
        const int dev = LogicTestData::AddDevice("10.0.0.7", 8000);
        CAppContext* ctx = CAppContext::GetInstance();
        // A user name other than the administrator, so the channel map below decides.
        ctx->strUserName = QStringLiteral("op");
        const QString d = QString::number(dev);
        // Rights "2" has bit 0 clear, so channel 0 is refused; "1" allows channel 1.
        ctx->mapChannelRight = {{d + ":0", QStringLiteral("2")}, {d + ":1", QStringLiteral("1")}};
        VIEW_INFO view;
        const QByteArray id = d.toLatin1();
        view.wnds = {Entry("0", id.constData(), "0")};
        QCOMPARE(RestoreViewWindows(1, view), 0);
        QCOMPARE(frame.ReconnectStarts(), 0);
        QCOMPARE(frame.Tips().size(), 1);
        QVERIFY(frame.Tips()[0].startsWith(QStringLiteral("LiveView.You have no right to preview")));

        view.wnds = {Entry("0", id.constData(), "0"), Entry("1", id.constData(), "1")};
        // Channel 1 is restored, but channel 0 is still refused, so a second tip is shown.
        QCOMPARE(RestoreViewWindows(1, view), 1);
        QCOMPARE(frame.Tips().size(), 2);
        QCOMPARE(int(ctx->GetLiveWndState(1, 1)->bReopen), 1);

        view.wnds = {Entry("1", id.constData(), "1")};
        QCOMPARE(RestoreViewWindows(1, view), 1);
        QCOMPARE(frame.Tips().size(), 2); // nothing left out, nothing said
    }

    // A view saved from one page and restored on another: the same windows, channels and streams.
    void savedViewRestoresItsWindows()
    {
        ViewsData data;
        ViewFrame frame;
        const int dev = LogicTestData::AddDevice("10.0.0.6", 8000);
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->mapChannelRight = {{QStringLiteral("admin"), QStringLiteral("admin")}};
        Open(ctx->GetLiveWndState(0, 1), 1, dev, 3, 2, 1);
        Open(ctx->GetLiveWndState(0, 2), 1, dev, 0, 1);
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Hall")), 0);
        // Page 0 in the 4-window split has windows 1 and 2 open with admin rights, so both are
        // saved.
        QCOMPARE(XMLViewInfo::AddView(CaptureLivePage(0, 4, QStringLiteral("Doors"), QStringLiteral("0"))),
                 0);

        VIEW_INFO stored;
        // The saved view is fetched back under id "1".
        QCOMPARE(XMLViewInfo::GetView(stored, QStringLiteral("1")), 0);
        QCOMPARE(ViewSplitCount(stored), 4);
        // Restored on page 3, both windows keep their channel, stream and open option.
        QCOMPARE(RestoreViewWindows(3, stored), 2);
        const CPlayWndInfo* w1 = ctx->GetLiveWndState(3, 1);
        QCOMPARE(w1->lDevID, dev);
        QCOMPARE(w1->nChannel, 3);
        QCOMPARE(w1->nStreamType, 2);
        QCOMPARE(w1->bNeverFocus, 1);
        QCOMPARE(int(ctx->GetLiveWndState(3, 2)->bReopen), 1);
    }
};

// No widgets are created; the frame's calls are recorded by the ViewFrame fake.
QTEST_GUILESS_MAIN(TstViewRules)
#include "tst_viewrules.moc"
