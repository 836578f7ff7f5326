#pragma once
// The rules of the device login as plain functions: the plug-in's login type of a connection mode, the
// login state of a refusal, the retry schedule, and the reader of the screen sizes block.
#include <cstdint>

// Login type handed to the plug-in for a device's ConnectMode: 3 -> 1, 4 -> 2, 5 -> 3, 7 -> 5, 8 -> 6,
// 9 -> 7, any other mode 0 (direct).
int LoginTypeOfConnectMode(int connectMode);

// The record's LoginState (0 offline .. 10 unknown error) for the error a refused login reported.
// kLoginErrorNotSet (the plug-in left it) gives 0.
constexpr int kLoginErrorNotSet = 32;
int LoginStateOfError(int error);
constexpr int kLoginStateOnline = 11;

// The data manager's login-state table of a device.
constexpr int kLoginTableLoggedOut = 0;
constexpr int kLoginTableLoggedIn = 2;
constexpr int kLoginTableConnectionLost = 3;

// Whether a device's link is up: it holds a login handle and its login-state table does not say the
// link was lost. The plug-in's report of a lost link marks the table at once; the handle is cleared
// only when the logout that follows has run.
bool LinkUp(int loginHandle, int loginTableState);
// LinkUp of a device of the data manager; false for an unknown device. Any thread.
bool DeviceLinkUp(int devId);

// One device of the retry queue. A device is tried on each of its first three visits, then on every
// fifth: tries counts up to 3, turn runs 1..5 once tries has reached 3.
struct RetryEntry {
    int devId = 0;
    int tries = 0; // 0..3
    int turn = 0;  // 0..5

    bool IsDue() const { return tries < 3 || turn % 5 == 0; }
    void OneMoreTry()
    {
        tries = tries + 1 > 3 ? 3 : tries + 1;
        turn = turn + 1 > 5 ? 1 : turn + 1;
    }
};

// Configuration command 7 (kScreenSizeBlockBytes): 16 texts of 32 bytes ("width*height"), then two
// ints, the second the index of the current text. False, and nothing written, when the index is outside
// 0..15 or its text has no asterisk.
constexpr int kScreenSizeBlockBytes = 520;
bool ScreenSizeFromBlock(const unsigned char* block, int* width, int* height);
