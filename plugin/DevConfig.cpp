/*
 * Carries out the program's configuration reads and writes by command id, turning each into calls
 * on the device module. ReadDevConfig and WriteDevConfig either pass a request straight through or
 * look its id up in an ascending table, where a binary search finds a row that names a handler and
 * an Io describing the device command, channel, size and wait. Handlers go through ReadDevice and
 * WriteDevice, and the converted records use the ConfigRecords functions. Many writes read the
 * device's record first and lay the program's fields over it, so fields the program does not own
 * keep the device's values. The only state kept between calls is the per-login firmware gate held
 * in the PluginContext.
 */
#include "DevConfig.h"

#include "ChannelRecords.h"
#include "ConfigRecords.h"
#include "PluginContext.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace quensdk {

namespace {

// Used when the program's timeout is 0 or negative, so no read is left without a limit.
constexpr int kDefaultWaitMs = 2000;    // a read's wait when the program gives none
// A marker in an Io telling the handler to use request.channel. INT_MIN cannot clash with
// kAllChannels (-1) or with a channel index.
constexpr int kCallerChannel = INT_MIN; // the channel the program asked for
// A marker in an Io telling ReadCall::Wait to use the program's bounded timeout instead of a fixed
// wait.
constexpr int kCallerWait = -1;         // the program's timeout
// The channel value meaning every channel, both in the program's requests and in the device calls.
constexpr int kAllChannels = -1;

// Waits of the device calls inside the conversions (the device module's own choice of values).
constexpr int kShortReadMs = 1000;
constexpr int kGateReadMs = 1000;
constexpr int kInfoReadMs = 2000;
constexpr int kWriteMs = 2000;
constexpr int kEventReadMs = 2000;
// The longest of the per-call waits apart from upgrades, used when one channel's sources are built
// from zero and written.
constexpr int kBuiltSourcesWriteMs = 6000; // the device rebuilds a channel's sources
constexpr int kNetworkWriteMs = 1000;
constexpr int kNamesWriteMs = 1000;
constexpr int kClientTableActionMs = 2000;
constexpr int kRestartMs = 5000;
// Five minutes, because WriteUpgrade waits for the device to take the whole firmware before it
// answers.
constexpr int kUpgradeWriteMs = 300000; // the device writes its firmware before it answers

// Action codes passed to LW_DeviceAction.
constexpr int kDeviceActionRestart = 0;
constexpr int kDeviceActionReloadClients = 1;

// The lowest firmware text that gets the later channel-link write. The gate compares it as plain
// text, character by character.
constexpr char kFirstChannelLinkFirmware[] = "V2.62.R07";

// What one direction of a command id sends to the device module.
struct Io {
    // The device module's command number, which differs from the program's id (id 43 uses command
    // 21, for example).
    int command = 0;
    // Either a fixed channel (kAllChannels or 0) or kCallerChannel.
    int channel = kAllChannels; // or kCallerChannel
    // For one-or-all rows this is one channel's share, so the whole record is size × entries. Id
    // 43 gives 60 × 32 = 1920 bytes.
    int size = 0;               // bytes; for one-or-all records one channel's record
    int waitMs = 0;             // or kCallerWait
    // The number of per-channel records; it is also the upper bound a single channel index must
    // stay below.
    int entries = 0;            // one-or-all records: channel records in the program's record
    int allWaitMs = 0;          // one-or-all writes of every channel
    // When true, a one-channel read zeroes the program's whole record before filling in that
    // channel's entry.
    bool wholeOnRead = false;   // one-or-all reads of one channel: the program gets the whole record
};

// Binds one read request to its table row for the length of a single handler call; it holds
// references and owns nothing.
struct ReadCall {
    PluginContext& context;
    const ConfigRead& request;
    const Io& io;
    // Already bounded by ReadDevConfig, so it is always positive.
    int waitMs; // the program's timeout, bounded

    int Login() const { return request.loginHandle; }
    // Example: with io.channel = kCallerChannel and request.channel = 3, this gives 3; with
    // io.channel = 0 it gives 0, whatever the program asked for.
    int Channel() const { return io.channel == kCallerChannel ? request.channel : io.channel; }
    int Wait() const { return io.waitMs == kCallerWait ? waitMs : io.waitMs; }
    // No null check is needed here, because ReadDevConfig refuses a null buffer before any handler
    // runs.
    Bytes Program(size_t size) const { return Bytes{static_cast<uint8_t*>(request.buffer), size}; }
};

struct WriteCall {
    PluginContext& context;
    const ConfigWrite& request;
    const Io& io;

    int Login() const { return request.loginHandle; }
    int Channel() const { return io.channel == kCallerChannel ? request.channel : io.channel; }
    Bytes Program(size_t size) const
    {
        // A null program buffer gives an empty range, so every Holds check on it fails and the
        // write is refused before any device call.
        return Bytes{static_cast<uint8_t*>(request.buffer), request.buffer ? size : 0};
    }
};

using ReadFn = bool (*)(const ReadCall&);
using WriteFn = bool (*)(const WriteCall&);

// A device record, read into a buffer of the call's own.
struct DeviceRecord {
    // Always the full requested size and zero-filled, so copying all of it hands the program zeros
    // where the device's answer was short.
    std::vector<uint8_t> bytes;
    size_t answered = 0; // bytes the device answered; the rest of the buffer is zero

    // Answer and Answered cover only the answered bytes. Handing them to a conversion makes it
    // refuse a short answer instead of reading the zero padding.
    ConstBytes Answer() const { return ConstBytes{bytes.data(), answered}; }
    Bytes Answered() { return Bytes{bytes.data(), answered}; }
};

// A false return means the module call failed. A true return with a short answer is still
// possible, and callers that need the whole record check Answer().Holds.
bool ReadDevice(int login, int command, int channel, size_t size, int waitMs, DeviceRecord* out)
{
    // The buffer is zeroed and answered reset on every call, so reusing a DeviceRecord never
    // leaves an earlier answer behind.
    out->bytes.assign(size, 0);
    out->answered = 0;
    int returned = 0;
    if (LW_GetConfig(login, command, channel, out->bytes.data(), int(size), &returned, waitMs) <= 0)
        return false;
    // A returned count outside the buffer is clamped. Example: with size 252, a report of 300
    // gives 252 and a report of -1 gives 0.
    out->answered = size_t(std::clamp(returned, 0, int(size)));
    return true;
}

bool WriteDevice(int login, int command, int channel, const void* data, size_t size, int waitMs)
{
    return LW_SetConfig(login, command, channel, data, int(size), waitMs) > 0;
}

// True for 0 through channels - 1. kAllChannels and kCallerChannel both fall outside this range.
bool OneChannel(int channel, int channels)
{
    return channel >= 0 && channel < channels;
}

// Plain records ------------------------------------------------------------------------------------------

bool PlainRead(const ReadCall& c)
{
    // Copies the whole zero-padded buffer, so the program always receives io.size bytes, even when
    // the device answered fewer.
    DeviceRecord r;
    if (!ReadDevice(c.Login(), c.io.command, c.Channel(), size_t(c.io.size), c.Wait(), &r))
        return false;
    std::memcpy(c.request.buffer, r.bytes.data(), r.bytes.size());
    return true;
}

bool PlainWrite(const WriteCall& c)
{
    // The program's record must hold the row's full size; only then are exactly that many bytes
    // sent.
    const Bytes program = c.Program(size_t(c.io.size));
    return program.Holds(size_t(c.io.size)) &&
           WriteDevice(c.Login(), c.io.command, c.Channel(), program.data, size_t(c.io.size), c.io.waitMs);
}

// Records kept per channel that the program reads and writes for one channel or for all.
bool ReadOneOrAll(const ReadCall& c)
{
    const size_t entry = size_t(c.io.size), whole = entry * size_t(c.io.entries);
    // This uses the program's channel directly rather than io.channel, so only -1 or 0..entries-1
    // are accepted.
    const int channel = c.request.channel;
    DeviceRecord r;
    if (channel == kAllChannels) {
        if (!ReadDevice(c.Login(), c.io.command, kAllChannels, whole, c.Wait(), &r))
            return false;
        std::memcpy(c.request.buffer, r.bytes.data(), whole);
        return true;
    }
    if (!OneChannel(channel, c.io.entries) ||
        !ReadDevice(c.Login(), c.io.command, channel, entry, c.Wait(), &r))
        return false;
    auto* program = static_cast<uint8_t*>(c.request.buffer);
    if (c.io.wholeOnRead)
        std::memset(program, 0, whole);
    // Example for id 43, channel 5: the 60 bytes land at offset 5 × 60 = 300. When wholeOnRead is
    // set, the other 1860 bytes are zero.
    std::memcpy(program + entry * size_t(channel), r.bytes.data(), entry);
    return true;
}

bool WriteOneOrAll(const WriteCall& c)
{
    const size_t entry = size_t(c.io.size), whole = entry * size_t(c.io.entries);
    const int channel = c.request.channel;
    // The program's buffer has to hold the whole record even when a single channel is written,
    // since that channel's entry is found by offset within it.
    const Bytes program = c.Program(whole);
    if (!program.Holds(whole))
        return false;
    if (channel == kAllChannels)
        return WriteDevice(c.Login(), c.io.command, kAllChannels, program.data, whole, c.io.allWaitMs);
    return OneChannel(channel, c.io.entries) &&
           WriteDevice(c.Login(), c.io.command, channel, program.data + entry * size_t(channel), entry,
                       c.io.waitMs);
}

// Record 9 holds, from byte 64 on, what the program reads as its 128-byte record.
bool ReadSwitchesWindow(const ReadCall& c)
{
    // Bytes 64 to 191 of the 252-byte record.
    constexpr size_t kFrom = 64, kBytes = 128;
    DeviceRecord r;
    if (!ReadDevice(c.Login(), c.io.command, c.Channel(), size_t(c.io.size), c.Wait(), &r))
        return false;
    std::memcpy(c.request.buffer, r.bytes.data() + kFrom, kBytes);
    return true;
}

// Special reads and device actions -----------------------------------------------------------------------

bool ReadClientTable(const ReadCall& c)
{
    // A zero value is refused before anything is sent to the device. The value is passed on to
    // LW_GetClientTable as given.
    if (c.request.value == 0)
        return false;
    std::vector<uint8_t> table(kClientTableBytes);
    if (!LW_GetClientTable(c.Login(), c.request.value, table.data(), int(table.size()), c.waitMs))
        return false;
    // The texts are converted in the local copy, so the program's buffer is only touched once both
    // the read and the conversion have succeeded.
    if (!ClientTableToUtf8(Bytes{table.data(), table.size()}))
        return false;
    std::memcpy(c.request.buffer, table.data(), table.size());
    return true;
}

bool ReadAbility(const ReadCall& c)
{
    // Zero-filled, so any bytes the module leaves unset reach the program as zeros.
    uint8_t ability[100] = {};
    if (!LW_GetAbility(c.Login(), ability))
        return false;
    std::memcpy(c.request.buffer, ability, sizeof ability);
    return true;
}

bool ReadChannelStatus(const ReadCall& c)
{
    std::vector<uint8_t> status(size_t(c.io.size));
    // Waits for the row's fixed 15000 ms rather than the program's timeout.
    if (!LW_GetChannelStatus(c.Login(), c.request.channel, status.data(), c.io.waitMs))
        return false;
    std::memcpy(c.request.buffer, status.data(), status.size());
    return true;
}

bool ReadConfigV2(const ReadCall& c)
{
    // The byte count given for the condition that is passed as request.value.
    constexpr int kConditionBytes = 32;
    std::vector<uint8_t> record(size_t(c.io.size));
    int returned = 0;
    if (NET_SDK_GetDevConfigV2(c.Login(), c.io.command, c.request.channel, c.request.value, kConditionBytes,
                               record.data(), c.io.size, &returned, c.io.waitMs) <= 0)
        return false;
    std::memcpy(c.request.buffer, record.data(), record.size());
    return true;
}

bool ReloadClientTable(const WriteCall& c)
{
    // Any nonzero result counts as done. No data is sent; the device reloads the clients it
    // already holds.
    return LW_DeviceAction(c.Login(), kDeviceActionReloadClients, kClientTableActionMs) != 0;
}

bool Restart(const WriteCall& c)
{
    return LW_DeviceAction(c.Login(), kDeviceActionRestart, kRestartMs) != 0;
}

// A firmware write the device takes, but applies only once it restarts.
bool WriteUpgrade(const WriteCall& c)
{
    const Bytes program = c.Program(size_t(c.io.size));
    // Only accepted for every channel, and only when the program holds the row's 24 bytes.
    if (c.request.channel != kAllChannels || !program.Holds(size_t(c.io.size)))
        return false;
    if (WriteDevice(c.Login(), c.io.command, kAllChannels, program.data, size_t(c.io.size), kUpgradeWriteMs))
        return true;
    // A write the device refuses with LW_ERR_NEEDS_ACTION still counts as done, provided the
    // restart that follows is accepted.
    return LW_GetLastError() == LW_ERR_NEEDS_ACTION &&
           LW_DeviceAction(c.Login(), kDeviceActionRestart, kRestartMs) != 0;
}

// Converted records ----------------------------------------------------------------------------------------

bool ReadChannelNames(const ReadCall& c)
{
    DeviceRecord r;
    // The conversion reads only the answered bytes, so a short answer refuses the read and leaves
    // the program's record untouched.
    return ReadDevice(c.Login(), c.io.command, c.Channel(), kNamesBytes, c.Wait(), &r) &&
           ChannelNamesToProgram(r.Answer(), c.Program(kProgramNamesBytes));
}

// The whole record goes: the program's block names every channel, so nothing of the device's is kept.
bool WriteChannelNames(const WriteCall& c)
{
    // Filled completely by the conversion, which zeroes the rest of each field; nothing of the
    // device's stored names is read or kept.
    std::vector<uint8_t> names(kNamesBytes);
    std::string error;
    return ChannelNamesFromProgram(c.Program(kProgramNamesBytes), Bytes{names.data(), names.size()},
                                   &error) &&
           WriteDevice(c.Login(), c.io.command, c.io.channel, names.data(), names.size(), c.io.waitMs);
}

bool ReadTalkAbility(const ReadCall& c)
{
    // No device call is made; the program always gets this plug-in's single fixed format.
    return TalkAbilityToProgram(c.Program(kTalkAbilityBytes));
}

bool ReadDeviceInfo(const ReadCall& c)
{
    DeviceRecord r;
    return ReadDevice(c.Login(), c.io.command, c.Channel(), kDeviceInfoBytes, c.Wait(), &r) &&
           DeviceInfoToProgram(r.Answer(), c.Program(kProgramDeviceInfoBytes));
}

constexpr int kNetworkCommand = 20;
constexpr int kSwitchesCommand = 9;
constexpr int kSecondNetworkCommand = 37;
// A byte offset into record 9. A nonzero 32-bit integer there means the second block exists.
constexpr size_t kSwitchSecondNetwork = 64; // record 9's word: the device has a second network block

bool ReadNetwork(const ReadCall& c)
{
    DeviceRecord net, switches, second;
    if (!ReadDevice(c.Login(), kNetworkCommand, kAllChannels, kNetBlockBytes, c.waitMs, &net))
        return false;
    // Every step has to succeed, including a complete 252-byte record 9. If any step fails, the
    // read carries on with an empty range for the second block, which counts as all zero, and does
    // not fail.
    const bool hasSecond =
        ReadDevice(c.Login(), kSwitchesCommand, kAllChannels, kSwitchesBytes, kShortReadMs, &switches) &&
        switches.Answer().Holds(kSwitchesBytes) && IntAt(switches.bytes.data(), kSwitchSecondNetwork) != 0 &&
        ReadDevice(c.Login(), kSecondNetworkCommand, kAllChannels, kNetBlockBytes, c.waitMs, &second);
    return NetworkToProgram(net.Answer(), hasSecond ? second.Answer() : ConstBytes{},
                            c.Program(kNetConfigureBytes));
}

// The device's answer decides: the settings count as written when each block written was taken.
bool WriteNetwork(const WriteCall& c)
{
    const Bytes program = c.Program(kNetConfigureBytes);
    if (!program.Holds(kNetConfigureBytes))
        return false;
    DeviceRecord net;
    // The block is read first so that fields the selector does not cover keep the device's values.
    // Converting into the answered bytes only refuses a short answer.
    if (!ReadDevice(c.Login(), kNetworkCommand, kAllChannels, kNetBlockBytes, kShortReadMs, &net) ||
        !NetworkFromProgram(program, c.request.selector, net.Answered()))
        return false;
    // The full block buffer is written, at the program's channel.
    bool ok = WriteDevice(c.Login(), kNetworkCommand, c.request.channel, net.bytes.data(), kNetBlockBytes,
                          kNetworkWriteMs);
    if (c.request.selector != 0)
        return ok; // the address alone
    DeviceRecord second;
    // If the second block cannot be read or converted, that write is skipped and ok keeps the
    // first write's result. Only a failed second write turns a success into false.
    if (ReadDevice(c.Login(), kSecondNetworkCommand, kAllChannels, kNetBlockBytes, kShortReadMs, &second) &&
        SecondNetworkFromProgram(program, second.Answered()))
        ok = WriteDevice(c.Login(), kSecondNetworkCommand, c.request.channel, second.bytes.data(),
                         kNetBlockBytes, kNetworkWriteMs) &&
             ok;
    return ok;
}

constexpr int kTitlesCommand = 30;
constexpr int kNamesCommand = 31;

bool ReadChannelTitles(const ReadCall& c)
{
    // Example: with a 2000 ms timeout each read waits 1000 ms; with a 1 ms timeout, half is 0 and
    // is raised to 1.
    const int half = std::max(1, c.waitMs / 2); // two reads share the program's wait
    DeviceRecord titles, names;
    return ReadDevice(c.Login(), kTitlesCommand, kAllChannels, kTitlesBytes, half, &titles) &&
           ReadDevice(c.Login(), kNamesCommand, kAllChannels, kNamesBytes, half, &names) &&
           ChannelTitlesToProgram(titles.Answer(), names.Answer(), c.request.channel,
                                  c.Program(kProgramTitlesBytes));
}

// Both records are read first: command 31 is written back whole, so without the device's names it would
// overwrite every channel's name.
bool WriteChannelTitles(const WriteCall& c)
{
    const Bytes program = c.Program(kProgramTitlesBytes);
    DeviceRecord titles, names;
    // Command 31 must come back complete (2048 bytes), because it is written back whole; command
    // 30 is left to ChannelTitleFromProgram's own length check.
    if (!program.Holds(kProgramTitlesBytes) ||
        !ReadDevice(c.Login(), kTitlesCommand, kAllChannels, kTitlesBytes, kShortReadMs, &titles) ||
        !ReadDevice(c.Login(), kNamesCommand, kAllChannels, kNamesBytes, kShortReadMs, &names) ||
        !names.Answer().Holds(kNamesBytes))
        return false;
    // Sets word 0 of the program's own buffer to 32 before anything is converted.
    SetIntAt(program.data, 0, kChannelSlots);
    bool titlesWritten = true;
    // Only a channel from 0 to 31 changes anything. For any other channel, no titles are written
    // and the names go back exactly as read.
    if (OneChannel(c.request.channel, kChannelSlots)) {
        std::string error;
        // On a name that is not UTF-8, nothing has been written to the device yet, so both records
        // stay as they were.
        if (!ChannelTitleFromProgram(program, c.request.channel, titles.Answered(), names.Answered(), &error))
            return false;
        titlesWritten =
            WriteDevice(c.Login(), kTitlesCommand, kAllChannels, titles.bytes.data(), kTitlesBytes, kWriteMs);
    }
    // The names are written even when the titles write fails, and the result counts only if both
    // writes succeeded.
    const bool namesWritten =
        WriteDevice(c.Login(), kNamesCommand, kAllChannels, names.bytes.data(), kNamesBytes, kNamesWriteMs);
    return titlesWritten && namesWritten;
}

bool WriteClock(const WriteCall& c)
{
    DeviceRecord clock;
    // Reading the clock first keeps its bytes beyond the eight words that are set.
    if (!ReadDevice(c.Login(), c.io.command, c.io.channel, kClockBytes, kShortReadMs, &clock))
        return false;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local) || !ClockFromLocalTime(local, clock.Answered()))
        return false;
    // Only the answered bytes are sent back. ClockFromLocalTime has already refused an answer
    // shorter than its eight words.
    return WriteDevice(c.Login(), c.io.command, c.io.channel, clock.bytes.data(), clock.answered,
                       c.io.waitMs);
}

constexpr int kInfoCommand = 17;

bool ReadCapability(const ReadCall& c)
{
    constexpr int kExtraCommand = 10;
    constexpr size_t kExtraBytes = 4692;
    DeviceRecord info, switches, extra;
    // Channel 0 always produces a summary: a failed read simply gives that source an empty range.
    if (c.request.channel == 0) {
        const bool haveInfo = ReadDevice(c.Login(), kInfoCommand, 0, kDeviceInfoBytes, kInfoReadMs, &info);
        const bool haveSwitches =
            ReadDevice(c.Login(), kSwitchesCommand, 0, kSwitchesBytes, kShortReadMs, &switches);
        return CapabilitySummary(haveInfo ? info.Answer() : ConstBytes{},
                                 haveSwitches ? switches.Answer() : ConstBytes{},
                                 c.Program(kCapabilityBytes));
    }
    if (c.request.channel != 2)
        return false;
    // Channel 2: the program's first 4692 bytes are zeroed before command 10 is read, so a failed
    // read returns false with those bytes left as zeros.
    ReadDevice(c.Login(), kSwitchesCommand, 0, kSwitchesBytes, kShortReadMs, &switches);
    std::memset(c.request.buffer, 0, kExtraBytes);
    if (!ReadDevice(c.Login(), kExtraCommand, 0, kExtraBytes, kShortReadMs, &extra))
        return false;
    std::memcpy(c.request.buffer, extra.bytes.data(), kExtraBytes);
    return true;
}

// Id 118: the record's size follows the firmware build date.
int DatedBytes(int login, int infoChannel)
{
    DeviceRecord info;
    const bool have = ReadDevice(login, kInfoCommand, infoChannel, kDeviceInfoBytes, kInfoReadMs, &info);
    return DatedRecordBytes(have ? info.Answer() : ConstBytes{});
}

bool ReadDated(const ReadCall& c)
{
    // The device information is read on channel 0 here, while WriteDated uses kAllChannels; both
    // the read and the copy use the size this returns.
    const size_t size = size_t(DatedBytes(c.Login(), 0));
    DeviceRecord r;
    if (!ReadDevice(c.Login(), c.io.command, kAllChannels, size, c.io.waitMs, &r))
        return false;
    std::memcpy(c.request.buffer, r.bytes.data(), size);
    return true;
}

bool WriteDated(const WriteCall& c)
{
    const size_t size = size_t(DatedBytes(c.Login(), kAllChannels));
    const Bytes program = c.Program(size);
    // The program's record has to hold the full date-dependent size before it is sent.
    return program.Holds(size) &&
           WriteDevice(c.Login(), c.io.command, kAllChannels, program.data, size, c.io.waitMs);
}

bool ReadAccountLists(const ReadCall& c)
{
    DeviceRecord r;
    // The conversion works only on the answered bytes, in the local buffer. The full 466708 bytes,
    // with their zero padding, are then copied.
    if (!ReadDevice(c.Login(), c.io.command, kAllChannels, kAccountListsBytes, c.io.waitMs, &r) ||
        !AccountListsToUtf8(r.Answered()))
        return false;
    std::memcpy(c.request.buffer, r.bytes.data(), kAccountListsBytes);
    return true;
}

bool WriteAccount(const WriteCall& c)
{
    const size_t size = size_t(c.io.size);
    const Bytes program = c.Program(size);
    if (!program.Holds(size))
        return false;
    // The program's record is copied first so that converting it to CP936 leaves the program's
    // UTF-8 texts as they were.
    std::vector<uint8_t> record(program.data, program.data + size);
    // The account layout is chosen by the program's id (131 to 136 in the table), not by the
    // device command.
    return AccountRecordToAnsi(c.request.command, Bytes{record.data(), record.size()}) &&
           WriteDevice(c.Login(), c.io.command, kAllChannels, record.data(), size, c.io.waitMs);
}

// Channel-structured records -----------------------------------------------------------------------------

// Id 49: the firmware build date picks the device's form of the sources; a device whose information
// cannot be read is not written in a guessed form.
bool SourceFormOf(int login, int waitMs, DeviceRecord* info, const SourceForm** form)
{
    // A short device-information answer is refused too, so the form is never picked from a partial
    // build date.
    if (!ReadDevice(login, kInfoCommand, 0, kDeviceInfoBytes, waitMs, info) ||
        !info->Answer().Holds(kDeviceInfoBytes))
        return false;
    *form = &SourceFormFor(BuildDate(info->Answer()));
    return true;
}

bool ReadSources(const ReadCall& c)
{
    DeviceRecord info, r;
    const SourceForm* form = nullptr;
    const Bytes program = c.Program(kSourcesProgramBytes);
    const int channel = c.request.channel;
    // Channel 32 and above is refused. Any negative channel, not only -1, reads every channel.
    if (channel >= kChannelSlots || !SourceFormOf(c.Login(), c.waitMs, &info, &form))
        return false;
    // The build block from the device information is passed to every conversion.
    const ConstBytes build = From(info.Answer(), kBuildBlockInInfo);
    if (channel >= 0) {
        return ReadDevice(c.Login(), form->command, channel, form->channelBytes, kShortReadMs, &r) &&
               SourcesToProgram(*form, r.Answer(), build, program.From(kSourcesEntryBytes * size_t(channel)));
    }
    const size_t whole = form->channelBytes * kChannelSlots;
    // The read of every channel must come back with all 32 channel records.
    if (!ReadDevice(c.Login(), form->command, kAllChannels, whole, kShortReadMs, &r) ||
        !r.Answer().Holds(whole))
        return false;
    // The result of each channel's conversion is ignored; the read counts as done once the whole
    // record was answered.
    for (int ch = 0; ch < kChannelSlots; ++ch)
        SourcesToProgram(*form, From(r.Answer(), form->channelBytes * size_t(ch)), build,
                         program.From(kSourcesEntryBytes * size_t(ch)));
    // Word 0 of the program's record gets kSourcesSizeWord, but only when every channel was read.
    SetIntAt(program.data, 0, kSourcesSizeWord);
    return true;
}

bool WriteSources(const WriteCall& c)
{
    DeviceRecord info, r;
    const SourceForm* form = nullptr;
    const Bytes program = c.Program(kSourcesProgramBytes);
    const int channel = c.request.channel;
    if (!program.Holds(kSourcesProgramBytes) || channel >= kChannelSlots ||
        !SourceFormOf(c.Login(), kShortReadMs, &info, &form))
        return false;
    // The entry for channel ch, taken from the program's record at ch × kSourcesEntryBytes.
    auto entry = [&](int ch) { return From(program, kSourcesEntryBytes * size_t(ch)); };
    if (channel < 0) {
        const size_t whole = form->channelBytes * kChannelSlots;
        if (!ReadDevice(c.Login(), form->command, kAllChannels, whole, kShortReadMs, &r) ||
            !r.Answer().Holds(whole))
            return false;
        // Every channel is converted before anything is written, so one failed entry means the
        // device receives no write at all.
        for (int ch = 0; ch < kChannelSlots; ++ch)
            if (!SourcesFromProgram(*form, entry(ch), SourceWrite::EveryChannel,
                                    r.Answered().From(form->channelBytes * size_t(ch))))
                return false;
        return WriteDevice(c.Login(), form->command, kAllChannels, r.bytes.data(), whole, kWriteMs);
    }
    // The new form builds one channel's record from zero rather than reading it first, and is
    // given the longer 6000 ms wait.
    if (form == &kNewSourceForm) {
        std::vector<uint8_t> record(form->channelBytes);
        return SourcesFromProgram(*form, entry(channel), SourceWrite::OneBuilt,
                                  Bytes{record.data(), record.size()}) &&
               WriteDevice(c.Login(), form->command, channel, record.data(), record.size(),
                           kBuiltSourcesWriteMs);
    }
    // The older form reads the channel's record, lays the program's entry over it, and writes it
    // back.
    return ReadDevice(c.Login(), form->command, channel, form->channelBytes, kShortReadMs, &r) &&
           SourcesFromProgram(*form, entry(channel), SourceWrite::OneRead, r.Answered()) &&
           WriteDevice(c.Login(), form->command, channel, r.bytes.data(), form->channelBytes, kWriteMs);
}

// Id 50: the login's firmware gate, read from the device the first time a read needs it.
int ChannelLinkGate(PluginContext& context, int login, bool mayRead)
{
    // Gates are kept per login in the PluginContext, so a value stays valid for later calls on the
    // same login.
    FirmwareGates& gates = context.ChannelLinkGates();
    int gate = gates.Get(login);
    DeviceRecord info;
    // A negative gate means the login is not known yet. Only reads may fill it in, and only from a
    // complete device-information answer. A write that comes before any read finds it negative.
    if (gate < 0 && mayRead && ReadDevice(login, kInfoCommand, 0, kDeviceInfoBytes, kGateReadMs, &info) &&
        info.Answer().Holds(kDeviceInfoBytes)) {
        const char* text = reinterpret_cast<const char*>(info.bytes.data());
        const std::string firmware(text, strnlen(text, sizeof(LW_DEVICE_INFO::firmwareVersion)));
        // Text comparison, character by character. Example: "V2.61.R09" is less than "V2.62.R07"
        // because '1' < '2' at the fifth character, so the gate is 0.
        gate = firmware.compare(kFirstChannelLinkFirmware) >= 0 ? 1 : 0;
        gates.Set(login, gate);
    }
    return gate;
}

bool ReadChannelLinks(const ReadCall& c)
{
    const size_t entry = size_t(c.io.size), whole = entry * kChannelSlots;
    const int channel = c.request.channel;
    if (channel != kAllChannels && !OneChannel(channel, kChannelSlots))
        return false;
    // The result is not used here. The call sets the login's gate, which later writes rely on.
    ChannelLinkGate(c.context, c.Login(), true);
    DeviceRecord r;
    const bool one = channel != kAllChannels;
    if (!ReadDevice(c.Login(), c.io.command, channel, one ? entry : whole, c.waitMs, &r))
        return false;
    // A single channel lands at entry × channel in the program's record; every channel starts at
    // 0.
    std::memcpy(static_cast<uint8_t*>(c.request.buffer) + (one ? entry * size_t(channel) : 0), r.bytes.data(),
                r.bytes.size());
    return true;
}

// Firmware before channel links takes the whole record in one write, and a channel's record is read back
// after its write; later firmware takes the whole record once per channel, each time with one more
// channel's entry in it. A write counts only when every device call of it answered.
bool WriteChannelLinks(const WriteCall& c)
{
    const size_t entry = size_t(c.io.size), whole = entry * kChannelSlots;
    const int channel = c.request.channel;
    const Bytes program = c.Program(whole);
    if (!program.Holds(whole) || (channel != kAllChannels && !OneChannel(channel, kChannelSlots)))
        return false;
    // An unknown gate (negative) is not 0, so in that case the write takes the later-firmware
    // path.
    const bool older = ChannelLinkGate(c.context, c.Login(), false) == 0;
    DeviceRecord r;
    if (channel != kAllChannels) {
        // The device has to answer for the channel before it is written. The program's entry then
        // replaces every byte of what was read.
        if (!ReadDevice(c.Login(), c.io.command, channel, entry, kShortReadMs, &r))
            return false;
        std::memcpy(r.bytes.data(), program.data + entry * size_t(channel), entry);
        if (!WriteDevice(c.Login(), c.io.command, channel, r.bytes.data(), entry, kWriteMs))
            return false;
        return !older || ReadDevice(c.Login(), c.io.command, channel, entry, kShortReadMs, &r);
    }
    if (!ReadDevice(c.Login(), c.io.command, kAllChannels, whole, kShortReadMs, &r))
        return false;
    if (older) {
        std::memcpy(r.bytes.data(), program.data, whole);
        return WriteDevice(c.Login(), c.io.command, kAllChannels, r.bytes.data(), whole, kWriteMs);
    }
    // Example: the first write carries the program's channel 0 and the device's channels 1 to 31.
    // The 32nd write carries all of the program's entries. Any write that fails stops the loop.
    for (int ch = 0; ch < kChannelSlots; ++ch) {
        std::memcpy(r.bytes.data() + entry * size_t(ch), program.data + entry * size_t(ch), entry);
        if (!WriteDevice(c.Login(), c.io.command, kAllChannels, r.bytes.data(), whole, kWriteMs))
            return false;
    }
    return true;
}

// Ids 61 and 62: one channel's device record, or all 32 of them, into the program's entries and back.
bool ReadSchedule(const ReadCall& c, const ScheduleLayout& layout, Bytes program, DeviceRecord* r)
{
    const int channel = c.request.channel;
    const bool one = channel != kAllChannels;
    // A one-channel request must be 0 to 31; every other value except -1 is refused.
    if (one && !OneChannel(channel, kChannelSlots))
        return false;
    const size_t size = layout.deviceBytes * (one ? 1 : kChannelSlots);
    // The device must answer the full size, and the program's record must hold its header plus all
    // 32 entries even for one channel.
    return ReadDevice(c.Login(), layout.command, channel, size, c.waitMs, r) && r->Answer().Holds(size) &&
           program.Holds(layout.programHeader + layout.entryBytes * kChannelSlots);
}

// The device data starts at the requested channel, so its offset is (ch - first) × deviceBytes.
// The program's entry is at programHeader + entryBytes × ch. Example: for channel 7 the device
// data is read from offset 0 and the program's entry from programHeader + 7 × entryBytes.
void ScheduleEntries(const ScheduleLayout& layout, int channel, ConstBytes device, Bytes program)
{
    const int first = channel == kAllChannels ? 0 : channel;
    const int last = channel == kAllChannels ? kChannelSlots - 1 : channel;
    for (int ch = first; ch <= last; ++ch)
        ScheduleToProgram(layout, From(device, layout.deviceBytes * size_t(ch - first)), ch,
                          program.From(layout.programHeader + layout.entryBytes * size_t(ch)));
}

// Reads the device's record first so that bytes the conversion leaves alone keep the device's
// values.
bool WriteSchedule(const WriteCall& c, const ScheduleLayout& layout, int readMs)
{
    const int channel = c.request.channel;
    const bool one = channel != kAllChannels;
    const Bytes program = c.Program(layout.programHeader + layout.entryBytes * kChannelSlots);
    if (!program.Holds(layout.programHeader + layout.entryBytes * kChannelSlots) ||
        (one && !OneChannel(channel, kChannelSlots)))
        return false;
    const size_t size = layout.deviceBytes * (one ? 1 : kChannelSlots);
    DeviceRecord r;
    if (!ReadDevice(c.Login(), layout.command, channel, size, readMs, &r) || !r.Answer().Holds(size))
        return false;
    // The same offsets as ScheduleEntries: the device record is relative to the first channel,
    // while the program's entries are indexed by the channel itself.
    const int first = one ? channel : 0, last = one ? channel : kChannelSlots - 1;
    for (int ch = first; ch <= last; ++ch)
        ScheduleFromProgram(layout, From(program, layout.programHeader + layout.entryBytes * size_t(ch)),
                            r.Answered().From(layout.deviceBytes * size_t(ch - first)));
    return WriteDevice(c.Login(), layout.command, channel, r.bytes.data(), size, kWriteMs);
}

bool ReadChannelSchedule(const ReadCall& c)
{
    // kChannelSchedule is the fixed layout for id 61; event schedules choose theirs by selector.
    const ScheduleLayout& layout = kChannelSchedule;
    DeviceRecord r;
    if (c.request.channel != kAllChannels) {
        // For one channel, the entry is written straight into the program's record, and the header
        // words there are left unchanged.
        const Bytes program = c.Program(kChannelScheduleBytes);
        if (!ReadSchedule(c, layout, program, &r))
            return false;
        ScheduleEntries(layout, c.request.channel, r.Answer(), program);
        return true;
    }
    // Every channel: the whole record, its header included.
    std::vector<uint8_t> record(kChannelScheduleBytes);
    const Bytes whole{record.data(), record.size()};
    if (!ReadSchedule(c, layout, whole, &r))
        return false;
    // The header says every channel (-1) in word 0 and 32 channels in word 4.
    SetIntAt(record.data(), 0, kAllChannels);
    SetIntAt(record.data(), 4, kChannelSlots);
    ScheduleEntries(layout, kAllChannels, r.Answer(), whole);
    std::memcpy(c.request.buffer, record.data(), record.size());
    return true;
}

bool WriteChannelSchedule(const WriteCall& c)
{
    if (!WriteSchedule(c, kChannelSchedule, kShortReadMs))
        return false;
    if (c.request.channel == kAllChannels)
        SetIntAt(static_cast<uint8_t*>(c.request.buffer), 0, kAllChannels);
    return true;
}

bool ReadEventSchedules(const ReadCall& c)
{
    // An unknown selector gives no layout, and both read and write are then refused before any
    // device call.
    const ScheduleLayout* layout = EventScheduleLayout(c.request.selector);
    const Bytes program = c.Program(kEventSchedulesBytes);
    DeviceRecord r;
    if (!layout || !ReadSchedule(c, *layout, program, &r))
        return false;
    // Header: the requested channel in word 0 and the layout's family in word 8.
    SetIntAt(program.data, 0, c.request.channel);
    SetIntAt(program.data, 8, layout->family);
    ScheduleEntries(*layout, c.request.channel, r.Answer(), program);
    return true;
}

bool WriteEventSchedules(const WriteCall& c)
{
    const ScheduleLayout* layout = EventScheduleLayout(c.request.selector);
    // Reads before writing with kEventReadMs; the channel schedule uses kShortReadMs.
    return layout && WriteSchedule(c, *layout, kEventReadMs);
}

// The command table ---------------------------------------------------------------------------------------

struct Row {
    // The program's command id, which is also the key the table is sorted and searched on.
    int id;
    // A null read or write means that direction is refused for this id.
    ReadFn read;
    // Handlers that pick their commands and sizes themselves leave their Io empty.
    Io readIo;
    WriteFn write;
    Io writeIo;
};

constexpr int CH = kCallerChannel;
constexpr int T = kCallerWait;

// Device-wide records read and written as they stand.
constexpr Row DeviceWide(int id, int command, int size, bool writable = true)
{
    // Reads wait 1000 ms and writes 2000 ms, both for every channel. A record that is not writable
    // gets no write handler.
    return Row{id,
               PlainRead,
               {command, kAllChannels, size, 1000},
               writable ? PlainWrite : nullptr,
               {command, kAllChannels, size, 2000}};
}

// By id, ascending.
constexpr Row kCommands[] = {
    {1, ReadChannelNames, {31, CH, 2048, 1000}, WriteChannelNames, {31, kAllChannels, 2048, kNamesWriteMs}},
    {2, ReadTalkAbility, {}, nullptr, {}},
    {7, PlainRead, {92, CH, 520, 3000}, nullptr, {}},
    {31, ReadDeviceInfo, {17, 0, 404, T}, nullptr, {}},
    {32, ReadClientTable, {}, ReloadClientTable, {}},
    {33, ReadAbility, {}, nullptr, {}},
    {41, ReadNetwork, {}, WriteNetwork, {}},
    {42, ReadChannelTitles, {}, WriteChannelTitles, {}},
    {43, ReadOneOrAll, {21, CH, 60, 2000, 32, 0, true}, WriteOneOrAll, {21, CH, 60, 2000, 32, 4000}},
    {44, ReadOneOrAll, {83, CH, 60, 2000, 32, 0, true}, WriteOneOrAll, {83, CH, 60, 2000, 32, 4000}},
    {45, PlainRead, {11, 0, 3204, 2000}, nullptr, {}},
    {46, PlainRead, {84, 0, 3204, 2000}, nullptr, {}},
    {47, PlainRead, {18, 0, 192, 1000}, WriteClock, {18, 0, 192, 2000}},
    {48, ReadSwitchesWindow, {9, kAllChannels, 252, 1000}, nullptr, {}},
    {49, ReadSources, {}, WriteSources, {}},
    {50, ReadChannelLinks, {19, CH, 396}, WriteChannelLinks, {19, CH, 396}},
    {52, ReadChannelStatus, {0, CH, 9220, 15000}, nullptr, {}},
    {53, PlainRead, {93, 0, 1028, T}, nullptr, {}},
    {54, PlainRead, {9, CH, 252, 3000}, nullptr, {}},
    {55, PlainRead, {88, CH, 48, 3000}, nullptr, {}},
    {61, ReadChannelSchedule, {}, WriteChannelSchedule, {}},
    {62, ReadEventSchedules, {}, WriteEventSchedules, {}},
    {63, PlainRead, {89, CH, 4220, 1000}, PlainWrite, {89, CH, 4220, 2000}},
    {101, ReadOneOrAll, {23, CH, 1360, 3000, 64, 0, false}, WriteOneOrAll, {23, CH, 1360, 3000, 64, 3000}},
    {110, ReadCapability, {}, nullptr, {}},
    DeviceWide(111, 36, 516),
    DeviceWide(112, 15, 324, false),
    DeviceWide(113, 38, 1680),
    DeviceWide(114, 39, 524),
    DeviceWide(115, 57, 1720),
    DeviceWide(116, 65, 16),
    DeviceWide(117, 60, 208),
    {118, ReadDated, {59, kAllChannels, 332, 1000}, WriteDated, {59, kAllChannels, 332, 2000}},
    DeviceWide(119, 66, 284),
    DeviceWide(120, 67, 1404, false),
    DeviceWide(121, 41, 216),
    DeviceWide(122, 42, 212),
    DeviceWide(123, 40, 208),
    DeviceWide(124, 73, 412),
    DeviceWide(125, 44, 472),
    DeviceWide(126, 69, 1380),
    DeviceWide(127, 74, 68),
    DeviceWide(128, 81, 124),
    DeviceWide(129, 82, 68),
    {130, ReadAccountLists, {1, kAllChannels, 466708, 1000}, nullptr, {}},
    {131, nullptr, {}, WriteAccount, {2, kAllChannels, 4240, 2000}},
    {132, nullptr, {}, WriteAccount, {3, kAllChannels, 4272, 2000}},
    {133, nullptr, {}, WriteAccount, {4, kAllChannels, 4240, 2000}},
    {134, nullptr, {}, WriteAccount, {5, kAllChannels, 4164, 2000}},
    {135, nullptr, {}, WriteAccount, {6, kAllChannels, 4196, 2000}},
    {136, nullptr, {}, WriteAccount, {7, kAllChannels, 4164, 2000}},
    {137, nullptr, {}, PlainWrite, {8, kAllChannels, 100, 2000}},
    {138, PlainRead, {34, CH, 2504, 3000}, nullptr, {}},
    {139, nullptr, {}, WriteUpgrade, {29, kAllChannels, 24}},
    {140, nullptr, {}, Restart, {}},
    {141, PlainRead, {115, CH, 324, 3000}, PlainWrite, {115, kAllChannels, 324, 2000}},
    {142, PlainRead, {114, CH, 4, 3000}, PlainWrite, {114, kAllChannels, 4, 2000}},
    {143, PlainRead, {116, CH, 2052, 3000}, nullptr, {}},
    {144, ReadConfigV2, {117, CH, 10500, 3000}, nullptr, {}},
    {145, PlainRead, {111, CH, 288, 3000}, PlainWrite, {111, kAllChannels, 288, 2000}},
    {146, PlainRead, {111, CH, 1464, 3000}, PlainWrite, {111, kAllChannels, 1464, 2000}},
};

// Checked at compile time: each id must be strictly greater than the one before it, so duplicates
// are rejected as well.
constexpr bool Ascending()
{
    for (size_t i = 1; i < sizeof kCommands / sizeof *kCommands; ++i)
        if (kCommands[i - 1].id >= kCommands[i].id)
            return false;
    return true;
}
static_assert(Ascending(), "the command table is searched by halves");

// A binary search by id. It returns null when no row has exactly that id.
const Row* Find(int id)
{
    const auto it = std::lower_bound(std::begin(kCommands), std::end(kCommands), id,
                                     [](const Row& row, int wanted) { return row.id < wanted; });
    return it != std::end(kCommands) && it->id == id ? it : nullptr;
}

} // namespace

// Serves the program's read of one configuration id, either passed straight through or through its
// table row.
bool ReadDevConfig(PluginContext& context, const ConfigRead& request)
{
    // A null buffer is refused here, so no read handler needs to check it.
    if (!request.buffer)
        return false;
    // No read waits without a limit: the program's 0 (or anything below) means the default.
    const int waitMs = request.timeoutMs > 0 ? request.timeoutMs : kDefaultWaitMs;
    // A pass-through read is handed to the module as given, with a size of 0, and any nonzero
    // result counts as done.
    if (request.passThrough) {
        int returned = 0;
        return LW_GetConfig(request.loginHandle, request.command, request.channel, request.buffer, 0,
                            &returned, waitMs) != 0;
    }
    const Row* row = Find(request.command);
    // An unknown id, or an id that is write-only (131 to 137, 139, 140), fails the read.
    if (!row || !row->read)
        return false;
    return row->read(ReadCall{context, request, row->readIo, waitMs});
}

bool WriteDevConfig(PluginContext& context, const ConfigWrite& request)
{
    // A pass-through write needs a buffer, is sent with a size of 0 and the fixed write wait, and
    // counts only when the result is positive.
    if (request.passThrough)
        return request.buffer && LW_SetConfig(request.loginHandle, request.command, request.channel,
                                              request.buffer, 0, kWriteMs) > 0;
    const Row* row = Find(request.command);
    // An unknown id, or an id without a write handler (such as read-only rows or DeviceWide rows
    // marked not writable), fails the write.
    if (!row || !row->write)
        return false;
    return row->write(WriteCall{context, request, row->writeIo});
}

} // namespace quensdk
