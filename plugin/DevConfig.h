#pragma once
// Configuration records by the program's command id: Quenda_GetDevConfig and Quenda_SetDevConfig land
// here. A table gives, per id, the device module's command, channel, size and wait of each direction,
// or the conversion that runs instead (ConfigRecords.h, ChannelRecords.h); an id without an entry for a
// direction is refused. The pass-through flag hands the program's command and buffer to the device
// module unchanged.
//
// Threads: the program's configuration threads, several at once. A call uses only its own buffers and
// the context's per-login firmware gates (PluginContext::ChannelLinkGates), which lock themselves. Every
// record is read into a buffer of the call's own first: the program's buffer is written only once the
// device answered and its answer converted.
//
// Buffers: the interface carries no buffer size, so the program's buffer must hold the whole record of
// the command id (the sizes are those of QuenSDK.h and of the command table); a null buffer is refused.

namespace quensdk {

class PluginContext;

struct ConfigRead {
    int loginHandle = 0;
    int command = 0;
    int channel = -1; // -1 = the whole device
    int value = 0;    // command-specific
    void* buffer = nullptr;
    int timeoutMs = 2000; // 0 or less from the program means 2000
    int selector = 0;
    bool passThrough = false;
};

struct ConfigWrite {
    int loginHandle = 0;
    int command = 0;
    int channel = -1;
    // Read, and for two ids written back: id 42 sets its first word to 32, id 61 its channel word to -1
    // when every channel is written.
    void* buffer = nullptr;
    int selector = 0;
    bool passThrough = false;
};

bool ReadDevConfig(PluginContext& context, const ConfigRead& request);
bool WriteDevConfig(PluginContext& context, const ConfigWrite& request);

} // namespace quensdk
