/*
 * Carries out the configuration module's requests and notifications against the device plug-ins.
 * OnRequest and OnNotify dispatch by message id to handlers. Each handler resolves the device
 * through FindTarget (the data manager's record plus the registry's plug-in for the device's
 * family) and calls the plug-in directly. A handler that returns nonzero has not answered; on
 * success it answers itself through Answer. PTZ control and relogin on a logged-out device are
 * deferred: LoginFirst parks the request as context and asks the login module, and OnResponse
 * replays it. LAN search runs one CMyThread per slot, each bound to its SearchJob, and SearchLoop
 * feeds results to the data manager and an end notice to the GUI.
 */
#include "CConfigureMdl.h"

#include <cstring>
#include <string>
#include <vector>

#include "CDataManager.h"
#include "CMyThread.h"
#include "DeviceLoginRules.h"
#include "LanSearchPlan.h"
#include "SdkRegistry.h"

namespace {
// Wait passed to every plug-in configuration read below.
constexpr int kReadWaitMs = 1000;
constexpr int kOverNetWaitMs = 10000;
// SearchLoop hands the plug-in room for this many results; a larger reported count is clamped to
// it.
constexpr int kSearchCapacity = 100;
constexpr int kDigiTourCommand = 49;
constexpr int kDecoderDisplayCommand = 5;
constexpr int kDecoderDisplayBytes = 2624;
constexpr int kReloginCommand = 51;
constexpr int kReloginBytes = 52;
constexpr int kNetworkCommand = 41;
constexpr int kChannelNamesCommand = 1;
// The decoder channel block of command 49: a word, then 32 entries.
constexpr size_t kDigiEntryBytes = 21208;
// Worked: 4 + 32 * 21208 = 678660. The entry of channel c starts at 4 + c * 21208, for example
// 42420 for channel 2.
constexpr size_t kDigiBlockBytes = 4 + 32 * kDigiEntryBytes;
static_assert(kDigiBlockBytes == 678660, "command 49 block");

// PTZ commands.
constexpr int kPtzGetPresets = 10;
constexpr int kPtzSetPreset = 12;
constexpr int kPtzDelPreset = 13;
constexpr int kPtzGetCruises = 36;
constexpr int kPtzAddCruisePoint = 37;
constexpr int kPtzDelCruisePoint = 38;
constexpr int kPtzDelCruise = 39;

// Channels are 0..31, the same bound used for the 32-bit masks and the 32-entry block.
bool IsChannel(intptr_t channel)
{
    return channel >= 0 && channel < 32;
}
// A channel or -1 for the whole device.
bool IsChannelOrDevice(intptr_t channel)
{
    // Used where a plug-in call takes -1 to address the device instead of one channel.
    return channel == -1 || IsChannel(channel);
}

std::string ChannelKey(int devId, int channel)
{
    // Key of the data manager's PTZ caches, for example "7:2" for device 7, channel 2.
    return std::to_string(devId) + ":" + std::to_string(channel);
}

void PutInt(unsigned char* block, size_t offset, int32_t value)
{
    // memcpy keeps the write free of alignment needs, since offsets such as 604 land anywhere in a
    // byte block.
    std::memcpy(block + offset, &value, sizeof value);
}
int32_t GetInt(const unsigned char* block, size_t offset)
{
    int32_t v;
    std::memcpy(&v, block + offset, sizeof v);
    return v;
}
template <size_t N> void PutText(unsigned char* block, size_t offset, const char (&text)[N], size_t field)
{
    // Copies at most field - 1 bytes and zero-fills the whole field first, so the field always
    // ends in a zero. Worked: a 70-character text in a 64-byte field keeps 63 characters.
    const size_t n = strnlen(text, N) < field ? strnlen(text, N) : field - 1;
    std::memset(block + offset, 0, field);
    std::memcpy(block + offset, text, n);
}
} // namespace

// What FindTarget resolved for one device: the held record, the plug-in for its family, the login
// handle (0 means not logged in) and the channel count.
struct CConfigureMdl::Target {
    DeviceRef dev;
    NetSdkApi* api = nullptr;
    int handle = 0;
    int fac = 0;
    int totalChannels = 0;
};

// The registry in the environment wins over the process-wide one. Each slot's job points back to
// this module, and its thread runs SearchLoop with that job as argument.
CConfigureMdl::CConfigureMdl(CProcessBase* router, const LogicEnvironment& environment)
    : CProcessBase(router, false, LOGIC_MDL_CONFIG),
      m_registry(environment.registry ? environment.registry : SdkRegistry::GetInstance()),
      m_searchWaitMs(environment.searchWaitMs)
{
    for (int i = 0; i < kSearchSlots; ++i) {
        m_searchThreads[size_t(i)] = std::make_unique<CMyThread>();
        m_jobs[size_t(i)].module = this;
        m_searchThreads[size_t(i)]->SetCallback(&CConfigureMdl::SearchLoop, &m_jobs[size_t(i)]);
    }
}

CConfigureMdl::~CConfigureMdl()
{
    // The threads are joined after Stop so that no SearchLoop is left using this module or its
    // jobs once they are destroyed.
    Stop(-1);
    for (auto& thread : m_searchThreads)
        thread->wait();
}

// Handle, family and channel count are read under the data manager's lock, then the plug-in is
// looked up by family. Success needs a record, a plug-in and a nonzero handle. When byLoginState
// is set, a device the login table marks as logged out fails as well. On failure target may be
// partly filled.
int CConfigureMdl::FindTarget(int devId, Target* target, bool byLoginState)
{
    CDataManager* mgr = CDataManager::GetInstance();
    target->dev.reset(mgr->GetDevice(devId));
    if (!target->dev)
        return kLogicMissing;
    mgr->Lock();
    target->handle = target->dev->lLoginHandle;
    target->fac = target->dev->devcFac;
    target->totalChannels = target->dev->nTotalChannel;
    mgr->Unlock();
    target->api = m_registry->GetNetSdk(target->fac);
    if (!target->api)
        return kLogicMissing;
    if (byLoginState && mgr->GetDeviceLoginState(devId) == kLoginTableLoggedOut)
        return kLogicMissing;
    return target->handle ? kLogicOk : kLogicMissing;
}

int CConfigureMdl::AnswerClearingBuffer(const Inner_Msg_Ex_t& env, int result)
{
    // Answers with param[4], the caller's buffer address, set to 0. Used after the set,
    // channel-name and IO requests.
    Inner_Msg_Ex_t answer = env;
    answer.msg.param[4] = 0;
    return Answer(answer, result);
}

// ---- Requests ----------------------------------------------------------------------------------

int CConfigureMdl::OnRequest(const Inner_Msg_Ex_t& env)
{
    switch (env.msg.id) {
    case MSG_PTZ_GET_PRESETS:
    case MSG_PTZ_SET_PRESET:
    case MSG_PTZ_DEL_PRESET:
    case MSG_PTZ_GET_CRUISES:
    case MSG_PTZ_ADD_CRUISE_POINT:
    case MSG_PTZ_DEL_CRUISE_POINT:
    case MSG_PTZ_DEL_CRUISE:
    case MSG_PTZ_MOVE:
    case MSG_PTZ_LENS:
        return HandlePtz(env);
    case MSG_PTZ_CONTROL:
        return HandlePtzControl(env);
    case MSG_CFG_GET:
    case MSG_CFG_SET:
    case MSG_CFG_GET_CHANNEL_NAMES:
    case MSG_CFG_SET_CHANNEL_NAMES:
    case MSG_CFG_SET_DIGI_TOUR:
    case MSG_IO_CONTROL:
        return HandleConfig(env);
    case MSG_CFG_GET_DIGI_TOUR:
        return HandleDigiTourGet(env);
    case MSG_CFG_LINK_DECODER:
        return HandleLinkDecoder(env);
    case MSG_CFG_GET_DECODER:
    case MSG_CFG_SET_DECODER:
        return HandleDecoder(env);
    case MSG_CFG_RELOGIN:
        return HandleRelogin(env);
    case MSG_CFG_SET_NET:
        return HandleSetNet(env);
    case MSG_CFG_SET_NET_OVER_LAN:
        return HandleSetNetOverLan(env);
    default:
        return kLogicMissing;
    }
}

int CConfigureMdl::OnNotify(const Inner_Msg_Ex_t& env)
{
    switch (env.msg.id) {
    case MSG_MOUSE_CLICK:
        HandleMouse(env);
        return 0;
    case MSG_SYNC_TIME:
        HandleSyncTime(env);
        return 0;
    case MSG_SEARCH_DEVICE:
        HandleSearch(int(env.msg.param[1]));
        return 0;
    default:
        return kLogicMissing;
    }
}

// Only answers to this module's own login requests matter. The parked request comes back from the
// context, and a login result of kLogicOk or kLogicNothingToDo lets it run again. On a failed
// login the parked request is answered kLogicMissing. A nonzero result from the replay is answered
// here, because no dispatcher sits above this path.
int CConfigureMdl::OnResponse(const Inner_Msg_Ex_t& response, const Inner_Msg_Ex_t& request)
{
    if (request.msg.id != MSG_LOGIN_DEVICE)
        return 0;
    Inner_Msg_Ex_t saved;
    if (TakeContext(response.msg.context, &saved) != 0)
        return kLogicMissing;
    if (response.msg.result != kLogicOk && response.msg.result != kLogicNothingToDo)
        return Answer(saved, kLogicMissing);
    const int r = saved.msg.id == MSG_PTZ_CONTROL ? HandlePtzControl(saved) : HandleRelogin(saved);
    if (r != 0)
        Answer(saved, r);
    return 0;
}

// Sends a login request built from the original message. The original is saved as its context for
// OnResponse, and 0 is returned without an answer yet.
int CConfigureMdl::LoginFirst(const Inner_Msg_Ex_t& env)
{
    Inner_Msg_Ex_t login = env;
    login.msg.id = MSG_LOGIN_DEVICE;
    login.msg.kind = MSG_KIND_REQUEST;
    login.source = LOGIC_MDL_CONFIG;
    login.target = LOGIC_MDL_LOGIN;
    login.msg.context = SaveContext(env);
    Send(login);
    return 0;
}

// param[6] is the device and param[0] the channel. The login state is not checked here, only a
// nonzero handle. Each case calls the plug-in first and updates the data manager's cache for this
// channel only after the call succeeds, so a failure leaves the cache as it was.
int CConfigureMdl::HandlePtz(const Inner_Msg_Ex_t& env)
{
    const Inner_Msg_t& m = env.msg;
    const int devId = int(m.param[6]);
    if (!IsChannel(m.param[0]))
        return kLogicMissing;
    const int channel = int(m.param[0]);
    Target t;
    if (FindTarget(devId, &t, false) != kLogicOk)
        return kLogicMissing;
    PtzCommandParam param;
    std::memset(&param, 0, sizeof param);
    const std::string key = ChannelKey(devId, channel);
    CDataManager* mgr = CDataManager::GetInstance();
    auto send = [&](int command, void* data, int flag) {
        return t.api->SendPtzCtrl(t.handle, channel, command, &param, data, flag, 0);
    };
    switch (m.id) {
    case MSG_PTZ_GET_PRESETS: {
        // The list reads set this byte before the call; the zeroed block is on the heap.
        param.byReserved21[0] = 1;
        auto block = std::make_unique<PTZ_PRESET_BLOCK>();
        std::memset(block.get(), 0, sizeof *block);
        if (!send(kPtzGetPresets, block.get(), 1))
            return kLogicMissing;
        mgr->SetPtzPresets(key, *block);
        break;
    }
    case MSG_PTZ_SET_PRESET: {
        param.p1 = int32_t(m.param[7]);
        PTZ_PRESET preset;
        std::memset(&preset, 0, sizeof preset);
        preset.byChannel = uint8_t(channel);
        preset.byPresetNo = uint8_t(m.param[7]);
        preset.bySpeed = uint8_t(m.param[1]);
        preset.byDwell = uint8_t(m.param[2]);
        // The name is cut to one byte under the field, so the zeroed preset keeps its terminator.
        std::memcpy(preset.szName, m.text1, strnlen(m.text1, sizeof preset.szName - 1));
        if (!send(kPtzSetPreset, &preset, 1))
            return kLogicMissing;
        mgr->SetPtzPreset(key, preset);
        break;
    }
    case MSG_PTZ_DEL_PRESET: {
        param.p1 = int32_t(m.param[7]);
        if (!send(kPtzDelPreset, nullptr, 1))
            return kLogicMissing;
        PTZ_PRESET preset;
        std::memset(&preset, 0, sizeof preset);
        preset.byChannel = uint8_t(channel);
        preset.byPresetNo = uint8_t(m.param[7]);
        mgr->DeletePtzPreset(key, preset);
        // A deleted preset is also taken out of every cached cruise of the channel.
        mgr->RemovePresetFromCruises(key, preset);
        break;
    }
    case MSG_PTZ_GET_CRUISES: {
        param.byReserved21[0] = 1;
        auto block = std::make_unique<PTZ_CRUISE_BLOCK>();
        std::memset(block.get(), 0, sizeof *block);
        if (!send(kPtzGetCruises, block.get(), 1))
            return kLogicMissing;
        mgr->SetPtzCruises(key, *block);
        break;
    }
    case MSG_PTZ_ADD_CRUISE_POINT: {
        param.p0 = int32_t(m.param[1]);
        param.p1 = int32_t(m.param[2]);
        param.p2 = int32_t(m.param[7]);
        param.nReserved12[0] = int32_t(m.param[8]);
        param.nReserved12[1] = int32_t(m.param[9]);
        if (!send(kPtzAddCruisePoint, nullptr, 1))
            return kLogicMissing;
        PTZ_CRUISE_POINT point;
        std::memset(&point, 0, sizeof point);
        point.wReserved = uint16_t(channel);
        point.wCruiseNo = uint16_t(m.param[1]);
        point.point.byChannel = uint8_t(channel);
        point.point.byPosition = uint8_t(m.param[9]);
        point.point.byPresetNo = uint8_t(m.param[2]);
        point.point.bySpeed = uint8_t(m.param[8]);
        point.point.byDwell = uint8_t(m.param[7]);
        mgr->AddCruisePoint(key, point);
        break;
    }
    case MSG_PTZ_DEL_CRUISE_POINT: {
        param.p0 = int32_t(m.param[1]);
        param.p1 = int32_t(m.param[2]);
        param.nReserved12[1] = int32_t(m.param[9]);
        if (!send(kPtzDelCruisePoint, nullptr, 1))
            return kLogicMissing;
        PTZ_CRUISE_POINT point;
        std::memset(&point, 0, sizeof point);
        point.wCruiseNo = uint16_t(m.param[1]);
        // The cached preset fills the point when it is known; otherwise only the preset number
        // identifies it.
        if (!mgr->FindPtzPreset(key, int(m.param[2]), &point.point))
            point.point.byPresetNo = uint8_t(m.param[2]);
        mgr->DeleteCruisePoint(key, point, -1);
        break;
    }
    case MSG_PTZ_DEL_CRUISE:
        param.p0 = int32_t(m.param[1]);
        if (!send(kPtzDelCruise, nullptr, 1))
            return kLogicMissing;
        mgr->DeleteCruise(key, int(m.param[1]));
        break;
    case MSG_PTZ_MOVE:
        // For moves and lens steps the plug-in command number itself comes from param[1].
        param.p0 = param.p1 = int32_t(m.param[2]);
        param.byFlag = m.param[8] != 0;
        if (!send(int(m.param[1]), nullptr, 0))
            return kLogicMissing;
        break;
    case MSG_PTZ_LENS:
        param.p1 = int32_t(m.param[2]);
        param.byFlag = m.param[8] != 0;
        if (!send(int(m.param[1]), nullptr, 0))
            return kLogicMissing;
        break;
    default:
        return kLogicMissing;
    }
    Answer(env, kLogicOk);
    return 0;
}

// Unlike HandlePtz, it needs a logged-in device: a logged-out one is logged in first and this runs
// again from OnResponse. Parameters are filled per command: 11 takes param[2] in p1, and 14 takes
// it in p0 with a flag from param[8]. The commands 42..49, 53 and 54 take it in p0.
int CConfigureMdl::HandlePtzControl(const Inner_Msg_Ex_t& env)
{
    const Inner_Msg_t& m = env.msg;
    const int devId = int(m.param[6]);
    if (!IsChannel(m.param[0]))
        return kLogicMissing;
    CDataManager* mgr = CDataManager::GetInstance();
    if (!DeviceRef(mgr->GetDevice(devId)))
        return kLogicMissing;
    if (mgr->GetDeviceLoginState(devId) == kLoginTableLoggedOut)
        return LoginFirst(env);
    Target t;
    if (FindTarget(devId, &t, true) != kLogicOk)
        return kLogicMissing;
    const int channel = int(m.param[0]);
    const int command = int(m.param[1]);
    PtzCommandParam param;
    std::memset(&param, 0, sizeof param);
    if (command == 11) {
        param.p1 = int32_t(m.param[2]);
    } else if (command == 14) {
        param.p0 = int32_t(m.param[2]);
        param.byFlag = m.param[8] != 0;
    } else if ((command >= 42 && command <= 49) || command == 53 || command == 54) {
        param.p0 = int32_t(m.param[2]);
    }
    if (!t.api->SendPtzCtrl(t.handle, channel, command, &param, nullptr, 0, 0))
        return kLogicMissing;

    // Only commands 14, 40, 41, 44, 45, 48 and 49 change the cached status; any other command
    // leaves it untouched. A channel with no stored status starts from a default one. Worked:
    // command 14 with param[8] = 0 stores function 3.
    const std::string key = ChannelKey(devId, channel);
    PTZ_STATUS status;
    if (mgr->GetPtzStatus(key, &status) != 0)
        status = PTZ_STATUS();
    status.nDevID = devId;
    bool known = true;
    switch (command) {
    case 14:
        status.nFunction = param.byFlag ? 0 : 3;
        break;
    case 40:
        status.nFunction = 4;
        break;
    case 44:
        status.nFunction = 1;
        break;
    case 48:
        status.nFunction = 2;
        break;
    case 41:
    case 45:
    case 49:
        status.nFunction = 0;
        break;
    default:
        known = false;
        break;
    }
    if (known)
        mgr->SetPtzStatus(key, status);
    Answer(env, kLogicOk);
    return 0;
}

// Accepts channel -1 (the device) or 0..31. A logged-out device is logged in first. The 52-byte
// reply of command 51 is not kept: success of the read alone makes the answer.
int CConfigureMdl::HandleRelogin(const Inner_Msg_Ex_t& env)
{
    const int devId = int(env.msg.param[6]);
    if (!IsChannelOrDevice(env.msg.param[0]))
        return kLogicMissing;
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef dev(mgr->GetDevice(devId));
    if (!dev)
        return kLogicMissing;
    if (mgr->GetDeviceLoginState(devId) == kLoginTableLoggedOut)
        return LoginFirst(env);
    Target t;
    if (FindTarget(devId, &t, true) != kLogicOk)
        return kLogicMissing;
    unsigned char block[kReloginBytes] = {};
    if (!t.api->GetDevConfig(t.handle, kReloginCommand, int(env.msg.param[0]), 0, block, kReadWaitMs, 0, 0))
        return kLogicMissing;
    Answer(env, kLogicOk);
    return 0;
}

int CConfigureMdl::HandleConfig(const Inner_Msg_Ex_t& env)
{
    const Inner_Msg_t& m = env.msg;
    const int devId = int(m.param[6]);
    CDataManager* mgr = CDataManager::GetInstance();
    // param[4] carries the caller's buffer address. It must stay valid until the answer, because
    // the plug-in reads or fills it in place.
    void* buffer = reinterpret_cast<void*>(m.param[4]);
    VG_CHANNELNAME_CFG names;
    std::memset(&names, 0, sizeof names);
    // The names to write are taken from the data manager before anything else; the request carries
    // none.
    if (m.id == MSG_CFG_SET_CHANNEL_NAMES)
        mgr->GetDeviceChannelNames(devId, &names);
    Target t;
    if (FindTarget(devId, &t, false) != kLogicOk)
        return kLogicMissing;
    switch (m.id) {
    case MSG_CFG_GET:
        // param[7] is the command, param[1] the channel (-1 for the device), param[5] the value
        // and param[0] the selector.
        if (!buffer || !IsChannelOrDevice(m.param[1]) ||
            !t.api->GetDevConfig(t.handle, int(m.param[7]), int(m.param[1]), int(m.param[5]), buffer,
                                 kReadWaitMs, int(m.param[0]), 0))
            return kLogicMissing;
        Answer(env, kLogicOk);
        return 0;
    case MSG_CFG_SET:
        if (!buffer || !IsChannelOrDevice(m.param[1]) ||
            !t.api->SetDevConfig(t.handle, int(m.param[7]), int(m.param[1]), buffer, int(m.param[0]), 0))
            return kLogicMissing;
        AnswerClearingBuffer(env, kLogicOk);
        return 0;
    case MSG_CFG_GET_CHANNEL_NAMES:
        // The names read are stored with the data manager, and the answer itself does not carry
        // them.
        if (!t.api->GetDevConfig(t.handle, kChannelNamesCommand, -1, 0, &names, kReadWaitMs, 0, 0))
            return kLogicMissing;
        mgr->SetDeviceChannelNames(devId, names);
        Answer(env, kLogicOk);
        return 0;
    case MSG_CFG_SET_CHANNEL_NAMES:
        if (!t.api->SetDevConfig(t.handle, kChannelNamesCommand, -1, &names, 0, 0))
            return kLogicMissing;
        AnswerClearingBuffer(env, kLogicOk);
        return 0;
    case MSG_CFG_SET_DIGI_TOUR:
        if (!buffer || !IsChannelOrDevice(m.param[7]) ||
            !t.api->SetDevConfig(t.handle, kDigiTourCommand, int(m.param[7]), buffer, 0, 0))
            return kLogicMissing;
        // Answered kLogicNothingToDo, like the other command-49 paths, not kLogicOk.
        Answer(env, kLogicNothingToDo);
        return 0;
    case MSG_IO_CONTROL: {
        // Only kind 1 is accepted. The 4-byte record holds the output number in its first two
        // bytes in host byte order, then on/off, then zero. Worked on a little-endian machine:
        // output 3 switched on gives 03 00 01 00.
        if (m.param[7] != 1)
            return kLogicMissing;
        unsigned char record[4] = {};
        const uint16_t output = uint16_t(m.param[1]);
        std::memcpy(record, &output, sizeof output);
        record[2] = m.param[0] != 0;
        if (!t.api->IoControl(t.handle, 1, record, int(sizeof record)))
            return kLogicMissing;
        AnswerClearingBuffer(env, kLogicOk);
        return 0;
    }
    default:
        return kLogicMissing;
    }
}

int CConfigureMdl::HandleDigiTourGet(const Inner_Msg_Ex_t& env)
{
    const Inner_Msg_t& m = env.msg;
    auto* callerBlock = reinterpret_cast<unsigned char*>(m.param[4]);
    const intptr_t channel = m.param[7];
    if (!callerBlock || (channel >= 0 && !IsChannel(channel)))
        return kLogicMissing;
    Target t;
    if (FindTarget(int(m.param[6]), &t, false) != kLogicOk)
        return kLogicMissing;
    if (channel < 0) {
        if (!t.api->GetDevConfig(t.handle, kDigiTourCommand, int(channel), 0, callerBlock, kReadWaitMs, 0, 0))
            return kLogicMissing;
    } else {
        std::vector<unsigned char> block(kDigiBlockBytes, 0);
        if (!t.api->GetDevConfig(t.handle, kDigiTourCommand, int(channel), 0, block.data(), kReadWaitMs, 0,
                                 0))
            return kLogicMissing;
        const size_t at = 4 + size_t(channel) * kDigiEntryBytes;
        std::memcpy(callerBlock + at, block.data() + at, kDigiEntryBytes);
    }
    Answer(env, kLogicNothingToDo);
    return 0;
}

// Reads the decoder's full command-49 block, rewrites only the entry of channel param[7], and
// writes the whole block back, so the other entries keep the device's own values. The source
// device is param[8], and its address, port and credentials are copied under the data manager's
// lock. param[9] goes to offset 676.
int CConfigureMdl::HandleLinkDecoder(const Inner_Msg_Ex_t& env)
{
    const Inner_Msg_t& m = env.msg;
    const intptr_t channel = m.param[7];
    if (!IsChannel(channel))
        return kLogicMissing;
    Target decoder;
    if (FindTarget(int(m.param[6]), &decoder, false) != kLogicOk)
        return kLogicMissing;
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef source(mgr->GetDevice(int(m.param[8])));
    if (!source)
        return kLogicMissing;
    std::vector<unsigned char> block(kDigiBlockBytes, 0);
    if (!decoder.api->GetDevConfig(decoder.handle, kDigiTourCommand, int(channel), 0, block.data(),
                                   kReadWaitMs, 0, 0))
        return kLogicMissing;
    unsigned char* entry = block.data() + 4 + size_t(channel) * kDigiEntryBytes;
    PutInt(entry, 0, 1);
    entry[8] = 0;
    entry[16] = 0;
    PutInt(entry, 56, 1);
    mgr->Lock();
    PutText(entry, 92, source->szDevIP, 64);
    PutInt(entry, 604, source->dwPort);
    PutText(entry, 608, source->szUserName, 32);
    PutText(entry, 640, source->szPassWord, 32);
    mgr->Unlock();
    PutInt(entry, 672, 0);
    PutInt(entry, 676, int32_t(m.param[9]));
    PutInt(entry, 692, 0);
    if (!decoder.api->SetDevConfig(decoder.handle, kDigiTourCommand, int(channel), block.data(), 0, 0))
        return kLogicMissing;
    Answer(env, kLogicNothingToDo);
    return 0;
}

int CConfigureMdl::HandleDecoder(const Inner_Msg_Ex_t& env)
{
    const Inner_Msg_t& m = env.msg;
    Target t;
    if (FindTarget(int(m.param[6]), &t, false) != kLogicOk)
        return kLogicMissing;
    // Command 5 is always read first, so a set changes only the fields written below and writes
    // everything else back unchanged.
    unsigned char block[kDecoderDisplayBytes] = {};
    // Checked before the shift below, so 1 << param[1] stays within 0..31.
    if (m.id == MSG_CFG_SET_DECODER && m.param[0] == 1 && !IsChannel(m.param[1]))
        return kLogicMissing;
    if (!t.api->GetDevConfig(t.handle, kDecoderDisplayCommand, -1, 0, block, kReadWaitMs, 0, 0))
        return kLogicMissing;
    if (m.id == MSG_CFG_GET_DECODER) {
        Inner_Msg_Ex_t answer = env;
        // A get answers with the 32-bit value at offset 4, placed in param[1].
        answer.msg.param[1] = GetInt(block, 4);
        Answer(answer, kLogicNothingToDo);
        return 0;
    }
    if (m.param[0] == 1) {
        PutInt(block, 4, 0);
        block[16] = 0;
        block[12] = uint8_t(m.param[1]);
        // Worked: channel 3 gives the mask 8.
        PutInt(block, 8, int32_t(uint32_t(1) << m.param[1]));
    } else {
        block[16] = 0;
        PutInt(block, 4, 2);
        // The channel count is clamped to 0..32, and 32 is special-cased because shifting a 32-bit
        // value by 32 is undefined. Worked: 16 channels give 0xFFFF and 32 give 0xFFFFFFFF.
        const int channels = t.totalChannels < 0 ? 0 : (t.totalChannels > 32 ? 32 : t.totalChannels);
        PutInt(block, 8, int32_t(channels >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << channels) - 1));
        block[12] = 0;
    }
    if (!t.api->SetDevConfig(t.handle, kDecoderDisplayCommand, -1, block, 0, 0))
        return kLogicMissing;
    Answer(env, kLogicOk);
    return 0;
}

// The network block in text1 and the login description in text2 of 274 and 275; the plug-in of the
// login's family, or null.
template <class Net>
NetSdkApi* ReadNetRequest(SdkRegistry* registry, const Inner_Msg_t& msg, Net* net, LOGININFO* login)
{
    // Both records must fit their text fields, so the copies below never read past the message.
    static_assert(sizeof(Net) <= sizeof msg.text1 && sizeof(LOGININFO) <= sizeof msg.text2,
                  "records in the texts");
    std::memcpy(net, msg.text1, sizeof *net);
    std::memcpy(login, msg.text2, sizeof *login);
    return registry->GetNetSdk(login->nFamilyKey);
}

// Works on a device that need not be in the device list. It logs in with the address and
// credentials from text2, writes command 41 and logs out whether or not the write succeeded. A
// login handle of 0 counts as failure.
int CConfigureMdl::HandleSetNet(const Inner_Msg_Ex_t& env)
{
    VG_NET_CONFIGURE net;
    LOGININFO login;
    NetSdkApi* api = ReadNetRequest(m_registry, env.msg, &net, &login);
    if (!api)
        return kLogicMissing;
    // Each field is copied into an array one byte longer and zeroed, so the plug-in gets a
    // terminated string even when the field is full.
    char address[sizeof login.szAddress + 1] = {};
    std::memcpy(address, login.szAddress, sizeof login.szAddress);
    char user[sizeof login.szUserName + 1] = {};
    std::memcpy(user, login.szUserName, sizeof login.szUserName);
    char password[sizeof login.szPassWord + 1] = {};
    std::memcpy(password, login.szPassWord, sizeof login.szPassWord);
    LOGIN_DEVICE_INFO info;
    std::memset(&info, 0, sizeof info);
    int error = 0;
    const int handle = api->LoginDevice(address, login.nPort, user, password, &info, &error, 0);
    bool written = false;
    if (handle) {
        written = api->SetDevConfig(handle, kNetworkCommand, -1, &net, 1, 0);
        api->Logout(handle);
    }
    if (!written)
        return kLogicMissing;
    Answer(env, kLogicOk);
    return 0;
}

int CConfigureMdl::HandleSetNetOverLan(const Inner_Msg_Ex_t& env)
{
    VG_CONFIG_NET_COMMON net;
    LOGININFO login;
    NetSdkApi* api = ReadNetRequest(m_registry, env.msg, &net, &login);
    if (!api)
        return kLogicMissing;
    // Written over the network without a login, with a 10-second wait. Results 0 and 1 both count
    // as success.
    const int r = api->SetConfigOverNet(1, -1, &net, int(sizeof net), kOverNetWaitMs);
    if (r != 0 && r != 1)
        return kLogicMissing;
    Answer(env, kLogicOk);
    return 0;
}

// ---- Notifications -----------------------------------------------------------------------------

void CConfigureMdl::HandleMouse(const Inner_Msg_Ex_t& env)
{
    const Inner_Msg_t& m = env.msg;
    Target t;
    if (FindTarget(int(m.param[6]), &t, false) != kLogicOk)
        return;
    // Buttons 0 and 1 map by phase: button 0 gives 1 on phase 0 and 2 on phase 1, and button 1
    // gives 4 and 5. Any other phase gives 0, and any other button gives 3. Worked: button 1,
    // phase 1 sends action 5.
    QUEN_MOUSE_CLICK click;
    std::memset(&click, 0, sizeof click);
    click.x = int32_t(m.param[0]);
    click.y = int32_t(m.param[1]);
    const intptr_t button = m.param[2], phase = m.param[3];
    if (button == 0 || button == 1) {
        if (phase == 0)
            click.action = button == 0 ? 1 : 4;
        else if (phase == 1)
            click.action = button == 0 ? 2 : 5;
        else
            click.action = 0;
    } else {
        click.action = 3;
    }
    t.api->MouseClick(t.handle, &click);
}

// A notification: a device that cannot be resolved is skipped silently, and no answer is sent.
void CConfigureMdl::HandleSyncTime(const Inner_Msg_Ex_t& env)
{
    Target t;
    if (FindTarget(int(env.msg.param[6]), &t, false) == kLogicOk)
        t.api->SynDeviceTime(t.handle);
}

void CConfigureMdl::SendSearchNotice(int result, int count, int fac)
{
    // The GUI gets result, count and family. A start notice uses family -1; an end notice has
    // count 0.
    Inner_Msg_t msg = ZeroMsg();
    msg.id = MSG_GUI_SEARCH_RESULT;
    msg.result = result;
    msg.param[0] = count;
    msg.param[1] = fac;
    NotifyGui(msg);
}

bool CConfigureMdl::StartSearch(int slot, NetSdkApi* api)
{
    CMyThread* thread = m_searchThreads[size_t(slot)].get();
    // Refuses a slot whose thread is still searching. wait joins a finished thread before its
    // job's plug-in changes, because SearchLoop reads the job when it starts.
    if (thread->isRunning())
        return false; // still searching from an earlier search
    thread->wait();   // joined before its job changes
    m_jobs[size_t(slot)].api = api;
    thread->start();
    return true;
}

// The start notice announces how many searches will end: every loaded plug-in for the all-families
// search, else 1. Worked: three loaded plug-ins, all families, gives count 3. Step i runs on slot
// i. A step with waitFor blocks this thread until the slot that runs that family has finished.
// Each skipped family gets an end notice with result -1.
void CConfigureMdl::HandleSearch(int family)
{
    std::vector<int> loaded;
    for (NetSdkApi* api = m_registry->FirstNetSdk(); api; api = m_registry->NextNetSdk(api))
        loaded.push_back(api->Fac());
    SendSearchNotice(0, family == kSearchAllFamilies ? int(loaded.size()) : 1, -1);
    std::vector<int> skipped;
    const std::vector<LanSearchStep> steps = PlanLanSearch(loaded, family, kSearchSlots, &skipped);
    if (steps.empty() && family != kSearchAllFamilies)
        skipped.push_back(family); // announced as one search: its end must come
    // Family to slot started for it, for families 0..31; a slot that was refused is not recorded.
    std::vector<int> slotOfFac(32, -1);
    for (size_t i = 0; i < steps.size(); ++i) {
        const LanSearchStep& step = steps[i];
        if (step.waitFor >= 0 && step.waitFor < 32 && slotOfFac[size_t(step.waitFor)] >= 0)
            m_searchThreads[size_t(slotOfFac[size_t(step.waitFor)])]->wait();
        if (StartSearch(int(i), m_registry->GetNetSdk(step.fac)) && step.fac >= 0 && step.fac < 32)
            slotOfFac[size_t(step.fac)] = int(i);
    }
    for (int fac : skipped)
        SendSearchNotice(-1, 0, fac);
}

// Runs on a search thread. A job with no plug-in ends without any notice. The reported count is
// clamped to 0..100, for example 250 becomes 100. Each entry is rebuilt field by field with
// bounded copies, so every string in the stored record is terminated. Only a successful search
// adds results, and the end notice carries result 0 or -1 with the plug-in's family.
int CConfigureMdl::SearchLoop(void* arg)
{
    auto* job = static_cast<SearchJob*>(arg);
    CConfigureMdl* self = job->module;
    NetSdkApi* api = job->api;
    if (!api)
        return 0;
    std::vector<SEARCH_DEVICE_INFO> list(kSearchCapacity);
    std::memset(list.data(), 0, list.size() * sizeof(SEARCH_DEVICE_INFO));
    int count = 0;
    const bool ok = api->SearchDevice(list.data(), &count, self->m_searchWaitMs);
    if (ok) {
        CDataManager* mgr = CDataManager::GetInstance();
        const int n = count < 0 ? 0 : (count > kSearchCapacity ? kSearchCapacity : count);
        for (int i = 0; i < n; ++i) {
            const SEARCH_DEVICE_INFO& in = list[size_t(i)];
            SEARCH_DEVICE_INFO out;
            std::memset(&out, 0, sizeof out);
            std::memcpy(out.szDevName, in.szDevName, strnlen(in.szDevName, 31));
            std::memcpy(out.szDevIP, in.szDevIP, strnlen(in.szDevIP, sizeof out.szDevIP - 1));
            std::memcpy(out.szUserName, in.szUserName, strnlen(in.szUserName, sizeof out.szUserName - 1));
            std::memcpy(out.szPassWord, in.szPassWord, strnlen(in.szPassWord, sizeof out.szPassWord - 1));
            std::memcpy(out.szMac, in.szMac, strnlen(in.szMac, sizeof out.szMac - 1));
            out.nPort = in.nPort;
            out.devcType = in.devcType;
            out.devcFac = in.devcFac;
            out.netCommon = in.netCommon;
            mgr->AddSearchResult(out);
        }
    }
    self->SendSearchNotice(ok ? 0 : -1, 0, api->Fac());
    return 0;
}
