#pragma once
// Farlook: the DDNS client. The program links libFarlook.so (bin/) and asks it for the current address
// and port of a device registered by its id (serial number) with a DDNS server.
//
//   int h = Farlook_ConnectDDNSServer("127.0.0.1", 29011);   // < 0: no connection
//   FARLOOK_ANSWER a;                                         // zeroed by the caller
//   int r = Farlook_QueryDevByID(h, "ZVN8108A0001", &a, 6000); // 0: found, else FARLOOK_ERR_*
//   Farlook_Close(h);
//
// The server speaks the protocol of wire/FarlookWire.h over TCP. Texts are zero-terminated UTF-8.
// Threads: every function may be called from any thread; one connection serves one query at a time
// (a second query on it waits for the first). No callbacks.

#include <stdint.h>

#if defined(FARLOOK_BUILD)
#define FARLOOK_API __attribute__((visibility("default")))
#else
#define FARLOOK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Result codes of a query (and their meaning to the program, which shows a text for each).
#define FARLOOK_OK 0
#define FARLOOK_ERR_INVALID_ADDRESS 2 // invalid server address or port
#define FARLOOK_ERR_CONNECT 3         // cannot connect to the server
#define FARLOOK_ERR_SEND_LOGIN 4      // the server's login could not be sent
#define FARLOOK_ERR_LOGIN 5           // user name or password refused
#define FARLOOK_ERR_LOGIN_TIMEOUT 6   // no answer to the login
#define FARLOOK_ERR_SEND_QUERY 7      // the query could not be sent (also: bad handle or argument)
#define FARLOOK_ERR_NOT_FOUND 8       // the server knows no device of this id
#define FARLOOK_ERR_QUERY_TIMEOUT 9   // no (complete, well-formed) answer within the time-out

#define FARLOOK_MAX_ID_BYTES 63

// A device's entry on the server (284 bytes). A device announces either one port (nPort, the three
// ports below all 0) or its web, media and mobile ports.
typedef struct FARLOOK_ANSWER {
    char szDevId[64];        //   0 the id asked for
    char szAddress[68];      //  64 the device's current address, zero-terminated
    int32_t nPort;           // 132 the device's one port (older registrations)
    int32_t nReserved136;    // 136
    int32_t nWebPort;        // 140
    int32_t nMediaPort;      // 144 the port the device is logged in on
    int32_t nMobilePort;     // 148
    uint8_t byReserved[132]; // 152
} FARLOOK_ANSWER;

// A connection to the server at szServer (a dotted IPv4 address) and nPort; a handle >= 1, or a negative
// value when no connection could be made (-FARLOOK_ERR_INVALID_ADDRESS or -FARLOOK_ERR_CONNECT).
FARLOOK_API int Farlook_ConnectDDNSServer(const char* szServer, int nPort);
// Asks the server for the device szDevId (at most 63 bytes) and waits at most nTimeoutMs. 0: found, and
// pAnswer (284 bytes) holds the entry; otherwise a FARLOOK_ERR_* code and pAnswer is untouched.
FARLOOK_API int Farlook_QueryDevByID(int hConn, const char* szDevId, void* pAnswer, int nTimeoutMs);
// Closes the connection; 0, or -1 for an unknown handle.
FARLOOK_API int Farlook_Close(int hConn);

#ifdef __cplusplus
} // extern "C"

#include <cstddef>
static_assert(sizeof(FARLOOK_ANSWER) == 284, "FARLOOK_ANSWER layout");
static_assert(offsetof(FARLOOK_ANSWER, szAddress) == 64 && offsetof(FARLOOK_ANSWER, nPort) == 132 &&
                  offsetof(FARLOOK_ANSWER, nWebPort) == 140 && offsetof(FARLOOK_ANSWER, nMediaPort) == 144 &&
                  offsetof(FARLOOK_ANSWER, nMobilePort) == 148,
              "FARLOOK_ANSWER offsets");
#endif
