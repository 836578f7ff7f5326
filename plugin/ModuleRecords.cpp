/*
 * Converts records between the device module's LW_ structures and the program's QUEN_, VG_, LOGIN_
 * and SEARCH_ records. It covers login channel counts, PTZ commands, preset lists, record-search
 * conditions and file entries, and LAN-search answers. Times cross in both directions through
 * TimeToFields and FieldsToTime. CheckLoginCounts judges the counts a login reports, and
 * FillLoginInfo copies them into the program's login record. The functions share no state, and
 * each writes only through the pointers it is given.
 */
#include "ModuleRecords.h"

#include "TextConvert.h"
#include "TimeConvert.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace quensdk {

namespace {

// FillLoginInfo leaves a field untouched when its count equals this value, and CheckLoginCounts
// skips its sum test when the analog count equals it.
constexpr int kUnreported = 255; // a count the device does not report

int DeviceKindOf(int deviceType)
{
    // Any type without its own case, DVR included, comes back as the DVR kind.
    switch (deviceType) {
    case LW_DEVTYPE_NVR:
        return QUEN_DEVKIND_NVR;
    case LW_DEVTYPE_IPC:
        return QUEN_DEVKIND_IPC;
    case LW_DEVTYPE_HVR:
        return QUEN_DEVKIND_HVR;
    default: // DVR and every type the program has no kind for
        return QUEN_DEVKIND_DVR;
    }
}

// The same for LAN-search answers, which know two more types; 0 for a type without a kind.
int SearchKindOf(int deviceType)
{
    static const int kinds[] = {QUEN_DEVKIND_DVR, QUEN_DEVKIND_NVR, QUEN_DEVKIND_IPC,
                                QUEN_DEVKIND_HVR, QUEN_DEVKIND_IVR, QUEN_DEVKIND_MVR};
    // The answer's type is used as an index: for example, type 4 gives IVR, while type 6 or a
    // negative type gives 0. FillSearchResults then keeps whatever devcType already held.
    return deviceType >= 0 && deviceType < 6 ? kinds[deviceType] : 0;
}

void ToFields(uint32_t t, LW_TIME* out)
{
    int f[6];
    // TimeToFields fills f in the order year, month, day, hour, minute, second, and that order is
    // reused for both LW_TIME and LW_FILE_TIME.
    TimeToFields(f, t);
    *out = LW_TIME{f[0], f[1], f[2], f[3], f[4], f[5]};
}

void ToFileFields(uint32_t t, LW_FILE_TIME* out)
{
    int f[6];
    // The file time carries a fourth field between day and hour, which is always set to 0 here.
    TimeToFields(f, t);
    *out = LW_FILE_TIME{f[0], f[1], f[2], 0, f[3], f[4], f[5]};
}

// Seconds since 1970 of a file time, 0 when its fields are not a time.
uint32_t FileTime(const LW_FILE_TIME& t)
{
    const int f[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    const int64_t v = FieldsToTime(f);
    // A time that FieldsToTime rejects becomes 0, so callers read 0 as "no time".
    return v == kInvalidTime ? 0 : static_cast<uint32_t>(v);
}

} // namespace

LoginCounts CheckLoginCounts(const LW_DEVICE_INFO& device, const char** reason)
{
    // The reason pointer is optional; when it is null, the writes below land in this local
    // instead.
    const char* scratch = nullptr;
    if (!reason)
        reason = &scratch;
    const struct {
        int32_t value;
        const char* name;
    } counts[] = {{device.analogChannels, "analog channels"}, {device.digitalChannels, "digital channels"},
                  {device.videoChannels, "video channels"},   {device.talkChannels, "talk channels"},
                  {device.alarmInputs, "alarm inputs"},       {device.alarmOutputs, "alarm outputs"}};
    for (const auto& c : counts) {
        // The six counts are checked in the listed order, and the first one outside
        // 0..kMaxLoginChannels is named in the reason.
        if (c.value < 0 || c.value > kMaxLoginChannels) {
            *reason = c.name;
            return LoginCounts::Nonsense;
        }
    }
    // Each count is at most kMaxLoginChannels here, so the sum cannot overflow.
    if (device.analogChannels != kUnreported &&
        device.analogChannels + device.digitalChannels > kMaxLoginChannels) {
        *reason = "analog and digital channels together";
        return LoginCounts::Nonsense;
    }
    // This test is reached only after every range test has passed, so an out-of-range device is
    // reported as Nonsense, never as NoChannels.
    if (device.analogChannels == 0 && device.digitalChannels == 0) {
        *reason = "no channels";
        return LoginCounts::NoChannels;
    }
    *reason = nullptr;
    return LoginCounts::Usable;
}

void FillLoginInfo(const LW_DEVICE_INFO& device, int outValue, LOGIN_DEVICE_INFO* info)
{
    // Only the value 1 sets byExtraLogin; any other value leaves whatever the caller put there.
    if (outValue == 1)
        info->byExtraLogin = 1;
    if (device.analogChannels != kUnreported) {
        // The total is analog plus digital: for example, 4 analog and 8 digital give 12.
        info->nTotalChannels = device.analogChannels + device.digitalChannels;
        info->nDigitalChannels = device.digitalChannels;
    }
    if (device.alarmInputs != kUnreported)
        info->nAlarmInputs = device.alarmInputs;
    if (device.alarmOutputs != kUnreported)
        info->nAlarmOutputs = device.alarmOutputs;
    info->nVideoChannels = device.videoChannels;
    info->nTalkChannels = device.talkChannels;
    info->nIpChannelValue = device.ipChannelValue;
    info->nDeviceKind = DeviceKindOf(device.deviceType);
    // For an NVR, the video channel count is replaced by the digital count.
    if (info->nDeviceKind == QUEN_DEVKIND_NVR)
        info->nVideoChannels = device.digitalChannels;
    // strnlen keeps the search inside the model field even when the model text has no terminator.
    const size_t modelLen = strnlen(device.model, sizeof device.model);
    static const char kMarker[] = "MQ";
    // "MQ" anywhere in the model overrides the kind chosen above, even NVR, but it leaves the
    // video count already set.
    if (std::search(device.model, device.model + modelLen, kMarker, kMarker + 2) != device.model + modelLen)
        info->nDeviceKind = QUEN_DEVKIND_MQ;
    info->nDeviceValue = device.deviceValue;
}

int StreamKindOf(int streamType)
{
    // Stream types 2, 3 and 4 map to 1, and every other type maps to 0.
    return streamType >= 2 && streamType <= 4 ? 1 : 0;
}

bool MapPtz(int code, const PtzCommandParam& p, PtzCall* call)
{
    // The speed is p1 halved plus one: for example, p1 = 7 gives 4 and p1 = 0 gives 1. Order names
    // which values fill x, y and z.
    const int speed = p.p1 / 2 + 1;
    enum Order { SpeedP0P2, SpeedSpeedP2, P1P0P2, P0P1P2 };
    struct Row {
        int code;
        int command;
        Order order;
    };
    // clang-format off
    static const Row kMap[] = {
        {0, 0, SpeedP0P2}, {1, 1, SpeedP0P2}, {2, 2, SpeedP0P2}, {3, 3, SpeedP0P2},         // pan and tilt
        {32, 4, SpeedSpeedP2}, {33, 6, SpeedSpeedP2}, {34, 5, SpeedSpeedP2}, {35, 7, SpeedSpeedP2}, // diagonals
        {4, 9, P1P0P2}, {5, 8, P1P0P2},                                                     // zoom
        {6, 11, P1P0P2}, {7, 10, P1P0P2},                                                   // focus
        {8, 12, P1P0P2}, {9, 13, P1P0P2},                                                   // iris
        {11, 19, P1P0P2},                                                                   // preset call
        {12, 17, P1P0P2}, {13, 18, P1P0P2},
        {14, 28, P0P1P2},                                                                   // tour (29: stop)
        {37, 26, P0P1P2}, {38, 27, P0P1P2}, {39, 30, P0P1P2},
        {40, 20, P1P0P2}, {41, 21, P1P0P2},                                                 // auto pan
        {42, 22, P1P0P2}, {43, 23, P1P0P2}, {44, 24, P1P0P2},                               // scan
        {45, 25, P1P0P2}, {67, 35, P1P0P2},
        {68, 32, P1P0P2},                                                                   // auto focus
        {46, LW_PTZ_PATTERN_RECORD, P0P1P2}, {47, LW_PTZ_PATTERN_RECORD_END, P0P1P2},       // pattern number
        {48, LW_PTZ_PATTERN_RUN, P0P1P2}, {49, LW_PTZ_PATTERN_STOP, P0P1P2},
        {53, LW_PTZ_AUX_ON, P0P1P2}, {54, LW_PTZ_AUX_OFF, P0P1P2},                         // aux number
    };
    // clang-format on
    const Row* row =
        std::find_if(std::begin(kMap), std::end(kMap), [&](const Row& r) { return r.code == code; });
    // An unknown code returns false and leaves call unwritten.
    if (row == std::end(kMap))
        return false;
    call->command = row->command;
    // Code 14 with a nonzero flag becomes command 29 instead of 28.
    if (code == 14 && p.byFlag != 0)
        call->command = 29;
    switch (row->order) {
    case SpeedP0P2:
        std::tie(call->x, call->y, call->z) = std::make_tuple(speed, p.p0, p.p2);
        break;
    case SpeedSpeedP2:
        std::tie(call->x, call->y, call->z) = std::make_tuple(speed, speed, p.p2);
        break;
    case P1P0P2:
        std::tie(call->x, call->y, call->z) = std::make_tuple(p.p1, p.p0, p.p2);
        break;
    case P0P1P2:
        std::tie(call->x, call->y, call->z) = std::make_tuple(p.p0, p.p1, p.p2);
        break;
    }
    // The flag is copied for every mapped code, whatever its order.
    call->flag = p.byFlag;
    return true;
}

void FillPresetList(int channel, const unsigned char* numbers, int count, QUEN_PTZ_PRESET_LIST* list)
{
    // Zero numbers are skipped and the kept ones packed from the front: for example, {0,3,0,7}
    // gives two presets, 3 and 7. The loop also stops once presets is full.
    std::memset(list, 0, sizeof *list);
    const int max = int(sizeof list->presets / sizeof list->presets[0]);
    for (int i = 0; i < count && list->nCount < max; ++i) {
        if (numbers[i] == 0)
            continue;
        QUEN_PTZ_PRESET& p = list->presets[list->nCount++];
        p.byChannel = uint8_t(channel);
        p.byPresetNo = numbers[i];
    }
}

LW_RECORD_COND MakeCondition(int channel, int recordType, int extraWord, uint32_t start, uint32_t end)
{
    LW_RECORD_COND c;
    // Zeroing first leaves every field not set below at 0.
    std::memset(&c, 0, sizeof c);
    c.channel = channel;
    c.recordType = recordType;
    c.extraWord = extraWord;
    ToFields(start, &c.start);
    ToFields(end, &c.end);
    return c;
}

LW_RECORD_FILE ModuleFileFromEntry(const VG_Record_File_Info& entry)
{
    LW_RECORD_FILE f;
    std::memset(&f, 0, sizeof f);
    f.channel = entry.byChannel;
    f.fileSize = entry.nFileSize;
    // The full width of fileName is copied, so no terminator is added here.
    std::memcpy(f.fileName, entry.szFileName, sizeof f.fileName);
    ToFileFields(entry.tStart, &f.start);
    ToFileFields(entry.tEnd, &f.end);
    return f;
}

bool EntryFromModuleFile(const LW_RECORD_FILE& file, const VG_Record_Query_Info& query,
                         VG_Record_File_Info* out, uint32_t* end)
{
    const uint32_t s = FileTime(file.start);
    const uint32_t e = FileTime(file.end);
    *end = s != 0 ? e : 0;
    if (s == 0 || e == 0)
        return false;
    const auto timeOfDay = [](const LW_FILE_TIME& t) { return std::make_tuple(t.hour, t.minute, t.second); };
    const auto date = [](const LW_FILE_TIME& t) { return std::make_tuple(t.year, t.month, t.day); };
    uint32_t keptEnd;
    // When the end is not earlier in the day than the start, the file is a same-day span, and it
    // is dropped if it ends at or before the search begin.
    if (!(timeOfDay(file.end) < timeOfDay(file.start))) {
        if (e <= query.tBegin)
            return false;
        keptEnd = e;
    } else if (date(file.end) > date(file.start)) {
        // The file runs past midnight: the answer keeps it within the searched span.
        keptEnd = std::min(e, query.tEnd);
    } else {
        // An end earlier in the day than the start, without a later date, is not a time span and
        // is refused.
        return false;
    }
    std::memset(out, 0, sizeof *out);
    out->nDeviceId = query.nDeviceId;
    out->byLocal = 0;
    out->byPicture = QuenIsPictureRecordType(query.nRecordType) ? 1 : 0;
    // Only the low byte of the record type and of the channel is kept.
    out->byRecordType = static_cast<uint8_t>(query.nRecordType & 0xFF);
    out->byChannel = static_cast<uint8_t>(file.channel & 0xFF);
    out->tStart = s;
    out->tEnd = keptEnd;
    // Only the text of the name is copied; the memset above leaves the remaining bytes at 0.
    std::memcpy(out->szFileName, file.fileName, strnlen(file.fileName, sizeof file.fileName));
    out->nFileSize = file.fileSize;
    return true;
}

int FillSearchResults(const unsigned char* answers, int bytes, int familyKey, SEARCH_DEVICE_INFO* out,
                      int capacity)
{
    if (!answers || !out || bytes <= 0 || capacity <= 0)
        return 0;
    // Answers sit kSearchAnswerBytes apart, and a partial answer at the tail is ignored. For
    // example, 250 bytes with a 100-byte step and a capacity of 5 gives 2 entries.
    const int count = std::min(bytes / kSearchAnswerBytes, capacity);
    for (int i = 0; i < count; ++i) {
        LW_SEARCH_ANSWER a;
        // Copying into a local avoids reading the byte buffer through a misaligned struct pointer.
        std::memcpy(&a, answers + size_t(i) * kSearchAnswerBytes, sizeof a);
        SEARCH_DEVICE_INFO& d = out[i];
        if (const int kind = SearchKindOf(a.deviceType))
            d.devcType = kind;
        d.devcFac = familyKey;
        uint8_t ip[4];
        std::memcpy(ip, &a.net.ipv4, 4);
        std::memset(d.szDevName, 0, 32);
        // The device name is filled with the same dotted address text as the IP, capped at 32
        // bytes.
        AddressToDotted(ip, d.szDevName, 32);
        std::memset(d.szDevIP, 0, sizeof d.szDevIP);
        AddressToDotted(ip, d.szDevIP, sizeof d.szDevIP);
        std::memcpy(d.szMac, a.net.mac, sizeof a.net.mac);
        // The MAC bytes are copied raw and then terminated just past their length.
        d.szMac[sizeof a.net.mac] = 0;
        d.nPort = a.net.port;
        // Every entry gets the user name "admin" and an empty password.
        CopyText(d.szUserName, sizeof d.szUserName, "admin", 6);
        std::memset(d.szPassWord, 0, sizeof d.szPassWord);
        static_assert(sizeof(VG_CONFIG_NET_COMMON) == sizeof(LW_NET_BLOCK), "network blocks match");
        // The network block is copied whole, and the static_assert above stops the build if the
        // two sizes ever differ.
        std::memcpy(&d.netCommon, &a.net, sizeof d.netCommon);
    }
    return count;
}

} // namespace quensdk
