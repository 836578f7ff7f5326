#include "CLogicMdl.h"

CLogicMdl::CLogicMdl() = default;
CLogicMdl::~CLogicMdl() = default;

int CLogicMdl::PostMsg(const Inner_Msg_t&)
{
    return 0;
}
