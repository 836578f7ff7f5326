#pragma once
// Conversions between the program's records (QuenSDK.h) and the device network module's (Linkwright.h),
// and the command maps between them. Plain functions without state; any thread.

#include "Linkwright.h"
#include "QuenSDK.h"

#include <cstdint>

namespace quensdk {

// Login ------------------------------------------------------------------------------------------------

// The most channels a login may report: the program's record entries number a channel in one byte.
constexpr int kMaxLoginChannels = 256;

// What a login makes of the counts in the device's answer.
enum class LoginCounts {
    Usable,
    NoChannels, // neither analog nor digital channels: refused, the program has nothing to show
    Nonsense,   // a negative count, or more channels (analog and digital together) than
                // kMaxLoginChannels: a damaged or hostile answer, refused with QUEN_ERR_BAD_DEVICE_INFO
};
// Checks the channel, talk and alarm counts (each 0..kMaxLoginChannels; 255 marks "not reported"
// where the device may say so). *reason, when given, gets a text for the log line of a refusal.
LoginCounts CheckLoginCounts(const LW_DEVICE_INFO& device, const char** reason = nullptr);

// Fills what the device reported into the program's login record (outValue: the module's login
// out-value; 1 asks for an extra login step). The counts have passed CheckLoginCounts.
void FillLoginInfo(const LW_DEVICE_INFO& device, int outValue, LOGIN_DEVICE_INFO* info);

// Live -------------------------------------------------------------------------------------------------

// Stream kind of the device (0 main, 1 sub) for the program's stream type.
int StreamKindOf(int streamType);

// One PTZ command as the device module takes it.
struct PtzCall {
    int command = 0;
    int x = 0, y = 0, z = 0;
    int flag = 0;
};
// Maps the program's PTZ command code; false for a code the device has no command for.
bool MapPtz(int code, const PtzCommandParam& param, PtzCall* call);
// The program's PTZ code that reads a channel's presets instead of sending a command.
constexpr int kPtzReadPresets = 10;
// Fills the program's preset list from the device module's preset numbers (count of them, each
// 1-255; others are skipped), in their order, for the channel.
void FillPresetList(int channel, const unsigned char* numbers, int count, QUEN_PTZ_PRESET_LIST* list);

// Records ----------------------------------------------------------------------------------------------

// A search condition of the device module: channel, record type, extra word and the span in local
// calendar fields.
LW_RECORD_COND MakeCondition(int channel, int recordType, int extraWord, uint32_t start, uint32_t end);

// The device module's file record for playing or downloading one answer entry.
LW_RECORD_FILE ModuleFileFromEntry(const VG_Record_File_Info& entry);

// Turns one answered file into an answer entry of the query. Returns false for a file the query does
// not keep. *end gets the file's end time (0 when its calendar fields are not a time).
bool EntryFromModuleFile(const LW_RECORD_FILE& file, const VG_Record_Query_Info& query,
                         VG_Record_File_Info* out, uint32_t* end);

// LAN search -------------------------------------------------------------------------------------------

constexpr int kSearchCapacity = 100; // entries of the program's search array
constexpr int kSearchAnswerBytes = int(sizeof(LW_SEARCH_ANSWER));

// Fills the program's search entries from the module's answers (bytes of them; only whole answers
// count, and at most capacity). Returns the number filled.
int FillSearchResults(const unsigned char* answers, int bytes, int familyKey, SEARCH_DEVICE_INFO* out,
                      int capacity);

} // namespace quensdk
