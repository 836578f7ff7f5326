// The parts of the device plug-in that decide something on their own, driven directly: text and address
// conversions, the PTZ and alarm maps, the login record, the record-query pages with a fake device, the
// query thread's busy rule and the LAN-search records.

#include "FlowLog.h"
#include "ModuleRecords.h"
#include "PluginContext.h"
#include "PluginTables.h"
#include "Portwarden.h"
#include "RecordQuery.h"
#include "TextConvert.h"
#include "TimeConvert.h"

#include "CallbackWaiter.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <clocale>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

// Drives the plug-in's stand-alone routines through Qt Test: each slot builds module records by
// hand, calls one conversion, map or query routine, and compares the program-side result field by
// field. Slots with a _data twin run one body over many rows. The record-query slots hand
// RunRecordQuery a FakeRecorder whose lambda logs every condition it is given, so a test can check
// both the entries and the pages asked. The worker slots swap in blocking page sources to pin down
// when RecordQueryWorker::Start accepts or refuses. The callback slots share the PluginContext
// singleton and log out the handles they used, so later slots start from empty alarm states.
extern "C" size_t quensdk_c_record_sizes(size_t* out, size_t n);

using namespace quensdk;

namespace {

// Seconds since the epoch, cut to 32 bits, as the program's query and entry records hold them; the
// record checks compare entry times against this form.
uint32_t T(const QDateTime& t)
{
    return uint32_t(t.toSecsSinceEpoch());
}

// Builds the module's file time from a Qt date-time; the fourth field is always 0 here, so no
// check depends on it.
LW_FILE_TIME FileTime(const QDateTime& t)
{
    return LW_FILE_TIME{t.date().year(), t.date().month(),  t.date().day(),   0,
                        t.time().hour(), t.time().minute(), t.time().second()};
}

// Reads a module file time back as a local Qt date-time, so the fake device can compare file
// bounds with the asked span.
QDateTime FromFileTime(const LW_FILE_TIME& t)
{
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

// The same for the condition times the query code hands the device; the tests compare these with
// the begin and end they asked for.
QDateTime FromTime(const LW_TIME& t)
{
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

// A record file with every field zeroed first, so unset fields and the name's tail hold zeros; the
// size is fixed at 4096, which the entry checks expect back.
LW_RECORD_FILE File(int channel, const QDateTime& start, const QDateTime& end, const char* name = "f.zrec")
{
    LW_RECORD_FILE f;
    std::memset(&f, 0, sizeof f);
    f.channel = channel;
    f.fileSize = 4096;
    // Copies at most one byte less than the field, so the last byte keeps the zero from memset
    // even for a long name.
    std::strncpy(f.fileName, name, sizeof f.fileName - 1);
    f.start = FileTime(start);
    f.end = FileTime(end);
    return f;
}

// A device answering record pages from a list of files: those overlapping the asked span, from the
// asked start on, at most 64 a page, unless told to ignore the start (a broken device) or to fail a page.
struct FakeRecorder {
    std::vector<LW_RECORD_FILE> files;
    // Every condition the query code sent, in order; its size is the number of pages asked so far.
    std::vector<LW_RECORD_COND> asked;
    bool ignoreStart = false;
    int failPage = -1; // 0-based page that fails

    // The returned source captures this, so the recorder must stay where it is, unmoved, for as
    // long as any query using the source runs.
    RecordPageSource source()
    {
        return [this](int, const LW_RECORD_COND& cond, LW_RECORD_FILE* out, int* count) {
            // Page numbers come from the conditions logged before this one, so the first call is
            // page 0.
            const int page = int(asked.size());
            asked.push_back(cond);
            // A failing page answers 0 and leaves *count untouched, after its condition has been
            // logged.
            if (page == failPage)
                return 0;
            const QDateTime from = FromTime(cond.start), to = FromTime(cond.end);
            int n = 0;
            for (const LW_RECORD_FILE& f : files) {
                // Inclusive on both ends: a file ending exactly at the asked start is still handed
                // out.
                const bool overlaps = FromFileTime(f.end) >= from && FromFileTime(f.start) <= to;
                // Files are taken in list order until the page holds kRecordPageFiles; with
                // ignoreStart every file qualifies, so the same first page comes back whatever
                // start is asked.
                if ((ignoreStart || overlaps) && n < kRecordPageFiles)
                    out[n++] = f;
            }
            *count = n;
            return 1;
        };
    }
};

// A program query for login 7, device 1234 and channel 2; the record checks expect the device id
// and channel back in every entry.
VG_Record_Query_Info Query(const QDateTime& begin, const QDateTime& end, int max = 320, int type = 0)
{
    VG_Record_Query_Info q{};
    q.nLoginHandle = 7;
    q.nDeviceId = 1234;
    q.nChannel = 2;
    q.tBegin = T(begin);
    q.tEnd = T(end);
    q.nRecordType = type;
    q.nMaxEntries = max;
    return q;
}

// Ten-minute files back to back on channel 2, from `from` on.
std::vector<LW_RECORD_FILE> Files(const QDateTime& from, int count)
{
    std::vector<LW_RECORD_FILE> v;
    // File i spans 600*i to 600*(i+1) seconds after from, so each file starts where the one before
    // ends and file 63 ends at 38400 s.
    for (int i = 0; i < count; ++i)
        v.push_back(File(2, from.addSecs(600 * i), from.addSecs(600 * (i + 1))));
    return v;
}

// Collects what the event callback is given: one kind and one copy of the state row per call, so
// rows[n] is the row of call n.
struct EventLog {
    std::vector<int> kinds;
    std::vector<std::vector<uint8_t>> rows;
};

int OnEvent(int, int kind, unsigned char* states, int length, void* user)
{
    // The user value is the EventLog registered together with this function.
    auto* log = static_cast<EventLog*>(user);
    log->kinds.push_back(kind);
    // Copies the row, so later checks read the states as they were at this call.
    log->rows.emplace_back(states, states + length);
    return 0;
}

// A message callback that stays inside its call until the test lets it go, or unregisters itself.
struct HeldCallback : Waiter {
    // The message kind it is registered for and, when it unregisters itself, the kind it clears.
    int kind = QUEN_MSG_EVENT;
    bool unregisterItself = false;
    bool entered = false;  // guarded by m
    bool released = false; // guarded by m
    bool replaced = false; // guarded by m: the program's SetMessageCallback has returned

    // Runs on the delivering thread: marks entry under the waiter's lock, then either clears its
    // own registration from inside the call or blocks until the test sets released.
    int Run()
    {
        update([&] { entered = true; });
        // Unregistering from inside the running callback is the case where SetMessageCallback must
        // not wait for the running call, or this thread would wait on itself.
        if (unregisterItself)
            PluginContext::Get()->SetMessageCallback(kind, nullptr, nullptr);
        else
            waitFor([&] { return released; });
        return 0;
    }
};

// Plain functions with the event and notice callback shapes, each handing the call to the
// HeldCallback passed as user.
int OnHeldEvent(int, int, unsigned char*, int, void* user)
{
    return static_cast<HeldCallback*>(user)->Run();
}

// The notice form; its three int arguments are ignored.
int OnHeldNotice(int, int, int, void* user)
{
    return static_cast<HeldCallback*>(user)->Run();
}

// Delivers one message of the kind through its bridge, as the device module's thread does.
void DeliverMessage(int kind)
{
    // Both messages come from login 8800, which the callback slot logs out afterwards to drop the
    // state this leaves.
    PluginContext* ctx = PluginContext::Get();
    if (kind == QUEN_MSG_EVENT) {
        LW_ALARM_INFO a{};
        a.channel = 1;
        a.alarmType = LW_ALARM_MOTION;
        // A motion alarm on channel 1, so the event path runs through the alarm-to-event mapping
        // before reaching the callback.
        PluginContext::AlarmBridge(8800, &a, sizeof a, ctx);
    } else {
        // The notice path passes ctx as the user value, as the alarm path does.
        PluginContext::NoticeBridge(8800, LW_NOTICE_DISCONNECTED, 0, ctx);
    }
}

} // namespace

// Each private slot is one Qt Test case; a slot with a _data twin runs once per row added there,
// the row's values arriving through QFETCH.
class TestQuenSdkParts : public QObject {
    Q_OBJECT

private slots:
    void recordsHaveTheSameSizesInC()
    {
        // The C side fills one size per record and returns how many it wrote; the test expects
        // ten, each equal to the number in the same position below.
        size_t sizes[10] = {};
        QCOMPARE(quensdk_c_record_sizes(sizes, 10), size_t(10));
        const size_t expected[10] = {44, 300, 552, 420, 144, 112, 4224, 164, 1092, 24};
        for (int i = 0; i < 10; ++i)
            QCOMPARE(sizes[i], expected[i]);
    }

    void dottedAddresses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("bytes");
        // The expected bytes are the address as it lies in memory, first part first, whatever the
        // host's byte order.
        QTest::newRow("plain") << QByteArray("192.168.1.10") << QByteArray("\xC0\xA8\x01\x0A", 4);
        // Leading zeros are read as decimal, so 010 gives 10.
        QTest::newRow("leading zeros") << QByteArray("010.002.3.4") << QByteArray("\x0A\x02\x03\x04", 4);
        // Text after the fourth part is ignored.
        QTest::newRow("trailing text") << QByteArray("1.2.3.4 ") << QByteArray("\x01\x02\x03\x04", 4);
        // Every refused text gives four zero bytes, the value 0.
        QTest::newRow("two dots") << QByteArray("192.168.1") << QByteArray(4, '\0');
        QTest::newRow("three parts") << QByteArray("10.0.0") << QByteArray(4, '\0');
        QTest::newRow("part above 255") << QByteArray("1.2.3.256") << QByteArray(4, '\0');
        // A fourth part of four digits is refused, not cut short.
        QTest::newRow("four digits") << QByteArray("1.2.3.4567") << QByteArray(4, '\0');
        QTest::newRow("not digits") << QByteArray("a.b.c.d") << QByteArray(4, '\0');
        QTest::newRow("empty") << QByteArray("") << QByteArray(4, '\0');
    }

    void dottedAddresses()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, bytes);
        // The value is compared as raw bytes rather than as a number, so the row bytes fix its
        // memory layout.
        const uint32_t v = DottedToAddress(text.constData());
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&v), 4), bytes);
        char back[16];
        // 16 bytes hold the longest dotted address, 15 characters, and its terminator.
        AddressToDotted(reinterpret_cast<const uint8_t*>(&v), back, sizeof back);
        // Refused texts give 0, which carries nothing to round-trip; an accepted value must parse
        // back from its own printed form.
        if (v != 0)
            QCOMPARE(DottedToAddress(back), v);
    }

    void textsConvertWithoutTouchingTheLocale()
    {
        // The locale is fixed and read first, so the final check shows the conversions left the
        // process locale as it was.
        std::setlocale(LC_ALL, "C");
        const QByteArray before = std::setlocale(LC_ALL, nullptr);

        // ASCII passes unchanged and ends with two zero bytes.
        char ansi[16];
        // Filling with 0x55 first proves the two zeros after the text were written, not left over.
        std::memset(ansi, 0x55, sizeof ansi);
        // The count returned is the text bytes written, without the two terminating zeros.
        QCOMPARE(Utf8ToAnsi("admin", ansi, sizeof ansi), size_t(5));
        QCOMPARE(QByteArray(ansi, 7), QByteArray("admin\0\0", 7));

        // Chinese text becomes its CP936 bytes and back.
        const QByteArray utf8 = QStringLiteral("中文").toUtf8();
        // The six UTF-8 bytes become four code-page bytes, two per character.
        QCOMPARE(Utf8ToAnsi(utf8.constData(), ansi, sizeof ansi), size_t(4));
        QCOMPARE(QByteArray(ansi, 6), QByteArray("\xD6\xD0\xCE\xC4\0\0", 6));
        char back[16];
        // Reads up to 16 bytes of the code-page text but stops at its zero; the 6 returned is the
        // UTF-8 length.
        QCOMPARE(AnsiToUtf8(ansi, 16, back, sizeof back), size_t(6));
        QCOMPARE(QByteArray(back), utf8);

        // Cut texts keep whole characters.
        QCOMPARE(AnsiToUtf8(ansi, 16, back, 6), size_t(3));
        // With room for 6, both characters' six bytes plus a terminator would need 7, so only the
        // first character's 3 bytes are kept.
        QCOMPARE(QByteArray(back), QStringLiteral("中").toUtf8());
        // Room for 5 holds one two-byte character and the two zeros, 4 bytes; the second character
        // would need 6, so 2 is returned.
        QCOMPARE(Utf8ToAnsi(utf8.constData(), ansi, 5), size_t(2));
        QCOMPARE(QByteArray(ansi, 4), QByteArray("\xD6\xD0\0\0", 4));
        // A device text that fills its field is read no further than the field.
        const char unterminated[4] = {'a', 'b', 'c', 'd'};
        // The 3 passed as the source length stops the read inside the four-byte field, which holds
        // no zero.
        QCOMPARE(AnsiToUtf8(unterminated, 3, back, sizeof back), size_t(3));
        QCOMPARE(QByteArray(back), QByteArray("abc"));

        // The strict form refuses what is not UTF-8, whole.
        std::string error;
        // The input ends in a lead byte followed by a byte that cannot continue it, so the whole
        // text is refused and the error text is set.
        QVERIFY(!Utf8ToAnsiStrict("ab\xC3\x28", ansi, sizeof ansi, &error));
        QCOMPARE(QByteArray(error.c_str()), QByteArray("Invalid UTF-8 sequence."));
        // A refusal leaves an empty output, not the part before the bad bytes.
        QCOMPARE(ansi[0], '\0');
        QVERIFY(Utf8ToAnsiStrict(utf8.constData(), ansi, sizeof ansi, &error));
        QCOMPARE(QByteArray(ansi), QByteArray("\xD6\xD0\xCE\xC4"));

        QCOMPARE(QByteArray(std::setlocale(LC_ALL, nullptr)), before);
    }

    void ptzCommands_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("speed");
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<QList<int>>("sent"); // command, x, y, z
        // p0 = 11, p2 = 33 throughout
        QTest::newRow("up, speed 7") << 0 << 0 << 7 << true << QList<int>{0, 4, 11, 33};
        // Direction codes send the speed as x, but not raw: 7 gives 4 in the row above, 0 gives 1
        // and -3 gives 0; p0 goes out as y and p2 as z.
        QTest::newRow("down, speed 0") << 1 << 0 << 0 << true << QList<int>{1, 1, 11, 33};
        QTest::newRow("right, speed -3") << 3 << 0 << -3 << true << QList<int>{3, 0, 11, 33};
        // Diagonals turn the speed into both x and y (7 gives 4, 5 gives 3) and send commands that
        // do not follow the code order.
        QTest::newRow("diagonal 32") << 32 << 0 << 7 << true << QList<int>{4, 4, 4, 33};
        QTest::newRow("diagonal 33") << 33 << 0 << 5 << true << QList<int>{6, 3, 3, 33};
        QTest::newRow("diagonal 34") << 34 << 0 << 1 << true << QList<int>{5, 1, 1, 33};
        QTest::newRow("diagonal 35") << 35 << 0 << 2 << true << QList<int>{7, 2, 2, 33};
        QTest::newRow("zoom in") << 4 << 0 << 5 << true << QList<int>{9, 5, 11, 33};
        QTest::newRow("zoom out") << 5 << 0 << 5 << true << QList<int>{8, 5, 11, 33};
        QTest::newRow("focus 6") << 6 << 0 << 5 << true << QList<int>{11, 5, 11, 33};
        QTest::newRow("focus 7") << 7 << 0 << 5 << true << QList<int>{10, 5, 11, 33};
        QTest::newRow("iris 8") << 8 << 0 << 5 << true << QList<int>{12, 5, 11, 33};
        QTest::newRow("iris 9") << 9 << 0 << 5 << true << QList<int>{13, 5, 11, 33};
        QTest::newRow("preset call") << 11 << 0 << 5 << true << QList<int>{19, 5, 11, 33};
        QTest::newRow("12") << 12 << 0 << 5 << true << QList<int>{17, 5, 11, 33};
        QTest::newRow("13") << 13 << 0 << 5 << true << QList<int>{18, 5, 11, 33};
        // Tour, codes 37 to 39, and the pattern and aux codes swap the first two parameters: p0
        // goes out as x and the speed as y.
        QTest::newRow("tour start") << 14 << 0 << 5 << true << QList<int>{28, 11, 5, 33};
        // The flag picks between tour start and stop; in every row it is passed through to the
        // call.
        QTest::newRow("tour stop") << 14 << 1 << 5 << true << QList<int>{29, 11, 5, 33};
        QTest::newRow("37") << 37 << 0 << 5 << true << QList<int>{26, 11, 5, 33};
        QTest::newRow("38") << 38 << 0 << 5 << true << QList<int>{27, 11, 5, 33};
        QTest::newRow("39") << 39 << 0 << 5 << true << QList<int>{30, 11, 5, 33};
        QTest::newRow("auto pan") << 40 << 0 << 5 << true << QList<int>{20, 5, 11, 33};
        QTest::newRow("41") << 41 << 0 << 5 << true << QList<int>{21, 5, 11, 33};
        QTest::newRow("scan 42") << 42 << 0 << 5 << true << QList<int>{22, 5, 11, 33};
        QTest::newRow("scan 43") << 43 << 0 << 5 << true << QList<int>{23, 5, 11, 33};
        QTest::newRow("scan 44") << 44 << 0 << 5 << true << QList<int>{24, 5, 11, 33};
        QTest::newRow("45") << 45 << 0 << 5 << true << QList<int>{25, 5, 11, 33};
        QTest::newRow("67") << 67 << 0 << 5 << true << QList<int>{35, 5, 11, 33};
        QTest::newRow("auto focus") << 68 << 0 << 5 << true << QList<int>{32, 5, 11, 33};
        QTest::newRow("pattern record") << 46 << 0 << 5 << true << QList<int>{14, 11, 5, 33};
        QTest::newRow("pattern record end") << 47 << 0 << 5 << true << QList<int>{15, 11, 5, 33};
        QTest::newRow("pattern run") << 48 << 0 << 5 << true << QList<int>{16, 11, 5, 33};
        QTest::newRow("pattern stop") << 49 << 0 << 5 << true << QList<int>{31, 11, 5, 33};
        QTest::newRow("aux on") << 53 << 0 << 5 << true << QList<int>{33, 11, 5, 33};
        QTest::newRow("aux off") << 54 << 0 << 5 << true << QList<int>{34, 11, 5, 33};
        // Codes between and beyond the mapped ones, -1 and 69 included, are refused; their sent
        // list is empty because it is never compared.
        for (int code : {10, 15, 36, 50, -1, 69})
            QTest::addRow("unmapped %d", code) << code << 0 << 5 << false << QList<int>{};
    }

    void ptzCommands()
    {
        QFETCH(int, code);
        QFETCH(int, flag);
        QFETCH(int, speed);
        QFETCH(bool, mapped);
        QFETCH(QList<int>, sent);
        // p0 and p2 are fixed so each row's x, y and z show which parameter went where; only p1
        // varies.
        PtzCommandParam p{};
        p.p0 = 11;
        p.p1 = speed;
        p.p2 = 33;
        p.byFlag = uint8_t(flag);
        PtzCall call;
        // An unmapped code returns false and call is not read.
        QCOMPARE(MapPtz(code, p, &call), mapped);
        if (mapped) {
            QCOMPARE((QList<int>{call.command, call.x, call.y, call.z}), sent);
            QCOMPARE(call.flag, flag);
        }
    }

    void streamTypes()
    {
        const int expected[] = {0, 0, 0, 1, 1, 1, 0}; // types -1 to 5
        // Only types 2 to 4 map to kind 1; the other types here, -1 and 5 included, map to 0.
        for (int type = -1; type <= 5; ++type)
            QCOMPARE(StreamKindOf(type), expected[type + 1]);
    }

    void loginRecord_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("analog");
        QTest::addColumn<int>("alarmIn");
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<int>("outValue");
        QTest::addColumn<QList<int>>("expected"); // total, alarm in, video, digital, kind, extra-login byte
        // Pre-filled by the caller: total -7, alarm in -8, digital -9, extra-login byte 9. The device has
        // 3 digital channels, 16 video channels and reports alarm inputs as given.
        QTest::newRow("DVR") << 0 << 4 << 2 << QByteArray("ZV-D4") << 0 << QList<int>{7, 2, 16, 3, 1, 9};
        // For a DVR the total is analog plus digital, 4 + 3 = 7, and video stays 16; an NVR (type
        // 1) reports its 3 digital channels as both total and video.
        QTest::newRow("NVR counts its digital channels")
            << 1 << 0 << 2 << QByteArray("ZV-N4") << 0 << QList<int>{3, 2, 3, 3, 4, 9};
        // IPC and HVR keep the DVR sum, 1 + 3 = 4, but get kinds 2 and 5; an unknown type 7 gets
        // the DVR kind 1.
        QTest::newRow("IPC") << 2 << 1 << 2 << QByteArray("ZV-C1") << 0 << QList<int>{4, 2, 16, 3, 2, 9};
        QTest::newRow("HVR") << 3 << 1 << 2 << QByteArray("ZV-H1") << 0 << QList<int>{4, 2, 16, 3, 5, 9};
        QTest::newRow("unknown type is a DVR")
            << 7 << 1 << 2 << QByteArray("ZV-X") << 0 << QList<int>{4, 2, 16, 3, 1, 9};
        // MQ in an NVR's model turns its kind from 4 to 3; the lower-case row is a DVR and keeps
        // kind 1.
        QTest::newRow("MQ anywhere in the model")
            << 1 << 0 << 2 << QByteArray("ZV-NMQ4") << 0 << QList<int>{3, 2, 3, 3, 3, 9};
        QTest::newRow("mq in lower case")
            << 0 << 1 << 2 << QByteArray("ZV-mq") << 0 << QList<int>{4, 2, 16, 3, 1, 9};
        // An analog 255 leaves total and digital at the caller's -7 and -9; an alarm-input 255
        // leaves -8, and the alarm-output 255 set in every row leaves -10.
        QTest::newRow("analog count not reported")
            << 0 << 255 << 2 << QByteArray("ZV") << 0 << QList<int>{-7, 2, 16, -9, 1, 9};
        QTest::newRow("alarm inputs not reported")
            << 0 << 1 << 255 << QByteArray("ZV") << 0 << QList<int>{4, -8, 16, 3, 1, 9};
        // A nonzero out value sets the extra-login byte to 1; 0 leaves the caller's 9.
        QTest::newRow("extra login step")
            << 0 << 1 << 2 << QByteArray("ZV") << 1 << QList<int>{4, 2, 16, 3, 1, 1};
    }

    void loginRecord()
    {
        QFETCH(int, type);
        QFETCH(int, analog);
        QFETCH(int, alarmIn);
        QFETCH(QByteArray, model);
        QFETCH(int, outValue);
        QFETCH(QList<int>, expected);
        LW_DEVICE_INFO d;
        // Zeroed so the model ends with a zero after the copied bytes and unset fields read 0.
        std::memset(&d, 0, sizeof d);
        d.deviceType = type;
        d.analogChannels = analog;
        d.digitalChannels = 3;
        d.videoChannels = 16;
        d.alarmInputs = alarmIn;
        d.alarmOutputs = 255;
        d.talkChannels = 1;
        d.deviceValue = 396;
        d.ipChannelValue = 400;
        // Copies the model without its terminator; the memset supplies it.
        std::memcpy(d.model, model.constData(), size_t(model.size()));
        LOGIN_DEVICE_INFO info{};
        // Distinct odd prefill values show which fields FillLoginInfo leaves alone in each case.
        info.nTotalChannels = -7;
        info.nAlarmInputs = -8;
        info.nAlarmOutputs = -10;
        info.nDigitalChannels = -9;
        info.nReserved24 = -11;
        info.byExtraLogin = 9;
        FillLoginInfo(d, outValue, &info);
        QCOMPARE((QList<int>{info.nTotalChannels, info.nAlarmInputs, info.nVideoChannels,
                             info.nDigitalChannels, info.nDeviceKind, info.byExtraLogin}),
                 expected);
        QCOMPARE(info.nAlarmOutputs, -10); // not reported
        // The reserved field is not written in any row.
        QCOMPARE(info.nReserved24, -11);
        QCOMPARE(info.nTalkChannels, 1);
        QCOMPARE(info.nDeviceValue, 396);
        QCOMPARE(info.nIpChannelValue, 400);
    }

    void loginCountsAreChecked_data()
    {
        QTest::addColumn<int>("analog");
        QTest::addColumn<int>("digital");
        QTest::addColumn<int>("video");
        QTest::addColumn<int>("alarmIn");
        QTest::addColumn<int>("expected"); // LoginCounts
        const int usable = int(LoginCounts::Usable), none = int(LoginCounts::NoChannels),
                  nonsense = int(LoginCounts::Nonsense);
        QTest::newRow("DVR") << 4 << 0 << 4 << 2 << usable;
        QTest::newRow("no channels") << 0 << 0 << 0 << 0 << none;
        // An analog count of 255 is not reported rather than 255 channels, so these pass; with
        // nothing else reported the device is still usable, not NoChannels.
        QTest::newRow("analog not reported") << 255 << 1 << 1 << 255 << usable;
        QTest::newRow("analog not reported, no digital") << 255 << 0 << 0 << 0 << usable;
        // The rows put the limit at 256: analog 200 plus digital 56 is accepted, 200 plus 57 is
        // not, and a video count of 256 is accepted on its own.
        QTest::newRow("at the channel limit") << 200 << 56 << 256 << 256 << usable;
        QTest::newRow("one over the channel limit together") << 200 << 57 << 16 << 0 << nonsense;
        QTest::newRow("digital over the channel limit") << 0 << 257 << 16 << 0 << nonsense;
        // Not reporting analog does not exempt the digital count from the limit.
        QTest::newRow("digital over the limit, analog not reported") << 255 << 300 << 16 << 0 << nonsense;
        // The sum would overflow an int; it must be refused rather than wrap to a small value.
        QTest::newRow("analog + digital overflows") << 0x7FFFFFFF << 1 << 16 << 0 << nonsense;
        QTest::newRow("negative analog") << -1 << 4 << 4 << 0 << nonsense;
        // Each count is checked for sign on its own: 8 and -8 sum to 0 but are still refused.
        QTest::newRow("negative digital cancels analog") << 8 << -8 << 8 << 0 << nonsense;
        QTest::newRow("negative video") << 4 << 0 << -4 << 0 << nonsense;
        QTest::newRow("negative alarm inputs") << 4 << 0 << 4 << -1 << nonsense;
        QTest::newRow("video over the channel limit") << 4 << 0 << 100000 << 0 << nonsense;
    }

    void loginCountsAreChecked()
    {
        QFETCH(int, analog);
        QFETCH(int, digital);
        QFETCH(int, video);
        QFETCH(int, alarmIn);
        QFETCH(int, expected);
        LW_DEVICE_INFO d;
        std::memset(&d, 0, sizeof d);
        d.analogChannels = analog;
        d.digitalChannels = digital;
        d.videoChannels = video;
        d.alarmInputs = alarmIn;
        const char* reason = nullptr;
        // The reason pointer starts null so the next check sees whether the call set it.
        QCOMPARE(int(CheckLoginCounts(d, &reason)), expected);
        QCOMPARE(reason != nullptr, expected != int(LoginCounts::Usable)); // a refusal says why
        if (expected != int(LoginCounts::Usable))
            return;
        // What passes gives the program counts within the limit.
        LOGIN_DEVICE_INFO info{};
        // Only counts that pass are filled in; the resulting totals must then lie between 0 and
        // kMaxLoginChannels.
        FillLoginInfo(d, 0, &info);
        QVERIFY(info.nTotalChannels >= 0 && info.nTotalChannels <= kMaxLoginChannels);
        QVERIFY(info.nDigitalChannels >= 0 && info.nDigitalChannels <= kMaxLoginChannels);
    }

    void alarmsMapToEventKindsAndRows_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("kind"); // -1: dropped
        // Input and camera input share kind 0 and the three disk faults share kind 5; types with
        // no kind, 3 and 99, raise no callback.
        QTest::newRow("alarm input") << 1 << 0;
        QTest::newRow("camera alarm input") << 2 << 0;
        QTest::newRow("motion") << 4 << 1;
        QTest::newRow("video loss") << 5 << 3;
        QTest::newRow("video cover") << 6 << 2;
        QTest::newRow("disk full") << 12 << 4;
        QTest::newRow("disk error") << 11 << 5;
        QTest::newRow("no disk") << 15 << 5;
        QTest::newRow("disk write error") << 16 << 5;
        QTest::newRow("analysis") << 25 << 8;
        QTest::newRow("unknown 3") << 3 << -1;
        QTest::newRow("unknown 99") << 99 << -1;
    }

    void alarmsMapToEventKindsAndRows()
    {
        QFETCH(int, type);
        QFETCH(int, kind);
        // The callback goes on the shared context with log as its user value and is cleared at the
        // end, before log goes out of scope.
        PluginContext* ctx = PluginContext::Get();
        EventLog log;
        ctx->SetMessageCallback(QUEN_MSG_EVENT, reinterpret_cast<void*>(&OnEvent), &log);
        // One login per row, so rows never share alarm state; it is logged out at the end.
        const int login = 9000 + type;
        LW_ALARM_INFO a{};
        a.channel = 5;
        a.alarmType = type;
        a.status = 0; // began
        // The bridge answers 1 for handled and dropped alarms alike.
        QCOMPARE(PluginContext::AlarmBridge(login, &a, sizeof a, ctx), 1);
        QCOMPARE(a.status, 1); // the record is turned into the program's state in place
        if (kind < 0) {
            QVERIFY(log.kinds.empty());
        } else {
            QCOMPARE(log.kinds, std::vector<int>{kind});
            // The row holds one byte per channel, AlarmStates::kChannels long, with only channel 5
            // set by this alarm.
            std::vector<uint8_t> row(AlarmStates::kChannels, 0);
            row[5] = 1;
            QCOMPARE(log.rows[0], row);
        }
        ctx->SetMessageCallback(QUEN_MSG_EVENT, nullptr, nullptr);
        ctx->Logout(login);
    }

    void replacingAMessageCallbackWaitsForItsRunningCall_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("events") << int(QUEN_MSG_EVENT);
        QTest::newRow("notices") << int(QUEN_MSG_NOTICE);
    }

    void replacingAMessageCallbackWaitsForItsRunningCall()
    {
        QFETCH(int, kind);
        PluginContext* ctx = PluginContext::Get();
        // Both callback shapes lead to HeldCallback::Run, so one body covers events and notices.
        void* callback = kind == QUEN_MSG_EVENT ? reinterpret_cast<void*>(&OnHeldEvent)
                                                : reinterpret_cast<void*>(&OnHeldNotice);
        HeldCallback held;
        held.kind = kind;
        ctx->SetMessageCallback(kind, callback, &held);
        // The module thread delivers and then stays blocked inside the callback until released.
        std::thread module([&] { DeliverMessage(kind); });
        // Waits until the callback is really running before anyone unregisters it.
        QVERIFY(held.waitFor([&] { return held.entered; }));
        // The program unregisters while the call runs (at shutdown, before it frees the user value).
        std::thread program([&] {
            ctx->SetMessageCallback(kind, nullptr, nullptr);
            held.update([&] { held.replaced = true; });
        });
        // A bounded wait of 100 for replaced: if it turns true while the callback still blocks,
        // SetMessageCallback did not wait for the running call.
        const bool returnedEarly = held.waitFor([&] { return held.replaced; }, 100);
        // Released before the joins, which would otherwise never return; the early return is
        // judged only afterwards.
        held.update([&] { held.released = true; });
        program.join();
        module.join();
        QVERIFY2(!returnedEarly, "SetMessageCallback returned while the old callback still ran");

        // A callback that unregisters itself does not wait for its own call.
        HeldCallback self;
        self.kind = kind;
        self.unregisterItself = true;
        ctx->SetMessageCallback(kind, callback, &self);
        // Delivered on this thread: if unregistering from inside the call waited for the running
        // call, this line would never return.
        DeliverMessage(kind);
        QVERIFY(self.entered);
        // Drops the alarm state login 8800 gained from the event deliveries.
        ctx->Logout(8800);
    }

    void alarmStatesAreKeptPerLoginAndRow()
    {
        PluginContext* ctx = PluginContext::Get();
        EventLog log;
        ctx->SetMessageCallback(QUEN_MSG_EVENT, reinterpret_cast<void*>(&OnEvent), &log);
        // Sends one alarm for a login; the bridge's answer is not checked here.
        auto alarm = [&](int login, int channel, int type, int status) {
            LW_ALARM_INFO a{};
            a.channel = channel;
            a.alarmType = type;
            a.status = status;
            PluginContext::AlarmBridge(login, &a, sizeof a, ctx);
        };
        // Lists the set channels in the row of callback call number call, counted from 0 across
        // the whole slot.
        auto activeChannels = [&](size_t call) {
            std::vector<int> on;
            for (int ch = 0; ch < AlarmStates::kChannels; ++ch)
                if (log.rows.at(call)[size_t(ch)])
                    on.push_back(ch);
            return on;
        };
        alarm(501, 2, 1, 0); // input on channel 2
        alarm(501, 3, 2, 0); // a camera input on channel 3 shares the input row
        // Call 1 still carries channel 2 from call 0 besides channel 3, so a row keeps its
        // channels until each ends.
        QCOMPARE(activeChannels(1), (std::vector<int>{2, 3}));
        alarm(501, 5, 4, 0); // motion has a row of its own
        QCOMPARE(activeChannels(2), (std::vector<int>{5}));
        alarm(502, 7, 1, 0); // another login has states of its own
        QCOMPARE(activeChannels(3), (std::vector<int>{7}));
        alarm(501, 2, 1, 1); // channel 2's input ended
        QCOMPARE(activeChannels(4), (std::vector<int>{3}));

        // Channels outside a row (every channel a login can report) are dropped, without a call and
        // without a state; channel 40 of a large recorder is not.
        for (int channel : {AlarmStates::kChannels, AlarmStates::kChannels + 8, -1})
            alarm(501, channel, 4, 0);
        // Channels kChannels, kChannels + 8 and -1 left the call count at 5.
        QCOMPARE(log.kinds.size(), size_t(5));
        alarm(501, 40, 4, 0);
        // Channel 40 lies inside the row, and motion on channel 5 from call 2 is still set.
        QCOMPARE(activeChannels(5), (std::vector<int>{5, 40}));
        alarm(501, 40, 4, 1);
        // The end of channel 40's motion is a call of its own, the seventh.
        QCOMPARE(log.kinds.size(), size_t(7));
        // A record shorter than the module's alarm record is not read.
        LW_ALARM_INFO shortRecord{};
        // 8 bytes are fewer than sizeof(LW_ALARM_INFO), so the bridge ignores the record and makes
        // no call.
        PluginContext::AlarmBridge(501, &shortRecord, 8, ctx);
        QCOMPARE(log.kinds.size(), size_t(7));

        // After a logout the login's next alarm starts from nothing.
        ctx->Logout(501);
        alarm(501, 4, 1, 0);
        // Call 7 shows only channel 4: the inputs set on channels 2 and 3 before the logout are
        // gone.
        QCOMPARE(activeChannels(7), (std::vector<int>{4}));

        // Without a callback alarms are dropped.
        ctx->SetMessageCallback(QUEN_MSG_EVENT, nullptr, nullptr);
        alarm(501, 6, 1, 0);
        // The count stays at 8 with no callback registered.
        QCOMPARE(log.kinds.size(), size_t(8));
        // Message kinds other than 0 and 3 change nothing.
        ctx->SetMessageCallback(10, reinterpret_cast<void*>(&OnEvent), &log);
        alarm(501, 6, 1, 0);
        QCOMPARE(log.kinds.size(), size_t(8));
        // Both logins are logged out so later slots start from empty states.
        ctx->Logout(501);
        ctx->Logout(502);
    }

    void recordPagesAndTheMidnightRule()
    {
        const QDate day(2024, 3, 12);
        // Searches a whole day, 00:00 to 23:59:59, with record type 12.
        const QDateTime begin(day, QTime(0, 0)), end(day, QTime(23, 59, 59));
        FakeRecorder dev;
        // The fake hands out all four, since each passes its overlap test; the end-before-start
        // file must be dropped by the query code itself.
        dev.files = {
            File(2, begin.addSecs(-600), begin.addSecs(600), "before-midnight"), // 23:50 -> 00:10
            File(2, QDateTime(day, QTime(12, 10)), QDateTime(day, QTime(12, 0)), "end-before-start"),
            File(2, QDateTime(day, QTime(12, 0)), QDateTime(day, QTime(12, 10)), "noon"),
            File(2, QDateTime(day, QTime(23, 50)), QDateTime(day.addDays(1), QTime(0, 10)), "after-midnight"),
        };
        std::vector<VG_Record_File_Info> entries;
        VG_Record_Query_Info q = Query(begin, end, 320, 12);
        // Three entries come from one page: 3 is below a full page of 64, so no next page is
        // asked.
        QCOMPARE(RunRecordQuery(q, dev.source(), &entries), 3);
        QCOMPARE(dev.asked.size(), size_t(1));
        QCOMPARE(QByteArray(entries[0].szFileName), QByteArray("before-midnight"));
        // A file that began before the day keeps its own start, while a file that ends after the
        // day is cut at the query end.
        QCOMPARE(entries[0].tStart, T(begin.addSecs(-600)));
        QCOMPARE(entries[0].tEnd, T(begin.addSecs(600))); // its own end, not the end of the day
        QCOMPARE(QByteArray(entries[1].szFileName), QByteArray("noon"));
        QCOMPARE(entries[1].tEnd, T(QDateTime(day, QTime(12, 10))));
        QCOMPARE(QByteArray(entries[2].szFileName), QByteArray("after-midnight"));
        QCOMPARE(entries[2].tEnd, q.tEnd); // cut at the end of the searched day

        const VG_Record_File_Info& e = entries[1];
        // Each entry copies the query's device id and channel, and the file's size.
        QCOMPARE(e.nDeviceId, 1234);
        QCOMPARE(int(e.byLocal), 0);
        QCOMPARE(int(e.byPicture), 1); // record type 12: pictures
        QCOMPARE(int(e.byRecordType), 12);
        QCOMPARE(int(e.byChannel), 2);
        QCOMPARE(e.nFileSize, 4096);

        // The condition handed to the device: channel, record type, extra word and the span.
        const LW_RECORD_COND& c = dev.asked[0];
        QCOMPARE(c.channel, 2);
        QCOMPARE(c.recordType, 12);
        // The first page asks for exactly the queried span, read back as local time.
        QCOMPARE(FromTime(c.start), begin);
        QCOMPARE(FromTime(c.end), end);
    }

    // The entries of a picture search are flagged pictures: the codes a several-channel search (9) and a
    // one-channel search (10..15) send, and no recording code.
    void pictureFlagOfEachRecordType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("picture");
        QTest::newRow("every recording") << 0 << 0;
        QTest::newRow("intelligent recordings") << 5 << 0;
        QTest::newRow("pictures of several channels") << QUEN_RECORD_PICTURES << 1;
        QTest::newRow("every picture") << QUEN_RECORD_PICTURE_BASE << 1;
        QTest::newRow("intelligent pictures") << QUEN_RECORD_PICTURE_BASE + 5 << 1;
    }
    void pictureFlagOfEachRecordType()
    {
        QFETCH(int, type);
        QFETCH(int, picture);
        const QDateTime begin(QDate(2024, 3, 12), QTime(8, 0));
        FakeRecorder dev;
        dev.files = {File(2, begin, begin.addSecs(1), "p.jpg")};
        std::vector<VG_Record_File_Info> entries;
        // One file inside the hour gives one entry, whose record type is the query's, unchanged.
        QCOMPARE(RunRecordQuery(Query(begin, begin.addSecs(3600), 320, type), dev.source(), &entries), 1);
        QCOMPARE(int(entries[0].byPicture), picture);
        QCOMPARE(int(entries[0].byRecordType), type);
    }

    void aFileEndingAtTheBeginIsNotKept()
    {
        const QDateTime begin(QDate(2024, 3, 12), QTime(8, 0));
        FakeRecorder dev;
        // With ignoreStart both files come back; the one ending exactly at 08:00 must be dropped,
        // leaving the one that starts there.
        dev.ignoreStart = true;
        dev.files = {File(2, begin.addSecs(-600), begin), File(2, begin, begin.addSecs(600))};
        std::vector<VG_Record_File_Info> entries;
        QCOMPARE(RunRecordQuery(Query(begin, begin.addSecs(3600)), dev.source(), &entries), 1);
        QCOMPARE(entries[0].tStart, T(begin));
    }

    void fullPagesAskForTheNextOne_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("querySeconds");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("entries");
        // Ten-minute files from 00:00.
        const int day = 86399;
        // day is 86399 s, 23:59:59 after midnight, so all 100 files, ending at 60000 s, fit: pages
        // of 64 and 36.
        QTest::newRow("100 files, two pages") << 100 << day << 320 << 2 << 100;
        // A full page of 64 makes the query ask again even when nothing is left.
        QTest::newRow("exactly 64, then an empty page") << 64 << day << 320 << 2 << 64;
        // The query ends at 38100 s, inside file 63, so the full first page already reaches past
        // the end and no second page is asked.
        QTest::newRow("64th file ends after the query's end") << 100 << 64 * 600 - 300 << 320 << 1 << 64;
        // The maximum stops the query after one page, keeping 10 of its 64 files.
        QTest::newRow("maximum 10 of 64") << 100 << day << 10 << 1 << 10;
        // 70 takes 6 entries from the second page.
        QTest::newRow("maximum 70 over two pages") << 100 << day << 70 << 2 << 70;
    }

    void fullPagesAskForTheNextOne()
    {
        QFETCH(int, files);
        QFETCH(int, querySeconds);
        QFETCH(int, max);
        QFETCH(int, pages);
        QFETCH(int, entries);
        const QDateTime begin(QDate(2024, 3, 12), QTime(0, 0));
        FakeRecorder dev;
        dev.files = Files(begin, files);
        std::vector<VG_Record_File_Info> out;
        QCOMPARE(RunRecordQuery(Query(begin, begin.addSecs(querySeconds), max), dev.source(), &out), entries);
        QCOMPARE(int(dev.asked.size()), pages);
        if (pages > 1) // the next page starts one second after the last file of the page before
            QCOMPARE(FromTime(dev.asked[1].start), begin.addSecs(64 * 600 + 1));
        // Entries follow the files back to back, so no file is lost or repeated across the page
        // border.
        for (size_t i = 1; i < out.size(); ++i)
            QCOMPARE(out[i].tStart, out[i - 1].tEnd);
    }

    void failedPages()
    {
        const QDateTime begin(QDate(2024, 3, 12), QTime(0, 0));
        FakeRecorder dev;
        dev.files = Files(begin, 100);
        // The very first page fails: the result is -1 and nothing is added.
        dev.failPage = 0;
        std::vector<VG_Record_File_Info> out;
        QCOMPARE(RunRecordQuery(Query(begin, begin.addDays(1)), dev.source(), &out), -1);
        QVERIFY(out.empty());

        FakeRecorder later;
        later.files = Files(begin, 100);
        // A failure on the second page keeps the 64 entries from the first and returns their
        // count.
        later.failPage = 1;
        QCOMPARE(RunRecordQuery(Query(begin, begin.addDays(1)), later.source(), &out), 64);
    }

    void aDeviceThatDoesNotMoveOnIsNotAskedForEver()
    {
        // A broken device answers the same full page whatever start it is asked for.
        const QDateTime begin(QDate(2024, 3, 12), QTime(0, 0));
        FakeRecorder dev;
        dev.ignoreStart = true;
        dev.files = Files(begin, 64);
        std::vector<VG_Record_File_Info> out;
        // The query spans two days and allows 100000 entries, so only the start rule stops it:
        // both pages are kept, 64 files twice.
        QCOMPARE(RunRecordQuery(Query(begin, begin.addDays(2), 100000), dev.source(), &out), 128);
        QCOMPARE(dev.asked.size(), size_t(2)); // the second page does not move the start: no third

        // One whose files all end before the span asked for is not asked again either.
        FakeRecorder stale;
        stale.ignoreStart = true;
        // All 64 files lie in the day before, so the first page yields nothing usable and the
        // query stops there.
        stale.files = Files(begin.addDays(-1), 64);
        QCOMPARE(RunRecordQuery(Query(begin, begin.addDays(2), 100000), stale.source(), &out), 0);
        QCOMPARE(stale.asked.size(), size_t(1));
    }

    void oneQueryAtATime()
    {
        // The fake device holds every page until the test lets it go.
        std::mutex m;
        std::condition_variable cv;
        bool release = false;
        std::atomic<int> pagesAsked{0};
        // Blocks every page until release, then answers an empty page with success, so each query
        // asks exactly one page.
        RecordQueryWorker worker([&](int, const LW_RECORD_COND&, LW_RECORD_FILE*, int* count) {
            ++pagesAsked;
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return release; });
            *count = 0;
            return 1;
        });
        // Shared between the test thread and the worker's callback, guarded by its own mutex m.
        struct Calls {
            std::mutex m;
            std::condition_variable cv;
            std::vector<int> counts;
            int nestedStart = 0;
            RecordQueryWorker* worker = nullptr;
            VG_Record_Query_Info query{};
        } calls;
        calls.worker = &worker;
        calls.query =
            Query(QDateTime(QDate(2024, 3, 12), QTime(0, 0)), QDateTime(QDate(2024, 3, 13), QTime(0, 0)));
        // Captures nothing, so all its state travels through user as a Calls pointer.
        auto onResult = [](VG_Record_File_Info*, int count, void* user) {
            // The Start made below runs inside the running query's own callback and must be
            // refused with -1, checked after release.
            auto* c = static_cast<Calls*>(user);
            // Inside its own callback the query still runs.
            const int nested = c->worker->Start(c->query, nullptr, nullptr);
            std::lock_guard<std::mutex> lock(c->m);
            c->nestedStart = nested;
            c->counts.push_back(count);
            c->cv.notify_all();
        };

        // Eight callers at once: exactly one query starts.
        std::vector<std::thread> callers;
        std::atomic<int> started{0}, refused{0};
        for (int i = 0; i < 8; ++i)
            callers.emplace_back(
                [&] { (worker.Start(calls.query, onResult, &calls) == 0 ? started : refused)++; });
        // Start must return without waiting for the query, or the callers could not be joined
        // before release is set.
        for (auto& t : callers)
            t.join();
        QCOMPARE(started.load(), 1);
        QCOMPARE(refused.load(), 7);
        {
            std::lock_guard<std::mutex> lock(m);
            release = true;
        }
        // Releasing lets the single query's page return, after which its callback runs.
        cv.notify_all();
        {
            std::unique_lock<std::mutex> lock(calls.m);
            QVERIFY(calls.cv.wait_for(lock, std::chrono::seconds(5), [&] { return !calls.counts.empty(); }));
            QCOMPARE(calls.nestedStart, -1);
            // The one query reported 0 files.
            QCOMPARE(calls.counts, std::vector<int>{0});
        }
        // Once the callback has returned the next query starts. The callback signals before it
        // returns, so the worker may still be busy for a moment (long on a loaded machine): a bound
        // in time, not in tries.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool restarted = false;
        // Retries every millisecond until Start accepts or 5 s have passed.
        while (!(restarted = worker.Start(calls.query, onResult, &calls) == 0) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QVERIFY2(restarted, "the next query never started after the first one's callback");
        std::unique_lock<std::mutex> lock(calls.m);
        QVERIFY(calls.cv.wait_for(lock, std::chrono::seconds(5), [&] { return calls.counts.size() == 2; }));
        // Two queries in all, one page each.
        QCOMPARE(pagesAsked.load(), 2);
    }

    // A query asked from another thread while the running query is calling back (its caller was told
    // of the answer and asks the next one) is refused at once: the caller decides whether to ask again,
    // and no thread of the program's waits on the plug-in's callback.
    void aQueryAskedWhileTheRunningOneCallsBackIsRefusedAtOnce()
    {
        // Answers every page at once with no files, so the query reaches its callback right away.
        RecordQueryWorker worker([](int, const LW_RECORD_COND&, LW_RECORD_FILE*, int* count) {
            *count = 0;
            return 1;
        });
        struct Answer {
            std::mutex m;
            std::condition_variable cv;
            bool answering = false; // the callback runs
            bool letGo = false;     // the callback may return
            bool returned = false;
        } answer;
        auto onResult = [](VG_Record_File_Info*, int, void* user) {
            auto* a = static_cast<Answer*>(user);
            std::unique_lock<std::mutex> lock(a->m);
            a->answering = true;
            a->cv.notify_all();
            // Waits up to 30 s for letGo, which bounds the hang if the slot ends without setting
            // it.
            a->cv.wait_for(lock, std::chrono::seconds(30), [&] { return a->letGo; });
            a->returned = true;
            a->cv.notify_all();
        };
        const VG_Record_Query_Info query =
            Query(QDateTime(QDate(2024, 3, 12), QTime(0, 0)), QDateTime(QDate(2024, 3, 13), QTime(0, 0)));
        QCOMPARE(worker.Start(query, onResult, &answer), 0);
        {
            std::unique_lock<std::mutex> lock(answer.m);
            QVERIFY(answer.cv.wait_for(lock, std::chrono::seconds(10), [&] { return answer.answering; }));
        }
        // The callback holds on for up to 30 s: an answer well within a second is one that did not wait
        // for it (even on a loaded machine).
        const auto asked = std::chrono::steady_clock::now();
        // Asked from the test thread while the first query's callback still blocks.
        const int second = worker.Start(query, onResult, &answer);
        const auto took = std::chrono::steady_clock::now() - asked;
        {
            std::lock_guard<std::mutex> lock(answer.m);
            // letGo is set before the checks, because a failing check returns from the slot and
            // would leave the callback waiting.
            answer.letGo = true;
        }
        answer.cv.notify_all();
        QCOMPARE(second, -1);
        QVERIFY2(took < std::chrono::seconds(1),
                 qPrintable(QStringLiteral("the refusal took %1 ms")
                                .arg(std::chrono::duration_cast<std::chrono::milliseconds>(took).count())));
        std::unique_lock<std::mutex> lock(answer.m);
        // Waits for the callback to return before the slot ends and answer goes out of scope.
        QVERIFY(answer.cv.wait_for(lock, std::chrono::seconds(10), [&] { return answer.returned; }));
    }

    void searchRecords()
    {
        // 101 answers, one more than the program array size passed below.
        std::vector<LW_SEARCH_ANSWER> answers(101);
        for (size_t i = 0; i < answers.size(); ++i) {
            LW_SEARCH_ANSWER& a = answers[i];
            std::memset(&a, 0, sizeof a);
            // Answer i has address 10.1.2.i and port 6000 + i, so each output entry can be traced
            // to its answer.
            const uint8_t ip[4] = {10, 1, 2, uint8_t(i)};
            std::memcpy(&a.net.ipv4, ip, 4);
            a.net.port = 6000 + int(i);
            std::memcpy(a.net.mac, "00:11:22:33:44:55:66:77:88:99:AA", 32); // fills its field
            // A per-answer byte in the reserved part, so the netCommon comparison shows the whole
            // network block is copied.
            a.net.reserved0[0] = char(i);
            a.deviceType = int(i % 10);
        }
        std::vector<SEARCH_DEVICE_INFO> out(101);
        for (SEARCH_DEVICE_INFO& d : out) {
            std::memset(&d, 0, sizeof d);
            // Prefilled markers: devcType 77 and an all-'x' password show which fields the fill
            // overwrites.
            d.devcType = 77;
            std::memset(d.szPassWord, 'x', sizeof d.szPassWord);
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(answers.data());
        const int kSize = int(sizeof(LW_SEARCH_ANSWER));

        // Only whole answers count.
        QCOMPARE(FillSearchResults(bytes, 3 * kSize + 100, 42, out.data(), 100), 3);
        QCOMPARE(FillSearchResults(bytes, kSize - 1, 42, out.data(), 100), 0);
        // More answers than the program's array holds are cut at its size.
        QCOMPARE(FillSearchResults(bytes, 101 * kSize, 42, out.data(), 100), 100);
        QCOMPARE(out[100].devcType, 77);
        QCOMPARE(out[100].nPort, 0);

        // Device types 0 to 5 map to 1, 4, 2, 5, 7 and 8; types 6 to 9 have no mapping and leave
        // the prefilled 77.
        const int kinds[10] = {1, 4, 2, 5, 7, 8, 77, 77, 77, 77};
        for (int i = 0; i < 10; ++i)
            QCOMPARE(out[size_t(i)].devcType, kinds[i]);
        const SEARCH_DEVICE_INFO& d = out[3];
        // The factory value passed in, 42, lands in every filled entry.
        QCOMPARE(d.devcFac, 42);
        // Name and address are both the dotted form of the answer's IPv4 address.
        QCOMPARE(QByteArray(d.szDevName), QByteArray("10.1.2.3"));
        QCOMPARE(QByteArray(d.szDevIP), QByteArray("10.1.2.3"));
        QCOMPARE(d.nPort, 6003);
        QCOMPARE(QByteArray(d.szMac), QByteArray("00:11:22:33:44:55:66:77:88:99:AA"));
        QCOMPARE(QByteArray(d.szUserName), QByteArray("admin"));
        // The password prefilled with 'x' comes back zeroed over all 64 bytes.
        QCOMPARE(QByteArray(d.szPassWord, 64), QByteArray(64, '\0'));
        QCOMPARE(memcmp(&d.netCommon, &answers[3].net, sizeof d.netCommon), 0);
    }

    void flowLogAppendsThePortMappingLog()
    {
        QTemporaryDir dir;
        FlowLog log;
        // The log writes flow.txt in a temporary directory removed at the end of the slot.
        log.Start(dir.path().toStdString());
        char best[32];
        int port = 0;
        // An address in the range reserved for documentation is used so no server there answers;
        // the log line must name it.
        PORTW_DNP_GetBestSrv("192.0.2.1", 8888, best, &port); // logs that the server is out of reach
        const auto written = [&] {
            QFile flow(dir.filePath(QStringLiteral("flow.txt")));
            return flow.open(QIODevice::ReadOnly) && flow.readAll().contains("192.0.2.1");
        };
        // The file is polled for up to 5000 ms, since the line may reach it after the call
        // returns.
        QTRY_VERIFY_WITH_TIMEOUT(written(), 5000);
        log.Stop(); // joins at once
        // Starting again after Stop must work on the same object.
        log.Start(dir.path().toStdString());
    }

    void p2pRecordLookups()
    {
        P2PConnectionInfo r;
        std::string address;
        int port = 0;
        // With mapping state 0 the address is loopback, the port is localPort, and the result is
        // the login handle, 0 until one is set.
        r.mappingState = 0;
        r.localPort = 40123;
        QCOMPARE(P2PTable::MappedAddress(r, &address, &port), 0);
        QCOMPARE(QByteArray(address.c_str()), QByteArray("127.0.0.1"));
        QCOMPARE(port, 40123);
        QCOMPARE(P2PTable::ExistingLogin(r), 0);
        r.loginHandle = 17;
        QCOMPARE(P2PTable::MappedAddress(r, &address, &port), 17);
        QCOMPARE(P2PTable::ExistingLogin(r), 17);
        // A mapping state of -1 makes both lookups answer 0 even though the handle is 17.
        r.mappingState = -1;
        QCOMPARE(P2PTable::MappedAddress(r, &address, &port), 0);
        QCOMPARE(P2PTable::ExistingLogin(r), 0);

        P2PTable table;
        std::strcpy(r.deviceId, "CAM01");
        // Stored with handle 17 and state -1; the lookup by login still finds it.
        table.Store(r);
        P2PConnectionInfo found;
        QVERIFY(table.FindByLogin(17, &found));
        QCOMPARE(QByteArray(found.deviceId), QByteArray("CAM01"));
        // Login 0 and an id that was never stored are not found.
        QVERIFY(!table.FindByLogin(0, &found));
        QVERIFY(!table.FindById("CAM02", &found));
    }
};

// Runs the slots without a GUI application object; the moc include supplies the Q_OBJECT code for
// the class defined in this file.
QTEST_GUILESS_MAIN(TestQuenSdkParts)
#include "tst_quensdk_parts.moc"
