// The data manager's runtime tables, PTZ caches and LAN-search results: keyed stores with a few
// rules each (which keys belong to a device, fallbacks, bounds on counts that come from devices,
// the merge rules of presets, cruises and search answers).
#include <QtTest>
#include <cstring>

#include "CDataManager.h"

namespace {

// Builds a zeroed preset; the number and speed are cut to 8 bits, so only values from 0 to 255
// come through unchanged.
PTZ_PRESET Preset(int number, const char* name = "", int speed = 0)
{
    PTZ_PRESET p{};
    p.byPresetNo = static_cast<uint8_t>(number);
    p.bySpeed = static_cast<uint8_t>(speed);
    // At most one byte short of the field is copied, so the last byte keeps the zero from the
    // value-initialisation and the name always ends in a terminator.
    std::strncpy(p.szName, name, sizeof p.szName - 1);
    return p;
}

std::vector<int> Numbers(const std::vector<PTZ_PRESET>& list)
{
    std::vector<int> out;
    for (const PTZ_PRESET& p : list)
        out.push_back(p.byPresetNo);
    return out;
}

// Returns {-1} when the manager holds nothing for the key, which tells "no block" apart from a
// stored but empty list ({}). Otherwise it returns the preset numbers in stored order, reading as
// many entries as the returned nCount says.
std::vector<int> StoredPresets(CDataManager* m, const std::string& key)
{
    PTZ_PRESET_BLOCK block{};
    if (!m->GetPtzPresets(key, &block))
        return {-1};
    std::vector<int> out;
    for (int i = 0; i < block.nCount; ++i)
        out.push_back(block.presets[i].byPresetNo);
    return out;
}

PTZ_CRUISE_POINT Point(int cruise, int preset)
{
    PTZ_CRUISE_POINT p{};
    p.wCruiseNo = static_cast<uint16_t>(cruise);
    p.point = Preset(preset);
    return p;
}

// Builds a search answer for one family and text address; the name is cut one byte short of its
// field so it stays terminated.
SEARCH_DEVICE_INFO Answer(int fac, const char* address, const char* name = "")
{
    SEARCH_DEVICE_INFO r{};
    r.devcFac = fac;
    std::strncpy(r.szDevIP, address, sizeof r.szDevIP);
    std::strncpy(r.szDevName, name, sizeof r.szDevName - 1);
    return r;
}

// Names of one family's results in walk order.
QStringList Family(CDataManager* m, int fac)
{
    QStringList out;
    SEARCH_DEVICE_INFO r{};
    CDataManager::SearchResultWalk walk;
    // The walk object carries the position between calls; the loop stops at the first non-zero
    // return.
    for (int rc = m->GetFirstSearchResult(&r, fac, &walk); rc == 0; rc = m->GetNextSearchResult(&r, &walk))
        out << QString::fromUtf8(r.szDevName);
    return out;
}

} // namespace

class TstDataManagerState : public QObject {
    Q_OBJECT
    CDataManager* mgr = nullptr;

private slots:
    // Each slot takes the singleton here and destroys it in cleanup, and every slot expects the
    // next GetInstance to start with empty tables.
    void init() { mgr = CDataManager::GetInstance(); }
    void cleanup() { CDataManager::DestroyInstance(); }

    // ---- Runtime tables ------------------------------------------------------------------------

    // A channel key belongs to a device by its text before the colon: device 1 is not 10 or 12.
    void channelStatesByDevice()
    {
        CHANNEL_STATE open;
        open.bOpen = 1;
        // "10:0" and "12:1" begin with the same character as device 1, and "1" has no colon at
        // all; none of them may count as a channel of device 1.
        for (const char* key : {"1:0", "1:5", "10:0", "12:1", "1"})
            mgr->SetChannelState(key, open);
        CHANNEL_STATE closed;
        // Should rewrite only "1:0" and "1:5": the default state is expected to come out with
        // bOpen 0 and bOpenGate 1.
        mgr->SetDeviceChannelStates(1, closed);
        CHANNEL_STATE state;
        for (const char* key : {"1:0", "1:5"}) {
            QVERIFY(mgr->GetChannelState(key, &state));
            QCOMPARE(state.bOpen, 0);
            QCOMPARE(state.bOpenGate, 1);
        }
        for (const char* key : {"10:0", "12:1", "1"}) {
            QVERIFY(mgr->GetChannelState(key, &state));
            QCOMPARE(state.bOpen, 1);
        }
        mgr->SetDeviceLoginState(1, 2);
        mgr->SetDeviceLoginState(10, 2);
        // Drops both the channel keys and the login state of device 1 alone; device 10 keeps both,
        // and a device never seen (77) reads login state 0.
        mgr->RemoveDeviceRuntimeState(1);
        QVERIFY(!mgr->GetChannelState("1:0", &state));
        QVERIFY(mgr->GetChannelState("10:0", &state));
        QCOMPARE(mgr->GetDeviceLoginState(1), 0);
        QCOMPARE(mgr->GetDeviceLoginState(10), 2);
        QCOMPARE(mgr->GetDeviceLoginState(77), 0);
    }

    // Columns: the count stored in the block, the format asked for, the expected return and the
    // expected nFormat. Entries hold 10, 11, 12, …, so with count 3 an ask for 12 matches and an
    // ask for 99 falls back to entry 0 (10). With the count clipped to 68, entries run from 10 to
    // 77, so 77 is the last one reachable.
    void talkFormat_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("format");
        QTest::newRow("match") << 3 << 12 << 0 << 12;
        QTest::newRow("no match: the first") << 3 << 99 << 0 << 10;
        QTest::newRow("empty block") << 0 << 10 << -1 << -1;
        QTest::newRow("negative count") << -4 << 10 << -1 << -1;
        // A device's count beyond the block's 68 entries is not followed past the block.
        QTest::newRow("count beyond the block") << 100000 << 77 << 0 << 77;
    }
    void talkFormat()
    {
        QFETCH(int, count);
        QFETCH(int, asked);
        QFETCH(int, result);
        QFETCH(int, format);
        TALK_AUDIO_ABILITY block{};
        block.nCount = count;
        // All slots are filled whatever the count, so only nCount decides which formats the
        // manager may see.
        for (int i = 0; i < TALK_AUDIO_MAX_FORMATS; ++i)
            block.formats[i].nFormat = 10 + i;
        mgr->SetDeviceTalkAbility(3, block);
        TALK_AUDIO_FORMAT out{};
        // The -1 shows whether the output was left alone on a failed lookup.
        out.nFormat = -1;
        QCOMPARE(mgr->GetDeviceTalkFormat(3, asked, &out), result);
        QCOMPARE(out.nFormat, format);
        // Device 4 never got an ability block, so its lookup fails.
        QCOMPARE(mgr->GetDeviceTalkFormat(4, asked, &out), -1);
    }

    // The fallback name is "Channel" followed by index + 1. Index 3 gives Channel4, -1 gives
    // Channel0 and 32 gives Channel33. An empty stored name also falls back, so index 4 gives
    // Channel5. Only indexes 0 to 31 read stored names.
    void channelNames_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("stored name") << true << 3 << "Gate";
        QTest::newRow("empty stored name") << true << 4 << "Channel5";
        QTest::newRow("nothing stored") << false << 3 << "Channel4";
        QTest::newRow("index 31") << true << 31 << QString(128, 'z');
        QTest::newRow("index below 0") << true << -1 << "Channel0";
        QTest::newRow("index above 31") << true << 32 << "Channel33";
        QTest::newRow("index far out") << true << 100000 << "Channel100001";
    }
    void channelNames()
    {
        QFETCH(bool, stored);
        QFETCH(int, index);
        QFETCH(QString, name);
        if (stored) {
            VG_CHANNELNAME_CFG block{};
            std::strcpy(block.entries[3].szName, "Gate");
            // Entry 31 fills its whole field with no terminator. The expected name of 128 'z'
            // characters shows the read stops at the field's end.
            std::memset(block.entries[31].szName, 'z', sizeof block.entries[31].szName); // no terminator
            QCOMPARE(mgr->SetDeviceChannelNames(8, block), 0);
        }
        QCOMPARE(mgr->GetChannelName(8, index), name);
    }

    // The first step does not move the cursor, the next moves then reads.
    void recordingWalk()
    {
        uint8_t flag = 9;
        std::string key;
        // An empty table fails the first step.
        QCOMPARE(mgr->GetFirstChannelRecording(&flag, &key), -1);
        mgr->SetChannelRecording("2:1", 1);
        mgr->SetChannelRecording("1:0", 0);
        QCOMPARE(mgr->GetChannelRecording("2:1"), 1);
        // A key with no stored flag reads as 0.
        QCOMPARE(mgr->GetChannelRecording("3:3"), 0);
        // Walk order follows the keys, not the order of setting: "1:0" comes before "2:1",
        // although "2:1" was set first.
        QCOMPARE(mgr->GetFirstChannelRecording(&flag, &key), 0);
        QCOMPARE(key, std::string("1:0"));
        // The same string serves as the previous key and as the output for the next key.
        QCOMPARE(mgr->GetNextChannelRecording(key, &flag, &key), 0);
        QCOMPARE(key, std::string("2:1"));
        QCOMPARE(flag, 1);
        QCOMPARE(mgr->GetNextChannelRecording(key, &flag, &key), -1);
    }

    void modelsAndDecoder()
    {
        MODEL_INFO first;
        first.nFac = 3;
        std::strcpy(first.szInfo, "old");
        // A second SetModelInfo under family 3 replaces the first, so "new" is read back.
        mgr->SetModelInfo(3, first);
        std::strcpy(first.szInfo, "new");
        mgr->SetModelInfo(3, first);
        mgr->SetModelInfo(1, MODEL_INFO());
        MODEL_INFO out;
        QCOMPARE(mgr->GetModelInfo(3, &out), 0);
        QCOMPARE(out.szInfo, "new");
        QCOMPARE(mgr->GetModelInfo(2, &out), -1);
        int fac = 0;
        // The walk runs in ascending family order: 1, then 3.
        QCOMPARE(mgr->GetFirstModelInfo(&fac, &out), 0);
        QCOMPARE(fac, 1);
        QCOMPARE(out.nFac, 0); // default record under key 1
        QCOMPARE(mgr->GetNextModelInfo(fac, &fac, &out), 0);
        QCOMPARE(fac, 3);
        QCOMPARE(out.szInfo, "new");
        QCOMPARE(mgr->GetNextModelInfo(fac, &fac, &out), -1);

        mgr->SetDecoderStatus(5, 4);
        // A stored status reads as 0 until the device's login state is 2. A device in state 2 with
        // no stored status (6) also reads 0.
        QCOMPARE(mgr->GetDecoderStatus(5), 0); // not logged in
        mgr->SetDeviceLoginState(5, 2);
        QCOMPARE(mgr->GetDecoderStatus(5), 4);
        mgr->SetDeviceLoginState(6, 2);
        QCOMPARE(mgr->GetDecoderStatus(6), 0);

        PTZ_STATUS status{};
        // An unknown channel key fails and leaves the caller's record as it was.
        QCOMPARE(mgr->GetPtzStatus("5:0", &status), -1);
        status.nFunction = 3;
        mgr->SetPtzStatus("5:0", status);
        PTZ_STATUS back{};
        QCOMPARE(mgr->GetPtzStatus("5:0", &back), 0);
        QCOMPARE(back.nFunction, 3);
    }

    // ---- PTZ -------------------------------------------------------------------------------------

    void presets()
    {
        const std::string key = "1:0";
        QVERIFY(!mgr->HasPtzPresets(key));
        QCOMPARE(StoredPresets(mgr, key), std::vector<int>{-1});
        mgr->SetPtzPreset(key, Preset(2, "two"));
        mgr->SetPtzPreset(key, Preset(3));
        PTZ_PRESET_BLOCK block{};
        block.nCount = 2;
        block.presets[0] = Preset(1);
        block.presets[1] = Preset(2, "TWO");
        // Setting a block merges by preset number. Number 2 is replaced in place (its name becomes
        // "TWO") and the new number 1 is appended, so 2, 3 becomes 2, 3, 1.
        mgr->SetPtzPresets(key, block);
        QCOMPARE(StoredPresets(mgr, key), (std::vector<int>{2, 3, 1}));

        // Lookups hand out copies: changing one changes nothing stored.
        PTZ_PRESET found{};
        QVERIFY(mgr->FindPtzPreset(key, 2, &found));
        QCOMPARE(found.szName, "TWO");
        std::strcpy(found.szName, "mine");
        PTZ_PRESET again{};
        mgr->FindPtzPreset(key, 2, &again);
        QCOMPARE(again.szName, "TWO");
        QVERIFY(!mgr->FindPtzPreset(key, 9, &again));

        // Only the speed of preset 3 is changed here, to 7.
        mgr->SetPresetFlags(key, Preset(3, "", 7));
        mgr->FindPtzPreset(key, 3, &found);
        QCOMPARE(found.bySpeed, 7);
        // Deletion matches by preset number: 2, 3, 1 becomes 2, 1.
        mgr->DeletePtzPreset(key, Preset(3));
        QCOMPARE(StoredPresets(mgr, key), (std::vector<int>{2, 1}));

        block.nCount = 0;
        // A block with count 0 empties the list but keeps the key, unlike a key never set.
        mgr->SetPtzPresets(key, block);
        QCOMPARE(StoredPresets(mgr, key), std::vector<int>{});
        QVERIFY(mgr->HasPtzPresets(key));

        // A count beyond the block's 256 records is not followed past the block.
        block.nCount = 1 << 30;
        // Numbers 0 to 255 fill all the records and each fits the 8-bit number field.
        for (int i = 0; i < PTZ_PRESET_BLOCK::kMaxPresets; ++i)
            block.presets[i] = Preset(i);
        mgr->SetPtzPresets(key, block);
        QCOMPARE(StoredPresets(mgr, key).size(), size_t(256));
    }

    void cruises()
    {
        const std::string key = "1:0";
        auto block = std::make_unique<PTZ_CRUISE_BLOCK>();
        *block = PTZ_CRUISE_BLOCK{};
        block->nCount = 2;
        block->cruises[0].byCruiseNo = 1;
        block->cruises[0].byPointCount = 3;
        for (int i = 0; i < 3; ++i)
            block->cruises[0].points[i] = Preset(5 + i);
        block->cruises[1].byCruiseNo = 2; // no points: not created
        // Cruise 1 gets presets 5, 6 and 7; cruise 2, with a point count of 0, is skipped.
        mgr->SetPtzCruises(key, *block);
        std::vector<PTZ_PRESET> points;
        // Returns the number of points and fills the list; an absent cruise returns 0.
        QCOMPARE(mgr->GetCruisePoints(key, 1, &points), 3);
        QCOMPARE(Numbers(points), (std::vector<int>{5, 6, 7}));
        QCOMPARE(mgr->GetCruisePoints(key, 2, &points), 0);
        QVERIFY(mgr->HasPtzCruises(key));

        // By position the middle point goes even though it visits another preset.
        mgr->DeleteCruisePoint(key, Point(1, 99), 1);
        mgr->GetCruisePoints(key, 1, &points);
        QCOMPARE(Numbers(points), (std::vector<int>{5, 7}));
        mgr->DeleteCruisePoint(key, Point(1, 99), 5); // no such position
        // With position -1 the point is found by its preset number, 7: 5, 6, 7 became 5, 7 and now
        // becomes 5.
        mgr->DeleteCruisePoint(key, Point(1, 7), -1);
        mgr->GetCruisePoints(key, 1, &points);
        QCOMPARE(Numbers(points), std::vector<int>{5});

        // Adding to cruise 1 appends, giving 5, 6; cruise 3 does not exist yet and is created as
        // 5, 8. Removing preset 5 then strips it from every cruise, leaving 6 and 8.
        mgr->AddCruisePoint(key, Point(1, 6));
        mgr->AddCruisePoint(key, Point(3, 5));
        mgr->AddCruisePoint(key, Point(3, 8));
        mgr->RemovePresetFromCruises(key, Preset(5));
        mgr->GetCruisePoints(key, 1, &points);
        QCOMPARE(Numbers(points), std::vector<int>{6});
        mgr->GetCruisePoints(key, 3, &points);
        QCOMPARE(Numbers(points), std::vector<int>{8});

        PTZ_CRUISE entry{};
        entry.byPointCount = 63; // a caller's entry with 63 points already: one slot left
        // Points are appended after the caller's byPointCount, up to 64 per entry. One slot is
        // free, so one point (preset 8) lands at index 63 and the return is 1. The second call
        // finds the entry full and adds none.
        QCOMPARE(mgr->GetCruise(key, 3, &entry), 1);
        QCOMPARE(entry.points[63].byPresetNo, 8);
        QCOMPARE(mgr->GetCruise(key, 3, &entry), 0);

        mgr->DeleteCruise(key, 3);
        QCOMPARE(mgr->GetCruisePoints(key, 3, &points), 0);
        // Unlike a block with count 0, this removes the key itself.
        mgr->DeleteAllCruises(key);
        QVERIFY(!mgr->HasPtzCruises(key));

        // Counts beyond the block are bounded.
        block->nCount = 1000;
        // All 32 cruise entries share number 4, and each claims 255 points. Entries are clipped to
        // the block's size and points to 64 each, and all of them collect under cruise 4: 32 × 64
        // = 2048.
        for (PTZ_CRUISE& c : block->cruises) {
            c.byCruiseNo = 4;
            c.byPointCount = 255;
        }
        mgr->SetPtzCruises(key, *block);
        QCOMPARE(mgr->GetCruisePoints(key, 4, &points), 32 * 64);
        block->nCount = 0;
        mgr->SetPtzCruises(key, *block);
        QVERIFY(mgr->HasPtzCruises(key));
        QCOMPARE(mgr->GetCruisePoints(key, 4, &points), 0);
    }

    // ---- LAN search ------------------------------------------------------------------------------

    void searchMerge_data()
    {
        // Columns: the families in arrival order, the family walked and the names it lists. Of two
        // same-address answers, families 3 and 5 keep the later one, while family 0 keeps the
        // first.
        QTest::addColumn<QList<int>>("families");
        QTest::addColumn<int>("family");
        QTest::addColumn<QStringList>("listed");
        // Answers come in this order, each for 10.0.0.1 and named by its position.
        QTest::newRow("family 11 first: family 3 does not list it")
            << QList<int>{11, 3} << 3 << QStringList{};
        QTest::newRow("family 3 first: both list it") << QList<int>{3, 11} << 3 << QStringList{"0"};
        QTest::newRow("family 3 again replaces") << QList<int>{3, 3} << 3 << QStringList{"1"};
        QTest::newRow("family 1 after any family: dropped") << QList<int>{5, 1} << 1 << QStringList{};
        QTest::newRow("other family after family 1: its own") << QList<int>{1, 5} << 5 << QStringList{"1"};
        QTest::newRow("family 5 again replaces in place") << QList<int>{5, 5} << 5 << QStringList{"1"};
        QTest::newRow("family 0 again: the first stays") << QList<int>{0, 0} << 0 << QStringList{"0"};
    }
    void searchMerge()
    {
        QFETCH(QList<int>, families);
        QFETCH(int, family);
        QFETCH(QStringList, listed);
        for (int i = 0; i < families.size(); ++i)
            mgr->AddSearchResult(Answer(families[i], "10.0.0.1", QByteArray::number(i).constData()));
        QCOMPARE(Family(mgr, family), listed);
    }

    void searchWalkAndLookups()
    {
        mgr->AddSearchResult(Answer(5, "10.0.0.1", "a"));
        mgr->AddSearchResult(Answer(5, "10.0.0.2", "b"));
        // The newer answer takes the old one's place, so the walk lists a2 before b.
        mgr->AddSearchResult(Answer(5, "10.0.0.1", "a2")); // replaces in place
        mgr->AddSearchResult(Answer(7, "10.0.0.3", "c"));
        QCOMPARE(Family(mgr, 5), (QStringList{"a2", "b"}));
        QCOMPARE(Family(mgr, 6), QStringList{});

        // Walks over two families at once keep their own places.
        SEARCH_DEVICE_INFO r{};
        CDataManager::SearchResultWalk walk;
        CDataManager::SearchResultWalk other;
        // Each SearchResultWalk keeps its own position, so walking family 7 in between does not
        // move the family 5 walk.
        QCOMPARE(mgr->GetFirstSearchResult(&r, 5, &walk), 0);
        QCOMPARE(mgr->GetFirstSearchResult(&r, 7, &other), 0);
        QCOMPARE(r.szDevName, "c");
        QCOMPARE(mgr->GetNextSearchResult(&r, &other), -1);
        QCOMPARE(mgr->GetNextSearchResult(&r, &walk), 0);
        QCOMPARE(r.szDevName, "b");
        QCOMPARE(mgr->GetNextSearchResult(&r, &walk), -1);

        SEARCH_DEVICE_INFO probe = Answer(0, "10.0.0.3");
        // The lookup by address ignores the probe's family: a family 0 probe finds family 7's "c",
        // and the stored record is copied into the probe.
        QCOMPARE(mgr->GetSearchResultByAddress(&probe), 0);
        QCOMPARE(probe.szDevName, "c");
        probe = Answer(0, "10.0.0.9");
        QCOMPARE(mgr->GetSearchResultByAddress(&probe), -1);

        SEARCH_DEVICE_INFO full = Answer(9, "10.0.0.4", "Front");
        std::strcpy(full.szUserName, "admin");
        std::memset(full.szMac, 'M', sizeof full.szMac); // no terminator
        full.nPort = 37777;
        full.devcType = 4;
        mgr->AddSearchResult(full);
        DEVICE_INFO dev;
        std::strcpy(dev.szDevIP, "10.0.0.4");
        dev.nOrgID = 3;
        // Matches on szDevIP and copies the name, user, MAC, port, family and type, leaving nOrgID
        // as the caller set it. The unterminated MAC comes out as 39 characters with a terminator.
        QCOMPARE(mgr->FillDeviceFromSearch(&dev), 0);
        QCOMPARE(dev.szDevName, "Front");
        QCOMPARE(dev.szUserName, "admin");
        QCOMPARE(std::strlen(dev.szMac), size_t(39));
        QCOMPARE(dev.dwPort, 37777);
        QCOMPARE(dev.devcFac, 9);
        QCOMPARE(dev.devcType, 4);
        QCOMPARE(dev.nOrgID, 3);
        std::strcpy(dev.szDevIP, "10.9.9.9");
        QCOMPARE(mgr->FillDeviceFromSearch(&dev), -1);

        // A clear ends a walk, also when new results arrive after it.
        QCOMPARE(mgr->GetFirstSearchResult(&r, 5, &walk), 0);
        mgr->ClearSearchResults();
        QCOMPARE(Family(mgr, 5), QStringList{});
        mgr->AddSearchResult(Answer(5, "10.0.0.5", "d"));
        mgr->AddSearchResult(Answer(5, "10.0.0.6", "e"));
        // The walk begun before the clear stays ended, even though family 5 has rows again.
        QCOMPARE(mgr->GetNextSearchResult(&r, &walk), -1);
    }

    void searchUpdates()
    {
        mgr->AddSearchResult(Answer(5, "10.0.0.1", "a"));
        VG_NET_CONFIGURE config{};
        std::strcpy(config.szIP, "192.168.1.200");
        config.nPort = 8000;
        QCOMPARE(mgr->UpdateSearchResultAddress("10.0.0.9", config), -1);
        QCOMPARE(mgr->UpdateSearchResultAddress("10.0.0.1", config), 0);
        SEARCH_DEVICE_INFO r = Answer(0, "192.168.1.200");
        QCOMPARE(mgr->GetSearchResultByAddress(&r), 0);
        QCOMPARE(r.nPort, 8000);
        QCOMPARE(r.netCommon.nPort, 8000);
        QCOMPARE(int(r.netCommon.byIPv4[0]), 192);
        QCOMPARE(int(r.netCommon.byIPv4[3]), 200);

        VG_CONFIG_NET_COMMON net{};
        const uint8_t ip[4] = {10, 1, 2, 3};
        std::memcpy(net.byIPv4, ip, 4);
        net.nPort = 81;
        QCOMPARE(mgr->UpdateSearchResultNetConfig("192.168.1.200", &net), 0);
        r = Answer(0, "10.1.2.3");
        QCOMPARE(mgr->GetSearchResultByAddress(&r), 0);
        QCOMPARE(r.netCommon.nPort, 81);
        QCOMPARE(mgr->UpdateSearchResultNetConfig("192.168.1.200", &net), -1);
    }
};

// Builds a main with a QCoreApplication and no GUI. The moc include after it is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstDataManagerState)
#include "tst_datamanager_state.moc"
