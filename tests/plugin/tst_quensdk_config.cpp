// Configuration records through libQuenSDK.so (dlopen, as the program calls it) against a devsim fleet
// whose devices differ in firmware version and build date. Reads are checked against the record devsim
// holds (getrecord), writes against what reached it (lastwrite, writes). Buffers are exactly the size of
// the program's record, filled with 0xEE, so that a byte written outside a record shows (and
// AddressSanitizer sees any access beyond the buffer).

#include "DevsimProcess.h"
#include "Linkwright.h"
#include "QuenSdkLibrary.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QtTest>

#include <cstring>
#include <iconv.h>

namespace {

// Untouched compares buffer bytes with this value as plain char on both sides, so the check does
// not depend on whether char is signed.
constexpr char kFill = char(0xEE);

// Copies four bytes in host byte order through memcpy, so unaligned offsets such as 249 or 277
// read correctly. An offset below 0, or less than four bytes before the end, gives 0 and reads
// nothing.
int32_t Word(const QByteArray& b, int offset)
{
    int32_t v = 0;
    if (offset >= 0 && offset + 4 <= b.size())
        std::memcpy(&v, b.constData() + offset, 4);
    return v;
}

// Callers must keep offset + 4 within b. The int is copied in host byte order at any alignment,
// the same way Word reads it.
void SetWord(QByteArray& b, int offset, int32_t v)
{
    std::memcpy(b.data() + offset, &v, 4);
}

// The text of a field: up to its first zero, at most width bytes.
QByteArray Text(const QByteArray& b, int offset, int width)
{
    // mid clips at the end of the array, so a field that runs past the record gives fewer than
    // width bytes.
    const QByteArray field = b.mid(offset, width);
    // With no zero the text fills its field and all width bytes come back, as for the 64 'A's
    // planted in channel 5's name.
    const int zero = field.indexOf('\0');
    return zero < 0 ? field : field.left(zero);
}

// A text in a zero-filled field of width bytes.
QByteArray Field(const QByteArray& text, int width)
{
    // A longer text is cut at width bytes, even inside a multibyte character. A shorter one is
    // padded: "Gate" in 64 bytes gives 4 text bytes and then 60 zeros.
    QByteArray f = text.left(width);
    f.append(QByteArray(width - f.size(), '\0'));
    return f;
}

void PutField(QByteArray& b, int offset, const QByteArray& text, int width)
{
    // The replacement has exactly width bytes, so the record keeps its size and later offsets do
    // not move.
    b.replace(offset, width, Field(text, width));
}

// The device's code page, by the C library (the plug-in's own converter is what is under test).
QByteArray Gbk(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    // A CP936 character needs at most two bytes and UTF-8 needs at least one, so twice the UTF-8
    // size plus 4 is room enough.
    QByteArray out(utf8.size() * 2 + 4, '\0');
    iconv_t cd = iconv_open("CP936", "UTF-8");
    char* in = utf8.data();
    char* o = out.data();
    size_t inLeft = size_t(utf8.size()), outLeft = size_t(out.size());
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // o has advanced past the converted bytes, so this keeps exactly what iconv produced.
    out.truncate(int(o - out.data()));
    return out;
}

// True when every byte from 'from' up to 'from + length' still holds kFill. A zero length gives
// true. The whole range must lie within b.
bool Untouched(const QByteArray& b, int from, int length)
{
    for (int i = from; i < from + length; ++i)
        if (b[i] != kFill)
            return false;
    return true;
}

// Where two records first differ, for failure messages.
QString Difference(const QByteArray& actual, const QByteArray& expected)
{
    // A size mismatch is reported before any byte comparison. Otherwise the message shows up to 8
    // bytes of each side in hex, starting at the first byte that differs.
    if (actual.size() != expected.size())
        return QStringLiteral("sizes %1 and %2").arg(actual.size()).arg(expected.size());
    for (int i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i])
            return QStringLiteral("first difference at byte %1: %2 instead of %3")
                .arg(i)
                .arg(QString::fromLatin1(actual.mid(i, 8).toHex()),
                     QString::fromLatin1(expected.mid(i, 8).toHex()));
    // Equal records give an empty message.
    return QString();
}
// Each argument is evaluated once into a copy, so calls such as lastWrite(...).second reach devsim
// once. A failure reports where the records part instead of printing two large arrays.
#define COMPARE_BYTES(actual, expected)                                                                      \
    do {                                                                                                     \
        const QByteArray a_ = (actual), e_ = (expected);                                                     \
        QVERIFY2(a_ == e_, qPrintable(Difference(a_, e_)));                                                  \
    } while (false)

// Gives the same bytes for the same size and seed, so a test can rebuild the expected data by
// calling it again. Without the i / 253 term the bytes would repeat every 256, since 7 x 256 is a
// multiple of 256. Seed 1: byte 0 is 29, byte 1 is 36, byte 253 is (29 + 1771 + 1) & 255 = 9.
QByteArray Pattern(int size, int seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((seed * 29 + i * 7 + i / 253) & 0xFF);
    return b;
}

// Offsets of the program's records used below.
constexpr int kSourcesBytes = 678660;
// One channel's entry in the sources record. A leading 4-byte word plus 32 entries gives 4 + 32 x
// 21208 = 678660, which is kSourcesBytes.
constexpr int kSourceEntry = 21208;
// An 8-byte head and 32 title entries of 168 bytes: 8 + 5376.
constexpr int kTitlesBytes = 5384;
// An 8-byte head and 32 schedule entries of 1340 bytes: 8 + 42880.
constexpr int kScheduleBytes = 42888;
// A 16-byte head and three sections of 32 x 2952 = 94464 bytes, at 16, 94480 and 188944, one for
// each event selector.
constexpr int kEventsBytes = 283408;

} // namespace

// Each slot calls the plug-in through m_sdk against one devsim process started in initTestCase,
// and checks the outcome through devsim's text control commands. Slots that plant or change device
// records put the saved bytes back with setRecord, so later slots see the fleet as configured.
class TestQuenSdkConfig : public QObject {
    Q_OBJECT

    QuenSdkLibrary m_sdk;
    // One devsim process serves every fleet device on its own port. It is started in initTestCase
    // and stopped in cleanupTestCase.
    DevsimProcess m_sim;
    // Maps a device name to the handle its login returned. h() gives 0 for a name that has no
    // entry.
    QMap<QString, int> m_logins;

    // Sends one text command to devsim and returns its answer unparsed. Callers check for "OK" or
    // strip "OK " themselves.
    QString control(const QString& command) { return m_sim.control(command); }

    // nvr is configured with a Chinese user name, which is sent as UTF-8; the other devices use
    // admin. Every device section carries password=secret. Returns the handle, which initTestCase
    // requires to be above 0.
    int login(const QString& device)
    {
        LOGIN_DEVICE_INFO info{};
        int error = 0;
        const QByteArray user = device == QLatin1String("nvr") ? QStringLiteral("管理员").toUtf8() : "admin";
        return m_sdk.Quenda_LoginDevice("127.0.0.1", m_sim.port(device), user.constData(), "secret", &info,
                                        &error, 0);
    }
    int h(const QString& device) const { return m_logins.value(device); }

    // Parses "OK " followed by hex; any other answer gives an empty array, so a comparison with it
    // fails. With a channel, callers compare the result against one entry, and with -1 against the
    // whole record.
    QByteArray record(const QString& device, int command, int channel = -1)
    {
        const QString answer =
            control(QStringLiteral("getrecord %1 %2 %3").arg(device).arg(command).arg(channel));
        return answer.startsWith(QLatin1String("OK ")) ? QByteArray::fromHex(answer.mid(3).toLatin1())
                                                       : QByteArray();
    }
    // Sends the bytes as hex and is true only for the exact answer "OK". Slots use it both to
    // plant odd data and to restore what they saved.
    bool setRecord(const QString& device, int command, int channel, const QByteArray& bytes)
    {
        return control(QStringLiteral("setrecord %1 %2 %3 %4")
                           .arg(device)
                           .arg(command)
                           .arg(channel)
                           .arg(QString::fromLatin1(bytes.toHex()))) == QLatin1String("OK");
    }
    // The channel and bytes of a command's last write; channel -99 when there was none.
    QPair<int, QByteArray> lastWrite(const QString& device, int command)
    {
        const QStringList a =
            control(QStringLiteral("lastwrite %1 %2").arg(device).arg(command)).split(QLatin1Char(' '));
        // An error answer, or one with fewer than three words, gives the -99 marker.
        if (a.size() < 3 || a[0] != QLatin1String("OK"))
            return {-99, QByteArray()};
        return {a[1].toInt(), QByteArray::fromHex(a[2].toLatin1())};
    }
    // Counts the writes devsim has seen for a command; mid(3) drops "OK ". Slots compare counts
    // before and after a call to prove it wrote nothing, or wrote once per channel.
    int writes(const QString& device, int command)
    {
        return control(QStringLiteral("writes %1 %2").arg(device).arg(command)).mid(3).toInt();
    }
    // The call takes the handle, id, channel, value, buffer, timeout, selector and pass-through
    // flag. It gets no buffer size, which is why each buffer here is sized to the record the id
    // maps to.
    bool get(const QString& device, int id, int channel, QByteArray& buffer, int value = 0, int timeoutMs = 0,
             int selector = 0, bool passThrough = false)
    {
        return m_sdk.Quenda_GetDevConfig(h(device), id, channel, value, buffer.data(), timeoutMs, selector,
                                         passThrough ? 1 : 0);
    }
    // Unlike get, there is no value and no timeout: the call takes the handle, id, channel,
    // buffer, selector and pass-through flag.
    bool set(const QString& device, int id, int channel, QByteArray& buffer, int selector = 0,
             bool passThrough = false)
    {
        return m_sdk.Quenda_SetDevConfig(h(device), id, channel, buffer.data(), selector,
                                         passThrough ? 1 : 0);
    }

private slots:
    void initTestCase()
    {
        QString error;
        // Loads the shared library and resolves its entry points; on failure error holds the
        // reason and no later slot can run.
        QVERIFY2(m_sdk.load(&error), qPrintable(error));
        // Appended to every device section: the stream sizes and the password that login() sends.
        const QString common = QStringLiteral("main=160x120\nsub=96x64\npassword=secret\n");
        // Build dates and firmware sit on either side of what the later slots probe: 2016-12-20
        // and 2016-12-21 for the sources form, 2017-10-10 and 2017-10-11 for the size of id 118,
        // and V2.61.R12 against V2.62.R07 and later for channel links.
        const QString fleet =
            QStringLiteral(
                "[fleet]\nclip_seconds=1\n"
                "[device.nvr]\ntype=nvr\ndigital=8\nalarm_in=4\nalarm_out=2\nfirmware=V2.62.R09\n"
                "build=2017-11-02 10:20:30\nserial=NVRCFG01\nmac=00:1f:5a:00:01:01\nuser=管理员\n%1"
                "[device.old]\ntype=nvr\ndigital=8\nfirmware=V2.61.R12\nbuild=2016-12-20 08:00:00\n%1"
                "[device.edge]\ntype=hvr\nanalog=4\ndigital=4\nfirmware=V2.62.R07\n"
                "build=2016-12-21 00:00:00\n%1"
                "[device.oct10]\ntype=dvr\nanalog=4\ndigital=0\nfirmware=V2.62.R06\n"
                "build=2017-10-10 12:00:00\n%1"
                "[device.oct11]\ntype=ipc\nfirmware=V2.62.R10\nbuild=2017-10-11 00:00:01\n%1")
                .arg(common);
        QVERIFY2(m_sim.start(fleet), qPrintable(m_sim.error()));
        // Set before Quenda_InitSDK and before the logins, so every later call uses devsim's
        // discovery port.
        LW_SetDiscoveryPort(m_sim.discoveryPort());
        QVERIFY(m_sdk.Quenda_InitSDK(7));
        // One login per device. Every slot reuses these handles through h(), except
        // channelLinksFollowEachLoginsFirmware, which opens and closes its own.
        for (const char* device : {"nvr", "old", "edge", "oct10", "oct11"}) {
            const int handle = login(device);
            // The device name is the failure message, so a refused login names its device.
            QVERIFY2(handle > 0, device);
            m_logins[device] = handle;
        }
    }

    void cleanupTestCase()
    {
        // Checked first because Quenda_UnInitSDK is only called when it was resolved, which is not
        // certain when load failed in initTestCase.
        if (m_sdk.Quenda_UnInitSDK)
            m_sdk.Quenda_UnInitSDK();
        m_sim.stop();
    }

    // Plain records -------------------------------------------------------------------------------------

    void plainReads_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("from"); // where the program's bytes start in the device record
        QTest::addColumn<int>("size");
        // Each row holds the id, the channel passed to the call, the devsim command the bytes come
        // from, and the size of the program's record.
        const int rows[][4] = {
            {7, 0, 92, 520},     {45, -1, 11, 3204},  {46, -1, 84, 3204}, {53, -1, 93, 1028},
            {54, 2, 9, 252},     {55, 2, 88, 48},     {63, 1, 89, 4220},  {111, -1, 36, 516},
            {112, -1, 15, 324},  {113, -1, 38, 1680}, {114, -1, 39, 524}, {115, -1, 57, 1720},
            {116, -1, 65, 16},   {117, -1, 60, 208},  {119, -1, 66, 284}, {120, -1, 67, 1404},
            {121, -1, 41, 216},  {122, -1, 42, 212},  {123, -1, 40, 208}, {124, -1, 73, 412},
            {125, -1, 44, 472},  {126, -1, 69, 1380}, {127, -1, 74, 68},  {128, -1, 81, 124},
            {129, -1, 82, 68},   {138, 3, 34, 2504},  {141, 3, 115, 324}, {142, 3, 114, 4},
            {143, 3, 116, 2052}, {145, 3, 111, 288},  {146, 3, 111, 1464}};
        // Each of these rows starts the program's bytes at offset 0 of the device record.
        for (const auto& r : rows)
            QTest::addRow("id %d", r[0]) << r[0] << r[1] << r[2] << 0 << r[3];
        // The only row that starts mid-record: id 48's 128 bytes come from command 9, starting at
        // byte 64.
        QTest::addRow("id 48") << 48 << -1 << 9 << 64 << 128;
    }

    void plainReads()
    {
        QFETCH(int, id);
        QFETCH(int, channel);
        QFETCH(int, command);
        QFETCH(int, from);
        QFETCH(int, size);
        // 16 filled bytes follow the record, so a write past size bytes shows up in the Untouched
        // check below.
        QByteArray buffer(size + 16, kFill);
        QVERIFY(get(QStringLiteral("nvr"), id, channel, buffer));
        // The expected bytes come from devsim's whole record (channel -1), even for rows whose
        // call passes channel 0, 1, 2 or 3.
        QCOMPARE(buffer.left(size), record(QStringLiteral("nvr"), command).mid(from, size));
        QVERIFY(Untouched(buffer, size, 16));
    }

    void plainWrites_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("deviceChannel");
        // deviceChannel is the channel devsim logs for the write. Only id 63 passes its channel 3
        // on; ids 141 to 146 take channel 3 from the program but write with -1.
        const int rows[][5] = {
            {63, 3, 89, 4220, 3},    {111, -1, 36, 516, -1},  {113, -1, 38, 1680, -1}, {114, -1, 39, 524, -1},
            {115, -1, 57, 1720, -1}, {116, -1, 65, 16, -1},   {117, -1, 60, 208, -1},  {119, -1, 66, 284, -1},
            {121, -1, 41, 216, -1},  {122, -1, 42, 212, -1},  {123, -1, 40, 208, -1},  {124, -1, 73, 412, -1},
            {125, -1, 44, 472, -1},  {126, -1, 69, 1380, -1}, {127, -1, 74, 68, -1},   {128, -1, 81, 124, -1},
            {129, -1, 82, 68, -1},   {137, -1, 8, 100, -1},   {141, 3, 115, 324, -1},  {142, 3, 114, 4, -1},
            {145, 3, 111, 288, -1},  {146, 3, 111, 1464, -1}};
        for (const auto& r : rows)
            QTest::addRow("id %d", r[0]) << r[0] << r[1] << r[2] << r[3] << r[4];
    }

    void plainWrites()
    {
        QFETCH(int, id);
        QFETCH(int, channel);
        QFETCH(int, command);
        QFETCH(int, size);
        QFETCH(int, deviceChannel);
        // Seeded by id, so ids 145 and 146, which share command 111, write different bytes.
        QByteArray buffer = Pattern(size, id);
        QVERIFY(set(QStringLiteral("nvr"), id, channel, buffer));
        const auto written = lastWrite(QStringLiteral("nvr"), command);
        QCOMPARE(written.first, deviceChannel);
        // The expected bytes are rebuilt, not taken from buffer, so a set that altered the
        // caller's buffer would still be caught.
        QCOMPARE(written.second, Pattern(size, id));
    }

    void unknownAndOneWayIds_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("writable");
        // Ids other plug-ins know (5, 51) and ids nobody knows.
        for (int id : {-1, 0, 3, 5, 6, 8, 30, 34, 51, 56, 60, 64, 100, 102, 109, 147, 200, 100000})
            QTest::addRow("id %d", id) << id << false << false;
        // The plug-in reads these ids and refuses to write them.
        for (int id : {2, 7, 31, 33, 45, 46, 48, 52, 53, 54, 55, 110, 112, 120, 130, 138, 143, 144})
            QTest::addRow("read only %d", id) << id << true << false;
        // The plug-in writes these ids and refuses to read them.
        for (int id : {131, 132, 133, 134, 135, 136, 137, 139, 140})
            QTest::addRow("write only %d", id) << id << false << true;
    }

    void unknownAndOneWayIds()
    {
        QFETCH(int, id);
        QFETCH(bool, readable);
        QFETCH(bool, writable);
        // Sized to the largest record used, so a read that should be refused cannot fail for lack
        // of room.
        QByteArray buffer(kSourcesBytes, kFill);
        if (!readable) {
            QVERIFY(!get(QStringLiteral("nvr"), id, -1, buffer));
            // A refused read leaves every byte as it was.
            QVERIFY(Untouched(buffer, 0, buffer.size()));
        }
        // Only the refusal is checked. The allowed direction of the one-way ids is covered by
        // other slots.
        if (!writable)
            QVERIFY(!set(QStringLiteral("nvr"), id, -1, buffer));
    }

    void passThroughReachesTheDeviceUnchanged()
    {
        QByteArray info(404, kFill);
        // The last argument true sends id 17 straight to the device as a command. All 404 bytes
        // equal devsim's record 17, with no conversion.
        QVERIFY(get(QStringLiteral("nvr"), 17, 0, info, 0, 0, 0, true));
        QCOMPARE(info, record(QStringLiteral("nvr"), 17));
        QByteArray name(64, kFill);
        // Channel 2 of command 31 gives one 64-byte name entry, still in the device's code page.
        QVERIFY(get(QStringLiteral("nvr"), 31, 2, name, 0, 0, 0, true));
        QCOMPARE(name, record(QStringLiteral("nvr"), 31, 2));
        QByteArray unknown(64, kFill);
        // Command 5555 fails even in pass-through mode.
        QVERIFY(!get(QStringLiteral("nvr"), 5555, -1, unknown, 0, 0, 0, true));

        QByteArray written = Field("pass-through", 64);
        QVERIFY(set(QStringLiteral("nvr"), 31, 6, written, 0, true));
        // qMakePair compares the channel and the bytes together, so a write to the wrong channel
        // fails as well.
        QCOMPARE(lastWrite(QStringLiteral("nvr"), 31), qMakePair(6, written));
        // A null buffer fails in both directions, even when passing through.
        QVERIFY(!m_sdk.Quenda_SetDevConfig(h(QStringLiteral("nvr")), 31, 6, nullptr, 0, 1));
        QVERIFY(!m_sdk.Quenda_GetDevConfig(h(QStringLiteral("nvr")), 17, 0, 0, nullptr, 0, 0, 1));
    }

    void oneOrAllRecords_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("wholeOnRead");
        // Ids 43 and 44 have 32 entries of 60 bytes, and id 101 has 64 entries of 1360.
        // wholeOnRead tells whether a one-channel read zeroes the rest of the buffer or leaves it
        // alone.
        QTest::newRow("id 43") << 43 << 21 << 60 << 32 << true;
        QTest::newRow("id 44") << 44 << 83 << 60 << 32 << true;
        QTest::newRow("id 101") << 101 << 23 << 1360 << 64 << false;
    }

    void oneOrAllRecords()
    {
        QFETCH(int, id);
        QFETCH(int, command);
        QFETCH(int, entry);
        QFETCH(int, entries);
        QFETCH(bool, wholeOnRead);
        const QString nvr = QStringLiteral("nvr");
        // For example, id 101 gives 1360 x 64 = 87040 bytes.
        const int whole = entry * entries;
        QByteArray all(whole, kFill);
        QVERIFY(get(nvr, id, -1, all));
        QCOMPARE(all, record(nvr, command));

        // Channel 5 starts at entry x 5, which is byte 300 for ids 43 and 44 and byte 6800 for id
        // 101.
        const int ch = 5;
        QByteArray one(whole, kFill);
        QVERIFY(get(nvr, id, ch, one));
        QCOMPARE(one.mid(entry * ch, entry), record(nvr, command, ch));
        if (wholeOnRead) // the rest of the record is cleared
            QCOMPARE(one.left(entry * ch) + one.mid(entry * (ch + 1)), QByteArray(whole - entry, '\0'));
        else
            QVERIFY(Untouched(one, 0, entry * ch) &&
                    Untouched(one, entry * (ch + 1), whole - entry * (ch + 1)));

        // entries is one past the last channel, and -2 is below the "all" value -1. Both are
        // refused in both directions, and the refused read leaves the buffer as it was.
        for (int outside : {entries, -2}) {
            QByteArray refused(whole, kFill);
            QVERIFY(!get(nvr, id, outside, refused));
            QVERIFY(Untouched(refused, 0, whole));
            QVERIFY(!set(nvr, id, outside, refused));
        }

        QByteArray mine = Pattern(whole, id);
        QVERIFY(set(nvr, id, ch, mine));
        // A one-channel write sends only that entry, together with its channel, and not the whole
        // buffer.
        QCOMPARE(lastWrite(nvr, command), qMakePair(ch, mine.mid(entry * ch, entry)));
        QVERIFY(set(nvr, id, -1, mine));
        // Channel -1 sends the whole buffer.
        QCOMPARE(lastWrite(nvr, command), qMakePair(-1, mine));
    }

    // Special reads and device actions ------------------------------------------------------------------

    void specialReadsAndActions()
    {
        const QString nvr = QStringLiteral("nvr");
        QByteArray table(20484, kFill);
        QVERIFY(!get(nvr, 32, -1, table, 0)); // value 0 asks for nothing
        QVERIFY(Untouched(table, 0, table.size()));
        // Value 1 fills the client table: a count word, then fields at 4 (user name, 24 bytes), 28
        // (address, 32 bytes) and 60 (68 bytes).
        QVERIFY(get(nvr, 32, -1, table, 1));
        QVERIFY(Word(table, 0) >= 1);
        // The device keeps the user name in its code page; the program gets UTF-8.
        QCOMPARE(Text(table, 4, 24), QStringLiteral("管理员").toUtf8());
        // Only the start is checked, so anything after the address in that field is allowed.
        QVERIFY(Text(table, 4 + 24, 32).startsWith("127.0.0.1"));
        QCOMPARE(Text(table, 4 + 56, 68), QByteArray("QuenClient"));

        QByteArray ability(100, kFill);
        QVERIFY(get(nvr, 33, -1, ability));
        QCOMPARE(Word(ability, 0), 8);

        QByteArray status(9220, kFill);
        // Id 52 reads one channel's status and puts the channel asked for in its first word.
        QVERIFY(get(nvr, 52, 3, status));
        QCOMPARE(Word(status, 0), 3);
        QByteArray noChannel(9220, kFill);
        // Channel 40 is refused, and the buffer is left as it was.
        QVERIFY(!get(nvr, 52, 40, noChannel));
        QVERIFY(Untouched(noChannel, 0, noChannel.size()));

        QByteArray v2(10500, kFill);
        // With value 9 and channel 0, id 144 returns devsim's record 117 unchanged, all 10500
        // bytes.
        QVERIFY(get(nvr, 144, 0, v2, 9));
        QCOMPARE(v2, record(nvr, 117));

        QVERIFY(m_sdk.Quenda_SetDevConfig(h(nvr), 32, -1, nullptr, 0, 0)); // reload the client table
        // devsim answers "OK n" for the last action: the reload gives 1 and the restart below
        // gives 0.
        QCOMPARE(control(QStringLiteral("lastaction nvr")), QStringLiteral("OK 1"));
        QVERIFY(m_sdk.Quenda_SetDevConfig(h(nvr), 140, -1, nullptr, 0, 0)); // restart
        QCOMPARE(control(QStringLiteral("lastaction nvr")), QStringLiteral("OK 0"));

        // Firmware: whole device only; a write the device takes but applies on restart restarts it.
        QByteArray firmware = Pattern(24, 139);
        // Firmware is refused when a channel is given.
        QVERIFY(!set(nvr, 139, 2, firmware));
        QVERIFY(set(nvr, 139, -1, firmware));
        // Firmware goes out as command 29 with channel -1, byte for byte.
        QCOMPARE(lastWrite(nvr, 29), qMakePair(-1, firmware));
        // Sets the last action back to 1, so the 0 read after the next firmware write can only
        // come from a restart that write triggers.
        QVERIFY(m_sdk.Quenda_SetDevConfig(h(nvr), 32, -1, nullptr, 0, 0));
        // From here on devsim answers command 29 writes with this error.
        QCOMPARE(control(QStringLiteral("fail nvr write:29 %1").arg(LW_ERR_NEEDS_ACTION)),
                 QStringLiteral("OK"));
        // The call still reports success, and the device was restarted.
        QVERIFY(set(nvr, 139, -1, firmware));
        QCOMPARE(control(QStringLiteral("lastaction nvr")), QStringLiteral("OK 0"));
        QCOMPARE(control(QStringLiteral("fail nvr write:29 %1").arg(LW_ERR_NOT_SUPPORTED)),
                 QStringLiteral("OK"));
        // A different error code makes the same firmware write fail.
        QVERIFY(!set(nvr, 139, -1, firmware));
    }

    // Converted records ----------------------------------------------------------------------------------

    void channelNames()
    {
        const QString nvr = QStringLiteral("nvr");
        // Planted in the device's code page to check the conversion to UTF-8 on read.
        QVERIFY(setRecord(nvr, 31, 4, Field(Gbk(QStringLiteral("摄像机")), 64)));
        QVERIFY(setRecord(nvr, 31, 5, QByteArray(64, 'A'))); // fills its field: no terminator
        // Sized to the program's struct, whose entries hold nChannel and a 128-byte szName.
        QByteArray names(sizeof(VG_CHANNELNAME_CFG), kFill);
        QVERIFY(get(nvr, 1, -1, names));
        const auto* cfg = reinterpret_cast<const VG_CHANNELNAME_CFG*>(names.constData());
        // Channel numbers are filled in for all 32 entries, starting at 0.
        for (int i = 0; i < 32; ++i)
            QCOMPARE(cfg->entries[i].nChannel, i);
        // Entries that were not planted keep devsim's default names.
        QCOMPARE(QByteArray(cfg->entries[0].szName), QByteArray("Camera 01"));
        QCOMPARE(QByteArray(cfg->entries[4].szName), QStringLiteral("摄像机").toUtf8());
        // The unterminated 64-byte device field becomes 64 'A's followed by 64 zeros; the whole
        // 128-byte field is read, not just up to a terminator.
        QCOMPARE(QByteArray(cfg->entries[5].szName, 128), Field(QByteArray(64, 'A'), 128));
        // Entry 20 comes back with all 128 bytes zero.
        QCOMPARE(QByteArray(cfg->entries[20].szName, 128), QByteArray(128, '\0'));
    }

    // Names written through id 1 reach the device's command 31 in its code page and read back as written.
    void channelNamesRoundTrip()
    {
        const QString nvr = QStringLiteral("nvr");
        // Kept both to restore the names at the end and as the base of the expected write.
        const QByteArray before = record(nvr, 31);
        // Zero-filled rather than kFill, because these bytes go back to the plug-in in set and the
        // later read is compared with them.
        QByteArray names(sizeof(VG_CHANNELNAME_CFG), '\0');
        QVERIFY(get(nvr, 1, -1, names));
        auto* cfg = reinterpret_cast<VG_CHANNELNAME_CFG*>(names.data());
        QCOMPARE(QByteArray(cfg->entries[1].szName), QByteArray("Camera 02"));
        // The whole field is zeroed first, so no byte of the longer "Camera 01" remains after
        // "Gate".
        std::memset(cfg->entries[0].szName, 0, sizeof cfg->entries[0].szName);
        std::strcpy(cfg->entries[0].szName, "Gate");
        const QByteArray yard = QStringLiteral("后院摄像机").toUtf8();
        // yard is 15 bytes, 3 for each character, and no terminator is copied, so the name ends at
        // the first zero the read left in that field.
        std::memcpy(cfg->entries[2].szName, yard.constData(), size_t(yard.size()));
        QVERIFY(set(nvr, 1, -1, names));

        // Device name entries are 64 bytes: entry 0 at 0 and entry 2 at 128. The other 30 entries
        // must go back unchanged.
        QByteArray expected = before;
        PutField(expected, 0, QByteArray("Gate"), 64);
        PutField(expected, 128, Gbk(QStringLiteral("后院摄像机")), 64);
        const auto written = lastWrite(nvr, 31);
        QCOMPARE(written.first, -1);
        COMPARE_BYTES(written.second, expected);

        QByteArray again(sizeof(VG_CHANNELNAME_CFG), kFill);
        QVERIFY(get(nvr, 1, -1, again));
        // Reading back gives exactly what was written, so the conversion from UTF-8 and back loses
        // nothing.
        COMPARE_BYTES(again, names);

        // A name that is not UTF-8 writes nothing; a refused device write is a failure.
        const int count = writes(nvr, 31);
        // Three bytes are copied: the two-byte sequence and a terminator.
        std::memcpy(cfg->entries[5].szName, "\xC3\x28", 3);
        QVERIFY(!set(nvr, 1, -1, names));
        // No write reached command 31.
        QCOMPARE(writes(nvr, 31), count);
        // The bad bytes are cleared, so the next failure can only come from the device refusing
        // the write.
        std::memset(cfg->entries[5].szName, 0, 4);
        QCOMPARE(control(QStringLiteral("fail nvr write:31 %1").arg(LW_ERR_NOT_SUPPORTED)),
                 QStringLiteral("OK"));
        QVERIFY(!set(nvr, 1, -1, names));
        // Restores the names for later slots.
        QVERIFY(setRecord(nvr, 31, -1, before));
    }

    void talkAbilityNeedsNoDevice()
    {
        QByteArray ability(sizeof(TALK_AUDIO_ABILITY), kFill);
        QVERIFY(m_sdk.Quenda_GetDevConfig(987654, 2, -1, 0, ability.data(), 0, 0, 0)); // a stale handle
        const auto* a = reinterpret_cast<const TALK_AUDIO_ABILITY*>(ability.constData());
        // Only the first 16 bytes are written: the count, then the first format's code, bit depth
        // and rate.
        QCOMPARE(a->nCount, 1);
        QCOMPARE(a->formats[0].nFormat, 2);
        QCOMPARE(a->formats[0].nBitsPerSample, 16);
        QCOMPARE(a->formats[0].nSampleRate, 8000);
        QVERIFY(Untouched(ability, 16, ability.size() - 16)); // reserved word and the other formats
    }

    void deviceInformation()
    {
        const QString nvr = QStringLiteral("nvr");
        QByteArray info(576, kFill);
        QVERIFY(get(nvr, 31, -1, info));
        // The type text for the nvr's device type is three bytes long.
        QCOMPARE(info.left(3), QByteArray("NVR"));
        QVERIFY(Untouched(info, 3, 13)); // the type text is written without a terminator
        // Serial and firmware each fill a 256-byte field, padded with zeros.
        QCOMPARE(info.mid(16, 256), Field("NVRCFG01", 256));
        QCOMPARE(info.mid(272, 256), Field("V2.62.R09", 256));
        // The build date comes back as text in a 32-byte field at 528.
        QCOMPARE(Text(info, 528, 32), QByteArray("2017-11-02 10:20:30"));
        // Words 560 to 572 hold 4, 2, 0 and 8, equal to the nvr's alarm_in, alarm_out, its absent
        // analog count and digital in its fleet section.
        QCOMPARE(Word(info, 560), 4);
        QCOMPARE(Word(info, 564), 2);
        QCOMPARE(Word(info, 568), 0);
        QCOMPARE(Word(info, 572), 8);

        // A device type without a text leaves the program's type field as it was.
        const QByteArray saved = record(nvr, 17);
        QByteArray odd = saved;
        // Word 312 of record 17 holds the device type; 7 is a type the plug-in has no text for.
        SetWord(odd, 312, 7);
        QVERIFY(setRecord(nvr, 17, -1, odd));
        QByteArray other(576, kFill);
        QVERIFY(get(nvr, 31, -1, other));
        // The first 16 bytes, the type field included, stay kFill, while the fields after them are
        // still filled.
        QVERIFY(Untouched(other, 0, 16));
        QCOMPARE(other.mid(16, 256), Field("NVRCFG01", 256));
        // Restores record 17 for later slots.
        QVERIFY(setRecord(nvr, 17, -1, saved));
    }

    void networkSettings()
    {
        const QString nvr = QStringLiteral("nvr");
        // Saved so all three records can be restored at the end, and as the base of the expected
        // writes.
        const QByteArray savedNet = record(nvr, 20), savedSecond = record(nvr, 37),
                         savedSwitches = record(nvr, 9);
        QByteArray net(sizeof(VG_NET_CONFIGURE), kFill);
        // Id 41 gathers records 20, 37 and 9 into the program's network struct.
        QVERIFY(get(nvr, 41, -1, net));
        const auto* n = reinterpret_cast<const VG_NET_CONFIGURE*>(net.constData());
        QCOMPARE(QByteArray(n->szIP), QByteArray("127.0.0.1"));
        QCOMPARE(QByteArray(n->szMask), QByteArray("255.0.0.0"));
        QCOMPARE(QByteArray(n->szGateway), QByteArray("127.0.0.1"));
        QCOMPARE(QByteArray(n->szMac), QByteArray("00:1f:5a:00:01:01"));
        // The port is the one devsim listens on for this device.
        QCOMPARE(n->nPort, m_sim.port(nvr));
        QCOMPARE(n->nWord76, 80);
        QCOMPARE(n->nReadFlag, 1);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(n->byEnable), 4),
                 QByteArray("\x01\x00\x01\x00", 4));

        // Without a second network block (record 9 says so) its flags read as zero.
        QByteArray switches = savedSwitches;
        // Word 64 of record 9 set to 0 is how the switches record tells of no second block.
        SetWord(switches, 64, 0);
        QVERIFY(setRecord(nvr, 9, -1, switches));
        // n stays valid: net is neither resized nor shared, so the plug-in writes into the same
        // storage.
        QVERIFY(get(nvr, 41, -1, net));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(n->byEnable), 4), QByteArray(4, '\0'));
        QVERIFY(setRecord(nvr, 9, -1, savedSwitches));

        // Selector 1: the address alone; the MAC text, words 76 and 88 and the second block stay.
        VG_NET_CONFIGURE change{};
        std::strcpy(change.szIP, "192.168.1.10");
        std::strcpy(change.szMask, "255.255.255.0");
        std::strcpy(change.szGateway, "192.168.1.1");
        std::memset(change.szMac, 'B', sizeof change.szMac); // fills its field: no terminator
        change.nPort = 8000;
        change.nWord76 = 81;
        change.nWord88 = 1;
        change.byEnable[1] = change.byEnable[2] = 1;
        // Copies the struct into a byte array of its exact size, whose data set hands to the
        // plug-in.
        QByteArray buffer(reinterpret_cast<const char*>(&change), sizeof change);
        const int secondWrites = writes(nvr, 37);
        QVERIFY(set(nvr, 41, -1, buffer, 1));
        QByteArray expected = savedNet;
        // Expected: the three dotted texts as four raw bytes each from offset 64, and the port as
        // a word at 80. The MAC at 109 and words 76 and 88 stay as saved.
        expected.replace(64, 12, QByteArray("\xC0\xA8\x01\x0A\xFF\xFF\xFF\x00\xC0\xA8\x01\x01", 12));
        SetWord(expected, 80, 8000);
        QCOMPARE(lastWrite(nvr, 20), qMakePair(-1, expected));
        // Selector 1 does not write the second block.
        QCOMPARE(writes(nvr, 37), secondWrites);

        // Selector 0: everything, the 32-byte MAC text kept within its field.
        QVERIFY(set(nvr, 41, -1, buffer, 0));
        // All 32 'B's land at 109 without a terminator, and the bytes after the field stay as they
        // were.
        expected.replace(109, 32, QByteArray(32, 'B'));
        SetWord(expected, 76, 81);
        SetWord(expected, 88, 1);
        QCOMPARE(lastWrite(nvr, 20), qMakePair(-1, expected));
        const QByteArray second = lastWrite(nvr, 37).second;
        // The second block's 36-byte entries carry byEnable 0, 1, 1, 0 in their first words.
        QCOMPARE(QList<int>({Word(second, 0), Word(second, 36), Word(second, 72), Word(second, 108)}),
                 QList<int>({0, 1, 1, 0}));

        // The device's answer decides the result.
        QCOMPARE(control(QStringLiteral("fail nvr write:20 %1").arg(LW_ERR_NOT_SUPPORTED)),
                 QStringLiteral("OK"));
        // With record 20's writes refused, selector 1 fails.
        QVERIFY(!set(nvr, 41, -1, buffer, 1));
        QCOMPARE(control(QStringLiteral("fail nvr write:37 %1").arg(LW_ERR_NOT_SUPPORTED)),
                 QStringLiteral("OK"));
        // With record 37's writes refused as well, selector 0 also fails.
        QVERIFY(!set(nvr, 41, -1, buffer, 0));
        // A read that gets no answer gives up after its wait: the write's read of the network block
        // waits 1000 ms (the device module's own default would be 3000).
        QCOMPARE(control(QStringLiteral("fail nvr read:20 silent")), QStringLiteral("OK"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!set(nvr, 41, -1, buffer, 1));
        // The 2500 ms bound lies between the 1000 ms wait and the 3000 ms default named above.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));

        // Restores both network records for later slots.
        QVERIFY(setRecord(nvr, 20, -1, savedNet));
        QVERIFY(setRecord(nvr, 37, -1, savedSecond));
    }

    void readsWaitWithALimit()
    {
        // A timeout below zero is the default wait, not an endless one.
        QCOMPARE(control(QStringLiteral("fail oct11 read:17 silent")), QStringLiteral("OK"));
        QByteArray info(576, kFill);
        QElapsedTimer clock;
        clock.start();
        // timeoutMs -1 is passed to the device read of record 17, which devsim leaves unanswered.
        QVERIFY(!get(QStringLiteral("oct11"), 31, -1, info, 0, -1));
        // The 2800 ms bound shows that the wait ended on its own.
        QVERIFY2(clock.elapsed() < 2800, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(Untouched(info, 0, info.size()));
        QVERIFY(get(QStringLiteral("oct11"), 31, -1, info, 0, -1)); // the login carries on
    }

    void channelTitles()
    {
        const QString nvr = QStringLiteral("nvr");
        const QByteArray titles = record(nvr, 30), names = record(nvr, 31);
        auto checkEntry = [&](const QByteArray& b, int ch) {
            // Program entries are 168 bytes after an 8-byte head, and device title entries are 348
            // bytes. Channel 3: program entry at 8 + 504 = 512, device entry at 1044.
            const int e = 8 + 168 * ch, t = 348 * ch;
            // The program's 32-byte name at +4 is the first 32 bytes of the 64-byte name in
            // command 31, not taken from the title record.
            QCOMPARE(b.mid(e + 4, 32), names.mid(64 * ch, 32));
            // Four words go from title +232 to program +132, and four from +260 to +148.
            for (int k = 0; k < 4; ++k) {
                QCOMPARE(Word(b, e + 132 + 4 * k), Word(titles, t + 232 + 4 * k));
                QCOMPARE(Word(b, e + 148 + 4 * k), Word(titles, t + 260 + 4 * k));
            }
            // Single bytes go from title +249 to program +164, and from +277 to +165.
            QCOMPARE(b[e + 164], titles[t + 249]);
            QCOMPARE(b[e + 165], titles[t + 277]);
        };
        QByteArray all(kTitlesBytes, kFill);
        QVERIFY(get(nvr, 42, -1, all));
        for (int ch = 0; ch < 32; ++ch) {
            checkEntry(all, ch);
            // A read of all channels leaves each entry's channel word kFill.
            QVERIFY(Untouched(all, 8 + 168 * ch, 4)); // channel numbers only for one channel
        }
        QVERIFY(Untouched(all, 0, 8));

        QByteArray one(kTitlesBytes, kFill);
        QVERIFY(get(nvr, 42, 3, one));
        // A one-channel read puts the channel both in word 4 and in the entry's first word.
        QCOMPARE(Word(one, 4), 3);
        QCOMPARE(Word(one, 8 + 168 * 3), 3);
        checkEntry(one, 3);
        // The entries on either side of channel 3 stay kFill.
        QVERIFY(Untouched(one, 8 + 168 * 2, 168) && Untouched(one, 8 + 168 * 4, 168));

        // Write channel 2: its title entry gets the values and the UTF-8 name, its name in command 31
        // the name in the device's code page; the other names stay.
        QByteArray mine = all;
        // Channel 2's program entry starts at 8 + 336 = 344.
        const int e = 8 + 168 * 2;
        PutField(mine, e + 4, QStringLiteral("大门").toUtf8(), 32);
        // Eight words: the first four go to title +232 and the next four, at program +148, go to
        // title +260.
        for (int k = 0; k < 8; ++k)
            SetWord(mine, e + 132 + 4 * k, 100 + k);
        mine[e + 164] = 0;
        mine[e + 165] = 2;
        QVERIFY(set(nvr, 42, 2, mine));
        // set changes the caller's buffer: word 0, still kFill after the read, now holds 32.
        QCOMPARE(Word(mine, 0), 32);
        QByteArray expectedTitles = titles;
        const int t = 348 * 2;
        for (int k = 0; k < 4; ++k) {
            SetWord(expectedTitles, t + 232 + 4 * k, 100 + k);
            SetWord(expectedTitles, t + 260 + 4 * k, 104 + k);
        }
        expectedTitles[t + 249] = 0;
        expectedTitles[t + 277] = 2;
        // The title record also gets the name, as UTF-8, in a 64-byte field at +280.
        PutField(expectedTitles, t + 280, QStringLiteral("大门").toUtf8(), 64);
        QCOMPARE(lastWrite(nvr, 30), qMakePair(-1, expectedTitles));
        QByteArray expectedNames = names;
        // Command 31 gets channel 2's name in the device's code page at 64 x 2 = 128.
        PutField(expectedNames, 64 * 2, Gbk(QStringLiteral("大门")), 64);
        QCOMPARE(lastWrite(nvr, 31), qMakePair(-1, expectedNames));

        // A channel outside the record rewrites the names as they stand.
        const int titleWrites = writes(nvr, 30);
        // Channel 40 writes no title, but command 31 is sent again with the names unchanged since
        // the last write.
        QVERIFY(set(nvr, 42, 40, mine));
        QCOMPARE(writes(nvr, 30), titleWrites);
        QCOMPARE(lastWrite(nvr, 31), qMakePair(-1, expectedNames));

        // Nothing is written for a name that is not UTF-8, nor when the names cannot be read.
        const int nameWrites = writes(nvr, 31);
        // The bad UTF-8 name alone makes the set fail.
        PutField(mine, e + 4, QByteArray("\xC3\x28"), 32);
        QVERIFY(!set(nvr, 42, 2, mine));
        // The name is made valid again, so the next failure comes only from the refused read of
        // command 31.
        PutField(mine, e + 4, QByteArray("Gate"), 32);
        QCOMPARE(control(QStringLiteral("fail nvr read:31 %1").arg(LW_ERR_NOT_SUPPORTED)),
                 QStringLiteral("OK"));
        QVERIFY(!set(nvr, 42, 2, mine));
        // Neither failed attempt wrote a title or a name.
        QCOMPARE(writes(nvr, 30), titleWrites);
        QCOMPARE(writes(nvr, 31), nameWrites);
        // Either write refused: the change did not go through.
        QCOMPARE(control(QStringLiteral("fail nvr write:30 %1").arg(LW_ERR_NOT_SUPPORTED)),
                 QStringLiteral("OK"));
        QVERIFY(!set(nvr, 42, 2, mine));

        // Restores titles and names for later slots.
        QVERIFY(setRecord(nvr, 30, -1, titles));
        QVERIFY(setRecord(nvr, 31, -1, names));
    }

    void clockFollowsThisComputer()
    {
        const QString nvr = QStringLiteral("nvr");
        // Set through pass-through id 45 to a date in 2001, so the check after id 47 cannot pass
        // on a clock that was already current.
        LW_DEVICE_TIME past{2001, 2, 3, 0, 4, 5, 6, 0};
        QByteArray pastBytes(reinterpret_cast<const char*>(&past), sizeof past);
        QVERIFY(set(nvr, 45, -1, pastBytes, 0, true));
        QVERIFY(control(QStringLiteral("time nvr")).startsWith(QLatin1String("OK 2001-02-03")));
        QVERIFY(m_sdk.Quenda_SetDevConfig(h(nvr), 47, -1, nullptr, 0, 0)); // the program's buffer is not read
        const QDateTime device = QDateTime::fromString(control(QStringLiteral("time nvr")).mid(3),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Within 5 seconds of this computer's local time.
        QVERIFY(qAbs(device.secsTo(QDateTime::currentDateTime())) <= 5);
        const QByteArray clock = lastWrite(nvr, 18).second;
        // The clock record sent as command 18 is 192 bytes long.
        QCOMPARE(clock.size(), 192);
        QCOMPARE(Word(clock, 0), device.date().year());
        QCOMPARE(Word(clock, 4), device.date().month() - 1); // months as the C library counts them
        // dayOfWeek runs from 1 for Monday to 7 for Sunday; % 7 turns Sunday into 0, so the week
        // runs from Sunday 0 to Saturday 6.
        QCOMPARE(Word(clock, 12), device.date().dayOfWeek() % 7);

        QByteArray read(192, kFill);
        // Id 47 can also be read, and it reports the year just set.
        QVERIFY(get(nvr, 47, -1, read));
        QCOMPARE(Word(read, 0), device.date().year());
    }

    void capabilitySummary_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("failRead"); // a device read that fails, or empty
        QTest::addColumn<QByteArray>("flags");
        // Builds the expected 20-byte summary: listed positions hold 1 and all others hold 0.
        auto flags = [](std::initializer_list<int> set) {
            QByteArray f(20, '\0');
            for (int i : set)
                f[i] = 1;
            return f;
        };
        // nvr: alarm inputs, digital channels, talk; oct10: a DVR without alarm inputs; edge: an HVR.
        QTest::newRow("nvr") << "nvr"
                             << "" << flags({0, 1, 4, 6, 7, 8, 9, 16});
        QTest::newRow("dvr") << "oct10"
                             << "" << flags({0, 1, 2, 3, 4, 8, 16});
        QTest::newRow("hvr") << "edge"
                             << "" << flags({0, 1, 2, 3, 4, 8, 9, 16});
        // With device information unreadable, flags 0, 7 and 9 of the nvr row drop out.
        QTest::newRow("no device information") << "nvr"
                                               << "read:17" << flags({1, 4, 6, 8, 16});
        // With record 9 unreadable, flags 4, 6 and 16 drop out.
        QTest::newRow("no record 9") << "nvr"
                                     << "read:9" << flags({0, 1, 7, 8, 9});
    }

    void capabilitySummary()
    {
        QFETCH(QString, device);
        QFETCH(QString, failRead);
        QFETCH(QByteArray, flags);
        // The failing read is set up before the summary is read.
        if (!failRead.isEmpty())
            QCOMPARE(control(QStringLiteral("fail %1 %2 -10004").arg(device, failRead)),
                     QStringLiteral("OK"));
        QByteArray summary(20, kFill);
        // Channel 0 of id 110 gives the 20-byte summary; capabilityRecord uses channel 2.
        QVERIFY(get(device, 110, 0, summary));
        // All 20 bytes are compared, so flags that are not set must be written as 0, not left as
        // kFill.
        QCOMPARE(summary, flags);
    }

    void capabilityRecord()
    {
        const QString nvr = QStringLiteral("nvr");
        QByteArray extra(4692, kFill);
        // Channel 2 of id 110 returns devsim's record 10, all 4692 bytes.
        QVERIFY(get(nvr, 110, 2, extra));
        QCOMPARE(extra, record(nvr, 10));
        QVERIFY(control(QStringLiteral("fail nvr read:10 -10004")).startsWith(QLatin1String("OK")));
        QVERIFY(!get(nvr, 110, 2, extra));
        QCOMPARE(extra, QByteArray(4692, '\0')); // cleared before the read
        QByteArray other(4692, kFill);
        // Channel 1 is refused before anything is written.
        QVERIFY(!get(nvr, 110, 1, other));
        QVERIFY(Untouched(other, 0, other.size()));
    }

    void recordSizedByBuildDate_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("size");
        // Builds up to 2017-10-10 get the 268-byte form, and builds from 2017-10-11 get the
        // 332-byte form.
        QTest::newRow("built 2016-12-20") << "old" << 268;
        QTest::newRow("built 2017-10-10") << "oct10" << 268;
        QTest::newRow("built 2017-10-11") << "oct11" << 332;
        QTest::newRow("built 2017-11-02") << "nvr" << 332;
    }

    void recordSizedByBuildDate()
    {
        QFETCH(QString, device);
        QFETCH(int, size);
        // 340 bytes, more than either form, so the bytes past the form's size must stay kFill.
        QByteArray buffer(340, kFill);
        QVERIFY(get(device, 118, -1, buffer));
        QCOMPARE(buffer.left(size), record(device, 59).left(size));
        QVERIFY(Untouched(buffer, size, buffer.size() - size));
        // 332 pattern bytes; a device on the 268-byte form gets only the first 268.
        QByteArray mine = Pattern(332, size);
        QVERIFY(set(device, 118, -1, mine));
        QCOMPARE(lastWrite(device, 59), qMakePair(-1, mine.left(size)));
        // Without the device information the shorter form is taken.
        const QByteArray before = buffer;
        QCOMPARE(control(QStringLiteral("fail %1 read:17 -10004").arg(device)), QStringLiteral("OK"));
        QVERIFY(get(device, 118, -1, buffer));
        QCOMPARE(buffer.left(268), record(device, 59).left(268));
        QCOMPARE(buffer.mid(268), before.mid(268));
    }

    void accountLists()
    {
        const QString nvr = QStringLiteral("nvr");
        const QByteArray saved = record(nvr, 1);
        QByteArray lists(466708, kFill);
        // Id 130 gathers users and groups from record 1 into a 466708-byte record.
        QVERIFY(get(nvr, 130, -1, lists));
        // User entries are 4164 bytes from 4104: the second user's name is at +4 and its group at
        // +36. Groups start at 212308 in entries of 4240 bytes.
        QCOMPARE(Text(lists, 4104 + 4164 + 4, 32), QStringLiteral("操作员").toUtf8());
        QCOMPARE(Text(lists, 4104 + 4164 + 36, 32), QStringLiteral("组2").toUtf8());
        QCOMPARE(Text(lists, 212308 + 4100, 32), QStringLiteral("管理员组").toUtf8());
        QCOMPARE(Text(lists, 212308 + 4240 + 4132, 32), QStringLiteral("说明1").toUtf8());
        // The first 4104 bytes equal the device's record.
        QCOMPARE(lists.left(4104), saved.left(4104));
        QCOMPARE(lists.mid(212308 + 4240 * 2), saved.mid(212308 + 4240 * 2)); // uncounted entries as they are

        // A name that fills its field converts cut at a whole character, without a terminator; counts
        // beyond the lists are bounded by them.
        QByteArray damaged = saved;
        PutField(damaged, 4104 + 4, Gbk(QString(16, QChar(0x6444))), 32); // 16 x "摄": 32 bytes
        // User count 99 at 4100 and group count 1000 at 212304, both more entries than the lists
        // hold.
        SetWord(damaged, 4100, 99);
        SetWord(damaged, 212304, 1000);
        QVERIFY(setRecord(nvr, 1, -1, damaged));
        QVERIFY(get(nvr, 130, -1, lists));
        // 32 code-page bytes are 16 characters, 3 bytes each in UTF-8: 10 whole characters fit in
        // 30 bytes, the 11th would need 33, so 2 zero bytes follow.
        QCOMPARE(lists.mid(4104 + 4, 32), Field(QString(10, QChar(0x6444)).toUtf8(), 32));
        // Restores record 1 for later slots.
        QVERIFY(setRecord(nvr, 1, -1, saved));
    }

    void accountWrites_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("names");
        // names lists the offsets of 32-byte name fields converted from UTF-8 into the code page.
        // Id 137 has none and goes out exactly as given.
        QTest::newRow("id 131") << 131 << 2 << 4240 << QList<int>{4100, 4132, 4164};
        QTest::newRow("id 132") << 132 << 3 << 4272 << QList<int>{0, 4132, 4164, 4196};
        QTest::newRow("id 133") << 133 << 4 << 4240 << QList<int>{4100, 4132, 4164};
        QTest::newRow("id 134") << 134 << 5 << 4164 << QList<int>{4, 36};
        QTest::newRow("id 135") << 135 << 6 << 4196 << QList<int>{0, 36, 68};
        QTest::newRow("id 136") << 136 << 7 << 4164 << QList<int>{4, 36};
        QTest::newRow("id 137") << 137 << 8 << 100 << QList<int>{};
    }

    void accountWrites()
    {
        QFETCH(int, id);
        QFETCH(int, command);
        QFETCH(int, size);
        QFETCH(QList<int>, names);
        QByteArray mine = Pattern(size, id), expected = mine;
        for (int at : names) {
            // Each name carries its offset, so a name written into the wrong field shows up.
            PutField(mine, at, QStringLiteral("用户%1").arg(at).toUtf8(), 32);
            PutField(expected, at, Gbk(QStringLiteral("用户%1").arg(at)), 32);
        }
        const QByteArray given = mine;
        QVERIFY(set(QStringLiteral("nvr"), id, -1, mine));
        QCOMPARE(lastWrite(QStringLiteral("nvr"), command), qMakePair(-1, expected));
        QCOMPARE(mine, given); // converted in a copy
    }

    // Channel-structured records --------------------------------------------------------------------------

    void digitalChannelSources_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("channelBytes");
        QTest::addColumn<int>("sourceBytes");
        QTest::addColumn<QList<int>>("offsets"); // name, 548, mode, 620, 624, 640
        // Offsets within a device source of the fields the program maps. The old form has each
        // field 448 bytes earlier, e.g. the name at 212 rather than 660.
        const QList<int> newForm{660, 648, 724, 652, 728, 644}, oldForm{212, 200, 276, 204, 280, 196};
        // New form: command 106, 2952-byte channels holding four 732-byte sources after a 24-byte
        // head. Old form: command 79, 2296 bytes holding eight 284-byte sources.
        QTest::newRow("built 2017-11-02: new form") << "nvr" << 106 << 2952 << 732 << newForm;
        QTest::newRow("built 2016-12-21: new form") << "edge" << 106 << 2952 << 732 << newForm;
        QTest::newRow("built 2016-12-20: old form") << "old" << 79 << 2296 << 284 << oldForm;
    }

    void digitalChannelSources()
    {
        QFETCH(QString, device);
        QFETCH(int, command);
        QFETCH(int, channelBytes);
        QFETCH(int, sourceBytes);
        QFETCH(QList<int>, offsets);
        const QByteArray device17 = record(device, 17), saved = record(device, command);
        const int modes[] = {2, 1, 5, 0}; // the device's 0, 1, 2 and an unknown 7
        auto checkEntry = [&](const QByteArray& b, int ch) {
            // Program entry e is 21208 x ch; device entry m is channelBytes x ch, a 24-byte head
            // followed by its sources.
            const int e = kSourceEntry * ch, m = channelBytes * ch;
            // Device head words 0, 4, 8, 12 and 16 map to program +4, +12, +16, +20 and +24, and
            // the count at 20 maps to +56.
            QCOMPARE(Word(b, e + 4), Word(saved, m));
            QCOMPARE(Word(b, e + 12), Word(saved, m + 4));
            QCOMPARE(Word(b, e + 16), Word(saved, m + 8));
            QCOMPARE(Word(b, e + 20), Word(saved, m + 12));
            QCOMPARE(Word(b, e + 24), Word(saved, m + 16));
            const int count = Word(saved, m + 20);
            QCOMPARE(Word(b, e + 56), count);
            for (int j = 0; j < count; ++j) {
                // Program sources are 660 bytes each from +60, and device sources follow the
                // 24-byte head.
                const int p = e + 60 + 660 * j, s = m + 24 + sourceBytes * j;
                // The first byte of each device source becomes a whole program word.
                QCOMPARE(Word(b, p), int(saved[s]));
                QCOMPARE(b.mid(p + 4, 32), saved.mid(s + offsets[0], 32));
                QCOMPARE(b.mid(p + 36, 64), saved.mid(s + 129, 64));
                QCOMPARE(Word(b, p + 548), Word(saved, s + offsets[1]));
                QCOMPARE(b.mid(p + 552, 32), saved.mid(s + 1, 32));
                QCOMPARE(b.mid(p + 584, 32), saved.mid(s + 65, 32));
                const int deviceMode = Word(saved, s + offsets[2]);
                QCOMPARE(Word(b, p + 616), modes[deviceMode == 7 ? 3 : deviceMode]);
                QCOMPARE(Word(b, p + 620), Word(saved, s + offsets[3]));
                QCOMPARE(Word(b, p + 624), Word(saved, s + offsets[4]));
                QCOMPARE(Word(b, p + 640), Word(saved, s + offsets[5]));
            }
            // The last 32 bytes of every program entry come from bytes 192 to 223 of record 17.
            QCOMPARE(b.mid(e + 21180, 32), device17.mid(192, 32));
        };

        QByteArray all(kSourcesBytes, kFill);
        QVERIFY(get(device, 49, -1, all));
        // The plug-in writes the record's own size into word 0.
        QCOMPARE(Word(all, 0), kSourcesBytes);
        for (int ch = 0; ch < 32; ++ch)
            checkEntry(all, ch);
        QVERIFY(Word(all, 56) > 0); // the device has sources to show

        QByteArray one(kSourcesBytes, kFill);
        QVERIFY(get(device, 49, 2, one));
        checkEntry(one, 2);
        // Channel 2 fills only bytes 42420 to 63627; everything before them and the next entry
        // stay kFill.
        QVERIFY(Untouched(one, 0, 2 * kSourceEntry + 4) &&
                Untouched(one, 3 * kSourceEntry + 4, kSourceEntry));
        // Channel 32 is refused.
        QVERIFY(!get(device, 49, 32, one));

        // Every channel: into the record read from the device; source words 640 become 1.
        QByteArray mine = all;
        // The source name goes in already in the code page and is expected unchanged in the device
        // record, so source names are not converted.
        PutField(mine, 60 + 4, Gbk(QStringLiteral("门口")), 32);
        SetWord(mine, 60 + 548, 1234);
        // Program mode 5 goes back as device mode 2.
        SetWord(mine, 60 + 616, 5);
        SetWord(mine, 60 + 660 + 616, 3); // a mode the device does not know
        SetWord(mine, 60 + 640, 9);
        SetWord(mine, 16, 4242); // word 8 goes out with one-channel writes only
        // Channel 1's source count becomes 1, so only its first source is written back.
        SetWord(mine, kSourceEntry + 56, 1);
        QVERIFY(set(device, 49, -1, mine));
        QByteArray expected = saved;
        PutField(expected, 24 + offsets[0], Gbk(QStringLiteral("门口")), 32);
        SetWord(expected, 24 + offsets[1], 1234);
        SetWord(expected, 24 + offsets[2], 2);
        SetWord(expected, 24 + sourceBytes + offsets[2], -1);
        SetWord(expected, 24 + offsets[5], 1);
        SetWord(expected, channelBytes + 20, 1);
        // A mode the program does not know read as 0, and 0 goes back as -1.
        for (int ch = 0; ch < 32; ++ch)
            for (int j = 0; j < Word(expected, channelBytes * ch + 20); ++j) {
                const int at = channelBytes * ch + 24 + sourceBytes * j + offsets[2];
                if (Word(expected, at) == 7)
                    SetWord(expected, at, -1);
            }
        QCOMPARE(lastWrite(device, command).first, -1);
        COMPARE_BYTES(lastWrite(device, command).second, expected);

        // One channel: the new form is built from the program's entry alone, the old form changes the
        // record read from the device.
        QVERIFY(set(device, 49, 0, mine));
        const auto written = lastWrite(device, command);
        QCOMPARE(written.first, 0);
        QCOMPARE(written.second.size(), channelBytes);
        QCOMPARE(Word(written.second, 8), 4242);
        QCOMPARE(Word(written.second, 24 + offsets[3]), Word(mine, 60 + 620));
        QCOMPARE(Word(written.second, 24 + offsets[4]), Word(mine, 60 + 624));
        if (command == 106) {
            QCOMPARE(Word(written.second, 24 + offsets[5]), 9);
            QCOMPARE(written.second.mid(24 + 200, 100), QByteArray(100, '\0')); // nothing of the device's
        } else {
            QCOMPARE(Word(written.second, 24 + offsets[5]), 1);
            // Old form: everything after the first two sources equals the record written for all
            // channels.
            QCOMPARE(written.second.mid(24 + 2 * sourceBytes),
                     expected.mid(24 + 2 * sourceBytes, channelBytes - 24 - 2 * sourceBytes));
        }

        // More sources than the device's record holds are refused, not cut.
        const int before = writes(device, command);
        // One more source than the form holds: 4 for the new form, 8 for the old.
        SetWord(mine, 56, command == 106 ? 5 : 9);
        QVERIFY(!set(device, 49, 0, mine));
        QVERIFY(!set(device, 49, -1, mine));
        // Without the device information the form is not guessed.
        SetWord(mine, 56, 1);
        QCOMPARE(control(QStringLiteral("fail %1 read:17 -10004").arg(device)), QStringLiteral("OK"));
        QVERIFY(!set(device, 49, -1, mine));
        // None of the three refused writes reached the device.
        QCOMPARE(writes(device, command), before);
        // Restores the sources record for later slots.
        QVERIFY(setRecord(device, command, -1, saved));
    }

    void channelLinksFollowEachLoginsFirmware()
    {
        // Fresh logins: the gate is decided per login by its first read.
        const int old = login(QStringLiteral("old")), nvr = login(QStringLiteral("nvr")),
                  edge = login(QStringLiteral("edge"));
        QVERIFY(old > 0 && nvr > 0 && edge > 0);
        // 32 entries of 396 bytes, 12672 in all.
        const int whole = 396 * 32;
        auto read = [&](int handle, int channel, QByteArray& b) {
            return m_sdk.Quenda_GetDevConfig(handle, 50, channel, 0, b.data(), 0, 0, 0);
        };
        auto write = [&](int handle, int channel, QByteArray& b) {
            return m_sdk.Quenda_SetDevConfig(handle, 50, channel, b.data(), 0, 0);
        };
        QByteArray buffer(whole, kFill);
        QVERIFY(read(old, -1, buffer)); // V2.61.R12: older than channel links
        QCOMPARE(buffer, record(QStringLiteral("old"), 19));
        QVERIFY(read(nvr, -1, buffer)); // V2.62.R09
        // A channel read on edge: entry 5 matches devsim's entry.
        QVERIFY(read(edge, 5, buffer)); // V2.62.R07: the first release with them
        QCOMPARE(buffer.mid(396 * 5, 396), record(QStringLiteral("edge"), 19, 5));

        struct Case {
            const char* device;
            int handle;
            int writesForAll;
        } cases[] = {{"old", old, 1}, {"nvr", nvr, 32}, {"edge", edge, 32}};
        for (const Case& c : cases) {
            // Seeded by the expected count, so each case writes different bytes.
            QByteArray mine = Pattern(whole, c.writesForAll);
            const int before = writes(QString::fromLatin1(c.device), 19);
            QVERIFY(write(c.handle, -1, mine));
            QCOMPARE(writes(QString::fromLatin1(c.device), 19) - before, c.writesForAll);
            QCOMPARE(lastWrite(QString::fromLatin1(c.device), 19), qMakePair(-1, mine));
        }

        // One channel, older firmware: written, then read back.
        QByteArray mine = Pattern(whole, 3);
        // One channel on the older firmware goes out with its channel and its 396-byte entry
        // alone.
        QVERIFY(write(old, 3, mine));
        QCOMPARE(lastWrite(QStringLiteral("old"), 19), qMakePair(3, mine.mid(396 * 3, 396)));
        QCOMPARE(control(QStringLiteral("fail old write:19 -10004")), QStringLiteral("OK"));
        QVERIFY(!write(old, 3, mine)); // the read-back does not hide a refused write
        // Channel 32 is refused in both directions.
        QVERIFY(!write(old, 32, mine));
        QVERIFY(!read(old, 32, buffer));

        // A login that has not read yet writes as later firmware does, also on the older device.
        QVERIFY(m_sdk.Quenda_Logout(old));
        const int again = login(QStringLiteral("old"));
        const int before = writes(QStringLiteral("old"), 19);
        QVERIFY(write(again, -1, mine));
        QCOMPARE(writes(QStringLiteral("old"), 19) - before, 32);
        // Logs out only the handles this slot opened; those from initTestCase stay.
        for (int handle : {again, nvr, edge})
            QVERIFY(m_sdk.Quenda_Logout(handle));
    }

    void channelSchedule()
    {
        const QString nvr = QStringLiteral("nvr");
        const QByteArray saved = record(nvr, 27);
        QByteArray one(kScheduleBytes, kFill);
        QVERIFY(get(nvr, 61, 3, one));
        // For channel 3 only the program entry at 8 + 4020 = 4028 is filled; the device entry is
        // at 1560 x 3 = 4680.
        QVERIFY(Untouched(one, 0, 8 + 1340 * 3) && Untouched(one, 8 + 1340 * 4, 1340));
        const int e = 8 + 1340 * 3, m = 1560 * 3;
        QCOMPARE(Word(one, e), 3);
        // Device byte 0 goes to program +5 and byte 4 to +4.
        QCOMPARE(one[e + 5], saved[m]);
        QCOMPARE(one[e + 4], saved[m + 4]);
        // A mask word's bit i is byte i.
        const uint32_t mask = uint32_t(Word(saved, m + 24));
        for (int b = 0; b < 32; ++b)
            QCOMPARE(int(one[e + 1187 + b]), int((mask >> b) & 1));
        // Device word 12 goes to program +1260 and word 32 to +1332.
        QCOMPARE(Word(one, e + 1260), Word(saved, m + 12));
        QCOMPARE(Word(one, e + 1332), Word(saved, m + 32));
        // The weekly schedule: an on-byte and six ints a period.
        for (int p = 0; p < 42; ++p) {
            QCOMPARE(int(one[e + 8 + 28 * p]), Word(saved, m + 296 + 28 * p) ? 1 : 0);
            QCOMPARE(one.mid(e + 8 + 28 * p + 4, 24), saved.mid(m + 296 + 28 * p + 4, 24));
        }

        QByteArray all(kScheduleBytes, kFill);
        QVERIFY(get(nvr, 61, -1, all));
        // A whole read puts -1 and 32 into the head.
        QCOMPARE(Word(all, 0), -1);
        QCOMPARE(Word(all, 4), 32);
        QCOMPARE(all.mid(e, 1340), one.mid(e, 1340));

        // What was read writes back as the device holds it.
        all[0] = 7;
        QVERIFY(set(nvr, 61, -1, all));
        QCOMPARE(Word(all, 0), -1);
        QCOMPARE(lastWrite(nvr, 27), qMakePair(-1, saved));

        // One channel's changes: a mask byte set and one cleared, a period switched on, an int.
        QByteArray mine = all;
        const int e5 = 8 + 1340 * 5, m5 = 1560 * 5;
        const uint32_t mask5 = uint32_t(Word(saved, m5 + 24));
        mine[e5 + 1187 + 30] = 1;
        mine[e5 + 1187 + 5] = 0;
        mine[e5 + 1187 + 7] = 2; // only 1 sets a bit
        // Six periods a day: period 2 x 6 + 3 = 15 is the fourth period of the third day.
        mine[e5 + 8 + 28 * (2 * 6 + 3)] = 1;
        SetWord(mine, e5 + 1260, 77);
        QVERIFY(set(nvr, 61, 5, mine));
        QByteArray expected = saved.mid(m5, 1560);
        // Bit 30 is set and bits 5 and 7 are cleared, since byte 7 holds 2, not 1.
        SetWord(expected, 24, int32_t((mask5 | (1u << 30)) & ~(1u << 5) & ~(1u << 7)));
        SetWord(expected, 296 + 28 * (2 * 6 + 3), 1);
        SetWord(expected, 12, 77);
        QCOMPARE(lastWrite(nvr, 27), qMakePair(5, expected));
        // Channel 32 write and channel -2 read are both refused.
        QVERIFY(!set(nvr, 61, 32, mine));
        QVERIFY(!get(nvr, 61, -2, mine));
        // Restores the schedule for later slots.
        QVERIFY(setRecord(nvr, 27, -1, saved));
    }

    void eventSchedules_data()
    {
        QTest::addColumn<int>("selector");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("deviceBytes");
        // Sections follow the 16-byte head in selector order 0, 2, 1: at 16, at 16 + 94464 =
        // 94480, and at 188944.
        QTest::newRow("selector 0") << 0 << 24 << 16 << 0 << 1688;
        QTest::newRow("selector 1") << 1 << 26 << 188944 << 2 << 1556;
        QTest::newRow("selector 2") << 2 << 25 << 94480 << 1 << 1560;
    }

    void eventSchedules()
    {
        QFETCH(int, selector);
        QFETCH(int, command);
        QFETCH(int, section);
        QFETCH(int, family);
        QFETCH(int, deviceBytes);
        const QString nvr = QStringLiteral("nvr");
        const QByteArray saved = record(nvr, command);
        const int sectionBytes = 32 * 2952;
        QByteArray all(kEventsBytes, kFill);
        QVERIFY(get(nvr, 62, -1, all, 0, 0, selector));
        QCOMPARE(Word(all, 0), -1);
        // Word 8 of the head carries the family of the selected section.
        QCOMPARE(Word(all, 8), family);
        QVERIFY(Untouched(all, 4, 4) && Untouched(all, 12, 4));
        // The sections of the other two selectors stay kFill.
        for (int other : {16, 94480, 188944})
            if (other != section)
                QVERIFY(Untouched(all, other, sectionBytes));
        // Entry 7's first word holds its channel 7, and its byte 4 holds the first byte of the
        // device entry.
        QCOMPARE(Word(all, section + 2952 * 7), 7);
        QCOMPARE(int(all[section + 2952 * 7 + 4]), int(saved[deviceBytes * 7]));

        // What was read writes back as the device holds it (grid and all).
        QVERIFY(set(nvr, 62, -1, all, selector));
        QCOMPARE(lastWrite(nvr, command), qMakePair(-1, saved));

        QByteArray one(kEventsBytes, kFill);
        QVERIFY(get(nvr, 62, 4, one, 0, 0, selector));
        QCOMPARE(Word(one, 0), 4);
        QCOMPARE(one.mid(section + 2952 * 4, 2952), all.mid(section + 2952 * 4, 2952));
        // For channel 4 the four entries before it stay kFill.
        QVERIFY(Untouched(one, section, 2952 * 4));

        if (selector == 0) {
            // The grid: byte [row x 32 + column] is bit column of word row.
            const int e = section + 2952 * 4, m = 1688 * 4;
            for (int row = 0; row < 32; ++row)
                for (int col = 0; col < 32; ++col)
                    QCOMPARE(int(one[e + 16 + row * 32 + col]),
                             int((uint32_t(Word(saved, m + 8 + 4 * row)) >> col) & 1));
            QCOMPARE(Word(one, e + 2868), Word(saved, m + 140));
            // Written exactly as given: cleared bytes clear their bits.
            QByteArray mine = one;
            mine.replace(e + 16, 1024, QByteArray(1024, '\0'));
            // Row 2, column 9. Unlike the schedule masks, any nonzero byte sets the bit here.
            mine[e + 16 + 32 * 2 + 9] = 2;
            SetWord(mine, e + 2868, 55);
            QVERIFY(set(nvr, 62, 4, mine, selector));
            const auto written = lastWrite(nvr, command);
            QCOMPARE(written.first, 4);
            for (int row = 0; row < 32; ++row)
                QCOMPARE(Word(written.second, 8 + 4 * row), row == 2 ? 1 << 9 : 0);
            QCOMPARE(Word(written.second, 140), 55);
        }
        // Channel 32 is refused for every selector.
        QVERIFY(!get(nvr, 62, 32, one, 0, 0, selector));
        // Restores the record for later slots.
        QVERIFY(setRecord(nvr, command, -1, saved));
    }

    void unknownEventFamily()
    {
        QByteArray buffer(kEventsBytes, kFill);
        // Selectors outside 0 to 2 fail in both directions, and the one buffer stays kFill through
        // all four calls.
        for (int selector : {-1, 3}) {
            QVERIFY(!get(QStringLiteral("nvr"), 62, -1, buffer, 0, 0, selector));
            QVERIFY(!set(QStringLiteral("nvr"), 62, -1, buffer, selector));
        }
        QVERIFY(Untouched(buffer, 0, buffer.size()));
    }

    // Damaged answers and missing buffers ---------------------------------------------------------------

    void shortAnswersAreRefused_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("selector");
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("command"); // the device record that comes back short
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("size");
        // bytes is the length devsim cuts that command's answer to, shorter than what the plug-in
        // needs.
        QTest::newRow("names") << 1 << -1 << 0 << false << 31 << 1000 << 4224;
        QTest::newRow("device information") << 31 << -1 << 0 << false << 17 << 300 << 576;
        QTest::newRow("network") << 41 << -1 << 0 << false << 20 << 100 << 112;
        QTest::newRow("network write") << 41 << -1 << 1 << true << 20 << 100 << 112;
        QTest::newRow("titles") << 42 << -1 << 0 << false << 30 << 5000 << kTitlesBytes;
        // The titles write fails on a short read of the names, command 31, rather than of the
        // titles.
        QTest::newRow("titles write") << 42 << 2 << 0 << true << 31 << 100 << kTitlesBytes;
        QTest::newRow("clock write") << 47 << -1 << 0 << true << 18 << 20 << 192;
        QTest::newRow("sources") << 49 << -1 << 0 << false << 106 << 50000 << kSourcesBytes;
        QTest::newRow("sources, one channel") << 49 << 1 << 0 << false << 106 << 1000 << kSourcesBytes;
        // Record 17 cut to 200 bytes: the sources read needs it to pick the form.
        QTest::newRow("sources, build date") << 49 << 1 << 0 << false << 17 << 200 << kSourcesBytes;
        QTest::newRow("sources write") << 49 << -1 << 0 << true << 106 << 50000 << kSourcesBytes;
        QTest::newRow("schedule") << 61 << 3 << 0 << false << 27 << 1000 << kScheduleBytes;
        QTest::newRow("schedule write") << 61 << -1 << 0 << true << 27 << 20000 << kScheduleBytes;
        QTest::newRow("events") << 62 << -1 << 0 << false << 24 << 1000 << kEventsBytes;
        QTest::newRow("events write") << 62 << 4 << 1 << true << 26 << 1000 << kEventsBytes;
        QTest::newRow("accounts") << 130 << -1 << 0 << false << 1 << 100000 << 466708;
    }

    void shortAnswersAreRefused()
    {
        QFETCH(int, id);
        QFETCH(int, channel);
        QFETCH(int, selector);
        QFETCH(bool, write);
        QFETCH(int, command);
        QFETCH(int, bytes);
        QFETCH(int, size);
        const QString nvr = QStringLiteral("nvr");
        // limit makes devsim answer that command with only 'bytes' bytes; limit 0 at the end is
        // sent to remove it for later slots.
        QCOMPARE(control(QStringLiteral("limit nvr %1 %2").arg(command).arg(bytes)), QStringLiteral("OK"));
        QByteArray buffer(size, kFill);
        if (write) {
            // Zeroed, so any names in it are empty and valid, and a write cannot fail on
            // conversion instead of on the short answer.
            buffer.fill('\0');
            // Every command these writes go to; none may count a new write.
            const QList<int> commands{command, 20, 30, 31, 18, 106, 27, 26};
            QList<int> before;
            for (int c : commands)
                before << writes(nvr, c);
            QVERIFY(!set(nvr, id, channel, buffer, selector));
            for (int i = 0; i < commands.size(); ++i)
                QCOMPARE(writes(nvr, commands[i]), before[i]);
        } else {
            QVERIFY(!get(nvr, id, channel, buffer, 0, 0, selector));
            QVERIFY(Untouched(buffer, 0, size));
        }
        QCOMPARE(control(QStringLiteral("limit nvr %1 0").arg(command)), QStringLiteral("OK"));
    }

    void missingBuffersAreRefused()
    {
        const int nvr = h(QStringLiteral("nvr"));
        // Each listed id fails to read into a null buffer, whatever record it maps to.
        for (int id : {1, 2, 31, 41, 42, 49, 50, 61, 62, 63, 101, 110, 130, 146})
            QVERIFY2(!m_sdk.Quenda_GetDevConfig(nvr, id, -1, 1, nullptr, 0, 0, 0),
                     qPrintable(QString::number(id)));
        // Unlike ids 32, 47 and 140, which act without reading the buffer, these ids fail on a
        // null buffer.
        for (int id : {41, 42, 43, 49, 50, 61, 62, 63, 111, 118, 131, 137, 139})
            QVERIFY2(!m_sdk.Quenda_SetDevConfig(nvr, id, -1, nullptr, 0, 0), qPrintable(QString::number(id)));
    }
};

// Runs the slots without a GUI application object; the moc include supplies the Q_OBJECT code for
// a class defined in this .cpp.
QTEST_GUILESS_MAIN(TestQuenSdkConfig)
#include "tst_quensdk_config.moc"
