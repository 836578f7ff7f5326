/*
 * Converts between the device's configuration records and the program's structures: device
 * information, channel names and titles, network blocks, the client table, clock fields,
 * capability flags and account lists. Each function first checks that every range it needs is long
 * enough and returns false without writing when one is short. Text moves between the device's code
 * page and UTF-8 through the TextConvert helpers. Writes that convert text do every conversion
 * before the destination is touched, so a refused conversion leaves the device record unchanged.
 * BuildDate packs the firmware date into a YYYYMMDD integer, and DatedRecordBytes, like
 * SourceFormFor, uses it to choose a record length.
 */
#include "ConfigRecords.h"

#include "QuenSDK.h"
#include "TextConvert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace quensdk {

namespace {

// Device information.
constexpr size_t kInfoFirmware = 0;
constexpr size_t kInfoTextWidth = 64;
constexpr size_t kInfoBuildYear = 192;
constexpr size_t kInfoBuildMonth = 196;
constexpr size_t kInfoBuildDay = 200;
constexpr size_t kInfoBuildHour = 208;
constexpr size_t kInfoBuildMinute = 212;
constexpr size_t kInfoBuildSecond = 216;
constexpr size_t kInfoSerial = 224;
constexpr size_t kInfoAnalog = 288;
constexpr size_t kInfoAlarmIn = 296;
constexpr size_t kInfoAlarmOut = 300;
constexpr size_t kInfoType = 312;
constexpr size_t kInfoDigital = 324;

// The program's device-information record.
constexpr size_t kProgTypeText = 0;
constexpr size_t kProgSerial = 16;
constexpr size_t kProgFirmware = 272;
constexpr size_t kProgTextWidth = 256;
constexpr size_t kProgBuildTime = 528;
constexpr size_t kProgBuildTimeWidth = 32;
constexpr size_t kProgAlarmIn = 560;
constexpr size_t kProgAlarmOut = 564;
constexpr size_t kProgAnalog = 568;
constexpr size_t kProgDigital = 572;

// VG_CHANNELNAME_CFG entries.
constexpr size_t kNameEntryBytes = sizeof(VG_CHANNELNAME_ENTRY);
constexpr size_t kProgramNameWidth = sizeof(VG_CHANNELNAME_ENTRY::szName);

// Client table: a count, then 128 entries with three texts.
constexpr int kClientEntries = 128;
constexpr size_t kClientEntryBytes = 160;
struct TextField {
    size_t offset;
    size_t width;
};
// Each client entry's three texts, as {offset, width}. Each is converted in place within its own
// field.
constexpr TextField kClientTexts[] = {{0, 24}, {24, 32}, {56, 68}};

// Network blocks.
constexpr size_t kNetAddress = 64;
constexpr size_t kNetMask = 68;
constexpr size_t kNetGateway = 72;
constexpr size_t kNetWord76 = 76;
constexpr size_t kNetPort = 80;
constexpr size_t kNetWord88 = 88;
constexpr size_t kNetMac = 109;
constexpr size_t kMacWidth = 32;
constexpr int kSecondNetEntries = 4;
constexpr size_t kSecondNetEntryBytes = 36;

// Channel titles: command-30 entry offsets, and the program's entry.
constexpr size_t kTitleWordsA = 232; // four words
constexpr size_t kTitleWordsB = 260; // four words
constexpr size_t kTitleByteA = 249;
constexpr size_t kTitleByteB = 277;
constexpr size_t kTitleName = 280; // the UTF-8 name the program gave
constexpr size_t kTitleNameWidth = 64;
constexpr size_t kProgTitlesHeader = 8;
constexpr size_t kProgTitleChannel = 4; // the record's channel word
constexpr size_t kProgEntryName = 4;
constexpr size_t kProgEntryNameWidth = 32;
constexpr size_t kProgEntryIntsA = 132;
constexpr size_t kProgEntryIntsB = 148;
constexpr size_t kProgEntryByteA = 164;
constexpr size_t kProgEntryByteB = 165;

// Record 9 switches.
constexpr size_t kSwitchAlarm = 8;
constexpr size_t kSwitchWord56 = 56;
constexpr size_t kSwitchTalk = 196;

// Account lists: short entries, then long entries.
constexpr size_t kShortCount = 4100;
constexpr size_t kShortFirst = 4104;
constexpr size_t kShortEntryBytes = 4164;
constexpr int kShortEntries = 50;
constexpr size_t kLongCount = 212304;
constexpr size_t kLongFirst = 212308;
constexpr size_t kLongEntryBytes = 4240;
constexpr int kLongEntries = 60;
constexpr size_t kAccountNameWidth = 32;
constexpr size_t kShortNames[] = {4, 36};
constexpr size_t kLongNames[] = {4100, 4132, 4164};

constexpr int kDatedLaterThan = 20171010; // firmware built after it carries the longer command-59 record
constexpr int kDatedLongBytes = 332;
constexpr int kDatedShortBytes = 268;

// An empty range stands for an optional block that was not read. A non-empty range must still be
// long enough.
bool EmptyOrHolds(ConstBytes range, size_t bytes)
{
    return range.size == 0 || range.Holds(bytes);
}

} // namespace

bool ChannelNamesToProgram(ConstBytes names, Bytes program)
{
    if (!names.Holds(kNamesBytes) || !program.Holds(kProgramNamesBytes))
        return false;
    for (int i = 0; i < kChannelSlots; ++i) {
        uint8_t* entry = program.data + kNameEntryBytes * size_t(i);
        // Each program entry begins with its slot index, and the name converted to UTF-8 follows
        // it.
        SetIntAt(entry, 0, i);
        AnsiFieldToUtf8(names.data + kNameBytes * size_t(i), kNameBytes, entry + sizeof(int32_t),
                        kProgramNameWidth);
    }
    return true;
}

bool ChannelNamesFromProgram(ConstBytes program, Bytes names, std::string* error)
{
    if (!program.Holds(kProgramNamesBytes) || !names.Holds(kNamesBytes))
        return false;
    // Every name is converted before any is written: a refused record leaves the device's names whole.
    std::vector<uint8_t> converted(kNamesBytes, 0);
    for (int i = 0; i < kChannelSlots; ++i) {
        const uint8_t* entry = program.data + kNameEntryBytes * size_t(i) + sizeof(int32_t);
        const auto* text = reinterpret_cast<const char*>(entry);
        const std::string utf8(text, strnlen(text, kProgramNameWidth));
        char ansi[kNameBytes + 2] = {}; // the converter ends with two zero bytes the field need not keep
        // A failed conversion returns before any byte of names is written.
        if (!Utf8ToAnsiStrict(utf8.c_str(), ansi, sizeof ansi, error))
            return false;
        // Only kNameBytes of the converter's output are kept, dropping its two trailing zero
        // bytes.
        std::memcpy(converted.data() + kNameBytes * size_t(i), ansi, kNameBytes);
    }
    std::memcpy(names.data, converted.data(), kNamesBytes);
    return true;
}

bool TalkAbilityToProgram(Bytes program)
{
    if (!program.Holds(kTalkAbilityBytes))
        return false;
    // Writes fixed values only (first word 1, format 2, 16 bits per sample, 8000 Hz). Nothing else
    // in the program range is cleared.
    SetIntAt(program.data, 0, 1);
    SetIntAt(program.data, offsetof(TALK_AUDIO_ABILITY, formats) + offsetof(TALK_AUDIO_FORMAT, nFormat), 2);
    SetIntAt(program.data,
             offsetof(TALK_AUDIO_ABILITY, formats) + offsetof(TALK_AUDIO_FORMAT, nBitsPerSample), 16);
    SetIntAt(program.data, offsetof(TALK_AUDIO_ABILITY, formats) + offsetof(TALK_AUDIO_FORMAT, nSampleRate),
             8000);
    return true;
}

bool DeviceInfoToProgram(ConstBytes info, Bytes program)
{
    if (!info.Holds(kDeviceInfoBytes) || !program.Holds(kProgramDeviceInfoBytes))
        return false;
    const uint8_t* in = info.data;
    uint8_t* out = program.data;
    AnsiFieldToUtf8(in + kInfoSerial, kInfoTextWidth, out + kProgSerial, kProgTextWidth);
    AnsiFieldToUtf8(in + kInfoFirmware, kInfoTextWidth, out + kProgFirmware, kProgTextWidth);
    SetIntAt(out, kProgAlarmIn, IntAt(in, kInfoAlarmIn));
    SetIntAt(out, kProgAlarmOut, IntAt(in, kInfoAlarmOut));
    SetIntAt(out, kProgAnalog, IntAt(in, kInfoAnalog));
    SetIntAt(out, kProgDigital, IntAt(in, kInfoDigital));
    static const char* const kTypes[] = {"DVR", "NVR", "IPC", "HVR", "IVR", "MVR"};
    const int type = IntAt(in, kInfoType);
    // Types 0 to 5 pick one of the three-letter texts. Any other value leaves the type text as the
    // program had it.
    if (type >= 0 && type < int(sizeof kTypes / sizeof *kTypes))
        std::memcpy(out + kProgTypeText, kTypes[type], 3); // no terminator: the rest stays the program's
    char built[kProgBuildTimeWidth] = {};
    // Zero-padded fields, so year 7, month 1 gives "0007-01-…". Output longer than 31 characters
    // is cut by snprintf, and all 32 bytes, terminator included, are copied.
    std::snprintf(built, sizeof built, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", IntAt(in, kInfoBuildYear),
                  IntAt(in, kInfoBuildMonth), IntAt(in, kInfoBuildDay), IntAt(in, kInfoBuildHour),
                  IntAt(in, kInfoBuildMinute), IntAt(in, kInfoBuildSecond));
    std::memcpy(out + kProgBuildTime, built, sizeof built);
    return true;
}

bool ClientTableToUtf8(Bytes table)
{
    if (!table.Holds(kClientTableBytes))
        return false;
    for (int i = 0; i < kClientEntries; ++i) {
        uint8_t* entry = table.data + sizeof(int32_t) + kClientEntryBytes * size_t(i);
        for (const TextField& f : kClientTexts)
            AnsiFieldToUtf8(entry + f.offset, f.width, entry + f.offset, f.width);
    }
    return true;
}

bool NetworkToProgram(ConstBytes net, ConstBytes second, Bytes program)
{
    if (!net.Holds(kNetBlockBytes) || !EmptyOrHolds(second, kNetBlockBytes) ||
        !program.Holds(kNetConfigureBytes))
        return false;
    VG_NET_CONFIGURE out;
    // Fields the device blocks do not fill stay zero. nReadFlag below is always 1.
    std::memset(&out, 0, sizeof out);
    AddressToDotted(net.data + kNetAddress, out.szIP, sizeof out.szIP);
    AddressToDotted(net.data + kNetMask, out.szMask, sizeof out.szMask);
    AddressToDotted(net.data + kNetGateway, out.szGateway, sizeof out.szGateway);
    std::memcpy(out.szMac, net.data + kNetMac, kMacWidth);
    out.nPort = IntAt(net.data, kNetPort);
    out.nWord76 = IntAt(net.data, kNetWord76);
    out.nWord88 = IntAt(net.data, kNetWord88);
    out.nReadFlag = 1;
    // With no second block, the four enable bytes stay 0.
    for (int k = 0; k < kSecondNetEntries && second.size; ++k)
        out.byEnable[k] = IntAt(second.data, kSecondNetEntryBytes * size_t(k)) != 0 ? 1 : 0;
    std::memcpy(program.data, &out, sizeof out);
    return true;
}

bool NetworkFromProgram(ConstBytes program, int selector, Bytes net)
{
    if (!program.Holds(kNetConfigureBytes) || !net.Holds(kNetBlockBytes))
        return false;
    VG_NET_CONFIGURE in;
    // Reading a copy of the structure keeps field access aligned, whatever the alignment of
    // program.data.
    std::memcpy(&in, program.data, sizeof in);
    // The dotted texts need not end inside their fields. A text that does not parse refuses the whole
    // write: sending 0.0.0.0 in its place would cut the device off the network.
    auto address = [](const char(&field)[20], uint32_t* out) {
        // One byte longer than the 20-byte field and zero-filled, so the parser always sees a
        // terminated string.
        char text[sizeof field + 1] = {};
        std::memcpy(text, field, sizeof field);
        return ParseDottedAddress(text, out);
    };
    uint32_t words[3];
    // All three addresses are parsed before anything is written, so one bad text leaves net
    // unchanged.
    if (!address(in.szIP, &words[0]) || !address(in.szMask, &words[1]) || !address(in.szGateway, &words[2]))
        return false;
    // Only selector 0 writes the MAC and words 76 and 88. Every selector writes the three
    // addresses and the port.
    if (selector == 0) {
        CopyTextField(reinterpret_cast<const uint8_t*>(in.szMac), sizeof in.szMac, net.data + kNetMac,
                      kMacWidth);
        SetIntAt(net.data, kNetWord88, in.nWord88);
        SetIntAt(net.data, kNetWord76, in.nWord76);
    }
    // The three parsed words land at 64, 68 and 72, the address, mask and gateway offsets, in that
    // order.
    std::memcpy(net.data + kNetAddress, words, sizeof words);
    SetIntAt(net.data, kNetPort, in.nPort);
    return true;
}

bool SecondNetworkFromProgram(ConstBytes program, Bytes second)
{
    if (!program.Holds(kNetConfigureBytes) || !second.Holds(kNetBlockBytes))
        return false;
    for (int k = 0; k < kSecondNetEntries; ++k)
        SetIntAt(second.data, kSecondNetEntryBytes * size_t(k),
                 program.data[offsetof(VG_NET_CONFIGURE, byEnable) + size_t(k)]);
    return true;
}

bool ChannelTitlesToProgram(ConstBytes titles, ConstBytes names, int channel, Bytes program)
{
    if (!titles.Holds(kTitlesBytes) || !names.Holds(kNamesBytes) || !program.Holds(kProgramTitlesBytes))
        return false;
    // A channel outside 0 to kChannelSlots - 1 fills every entry and writes no channel words.
    const bool one = channel >= 0 && channel < kChannelSlots;
    auto fill = [&](int ch) {
        const uint8_t* t = titles.data + kTitleEntryBytes * size_t(ch);
        uint8_t* e = program.data + kProgTitlesHeader + kProgramTitleEntryBytes * size_t(ch);
        if (one)
            SetIntAt(e, 0, ch);
        // The device's name as it stands, in its code page.
        std::memcpy(e + kProgEntryName, names.data + kNameBytes * size_t(ch), kProgEntryNameWidth);
        for (size_t k = 0; k < 4; ++k) {
            SetIntAt(e, kProgEntryIntsA + 4 * k, IntAt(t, kTitleWordsA + 4 * k));
            SetIntAt(e, kProgEntryIntsB + 4 * k, IntAt(t, kTitleWordsB + 4 * k));
        }
        e[kProgEntryByteA] = t[kTitleByteA];
        e[kProgEntryByteB] = t[kTitleByteB];
    };
    if (one) {
        // In one-channel mode the record's channel word and that entry's first word both hold the
        // channel.
        SetIntAt(program.data, kProgTitleChannel, channel);
        fill(channel);
    } else {
        for (int ch = 0; ch < kChannelSlots; ++ch)
            fill(ch);
    }
    return true;
}

bool ChannelTitleFromProgram(ConstBytes program, int channel, Bytes titles, Bytes names, std::string* error)
{
    if (!program.Holds(kProgramTitlesBytes) || !titles.Holds(kTitlesBytes) || !names.Holds(kNamesBytes) ||
        channel < 0 || channel >= kChannelSlots)
        return false;
    const uint8_t* e = program.data + kProgTitlesHeader + kProgramTitleEntryBytes * size_t(channel);
    // One byte longer than the field, so a 32-byte name without a terminator is still terminated.
    char name[kProgEntryNameWidth + 1] = {};
    std::memcpy(name, e + kProgEntryName, kProgEntryNameWidth);
    // Convert first: a name that is not UTF-8 changes nothing.
    char ansi[kNameBytes] = {}; // the name field is cleared first
    // On failure nothing in titles or names has been written.
    if (!Utf8ToAnsiStrict(name, ansi, sizeof ansi, error))
        return false;
    uint8_t* t = titles.data + kTitleEntryBytes * size_t(channel);
    // The title receives the UTF-8 name, and the names record receives the converted one below.
    CopyTextField(reinterpret_cast<const uint8_t*>(name), kProgEntryNameWidth, t + kTitleName,
                  kTitleNameWidth);
    t[kTitleByteB] = e[kProgEntryByteB];
    t[kTitleByteA] = e[kProgEntryByteA];
    for (size_t k = 0; k < 4; ++k) {
        SetIntAt(t, kTitleWordsA + 4 * k, IntAt(e, kProgEntryIntsA + 4 * k));
        SetIntAt(t, kTitleWordsB + 4 * k, IntAt(e, kProgEntryIntsB + 4 * k));
    }
    // Written last, after the title, and as a full kNameBytes field including the zero padding.
    std::memcpy(names.data + kNameBytes * size_t(channel), ansi, sizeof ansi);
    return true;
}

bool ClockFromLocalTime(const std::tm& local, Bytes clock)
{
    if (!clock.Holds(kClockFieldsBytes))
        return false;
    // The year is made absolute, while the month stays 0-based and the weekday keeps Sunday as 0,
    // as in std::tm. A negative tm_isdst, meaning unknown, becomes 0.
    const int32_t words[8] = {local.tm_year + 1900, local.tm_mon, local.tm_mday, local.tm_wday,
                              local.tm_hour,        local.tm_min, local.tm_sec,  local.tm_isdst > 0 ? 1 : 0};
    std::memcpy(clock.data, words, sizeof words);
    return true;
}

bool CapabilitySummary(ConstBytes info, ConstBytes switches, Bytes program)
{
    if (!program.Holds(kCapabilityBytes))
        return false;
    // A short info or switches range is not an error: only the flags taken from it stay 0.
    const bool haveInfo = info.Holds(kDeviceInfoBytes);
    const bool haveSwitches = switches.Holds(kSwitchesBytes);
    uint8_t flags[kCapabilityBytes] = {};
    if (haveInfo) {
        const int type = IntAt(info.data, kInfoType);
        flags[0] = 1;
        flags[7] = IntAt(info.data, kInfoAlarmIn) != 0;
        // Flags 2 and 3 are set for every type except NVR. Flag 9 needs an NVR or HVR with at
        // least one digital channel.
        flags[2] = flags[3] = type != LW_DEVTYPE_NVR;
        flags[9] = (type == LW_DEVTYPE_NVR || type == LW_DEVTYPE_HVR) && IntAt(info.data, kInfoDigital) > 0;
    }
    if (haveSwitches) {
        flags[6] = IntAt(switches.data, kSwitchAlarm) != 0;
        flags[4] = IntAt(switches.data, kSwitchTalk) != 0;
        flags[16] = IntAt(switches.data, kSwitchWord56) != 0;
    }
    // Flags 1 and 8 are set whatever was read.
    flags[1] = 1;
    flags[8] = 1;
    std::memcpy(program.data, flags, sizeof flags);
    return true;
}

int BuildDate(ConstBytes info)
{
    if (!info.Holds(kDeviceInfoBytes))
        return 0;
    const int year = IntAt(info.data, kInfoBuildYear), month = IntAt(info.data, kInfoBuildMonth),
              day = IntAt(info.data, kInfoBuildDay);
    // Bounds each part so the packed value cannot overflow or let one part spill into another. A
    // short info or an out-of-range part gives 0.
    if (year < 0 || year > 9999 || month < 0 || month > 99 || day < 0 || day > 99)
        return 0;
    // For example, year 1, month 2, day 3 gives 10203.
    return year * 10000 + month * 100 + day;
}

int DatedRecordBytes(ConstBytes info)
{
    // Only a date strictly after kDatedLaterThan takes 332 bytes. An equal date or the 0 of an
    // unreadable one takes 268.
    return BuildDate(info) > kDatedLaterThan ? kDatedLongBytes : kDatedShortBytes;
}

bool AccountListsToUtf8(Bytes lists)
{
    if (!lists.Holds(kAccountListsBytes))
        return false;
    auto convert = [&](size_t countAt, size_t first, size_t entryBytes, int entries, const size_t* names,
                       size_t nameCount) {
        // A damaged count is clamped, so only 0 to entries entries are converted. The short list
        // ends at 4,104 + 50 x 4,164 = 212,304, where the long list's count word begins.
        const int count = std::clamp(IntAt(lists.data, countAt), 0, entries);
        for (int i = 0; i < count; ++i) {
            uint8_t* entry = lists.data + first + entryBytes * size_t(i);
            for (size_t n = 0; n < nameCount; ++n)
                AnsiFieldToUtf8(entry + names[n], kAccountNameWidth, entry + names[n], kAccountNameWidth);
        }
    };
    convert(kShortCount, kShortFirst, kShortEntryBytes, kShortEntries, kShortNames, 2);
    convert(kLongCount, kLongFirst, kLongEntryBytes, kLongEntries, kLongNames, 3);
    return true;
}

namespace {

// The account records the program writes, with the offsets of their 32-byte name texts.
struct AccountRecord {
    int id;
    int bytes;
    size_t names[4];
    size_t nameCount;
};
// Entries give the id, the record length and the offsets of the 32-byte names. For 137 no names
// are listed, so only its length is checked.
constexpr AccountRecord kAccountRecords[] = {
    {131, 4240, {4100, 4132, 4164}, 3},    // a long entry
    {132, 4272, {0, 4132, 4164, 4196}, 4}, // a name, then a long entry
    {133, 4240, {4100, 4132, 4164}, 3},    // a long entry
    {134, 4164, {4, 36}, 2},               // a short entry
    {135, 4196, {0, 36, 68}, 3},           // a name, then a short entry
    {136, 4164, {4, 36}, 2},               // a short entry
    {137, 100, {}, 0},                     // no texts
};

const AccountRecord* FindAccountRecord(int id)
{
    for (const AccountRecord& r : kAccountRecords)
        if (r.id == id)
            return &r;
    return nullptr;
}

} // namespace

int AccountRecordBytes(int id)
{
    const AccountRecord* r = FindAccountRecord(id);
    // An unknown id gives 0.
    return r ? r->bytes : 0;
}

bool AccountRecordToAnsi(int id, Bytes record)
{
    const AccountRecord* r = FindAccountRecord(id);
    if (!r || !record.Holds(size_t(r->bytes)))
        return false;
    // Converts each listed name in place from UTF-8 to the device code page, within the same 32
    // bytes.
    for (size_t n = 0; n < r->nameCount; ++n)
        Utf8FieldToAnsi(record.data + r->names[n], kAccountNameWidth, record.data + r->names[n],
                        kAccountNameWidth);
    return true;
}

} // namespace quensdk
