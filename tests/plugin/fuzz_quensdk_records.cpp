// The device module's records as the plug-in reads them, made of arbitrary bytes: LAN-search answers,
// pages of record files, the device information of a login, alarm records and the texts in them.

#include "ModuleRecords.h"
#include "PluginContext.h"
#include "RecordQuery.h"
#include "TextConvert.h"

#include <cstring>
#include <string>
#include <vector>

using namespace quensdk;

namespace {

int OnEvent(int, int, unsigned char* states, int length, void*)
{
    int sum = 0;
    for (int i = 0; i < length; ++i)
        sum += states[i];
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // LAN search: the bytes as answers, into the program's 100 entries.
    std::vector<SEARCH_DEVICE_INFO> found(kSearchCapacity);
    FillSearchResults(data, int(size > 1u << 20 ? 1u << 20 : size), 1, found.data(), kSearchCapacity);

    // Record pages: the bytes as the files of each page the query asks for.
    VG_Record_Query_Info query{};
    query.tBegin = 1700000000;
    query.tEnd = 1700086400;
    query.nMaxEntries = 200;
    size_t offset = 0;
    std::vector<VG_Record_File_Info> entries;
    RunRecordQuery(
        query,
        [&](int, const LW_RECORD_COND&, LW_RECORD_FILE* files, int* count) {
            const size_t n = std::min<size_t>((size - offset) / sizeof(LW_RECORD_FILE), kRecordPageFiles);
            if (n > 0)
                std::memcpy(files, data + offset, n * sizeof(LW_RECORD_FILE));
            offset += n * sizeof(LW_RECORD_FILE);
            *count = int(n) + (size > 0 ? data[0] % 3 : 0) * kRecordPageFiles; // counts that lie
            return n > 0 ? 1 : 0;
        },
        &entries);

    // Login: the bytes as the device information.
    LW_DEVICE_INFO device;
    std::memset(&device, 0, sizeof device);
    if (size > 0)
        std::memcpy(&device, data, std::min(size, sizeof device));
    LOGIN_DEVICE_INFO info{};
    if (CheckLoginCounts(device) == LoginCounts::Usable)
        FillLoginInfo(device, size > 0 ? data[0] : 0, &info);

    // Alarms: the bytes as alarm records of the module.
    PluginContext* ctx = PluginContext::Get();
    ctx->SetMessageCallback(QUEN_MSG_EVENT, reinterpret_cast<void*>(&OnEvent), nullptr);
    for (size_t at = 0; at + sizeof(LW_ALARM_INFO) <= size && at < 64 * sizeof(LW_ALARM_INFO);
         at += sizeof(LW_ALARM_INFO)) {
        LW_ALARM_INFO alarm;
        std::memcpy(&alarm, data + at, sizeof alarm);
        PluginContext::AlarmBridge(1, &alarm, int(sizeof alarm), ctx);
    }
    ctx->Logout(1);

    // Texts: the bytes as CP936 and as UTF-8.
    char out[256];
    AnsiToUtf8(reinterpret_cast<const char*>(data), size, out, sizeof out);
    const std::string text(reinterpret_cast<const char*>(data), size);
    Utf8ToAnsi(text.c_str(), out, sizeof out);
    std::string error;
    Utf8ToAnsiStrict(text.c_str(), out, sizeof out, &error);
    DottedToAddress(text.c_str());
    return 0;
}
