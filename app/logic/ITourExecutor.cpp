/*
 * One stored pointer each for the tour executor and the e-map opener: setters overwrite, getters
 * return null until set.
 */
#include "ITourExecutor.h"

namespace {
ITourExecutor* s_executor = nullptr;
IEmapOpener* s_emap = nullptr;
} // namespace

void SetTourExecutor(ITourExecutor* executor)
{
    s_executor = executor;
}

ITourExecutor* GetTourExecutor()
{
    return s_executor;
}

void SetEmapOpener(IEmapOpener* opener)
{
    s_emap = opener;
}

IEmapOpener* GetEmapOpener()
{
    return s_emap;
}
