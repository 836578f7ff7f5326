#pragma once
// The talk sessions the talk module makes when the environment gives no factory: the device layer's
// TalkSession, on the given decode-channel pool and SDK registry (null: the program's).
#include "LogicEnvironment.h"

class DecodeChannelPool;
class SdkRegistry;

std::unique_ptr<ITalkSession> MakeProgramTalkSession(int devId, int audioFormat, DecodeChannelPool* pool,
                                                     SdkRegistry* registry);
