#pragma once
// The order in which a LAN search runs the plug-ins of the families asked for. Some families' modules
// share the discovery port and must not search at once: family 3 waits for family 11 (when both are
// loaded), family 5 for family 0, and family 1 for family 5; every other family starts at once.
#include <vector>

constexpr int kSearchAllFamilies = 16;

struct LanSearchStep {
    int fac = 0;
    int waitFor = -1; // the family whose search must end before this one starts; -1 none
};

// loaded: the families of the loaded plug-ins in the registry's order; family: the one asked for, or
// kSearchAllFamilies. The steps in start order; at most maxSlots steps start, the others are returned
// in skipped.
std::vector<LanSearchStep> PlanLanSearch(const std::vector<int>& loaded, int family, int maxSlots,
                                         std::vector<int>* skipped);
