#include "CLogicMdl.h"

CLogicMdl::CLogicMdl() = default;
CLogicMdl::~CLogicMdl() = default;
