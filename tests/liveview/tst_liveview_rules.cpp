// The live-view page's rules without widgets: window codes, split counts, the pane menu per state,
// family, mouse mode and channel, the ratio ids, mouse-PTZ codes, snapshot names, the zoom flag, the
// exchange checks and the reconnect counter.
#include <QtTest>
#include <cstring>

#include "LiveViewRules.h"

using namespace LiveViewRules;

namespace {

// Flattens a menu into one int per entry so a whole menu can be compared with a QCOMPARE: an
// action gives its id, a separator gives -1 and any other entry gives -2. In the pane-menu rows,
// -2 is the ratio submenu, so {0, -2, -1, 5, 10} reads as action 0, the submenu, a separator, then
// actions 5 and 10.
std::vector<int> Ids(const std::vector<MenuEntry>& entries)
{
    std::vector<int> ids;
    for (const MenuEntry& e : entries)
        ids.push_back(e.kind == MenuEntry::kAction ? e.id : e.kind == MenuEntry::kSeparator ? -1 : -2);
    return ids;
}

// Returns the first action entry with the given id, or nullptr if there is none. Separators and
// submenus are skipped even when their id field happens to match.
const MenuEntry* Find(const std::vector<MenuEntry>& entries, int id)
{
    for (const MenuEntry& e : entries)
        if (e.kind == MenuEntry::kAction && e.id == id)
            return &e;
    return nullptr;
}

} // namespace

// Registers std::vector<int> with the meta-type system, so QTest::addColumn<std::vector<int>> and
// QFETCH accept the expected-id column of paneMenu_data.
Q_DECLARE_METATYPE(std::vector<int>)

class TstLiveViewRules : public QObject {
    Q_OBJECT
private slots:
    void splitCount_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("count");
        // Each pair is a requested pane count and the layout it rounds to. Counts round up to the
        // next of 1, 4, 6, 8, 9, 16, 36 and 64. Anything below 1 gives 1 and anything above 64
        // gives 64. For example, 5 gives 6, 10 gives 16 and 17 gives 36.
        const int rows[][2] = {{-3, 1}, {0, 1},   {1, 1},   {2, 4},   {4, 4},   {5, 6},   {7, 8},   {8, 8},
                               {9, 9},  {10, 16}, {16, 16}, {17, 36}, {36, 36}, {37, 64}, {100, 64}};
        for (const auto& r : rows)
            QTest::addRow("%d", r[0]) << r[0] << r[1];
    }
    void splitCount()
    {
        QFETCH(int, n);
        QFETCH(int, count);
        QCOMPARE(RoundSplitCount(n), count);
    }

    void windowCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pane");
        // A window code is page * 1000 + pane, and only panes 0 to 74 exist. For example, 3074 is
        // pane 74 of page 3. A code from another page, pane 75 and pane 999 all give -1.
        QTest::newRow("own page") << 5 << 0 << 5;
        QTest::newRow("other page ignored") << 1005 << 0 << -1;
        QTest::newRow("page 1") << 1005 << 1 << 5;
        QTest::newRow("last pane") << 3074 << 3 << 74;
        QTest::newRow("pane 75 is no pane") << 75 << 0 << -1;
        QTest::newRow("999 is no pane") << 1999 << 1 << -1;
        QTest::newRow("negative") << -1 << 0 << -1;
    }
    void windowCodes()
    {
        QFETCH(int, code);
        QFETCH(int, page);
        QFETCH(int, pane);
        QCOMPARE(PaneOfCode(code, page), pane);
        // The reverse mapping is checked only for rows that name a real pane, since -1 has no
        // code.
        if (pane >= 0)
            QCOMPARE(WndCode(page, pane), code);
    }

    void ptzDirections()
    {
        // Indexed by direction 0 to 10. Any direction outside that range has no PTZ code and gives
        // -1.
        const int expected[] = {8, 0, 1, 2, 3, 32, 34, 33, 35, 4, 5};
        for (int d = 0; d <= 10; ++d)
            QCOMPARE(PtzCodeOfDirection(d), expected[d]);
        QCOMPARE(PtzCodeOfDirection(11), -1);
        QCOMPARE(PtzCodeOfDirection(-1), -1);
    }

    // Every ratio of the combo has a menu id and back; 2 (1:1) and ids 8 and 14 have none.
    void scaleIds()
    {
        // The ratio combo has exactly ten entries, and each must map to a menu id and back to
        // itself.
        QCOMPARE(int(ScaleItems().size()), 10);
        for (const ScaleItem& item : ScaleItems())
            QCOMPARE(ScaleOfMenuId(MenuIdOfScale(item.scale)), item.scale);
        // Menu ids follow the ratio by an offset of 12 (12 to 0, 15 to 3, 22 to 10), but id 14 is
        // skipped because ratio 2 has no menu entry.
        QCOMPARE(ScaleOfMenuId(12), 0);
        QCOMPARE(ScaleOfMenuId(13), 1);
        QCOMPARE(ScaleOfMenuId(15), 3);
        QCOMPARE(ScaleOfMenuId(22), 10);
        // 11 and 23 lie just outside the id range, and 0 is never a ratio id.
        for (int id : {8, 11, 14, 23, 0})
            QCOMPARE(ScaleOfMenuId(id), -1);
        QCOMPARE(MenuIdOfScale(2), -1);
    }

    void paneMenu_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("device");
        QTest::addColumn<int>("fac");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("steer");           // the user may steer the channel's camera
        QTest::addColumn<std::vector<int>>("ids"); // -1 separator, -2 the ratio submenu
        // An idle pane offers only action 0, the ratio submenu, a separator, action 5 and the
        // screen toggle. The toggle is 10 in a window and 11 in full screen.
        QTest::newRow("idle pane") << false << false << 0 << 0 << false << true
                                   << std::vector<int>{0, -2, -1, 5, 10};
        QTest::newRow("idle pane in full screen")
            << false << false << 0 << 0 << true << true << std::vector<int>{0, -2, -1, 5, 11};
        // A live pane adds actions 2, 3, 6 and 9 before the submenu and 4 after it. Family 12 and
        // a channel the user may not steer lose 2. Families 4 and 9 lose 3. The device's own
        // screen adds 7.
        QTest::newRow("live, plain family") << true << true << 0 << 0 << false << true
                                            << std::vector<int>{0, 2, 3, 6, 9, -1, -2, -1, 4, 5, 10};
        QTest::newRow("family 12 has no mouse PTZ")
            << true << true << 12 << 0 << false << true << std::vector<int>{0, 3, 6, 9, -1, -2, -1, 4, 5, 10};
        QTest::newRow("family 4 has no region enlarge")
            << true << true << 4 << 0 << false << true << std::vector<int>{0, 2, 6, 9, -1, -2, -1, 4, 5, 10};
        QTest::newRow("family 9 has no region enlarge")
            << true << true << 9 << 1 << true << true << std::vector<int>{0, 2, 6, 9, -1, -2, -1, 4, 5, 11};
        QTest::newRow("the device's own screen") << true << true << 0 << 4 << false << true
                                                 << std::vector<int>{0, 2, 3, 6, 7, 9, -1, -2, -1, 4, 5, 10};
        QTest::newRow("a channel the user may not steer: no \"PTZ Simulation\"")
            << true << true << 0 << 1 << false << false << std::vector<int>{0, 3, 6, 9, -1, -2, -1, 4, 5, 10};
    }
    void paneMenu()
    {
        QFETCH(bool, live);
        QFETCH(bool, device);
        QFETCH(int, fac);
        QFETCH(int, channel);
        QFETCH(bool, full);
        QFETCH(bool, steer);
        QFETCH(std::vector<int>, ids);
        // totalChannels is fixed at 4 for every row, so the row with channel 4 is the one that
        // counts as the device's own screen.
        PaneFacts f;
        f.live = live;
        f.deviceExists = device;
        f.fac = fac;
        f.channel = channel;
        f.totalChannels = 4;
        f.fullScreen = full;
        f.maySteer = steer;
        std::vector<MenuEntry> entries;
        // PaneMenuEntries reports true whenever a menu is to be shown, whatever the entries.
        QVERIFY(PaneMenuEntries(f, &entries));
        QCOMPARE(Ids(entries), ids);
    }

    void paneMenuStates()
    {
        PaneFacts f;
        f.live = true;
        f.deviceExists = false;
        std::vector<MenuEntry> entries;
        QVERIFY(!PaneMenuEntries(f, &entries)); // a live pane whose device is gone: no menu
        // When it refuses, the output vector is left empty rather than holding a partial menu.
        QVERIFY(entries.empty());

        f.deviceExists = true;
        f.totalChannels = 4;
        f.maySteer = true;
        // The mouse mode selects which of entries 2 and 3 is checked. Mode 1 checks 2, mode 2
        // checks 3, and both stay checkable.
        f.mouseMode = 1;
        QVERIFY(PaneMenuEntries(f, &entries));
        QVERIFY(Find(entries, 2)->checkable && Find(entries, 2)->checked);
        QVERIFY(Find(entries, 3)->checkable && !Find(entries, 3)->checked);
        // Entry 6 carries a translation key rather than text, and the key flips with the recording
        // state.
        QCOMPARE(QString::fromUtf8(Find(entries, 6)->key), QStringLiteral("LiveView.Start Record"));
        f.mouseMode = 2;
        f.recording = true;
        // The same vector is passed again. Because Find returns the first match, this passes only
        // if PaneMenuEntries replaces the earlier entries instead of appending to them.
        QVERIFY(PaneMenuEntries(f, &entries));
        QVERIFY(!Find(entries, 2)->checked && Find(entries, 3)->checked);
        QCOMPARE(QString::fromUtf8(Find(entries, 6)->key), QStringLiteral("LiveView.Stop Record"));
    }

    void idlePaneActions()
    {
        for (int id = 0; id <= 25; ++id) {
            // On an idle pane only actions 5, 10 and 11 and every ratio id (12, 13 and 15 to 22)
            // take effect.
            const bool acts = id == 5 || id == 10 || id == 11 || ScaleOfMenuId(id) >= 0;
            QCOMPARE(ActsOnIdlePane(id), acts);
        }
    }

    void zoomFlag_data()
    {
        QTest::addColumn<QPoint>("first");
        QTest::addColumn<QPoint>("second");
        QTest::addColumn<int>("on");
        // The flag is 1 only when the second point lies strictly right of the first. Points left
        // of the pane follow the same rule, so -5 to -3 gives 1, while equal x or both points at
        // the origin give 0.
        QTest::newRow("left to right") << QPoint(10, 10) << QPoint(50, 40) << 1;
        QTest::newRow("right to left") << QPoint(50, 10) << QPoint(10, 40) << 0;
        QTest::newRow("equal x") << QPoint(20, 10) << QPoint(20, 40) << 0;
        QTest::newRow("released points") << QPoint(0, 0) << QPoint(0, 0) << 0;
        QTest::newRow("second left of the pane") << QPoint(0, 5) << QPoint(-30, 5) << 0;
        QTest::newRow("first left of the pane") << QPoint(-5, 5) << QPoint(-3, 5) << 1;
    }
    void zoomFlag()
    {
        QFETCH(QPoint, first);
        QFETCH(QPoint, second);
        QFETCH(int, on);
        QCOMPARE(ZoomOnFlag(first, second), on);
    }

    void packPoint()
    {
        char field[256];
        // The 0x55 filler shows whether PackPoint writes anything past the two ints.
        std::memset(field, 0x55, sizeof field);
        PackPoint(QPoint(-7, 300), field, sizeof field);
        int32_t xy[2];
        // The field is read back through memcpy as two native int32 values, x first and then y.
        std::memcpy(xy, field, sizeof xy);
        QCOMPARE(xy[0], -7);
        QCOMPARE(xy[1], 300);
        QCOMPARE(field[8], char(0x55)); // nothing beyond the two ints
        char small[4] = {1, 2, 3, 4};
        // A buffer too small for two ints must be left exactly as it was.
        PackPoint(QPoint(9, 9), small, sizeof small); // too small: untouched
        QCOMPARE(small[0], char(1));
    }

    void snapshotPath_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("file");
        // The file name is built as name, "_", channel word, "_", channel + 1, "-",
        // yyyyMMdd_hhmmss, then .jpg for format 0 and .bmp for any other format. For example, Gate
        // with channel 3 and format 1 gives Gate_Channel_4-20240102_030405.bmp.
        QTest::newRow("named device, jpeg") << QByteArray("Gate") << QByteArray("10.0.0.5") << 0 << 0
                                            << QStringLiteral("Gate_Channel_1-20240102_030405.jpg");
        QTest::newRow("bmp for any other format") << QByteArray("Gate") << QByteArray("10.0.0.5") << 3 << 1
                                                  << QStringLiteral("Gate_Channel_4-20240102_030405.bmp");
        QTest::newRow("no name: the address") << QByteArray("") << QByteArray("cam.example") << 0 << 0
                                              << QStringLiteral("cam.example_Channel_1-20240102_030405.jpg");
        // Slashes become underscores while dots stay, so "../../etc/x" becomes ".__.__etc_x" and
        // the file cannot leave /pics. Colons and tabs are replaced the same way.
        QTest::newRow("separators stay inside the folder")
            << QByteArray("../../etc/x") << QByteArray("a") << 0 << 0
            << QStringLiteral(".__.__etc_x_Channel_1-20240102_030405.jpg");
        QTest::newRow("colons and controls") << QByteArray("C:a\tb") << QByteArray("a") << 0 << 0
                                             << QStringLiteral("C_a_b_Channel_1-20240102_030405.jpg");
        QTest::newRow("address with a port") << QByteArray("") << QByteArray("fe80::1") << 1 << 0
                                             << QStringLiteral("fe80__1_Channel_2-20240102_030405.jpg");
    }
    void snapshotPath()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, address);
        QFETCH(int, channel);
        QFETCH(int, format);
        QFETCH(QString, file);
        // A fixed timestamp makes every expected name constant.
        const QDateTime time(QDate(2024, 1, 2), QTime(3, 4, 5));
        // The sizes passed include the terminating NUL. An empty name therefore arrives with size
        // 1, and the address is used instead.
        const QString path = SnapshotPath(QStringLiteral("/pics"), name.constData(), size_t(name.size()) + 1,
                                          address.constData(), size_t(address.size()) + 1,
                                          QStringLiteral("Channel"), channel, time, format);
        QCOMPARE(path, QStringLiteral("/pics/") + file);
    }

    void snapshotPathEdges()
    {
        const QDateTime time(QDate(2024, 1, 2), QTime(3, 4, 5));
        // No snapshot folder: no path, never a file in the current folder or at the root.
        QVERIFY(SnapshotPath(QString(), "Gate", 5, "a", 2, QStringLiteral("Channel"), 0, time, 0).isEmpty());
        // A name field without its terminator is read only up to its size.
        char field[8];
        // Exactly eight bytes are copied, so the field has no terminator and the size alone bounds
        // the read.
        std::memcpy(field, "ABCDEFGH", 8);
        const QString path =
            SnapshotPath(QStringLiteral("/p"), field, sizeof field, "a", 2, QStringLiteral("Ch"), 0, time, 0);
        QCOMPARE(path, QStringLiteral("/p/ABCDEFGH_Ch_1-20240102_030405.jpg"));
        // A long name is cut, so the file name stays short.
        const QByteArray longName(200, 'n');
        // Here the size excludes the terminator, so the 200 characters are all that can be read
        // before the name is cut.
        const QString cut = SnapshotPath(QStringLiteral("/p"), longName.constData(), size_t(longName.size()),
                                         "a", 2, QStringLiteral("Ch"), 0, time, 0);
        // The cut keeps the whole file name, including the channel part and timestamp, under 100
        // bytes.
        QVERIFY(QFileInfo(cut).fileName().toUtf8().size() < 100);
        // A translation of the channel word with a separator stays inside the folder too.
        QCOMPARE(SnapshotPath(QStringLiteral("/p"), "Gate", 5, "a", 2, QStringLiteral("Ch/../x"), 0, time, 0),
                 QStringLiteral("/p/Gate_Ch_.__x_1-20240102_030405.jpg"));
    }

    void exchange_data()
    {
        QTest::addColumn<bool>("srcLive");
        QTest::addColumn<int>("srcKind");
        QTest::addColumn<int>("srcFac");
        QTest::addColumn<bool>("srcOpen");
        QTest::addColumn<bool>("dstExists");
        QTest::addColumn<bool>("dstLive");
        QTest::addColumn<int>("dstKind");
        QTest::addColumn<bool>("ok");
        // An exchange needs exactly one side live, or the target side live, and a target record
        // that exists. It is refused when either side is kind 3 (a tour window), when the source
        // is family 4 or 9, or when the source channel is not open.
        QTest::newRow("live onto empty") << true << 1 << 0 << true << true << false << 0 << true;
        QTest::newRow("empty onto live") << false << 0 << 0 << false << true << true << 1 << true;
        QTest::newRow("neither live") << false << 0 << 0 << false << true << false << 0 << false;
        QTest::newRow("tour window stays") << true << 3 << 0 << true << true << false << 0 << false;
        QTest::newRow("onto a tour window") << true << 1 << 0 << true << true << true << 3 << false;
        QTest::newRow("family 4") << true << 1 << 4 << true << true << false << 0 << false;
        QTest::newRow("family 9") << true << 1 << 9 << true << true << false << 0 << false;
        QTest::newRow("channel not open") << true << 1 << 0 << false << true << false << 0 << false;
        QTest::newRow("no target record") << true << 1 << 0 << true << false << false << 0 << false;
    }
    void exchange()
    {
        QFETCH(bool, srcLive);
        QFETCH(int, srcKind);
        QFETCH(int, srcFac);
        QFETCH(bool, srcOpen);
        QFETCH(bool, dstExists);
        QFETCH(bool, dstLive);
        QFETCH(int, dstKind);
        QFETCH(bool, ok);
        ExchangeSide src;
        src.exists = true;
        src.live = srcLive;
        src.kind = srcKind;
        // The device and channel flags follow the live flag on both sides, so an empty pane has no
        // device and no open channel.
        src.deviceExists = srcLive;
        src.fac = srcFac;
        src.channelOpen = srcOpen;
        ExchangeSide dst;
        dst.exists = dstExists;
        dst.live = dstLive;
        dst.kind = dstKind;
        dst.deviceExists = dstLive;
        dst.channelOpen = dstLive;
        QCOMPARE(CanExchange(src, dst), ok);
    }

    // The message shows at the 10th, 20th, 30th tick, never in between.
    void reconnectTicks()
    {
        // The counter starts at zero, and ReconnectTick advances it in place.
        int counter = 0;
        std::vector<int> shown;
        for (int tick = 1; tick <= 30; ++tick)
            if (ReconnectTick(&counter))
                shown.push_back(tick);
        QCOMPARE(shown, (std::vector<int>{10, 20, 30}));
        // After the 30th tick the counter is back at zero, so it resets each time the message
        // fires rather than growing without bound.
        QCOMPARE(counter, 0);
    }
};

// QTEST_APPLESS_MAIN starts no QApplication; these rules touch no widgets, only value types such
// as QPoint and QDateTime.
QTEST_APPLESS_MAIN(TstLiveViewRules)
#include "tst_liveview_rules.moc"
