#pragma once
// The GUI-side entry to the configuration module: the pages call the builders, which post requests
// (PostLogicMsg) and never wait; the configuration service (ConfigureService) hands the answers to
// 264..271 and 273 to OnLogicMsgAck, which turns them into signals, data-manager updates and icon
// changes. Buffers whose address travels in a request stay the caller's until the answer arrives.
//
// Threads: GetInstance, DestroyInstance and the builders on the GUI thread; OnLogicMsgAck on the
// message-pump thread (its signals reach the pages queued). No state of its own.
#include <QObject>

#include "Inner_Msg_t.h"
#include "QuenSDK.h"

class CConfigureHandle : public QObject {
    Q_OBJECT
public:
    static CConfigureHandle* GetInstance();
    static void DestroyInstance();

    // 262 and 263: the request number, or -1 when no logic layer took the request.
    int GetDevConfig(long devId, int channel, int command, int value, void* buffer, int selector);
    int SetDevConfig(long devId, int channel, int command, void* buffer, int selector);
    void GetChannelName(long devId);
    // Stores the names with the data manager first (the module writes them from there). Renaming a
    // device's channels changes the device's own settings for every user: it needs the right of the
    // Devices CFG page; without it nothing is stored or sent, the refusal is logged and false returned.
    bool SetChannelName(long devId, VG_CHANNELNAME_CFG names);
    // 277 (a notification, no answer): the configuration module sets the device's clock to the
    // computer's. Needs the right of the Devices page; without it nothing is sent, the refusal is
    // logged and false returned. The system configuration's daily sync posts its own.
    bool SyncTime(long devId);
    void GetDigiTourConfig(long devId, int channel, void* buffer);
    void SetDigiTourConfig(long devId, int channel, void* buffer);
    void LinkDecoderChannel(long sourceDevId, int value, long decoderDevId, int decoderChannel);
    void GetDecoderConfig(long devId);
    void SetDecoderConfig(long devId, int mode, int channel);
    // 273: switches an alarm output of the device (output from 0) on or off. The output is the device's,
    // switched for every user and whatever it drives (a siren, a door): like logging the device in or out
    // it needs the right of the Devices page, checked here for every road (the tree's double-click and
    // drop of an output, any later caller); without it nothing is sent, the refusal is logged and false
    // returned.
    bool IoControl(long devId, int output, int kind, bool on);
    void SetDeviceNetwork(VG_NET_CONFIGURE net, LOGININFO login);
    void SetConfigOverNet(VG_CONFIG_NET_COMMON net, LOGININFO login);

    // The answer to a registered request; returns 0.
    int OnLogicMsgAck(const Inner_Msg_t& request, const Inner_Msg_t& response);

signals:
    void sig_deviceLogined(long lDevID);
    void updateCfgInfo();
    void updateDigiChTourCfg(bool ok);
    void digiChTourSeted(bool ok);
    void linkWallResponse(bool ok);
    void refreshDecodeScreenDiv(ulong lDevID);
    void sig_RefreshChannelName(long lDevID);
    void sig_GetChannelNameResult(long lDevid, int nResult);
    void sig_SetChannelResult(long lDevID, int nResult);

private:
    CConfigureHandle() = default;
    static CConfigureHandle* s_instance;
};
