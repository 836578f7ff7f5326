// The configuration record conversions of the plug-in, driven directly: every conversion refuses a
// range shorter than its layout and writes nothing then; the mode, mask and date rules; texts cut to
// their fields at whole characters.

#include "ChannelRecords.h"
#include "ConfigRecords.h"
#include "QuenSDK.h"

#include <QtTest>

#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

using namespace quensdk;

namespace {

using Conversion = std::function<bool(ConstBytes source, Bytes destination)>;

// One source buffer and one destination buffer for a single conversion under test.
struct Ranges {
    std::vector<uint8_t> source, destination;
};

// A zero source (empty texts, no sources) that every conversion takes, and a destination to watch.
Ranges Filled(size_t sourceBytes, size_t destinationBytes)
{
    // The source is all zeros and the destination all 0xEE, so any byte a conversion writes shows
    // up as a change.
    return Ranges{std::vector<uint8_t>(sourceBytes), std::vector<uint8_t>(destinationBytes, 0xEE)};
}

// A whole, non-zero companion record. It lets a row make only the range under test short.
std::vector<uint8_t> Full(size_t bytes)
{
    return std::vector<uint8_t>(bytes, 1);
}

// Device information of a build date.
std::vector<uint8_t> InfoBuilt(int year, int month, int day)
{
    // Year, month and day go at offsets 192, 196 and 200 of an otherwise zero device-information
    // record; buildDates relies on BuildDate reading them there.
    std::vector<uint8_t> info(sizeof(LW_DEVICE_INFO));
    SetIntAt(info.data(), 192, year);
    SetIntAt(info.data(), 196, month);
    SetIntAt(info.data(), 200, day);
    return info;
}

} // namespace

// Registers the std::function type so QTest columns can carry it and QFETCH can take it back out.
Q_DECLARE_METATYPE(Conversion)

class TestConfigRecords : public QObject {
    Q_OBJECT

private slots:
    void shortRangesAreRefused_data()
    {
        QTest::addColumn<int>("sourceBytes");
        QTest::addColumn<int>("destinationBytes");
        // Each row gives the exact byte counts a conversion needs for its source and destination,
        // plus a callable. shortRangesAreRefused takes one byte off each side in turn.
        QTest::addColumn<Conversion>("convert");
        // In-place conversions take the destination as their source too.
        auto inPlace = [](std::function<bool(Bytes)> f) {
            // The source column is 0 for these rows, so the short-source check is skipped and only
            // the destination is shortened.
            return Conversion([f](ConstBytes, Bytes d) { return f(d); });
        };
        QTest::newRow("channel names") << 2048 << 4224 << Conversion(ChannelNamesToProgram);
        QTest::newRow("channel names write") << 4224 << 2048 << Conversion([](ConstBytes s, Bytes d) {
            std::string error;
            return ChannelNamesFromProgram(s, d, &error);
        });
        QTest::newRow("talk ability") << 0 << 1092 << inPlace(TalkAbilityToProgram);
        QTest::newRow("device information") << 404 << 576 << Conversion(DeviceInfoToProgram);
        QTest::newRow("client table") << 0 << 20484 << inPlace(ClientTableToUtf8);
        QTest::newRow("network read")
            << 144 << 112
            << Conversion([](ConstBytes s, Bytes d) { return NetworkToProgram(s, ConstBytes{}, d); });
        QTest::newRow("second network read") << 144 << 112 << Conversion([](ConstBytes s, Bytes d) {
            // Static, so the lambda can use it without capturing anything and it outlives the data
            // function. It is whole, so only the second record is the short one.
            static std::vector<uint8_t> net = Full(144);
            return NetworkToProgram(ConstBytes{net.data(), net.size()}, s, d);
        });
        QTest::newRow("network write") << 112 << 144 << Conversion([](ConstBytes s, Bytes d) {
            // Addresses must parse; give a whole source valid ones and leave a short one as it is.
            std::vector<uint8_t> net(s.data, s.data + (s.data ? s.size : 0));
            // Only a source of full record size gets parseable addresses; a one-byte-short copy
            // keeps its zero texts.
            if (net.size() >= sizeof(VG_NET_CONFIGURE)) {
                VG_NET_CONFIGURE* in = reinterpret_cast<VG_NET_CONFIGURE*>(net.data());
                std::strcpy(in->szIP, "10.0.0.2");
                std::strcpy(in->szMask, "255.0.0.0");
                std::strcpy(in->szGateway, "10.0.0.1");
            }
            return NetworkFromProgram(ConstBytes{net.data(), net.size()}, 0, d);
        });
        QTest::newRow("second network write") << 112 << 144 << Conversion(SecondNetworkFromProgram);
        QTest::newRow("titles read") << 11136 << 5384 << Conversion([](ConstBytes s, Bytes d) {
            static std::vector<uint8_t> names = Full(2048);
            // Reads the titles for channel 3, with a full names record, so only the titles record
            // varies in length.
            return ChannelTitlesToProgram(s, ConstBytes{names.data(), names.size()}, 3, d);
        });
        QTest::newRow("titles read, names") << 2048 << 5384 << Conversion([](ConstBytes s, Bytes d) {
            static std::vector<uint8_t> titles = Full(11136);
            return ChannelTitlesToProgram(ConstBytes{titles.data(), titles.size()}, s, -1, d);
        });
        QTest::newRow("titles write") << 5384 << 11136 << Conversion([](ConstBytes s, Bytes d) {
            std::vector<uint8_t> names(2048);
            std::string error;
            // The names destination is a separate full buffer, so the length checks tested here
            // are those of the titles source and the titles destination.
            return ChannelTitleFromProgram(s, 3, d, Bytes{names.data(), names.size()}, &error);
        });
        QTest::newRow("clock") << 0 << 32 << inPlace([](Bytes d) {
            std::tm t{};
            // A zero-filled tm is enough: the row only exercises the 32-byte destination check.
            return ClockFromLocalTime(t, d);
        });
        QTest::newRow("capability summary")
            << 0 << 20 << inPlace([](Bytes d) { return CapabilitySummary(ConstBytes{}, ConstBytes{}, d); });
        QTest::newRow("account lists") << 0 << 466708 << inPlace(AccountListsToUtf8);
        // Each account record id has its own size, taken from AccountRecordBytes.
        for (int id : {131, 132, 134, 135})
            QTest::addRow("account record %d", id)
                << 0 << AccountRecordBytes(id)
                << inPlace([id](Bytes d) { return AccountRecordToAnsi(id, d); });
        for (const SourceForm* form : {&kNewSourceForm, &kOldSourceForm}) {
            // Static, so the lambdas can reach it while capturing only form. All rows of both
            // forms share it.
            static std::vector<uint8_t> build = Full(32);
            QTest::addRow("sources read, command %d", form->command)
                << int(form->channelBytes) << int(kSourcesEntryReach)
                << Conversion([form](ConstBytes s, Bytes d) {
                       return SourcesToProgram(*form, s, ConstBytes{build.data(), build.size()}, d);
                   });
            QTest::addRow("sources write, command %d", form->command)
                << int(kSourcesEntryReach) << int(form->channelBytes)
                << Conversion([form](ConstBytes s, Bytes d) {
                       return SourcesFromProgram(*form, s, SourceWrite::OneRead, d);
                   });
        }
        for (int selector : {-1, 0, 1, 2}) {
            // Selector -1 picks the channel schedule and 0 to 2 pick the event layouts. Row names
            // carry the layout's command.
            const ScheduleLayout* layout = selector < 0 ? &kChannelSchedule : EventScheduleLayout(selector);
            QTest::addRow("schedule read, command %d", layout->command)
                << int(layout->deviceBytes) << int(layout->entryBytes)
                << Conversion(
                       [layout](ConstBytes s, Bytes d) { return ScheduleToProgram(*layout, s, 3, d); });
            QTest::addRow("schedule write, command %d", layout->command)
                << int(layout->entryBytes) << int(layout->deviceBytes)
                << Conversion([layout](ConstBytes s, Bytes d) { return ScheduleFromProgram(*layout, s, d); });
        }
    }

    void shortRangesAreRefused()
    {
        QFETCH(int, sourceBytes);
        QFETCH(int, destinationBytes);
        QFETCH(Conversion, convert);
        auto untouched = [](const std::vector<uint8_t>& d) {
            return std::all_of(d.begin(), d.end(), [](uint8_t b) { return b == 0xEE; });
        };
        // In-place rows have no source of their own, so there is nothing to shorten on that side.
        if (sourceBytes > 0) {
            Ranges r = Filled(size_t(sourceBytes), size_t(destinationBytes));
            // A source one byte short must be refused, with the destination still all 0xEE.
            QVERIFY(!convert(ConstBytes{r.source.data(), r.source.size() - 1},
                             Bytes{r.destination.data(), r.destination.size()}));
            QVERIFY(untouched(r.destination));
        }
        // Fresh ranges, so nothing an earlier call did can affect the checks below.
        Ranges r = Filled(size_t(sourceBytes), size_t(destinationBytes));
        const ConstBytes source{r.source.data(), r.source.size()};
        QVERIFY(!convert(source, Bytes{r.destination.data(), r.destination.size() - 1}));
        QVERIFY(untouched(r.destination));
        // A null destination with its full size must also be refused.
        QVERIFY(!convert(source, Bytes{nullptr, r.destination.size()}));
        // The exact sizes must succeed. This shows the refusals above came from the one missing
        // byte or the null pointer, not from the zero content.
        QVERIFY(convert(source, Bytes{r.destination.data(), r.destination.size()}));
    }

    // An address text that does not parse refuses the write: 0.0.0.0 would cut the device off.
    void networkWriteRefusesUnparsableAddress_data()
    {
        QTest::addColumn<QByteArray>("ip");
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<bool>("taken");
        QTest::newRow("valid") << QByteArray("192.168.1.10") << QByteArray("255.255.255.0") << true;
        // An address text that parses to all zeros is taken; only text that fails to parse is
        // refused.
        QTest::newRow("explicit zero") << QByteArray("0.0.0.0") << QByteArray("255.255.255.0") << true;
        QTest::newRow("empty address") << QByteArray() << QByteArray("255.255.255.0") << false;
        QTest::newRow("three parts") << QByteArray("192.168.1") << QByteArray("255.255.255.0") << false;
        QTest::newRow("part above 255")
            << QByteArray("192.168.1.300") << QByteArray("255.255.255.0") << false;
        QTest::newRow("bad mask") << QByteArray("192.168.1.10") << QByteArray("mask") << false;
    }
    void networkWriteRefusesUnparsableAddress()
    {
        QFETCH(QByteArray, ip);
        QFETCH(QByteArray, mask);
        QFETCH(bool, taken);
        VG_NET_CONFIGURE in{};
        // The struct is zeroed and at most size - 1 bytes are copied, so each text keeps a
        // terminator.
        std::strncpy(in.szIP, ip.constData(), sizeof in.szIP - 1);
        std::strncpy(in.szMask, mask.constData(), sizeof in.szMask - 1);
        std::strcpy(in.szGateway, "192.168.1.1");
        in.nPort = 8000;
        // Both selectors must follow the same parse rule.
        for (int selector : {0, 1}) {
            std::vector<uint8_t> device(144, 0xEE);
            const bool ok = NetworkFromProgram(ConstBytes{reinterpret_cast<const uint8_t*>(&in), sizeof in},
                                               selector, Bytes{device.data(), device.size()});
            QCOMPARE(ok, taken);
            if (!taken)
                QVERIFY(std::all_of(device.begin(), device.end(), [](uint8_t b) { return b == 0xEE; }));
        }
    }

    void sourceModes_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("back"); // what the program's value goes back to the device as
        // Device 0, 1 and 2 map to program 2, 1 and 5 and come back unchanged. Unknown device
        // modes read as 0, and program 0 has no device mode (-1).
        QTest::newRow("0") << 0 << 2 << 0;
        QTest::newRow("1") << 1 << 1 << 1;
        QTest::newRow("2") << 2 << 5 << 2;
        QTest::newRow("unknown 3") << 3 << 0 << -1;
        QTest::newRow("unknown -1") << -1 << 0 << -1;
    }

    void sourceModes()
    {
        QFETCH(int, device);
        QFETCH(int, program);
        QFETCH(int, back);
        QCOMPARE(SourceModeToProgram(device), program);
        QCOMPARE(SourceModeToDevice(program), back);
        QCOMPARE(SourceModeToDevice(3), -1); // a program value without a device mode
    }

    void sourceCountsAreBoundedByTheDeviceRecord()
    {
        // A device record that claims more sources than it holds reads as the ones it holds.
        std::vector<uint8_t> device(kOldSourceForm.channelBytes), build(32);
        std::vector<uint8_t> entry(kSourcesEntryReach, 0xEE);
        // Offset 20 is where this test puts the old form's source count. 1000 is far more than the
        // record holds.
        SetIntAt(device.data(), 20, 1000);
        QVERIFY(SourcesToProgram(kOldSourceForm, ConstBytes{device.data(), device.size()},
                                 ConstBytes{build.data(), build.size()}, Bytes{entry.data(), entry.size()}));
        // The count is stored at entry offset 56 and clamped to kOldSourceForm.sources.
        QCOMPARE(IntAt(entry.data(), 56), kOldSourceForm.sources);
        // Entry byte 0 stays 0xEE: the device record's leading word is not copied into the entry.
        QCOMPARE(entry[0], uint8_t(0xEE)); // the record's size word is not the entry's
        // A program entry with more sources than the device record holds is refused.
        SetIntAt(entry.data(), 56, kNewSourceForm.sources + 1);
        std::vector<uint8_t> out(kNewSourceForm.channelBytes, 0xAB);
        QVERIFY(!SourcesFromProgram(kNewSourceForm, ConstBytes{entry.data(), entry.size()},
                                    SourceWrite::OneBuilt, Bytes{out.data(), out.size()}));
        QCOMPARE(out[0], uint8_t(0xAB));
    }

    void masksAndGrid()
    {
        const ScheduleLayout& layout = *EventScheduleLayout(0);
        std::vector<uint8_t> device(layout.deviceBytes), entry(layout.entryBytes);
        // The mask word is at device offset 136. 5 sets bits 0 and 2.
        SetIntAt(device.data(), 136, 5);          // a mask of value 5
        // Grid rows are 32-bit words starting at device offset 8. 0x81 sets bits 0 and 7 of row 3.
        SetIntAt(device.data(), 8 + 4 * 3, 0x81); // grid row 3: columns 0 and 7
        QVERIFY(ScheduleToProgram(layout, ConstBytes{device.data(), device.size()}, 9,
                                  Bytes{entry.data(), entry.size()}));
        // The channel passed in, 9, lands in the entry's first word.
        QCOMPARE(IntAt(entry.data(), 0), 9);
        // The mask spreads out to one byte per bit at entry offset 2833. Mask 5 gives bytes 0 and
        // 2 equal to 1.
        std::vector<uint8_t> mask(entry.begin() + 2833, entry.begin() + 2833 + 32), expected(32);
        expected[0] = expected[2] = 1;
        QCOMPARE(mask, expected);
        // The entry grid starts at offset 16 with one byte per bit and 32 bytes per row. Row 3
        // byte 0 is at 16 + 96 = 112.
        QCOMPARE(int(entry[16 + 3 * 32 + 0]), 1);
        QCOMPARE(int(entry[16 + 3 * 32 + 7]), 1);
        QCOMPARE(int(entry[16 + 3 * 32 + 1]), 0);

        // Written back exactly: a cleared grid byte clears its bit, any non-zero byte sets it; a mask
        // bit needs its byte to be 1.
        entry[16 + 3 * 32 + 7] = 0;
        // Row 5, column 31 gets 9; being non-zero, it sets bit 31, so that row's word becomes
        // 0x80000000.
        entry[16 + 5 * 32 + 31] = 9;
        // Mask byte 2 becomes 2, which is not 1, so bit 2 is dropped. Byte 0 is still 1, so the
        // mask written back is 1.
        entry[2833 + 2] = 2;
        QVERIFY(ScheduleFromProgram(layout, ConstBytes{entry.data(), entry.size()},
                                    Bytes{device.data(), device.size()}));
        QCOMPARE(IntAt(device.data(), 8 + 4 * 3), 0x1);
        QCOMPARE(uint32_t(IntAt(device.data(), 8 + 4 * 5)), 0x80000000u);
        QCOMPARE(IntAt(device.data(), 136), 1);
    }

    void buildDates_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("sourcesCommand");
        QTest::addColumn<int>("datedBytes");
        // Up to 2016-12-20 the sources command is 79 and 106 after it. The dated record grows from
        // 268 to 332 bytes only from 2017-10-11. An impossible month reads like the earliest
        // builds.
        QTest::newRow("2016-12-20") << 2016 << 12 << 20 << 79 << 268;
        QTest::newRow("2016-12-21") << 2016 << 12 << 21 << 106 << 268;
        QTest::newRow("2017-10-05") << 2017 << 10 << 5 << 106 << 268;
        QTest::newRow("2017-10-10") << 2017 << 10 << 10 << 106 << 268;
        QTest::newRow("2017-10-11") << 2017 << 10 << 11 << 106 << 332;
        QTest::newRow("month out of range") << 2017 << 123 << 1 << 79 << 268;
    }

    void buildDates()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, sourcesCommand);
        QFETCH(int, datedBytes);
        const std::vector<uint8_t> info = InfoBuilt(year, month, day);
        const ConstBytes range{info.data(), info.size()};
        QCOMPARE(SourceFormFor(BuildDate(range)).command, sourcesCommand);
        QCOMPARE(DatedRecordBytes(range), datedBytes);
        // Device information one byte short counts as none and gives the 268-byte size.
        QCOMPARE(DatedRecordBytes(ConstBytes{info.data(), info.size() - 1}), 268); // no device information
    }

    void textsAreCutAtWholeCharacters()
    {
        // CP936 to UTF-8: two 2-byte characters become 6 bytes; a 5-byte field keeps one character and
        // zeros, a 6-byte field both without a terminator.
        const uint8_t gbk[] = {0xB4, 0xF3, 0xC3, 0xC5, 0}; // 大门
        uint8_t five[5], six[6];
        // 大 takes 3 bytes in UTF-8, so five holds one character and two zeros. A second character
        // would need 6 bytes.
        AnsiFieldToUtf8(gbk, sizeof gbk, five, sizeof five);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(five), 5), QByteArray("\xE5\xA4\xA7\0\0", 5));
        AnsiFieldToUtf8(gbk, sizeof gbk, six, sizeof six);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(six), 6), QStringLiteral("大门").toUtf8());
        // UTF-8 to CP936 in place, in a field of 3 bytes: one character, then a zero.
        uint8_t field[32] = {};
        const QByteArray utf8 = QStringLiteral("大门").toUtf8();
        std::memcpy(field, utf8.constData(), size_t(utf8.size()));
        // Source and destination are the same buffer. 大 takes 2 bytes in CP936 and 门 would need 2
        // more, so the third byte becomes zero.
        Utf8FieldToAnsi(field, sizeof field, field, 3);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(field), 3), QByteArray("\xB4\xF3\0", 3));
        // A source text that fills its field is read no further than the field.
        uint8_t full[4] = {'a', 'b', 'c', 'd'}, copy[8];
        // The source has no terminator. Only its 4 bytes are read, and the rest of the 8-byte copy
        // is zero-filled.
        CopyTextField(full, sizeof full, copy, sizeof copy);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(copy), 8), QByteArray("abcd\0\0\0\0", 8));
    }

    // Each program entry's UTF-8 name becomes its channel's 64-byte CP936 field, whatever the entry's
    // channel word holds; the field is rebuilt whole, so nothing of an older, longer name stays.
    void channelNamesWrite_data()
    {
        QTest::addColumn<QByteArray>("name");  // the program entry's name field (up to 128 bytes)
        QTest::addColumn<QByteArray>("field"); // the device's 64-byte field
        const QByteArray gate = QStringLiteral("大门").toUtf8();
        QString cjk32, cjk40;
        for (int i = 0; i < 40; ++i)
            (i < 32 ? cjk32 : cjk40) += QChar(0x5927);
        cjk40.prepend(cjk32);
        QByteArray big32; // 大 in CP936 is B4 F3
        for (int i = 0; i < 32; ++i)
            big32 += "\xB4\xF3";
        QTest::newRow("ascii") << QByteArray("Dock") << QByteArray("Dock").append(60, '\0');
        QTest::newRow("cjk") << gate << QByteArray("\xB4\xF3\xC3\xC5").append(60, '\0');
        QTest::newRow("empty") << QByteArray() << QByteArray(64, '\0');
        // 32 characters × 2 CP936 bytes fill all 64 bytes with no terminator. 40 characters are
        // cut back to those same 32.
        QTest::newRow("32 cjk fill the field") << cjk32.toUtf8() << big32;
        QTest::newRow("40 cjk cut at a whole character") << cjk40.toUtf8() << big32;
        QTest::newRow("65 ascii cut to the field") << QByteArray(65, 'x') << QByteArray(64, 'x');
        QTest::newRow("unterminated 128 bytes") << QByteArray(128, 'y') << QByteArray(64, 'y');
        // 63 ASCII bytes plus 大 (2 bytes in CP936) would need 65 bytes. The character is dropped
        // whole and the last byte becomes zero.
        QTest::newRow("odd cut of a 2-byte name")
            << QByteArray(63, 'z').append(gate.left(3)) << QByteArray(63, 'z').append('\0');
    }

    void channelNamesWrite()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, field);
        std::vector<uint8_t> program(kProgramNamesBytes, 0), names(kNamesBytes, 0x55);
        auto* cfg = reinterpret_cast<VG_CHANNELNAME_CFG*>(program.data());
        for (int i = 0; i < 32; ++i)
            cfg->entries[i].nChannel = 31 - i; // not consulted: entry i is channel i + 1
        std::memcpy(cfg->entries[7].szName, name.constData(), size_t(name.size()));
        // The last entry checks that the final 64-byte field, at 64 × 31, is reached too.
        std::memcpy(cfg->entries[31].szName, "Last", 4);
        std::string error;
        QVERIFY(ChannelNamesFromProgram(ConstBytes{program.data(), program.size()},
                                        Bytes{names.data(), names.size()}, &error));
        const QByteArray device(reinterpret_cast<const char*>(names.data()), int(names.size()));
        QCOMPARE(device.mid(64 * 7, 64), field);
        QCOMPARE(device.mid(64 * 31, 64), QByteArray("Last").append(60, '\0'));
        // Entries 0 to 6 have empty names. Their fields change from 0x55 to all zeros, which shows
        // each field is rebuilt whole.
        QCOMPARE(device.left(64 * 7), QByteArray(64 * 7, '\0'));
    }

    void channelNamesThatAreNotUtf8ChangeNothing()
    {
        std::vector<uint8_t> program(kProgramNamesBytes, 0), names(kNamesBytes, 0x22);
        auto* cfg = reinterpret_cast<VG_CHANNELNAME_CFG*>(program.data());
        std::memcpy(cfg->entries[0].szName, "Gate", 4);
        // Entry 9 holds bytes that are not valid UTF-8, as the expected error text confirms.
        std::memcpy(cfg->entries[9].szName, "\xC3\x28", 2);
        std::string error;
        QVERIFY(!ChannelNamesFromProgram(ConstBytes{program.data(), program.size()},
                                         Bytes{names.data(), names.size()}, &error));
        QCOMPARE(QByteArray::fromStdString(error), QByteArray("Invalid UTF-8 sequence."));
        // Entry 0's valid name is not written either: the whole write is refused before any field
        // changes.
        QVERIFY(std::all_of(names.begin(), names.end(), [](uint8_t b) { return b == 0x22; }));
    }

    void titleNamesThatAreNotUtf8ChangeNothing()
    {
        std::vector<uint8_t> program(kProgramTitlesBytes), titles(kTitlesBytes, 0x11),
            names(kNamesBytes, 0x22);
        // Offset 8 + 168 × 4 + 4 = 684 is where this test places channel 4's name in the program
        // titles record.
        std::memcpy(program.data() + 8 + 168 * 4 + 4, "\xC3\x28", 2);
        std::string error;
        QVERIFY(!ChannelTitleFromProgram(ConstBytes{program.data(), program.size()}, 4,
                                         Bytes{titles.data(), titles.size()},
                                         Bytes{names.data(), names.size()}, &error));
        QCOMPARE(QByteArray::fromStdString(error), QByteArray("Invalid UTF-8 sequence."));
        // Both destinations keep their fill bytes, so a refused title write changes neither the
        // titles nor the names.
        QVERIFY(std::all_of(titles.begin(), titles.end(), [](uint8_t b) { return b == 0x11; }));
        QVERIFY(std::all_of(names.begin(), names.end(), [](uint8_t b) { return b == 0x22; }));
    }
};

// Runs the tests without creating an application object; none of them needs an event loop.
QTEST_APPLESS_MAIN(TestConfigRecords)
#include "tst_config_records.moc"
