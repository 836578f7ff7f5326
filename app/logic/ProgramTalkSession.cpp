#include "ProgramTalkSession.h"

// STAND-IN until the device layer's talk session is merged: no session can be made, so a talk start
// answers -3.
std::unique_ptr<ITalkSession> MakeProgramTalkSession(int, int)
{
    return nullptr;
}
