// Login, logout and the P2P port mapping of the context.

#include "PluginContext.h"

#include "ModuleRecords.h"
#include "PluginTrace.h"
#include "TextConvert.h"

#include <cstring>

#include "Portwarden.h"

namespace quensdk {

namespace {

constexpr int kP2PIdWaitMs = 20000;      // a P2P id is resolved through the relay first
constexpr int kPortMappedWaitMs = 10000; // a mapped port relays to the device
constexpr int kMapPortWaitMs = 20000;
constexpr int kUserBytes = 256;

// Translates the port-mapping module's refusals the program knows; 0 for any other.
int TranslateMappingError(int code)
{
    switch (code) {
    case 63101:
        return QUEN_ERR_P2P_NO_SUCH_USER;
    case 63102:
        return QUEN_ERR_P2P_WRONG_PASSWORD;
    case 63112:
        return QUEN_ERR_P2P_HOST_NOT_FOUND;
    // Any other code leaves the caller's error as it was.
    default:
        return 0;
    }
}

} // namespace

int PluginContext::Login(const char* address, int port, const char* user, const char* password,
                         LOGIN_DEVICE_INFO* info, int* error, int loginType)
{
    // Refused without writing an error.
    if (!address || !info)
        return 0;
    int scratchError = 0;
    // The scratch target lets every later step write *error without a null check.
    if (!error)
        error = &scratchError;

    // Only these three login types keep a record in the P2P table.
    const bool p2pRecord = loginType == QUEN_LOGIN_KELVAP2P || loginType == QUEN_LOGIN_TUNNEL_A ||
                           loginType == QUEN_LOGIN_TUNNEL_B;
    P2PConnectionInfo record;
    if (p2pRecord) {
        // The record is kept under the id; an id that does not fit its field is no id of ours.
        if (!CopyText(record.deviceId, sizeof record.deviceId, address, size_t(-1)))
            return 0;
        // The result is ignored: an unknown id keeps the fresh record, whose state -24 is not
        // mapped, while a known id brings back its port, state and login handle.
        m_p2p.FindById(record.deviceId, &record);
        record.loginType = loginType;
    }

    std::string target = address;
    int waitMs = 0, p2pFlag = 0, extraFlags = 0;
    // Only the low four bits are compared, so a type with higher bits set still takes this path.
    if ((loginType & 0xF) == QUEN_LOGIN_P2P_ID) {
        waitMs = kP2PIdWaitMs;
        extraFlags = LW_LOGIN_P2P_ID;
        const int checked = LW_CheckP2PId(address);
        // A held id is released and the login fails without an error code.
        if (checked == LW_ERR_P2P_ID_HELD) {
            LW_ReleaseP2PId(address);
            return 0;
        }
        if (checked < 0)
            return 0;
    } else if (loginType == QUEN_LOGIN_KELVAP2P) {
        uint16_t localPort = 0;
        // Reuses the port server when connected and refuses a device that is mapped and already
        // logged in.
        const PortMapping mapping = MapLocalPort(&record, &localPort);
        if (mapping.result != PortMapping::Mapped) {
            // The trace shows the existing login handle for a repeat login, else the module's
            // code.
            Trace("GetKelvaP2PIPPort %s--%d--handle:%d\n", address, port,
                  mapping.result == PortMapping::AlreadyLoggedIn ? record.loginHandle : mapping.code);
            if (mapping.result == PortMapping::Refused)
                if (const int translated = TranslateMappingError(mapping.code))
                    *error = translated;
            return 0;
        }
        waitMs = kPortMappedWaitMs;
        p2pFlag = 1;
        // The login goes to the local mapped port, which relays to the device.
        target = "127.0.0.1";
        port = localPort;
    } else if (loginType == QUEN_LOGIN_TUNNEL_A) {
        extraFlags = LW_LOGIN_P2P_TUNNEL_A;
    } else if (loginType == QUEN_LOGIN_TUNNEL_B) {
        extraFlags = LW_LOGIN_P2P_TUNNEL_B;
    }

    LW_DEVICE_INFO device;
    // Zeroed so that any count the module leaves unset reads as 0 in the checks.
    std::memset(&device, 0, sizeof device);
    char ansiUser[kUserBytes];
    // The name is converted from UTF-8 into a 256-byte buffer; a null name and password become
    // empty.
    Utf8ToAnsi(user ? user : "", ansiUser, sizeof ansiUser);
    int outValue = 0;
    const int handle = LW_Login(target.c_str(), uint16_t(port), ansiUser, password ? password : "", &device,
                                extraFlags, &outValue, waitMs, p2pFlag);

    // A failed P2P login keeps its record, marked failed and without a mapped port.
    auto forgetFailedP2P = [&] {
        if (!p2pRecord)
            return;
        // Only the mapped kind has a local port to free; state -1 makes Mapped false, so the next
        // login maps again.
        if (loginType == QUEN_LOGIN_KELVAP2P)
            FreeLocalPort(record.localPort);
        record.mappingState = -1;
        record.localPort = 0;
        m_p2p.Store(record);
    };
    // The module's out-value becomes the error code.
    if (handle == 0) {
        forgetFailedP2P();
        *error = outValue;
        return 0;
    }
    const char* reason = nullptr;
    const LoginCounts counts = CheckLoginCounts(device, &reason);
    if (counts != LoginCounts::Usable) {
        Trace("get devinfo error------------- %s (analog %d, digital %d, video %d)\n", reason,
              int(device.analogChannels), int(device.digitalChannels), int(device.videoChannels));
        // The module accepted the login, so it is logged out again before refusing.
        LW_Logout(handle);
        forgetFailedP2P();
        // NoChannels leaves the caller's error unchanged.
        if (counts == LoginCounts::Nonsense)
            *error = QUEN_ERR_BAD_DEVICE_INFO;
        return 0;
    }
    FillLoginInfo(device, outValue, info);
    // Opens the channel AlarmBridge depends on; Logout closes it.
    LW_OpenAlarmChannel(handle);
    if (p2pRecord) {
        record.loginHandle = handle;
        // With the handle stored, FindByLogin finds the record for a longer stream wait and for
        // Logout.
        m_p2p.Store(record);
    }
    return handle;
}

bool PluginContext::Logout(int loginHandle)
{
    // The result reports only the alarm channel's close; the logout itself is not checked.
    const bool closed = LW_CloseAlarmChannel(loginHandle) != 0;
    if (!closed)
        Trace("sdk_closeAlarmChan----%d", int(closed));
    LW_Logout(loginHandle);
    P2PConnectionInfo record;
    if (m_p2p.FindByLogin(loginHandle, &record)) {
        if (record.loginType == QUEN_LOGIN_KELVAP2P) {
            Trace("DisconnectDevice ------------- Login_KelvaP2P----\n");
            FreeLocalPort(record.localPort);
        } else {
            Trace("DisconnectDevice ------------- Login_TunnelP2P----\n");
        }
        // Port and handle are cleared but the record stays under its id, so a later login finds
        // it.
        record.localPort = 0;
        record.loginHandle = 0;
        m_p2p.Store(record);
    }
    m_alarms.EraseLogin(loginHandle);
    m_channelLinkGates.EraseLogin(loginHandle);
    // Per-login state goes last, after the module has logged out.
    m_streams.EraseLogin(loginHandle); // the module closed the login's streams with it
    return closed;
}

PluginContext::PortMapping PluginContext::MapLocalPort(P2PConnectionInfo* record, uint16_t* localPort)
{
    PortMapping outcome;
    // The settings are copied and their lock released before the port-server lock is taken, so the
    // two are never held together and a slow mapping does not block InitP2PServerAddress.
    P2PSettings settings;
    {
        std::lock_guard<std::mutex> lock(m_p2pMutex);
        settings = m_p2pSettings;
    }
    std::lock_guard<std::mutex> lock(m_portServerMutex);
    // A server is created on first use and again whenever the existing one reports a state other
    // than connected.
    if (m_portServer == 0 || PORTW_DNP_CheckSrvConnState(m_portServer) != PORTW_STATE_CONNECTED) {
        char best[32] = {};
        int bestPort = 0;
        if (PORTW_DNP_GetBestSrv(settings.mapServer.c_str(), uint16_t(settings.mapPort), best, &bestPort) !=
            0) {
            Trace("GetBestSrv error\n");
            return outcome;
        }
        // Forces a terminator in case the module filled all 32 bytes.
        best[sizeof best - 1] = 0;
        const int server = PORTW_DNP_CreateDevNetPortServer(
            best, uint16_t(bestPort), settings.account.c_str(), settings.password.c_str(), 1);
        if (server == 0) {
            Trace("CreateDevNetPortServer handle:%d\n", server);
            return outcome;
        }
        m_portServer = server;
    }
    // Checked after the server step, so a repeat login still refreshes a lost server connection.
    if (record->Mapped() && record->loginHandle != 0) {
        outcome.result = PortMapping::AlreadyLoggedIn;
        return outcome;
    }
    uint16_t port = 0;
    // Waits up to 20 seconds for the relay to hand out a local port.
    const int code = PORTW_DNP_AddPortByChNo(m_portServer, record->deviceId, 1, &port, kMapPortWaitMs);
    if (code != 0) {
        Trace("nReturn error %d\n", code);
        outcome.result = PortMapping::Refused;
        outcome.code = code;
        return outcome;
    }
    *localPort = port;
    record->localPort = port;
    // State 0 makes the record count as mapped.
    record->mappingState = 0;
    Trace("the port is :%d\n", record->localPort);
    outcome.result = PortMapping::Mapped;
    return outcome;
}

void PluginContext::FreeLocalPort(int localPort)
{
    // Port 0 means nothing was mapped; this runs without m_portServerMutex, reading the atomic
    // server handle.
    if (localPort != 0)
        PORTW_DNP_DelPort(m_portServer, uint16_t(localPort));
}

} // namespace quensdk
