/*
 * Converts channel-structured records between the device's per-channel layout and the program's
 * larger entries, using tables of byte offsets. For id 49, a SourceForm picked by build date gives
 * the size and place of each device source, and SourcesToProgram and SourcesFromProgram copy the
 * channel words, the source count and each source's fields between the two layouts. For ids 61 and
 * 62, a ScheduleLayout names its fields by kind, and one pair of generic loops expands or packs
 * masks, weekly periods and the grid. static_asserts check at compile time that every field of
 * every table fits inside both the program entry and the device record.
 */
#include "ChannelRecords.h"

#include <algorithm>
#include <cstring>

namespace quensdk {

// Id 49 ----------------------------------------------------------------------------------------------

namespace {

// The channel words of a source record and where the program keeps them.
constexpr size_t kChannelWords[][2] = {{4, 0}, {12, 4}, {20, 12}, {24, 16}}; // {program, device}
constexpr size_t kProgramWord16 = 16;                                        // device word 8
constexpr size_t kDeviceWord8 = 8;
constexpr size_t kProgramCount = 56;
constexpr size_t kDeviceCount = 20;
constexpr size_t kProgramSources = 60;
constexpr size_t kDeviceSources = 24;
constexpr size_t kProgramSourceBytes = 660;
constexpr int kProgramSourceSlots = 32;

// A program source.
constexpr size_t kSrcEnable = 0;
constexpr size_t kSrcName = 4;      // 32 bytes
constexpr size_t kSrcLongText = 36; // 64 bytes
constexpr size_t kSrcWord548 = 548;
constexpr size_t kSrcText552 = 552; // 32 bytes
constexpr size_t kSrcText584 = 584; // 32 bytes
constexpr size_t kSrcMode = 616;
constexpr size_t kSrcWord620 = 620;
constexpr size_t kSrcWord624 = 624;
constexpr size_t kSrcWord640 = 640;

// Fields at the same place in both device forms.
constexpr size_t kDevEnable = 0;
constexpr size_t kDevText1 = 1;     // 32 bytes
constexpr size_t kDevText65 = 65;   // 32 bytes
constexpr size_t kDevText129 = 129; // 64 bytes

} // namespace

// Fields in order: command, channel record bytes, source bytes, source count, then in-source
// offsets. Sources start at byte 24, so the new form ends at 24 + 732 x 4 = 2952 and the old form
// at 24 + 284 x 8 = 2296, each exactly its channelBytes.
const SourceForm kNewSourceForm = {106, 2952, 732, 4, 660, 648, 724, 652, 728, 644};
const SourceForm kOldSourceForm = {79, 2296, 284, 8, 212, 200, 276, 204, 280, 196};

const SourceForm& SourceFormFor(int buildDate)
{
    // Compares YYYYMMDD integers, and a date equal to kSourcesNewFormFrom takes the new form. A
    // BuildDate of 0, which means unreadable, takes the old form.
    return buildDate >= kSourcesNewFormFrom ? kNewSourceForm : kOldSourceForm;
}

int SourceModeToProgram(int deviceMode)
{
    // Any device mode other than 0, 1 or 2 becomes program mode 0.
    switch (deviceMode) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 5;
    default:
        return 0;
    }
}

int SourceModeToDevice(int programMode)
{
    // Any program mode other than 2, 1 or 5 becomes -1, and so does the 0 that SourceModeToProgram
    // gives for an unknown device mode.
    switch (programMode) {
    case 2:
        return 0;
    case 1:
        return 1;
    case 5:
        return 2;
    default:
        return -1;
    }
}

bool SourcesToProgram(const SourceForm& form, ConstBytes device, ConstBytes buildBlock, Bytes entry)
{
    if (!device.Holds(form.channelBytes) || !buildBlock.Holds(kSourcesBuildBlockBytes) ||
        !entry.Holds(kSourcesEntryReach))
        return false;
    const uint8_t* m = device.data;
    uint8_t* e = entry.data;
    // The first word is the record's size word in entry 0: it is not ours to clear.
    std::memset(e + 4, 0, kSourcesEntryReach - 4);
    // Each pair copies the device word at its second offset to the program word at its first.
    for (const auto& w : kChannelWords)
        SetIntAt(e, w[0], IntAt(m, w[1]));
    // Word 8 too, so that a one-channel write of what was read sends it back unchanged.
    SetIntAt(e, kProgramWord16, IntAt(m, kDeviceWord8));
    // A count beyond the device record's sources is damage: only what the record holds is read.
    const int count = std::clamp(IntAt(m, kDeviceCount), 0, form.sources);
    SetIntAt(e, kProgramCount, count);
    for (int j = 0; j < count; ++j) {
        // Source j of the device begins 24 + sourceBytes x j into the record. For example,
        // new-form j = 3 begins at 24 + 732 x 3 = 2220.
        const uint8_t* s = m + kDeviceSources + form.sourceBytes * size_t(j);
        // Program source j begins 60 + 660 x j into the entry, so eight old-form sources end at 60
        // + 660 x 8 = 5340.
        uint8_t* p = e + kProgramSources + kProgramSourceBytes * size_t(j);
        // The device's one-byte enable becomes a whole program word.
        SetIntAt(p, kSrcEnable, s[kDevEnable]);
        CopyTextField(s + form.name, 32, p + kSrcName, 32);
        CopyTextField(s + kDevText129, 64, p + kSrcLongText, 64);
        SetIntAt(p, kSrcWord548, IntAt(s, form.word548));
        CopyTextField(s + kDevText1, 32, p + kSrcText552, 32);
        CopyTextField(s + kDevText65, 32, p + kSrcText584, 32);
        SetIntAt(p, kSrcMode, SourceModeToProgram(IntAt(s, form.mode)));
        SetIntAt(p, kSrcWord620, IntAt(s, form.word620));
        SetIntAt(p, kSrcWord624, IntAt(s, form.word624));
        SetIntAt(p, kSrcWord640, IntAt(s, form.word640));
    }
    // The block lies at 21,180 to 21,212 and ends exactly at kSourcesEntryReach.
    std::memcpy(e + kSourcesBuildBlock, buildBlock.data, kSourcesBuildBlockBytes);
    return true;
}

bool SourcesFromProgram(const SourceForm& form, ConstBytes entry, SourceWrite how, Bytes device)
{
    if (!entry.Holds(kSourcesEntryReach) || !device.Holds(form.channelBytes))
        return false;
    const uint8_t* e = entry.data;
    // Unlike the read, the count is not clamped. Any value outside 0 to min(sources, 32), which is
    // 4 for the new form and 8 for the old, makes the write fail before the device range is
    // touched.
    const int count = IntAt(e, kProgramCount);
    if (count < 0 || count > std::min(form.sources, kProgramSourceSlots))
        return false; // more sources than the device can keep: refused rather than cut
    uint8_t* m = device.data;
    if (how == SourceWrite::OneBuilt)
        std::memset(m, 0, form.channelBytes);
    for (const auto& w : kChannelWords)
        SetIntAt(m, w[1], IntAt(e, w[0]));
    if (how != SourceWrite::EveryChannel)
        SetIntAt(m, kDeviceWord8, IntAt(e, kProgramWord16));
    SetIntAt(m, kDeviceCount, count);
    for (int j = 0; j < count; ++j) {
        const uint8_t* p = e + kProgramSources + kProgramSourceBytes * size_t(j);
        uint8_t* s = m + kDeviceSources + form.sourceBytes * size_t(j);
        // Any nonzero program enable word is stored as the byte 1.
        s[kDevEnable] = IntAt(p, kSrcEnable) != 0 ? 1 : 0;
        CopyTextField(p + kSrcName, 32, s + form.name, 32);
        CopyTextField(p + kSrcLongText, 64, s + kDevText129, 64);
        CopyTextField(p + kSrcText552, 32, s + kDevText1, 32);
        CopyTextField(p + kSrcText584, 32, s + kDevText65, 32);
        SetIntAt(s, form.word548, IntAt(p, kSrcWord548));
        SetIntAt(s, form.mode, SourceModeToDevice(IntAt(p, kSrcMode)));
        // Only OneBuilt carries the program's word 640; both other modes write 1 in its place.
        SetIntAt(s, form.word640, how == SourceWrite::OneBuilt ? IntAt(p, kSrcWord640) : 1);
        // EveryChannel leaves words 620 and 624 as the device gave them.
        if (how != SourceWrite::EveryChannel) {
            SetIntAt(s, form.word620, IntAt(p, kSrcWord620));
            SetIntAt(s, form.word624, IntAt(p, kSrcWord624));
        }
    }
    return true;
}

// Ids 61 and 62 ----------------------------------------------------------------------------------------

namespace {

constexpr int kDays = 7;
constexpr int kPeriods = 6;
constexpr size_t kPeriodBytes = 28;
// 7 days x 6 periods x 28 bytes = 1,176 bytes on both sides.
constexpr size_t kWeekBytes = kDays * kPeriods * kPeriodBytes;
constexpr size_t kMaskBytes = 32;
constexpr size_t kGridRows = 32;

using K = FieldKind;

// Sizes differ between the two sides for Mask, 32 program bytes against one 4-byte device word,
// and for Grid, 1,024 program bytes against 128 device bytes.
constexpr size_t FieldBytes(FieldKind kind, bool program)
{
    switch (kind) {
    case K::Byte:
        return 1;
    case K::Int:
        return 4;
    case K::Mask:
        return program ? kMaskBytes : 4;
    case K::Week:
        return kWeekBytes;
    case K::Grid:
        return program ? kGridRows * kMaskBytes : kGridRows * 4;
    }
    return 0;
}

// Every field of a table lies within its program entry and its device record.
template <size_t N>
constexpr bool FieldsFit(const ScheduleField (&fields)[N], size_t entryBytes, size_t deviceBytes)
{
    for (size_t i = 0; i < N; ++i)
        if (fields[i].program + FieldBytes(fields[i].kind, true) > entryBytes ||
            fields[i].device + FieldBytes(fields[i].kind, false) > deviceBytes)
            return false;
    return true;
}

constexpr ScheduleField kChannelFields[] = {
    {K::Byte, 5, 0},       {K::Byte, 4, 4},       {K::Week, 8, 296},   {K::Byte, 1184, 1477},
    {K::Byte, 1185, 1478}, {K::Byte, 1186, 1475}, {K::Mask, 1187, 24}, {K::Int, 1220, 36},
    {K::Byte, 1224, 1472}, {K::Mask, 1225, 8},    {K::Int, 1260, 12},  {K::Byte, 1264, 1474},
    {K::Mask, 1265, 20},   {K::Byte, 1297, 1473}, {K::Mask, 1298, 16}, {K::Int, 1332, 32},
};

// Section 1 of id 62 (selector 2, command 25): laid out like the channel schedule.
constexpr ScheduleField kLikeChannelFields[] = {
    {K::Byte, 4, 0},       {K::Week, 1616, 296},  {K::Byte, 2792, 1477}, {K::Byte, 2793, 1478},
    {K::Byte, 2794, 1475}, {K::Mask, 2795, 24},   {K::Int, 2828, 36},    {K::Byte, 2832, 1472},
    {K::Mask, 2833, 8},    {K::Byte, 2872, 1474}, {K::Mask, 2873, 20},   {K::Byte, 2905, 1473},
    {K::Mask, 2906, 16},   {K::Int, 2940, 32},
};

// Section 2 (selector 1, command 26).
constexpr ScheduleField kShortFields[] = {
    {K::Byte, 4, 0},       {K::Week, 1616, 292},  {K::Byte, 2792, 1473}, {K::Byte, 2793, 1474},
    {K::Byte, 2794, 1471}, {K::Mask, 2795, 20},   {K::Int, 2828, 32},    {K::Byte, 2832, 1468},
    {K::Mask, 2833, 4},    {K::Byte, 2872, 1470}, {K::Mask, 2873, 16},   {K::Byte, 2905, 1469},
    {K::Mask, 2906, 12},   {K::Int, 2940, 28},
};

// Section 0 (selector 0, command 24), with the grid and the word after its mask.
constexpr ScheduleField kGridFields[] = {
    {K::Byte, 4, 0},       {K::Grid, 16, 8},      {K::Week, 1616, 424}, {K::Byte, 2792, 1605},
    {K::Byte, 2793, 1606}, {K::Byte, 2794, 1603}, {K::Mask, 2795, 152}, {K::Int, 2828, 164},
    {K::Byte, 2832, 1600}, {K::Mask, 2833, 136},  {K::Int, 2868, 140},  {K::Byte, 2872, 1602},
    {K::Mask, 2873, 148},  {K::Byte, 2905, 1601}, {K::Mask, 2906, 144}, {K::Int, 2940, 160},
};

static_assert(FieldsFit(kChannelFields, 1340, 1560), "channel schedule fields fit");
static_assert(FieldsFit(kLikeChannelFields, 2952, 1560), "event schedule fields fit (command 25)");
static_assert(FieldsFit(kShortFields, 2952, 1556), "event schedule fields fit (command 26)");
static_assert(FieldsFit(kGridFields, 2952, 1688), "event schedule fields fit (command 24)");

template <size_t N> constexpr size_t Count(const ScheduleField (&)[N])
{
    return N;
}

// Indexed by selector, so the family word differs from the selector for selectors 1 and 2. With 32
// entries of 2,952 bytes (94,464 bytes) per section, the sections run 16 to 94,480 (command 24),
// 94,480 to 188,944 (command 25) and 188,944 to 283,408 (command 26). The last end equals
// kEventSchedulesBytes.
const ScheduleLayout kEventSections[] = {
    {24, 1688, 16, 2952, 0, kGridFields, Count(kGridFields)},
    {26, 1556, 188944, 2952, 2, kShortFields, Count(kShortFields)},
    {25, 1560, 94480, 2952, 1, kLikeChannelFields, Count(kLikeChannelFields)},
};

} // namespace

// The header is 8 bytes, and 8 + 32 x 1,340 = 42,888, which equals kChannelScheduleBytes.
const ScheduleLayout kChannelSchedule = {27, 1560, 8, 1340, -1, kChannelFields, Count(kChannelFields)};

const ScheduleLayout* EventScheduleLayout(int selector)
{
    // Any selector outside 0 to 2 gives null.
    if (selector < 0 || selector > 2)
        return nullptr;
    return &kEventSections[selector];
}

bool ScheduleToProgram(const ScheduleLayout& layout, ConstBytes device, int channel, Bytes entry)
{
    if (!device.Holds(layout.deviceBytes) || !entry.Holds(layout.entryBytes))
        return false;
    const uint8_t* m = device.data;
    uint8_t* e = entry.data;
    // The whole entry is cleared, so bytes that no field names read as zero, including bytes 1 to
    // 3 of each week period.
    std::memset(e, 0, layout.entryBytes);
    SetIntAt(e, 0, channel);
    for (size_t i = 0; i < layout.fieldCount; ++i) {
        const ScheduleField& f = layout.fields[i];
        switch (f.kind) {
        case K::Byte:
            e[f.program] = m[f.device];
            break;
        case K::Int:
            SetIntAt(e, f.program, IntAt(m, f.device));
            break;
        case K::Mask: {
            // Bit b becomes byte b, as 0 or 1. For example, the word 5 gives the bytes 1, 0, 1,
            // then 29 zeros.
            const uint32_t bits = uint32_t(IntAt(m, f.device));
            for (size_t b = 0; b < kMaskBytes; ++b)
                e[f.program + b] = (bits >> b) & 1;
            break;
        }
        case K::Week:
            for (size_t p = 0; p < kDays * kPeriods; ++p) {
                const uint8_t* from = m + f.device + kPeriodBytes * p;
                uint8_t* to = e + f.program + kPeriodBytes * p;
                // The period's on-word becomes a 0 or 1 byte, and the remaining 24 bytes are
                // copied raw.
                to[0] = IntAt(from, 0) != 0 ? 1 : 0;
                std::memcpy(to + 4, from + 4, kPeriodBytes - 4);
            }
            break;
        case K::Grid:
            for (size_t row = 0; row < kGridRows; ++row) {
                // Grid row r is the device word at f.device + 4 x r, and its bit c becomes program
                // byte r x 32 + c.
                const uint32_t bits = uint32_t(IntAt(m, f.device + 4 * row));
                for (size_t col = 0; col < kMaskBytes; ++col)
                    e[f.program + row * kMaskBytes + col] = (bits >> col) & 1;
            }
            break;
        }
    }
    return true;
}

bool ScheduleFromProgram(const ScheduleLayout& layout, ConstBytes entry, Bytes device)
{
    // Nothing is cleared here: the device range is expected to hold the record just read, and only
    // the named fields change.
    if (!device.Holds(layout.deviceBytes) || !entry.Holds(layout.entryBytes))
        return false;
    const uint8_t* e = entry.data;
    uint8_t* m = device.data;
    for (size_t i = 0; i < layout.fieldCount; ++i) {
        const ScheduleField& f = layout.fields[i];
        switch (f.kind) {
        case K::Byte:
            m[f.device] = e[f.program];
            break;
        case K::Int:
            SetIntAt(m, f.device, IntAt(e, f.program));
            break;
        case K::Mask: {
            uint32_t bits = 0;
            for (size_t b = 0; b < kMaskBytes; ++b)
                bits |= uint32_t(e[f.program + b] == 1) << b;
            SetIntAt(m, f.device, int32_t(bits));
            break;
        }
        case K::Week:
            for (size_t p = 0; p < kDays * kPeriods; ++p) {
                const uint8_t* from = e + f.program + kPeriodBytes * p;
                uint8_t* to = m + f.device + kPeriodBytes * p;
                // Any nonzero on-byte is stored as the word 1.
                SetIntAt(to, 0, from[0] != 0 ? 1 : 0);
                std::memcpy(to + 4, from + 4, kPeriodBytes - 4);
            }
            break;
        case K::Grid:
            // Exactly as given: a zero byte clears its bit.
            for (size_t row = 0; row < kGridRows; ++row) {
                uint32_t bits = 0;
                for (size_t col = 0; col < kMaskBytes; ++col)
                    bits |= uint32_t(e[f.program + row * kMaskBytes + col] != 0) << col;
                SetIntAt(m, f.device + 4 * row, int32_t(bits));
            }
            break;
        }
    }
    return true;
}

} // namespace quensdk
