/*
 * Turns configuration calls into messages for the logic layer and reports the answers as signals.
 * Each call builds a message with the device id in param 6 and posts it. Most are posted as
 * requests, and their acknowledgements come back through OnLogicMsgAck with the original request
 * beside the response. The calls that rename channels, set a clock or switch an alarm output first
 * ask UserRights; when the user lacks the right they return false and post nothing.
 */
#include "CConfigureHandle.h"

#include <cstring>

#include "CDataManager.h"
#include "LiveService.h"
#include "LogicMessages.h"
#include "LogicRoutes.h"
#include "MsgPayloads.h"
#include "UserRights.h"

namespace {
// The configuration module answers 267..271 with 1 for success.
constexpr int kModuleSuccess = 1;
// Decoder screen states stored in the data manager from the decoder answers: one screen, or the
// split state.
constexpr int kDecoderOneScreen = 1;
constexpr int kDecoderSplit = 4;

// The request number, or -1 when nobody took the request.
int Post(Inner_Msg_t msg)
{
    msg.kind = MSG_KIND_REQUEST;
    // The sequence number lets a caller match the later acknowledgement; -1 tells it nothing was
    // posted.
    return PostLogicMsg(&msg) == 0 ? msg.seq : -1;
}

Inner_Msg_t Request(int id, long devId)
{
    Inner_Msg_t msg = ZeroMsg();
    msg.id = id;
    // Every request carries its device in param 6, which OnLogicMsgAck reads back from the
    // request.
    msg.param[6] = devId;
    return msg;
}
} // namespace

CConfigureHandle* CConfigureHandle::s_instance = nullptr;

CConfigureHandle* CConfigureHandle::GetInstance()
{
    if (!s_instance)
        s_instance = new CConfigureHandle();
    return s_instance;
}

void CConfigureHandle::DestroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

int CConfigureHandle::GetDevConfig(long devId, int channel, int command, int value, void* buffer,
                                   int selector)
{
    // Returns the request number from Post, or -1 when the message was not taken.
    return Post(DeviceConfigRequest{int(devId), channel, command, value, buffer, selector}.Pack(MSG_CFG_GET));
}

int CConfigureHandle::SetDevConfig(long devId, int channel, int command, void* buffer, int selector)
{
    return Post(DeviceConfigRequest{int(devId), channel, command, 0, buffer, selector}.Pack(MSG_CFG_SET));
}

void CConfigureHandle::GetChannelName(long devId)
{
    Post(Request(MSG_CFG_GET_CHANNEL_NAMES, devId));
}

bool CConfigureHandle::SetChannelName(long devId, VG_CHANNELNAME_CFG names)
{
    if (!UserRights::MayChange(MenuRights::kDevicesCfg,
                               QStringLiteral("rename the channels of device %1").arg(devId)))
        return false;
    // The new names go into the data manager before the request is posted; the message itself
    // carries only the device id.
    CDataManager::GetInstance()->SetDeviceChannelNames(int(devId), names);
    Post(Request(MSG_CFG_SET_CHANNEL_NAMES, devId));
    return true;
}

bool CConfigureHandle::SyncTime(long devId)
{
    if (!UserRights::MayChange(MenuRights::kDevices, QStringLiteral("set the clock of device %1").arg(devId)))
        return false;
    Inner_Msg_t msg = Request(MSG_SYNC_TIME, devId);
    // Posted as a notification rather than a request; OnLogicMsgAck has no case for it, and the
    // call returns true as soon as the rights check passes.
    msg.kind = MSG_KIND_NOTIFY;
    PostLogicMsg(&msg);
    return true;
}

void CConfigureHandle::GetDigiTourConfig(long devId, int channel, void* buffer)
{
    Inner_Msg_t msg = Request(MSG_CFG_GET_DIGI_TOUR, devId);
    msg.param[7] = channel;
    // The buffer travels as an address in param 4; the answer is reported through
    // updateDigiChTourCfg as success when the module returns 1.
    msg.param[4] = reinterpret_cast<intptr_t>(buffer);
    Post(msg);
}

void CConfigureHandle::SetDigiTourConfig(long devId, int channel, void* buffer)
{
    Inner_Msg_t msg = Request(MSG_CFG_SET_DIGI_TOUR, devId);
    msg.param[7] = channel;
    msg.param[4] = reinterpret_cast<intptr_t>(buffer);
    Post(msg);
}

void CConfigureHandle::LinkDecoderChannel(long sourceDevId, int value, long decoderDevId, int decoderChannel)
{
    Inner_Msg_t msg = Request(MSG_CFG_LINK_DECODER, decoderDevId);
    msg.param[7] = decoderChannel;
    // The message is addressed to the decoder device in param 6; the source device and the value
    // ride in params 8 and 9.
    msg.param[8] = sourceDevId;
    msg.param[9] = value;
    Post(msg);
}

void CConfigureHandle::GetDecoderConfig(long devId)
{
    Post(Request(MSG_CFG_GET_DECODER, devId));
}

void CConfigureHandle::SetDecoderConfig(long devId, int mode, int channel)
{
    Inner_Msg_t msg = Request(MSG_CFG_SET_DECODER, devId);
    msg.param[0] = mode;
    msg.param[1] = channel;
    Post(msg);
}

bool CConfigureHandle::IoControl(long devId, int output, int kind, bool on)
{
    if (!UserRights::MayChange(
            MenuRights::kDevices,
            QStringLiteral("switch alarm output %1 of device %2").arg(output + 1).arg(devId)))
        return false;
    Inner_Msg_t msg = Request(MSG_IO_CONTROL, devId);
    msg.param[1] = output;
    msg.param[7] = kind;
    msg.param[0] = on ? 1 : 0;
    Post(msg);
    return true;
}

void CConfigureHandle::SetDeviceNetwork(VG_NET_CONFIGURE net, LOGININFO login)
{
    Post(NetSettingsRequest{login, net}.Pack());
}

void CConfigureHandle::SetConfigOverNet(VG_CONFIG_NET_COMMON net, LOGININFO login)
{
    Post(LanNetSettingsRequest{login, net}.Pack());
}

int CConfigureHandle::OnLogicMsgAck(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    // The device comes from the request that this acknowledgement answers.
    const long devId = long(request.param[6]);
    switch (request.id) {
    case MSG_CFG_GET_CHANNEL_NAMES:
        // Channel-name answers count 0 as success, unlike the 1 of kModuleSuccess used for the
        // digital tour; a failed read reports -1 through sig_GetChannelNameResult.
        if (response.result == 0)
            emit sig_RefreshChannelName(devId);
        else
            emit sig_GetChannelNameResult(devId, -1);
        break;
    case MSG_CFG_SET_CHANNEL_NAMES:
        if (response.result == 0)
            emit sig_RefreshChannelName(devId);
        // A failed rename emits nothing.
        break;
    case MSG_CFG_GET_DIGI_TOUR:
        emit updateDigiChTourCfg(response.result == kModuleSuccess);
        break;
    case MSG_CFG_SET_DIGI_TOUR:
        emit digiChTourSeted(response.result == kModuleSuccess);
        break;
    case MSG_CFG_LINK_DECODER:
    case MSG_CFG_GET_DECODER: {
        // Here the device is read from the response; a param 1 of 0 gives the one-screen state,
        // any other value the split state.
        const int responseDev = int(response.param[6]);
        CDataManager::GetInstance()->SetDecoderStatus(responseDev, response.param[1] == 0 ? kDecoderOneScreen
                                                                                          : kDecoderSplit);
        emit refreshDecodeScreenDiv(ulong(responseDev));
        break;
    }
    case MSG_IO_CONTROL: {
        if (response.result != 0)
            break;
        DeviceRef dev(CDataManager::GetInstance()->GetDevice(int(response.param[6])));
        LiveService* frame = LiveService::Instance();
        if (!dev || !frame)
            break;
        // Device types 2 and 3 are passed as the ipc flag.
        const int ipc = dev->devcType == 2 || dev->devcType == 3;
        // The image state is 0 when the request switched the output on, and 1 when it switched it
        // off.
        frame->SetChannelImage(dev->nDevID, int(response.param[1]), request.param[0] ? 0 : 1, ipc, 1);
        break;
    }
    default:
        break;
    }
    // Always 0, whatever the answer.
    return 0;
}
