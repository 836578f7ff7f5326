#pragma once
// The device configuration module (module 4): PTZ presets, cruises and commands, configuration blocks,
// channel names, a decoder's digital channels and display, alarm outputs, network settings (by login or
// over the LAN), mouse clicks on a device's screen, the device clock and the LAN device search.
//
// Requests run one after the other on the module thread; failures answer -1 (no device, login, plug-in
// or a refused plug-in call; a channel outside 0..31). 261 and 272 first ask the login module to log a
// logged-out device in (a request 202 with the saved request as context) and go on with its answer.
//
// LAN search (278): up to ten search threads, one per plug-in family, in LanSearchPlan's order; the
// module thread waits for a family another one waits for. Each thread adds its results to the data
// manager and sends notification 11.
//
// Buffers whose address travels in param[4] (262, 263, 267, 268) belong to the GUI-side caller, which
// keeps them until the answer arrives.
//
// Threads: the module thread; the search threads (slot i's thread reads m_jobs[i], written by the module
// thread only while that thread is not running). The destructor stops the module thread and joins
// every search thread.
#include <array>
#include <memory>

#include "CProcessBase.h"
#include "LogicEnvironment.h"

class CMyThread;
class NetSdkApi;
class SdkRegistry;
struct DEVICE_INFO;

class CConfigureMdl : public CProcessBase {
public:
    static constexpr int kSearchSlots = 10;

    CConfigureMdl(CProcessBase* router, const LogicEnvironment& environment);
    ~CConfigureMdl() override;

    int OnRequest(const Inner_Msg_Ex_t& env) override;
    int OnNotify(const Inner_Msg_Ex_t& env) override;
    int OnResponse(const Inner_Msg_Ex_t& response, const Inner_Msg_Ex_t& request) override;

private:
    struct SearchJob {
        CConfigureMdl* module = nullptr;
        NetSdkApi* api = nullptr;
    };
    // A device with its login and plug-in; found says whether all three are there.
    struct Target;

    int FindTarget(int devId, Target* target, bool byLoginState);
    int HandlePtz(const Inner_Msg_Ex_t& env);
    int HandleConfig(const Inner_Msg_Ex_t& env);
    int HandlePtzControl(const Inner_Msg_Ex_t& env);
    int HandleRelogin(const Inner_Msg_Ex_t& env);
    int HandleDigiTourGet(const Inner_Msg_Ex_t& env);
    int HandleLinkDecoder(const Inner_Msg_Ex_t& env);
    int HandleDecoder(const Inner_Msg_Ex_t& env);
    int HandleSetNet(const Inner_Msg_Ex_t& env);
    int HandleSetNetOverLan(const Inner_Msg_Ex_t& env);
    void HandleMouse(const Inner_Msg_Ex_t& env);
    void HandleSyncTime(const Inner_Msg_Ex_t& env);
    void HandleSearch(int family);
    // Sends 202 for the device with the request saved as its context; 0 (the answer comes later).
    int LoginFirst(const Inner_Msg_Ex_t& env);
    // Answers with param[4] cleared.
    int AnswerClearingBuffer(const Inner_Msg_Ex_t& env, int result);
    void SendSearchNotice(int result, int count, int fac);
    bool StartSearch(int slot, NetSdkApi* api);

    static int SearchLoop(void* job);

    SdkRegistry* const m_registry;
    const int m_searchWaitMs;
    std::array<std::unique_ptr<CMyThread>, kSearchSlots> m_searchThreads;
    std::array<SearchJob, kSearchSlots> m_jobs;
};
