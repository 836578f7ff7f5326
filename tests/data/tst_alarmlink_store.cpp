// alarmlink.xml: the exact structure a save writes, what a load reads back, the error codes, damaged
// and hostile files, and the entry walk.
#include <QtTest>

#include "AlarmLinkStore.h"
#include "StoreTestUtil.h"

using namespace storetest;

namespace {

const char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Builds one kind element carrying every attribute the reader requires, with WndCount 9 so a
// partly read item can be recognised. Passing "" as open drops the Open attribute, which is how
// the error tests provoke -401 while the attributes before it are still read.
QByteArray Item(const char* kind, const QByteArray& inner = QByteArray(), const char* open = " Open=\"1\"")
{
    return QByteArray("<") + kind +
           " AlarmRecord=\"1\" TimeBefore=\"5\" TimeAfter=\"20\" Emap=\"1\" Capture=\"0\" Sound=\"1\" "
           "WndCount=\"9\"" +
           open + ">" + inner + "</" + kind + ">";
}

// Builds an AlarmDevice element carrying the three key attributes DevID, Channel and ChannelType;
// inner holds its kind elements.
QByteArray Device(int dev, int channel, int type, const QByteArray& inner = QByteArray())
{
    return QByteArray("<AlarmDevice DevID=\"") + QByteArray::number(dev) + "\" Channel=\"" +
           QByteArray::number(channel) + "\" ChannelType=\"" + QByteArray::number(type) + "\">" + inner +
           "</AlarmDevice>";
}

// Wraps the devices in the AlarmLink root after the declaration. File("") is an empty root that
// loads with 0, and the tests use it to put the file back into a loadable state.
QByteArray File(const QByteArray& devices)
{
    return kHeader + QByteArray("<AlarmLink>") + devices + "</AlarmLink>\n";
}

// Has every attribute a Policy needs except DecoderChanner, so reading it shows an absent
// DecoderChanner reading back as 0.
const char kPolicy[] =
    "<Policy DevID=\"7\" Channel=\"2\" window=\"3\" Prepoint=\"4\" stayTime=\"30\" Decoder=\"0\" "
    "Stream=\"1\"/>";

} // namespace

// Each slot runs against the same alarmlink.xml, which init() removes first, so every test starts
// with no file on disk.
class TstAlarmLinkStore : public QObject {
    Q_OBJECT
    TempStoreFile file{"alarmlink.xml"};
    // Declared after file so that the reference binds to a member that is already constructed.
    const QString& path = file.path;

private slots:
    // Runs before every slot. Tests such as missingFileAndNullPath depend on the file being absent
    // to get -102.
    void init() { file.Remove(); }

    void saveWritesTheExactStructure()
    {
        AlarmLinkStore store;
        AlarmLinkEntry* entry = store.AddEntry(-1, 3, kLinkVideoChannel); // device ids are written unsigned
        AlarmLinkItem* analyze = entry->AddItem(kAnalyze);
        AlarmLinkItem* motion = entry->AddItem(kMotionDetect);
        // ResetSchedule fills in a default period for each day, and the first Time written ends at
        // second 59. Day 2's default is overwritten just below, which is why only six defaults are
        // expected.
        motion->ResetSchedule();
        // The order is begin hour, minute, second, then end hour, minute, second. For example,
        // {1,2,3,4,5,6} ends at 4*3600+5*60+6 = 14706 seconds, as roundTripKeepsEverything checks.
        motion->schedule.day[1][1] = {5, 6, 7, 8, 9, 10};
        motion->schedule.day[2][0] = {9, 0, 0, 9, 0, 0};   // empty: not written, later ones still are
        motion->schedule.day[2][1] = {11, 0, 0, 10, 0, 0}; // inverted: not written
        motion->schedule.day[2][2] = {12, 0, 0, 13, 0, 0};
        AlarmLinkTarget t;
        // -2 and -3 wrap to 2^32-2 = 4294967294 and 2^32-3 = 4294967293 when written, which the
        // Policy checks below expect.
        t.nDevID = -2;
        t.nDecoder = -3;
        t.nDecoderChannel = 5;
        motion->AddTarget(t);
        analyze->nOpen = 1;
        // The second key is 9:0 with kLinkDevice, written as ChannelType 2. Its Disconnect item
        // has no schedule or targets, so its element must have no children.
        store.AddEntry(9, 0, kLinkDevice)->AddItem(kDisconnect);

        QCOMPARE(store.Save(file.Path()), 0);
        Parsed xml(path);
        // Declaration() is the text inside <? ?>, so the header must match kHeader exactly.
        QCOMPARE(xml.Declaration(), QByteArray("xml version=\"1.0\" encoding=\"UTF-8\""));
        tinyxml2::XMLElement* root = xml.Root();
        QVERIFY(root);
        QCOMPARE(QString(root->Name()), QStringLiteral("AlarmLink"));
        // Keys order as text: "4294967295:3:0" before "9:0:2".
        QCOMPARE(ChildNames(root), QStringList({"AlarmDevice", "AlarmDevice"}));
        // The -1 device comes first because its key text "4294967295" sorts before "9".
        tinyxml2::XMLElement* dev = root->FirstChildElement();
        QCOMPARE(AttributeNames(dev), QStringList({"DevID", "Channel", "ChannelType"}));
        QCOMPARE(Attr(dev, "DevID"), QStringLiteral("4294967295"));
        // Kinds in the file's fixed order, not in kind order.
        QCOMPARE(ChildNames(dev), QStringList({"MotionDetecet", "Analyze"}));
        tinyxml2::XMLElement* kind = dev->FirstChildElement();
        // The attribute order is pinned, and Open comes last even though the reader requires it.
        QCOMPARE(AttributeNames(kind), QStringList({"AlarmRecord", "TimeBefore", "TimeAfter", "Emap",
                                                    "Capture", "Sound", "WndCount", "Open"}));
        QStringList children = ChildNames(kind);
        // Six default days, day 1's second period, and day 2's period 2 behind an empty and an
        // inverted one.
        QCOMPARE(children.count("Time"), 6 + 1 + 1);
        // Scans every Time element for day 2's 12:00 period, proving that the empty and inverted
        // periods before it did not stop the writing of that day.
        bool afterEmptyWritten = false;
        for (auto* t = kind->FirstChildElement("Time"); t; t = t->NextSiblingElement("Time"))
            afterEmptyWritten |= Attr(t, "Week") == "2" && Attr(t, "BeginHour") == "12";
        QVERIFY(afterEmptyWritten);
        // Policy elements follow all the Time elements of a kind.
        QCOMPARE(children.last(), QStringLiteral("Policy"));
        tinyxml2::XMLElement* time = kind->FirstChildElement("Time");
        // The written order puts each Sec before its Min, and this check pins that order.
        QCOMPARE(AttributeNames(time),
                 QStringList({"Week", "BeginHour", "BeginSec", "BeginMin", "EndHour", "EndSec", "EndMin"}));
        QCOMPARE(Attr(time, "EndSec"), QStringLiteral("59"));
        tinyxml2::XMLElement* policy = kind->FirstChildElement("Policy");
        // DecoderChanner is always written here, although a load accepts its absence.
        QCOMPARE(AttributeNames(policy), QStringList({"DevID", "Channel", "window", "Prepoint", "stayTime",
                                                      "Decoder", "DecoderChanner", "Stream"}));
        QCOMPARE(Attr(policy, "DevID"), QStringLiteral("4294967294"));
        QCOMPARE(Attr(policy, "Decoder"), QStringLiteral("4294967293"));
        QCOMPARE(Attr(dev->NextSiblingElement(), "ChannelType"), QStringLiteral("2"));
        QVERIFY(!dev->NextSiblingElement()->FirstChildElement("Disconnect")->FirstChildElement());
    }

    void roundTripKeepsEverything()
    {
        AlarmLinkStore store;
        // A negative channel is part of the key too and has to come back unchanged after the round
        // trip.
        AlarmLinkEntry* entry = store.AddEntry(-5, -1, kLinkAlarmInput);
        AlarmLinkItem* item = entry->AddItem(kAlarmSensor);
        item->nOpen = 1;
        item->nEmap = 1;
        item->nCapture = 1;
        item->nSound = 1;
        item->nRecord = 1;
        item->nTimeBefore = 7;
        item->nTimeAfter = 120;
        item->nWndCount = 16;
        item->schedule.day[0][0] = {1, 2, 3, 4, 5, 6};
        item->schedule.day[6][0] = {20, 0, 0, 23, 59, 59};
        AlarmLinkTarget t;
        t.nDevID = 70;
        t.nChannel = 12;
        t.nPreset = 3;
        t.nWindow = 8;
        t.nStayTime = 45;
        t.nStream = 0;
        t.nDecoder = 900;
        t.nDecoderChannel = 6;
        item->AddTarget(t);
        item->AddTarget(t); // duplicates stay
        entry->AddItem(kVideoShelter);
        store.AddEntry(3, 0, kLinkVideoChannel); // an entry without items
        QCOMPARE(store.Save(file.Path()), 0);

        AlarmLinkStore back;
        QCOMPARE(back.Load(file.Path()), 0);
        AlarmLinkEntry* e = back.FindEntry(-5, -1, kLinkAlarmInput);
        QVERIFY(e);
        QVERIFY(e->HasItem(kVideoShelter));
        AlarmLinkItem* i = e->FindItem(kAlarmSensor);
        // All five flags were set to 1, so a sum of 5 means each one came back.
        QCOMPARE(i->nOpen + i->nEmap + i->nCapture + i->nSound + i->nRecord, 5);
        QCOMPARE(i->nTimeBefore, int16_t(7));
        QCOMPARE(i->nTimeAfter, int16_t(120));
        QCOMPARE(i->nWndCount, 16);
        QCOMPARE(i->schedule.day[0][0].End(), 4 * 3600 + 5 * 60 + 6);
        // 86399 is 23:59:59, the period's last second, so the end second counts as armed.
        QVERIFY(i->schedule.IsArmed(6, 86399));
        // Day 3 never got a period (there is no ResetSchedule here), so nothing is armed on it.
        QVERIFY(!i->schedule.IsArmed(3, 100));
        // Both copies of the same target came back, so targets are kept as a list and not merged.
        QCOMPARE(i->Targets().size(), size_t(2));
        const AlarmLinkTarget& r = i->Targets()[0];
        QCOMPARE(r.nDevID, 70);
        QCOMPARE(r.nChannel, int16_t(12));
        QCOMPARE(r.nPreset, int16_t(3));
        QCOMPARE(r.nWindow, int16_t(8));
        QCOMPARE(r.nStayTime, 45);
        QCOMPARE(r.nStream, 0);
        QCOMPARE(r.nDecoder, 900);
        QCOMPARE(r.nDecoderChannel, int16_t(6)); // read back, not lost
        QVERIFY(back.HasEntry(3, 0, kLinkVideoChannel));
        // An entry without items still survives a round trip.
        QVERIFY(back.FindEntry(3, 0, kLinkVideoChannel)->Items().empty());
    }

    // A period covering a whole day is still written as exactly one Time element, and the slot
    // checks its values in attribute order.
    void defaultDayWritesOneTimeElement()
    {
        AlarmLinkStore store;
        AlarmLinkItem* item = store.AddEntry(1, 1, 0)->AddItem(kVideoLost);
        item->schedule.day[4][0] = {0, 0, 0, 23, 59, 59};
        QCOMPARE(store.Save(file.Path()), 0);
        Parsed xml(path);
        tinyxml2::XMLElement* time =
            xml.Root()->FirstChildElement()->FirstChildElement()->FirstChildElement("Time");
        QVERIFY(time);
        QVERIFY(!time->NextSiblingElement("Time"));
        QStringList values;
        for (const tinyxml2::XMLAttribute* a = time->FirstAttribute(); a; a = a->Next())
            values << a->Value();
        // Week is the day index 4. Both EndSec and EndMin are 59, so this check does not depend on
        // their order.
        QCOMPARE(values, QStringList({"4", "0", "0", "0", "23", "59", "59"}));
    }

    void readingRules()
    {
        AlarmLinkStore store;
        // Week 7 and Week -1 fall outside the days 0..6 and must be dropped. Week 3 adds the
        // period 8:00 to 9:00.
        const QByteArray times =
            "<Time Week=\"7\" BeginHour=\"1\" BeginMin=\"0\" BeginSec=\"0\" EndHour=\"2\" "
            "EndMin=\"0\" EndSec=\"0\"/>"
            "<Time Week=\"-1\" BeginHour=\"1\" BeginMin=\"0\" BeginSec=\"0\" EndHour=\"2\" "
            "EndMin=\"0\" EndSec=\"0\"/>"
            "<Time Week=\"3\" BeginHour=\"8\" BeginMin=\"0\" BeginSec=\"0\" EndHour=\"9\" "
            "EndMin=\"0\" EndSec=\"0\"/>";
        // The key 1:1:0 appears twice, and the later device replaces the earlier one whole,
        // including both of its MotionDetecet items.
        const QByteArray text =
            File(Device(1, 1, 0, Item("MotionDetecet", times + kPolicy) + Item("MotionDetecet")) +
                 Device(2, 70000, 0, Item("VideoLost")) +    // 16-bit fields keep the low 16 bits
                 Device(1, 1, 0, Item("Analyze", kPolicy))); // the same key: replaces the first
        QCOMPARE(LoadText(store, file, text), 0);
        AlarmLinkEntry* e = store.FindEntry(1, 1, 0);
        QVERIFY(e);
        QCOMPARE(e->Items().size(), size_t(1));
        QVERIFY(e->HasItem(kAnalyze));
        QCOMPARE(e->FindItem(kAnalyze)->Targets()[0].nDecoderChannel, int16_t(0)); // absent: 0
        // 70000 keeps its low 16 bits: 70000 - 65536 = 4464.
        QVERIFY(store.FindEntry(2, int16_t(70000), 0));

        // A successful load replaces every entry, so this reload leaves only 1:1:0 with the times.
        QCOMPARE(LoadText(store, file, File(Device(1, 1, 0, Item("MotionDetecet", times)))), 0);
        const DefenceWeek& week = store.FindEntry(1, 1, 0)->FindItem(kMotionDetect)->schedule;
        // 8*3600+1 = 28801 seconds lies inside day 3's 8:00 to 9:00.
        QVERIFY(week.IsArmed(3, 8 * 3600 + 1));
        // 3601 lies inside the 1:00 to 2:00 period of the out-of-range rows, so these checks show
        // that period landed on no valid day.
        for (int d : {0, 1, 2, 4, 5, 6}) // days outside 0..6 went nowhere
            QVERIFY(!week.IsArmed(d, 3600 + 1));
    }

    void errorCodes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        // Entries read before the error stay; a load that finds no root or a damaged file leaves the
        // old entry.
        QTest::addColumn<int>("entriesLeft");
        // An empty root loads with 0 and still empties the store, so entry 50 is gone.
        QTest::newRow("empty root") << File("") << 0 << 0;
        // Without an AlarmLink root nothing is read, and entry 50 survives.
        QTest::newRow("no AlarmLink")
            << QByteArray("<Alarms><AlarmDevice DevID=\"1\"/></Alarms>") << -201 << 1;
        // The first device is read before the second one fails, and entry 50 is already cleared,
        // so one entry is left.
        QTest::newRow("AlarmDevice without ChannelType")
            << File(Device(1, 1, 0) + "<AlarmDevice DevID=\"2\" Channel=\"0\"/>") << -401 << 1;
        QTest::newRow("kind without Open") << File(Device(1, 1, 0, Item("VideoLost", "", ""))) << -401 << 1;
        // A kind's element renamed: the file is damaged, and nothing of it is read.
        QTest::newRow("an element of another name in an entry")
            << File(Device(1, 1, 0, Item("VideoLost") + "<Other/>")) << -102 << 1;
        // EndSec is the last attribute of Time, and it is still required.
        QTest::newRow("Time without EndSec")
            << File(Device(1, 1, 0,
                           Item("VideoLost", "<Time Week=\"1\" BeginHour=\"1\" BeginMin=\"0\" BeginSec=\"0\" "
                                             "EndHour=\"2\" EndMin=\"0\"/>")))
            << -401 << 1;
        // Stream is required, unlike DecoderChanner.
        QTest::newRow("Policy without Stream")
            << File(Device(1, 1, 0,
                           Item("VideoLost", "<Policy DevID=\"7\" Channel=\"2\" window=\"3\" Prepoint=\"4\" "
                                             "stayTime=\"30\" Decoder=\"0\" DecoderChanner=\"1\"/>")))
            << -401 << 1;
    }
    void errorCodes()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(int, entriesLeft);
        AlarmLinkStore store;
        // This entry exists before the load, so the test can tell whether the load cleared the
        // store.
        store.AddEntry(50, 0, 0);
        QCOMPARE(LoadText(store, file, text), result);
        int count = 0;
        // Counts the entries through the store's own walk, not through a lookup.
        for (AlarmLinkEntry* e = store.GetFirstEntry(); e; e = store.GetNextEntry())
            ++count;
        QCOMPARE(count, entriesLeft);
        QCOMPARE(store.HasEntry(50, 0, 0), result == -201 || result == -102); // nothing was read
    }

    void itemReadSoFarStays()
    {
        AlarmLinkStore store;
        // The item exists with the attributes read before Open was found missing: WndCount is 9
        // from Item(), and nOpen stays at 0.
        QCOMPARE(LoadText(store, file, File(Device(1, 1, 0, Item("VideoLost", "", "")))), -401);
        const AlarmLinkItem* item = store.FindEntry(1, 1, 0)->FindItem(kVideoLost);
        QVERIFY(item);
        QCOMPARE(item->nWndCount, 9);
        QCOMPARE(item->nOpen, int16_t(0));
    }

    void missingFileAndNullPath()
    {
        AlarmLinkStore store;
        store.AddEntry(4, 4, 0);
        // A null path is refused with -101 for both load and save.
        QCOMPARE(store.Load(nullptr), -101);
        QCOMPARE(store.Save(nullptr), -101);
        // A missing file gives -102, the same code as a damaged one.
        QCOMPARE(store.Load(file.Path()), -102);
        QVERIFY(store.HasEntry(4, 4, 0));     // the entries stay as they were
        QCOMPARE(store.Save(file.Path()), 0); // a missing file is created by the first save
        QVERIFY(QFile::exists(path));
    }

    void damagedFileIsNeverReplaced_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray good = File(Device(1, 1, 0, Item("VideoLost", kPolicy)) + Device(2, 2, 0));
        // Half of a valid file gives unbalanced XML.
        QTest::newRow("truncated") << good.left(good.size() / 2);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not XML") << QByteArray("\x01\x02garbage<<");
        QTest::newRow("wrong root") << QByteArray(kHeader) + "<UserInfo/>";
        // The XML library stops quietly at a stray closing tag; what follows must not be lost.
        QTest::newRow("stray closing tag") << good + "</AlarmLink>\n<AlarmLink/>\n";
        // A failed load caused by a missing attribute also blocks the next save, not only broken
        // XML.
        QTest::newRow("missing attribute") << File(Device(1, 1, 0) + "<AlarmDevice DevID=\"2\"/>");
    }
    void damagedFileIsNeverReplaced()
    {
        QFETCH(QByteArray, text);
        AlarmLinkStore store;
        // Each row must fail to load, whatever the code.
        QVERIFY(LoadText(store, file, text) != 0);
        store.AddEntry(8, 8, 0);
        // After a failed load, Save refuses with -102 and leaves the bytes on disk unchanged.
        QCOMPARE(store.Save(file.Path()), -102);
        QCOMPARE(ReadAll(path), text);
        // Once the file loads again, saving works again.
        WriteAll(path, File(""));
        // Once a load succeeds again, the store no longer refuses to save.
        QCOMPARE(store.Load(file.Path()), 0);
        QCOMPARE(store.Save(file.Path()), 0);
    }

    void hostileValuesStayInTheirFields()
    {
        AlarmLinkStore store;
        // Covers overflowing, signed, padded, entity-coded and empty numbers, and the kind name
        // DISKFul, which must map to kDiskFull.
        const QByteArray text =
            File("<AlarmDevice DevID=\"99999999999999999999\" Channel=\"-70000\" ChannelType=\"  12abc\">" +
                 Item("DISKFul", "<Time Week=\"2\" BeginHour=\"-99999999999\" BeginMin=\"x\" BeginSec=\"\" "
                                 "EndHour=\"2147483647\" EndMin=\"2147483647\" EndSec=\"2147483647\"/>"
                                 "<Policy DevID=\"&#x31;\" Channel=\"1\" window=\"99999\" Prepoint=\"0\" "
                                 "stayTime=\"-1\" Decoder=\"0\" Stream=\"+3\" DecoderChanner=\"-\"/>") +
                 "</AlarmDevice>");
        QCOMPARE(LoadText(store, file, text), 0);
        AlarmLinkEntry* e = store.GetFirstEntry();
        QVERIFY(e);
        QCOMPARE(e->GetDeviceId(), -1); // saturated, then its low 32 bits
        // -70000 keeps its low 16 bits: -70000 + 2*65536 = 61072, which reads as -4464 in int16.
        QCOMPARE(e->GetChannel(), int16_t(-70000));
        // Leading spaces are skipped, and the text after "12" is ignored.
        QCOMPARE(e->GetChannelType(), int16_t(12));
        const AlarmLinkItem* item = e->FindItem(kDiskFull);
        // Despite the huge and unparsable begin values, second 0 of day 2 is armed.
        QVERIFY(item->schedule.IsArmed(2, 0));
        const AlarmLinkTarget& t = item->Targets().at(0);
        // The XML library resolves the character reference before the number is read.
        QCOMPARE(t.nDevID, 1);
        // 99999 in 16 bits is 99999 - 65536 = 34463, which reads as -31073.
        QCOMPARE(t.nWindow, int16_t(99999));
        QCOMPARE(t.nStream, 3);
        // A lone "-" reads as 0.
        QCOMPARE(t.nDecoderChannel, int16_t(0));
        QCOMPARE(store.Save(file.Path()), 0);
        AlarmLinkStore back;
        QCOMPARE(back.Load(file.Path()), 0);
        // The saved form of the clamped values loads back to the same key.
        QVERIFY(back.HasEntry(-1, -70000, 12));
    }

    void saveReplacesTheFileByRename()
    {
        AlarmLinkStore store;
        WriteAll(path, File(""));
        // old keeps the file that was at path before the save, so its bytes show whether the save
        // wrote into that file or replaced it.
        SecondName old(path);
        QVERIFY(old.Ok());
        store.AddEntry(1, 1, 0);
        QCOMPARE(store.Save(file.Path()), 0);
        QCOMPARE(old.OldBytes(), File("")); // the old file was never written into
        QVERIFY(ReadAll(path).contains("AlarmDevice"));
        QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files).size(), 2); // no temporary file left
    }

    void entryWalkAndMaintenance()
    {
        AlarmLinkStore store;
        store.AddEntry(2, 0, 0);
        store.AddEntry(10, 0, 0);
        store.AddEntry(9, 1, 0);
        QCOMPARE(store.GetFirstEntry()->GetDeviceId(), 10); // "10:0:0" < "2:0:0" < "9:1:0"
        QCOMPARE(store.RemoveEntry(2, 0, 0), 0);            // removing the next one mid-walk is safe
        QCOMPARE(store.GetNextEntry()->GetDeviceId(), 9);
        // Once the walk is past the end, further calls keep returning null.
        QVERIFY(!store.GetNextEntry());
        QVERIFY(!store.GetNextEntry());
        // Removing a key that is not there returns -1.
        QCOMPARE(store.RemoveEntry(2, 0, 0), -1);

        // AddEntry on a key that already exists returns an entry without items.
        AlarmLinkEntry* replaced = store.AddEntry(9, 1, 0);
        QVERIFY(replaced->Items().empty());
        // The test never deletes put; after PutEntry the store holds that same object under its
        // key.
        auto* put = new AlarmLinkEntry(9, 1, 0);
        put->AddItem(kAnalyze);
        store.PutEntry(put);
        QCOMPARE(store.FindEntry(9, 1, 0), put);

        store.AddAlarmSet(3)->nEnable = 1;
        // Clone returns a new store owned by the caller. Its entries are separate objects with the
        // same items, and the alarm sets are copied too.
        std::unique_ptr<AlarmLinkStore> copy(store.Clone());
        QVERIFY(copy->FindEntry(9, 1, 0) != put);
        QVERIFY(copy->FindEntry(9, 1, 0)->HasItem(kAnalyze));
        QCOMPARE(copy->FindAlarmSet(3)->nEnable, int16_t(1));
        QCOMPARE(store.CopyFrom(nullptr), -1);
        QCOMPARE(store.RemoveAlarmSet(4), -1);
        // Clearing the original leaves the copy's entries in place.
        store.ClearEntries();
        QVERIFY(copy->HasEntry(10, 0, 0));
        // Alarm sets live in memory only: a load leaves them.
        WriteAll(path, File(""));
        // An empty file loads with 0, and the alarm set added in memory is still there.
        QCOMPARE(store.Load(file.Path()), 0);
        QVERIFY(store.FindAlarmSet(3));
    }
};

QTEST_APPLESS_MAIN(TstAlarmLinkStore)
#include "tst_alarmlink_store.moc"
