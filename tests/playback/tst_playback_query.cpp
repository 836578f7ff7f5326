// The record query pane offscreen: its rules as tables (record type codes, the checks of a search with
// their texts, the local file position, the checked channels' order), and the pane over a scratch data
// folder: its device tree (rights, channel names, the nine-channel list, devices leaving), the checks
// shown before anything is sent, the queries it stores and posts one channel at a time, the Local
// pane's form and search, and play by time.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>
#include <limits>

#include "BoxAnswerer.h"
#include "CDeviceTreeWidget.h"
#include "CPlaybackMenuwnd.h"
#include "CPlaybackStore.h"
#include "DataNotifier.h"
#include "DefDateTimeEdit.h"
#include "LogicFakes.h"
#include "PlaybackQueryFixture.h"
#include "PlaybackQueryRules.h"

namespace {

// Tests the record query pane, CPlaybackMenuwnd, in two parts: free rules from PlaybackQueryRules
// checked by tables, and real panes built over a PlaybackQueryFixture that supplies devices
// through AddDevice and a context holding channel rights. Each pane test sets up the fixture
// before the pane, whose tree is filled from the fixture's devices. FakeRequestEntry records
// posted 402 messages, BoxAnswerer gathers message-box texts, and PostedQueries reads each posted
// query number back from CPlaybackStore. A search click posts the first checked channel, and each
// QueryNextChannel call posts the next until none is left. DataNotifier calls drive devices
// changing, logging out and in, and being removed.
QDateTime At(int dayOffset, int h, int m, int s = 0)
{
    return QDateTime(QDate::currentDate().addDays(dayOffset), QTime(h, m, s));
}

// The channel items of the tree, depth first, by "device text/channel text".
QList<QTreeWidgetItem*> ChannelItems(QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> out;
    // The walker recurses into every child, so channels are found at any depth below groups and
    // devices. The lambda is held in a std::function so that it can call itself.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        if (item->data(0, ItemRoleKind).toInt() == NodeChannel)
            out << item;
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
    return out;
}

QTreeWidgetItem* ChannelItem(QTreeWidget* tree, int devId, int channel)
{
    // Matches the device id and channel number kept in item roles. It returns nullptr when the
    // tree does not show that channel.
    for (QTreeWidgetItem* item : ChannelItems(tree))
        if (item->data(0, ItemRoleDevice).toInt() == devId && item->data(0, ItemRoleId).toInt() == channel)
            return item;
    return nullptr;
}

QStringList ChannelTexts(QTreeWidget* tree, int devId)
{
    QStringList out;
    // One device's channel texts in tree order. An empty list means this tree shows no channel of
    // that device.
    for (QTreeWidgetItem* item : ChannelItems(tree))
        if (item->data(0, ItemRoleDevice).toInt() == devId)
            out << item->text(0);
    return out;
}

// The channels of the query records of the 402 requests posted, in order, as "dev:channel:type".
QStringList PostedQueries(FakeRequestEntry& entry)
{
    QStringList out;
    // param[0] of each posted message is the query number. A number with no stored condition is
    // listed as "unstored" instead of stopping the loop.
    for (const Inner_Msg_t& m : entry.Posted(402)) {
        VG_Record_Query_Info q{};
        if (CPlaybackStore::GetInstance()->GetQueryCondition(int(m.param[0]), &q) != 0)
            out << QStringLiteral("unstored");
        else
            out << QStringLiteral("%1:%2:%3").arg(q.nDeviceId).arg(q.nChannel).arg(q.nRecordType);
    }
    return out;
}

void SetSpan(CPlaybackMenuwnd& pane, const QDateTime& start, const QDateTime& finish)
{
    // Puts start and finish into the pane's two date editors, from which the search and play by
    // time take their span.
    pane.dateTimeEditStart->getDateTime(start);
    pane.dateTimeEditFinish->getDateTime(finish);
}

} // namespace

// Every pane test sets up its PlaybackQueryFixture and adds devices before building a pane, since
// the pane's tree shows the devices present when it is made.
class TestPlaybackQuery : public QObject {
    Q_OBJECT

private slots:
    // ---- Rules ------------------------------------------------------------------------------------

    void recordTypeCodes_data()
    {
        QTest::addColumn<int>("itemData");
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("picture");
        // Picture codes are the record codes plus 10. Combo data 1 to 5 map to record codes 3, 4,
        // 1, 2 and 5, and unknown or negative data fall back to 0, all records.
        QTest::newRow("all records") << 0 << 0 << 10;
        QTest::newRow("time records") << 1 << 3 << 13;
        QTest::newRow("manual record") << 2 << 4 << 14;
        QTest::newRow("alarm sensor") << 3 << 1 << 11;
        QTest::newRow("motion record") << 4 << 2 << 12;
        QTest::newRow("intelligent record") << 5 << 5 << 15;
        QTest::newRow("unknown data") << 9 << 0 << 10;
        QTest::newRow("negative data") << -1 << 0 << 10;
    }
    void recordTypeCodes()
    {
        QFETCH(int, itemData);
        QFETCH(int, record);
        QFETCH(int, picture);
        QCOMPARE(RecordTypeCode(itemData, false), record);
        QCOMPARE(RecordTypeCode(itemData, true), picture);
        // Record -> Picture -> Record comes back to the record code; switching twice changes nothing.
        QCOMPARE(RecordTypeCodeFor(record, true), picture);
        QCOMPARE(RecordTypeCodeFor(RecordTypeCodeFor(record, true), false), record);
        QCOMPARE(RecordTypeCodeFor(picture, true), picture);
    }

    void searchChecks_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("finish");
        QTest::addColumn<bool>("noChannel");
        QTest::addColumn<bool>("ticksOffline");
        QTest::addColumn<QString>("key");
        // Each key has a context before the dot; the pane's message boxes show the text after it,
        // as the refused-search test below checks.
        const QString order = QStringLiteral("PlayBack.End time earlier than the start time!");
        const QString day = QStringLiteral("PlayBack.Start time and end times need to be on the same day!");
        const QString channel = QStringLiteral("PlayBack.Please select one channel to search!");
        const QString offline = QStringLiteral("toolFuction.The device is not online!");
        // The first failing check wins, in this order: finish after start, then both on one day,
        // then a channel, then offline ticks. Equal times fail the order check, while a finish one
        // second later passes.
        QTest::newRow("equal times") << At(0, 10, 0) << At(0, 10, 0) << false << false << order;
        QTest::newRow("finish first, same day") << At(0, 12, 0) << At(0, 11, 59) << false << false << order;
        QTest::newRow("23:00 to 01:00 next day") << At(-1, 23, 0) << At(0, 1, 0) << false << false << day;
        QTest::newRow("finish first, other days: order first")
            << At(0, 1, 0) << At(-1, 23, 0) << true << false << order;
        QTest::newRow("no channel") << At(0, 0, 0) << At(0, 23, 59, 59) << true << false << channel;
        // With nothing checked, ticks on an offline device turn the channel message into the
        // offline one. A checked channel passes even beside such ticks.
        QTest::newRow("ticks of an offline device only")
            << At(0, 0, 0) << At(0, 23, 59, 59) << true << true << offline;
        QTest::newRow("ticks of an offline device, the span first")
            << At(0, 12, 0) << At(0, 11, 0) << true << true << order;
        QTest::newRow("a channel beside ticks of an offline device")
            << At(0, 0, 0) << At(0, 23, 59, 59) << false << true << QString();
        QTest::newRow("a day with a channel")
            << At(0, 0, 0) << At(0, 23, 59, 59) << false << false << QString();
        QTest::newRow("one second") << At(0, 8, 0, 0) << At(0, 8, 0, 1) << false << false << QString();
    }
    void searchChecks()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, finish);
        QFETCH(bool, noChannel);
        QFETCH(bool, ticksOffline);
        QFETCH(QString, key);
        // A null result means the search may go on, which the row's empty key stands for.
        const char* failure = QueryCheckFailure(start, finish, noChannel, ticksOffline);
        QCOMPARE(failure ? QString::fromLatin1(failure) : QString(), key);
    }

    void localPlayPermille_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("permille");
        // The fraction is scaled by 1000 and truncated, so 0.9999 gives 999 rather than 1000.
        // Anything above 1, the -1 of no file and NaN all give 0.
        QTest::newRow("37.5 %") << 0.375 << 375;
        QTest::newRow("start") << 0.0 << 0;
        QTest::newRow("end") << 1.0 << 1000;
        QTest::newRow("truncated") << 0.9999 << 999;
        QTest::newRow("above the end") << 1.2 << 0;
        QTest::newRow("no file (-1)") << -1.0 << 0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void localPlayPermille()
    {
        QFETCH(double, fraction);
        QFETCH(int, permille);
        QCOMPARE(LocalPlayPermille(fraction), permille);
    }

    void checkedFifoKeepsNineInCheckingOrder()
    {
        // CheckedFifo holds up to nine items in the order they were checked. Follow adds or
        // removes one by its flag and returns the item it dropped to make room, or nullptr if it
        // dropped none.
        CheckedFifo<int*> fifo;
        // Only the addresses of the array serve as items; their values are never read.
        int items[11];
        for (int i = 0; i < 9; ++i)
            QCOMPARE(fifo.Follow(&items[i], true), static_cast<int*>(nullptr));
        // The tenth pushes out the first.
        QCOMPARE(fifo.Follow(&items[9], true), &items[0]);
        QCOMPARE(fifo.Size(), 9);
        QCOMPARE(fifo.Items().first(), &items[1]);
        QCOMPARE(fifo.Items().last(), &items[9]);
        // Unchecked and checked again: it moves to the end.
        fifo.Follow(&items[3], false);
        QVERIFY(!fifo.Contains(&items[3]));
        fifo.Follow(&items[3], true);
        QCOMPARE(fifo.Items().last(), &items[3]);
        QCOMPARE(fifo.Size(), 9);
        // A box that reports checked again while listed changes nothing.
        QCOMPARE(fifo.Follow(&items[5], true), static_cast<int*>(nullptr));
        QCOMPARE(fifo.Size(), 9);
    }

    void queryRecordFields()
    {
        QueryTarget t;
        t.devId = 12;
        t.channel = 3;
        t.deviceFlag = 1;
        // The address is 300 bytes long; strnlen below finds 255 characters in the field, so the
        // cut keeps a NUL at the end.
        t.address = QByteArray(300, 'a'); // longer than the field: cut, NUL kept
        const QDateTime start = At(0, 8, 0), finish = At(0, 9, 0);
        // MakeQueryRecord's last argument sets byPicture. The record type (13 here) is passed
        // through unchanged.
        const VG_Record_Query_Info q = MakeQueryRecord(t, start, finish, 13, true);
        QCOMPARE(int(q.byPicture), 1);
        QCOMPARE(int(q.byDeviceFlag), 1);
        QCOMPARE(q.nDeviceId, 12);
        QCOMPARE(q.nChannel, 3);
        // Times go out as seconds since the epoch, cut to 32 bits.
        QCOMPARE(q.tBegin, uint32_t(start.toSecsSinceEpoch()));
        QCOMPARE(q.tEnd, uint32_t(finish.toSecsSinceEpoch()));
        QCOMPARE(q.nRecordType, 13);
        // At most 320 entries are asked for. The query number and login handle are left 0 for the
        // store and the logic layer to fill.
        QCOMPARE(q.nMaxEntries, 320);
        QCOMPARE(q.nClientMark, 1);
        QCOMPARE(q.nQueryNo, 0);
        QCOMPARE(q.nLoginHandle, 0);
        QCOMPARE(int(strnlen(q.szDeviceAddress, sizeof q.szDeviceAddress)), 255);
        // QuerySpanText joins both ends in yyyy.MM.dd hh:mm:ss with a dash between them.
        QCOMPARE(QuerySpanText(start, finish), start.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")) +
                                                   QLatin1Char('-') +
                                                   finish.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")));
    }

    // ---- The device tree --------------------------------------------------------------------------

    void deviceTreeShowsLoggedInDevicesWithNamedChannels()
    {
        PlaybackQueryFixture fx;
        // Stored names for channels 0 and 2, an empty one for 1; 34 channels, so 32 and 33 lie beyond
        // the name table.
        const int nvr = fx.AddDevice("NVR", "10.0.0.5", 34, true,
                                     {QStringLiteral("Gate"), QString(), QStringLiteral("Yard")});
        const int plain = fx.AddDevice("", "10.0.0.6", 2, true);
        const int offline = fx.AddDevice("Off", "10.0.0.7", 2, false);
        CPlaybackMenuwnd device(nullptr, kDevicePane);
        CPlaybackMenuwnd local(nullptr, kLocalPane);

        // A channel with no stored name, an empty one, or one beyond the name table is shown as
        // Channel plus its one-based number. For example, index 1 shows Channel2 and index 33
        // shows Channel34.
        const QStringList texts = ChannelTexts(device.Backtree, nvr);
        QCOMPARE(texts.size(), 34);
        QCOMPARE(texts[0], QStringLiteral("Gate"));
        QCOMPARE(texts[1], QStringLiteral("Channel2"));
        QCOMPARE(texts[2], QStringLiteral("Yard"));
        QCOMPARE(texts[3], QStringLiteral("Channel4"));
        QCOMPARE(texts[32], QStringLiteral("Channel33"));
        QCOMPARE(texts[33], QStringLiteral("Channel34"));
        QCOMPARE(ChannelTexts(device.Backtree, plain), (QStringList{"Channel1", "Channel2"}));
        // The device item shows the address when the name is empty.
        QCOMPARE(ChannelItem(device.Backtree, plain, 0)->parent()->text(0), QStringLiteral("10.0.0.6"));

        // Device pane: logged-in devices, channels with boxes; Local pane: every device, no boxes.
        QVERIFY(ChannelTexts(device.Backtree, offline).isEmpty());
        QCOMPARE(ChannelTexts(local.Backtree, offline).size(), 2);
        QVERIFY(ChannelItem(device.Backtree, nvr, 0)->flags() & Qt::ItemIsUserCheckable);
        QCOMPARE(ChannelItem(device.Backtree, nvr, 0)->checkState(0), Qt::Unchecked);
        // Local pane items carry no check state at all, which is not the same as being unchecked.
        QVERIFY(!ChannelItem(local.Backtree, nvr, 0)->data(0, Qt::CheckStateRole).isValid());
    }

    void deviceTreeShowsOnlyChannelsWithThePlaybackRight()
    {
        PlaybackQueryFixture fx;
        const int dev = fx.AddDevice("NVR", "10.0.0.5", 5, true);
        // Bit 2 is the playback right: 1 (preview only) hides, 2 and 3 show, no entry hides.
        fx.Context()->mapChannelRight = {{ChannelRights::Key(dev, 0), QStringLiteral("1")},
                                         {ChannelRights::Key(dev, 1), QStringLiteral("2")},
                                         {ChannelRights::Key(dev, 2), QStringLiteral("3")},
                                         {ChannelRights::Key(dev, 4), QStringLiteral("0")}};
        {
            // The block ends this pane before the rights are replaced, so that a second pane is
            // built under the new map.
            CPlaybackMenuwnd pane(nullptr, kDevicePane);
            QCOMPARE(ChannelTexts(pane.Backtree, dev), (QStringList{"Channel2", "Channel3"}));
        }
        // With every channel allowed, all five channels show.
        fx.Context()->mapChannelRight = ChannelRights::AllChannels();
        CPlaybackMenuwnd pane(nullptr, kDevicePane);
        QCOMPARE(ChannelTexts(pane.Backtree, dev).size(), 5);
    }

    void checkingATenthChannelClearsTheFirst()
    {
        PlaybackQueryFixture fx;
        const int dev = fx.AddDevice("NVR", "10.0.0.5", 10, true);
        CPlaybackMenuwnd pane(nullptr, kDevicePane);
        // Checking ten channels one by one makes the tenth uncheck channel 0 in the tree itself,
        // not only drop it from the list, as in the fifo test above.
        for (int c = 0; c < 10; ++c)
            ChannelItem(pane.Backtree, dev, c)->setCheckState(0, Qt::Checked);
        QCOMPARE(ChannelItem(pane.Backtree, dev, 0)->checkState(0), Qt::Unchecked);
        QCOMPARE(pane.CheckedItems().size(), 9);
        QCOMPARE(pane.CheckedItems().first(), ChannelItem(pane.Backtree, dev, 1));
        QCOMPARE(pane.CheckedItems().last(), ChannelItem(pane.Backtree, dev, 9));
        // Unchecked and checked again: last in the list.
        ChannelItem(pane.Backtree, dev, 4)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(pane.CheckedItems().size(), 8);
        ChannelItem(pane.Backtree, dev, 4)->setCheckState(0, Qt::Checked);
        QCOMPARE(pane.CheckedItems().last(), ChannelItem(pane.Backtree, dev, 4));
    }

    void devicesLeavingTakeTheirCheckedChannels()
    {
        PlaybackQueryFixture fx;
        const int a = fx.AddDevice("A", "10.0.0.5", 8, true);
        const int b = fx.AddDevice("B", "10.0.0.6", 2, true);
        CPlaybackMenuwnd device(nullptr, kDevicePane);
        CPlaybackMenuwnd local(nullptr, kLocalPane);
        ChannelItem(device.Backtree, a, 1)->setCheckState(0, Qt::Checked);
        ChannelItem(device.Backtree, a, 6)->setCheckState(0, Qt::Checked);
        ChannelItem(device.Backtree, b, 0)->setCheckState(0, Qt::Checked);

        // Fewer channels: the items after the 4th go, with their boxes; the kept ones keep their texts.
        {
            // The channel count is changed under the data manager's lock, as the pane reads
            // devices through the same manager.
            CDataManager* mgr = CDataManager::GetInstance();
            DeviceRef dev(mgr->GetDevice(a));
            mgr->Lock();
            dev->nTotalChannel = 4;
            mgr->Unlock();
        }
        // The changed text proves that the first four items are kept as they were rather than
        // built anew. DeviceChanged then cuts channels 4 to 7, and the checked channel 6 goes with
        // its item.
        ChannelItem(device.Backtree, a, 0)->setText(0, QStringLiteral("kept"));
        DataNotifier::Instance()->DeviceChanged(a);
        QCOMPARE(ChannelTexts(device.Backtree, a), (QStringList{"kept", "Channel2", "Channel3", "Channel4"}));
        // Of the three checks, channel 6 of A went with its item, which leaves two.
        QCOMPARE(device.CheckedItems().size(), 2);

        // Logged out: gone from the Device pane with its checked channel; the Local pane keeps it.
        DataNotifier::Instance()->DeviceLoggedOut(a, 0);
        QVERIFY(ChannelTexts(device.Backtree, a).isEmpty());
        QCOMPARE(device.CheckedItems(), (QList<QTreeWidgetItem*>{ChannelItem(device.Backtree, b, 0)}));
        QCOMPARE(ChannelTexts(local.Backtree, a).size(), 4);

        // Back in: shown again, its checked channel checked again, after the one checked meanwhile.
        DataNotifier::Instance()->DeviceLoggedIn(a);
        QCOMPARE(ChannelTexts(device.Backtree, a).size(), 4);
        QCOMPARE(ChannelItem(device.Backtree, a, 1)->checkState(0), Qt::Checked);
        QCOMPARE(device.CheckedItems(), (QList<QTreeWidgetItem*>{ChannelItem(device.Backtree, b, 0),
                                                                 ChannelItem(device.Backtree, a, 1)}));
        // Deleted: its checks are gone for good.
        DataNotifier::Instance()->DeviceLoggedOut(a, 0);
        DataNotifier::Instance()->DeviceRemoving(a, 0);
        // ParkedChannels holds the checks of a device that is away. Removing the device empties
        // it, so its next login brings no checks back.
        QVERIFY(device.ParkedChannels(a).isEmpty());
        DataNotifier::Instance()->DeviceLoggedIn(a);
        QCOMPARE(ChannelItem(device.Backtree, a, 1)->checkState(0), Qt::Unchecked);

        // The root group emptied: nothing checked is left.
        DataNotifier::Instance()->GroupRemoved(0);
        // Removing group 0 takes every device with it, so neither checks nor channel items remain.
        QVERIFY(device.CheckedItems().isEmpty());
        QVERIFY(ChannelItems(device.Backtree).isEmpty());
    }

    // A device with four checked channels logs out and in, twice, with a device of its own group
    // below it: the checked list never names a channel the tree does not show, each return brings the
    // device back in its place, as expanded as it was, with its four checks in their order; a search
    // then asks for those channels, and a play by time of the searched day or a search while the device
    // is away says that the device is not online.
    void checksOfADeviceThatLogsOutComeBackWithIt()
    {
        PlaybackQueryFixture fx;
        const int nvr = fx.AddDevice("NVR", "10.0.0.5", 8, true);
        const int other = fx.AddDevice("Other", "10.0.0.6", 2, true);
        FakeRequestEntry entry;
        CPlaybackMenuwnd pane(nullptr, kDevicePane);
        // A span inside one day, so the searches below pass the day check.
        SetSpan(pane, At(0, 0, 0), At(0, 18, 0));
        // A device item is reached as the parent of its channel 0, and its group as the parent of
        // the device item.
        const auto deviceItem = [&](int devId) { return ChannelItem(pane.Backtree, devId, 0)->parent(); };
        QTreeWidgetItem* group = deviceItem(nvr)->parent();
        QCOMPARE(group->indexOfChild(deviceItem(nvr)), 0);
        deviceItem(nvr)->setExpanded(true);
        for (int c : {1, 2, 3, 5})
            ChannelItem(pane.Backtree, nvr, c)->setCheckState(0, Qt::Checked);
        // Every checked channel is one the tree shows, with its box set.
        const auto namesOnlyShownItems = [&] {
            for (const PlaybackChannelKey& key : pane.CheckedChannels()) {
                QTreeWidgetItem* item = ChannelItem(pane.Backtree, key.devId, key.channel);
                if (!item || item->checkState(0) != Qt::Checked)
                    return false;
            }
            return true;
        };
        pane.btnSearch->click();
        // The click posts the first of the four checked channels. Of these four calls, three post
        // the rest and the last finds none left and enables the search button again.
        for (int i = 0; i < 4; ++i)
            pane.QueryNextChannel();
        QCOMPARE(PostedQueries(entry).size(), 4);
        QVERIFY(pane.btnSearch->isEnabled());

        // Round 0 starts with no channel of the other device checked and round 1 with its channel
        // 0. That is why the checked list holds round entries while the NVR is away.
        for (int round = 0; round < 2; ++round) {
            DataNotifier::Instance()->DeviceLoggedOut(nvr, 0);
            QVERIFY(ChannelTexts(pane.Backtree, nvr).isEmpty());
            QVERIFY(namesOnlyShownItems());
            QCOMPARE(pane.CheckedChannels().size(), round);
            // The NVR's checks wait in its parked list in their order, and none of them stays in
            // the checked list.
            QCOMPARE(pane.ParkedChannels(nvr), (QList<int>{1, 2, 3, 5}));
            Time_Play_Info_t list[kMaxCheckedChannels];
            {
                BoxAnswerer boxes;
                // In both rounds play by time returns 0 with only the offline text. This holds
                // even in round 1, where a channel of the other device is checked.
                QCOMPARE(pane.GetTimePlayList(list, 8, 0, 0, nullptr), 0);
                QCOMPARE(boxes.texts, QStringList{"The device is not online!"});
            }
            // A channel of the other device checked meanwhile, then the NVR is back.
            ChannelItem(pane.Backtree, other, round)->setCheckState(0, Qt::Checked);
            DataNotifier::Instance()->DeviceLoggedIn(nvr);
            QVERIFY(namesOnlyShownItems());
            // The device item comes back at index 0 of its group, its place before it left.
            QCOMPARE(group->indexOfChild(deviceItem(nvr)), 0);
            QVERIFY(deviceItem(nvr)->isExpanded());
            QList<PlaybackChannelKey> expected;
            for (int c = 0; c <= round; ++c)
                expected.append(PlaybackChannelKey{other, c});
            for (int c : {1, 2, 3, 5})
                expected.append(PlaybackChannelKey{nvr, c});
            // Returning checks go after those made while the device was away, in their old order
            // 1, 2, 3, 5.
            QCOMPARE(pane.CheckedChannels(), expected);
            ChannelItem(pane.Backtree, other, round)->setCheckState(0, Qt::Unchecked);
            if (round == 0)
                ChannelItem(pane.Backtree, other, 0)->setCheckState(0, Qt::Checked);
        }
        // A search after the returns asks for the checked channels.
        entry.Clear();
        pane.btnSearch->click();
        // Five channels are checked: the click posts the first, four calls post the rest and the
        // fifth call ends the run.
        for (int i = 0; i < 5; ++i)
            pane.QueryNextChannel();
        QCOMPARE(PostedQueries(entry),
                 (QStringList{QStringLiteral("%1:0:0").arg(other), QStringLiteral("%1:1:0").arg(nvr),
                              QStringLiteral("%1:2:0").arg(nvr), QStringLiteral("%1:3:0").arg(nvr),
                              QStringLiteral("%1:5:0").arg(nvr)}));
        // After the run the current item is the first channel queried, as it was set when the
        // click posted it.
        QCOMPARE(pane.Backtree->currentItem(), ChannelItem(pane.Backtree, other, 0));
        // A search while it is away says so (not that nothing is ticked), and asks only for what the tree
        // shows ticked: the other device's channel, then nothing once that is unticked.
        DataNotifier::Instance()->DeviceLoggedOut(nvr, 0);
        // On the first pass the other device's channel 0 is ticked and queried, and the pass
        // unticks it. The second pass then asks for nothing, yet still shows the offline text and
        // leaves the search enabled.
        for (const QStringList& asked : {QStringList{QStringLiteral("%1:0:0").arg(other)}, QStringList{}}) {
            entry.Clear();
            BoxAnswerer boxes;
            pane.btnSearch->click();
            QCOMPARE(boxes.texts, QStringList{"The device is not online!"});
            pane.QueryNextChannel();
            QCOMPARE(PostedQueries(entry), asked);
            QVERIFY(pane.btnSearch->isEnabled());
            ChannelItem(pane.Backtree, other, 0)->setCheckState(0, Qt::Unchecked);
        }
        DataNotifier::Instance()->DeviceLoggedIn(nvr);
        // Back in, its four parked checks return.
        QCOMPARE(pane.CheckedChannels().size(), 4);
        // The current item, a channel of the NVR, goes to the group while it is away (not to the other
        // device, which the tree itself would choose) and comes back with it.
        pane.Backtree->setCurrentItem(ChannelItem(pane.Backtree, nvr, 3));
        DataNotifier::Instance()->DeviceLoggedOut(nvr, 0);
        QCOMPARE(pane.Backtree->currentItem(), group);
        DataNotifier::Instance()->DeviceLoggedIn(nvr);
        QCOMPARE(pane.Backtree->currentItem(), ChannelItem(pane.Backtree, nvr, 3));
        // Collapsed when it leaves: collapsed when it comes back.
        deviceItem(nvr)->setExpanded(false);
        DataNotifier::Instance()->DeviceLoggedOut(nvr, 0);
        DataNotifier::Instance()->DeviceLoggedIn(nvr);
        QVERIFY(!deviceItem(nvr)->isExpanded());
        QVERIFY(namesOnlyShownItems());
    }

    // ---- The search -------------------------------------------------------------------------------

    void startsWithTodayFromMidnight()
    {
        PlaybackQueryFixture fx;
        CPlaybackMenuwnd pane(nullptr, kDevicePane);
        // A new device pane spans today from 00:00:00 to 23:59:59, with all records and no query
        // number yet.
        QCOMPARE(pane.dateTimeEditStart->dateTime(), At(0, 0, 0, 0));
        QCOMPARE(pane.dateTimeEditFinish->dateTime(), At(0, 23, 59, 59));
        QCOMPARE(pane.RecordTypeCodeNow(), 0);
        QCOMPARE(pane.CurrentQueryNumber(), 0);
    }

    void refusedSearchesShowTheirTextAndSendNothing_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("finish");
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("text");
        QTest::newRow("equal") << At(0, 10, 0) << At(0, 10, 0) << true
                               << "End time earlier than the start time!";
        QTest::newRow("two days") << At(-1, 23, 0) << At(0, 1, 0) << true
                                  << "Start time and end times need to be on the same day!";
        QTest::newRow("no channel") << At(0, 0, 0) << At(0, 23, 0) << false
                                    << "Please select one channel to search!";
    }
    void refusedSearchesShowTheirTextAndSendNothing()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, finish);
        QFETCH(bool, check);
        QFETCH(QString, text);
        PlaybackQueryFixture fx;
        const int dev = fx.AddDevice("NVR", "10.0.0.5", 4, true);
        FakeRequestEntry entry;
        CPlaybackMenuwnd pane(nullptr, kDevicePane);
        // The two span rows check a channel, so only the span can fail. The last row checks none.
        if (check)
            ChannelItem(pane.Backtree, dev, 0)->setCheckState(0, Qt::Checked);
        SetSpan(pane, start, finish);
        QSignalSpy searched(&pane, &CPlaybackMenuwnd::sig_Searched);
        BoxAnswerer boxes;
        pane.btnSearch->click();
        // Exactly one box is shown, with the text after the key's dot. No 402 is posted,
        // sig_Searched is not emitted and the button stays enabled.
        QCOMPARE(boxes.texts, QStringList{text});
        QVERIFY(entry.Posted(402).empty());
        QCOMPARE(searched.count(), 0);
        QVERIFY(pane.btnSearch->isEnabled());
    }

    void severalChannelsAreQueriedOneAfterAnother()
    {
        PlaybackQueryFixture fx;
        const int dev = fx.AddDevice("NVR", "10.0.0.5", 4, true, {}, 1);
        FakeRequestEntry entry;
        CPlaybackMenuwnd pane(nullptr, kDevicePane);
        // The channels are checked in the order 2, 0, 3, and that order, not the channel order, is
        // the order of the queries.
        QTreeWidgetItem* a = ChannelItem(pane.Backtree, dev, 2);
        QTreeWidgetItem* b = ChannelItem(pane.Backtree, dev, 0);
        QTreeWidgetItem* c = ChannelItem(pane.Backtree, dev, 3);
        for (QTreeWidgetItem* item : {a, b, c})
            item->setCheckState(0, Qt::Checked);
        pane.cmbRecordType->setCurrentIndex(4); // motion
        SetSpan(pane, At(0, 0, 0), At(0, 12, 0));
        QSignalSpy searched(&pane, &CPlaybackMenuwnd::sig_Searched);
        QSignalSpy shown(&pane, &CPlaybackMenuwnd::sig_chanelListChange);
        QSignalSpy cleared(&pane, &CPlaybackMenuwnd::sig_ClearResult);

        pane.btnSearch->click();
        const QString d = QString::number(dev);
        // The click posts only channel 2, with record type 2 for motion, and disables the search
        // until the run ends.
        QCOMPARE(PostedQueries(entry), QStringList{d + ":2:2"});
        QVERIFY(!pane.btnSearch->isEnabled());
        QCOMPARE(searched.count(), 1);
        // sig_Searched carries the device, then the channel. Its fourth argument is 0 here and 1
        // in the Local pane test below.
        QCOMPARE(searched[0][0].toLongLong(), qlonglong(dev));
        QCOMPARE(searched[0][1].toInt(), 2);
        QCOMPARE(searched[0][3].toInt(), 0);
        QCOMPARE(pane.Backtree->currentItem(), a);
        // The stored condition as the device pane fills it for several channels.
        VG_Record_Query_Info q{};
        QCOMPARE(CPlaybackStore::GetInstance()->GetQueryCondition(pane.CurrentQueryNumber(), &q), 0);
        QCOMPARE(int(q.byDeviceFlag), 1);
        QCOMPARE(QByteArray(q.szDeviceAddress), QByteArray("10.0.0.5"));
        QCOMPARE(q.nClientMark, 0);
        QCOMPARE(q.nMaxEntries, 320);

        // B not issued yet: asking for its result clears the dialog.
        pane.slot_itemClick(b, 0);
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(shown.count(), 0);

        // Each call posts the next checked channel in checking order, with the button still
        // disabled.
        pane.QueryNextChannel();
        QCOMPARE(PostedQueries(entry), (QStringList{d + ":2:2", d + ":0:2"}));
        QVERIFY(!pane.btnSearch->isEnabled());
        pane.QueryNextChannel();
        QCOMPARE(PostedQueries(entry), (QStringList{d + ":2:2", d + ":0:2", d + ":3:2"}));
        QVERIFY(!pane.btnSearch->isEnabled());
        // The third call finds no channel left, so it posts nothing and the button comes back.
        pane.QueryNextChannel();
        QCOMPARE(entry.Posted(402).size(), size_t(3));
        QVERIFY(pane.btnSearch->isEnabled());

        // Every query has its own number; the first one answers GetQueryNumber(0, false).
        const std::vector<Inner_Msg_t> posts = entry.Posted(402);
        QCOMPARE(pane.GetQueryNumber(0, false), int(posts[0].param[0]));
        QCOMPARE(pane.GetQueryNumber(1, true), int(posts[1].param[0]));
        // Index 3 lies past the three queries, so both forms answer 0.
        QCOMPARE(pane.GetQueryNumber(3, true), 0);
        QCOMPARE(pane.GetQueryNumber(3, false), 0);
        QCOMPARE(pane.CurrentQueryNumber(), int(posts[2].param[0]));

        // Clicking B now shows B's result.
        pane.slot_itemClick(b, 0);
        QCOMPARE(shown.count(), 1);
        // Argument 1 is B's channel, 0, and argument 4 is the query number of B's post.
        QCOMPARE(shown[0][1].toInt(), 0);
        QCOMPARE(shown[0][4].toInt(), int(posts[1].param[0]));
    }

    void recordTypeSentByEachSearch_data()
    {
        // sent is the nRecordType stored for the posted query. With one channel it follows the
        // RecordTypeCode table above.
        QTest::addColumn<int>("comboIndex");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sent");
        QTest::newRow("all records") << 0 << false << 1 << 0;
        QTest::newRow("time records") << 1 << false << 1 << 3;
        QTest::newRow("manual record") << 2 << false << 1 << 4;
        QTest::newRow("alarm sensor") << 3 << false << 1 << 1;
        QTest::newRow("motion record") << 4 << false << 1 << 2;
        QTest::newRow("intelligent record") << 5 << false << 1 << 5;
        QTest::newRow("pictures, all") << 0 << true << 1 << 10;
        QTest::newRow("pictures, time") << 1 << true << 1 << 13;
        // Two checked channels change the picture code: time pictures send 9 instead of 13. Alarm
        // records send 1 with one channel or two.
        QTest::newRow("pictures, two channels") << 1 << true << 2 << 9;
        QTest::newRow("records, two channels") << 3 << false << 2 << 1;
    }
    void recordTypeSentByEachSearch()
    {
        QFETCH(int, comboIndex);
        QFETCH(bool, picture);
        QFETCH(int, channels);
        QFETCH(int, sent);
        PlaybackQueryFixture fx;
        const int dev = fx.AddDevice("NVR", "10.0.0.5", 4, true);
        FakeRequestEntry entry;
        CPlaybackMenuwnd pane(nullptr, kDevicePane);
        for (int c = 0; c < channels; ++c)
            ChannelItem(pane.Backtree, dev, c)->setCheckState(0, Qt::Checked);
        pane.cmbRecordType->setCurrentIndex(comboIndex);
        (picture ? pane.rdoPicture : pane.rdoRecord)->click();
        pane.btnSearch->click();
        // Whatever the channel count, the click itself posts one query, the first channel's.
        QCOMPARE(entry.Posted(402).size(), size_t(1));
        VG_Record_Query_Info q{};
        QCOMPARE(CPlaybackStore::GetInstance()->GetQueryCondition(pane.CurrentQueryNumber(), &q), 0);
        QCOMPARE(q.nRecordType, sent);
        QCOMPARE(int(q.byPicture), picture ? 1 : 0);
        // The plug-in flags the answer's entries by the same rule.
        QCOMPARE(QuenIsPictureRecordType(q.nRecordType) != 0, picture);
        // The stream type is hidden for pictures.
        QCOMPARE(pane.cmbStreamType->isVisibleTo(&pane), !picture);
    }

    void aNewSearchDropsThePreviousResults()
    {
        PlaybackQueryFixture fx;
        const int dev = fx.AddDevice("NVR", "10.0.0.5", 4, true);
        FakeRequestEntry entry;
        CPlaybackMenuwnd pane(nullptr, kDevicePane);
        ChannelItem(pane.Backtree, dev, 1)->setCheckState(0, Qt::Checked);
        // Stream index 1 reaches the store's stream selection when the search starts.
        pane.cmbStreamType->setCurrentIndex(1);
        pane.btnSearch->click();
        const int first = pane.CurrentQueryNumber();
        QCOMPARE(CPlaybackStore::GetInstance()->GetStreamSelection(), 1);
        VG_Record_Result_Info result;
        result.files.resize(1);
        result.files[0].nDeviceId = dev;
        result.files[0].byChannel = 1;
        result.nTotal = 1;
        // A result stored under the first query's number, as an answer would store it.
        CPlaybackStore::GetInstance()->PutQueryResult(first, result);
        // With one channel, this call ends the run and enables the search again.
        pane.QueryNextChannel();
        QVERIFY(pane.btnSearch->isEnabled());
        pane.btnSearch->click();
        VG_Record_Result_Info left;
        // The new search drops the first query's stored result, so reading it fails, and it takes
        // a new number.
        QVERIFY(CPlaybackStore::GetInstance()->GetQueryResult(first, &left) != 0);
        QVERIFY(pane.CurrentQueryNumber() != first);
    }

    // ---- Play by time -----------------------------------------------------------------------------

    void timePlayList()
    {
        PlaybackQueryFixture fx;
        const int dev = fx.AddDevice("NVR", "10.0.0.5", 4, true);
        CPlaybackMenuwnd pane(nullptr, kDevicePane);
        SetSpan(pane, At(0, 0, 0), At(0, 18, 0));
        Time_Play_Info_t list[9];
        bool several = true;
        {
            BoxAnswerer boxes;
            // GetTimePlayList returns how many entries it filled, or 0 after one box when it
            // refuses. With nothing checked it gives the channel text; an hour of 18, the span's
            // own end, gives the wrong-time text.
            QCOMPARE(pane.GetTimePlayList(list, 8, 0, 0, &several), 0);
            QCOMPARE(boxes.texts, QStringList{"Please select channel to play!"});
            QCOMPARE(pane.GetTimePlayList(list, 18, 0, 0, &several), 0);
            QCOMPARE(boxes.texts.last(), QStringLiteral("The time set is wrong!"));
        }
        ChannelItem(pane.Backtree, dev, 0)->setCheckState(0, Qt::Checked);
        ChannelItem(pane.Backtree, dev, 2)->setCheckState(0, Qt::Checked);
        {
            BoxAnswerer boxes;
            // Channels that are checked but never searched give the search text.
            QCOMPARE(pane.GetTimePlayList(list, 8, 0, 0, &several), 0);
            QCOMPARE(boxes.texts, QStringList{"Please make sure you have searched the record!"});
        }
        // Channel 2 has a stored result with entries: one record, not several.
        VG_Record_Result_Info result;
        result.files.resize(1);
        result.files[0].nDeviceId = dev;
        result.files[0].byChannel = 2;
        result.nTotal = 1;
        // The result is stored under a number no search of this pane made, and play by time still
        // uses it for channel 2.
        CPlaybackStore::GetInstance()->PutQueryResult(4711, result);
        BoxAnswerer boxes;
        // Only channel 2 has a result, so the list holds one entry, several is set false, and
        // channel 0 is left out without a box.
        QCOMPARE(pane.GetTimePlayList(list, 8, 30, 15, &several), 1);
        QVERIFY(boxes.texts.isEmpty());
        QVERIFY(!several);
        QCOMPARE(list[0].nDevId, dev);
        QCOMPARE(list[0].nChannel, 2);
        // tSpanBegin is the span's start and tEnd its end. tPlayFrom is the chosen time of day on
        // the span's date. All three are 32-bit epoch seconds.
        QCOMPARE(list[0].tSpanBegin, uint32_t(At(0, 0, 0).toSecsSinceEpoch()));
        QCOMPARE(list[0].tPlayFrom, uint32_t(At(0, 8, 30, 15).toSecsSinceEpoch()));
        QCOMPARE(list[0].tEnd, uint32_t(At(0, 18, 0).toSecsSinceEpoch()));
    }

    // ---- The Local pane ---------------------------------------------------------------------------

    void localPaneForm()
    {
        PlaybackQueryFixture fx;
        CPlaybackMenuwnd pane(nullptr, kLocalPane);
        QStringList entries;
        for (int i = 0; i < pane.cmbRecordType->count(); ++i)
            entries << pane.cmbRecordType->itemText(i);
        // The Local pane lists four record types and starts on Manual Record, code 4. It hides the
        // stream type and the search-results button and shows the spacer instead.
        QCOMPARE(entries, (QStringList{"Time Records", "Manual Record", "Alarm Input", "Motion Record"}));
        QCOMPARE(pane.cmbRecordType->currentIndex(), 1);
        QCOMPARE(pane.RecordTypeCodeNow(), 4);
        QVERIFY(!pane.cmbStreamType->isVisibleTo(&pane));
        QVERIFY(!pane.labStreamType->isVisibleTo(&pane));
        QVERIFY(!pane.btnSearchResults->isVisibleTo(&pane));
        QVERIFY(pane.spacebtn->isVisibleTo(&pane));
    }

    void localSearchNeedsAChannelAndReportsNothingFound()
    {
        PlaybackQueryFixture fx;
        // The device is offline, which does not stop the Local pane from listing it.
        const int dev = fx.AddDevice("NVR", "10.0.0.5", 2, false);
        FakeRequestEntry entry;
        CPlaybackMenuwnd pane(nullptr, kLocalPane);
        QSignalSpy searched(&pane, &CPlaybackMenuwnd::sig_Searched);
        QSignalSpy results(&pane, &CPlaybackMenuwnd::sig_ShowSearchResults);
        QSignalSpy cleared(&pane, &CPlaybackMenuwnd::sig_ClearResult);
        {
            BoxAnswerer boxes;
            // A device item is current rather than a channel, so the search is refused.
            pane.Backtree->setCurrentItem(ChannelItem(pane.Backtree, dev, 0)->parent());
            pane.btnSearch->click();
            QCOMPARE(boxes.texts, QStringList{"Please select one channel to search!"});
        }
        QCOMPARE(searched.count(), 0);
        BoxAnswerer boxes;
        // The Local search works on the current channel item, since the Local pane has no check
        // boxes.
        pane.Backtree->setCurrentItem(ChannelItem(pane.Backtree, dev, 1));
        pane.rdoPicture->click();
        pane.btnSearch->click();
        // No picture is found. The search still signals once, shows no results and clears twice.
        QCOMPARE(boxes.texts, QStringList{"There is no picture!"});
        QCOMPARE(searched.count(), 1);
        QCOMPARE(searched[0][1].toInt(), 1);
        QCOMPARE(searched[0][3].toInt(), 1);
        QCOMPARE(results.count(), 0);
        QCOMPARE(cleared.count(), 2);
        QVERIFY(entry.Posted(402).empty()); // the local index answers without the logic layer
        QCOMPARE(pane.SingleQuery().nClientMark, 1);
        // 14 is the picture code of the default Manual Record: its record code 4 plus 10.
        QCOMPARE(pane.SingleQuery().nRecordType, 14);
        QVERIFY(pane.SingleQuery().nQueryNo > 0);
    }

    void conditionFrameOpensAndCloses()
    {
        PlaybackQueryFixture fx;
        CPlaybackMenuwnd pane(nullptr, kDevicePane);
        // The condition button toggles the frame. Its style names checkitem.png with #ebebeb while
        // the frame is open, and uncheckitem.png with #7e7e7e while it is closed.
        QVERIFY(pane.frameQueryCondition->isVisibleTo(&pane));
        QVERIFY(pane.btnQueryCondition->styleSheet().contains(QStringLiteral("/Playback/checkitem.png")));
        QVERIFY(pane.btnQueryCondition->styleSheet().contains(QStringLiteral("#ebebeb")));
        pane.btnQueryCondition->click();
        QVERIFY(!pane.frameQueryCondition->isVisibleTo(&pane));
        QVERIFY(pane.btnQueryCondition->styleSheet().contains(QStringLiteral("/Playback/uncheckitem.png")));
        QVERIFY(pane.btnQueryCondition->styleSheet().contains(QStringLiteral("#7e7e7e")));
        pane.btnQueryCondition->click();
        QVERIFY(pane.frameQueryCondition->isVisibleTo(&pane));
    }
};

// QTEST_MAIN creates a QApplication, which the pane's widgets need.
QTEST_MAIN(TestPlaybackQuery)
#include "tst_playback_query.moc"
