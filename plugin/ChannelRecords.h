#pragma once
// The channel-structured configuration records: one device record per channel, converted into the
// program's larger channel entries and back. Id 49 (the sources of a recorder's digital channels, in two
// device forms chosen by the firmware build date), ids 61 and 62 (weekly channel schedules with masks,
// flags and, for one event family, a 32 x 32 grid). Like ConfigRecords.h: each conversion checks its
// ranges first and refuses a range that is too short. Plain functions and constant tables; any thread.

#include "RecordBytes.h"

#include <cstddef>
#include <cstdint>

namespace quensdk {

// Id 49 ----------------------------------------------------------------------------------------------

constexpr size_t kSourcesProgramBytes = 678660; // a size word, then 32 channel entries
constexpr size_t kSourcesEntryBytes = 21208;    // channel i's entry starts at 21,208 x i
// An entry's fields reach 4 bytes past it, into the next entry's first word, which carries nothing
// (the record's size word for entry 0 is before every field): fields run from byte 4 to 21,212.
constexpr size_t kSourcesEntryReach = kSourcesEntryBytes + 4;
constexpr int32_t kSourcesSizeWord = 678660;   // the record's first word after a read of every channel
constexpr size_t kSourcesBuildBlock = 21180;   // the firmware build date and time, in each entry
constexpr size_t kSourcesBuildBlockBytes = 32; // words 192 to 223 of the device information
constexpr size_t kBuildBlockInInfo = 192;
constexpr int kSourcesNewFormFrom = 20161221; // firmware built on or after this date

// One of the two device forms of a channel's sources.
struct SourceForm {
    int command;
    size_t channelBytes; // one channel's device record
    size_t sourceBytes;  // one source within it, from byte 24 on
    int sources;         // sources the device record holds
    // Offsets inside a device source of the fields that move with the form.
    size_t name;    // 32-byte text
    size_t word548; // to and from the program's source offset 548
    size_t mode;
    size_t word620;
    size_t word624;
    size_t word640; // set to 1 by most writes
};
extern const SourceForm kNewSourceForm; // command 106
extern const SourceForm kOldSourceForm; // command 79
const SourceForm& SourceFormFor(int buildDate);

// A channel's device record into the program's entry (bytes 4 to 21,212; sources beyond the device's
// count are cleared). buildBlock: the 32 bytes of the device's build date and time.
bool SourcesToProgram(const SourceForm& form, ConstBytes device, ConstBytes buildBlock, Bytes entry);

// How a write fills a channel's device record from the program's entry.
enum class SourceWrite {
    EveryChannel, // into the record read from the device: channel words, count, source fields
    OneBuilt,     // into a cleared record (new form): also the channel's word 8 and three more source words
    OneRead,      // into the record read from the device (old form): also word 8 and two source words
};
// False also when the entry names more sources than the device record holds.
bool SourcesFromProgram(const SourceForm& form, ConstBytes entry, SourceWrite how, Bytes device);

// Source mode codes: the device's 0, 1, 2 are the program's 2, 1, 5.
int SourceModeToProgram(int deviceMode);
int SourceModeToDevice(int programMode);

// Ids 61 and 62 ----------------------------------------------------------------------------------------

constexpr size_t kChannelScheduleBytes = 42888; // id 61: channel, 32, then 32 entries of 1,340 bytes
constexpr size_t kEventSchedulesBytes = 283408; // id 62: channel, a word, family, a word, three sections

enum class FieldKind {
    Byte,
    Int,
    Mask, // a device word whose bit i is the program's byte i (32 bytes)
    Week, // 7 days x 6 periods of 28 bytes; the device's on-word is the program's on-byte
    Grid, // 32 device words, the program's 32 x 32 bytes: byte [row x 32 + column] is bit column of word row
};
struct ScheduleField {
    FieldKind kind;
    size_t program; // offset in the program's entry
    size_t device;  // offset in the device's channel record
};

// One device record family and where its entries sit in the program's record.
struct ScheduleLayout {
    int command;
    size_t deviceBytes;   // one channel's device record
    size_t programHeader; // bytes before the first entry (of the section for id 62)
    size_t entryBytes;    // one program entry
    int family;           // id 62: the record's family word; -1 for id 61
    const ScheduleField* fields;
    size_t fieldCount;
};
extern const ScheduleLayout kChannelSchedule; // id 61, command 27
// Id 62 by selector (0: command 24 with the grid, 1: command 26, 2: command 25); null for others.
const ScheduleLayout* EventScheduleLayout(int selector);

// A channel's device record into a program entry (cleared first; its first word is the channel).
bool ScheduleToProgram(const ScheduleLayout& layout, ConstBytes device, int channel, Bytes entry);
// A program entry into the channel's device record read from the device; bytes the layout does not
// name stay as the device gave them.
bool ScheduleFromProgram(const ScheduleLayout& layout, ConstBytes entry, Bytes device);

} // namespace quensdk
