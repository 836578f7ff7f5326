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

// The bytes, cut or zero-padded to a record of size bytes.
std::vector<uint8_t> Padded(const uint8_t* data, size_t size, size_t bytes)
{
    std::vector<uint8_t> r(bytes);
    std::memcpy(r.data(), data, std::min(size, bytes));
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
    std::vector<uint8_t> program(kSourcesEntryReach), device(kAccountListsBytes);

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
    std::vector<uint8_t> names(kNamesBytes);
    std::string error;
    ChannelTitleFromProgram(answer, channel, View(device), View(names), &error);

    // In place.
    std::vector<uint8_t> copy(answer.data, answer.data + answer.size);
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
    const std::vector<uint8_t> padded = Padded(data, size, kAccountListsBytes);
    Convert(View(padded), data, size);
    return 0;
}
