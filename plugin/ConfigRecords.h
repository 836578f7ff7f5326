#pragma once
// The configuration records whose program form is not the device module's record byte for byte:
// channel names, talk ability, device information, the client table, network settings, channel titles,
// the device clock, the capability summary, the record whose size follows the firmware date, and the
// account lists. Each conversion checks both ranges against its layout first and refuses (false,
// nothing written) a range that is too short: a device answer shorter than its record, or a program
// record shorter than the command's. "Word n" is the 32-bit integer at byte n of a device record.
// Plain functions without state; any thread.

#include "Linkwright.h"
#include "RecordBytes.h"

#include <ctime>
#include <string>

namespace quensdk {

// Device records (the device module's side).
constexpr size_t kDeviceInfoBytes = sizeof(LW_DEVICE_INFO); // command 17
constexpr size_t kNameBytes = 64;                           // one channel name of command 31
constexpr size_t kNamesBytes = 32 * kNameBytes;             // command 31
constexpr size_t kNetBlockBytes = sizeof(LW_NET_BLOCK);     // commands 20 and 37
constexpr size_t kSwitchesBytes = 252;                      // record 9
constexpr size_t kTitleEntryBytes = 348;                    // one channel of command 30
constexpr size_t kTitlesBytes = 32 * kTitleEntryBytes;      // command 30
constexpr size_t kClockBytes = 192;                         // command 18
constexpr size_t kClockFieldsBytes = 32;                    // the eight words of the clock record we set
constexpr size_t kClientTableBytes = 20484;                 // special read 13 (also the program's)
constexpr size_t kAccountListsBytes = 466708;               // command 1 (also the program's)

// Program records.
constexpr size_t kProgramNamesBytes = 4224;     // VG_CHANNELNAME_CFG
constexpr size_t kTalkAbilityBytes = 1092;      // TALK_AUDIO_ABILITY
constexpr size_t kProgramDeviceInfoBytes = 576; // the device-information record
constexpr size_t kNetConfigureBytes = 112;      // VG_NET_CONFIGURE
constexpr size_t kProgramTitlesBytes = 5384;    // the channel-title record
constexpr size_t kProgramTitleEntryBytes = 168; // one channel of it, from byte 8 on
constexpr size_t kCapabilityBytes = 20;         // the capability summary
constexpr int kChannelSlots = 32;               // channels a channel-structured record holds

// Id 1: the 32 CP936 names of command 31 become entries {i, UTF-8 name i}.
bool ChannelNamesToProgram(ConstBytes names, Bytes program);
// Id 1, write: the UTF-8 names of entries 0 to 31 (entry i is channel i + 1, whatever its channel word
// holds) to command 31's CP936 names, each cut at a whole character to its 64 bytes (a name that fills
// the field keeps no terminator), the rest of each field zero. A name that is not UTF-8 refuses the
// whole record: false, *error set, nothing written.
bool ChannelNamesFromProgram(ConstBytes program, Bytes names, std::string* error);

// Id 2: this plug-in's one talk format, {2, 16 bits, 8000 Hz}; the reserved word stays.
bool TalkAbilityToProgram(Bytes program);

// Id 31: the device information into the program's device-information record (the fields it owns).
bool DeviceInfoToProgram(ConstBytes info, Bytes program);

// Id 32: the client table's three texts of each of its 128 entries, CP936 to UTF-8, in place.
bool ClientTableToUtf8(Bytes table);

// Id 41, read: the network block, with the second network block when the device has one (an empty
// range counts as all zero), into VG_NET_CONFIGURE.
bool NetworkToProgram(ConstBytes net, ConstBytes second, Bytes program);
// Id 41, write: the program's settings into the network block read from the device. Selector 0 also
// takes the MAC text and the words 76 and 88; any other selector the address, mask, gateway and port only.
bool NetworkFromProgram(ConstBytes program, int selector, Bytes net);
// Id 41, write with selector 0: the four enable flags into the second network block.
bool SecondNetworkFromProgram(ConstBytes program, Bytes second);

// Id 42, read: commands 30 and 31 into the channel-title record; channel 0..31 fills that channel's
// entry (and the record's channel word), any other channel every entry.
bool ChannelTitlesToProgram(ConstBytes titles, ConstBytes names, int channel, Bytes program);
// Id 42, write: channel 0..31's entry into its command-30 entry and its command-31 name (CP936). False
// with *error set for a name that is not valid UTF-8; nothing is changed then.
bool ChannelTitleFromProgram(ConstBytes program, int channel, Bytes titles, Bytes names, std::string* error);

// Id 47, write: a local time into the first eight words of the clock record (full year, month 0-11,
// day, weekday 0 = Sunday, hour, minute, second, daylight-saving flag).
bool ClockFromLocalTime(const std::tm& local, Bytes clock);

// Id 110 with channel 0: the 20 flag bytes from the device information (an empty range when the device
// did not answer) and record 9 (likewise).
bool CapabilitySummary(ConstBytes info, ConstBytes switches, Bytes program);

// Firmware build date of the device information as yyyymmdd (0 when the range is too short).
int BuildDate(ConstBytes info);
// Id 118: the bytes command 59 carries for a device (empty range: no device information).
int DatedRecordBytes(ConstBytes info);

// Id 130: the name texts of the account lists' counted entries, CP936 to UTF-8, in place. Counts beyond
// a list's entries are taken as its size.
bool AccountListsToUtf8(Bytes lists);
// Ids 131 to 137: the record's name texts, UTF-8 to CP936, in place (id 137 has none). Sizes per id:
// AccountRecordBytes.
bool AccountRecordToAnsi(int id, Bytes record);
// The size of the record of ids 131 to 137, 0 for other ids.
int AccountRecordBytes(int id);

} // namespace quensdk
