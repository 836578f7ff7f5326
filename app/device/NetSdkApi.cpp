/*
 * Initialises the plug-in on construction: the SDK first, then its P2P relay address.
 */
#include "NetSdkApi.h"

NetSdkApi::NetSdkApi(int fac, void* module, const P2pRelaySettings& relay) : m_fac(fac), m_module(module)
{
    InitSDK(fac);
    InitP2PServerAddress(relay.server.c_str(), relay.port, relay.account.c_str(), relay.password.c_str(),
                         relay.kind);
}
