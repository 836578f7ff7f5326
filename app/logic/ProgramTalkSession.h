#pragma once
// The talk sessions the talk module makes in the program (LogicEnvironment::talk left empty).
#include "LogicEnvironment.h"

std::unique_ptr<ITalkSession> MakeProgramTalkSession(int devId, int audioFormat);
