/*
 * Plans in one pass. Families with no wait get slots in registry order, then 3, 5 and 1 are
 * appended, waiting on 11, 0 and 5 only if that family actually got a slot.
 */
#include "LanSearchPlan.h"

#include <algorithm>

std::vector<LanSearchStep> PlanLanSearch(const std::vector<int>& loaded, int family, int maxSlots,
                                         std::vector<int>* skipped)
{
    auto isLoaded = [&](int fac) { return std::find(loaded.begin(), loaded.end(), fac) != loaded.end(); };
    // Family 3 is held back only when 11 is loaded; otherwise it starts like any other family.
    const bool threeWaitsForEleven = isLoaded(3) && isLoaded(11);
    std::vector<LanSearchStep> steps;
    bool ran0 = false, ran5 = false, ran11 = false, aside1 = false, aside3 = false, aside5 = false;
    auto add = [&](int fac, int waitFor) {
        if (int(steps.size()) >= maxSlots) {
            if (skipped)
                skipped->push_back(fac);
            return false;
        }
        steps.push_back(LanSearchStep{fac, waitFor});
        return true;
    };
    for (int fac : loaded) {
        if (family != kSearchAllFamilies && fac != family)
            continue;
        if (fac == 5) {
            aside5 = true;
        } else if (fac == 1) {
            aside1 = true;
        } else if (fac == 3 && threeWaitsForEleven) {
            aside3 = true;
        } else if (add(fac, -1)) {
            ran0 = ran0 || fac == 0;
            ran11 = ran11 || fac == 11;
        }
    }
    if (aside3)
        add(3, ran11 ? 11 : -1);
    // Example: loaded {0, 5, 1}, all families and 8 slots give (0,-1), (5,0), (1,5). With one slot
    // only 0 starts, and 5 and 1 land in skipped.
    if (aside5)
        ran5 = add(5, ran0 ? 0 : -1);
    if (aside1)
        add(1, ran5 ? 5 : -1);
    return steps;
}
