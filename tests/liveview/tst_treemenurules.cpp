// Which entries the device tree's menus show, how open-all fills the panes, what a channel's stream
// entry does and how channel items are relabelled.
#include <QtTest>
#include <cstring>

#include "CAppContext.h"
#include "TreeItemRecord.h"
#include "TreeMenuRules.h"
#include "UserRights.h"

namespace {

// Joins the entry ids in the order the menu lists them, one space apart. An empty menu gives an
// empty string, which the rows use to mean that no entry is shown; entries 319 and 321 give "319
// 321".
QString Ids(const std::vector<TreeMenuEntry>& entries)
{
    QStringList ids;
    for (const TreeMenuEntry& e : entries)
        ids << QString::number(e.id);
    return ids.join(' ');
}

// The facts of a menu and the menu-rights mask of the user who opens it (the administrator's unless
// a row is about a right), which the test logs in.
struct Facts : TreeMenuFacts {
    // Rows that never set userRight get the full mask, so by default they check the
    // administrator's menu.
    int userRight = MenuRights::kAll;
};

// The user's menu-rights mask, for the rules that ask UserRights.
void LogInMask(int mask)
{
    // The mask is kept in the application context and stays there between rows and slots. That is
    // why itemMenu and spaceMenu set it again before every query instead of relying on a previous
    // row.
    CAppContext::GetInstance()->nUserRight = mask;
}

// A logged-in device of the family and type.
Facts LoggedIn(int fac, int devType, int userRight = MenuRights::kAll)
{
    // Login state 2 is what the rows treat as logged in; they change it to 0 for a logged-out
    // device and to 3 for a lost connection.
    Facts f;
    f.kind = kTreeDevice;
    f.deviceKnown = true;
    f.loginState = 2;
    f.fac = fac;
    f.devType = devType;
    f.userRight = userRight;
    return f;
}

} // namespace

// Registering Facts with the meta-type system is what lets QTest::addColumn<Facts> hold it as a
// data column.
Q_DECLARE_METATYPE(Facts)

class TstTreeMenuRules : public QObject {
    Q_OBJECT
private slots:
    // Each *_data slot builds the rows for the slot of the same name, and QtTest runs that slot
    // once for each row.
    void itemMenu_data();
    void itemMenu();
    void talkEntryFollowsTalkDevice();
    void spaceMenu();
    void shownGroups_data();
    void shownGroups();
    void doubleClickTarget_data();
    void doubleClickTarget();
    void openAll_data();
    void openAll();
    void openAllWantedSplit();
    void channelStream_data();
    void channelStream();
    void channelLabels();
};

void TstTreeMenuRules::itemMenu_data()
{
    QTest::addColumn<Facts>("facts");
    // Ids are listed in the order TreeItemMenu returns them, so a change in entry order fails a
    // row just as a missing entry does.
    QTest::addColumn<QString>("ids");

    // A group's entries change the device store: only the Devices page's right offers them, and the
    // root group offers no delete to anyone.
    Facts group;
    group.kind = kTreeGroup;
    group.userRight = MenuRights::kDevices;
    QTest::newRow("group of type 0") << group << "319 321";
    group.userRight = MenuRights::kAll;
    QTest::newRow("group, administrator's mask") << group << "319 321";
    Facts root = group;
    root.rootGroup = true;
    // The root group loses only 319, so 319 is the entry the root group must never offer.
    QTest::newRow("root group, administrator's mask") << root << "321";
    Facts viewer = group;
    viewer.userRight = MenuRights::kAll & ~MenuRights::kDevices;
    QTest::newRow("group without the Devices right") << viewer << "";
    viewer.rootGroup = true;
    QTest::newRow("root group without the Devices right") << viewer << "";
    Facts other = LoggedIn(0, 4);
    other.kind = kTreeOtherGroup;
    QTest::newRow("group of another type") << other << "";
    Facts alarm = LoggedIn(0, 4);
    alarm.kind = kTreeAlarmOutput;
    QTest::newRow("alarm output") << alarm << "";
    Facts channel = LoggedIn(0, 4);
    channel.kind = kTreeChannel;
    // A channel keeps 305 and 306 while its device is logged out: only the device being unknown
    // removes them.
    channel.loginState = 0;
    QTest::newRow("channel, any state") << channel << "305 306";
    Facts gone = channel;
    gone.deviceKnown = false;
    QTest::newRow("channel of an unknown device") << gone << "";
    Facts goneDev = LoggedIn(0, 4);
    goneDev.deviceKnown = false;
    QTest::newRow("unknown device") << goneDev << "";

    Facts lost = LoggedIn(0, 4);
    lost.loginState = 3;
    QTest::newRow("connection lost") << lost << "";
    Facts out = LoggedIn(0, 4);
    out.loginState = 0;
    // Logged out, a family 0 NVR offers only 328. A type 2 device also keeps the two stream
    // entries, but a family 12 type 3 device does not.
    QTest::newRow("logged out NVR") << out << "328";
    Facts outIpc = LoggedIn(0, 2);
    outIpc.loginState = 0;
    QTest::newRow("logged out IPC") << outIpc << "305 306 328";
    Facts outIpc12 = LoggedIn(12, 3);
    outIpc12.loginState = 0;
    QTest::newRow("logged out IPC family 12") << outIpc12 << "328";

    // Logged in, the device offers 329 where a logged-out one offers 328.
    QTest::newRow("family 1 NVR") << LoggedIn(1, 4) << "329";
    QTest::newRow("family 1 IPC") << LoggedIn(1, 2) << "301 305 306 329";

    Facts cfg = LoggedIn(0, 4, MenuRights::kDevices | MenuRights::kDevicesCfg);
    QTest::newRow("family 0 NVR with the right") << cfg << "300 301 303 307 310 329";
    // Removing only the Devices CFG right drops 300 and 303. The rows below show that 301 and 329
    // depend on the Devices right instead.
    QTest::newRow("family 0 NVR without the right")
        << LoggedIn(0, 4, MenuRights::kAll & ~MenuRights::kDevicesCfg) << "301 307 310 329";
    QTest::newRow("administrator's mask") << LoggedIn(0, 4) << "300 301 303 307 310 329";

    // Logging in or out and the clock change the device for every page and user: the Devices page's
    // right; the remote configuration and the channel names change its settings: the Devices CFG
    // page's right. Without them a device offers only what the live view does itself.
    const int live = MenuRights::kLiveView;
    QTest::newRow("live view only: NVR") << LoggedIn(0, 4, live) << "307 310";
    // The lambda is called at once, so the row can build a Facts with a talk channel inline.
    QTest::newRow("live view only: IPC with talk") << [&] {
        Facts f = LoggedIn(0, 2, live);
        f.talkChannels = 1;
        return f;
    }() << "302 305 306";
    QTest::newRow("live view only: family 1 IPC") << LoggedIn(1, 2, live) << "305 306";
    // A family 1 NVR's only entry, 329, needs the Devices right, so a live-view-only user gets an
    // empty menu.
    QTest::newRow("live view only: family 1 NVR") << LoggedIn(1, 4, live) << "";
    QTest::newRow("live view only: family 10 NVR") << LoggedIn(10, 4, live) << "307 310";
    Facts liveOut = LoggedIn(0, 4, live);
    liveOut.loginState = 0;
    QTest::newRow("live view only: logged out NVR") << liveOut << "";
    liveOut.devType = 2;
    QTest::newRow("live view only: logged out IPC") << liveOut << "305 306";
    QTest::newRow("devices without devices cfg")
        << LoggedIn(0, 4, live | MenuRights::kDevices) << "301 307 310 329";
    QTest::newRow("devices cfg without devices")
        << LoggedIn(0, 4, live | MenuRights::kDevicesCfg) << "300 303 307 310";
    QTest::newRow("everything but the two device rights")
        << LoggedIn(0, 4, MenuRights::kAll & ~(MenuRights::kDevices | MenuRights::kDevicesCfg)) << "307 310";
    Facts cloud = cfg;
    cloud.connectMode = 3;
    // With connect mode 3, 309 takes the place of 307, and 300 and 301 drop out. Tracing cfg's
    // "300 301 303 307 310 329" gives "303 309 310 329".
    QTest::newRow("cloud, answer byte 0") << cloud << "303 309 310 329";
    // Setting the answer byte to 1 restores 300 and 301, but 309 still stands where 307 was.
    cloud.loginByte = 1;
    QTest::newRow("cloud, answer byte 1") << cloud << "300 301 303 309 310 329";
    Facts word = cfg;
    word.loginWord = 1;
    word.talkChannels = 1;
    // The answer word removes 300 and 301, and it also suppresses the talk entry even though a
    // talk channel exists.
    QTest::newRow("answer word set: no config, no talk") << word << "303 307 310 329";
    Facts merocam = cfg;
    merocam.devType = 3;
    QTest::newRow("family 0 Merocam") << merocam << "305 306 329";
    Facts ipc = cfg;
    ipc.devType = 2;
    ipc.talkChannels = 1;
    QTest::newRow("family 0 IPC with talk") << ipc << "300 301 302 305 306 329";

    // Family 4 offers 308 and 309 beside 303. Over the cloud, as the last row shows, 308 goes.
    QTest::newRow("family 4 NVR") << LoggedIn(4, 4) << "303 308 309 310 329";
    QTest::newRow("family 6 NVR") << LoggedIn(6, 4) << "307 310 329";
    QTest::newRow("family 7 NVR") << LoggedIn(7, 4) << "307 310 329";
    QTest::newRow("family 10 NVR") << LoggedIn(10, 4) << "301 303 307 310 329";
    QTest::newRow("family 12 NVR") << LoggedIn(12, 4) << "303 310 329";
    QTest::newRow("family 12 IPC") << LoggedIn(12, 2) << "310 329";
    Facts cloud4 = LoggedIn(4, 4);
    cloud4.connectMode = 3;
    QTest::newRow("family 4 over the cloud") << cloud4 << "303 309 310 329";
}

void TstTreeMenuRules::itemMenu()
{
    QFETCH(Facts, facts);
    QFETCH(QString, ids);
    // The mask must be logged in before the menu is built, because the rules read the right from
    // the context and not from the row's Facts.
    LogInMask(facts.userRight);
    QCOMPARE(Ids(TreeItemMenu(facts)), ids);
}

void TstTreeMenuRules::talkEntryFollowsTalkDevice()
{
    // A family 5 NVR with two talk channels; the entry's key follows the talking flag and the
    // entry disappears when no talk channel is left.
    Facts f = LoggedIn(5, 4);
    f.talkChannels = 2;
    // Each call rebuilds the menu, so it sees the changes made to f. It returns an empty string
    // when no kMenuTalk entry is present.
    auto talkKey = [&] {
        for (const TreeMenuEntry& e : TreeItemMenu(f))
            if (e.id == kMenuTalk)
                return QString::fromUtf8(e.key);
        return QString();
    };
    QCOMPARE(talkKey(), QStringLiteral("LiveView.StartTalk"));
    f.talking = true;
    QCOMPARE(talkKey(), QStringLiteral("LiveView.StopTalk"));
    f.talkChannels = 0;
    QCOMPARE(talkKey(), QString());
}

void TstTreeMenuRules::spaceMenu()
{
    // The Devices right alone is enough to get exactly one entry, the add-group entry with its
    // translation key.
    for (int mask : {int(MenuRights::kDevices), MenuRights::kAll}) {
        LogInMask(mask);
        const auto entries = TreeSpaceMenu();
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries[0].id, int(kMenuAddGroup));
        QCOMPARE(QString::fromUtf8(entries[0].key), QStringLiteral("LiveView.Add Group"));
    }
    // Adding a group changes the device store: nothing is offered without the Devices page's right.
    for (int mask : {0, int(MenuRights::kLiveView), MenuRights::kAll & ~MenuRights::kDevices}) {
        LogInMask(mask);
        QVERIFY(TreeSpaceMenu().empty());
    }
}

void TstTreeMenuRules::openAll_data()
{
    // The id picks the open-all variant: 307 splits by view, 308 opens all on the main stream, and
    // 309 opens all on the sub stream. The expected values are those of the OpenAllPlan fields.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("channels"); // the channels to open, in order
    QTest::addColumn<int>("first");        // the group of panes shown
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("showMode");
    QTest::addColumn<int>("connect");
    QTest::addColumn<QString>("fills"); // channel:window ...
    QTest::addColumn<int>("stream");
    QTest::addColumn<int>("follow");
    QTest::addColumn<int>("next");
    QTest::addColumn<bool>("moveActive");
    QTest::addColumn<int>("notFitted");

    // From the active window on, wrapping inside the group until every pane was filled.
    QTest::newRow("split 4 from window 2 fills the whole group")
        << 307 << "0 1 2 3" << 0 << 4 << 2 << 0 << 0 << "0:2 1:3 2:0 3:1" << 2 << 1 << 2 << true << 0;
    QTest::newRow("split 4 from window 0")
        << 307 << "0 1 2 3" << 0 << 4 << 0 << 0 << 0 << "0:0 1:1 2:2 3:3" << 2 << 1 << 0 << true << 0;
    QTest::newRow("eight channels from pane 4 of nine")
        << 307 << "0 1 2 3 4 5 6 7" << 0 << 9 << 3 << 0 << 0 << "0:3 1:4 2:5 3:6 4:7 5:8 6:0 7:1" << 2 << 1
        << 2 << true << 0;
    QTest::newRow("fewer channels than panes")
        << 307 << "0 1" << 0 << 4 << 1 << 0 << 0 << "0:1 1:2" << 2 << 1 << 3 << true << 0;
    // Four panes from window 1 take channels 0 to 3 in windows 1, 2, 3 and 0. The two channels
    // left over are only counted in notFitted, and next comes back to 1.
    QTest::newRow("more channels than panes: the rest is counted")
        << 307 << "0 1 2 3 4 5" << 0 << 4 << 1 << 0 << 0 << "0:1 1:2 2:3 3:0" << 2 << 1 << 1 << true << 2;
    // Channels are placed in list order, not by their number, so channel 5 lands in window 2.
    QTest::newRow("channels without the right are not in the list")
        << 307 << "0 2 5" << 0 << 4 << 0 << 0 << 0 << "0:0 2:1 5:2" << 2 << 1 << 3 << true << 0;
    QTest::newRow("second page of four")
        << 307 << "0 1 2 3" << 4 << 4 << 6 << 0 << 0 << "0:6 1:7 2:4 3:5" << 2 << 1 << 6 << true << 0;
    // Active window 1 lies outside the group 4..7, so filling starts at 4. Next is then 6.
    QTest::newRow("active window not shown: from the group's first pane")
        << 307 << "0 1" << 4 << 4 << 1 << 0 << 0 << "0:4 1:5" << 2 << 1 << 6 << true << 0;
    // An empty group fills nothing, keeps the active window as next, and counts every channel as
    // not fitted.
    QTest::newRow("no group known opens nothing")
        << 307 << "0 1 2" << 0 << 0 << 1 << 0 << 0 << "" << 2 << 1 << 1 << true << 3;
    // Show modes 1 and 2 pick stream 1, and show mode 0 picks stream 2. Follow is 1 for 307 unless
    // connect is 4, as the cloud row shows.
    QTest::newRow("one pane shown: main stream")
        << 307 << "0" << 0 << 1 << 0 << 1 << 0 << "0:0" << 1 << 1 << 0 << true << 0;
    QTest::newRow("enlarged pane: main stream")
        << 307 << "0 1" << 0 << 4 << 0 << 2 << 0 << "0:0 1:1" << 1 << 1 << 2 << true << 0;
    QTest::newRow("cloud: sub stream, no follow")
        << 307 << "0 1" << 0 << 4 << 0 << 1 << 4 << "0:0 1:1" << 2 << 0 << 2 << true << 0;
    QTest::newRow("all main") << 308 << "0 1" << 0 << 4 << 0 << 0 << 0 << "0:0 1:1" << 1 << 0 << 2 << true
                              << 0;
    // Only 309 leaves moveActive false; 308 and 309 both give follow 0.
    QTest::newRow("all sub keeps the active window")
        << 309 << "0 1" << 0 << 4 << 0 << 1 << 0 << "0:0 1:1" << 2 << 0 << 2 << false << 0;
}

void TstTreeMenuRules::openAll()
{
    QFETCH(int, id);
    QFETCH(QString, channels);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, active);
    QFETCH(int, showMode);
    QFETCH(int, connect);
    QFETCH(QString, fills);
    std::vector<int> list;
    for (const QString& c : channels.split(' ', Qt::SkipEmptyParts))
        list.push_back(c.toInt());
    // QTEST below compares each plan field with the column of the given name in the current row.
    const OpenAllPlan plan = PlanOpenAll(id, list, PaneGroup{first, count}, active, showMode, connect);
    QStringList got;
    for (const auto& s : plan.fills)
        got << QStringLiteral("%1:%2").arg(s.channel).arg(s.window);
    QCOMPARE(got.join(" "), fills);
    QTEST(plan.stream, "stream");
    QTEST(plan.follow, "follow");
    QTEST(plan.nextWindow, "next");
    QTEST(plan.moveActive, "moveActive");
    QTEST(plan.notFitted, "notFitted");
}

void TstTreeMenuRules::shownGroups_data()
{
    // For a grid the group starts at page times perPage, so the third page of four starts at
    // 2*4=8.
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("showMode");
    QTest::addColumn<int>("active");
    QTest::addColumn<bool>("wholePage");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");

    QTest::newRow("grid, first page of nine") << 0 << 9 << 0 << 3 << false << 0 << 9;
    QTest::newRow("grid, third page of four") << 2 << 4 << 0 << 0 << false << 8 << 4;
    QTest::newRow("one pane per page") << 5 << 1 << 1 << 0 << false << 5 << 1;
    // Show mode 2 narrows the group to the active pane alone, unless wholePage asks for the whole
    // page again.
    QTest::newRow("enlarged pane alone") << 0 << 4 << 2 << 2 << false << 2 << 1;
    QTest::newRow("enlarged pane, whole page") << 0 << 4 << 2 << 2 << true << 0 << 4;
    QTest::newRow("64 panes: the first 64 windows") << 0 << 64 << 0 << 0 << false << 0 << 64;
    QTest::newRow("no split chosen") << 0 << 0 << 0 << 0 << false << 0 << 0;
}

void TstTreeMenuRules::shownGroups()
{
    QFETCH(int, page);
    QFETCH(int, perPage);
    QFETCH(int, showMode);
    QFETCH(int, active);
    QFETCH(bool, wholePage);
    const PaneGroup g = ShownPaneGroup(page, perPage, showMode, active, wholePage);
    QTEST(g.first, "first");
    QTEST(g.count, "count");
    // Split groups are cut at the page's 75 windows.
    QCOMPARE(SplitGroupOf(73, 64).first, 64);
    QCOMPARE(SplitGroupOf(73, 64).count, 11);
}

void TstTreeMenuRules::doubleClickTarget_data()
{
    // Window is the pane that gets filled, and next is the pane that becomes active afterwards.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("active");
    QTest::addColumn<QString>("playing"); // panes that play
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("next");

    QTest::newRow("idle active pane") << 0 << 4 << 1 << "" << 1 << 2;
    QTest::newRow("last shown pane: the next active wraps") << 0 << 4 << 3 << "" << 3 << 0;
    // Panes 1 and 2 play, so the search goes on to 3. The next active pane then wraps to 0.
    QTest::newRow("busy active pane: the next idle one") << 0 << 4 << 1 << "1 2" << 3 << 0;
    QTest::newRow("idle pane found after wrapping") << 0 << 4 << 2 << "2 3" << 0 << 1;
    // The active pane is not shown (pane 4 while panes 0-3 are, as after a fill of pane 3): the first
    // idle pane shown is filled, and the one after it becomes active.
    QTest::newRow("active pane not shown") << 0 << 4 << 4 << "0" << 1 << 2;
    // When no shown pane is idle, the active pane is reused and the one after it becomes active.
    QTest::newRow("every shown pane plays: the active one") << 0 << 4 << 2 << "0 1 2 3" << 2 << 3;
    QTest::newRow("every shown pane plays, active not shown") << 4 << 4 << 1 << "4 5 6 7" << 4 << 5;
    QTest::newRow("enlarged pane alone") << 5 << 1 << 5 << "5" << 5 << 5;
    // With no group known, the active window is filled and the next one follows it, 6 then 7. At
    // window 74 the next stays 74.
    QTest::newRow("no group known: the active window") << 0 << 0 << 6 << "6" << 6 << 7;
    QTest::newRow("no group known, last window stays") << 0 << 0 << 74 << "" << 74 << 74;
}

void TstTreeMenuRules::doubleClickTarget()
{
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, active);
    QFETCH(QString, playing);
    QSet<int> busy;
    // A pane counts as idle only when it is not in the playing list.
    for (const QString& p : playing.split(' ', Qt::SkipEmptyParts))
        busy.insert(p.toInt());
    const OpenTarget t =
        ChooseOpenWindow(PaneGroup{first, count}, active, [&](int pane) { return !busy.contains(pane); });
    QTEST(t.window, "window");
    QTEST(t.nextActive, "next");
    // After a drop: the next pane of the group, else the one after the pane dropped on.
    QCOMPARE(NextActiveAfter(PaneGroup{0, 4}, 3), 0);
    QCOMPARE(NextActiveAfter(PaneGroup{0, 4}, 10), 11);
    QCOMPARE(NextActiveAfter(PaneGroup{}, 74), 74);
}

void TstTreeMenuRules::openAllWantedSplit()
{
    // In these four cases the first value comes back when it exceeds the second, and 0 comes back
    // otherwise.
    QCOMPARE(OpenAllWantedSplit(16, 4), 16);
    QCOMPARE(OpenAllWantedSplit(4, 4), 0);
    QCOMPARE(OpenAllWantedSplit(4, 9), 0);
    QCOMPARE(OpenAllWantedSplit(128, 64), 128);
}

void TstTreeMenuRules::channelStream_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("playing");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("polling");
    QTest::addColumn<bool>("activeRecords");
    // 305 opens stream 1 and 306 opens stream 2. Playing uses the same numbers, with 0 for a
    // channel that is not open.
    QTest::addColumn<QString>("plan"); // P ask polling, R ask record, C close everywhere, O<s> open

    // Closing the stream already playing asks nothing, even with polling and active records set.
    // Only the own recording flag asks, as the next row shows.
    QTest::newRow("main on main closes") << 305 << true << 1 << false << true << true << "C";
    QTest::newRow("main on recording main asks") << 305 << true << 1 << true << false << false << "RC";
    QTest::newRow("main on sub reopens") << 305 << true << 2 << false << false << false << "CO1";
    // Polling is asked only when the stream is being switched. Switching asks about recording when
    // either the own flag or active records is set.
    QTest::newRow("main on sub, polling window") << 305 << true << 2 << false << true << false << "PCO1";
    QTest::newRow("main on sub, active records") << 305 << true << 2 << false << false << true << "RCO1";
    QTest::newRow("sub on recording main") << 306 << true << 1 << true << true << false << "PRCO2";
    QTest::newRow("closed: opens") << 306 << false << 0 << false << false << false << "O2";
    // A closed channel asks about recording only when active records are set. Its own flag alone
    // asks nothing, as the last row shows.
    QTest::newRow("closed, active records") << 305 << false << 0 << true << false << true << "RO1";
    QTest::newRow("closed, own flag only") << 305 << false << 0 << true << false << false << "O1";
}

void TstTreeMenuRules::channelStream()
{
    QFETCH(int, id);
    QFETCH(bool, open);
    QFETCH(int, playing);
    QFETCH(bool, recording);
    QFETCH(bool, polling);
    QFETCH(bool, activeRecords);
    const ChannelStreamPlan p = PlanChannelStream(id, open, playing, recording, polling, activeRecords);
    // The letters are added in the fixed order P, R, C, then O with the stream, so the expected
    // strings follow that order.
    QString got;
    if (p.askPolling)
        got += 'P';
    if (p.askRecord)
        got += 'R';
    if (p.closeViews)
        got += 'C';
    if (p.open)
        got += QStringLiteral("O%1").arg(p.stream);
    QTEST(got, "plan");
}

void TstTreeMenuRules::channelLabels()
{
    VG_CHANNELNAME_CFG names;
    // Zeroing leaves every other entry's name empty, so those channels fall back to a translation
    // key.
    std::memset(&names, 0, sizeof names);
    std::strcpy(names.entries[0].szName, "Gate");
    // A name filling all 128 bytes has no terminator: it is read to its end, never beyond.
    std::memset(names.entries[2].szName, 'x', sizeof names.entries[2].szName);
    names.entries[3].nChannel = 'y'; // the byte after entry 2's name

    // No language file is loaded: Translate gives the key back.
    QCOMPARE(ChannelItemLabel(0, 40, -1, names), QStringLiteral("Channel1"));
    QCOMPARE(ChannelItemLabel(0, 40, 0, names), QStringLiteral("Gate"));
    QCOMPARE(ChannelItemLabel(1, 40, 0, names), QStringLiteral("LiveView.Channel2"));
    QCOMPARE(ChannelItemLabel(2, 40, 0, names), QString(128, 'x'));
    QCOMPARE(ChannelItemLabel(33, 40, 0, names), QStringLiteral("LiveView.Channel34"));
    // Index 40, equal to the second argument, and index 41 both give the remote-control key
    // whatever the third argument is.
    QCOMPARE(ChannelItemLabel(40, 40, 0, names), QStringLiteral("LiveView.RemoteControl"));
    QCOMPARE(ChannelItemLabel(41, 40, -1, names), QStringLiteral("LiveView.RemoteControl"));
}

QTEST_GUILESS_MAIN(TstTreeMenuRules)
#include "tst_treemenurules.moc"
