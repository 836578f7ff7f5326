#pragma once
// The vocabulary of the logic layer: the module ids, the envelope a message travels in between the
// logic threads, and the GUI id ranges that decide which module a GUI message goes to. The message ids
// live with the record (Inner_Msg_ID.h), since the device layer posts one of them too.
#include <cstring>

#include "Inner_Msg_ID.h"
#include "Inner_Msg_t.h"

// Modules of the logic layer (the source and target of an envelope).
enum Logic_Module_ID {
    LOGIC_MDL_ROUTER = 0,   // CLogicMdl's own handlers
    LOGIC_MDL_REALPLAY = 1, // CRealPlayMdl
    LOGIC_MDL_TALK = 2,     // CDevTalkMdl
    LOGIC_MDL_PLAYBACK = 3, // CPlayBackMdl
    LOGIC_MDL_CONFIG = 4,   // CConfigureMdl
    LOGIC_MDL_UNUSED = 5,
    LOGIC_MDL_GUI = 6,   // the main window, through the GUI callback
    LOGIC_MDL_LOGIN = 7, // CLoginDeviceMdl
};

// Results shared by the modules.
constexpr int kLogicOk = 0;
constexpr int kLogicNothingToDo = 1; // e.g. a login of a device that is logged in already
constexpr int kLogicMissing = -1;    // a missing device, plug-in, session or handler
constexpr int kLogicRefused = -2;    // a device refused

// A message inside the logic layer: the record, then where it comes from and where it goes.
struct Inner_Msg_Ex_t {
    Inner_Msg_t msg;
    int source; // Logic_Module_ID
    int target; // Logic_Module_ID
};

static_assert(std::is_trivially_copyable<Inner_Msg_Ex_t>::value, "Inner_Msg_Ex_t is copied as bytes");

// A zeroed record: every builder starts from one.
inline Inner_Msg_t ZeroMsg()
{
    Inner_Msg_t msg;
    std::memset(&msg, 0, sizeof msg);
    return msg;
}
inline Inner_Msg_Ex_t ZeroEnvelope()
{
    Inner_Msg_Ex_t env;
    std::memset(&env, 0, sizeof env);
    return env;
}

// The module a message from the GUI goes to, by its id: 152..199 live view, 202..249 login, 252..349
// configuration, 352..399 talk, 402..499 playback (each inclusive); every other id the router itself.
constexpr int LogicTargetOfGuiId(int id)
{
    if (id >= 152 && id <= 199)
        return LOGIC_MDL_REALPLAY;
    if (id >= 202 && id <= 249)
        return LOGIC_MDL_LOGIN;
    if (id >= 252 && id <= 349)
        return LOGIC_MDL_CONFIG;
    if (id >= 352 && id <= 399)
        return LOGIC_MDL_TALK;
    if (id >= 402 && id <= 499)
        return LOGIC_MDL_PLAYBACK;
    return LOGIC_MDL_ROUTER;
}
