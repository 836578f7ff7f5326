#pragma once
// Configuration records by the program's command id: Quenda_GetDevConfig and Quenda_SetDevConfig land
// here. For now every id is refused (false, the buffer untouched); the command table, the pass-through
// path and the record conversions slot in behind these two functions. They run on the program's
// configuration threads, several at once; a read or write uses only its own buffers, except the
// context's channel-link firmware gate (PluginContext::ChannelLinkGate).

namespace quensdk {

class PluginContext;

struct ConfigRead {
    int loginHandle = 0;
    int command = 0;
    int channel = -1; // -1 = the whole device
    int value = 0;    // command-specific
    void* buffer = nullptr;
    int timeoutMs = 2000; // already defaulted: 0 from the program arrives as 2000
    int selector = 0;
    bool passThrough = false;
};

struct ConfigWrite {
    int loginHandle = 0;
    int command = 0;
    int channel = -1;
    const void* buffer = nullptr;
    int selector = 0;
    bool passThrough = false;
};

bool ReadDevConfig(PluginContext& context, const ConfigRead& request);
bool WriteDevConfig(PluginContext& context, const ConfigWrite& request);

} // namespace quensdk
