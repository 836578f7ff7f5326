#pragma once
// The plug-in's one context: every exported function (QuenSDK.cpp) fetches it with Get() and forwards to
// it. It owns the per-handle tables, the program's message callbacks, the record-query worker, the P2P
// server settings and the bridges through which the device network module's notices, alarms and live
// frames reach the program.
//
// Threads: Get() may be called from any thread; Release() (Quenda_UnInitSDK) only when no other call
// runs. Every other member is called from the program's worker threads, several at once. The bridges run
// on the device module's threads. Locks: each table has its own (PluginTables.h), and so has each message
// callback (ProgramCallback.h); m_p2pMutex guards the P2P server settings; m_portServerMutex serialises
// port mapping (a logout frees its port without it). No lock is held while the program is called back.

#include "FlowLog.h"
#include "Linkwright.h"
#include "PluginTables.h"
#include "ProgramCallback.h"
#include "QuenSDK.h"
#include "RecordQuery.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace quensdk {

class PluginContext {
public:
    // The context, created on first use.
    static PluginContext* Get();
    // The device module's clean-up, then the context is destroyed; the next Get() creates a fresh one.
    static void Release();

    // Init and message callbacks. When SetMessageCallback returns, the callback it replaced is not
    // running (unless it is called from inside that callback) and is not called again.
    bool Init(int familyKey);
    void SetMessageCallback(int kind, void* callback, void* user);
    bool InitP2PServerAddress(const char* server, int value, const char* text1, const char* text2, int kind);

    // Login.
    int Login(const char* address, int port, const char* user, const char* password, LOGIN_DEVICE_INFO* info,
              int* error, int loginType);
    bool Logout(int loginHandle);

    // Live stream, talk and PTZ.
    int StartRealPlay(int loginHandle, int channel, int streamType, QUENDA_RealDataCallback callback,
                      void* user, int* error);
    bool StopRealPlay(int streamHandle);
    // Command 10 reads the channel's presets into data (a QUEN_PTZ_PRESET_LIST).
    bool SendPtz(int loginHandle, int channel, int code, const PtzCommandParam* param, void* data);
    bool ReadPresets(int loginHandle, int channel, QUEN_PTZ_PRESET_LIST* list);

    // Records.
    int QueryRecordFile(const VG_Record_Query_Info* query, QUENDA_RecordQueryCallback callback, void* user);

    // LAN search.
    bool SearchDevice(SEARCH_DEVICE_INFO* list, int* count, int searchValue);

    int FamilyKey() const { return m_familyKey; }
    // Channel-link firmware gate of the configuration records, per login (PluginTables.h).
    FirmwareGates& ChannelLinkGates() { return m_channelLinkGates; }

    // For tests: the stream table.
    const StreamTable& Streams() const { return m_streams; }

    // Bridges registered with the device network module; user is the context.
    static int NoticeBridge(int loginHandle, int kind, int value, void* user);
    static int AlarmBridge(int loginHandle, LW_ALARM_INFO* alarm, int length, void* user);
    static int StreamBridge(int streamHandle, LW_FRAME_DESC* frame, void* user);

private:
    PluginContext();
    ~PluginContext();

    // P2P server settings from QUENDA_InitP2PServerAddress.
    struct P2PSettings {
        std::string server; // kind 2
        int value = 0;
        std::string serverText;
        std::string mapServer; // kind 3: the port-mapping server
        int mapPort = 8888;
        std::string account;
        std::string password;
    };

    // Outcome of mapping a local port to a device id (login type 3).
    struct PortMapping {
        enum Result { Mapped, NoServer, AlreadyLoggedIn, Refused } result = NoServer;
        int code = 0; // Refused: the module's error code
    };
    PortMapping MapLocalPort(P2PConnectionInfo* record, uint16_t* localPort);
    void FreeLocalPort(int localPort);

    StreamTable m_streams;
    AlarmStates m_alarms;
    P2PTable m_p2p;
    FirmwareGates m_channelLinkGates;
    std::unique_ptr<RecordQueryWorker> m_queries;
    FlowLog m_flowLog;

    ProgramCallback<QUENDA_EventCallback> m_eventCallback;   // message kind 0
    ProgramCallback<QUENDA_NoticeCallback> m_noticeCallback; // message kind 3

    std::atomic<int> m_familyKey{0};

    std::mutex m_p2pMutex;
    P2PSettings m_p2pSettings; // guarded by m_p2pMutex

    // Held through one port mapping, so that two mappings never both create a port server. Freeing a
    // mapped port (a logout) does not take it: it must not wait for another device's mapping.
    std::mutex m_portServerMutex;
    std::atomic<int> m_portServer{0}; // the module's port server, 0 none yet; set under m_portServerMutex
};

} // namespace quensdk
