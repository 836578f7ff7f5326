// The configuration records of the device module as the plug-in converts them, made of arbitrary bytes:
// each conversion gets the bytes as they came (any length, so the length checks are driven) and padded
// to the record's size (so every field takes arbitrary values, counts and texts included), in both
// directions.

#include "ChannelRecords.h"
#include "ConfigRecords.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace quensdk;

namespace {

// The buffers of one conversion pass, as large as the largest records. Made once: a fresh half
// megabyte for every buffer of every input kept the target in page faults (a few inputs a second);
// each pass clears them, so no input sees what an earlier one left.
struct Buffers {
    std::vector<uint8_t> program = std::vector<uint8_t>(kSourcesEntryReach);
    std::vector<uint8_t> device = std::vector<uint8_t>(kAccountListsBytes);
    std::vector<uint8_t> names = std::vector<uint8_t>(kNamesBytes);
    std::vector<uint8_t> copy = std::vector<uint8_t>(kAccountListsBytes);
    std::vector<uint8_t> padded = std::vector<uint8_t>(kAccountListsBytes);
};

Buffers& Scratch()
{
    static Buffers buffers;
    return buffers;
}

void Clear(std::vector<uint8_t>& v)
{
    std::fill(v.begin(), v.end(), uint8_t(0));
}

// The bytes, cut or zero-padded to the largest record.
const std::vector<uint8_t>& Padded(const uint8_t* data, size_t size)
{
    std::vector<uint8_t>& r = Scratch().padded;
    const size_t n = std::min(size, r.size());
    std::memcpy(r.data(), data, n);
    std::fill(r.begin() + std::ptrdiff_t(n), r.end(), uint8_t(0));
    return r;
}

ConstBytes View(const std::vector<uint8_t>& v)
{
    return ConstBytes{v.data(), v.size()};
}

Bytes View(std::vector<uint8_t>& v)
{
    return Bytes{v.data(), v.size()};
}

void Convert(ConstBytes answer, const uint8_t* data, size_t size)
{
    const int channel = size > 0 ? int(int8_t(data[0])) : -1;
    const int selector = size > 1 ? data[1] % 3 : 0;
    Buffers& b = Scratch();
    std::vector<uint8_t>& program = b.program;
    std::vector<uint8_t>& device = b.device;
    Clear(program);
    Clear(device);

    ChannelNamesToProgram(answer, View(program));
    DeviceInfoToProgram(answer, View(program));
    NetworkToProgram(answer, answer, View(program));
    ChannelTitlesToProgram(answer, answer, channel, View(program));
    CapabilitySummary(answer, answer, View(program));
    DatedRecordBytes(answer);
    for (const SourceForm* form : {&kNewSourceForm, &kOldSourceForm}) {
        SourcesToProgram(*form, answer, From(answer, kBuildBlockInInfo), View(program));
        SourcesFromProgram(*form, answer, SourceWrite(selector), View(device));
    }
    for (const ScheduleLayout* layout :
         {&kChannelSchedule, EventScheduleLayout(0), EventScheduleLayout(1), EventScheduleLayout(2)}) {
        ScheduleToProgram(*layout, answer, channel, View(program));
        ScheduleFromProgram(*layout, answer, View(device));
    }
    // Program records going to the device.
    NetworkFromProgram(answer, selector, View(device));
    SecondNetworkFromProgram(answer, View(device));
    std::vector<uint8_t>& names = b.names;
    Clear(names);
    std::string error;
    ChannelTitleFromProgram(answer, channel, View(device), View(names), &error);
    ChannelNamesFromProgram(answer, View(names), &error);

    // In place, on a copy of exactly the answer's size (the conversions check the size they get).
    std::vector<uint8_t>& copy = b.copy;
    copy.assign(answer.data, answer.data + answer.size);
    ClientTableToUtf8(View(copy));
    AccountListsToUtf8(View(copy));
    for (int id = 131; id <= 136; ++id)
        AccountRecordToAnsi(id, View(copy));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kAccountListsBytes)
        return 0;
    Convert(ConstBytes{data, size}, data, size);
    // Padded to the largest record, every conversion reads its fields from the bytes.
    const std::vector<uint8_t>& padded = Padded(data, size);
    Convert(View(padded), data, size);
    return 0;
}
