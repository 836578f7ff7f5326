#pragma once
// Portwarden: the P2P port-mapping module. A "port server" stands for a session with a relay server; on
// it, a device id is mapped to a local TCP port on 127.0.0.1 through which the device is reached.
//
// On Linux the relay is local: ids are resolved through the LAN discovery port of the simulated devices
// (UDP on loopback; default 29010, the environment variable PORTWARDEN_DISCOVERY_PORT or
// PORTW_SetDiscoveryPort), and each mapped port is a TCP relay to the device's service port, run by a
// thread of the mapping. The relay waits on no peer: a connection whose client or device takes none of
// the bytes waiting for it for 10 s is closed, and one whose device port does not accept within 5 s.
//
// Every function may be called from any thread. Texts are zero-terminated; ids at most 63 bytes.
//
// Test ids: an id "PWERR-63101" or "PWERR-63102" makes PORTW_DNP_AddPortByChNo answer that error.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(PORTWARDEN_BUILD)
#define PORTW_API __attribute__((visibility("default")))
#else
#define PORTW_API
#endif

#define PORTW_OK 0
#define PORTW_ERR_PARAM 63001          // a null or too long argument
#define PORTW_ERR_NO_SERVER 63002      // the server cannot be reached (only loopback can)
#define PORTW_ERR_HANDLE 63003         // unknown port server
#define PORTW_ERR_LISTEN 63004         // no local port could be opened
#define PORTW_ERR_AUTH 63101           // the relay refused the device's account
#define PORTW_ERR_DEVICE_REFUSED 63102 // the device refused the relay
#define PORTW_ERR_DEVICE_OFFLINE 63112 // no device with that id is online

#define PORTW_STATE_NONE 0
#define PORTW_STATE_CONNECTING 1
#define PORTW_STATE_CONNECTED 2

// Finds the best relay server for serverAddress:port: writes its address (at most 31 bytes and a zero)
// and port. 0 = found.
PORTW_API int PORTW_DNP_GetBestSrv(const char* serverAddress, uint16_t port, char* bestAddress32,
                                   int* bestPort);
// Opens a port server on a relay. mode 1 = TCP. Returns its handle, 0 on failure.
PORTW_API int PORTW_DNP_CreateDevNetPortServer(const char* address, uint16_t port, const char* account,
                                               const char* password, int mode);
// PORTW_STATE_* of a port server (PORTW_STATE_NONE for an unknown handle).
PORTW_API int PORTW_DNP_CheckSrvConnState(int serverHandle);
// Maps a local port to channel chNo of the device with this id, waiting up to timeoutMs for the id to
// resolve. 0 with *localPort set, or a PORTW_ERR_* code.
PORTW_API int PORTW_DNP_AddPortByChNo(int serverHandle, const char* deviceId, int chNo, uint16_t* localPort,
                                      int timeoutMs);
// Closes a mapped port and every connection through it, returning within a fraction of a second
// whatever the peers do. 0, or PORTW_ERR_* for an unknown one.
PORTW_API int PORTW_DNP_DelPort(int serverHandle, uint16_t localPort);
// Copies the module's log lines (at most maxBytes - 1 bytes and a zero) into text, waiting up to waitMs
// for one when there is none; *outBytes gets the length. 0.
PORTW_API int PORTW_DNP_GetLogData(int maxBytes, int* outBytes, char* text, int waitMs);
// Not of the old module: the UDP discovery port ids are resolved through.
PORTW_API void PORTW_SetDiscoveryPort(int port);

#ifdef __cplusplus
}
#endif
