#pragma once
// A test that changes stores as the administrator does (their pages, their saves) holds every menu right,
// so the last gate of each store change (UserRights::MayChange) lets it through. The rights live in the
// application context: call it again after the context is made anew. GUI thread.
#include "CAppContext.h"
#include "UserRights.h"

inline void HoldAllMenuRights()
{
    CAppContext::GetInstance()->nUserRight = MenuRights::kAll;
}
