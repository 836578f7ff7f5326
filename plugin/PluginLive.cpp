// Live streams, PTZ, record queries and LAN search of the context: the operations that keep state in its
// tables or threads. The stateless ones are in QuenSDK.cpp.

#include "PluginContext.h"

#include "ModuleRecords.h"
#include "PluginTrace.h"

#include <vector>

namespace quensdk {

namespace {
constexpr int kP2PStreamWaitMs = 10000; // a stream through a P2P relay takes longer to open
}

int PluginContext::StartRealPlay(int loginHandle, int channel, int streamType,
                                 QUENDA_RealDataCallback callback, void* user, int* error)
{
    Trace("ConnectChanel\n");
    LW_STREAM_REQUEST request{};
    request.channel = channel;
    request.streamKind = StreamKindOf(streamType);
    P2PConnectionInfo record;
    const int waitMs = m_p2p.FindByLogin(loginHandle, &record) ? kP2PStreamWaitMs : 0;
    const int stream = LW_StartRealPlay(loginHandle, &request, waitMs);
    if (stream == 0) {
        if (error)
            *error = LW_GetLastError();
        return 0;
    }
    // The entry goes in before the bridge, so that the stream's first frame (a key frame) is not lost.
    m_streams.Put(stream, StreamEntry{callback, user, loginHandle});
    if (!LW_SetRealDataCallback(stream, &PluginContext::StreamBridge, this))
        m_streams.Erase(stream); // the stream stays open, without a callback, as the device module has it
    return stream;
}

bool PluginContext::StopRealPlay(int streamHandle)
{
    if (!LW_RemoveRealDataCallback(streamHandle, &PluginContext::StreamBridge, this))
        return false;
    if (!LW_StopRealPlay(streamHandle))
        return false;
    m_streams.Erase(streamHandle);
    return true;
}

bool PluginContext::SendPtz(int loginHandle, int channel, int code, const PtzCommandParam* param, void* data)
{
    if (code == kPtzReadPresets)
        return data && ReadPresets(loginHandle, channel, static_cast<QUEN_PTZ_PRESET_LIST*>(data));
    const PtzCommandParam none{};
    PtzCall call;
    if (!MapPtz(code, param ? *param : none, &call))
        return false;
    return LW_PtzControl(loginHandle, channel, call.command, call.x, call.y, call.z, call.flag) != 0;
}

bool PluginContext::ReadPresets(int loginHandle, int channel, QUEN_PTZ_PRESET_LIST* list)
{
    unsigned char numbers[255];
    int count = 0;
    if (!LW_GetPtzPresets(loginHandle, channel, numbers, int(sizeof numbers), &count))
        return false;
    FillPresetList(channel, numbers, count, list);
    return true;
}

int PluginContext::QueryRecordFile(const VG_Record_Query_Info* query, QUENDA_RecordQueryCallback callback,
                                   void* user)
{
    if (!query)
        return -1;
    return m_queries->Start(*query, callback, user);
}

bool PluginContext::SearchDevice(SEARCH_DEVICE_INFO* list, int* count, int searchValue)
{
    Trace("-----QuenSearchDevice------------begin\n");
    bool found = false;
    if (list && count) {
        std::vector<unsigned char> answers(size_t(kSearchCapacity) * kSearchAnswerBytes);
        int bytes = 0;
        if (LW_SearchDevice(answers.data(), int(answers.size()), &bytes, searchValue) && bytes > 0) {
            *count = FillSearchResults(answers.data(), bytes, m_familyKey, list, kSearchCapacity);
            found = true;
        }
    }
    Trace("-----QuenSearchDevice------------end\n");
    return found;
}

} // namespace quensdk
