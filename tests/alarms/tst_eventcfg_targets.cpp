// The Link Video tab's target table without widgets: rows sorted by pane and in step with the item's
// targets, drops, pane exchanges, cell edits, the record time list, and targets of devices the data
// manager does not know.
#include <QtTest>

#include "LinkTargetRules.h"

namespace {

// Devices 1 and 2 are known ("Gate" and "Yard"); any other id is not.
bool Lookup(int devId, QString* name)
{
    // Unknown ids return false and leave name untouched; the test expects the table to skip such
    // targets when filling, and to refuse drops from them.
    if (devId != 1 && devId != 2)
        return false;
    // The name pointer may be null when a caller only asks whether the device is known.
    if (name)
        *name = devId == 1 ? QStringLiteral("Gate") : QStringLiteral("Yard");
    return true;
}

// Builds a target with fixed defaults; decoder channel 3 lets the exchange test see that settings
// travel with a target, and the re-drop test see that a drop resets them to -1.
AlarmLinkTarget Target(int dev, int channel, int pane, int preset = 0, int stay = 30, int stream = 1)
{
    AlarmLinkTarget t;
    t.nDevID = dev;
    t.nChannel = int16_t(channel);
    t.nWindow = int16_t(pane);
    t.nPreset = int16_t(preset);
    t.nStayTime = stay;
    t.nStream = stream;
    t.nDecoder = 0;
    t.nDecoderChannel = 3;
    return t;
}

// "pane:dev/channel" of every row, in row order.
QString Rows(const LinkTargetTable& table)
{
    // Gives "pane:dev/channel" per row, so a whole table can be compared in one string, e.g.
    // "0:2/4 3:1/0".
    QStringList rows;
    for (int r = 0; r < table.RowCount(); ++r)
        rows << QStringLiteral("%1:%2/%3")
                    .arg(table.Row(r).nWindow)
                    .arg(table.Row(r).nDevID)
                    .arg(table.Row(r).nChannel);
    return rows.join(QLatin1Char(' '));
}

// The same for the item's targets, in list order.
QString Targets(const AlarmLinkItem& item)
{
    QStringList targets;
    for (const AlarmLinkTarget& t : item.Targets())
        targets << QStringLiteral("%1:%2/%3").arg(t.nWindow).arg(t.nDevID).arg(t.nChannel);
    return targets.join(QLatin1Char(' '));
}

// Every row's target is in the item with the same pane and settings.
void CheckInStep(const LinkTargetTable& table, const AlarmLinkItem& item)
{
    // For each row, GetTarget must return 0 and copy the held target with the row's pane, preset,
    // stay and stream, so rows never drift from the item.
    for (int r = 0; r < table.RowCount(); ++r) {
        const AlarmLinkTarget& row = table.Row(r);
        AlarmLinkTarget held;
        QCOMPARE(item.GetTarget(row.nDevID, row.nChannel, &held), 0);
        QCOMPARE(held.nWindow, row.nWindow);
        QCOMPARE(held.nPreset, row.nPreset);
        QCOMPARE(held.nStayTime, row.nStayTime);
        QCOMPARE(held.nStream, row.nStream);
        // Strictly ascending panes also prove that no two rows share a pane.
        if (r > 0)
            QVERIFY(table.Row(r - 1).nWindow < row.nWindow);
    }
}

} // namespace

class TestEventCfgTargets : public QObject {
    Q_OBJECT
private slots:
    void fillSortsByPaneAndSkipsUnknownDevices();
    void fillKeepsTheLaterTargetOfAPane();
    void dropReplacesWhatThePaneShowed();
    void redropMovesTheChannelWithDropSettings();
    void dropIgnored_data();
    void dropIgnored();
    void exchange_data();
    void exchange();
    void removeRowDropsItsTarget();
    void editCell_data();
    void editCell();
    void editOfAMissingTargetChangesNothing();
    void recordTimeList();
};

// Targets at panes 3, 1 (device 99) and 0 fill as "0:2/4 3:1/0": sorted by pane, with the unknown
// device given no row.
void TestEventCfgTargets::fillSortsByPaneAndSkipsUnknownDevices()
{
    AlarmLinkItem item(kMotionDetect);
    item.AddTarget(Target(1, 0, 3));
    item.AddTarget(Target(99, 0, 1)); // a deleted device
    item.AddTarget(Target(2, 4, 0));
    LinkTargetTable table(Lookup);
    table.Bind(&item);
    table.Fill();
    QCOMPARE(Rows(table), QStringLiteral("0:2/4 3:1/0"));
    // The deleted device's target stays in the item, to be saved again.
    QCOMPARE(Targets(item), QStringLiteral("3:1/0 1:99/0 0:2/4"));
    QCOMPARE(table.FindRowByWindow(3), 1);
    // Pane 1 is held only by the unknown device's target, so no row is found for it.
    QCOMPARE(table.FindRowByWindow(1), -1);
    CheckInStep(table, item);
}

// Two targets share pane 2; the one added later (preset 9) gets the row, and the earlier one
// leaves the item too, unlike an unknown device's target.
void TestEventCfgTargets::fillKeepsTheLaterTargetOfAPane()
{
    AlarmLinkItem item(kMotionDetect);
    item.AddTarget(Target(1, 0, 2, 4));
    item.AddTarget(Target(2, 1, 2, 9));
    LinkTargetTable table(Lookup);
    table.Bind(&item);
    table.Fill();
    QCOMPARE(Rows(table), QStringLiteral("2:2/1"));
    QCOMPARE(Targets(item), QStringLiteral("2:2/1"));
    QCOMPARE(table.Row(0).nPreset, int16_t(9));
}

void TestEventCfgTargets::dropReplacesWhatThePaneShowed()
{
    AlarmLinkItem item(kMotionDetect);
    item.AddTarget(Target(1, 0, 0));
    item.AddTarget(Target(1, 1, 2));
    item.AddTarget(Target(2, 0, 5));
    LinkTargetTable table(Lookup);
    table.Bind(&item);
    table.Fill();
    // Dropping device 2 channel 3 on pane 2 evicts 1/1 there, so the item still counts three
    // targets: one removed, one added.
    QVERIFY(table.Drop(2, 3, 2));
    // The old row and target of pane 2 are gone; the new row takes the same place.
    QCOMPARE(Rows(table), QStringLiteral("0:1/0 2:2/3 5:2/0"));
    QVERIFY(!item.HasTarget(1, 1));
    QCOMPARE(item.Targets().size(), size_t(3));
    CheckInStep(table, item);
}

// Dropping a channel that is already linked moves it to the new pane and replaces its preset 7,
// stay 90 and decoder settings with the drop's defaults (preset 0, stay 20, stream 2, decoder
// channel -1).
void TestEventCfgTargets::redropMovesTheChannelWithDropSettings()
{
    AlarmLinkItem item(kMotionDetect);
    item.AddTarget(Target(1, 0, 2, /*preset*/ 7, /*stay*/ 90, /*stream*/ 1));
    LinkTargetTable table(Lookup);
    table.Bind(&item);
    table.Fill();
    QVERIFY(table.Drop(1, 0, 5));
    QCOMPARE(Rows(table), QStringLiteral("5:1/0"));
    QCOMPARE(item.Targets().size(), size_t(1));
    const AlarmLinkTarget& t = item.Targets().front();
    QCOMPARE(t.nWindow, int16_t(5));
    QCOMPARE(t.nPreset, int16_t(0));
    QCOMPARE(t.nStayTime, 20);
    QCOMPARE(t.nStream, 2);
    QCOMPARE(t.nDecoder, 0);
    QCOMPARE(t.nDecoderChannel, int16_t(-1));
    CheckInStep(table, item);
}

void TestEventCfgTargets::dropIgnored_data()
{
    QTest::addColumn<int>("dev");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("pane");
    // Each row must be refused with false and leave both the rows and the item's targets as
    // "1:1/0".
    QTest::addRow("unknown device") << 99 << 0 << 1;
    QTest::addRow("pane below 0") << 1 << 0 << -1;
    QTest::addRow("pane beyond the pop-up") << 1 << 0 << 75;
    QTest::addRow("negative channel") << 1 << -1 << 1;
}

void TestEventCfgTargets::dropIgnored()
{
    QFETCH(int, dev);
    QFETCH(int, channel);
    QFETCH(int, pane);
    AlarmLinkItem item(kMotionDetect);
    item.AddTarget(Target(1, 0, 1));
    LinkTargetTable table(Lookup);
    table.Bind(&item);
    table.Fill();
    QVERIFY(!table.Drop(dev, channel, pane));
    QCOMPARE(Rows(table), QStringLiteral("1:1/0"));
    QCOMPARE(Targets(item), QStringLiteral("1:1/0"));

    // A table that was never bound refuses every drop, even one that would be valid on a bound
    // table.
    LinkTargetTable unbound(Lookup);
    QVERIFY(!unbound.Drop(1, 0, 1)); // no item: nothing to edit
}

void TestEventCfgTargets::exchange_data()
{
    QTest::addColumn<QString>("before"); // "pane:dev/channel" targets of the item
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("after"); // rows
    // With a row in both panes, the two swap, and the order of a and b gives the same result.
    QTest::addRow("both panes, 1 onto 3") << "1:1/0 3:2/5" << 1 << 3 << "1:2/5 3:1/0";
    QTest::addRow("both panes, 3 onto 1") << "1:1/0 3:2/5" << 3 << 1 << "1:2/5 3:1/0";
    QTest::addRow("first row into an empty pane") << "0:1/0 4:2/5" << 0 << 2 << "2:1/0 4:2/5";
    // An empty pane given first still moves the row: pane 0's row goes to 6 and is re-sorted after
    // pane 4.
    QTest::addRow("empty pane onto a row: it moves") << "0:1/0 4:2/5" << 6 << 0 << "4:2/5 6:1/0";
    QTest::addRow("last row past the others") << "0:1/0 4:2/5" << 4 << 9 << "0:1/0 9:2/5";
    // If neither pane holds a row, or both arguments name the same pane, nothing changes.
    QTest::addRow("two empty panes") << "0:1/0" << 3 << 5 << "0:1/0";
    QTest::addRow("a pane onto itself") << "0:1/0" << 0 << 0 << "0:1/0";
}

void TestEventCfgTargets::exchange()
{
    QFETCH(QString, before);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QString, after);
    AlarmLinkItem item(kMotionDetect);
    // Presets are numbered 1, 2, … in the order of "before", so each row's preset tells which
    // original entry it came from.
    int preset = 1;
    for (const QString& t : before.split(QLatin1Char(' '))) {
        const QStringList f = t.split(QRegularExpression(QStringLiteral("[:/]")));
        item.AddTarget(Target(f[1].toInt(), f[2].toInt(), f[0].toInt(), preset++));
    }
    LinkTargetTable table(Lookup);
    table.Bind(&item);
    table.Fill();
    table.Exchange(a, b);
    QCOMPARE(Rows(table), after);
    QCOMPARE(item.Targets().size(), size_t(table.RowCount()));
    CheckInStep(table, item);
    // A target keeps its own settings when it changes panes.
    for (int r = 0; r < table.RowCount(); ++r) {
        const AlarmLinkTarget& row = table.Row(r);
        // The regular expression ignores the pane, so it finds the entry's original position by
        // dev/channel even after a move; preset must then be that position plus one.
        const int index =
            before.split(QLatin1Char(' '))
                .indexOf(QRegularExpression(QStringLiteral("\\d+:%1/%2").arg(row.nDevID).arg(row.nChannel)));
        QCOMPARE(int(row.nPreset), index + 1);
        // Decoder channel 3 from Target survives the exchange, whereas a drop resets it.
        QCOMPARE(row.nDecoderChannel, int16_t(3));
    }
}

void TestEventCfgTargets::removeRowDropsItsTarget()
{
    AlarmLinkItem item(kMotionDetect);
    item.AddTarget(Target(1, 0, 0));
    item.AddTarget(Target(2, 1, 1));
    LinkTargetTable table(Lookup);
    table.Bind(&item);
    table.Fill();
    // Removing a row also takes its target out of the item; row 5 does not exist, and removing it
    // leaves the one remaining row in place.
    table.RemoveRow(0);
    QCOMPARE(Rows(table), QStringLiteral("1:2/1"));
    QCOMPARE(Targets(item), QStringLiteral("1:2/1"));
    table.RemoveRow(5); // no such row
    QCOMPARE(table.RowCount(), 1);
}

void TestEventCfgTargets::editCell_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("stream");
    QTest::addColumn<int>("stay");
    // The target starts with preset 4, stream 1, stay 30.
    QTest::addRow("preset number") << int(LinkTargetTable::ColPreset) << "17" << 17 << 1 << 30;
    QTest::addRow("preset none") << int(LinkTargetTable::ColPreset) << "None" << 0 << 1 << 30;
    QTest::addRow("preset not a number") << int(LinkTargetTable::ColPreset) << "x7" << 0 << 1 << 30;
    // 70000 exceeds the int16_t range (max 32767), so the expected preset is 0 rather than a
    // wrapped value.
    QTest::addRow("preset past 16 bits") << int(LinkTargetTable::ColPreset) << "70000" << 0 << 1 << 30;
    // The last argument to EditCell is "Main Stream"; the test expects that text to give stream 1
    // and "Sub Stream" to give 2, each leaving the preset at 4.
    QTest::addRow("main stream") << int(LinkTargetTable::ColStream) << "Main Stream" << 4 << 1 << 30;
    QTest::addRow("sub stream") << int(LinkTargetTable::ColStream) << "Sub Stream" << 4 << 2 << 30;
    QTest::addRow("stay time") << int(LinkTargetTable::ColStay) << "43200" << 4 << 1 << 43200;
    // A stay text that is not a number is expected to give 0 seconds.
    QTest::addRow("stay not a number") << int(LinkTargetTable::ColStay) << "soon" << 4 << 1 << 0;
    // Editing the device column still returns true, but no field of the target changes.
    QTest::addRow("read-only column") << int(LinkTargetTable::ColDevice) << "Other" << 4 << 1 << 30;
}

void TestEventCfgTargets::editCell()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(int, preset);
    QFETCH(int, stream);
    QFETCH(int, stay);
    AlarmLinkItem item(kMotionDetect);
    item.AddTarget(Target(2, 0, 0));
    // This target in pane 6 sorts after pane 0, so it is row 1, the row every edit addresses.
    item.AddTarget(Target(1, 3, 6, 4, 30, 1));
    LinkTargetTable table(Lookup);
    table.Bind(&item);
    table.Fill();
    QVERIFY(table.EditCell(1, column, text, QStringLiteral("Main Stream")));
    AlarmLinkTarget t;
    QCOMPARE(item.GetTarget(1, 3, &t), 0);
    QCOMPARE(int(t.nPreset), preset);
    QCOMPARE(t.nStream, stream);
    QCOMPARE(t.nStayTime, stay);
    // No column edit may move the target to another pane.
    QCOMPARE(t.nWindow, int16_t(6));
    CheckInStep(table, item);
}

void TestEventCfgTargets::editOfAMissingTargetChangesNothing()
{
    AlarmLinkItem item(kMotionDetect);
    item.AddTarget(Target(1, 3, 6));
    LinkTargetTable table(Lookup);
    table.Bind(&item);
    table.Fill();
    // The target is removed from the item behind the table's back, so row 0 still exists, yet its
    // edit must fail and add nothing back.
    item.RemoveTarget(1, 3);
    QVERIFY(!table.EditCell(0, LinkTargetTable::ColStay, QStringLiteral("50"), QString()));
    QVERIFY(item.IsLinkListEmpty());
    // Row 4 never existed, and editing it also fails.
    QVERIFY(!table.EditCell(4, LinkTargetTable::ColStay, QStringLiteral("50"), QString()));
}

void TestEventCfgTargets::recordTimeList()
{
    // RecordTimeIndex maps seconds to a position in the record time list: 20 is first and 120
    // sixth; 30 and 0 are not in the list and give -1.
    QCOMPARE(LinkTargetTable::RecordTimeIndex(20), 0);
    QCOMPARE(LinkTargetTable::RecordTimeIndex(120), 5);
    QCOMPARE(LinkTargetTable::RecordTimeIndex(30), -1);
    QCOMPARE(LinkTargetTable::RecordTimeIndex(0), -1);
}

QTEST_GUILESS_MAIN(TestEventCfgTargets)
#include "tst_eventcfg_targets.moc"
