/*
 * Lookup rules for split panes: rounding a pane count up to a layout, the ratio list, and the
 * mapping between pane-menu ids and ratios, where id = scale + 12 for ratios 3..10.
 */
#include "VideoPaneRules.h"

#include "TextKey.h"

namespace VideoPaneRules {

int RoundSplitCount(int n)
{
    if (n <= 1)
        return 1;
    if (n <= 4)
        return 4;
    if (n <= 6)
        return 6;
    if (n <= 8)
        return 8;
    // 9 has a layout of its own; 10 goes on to 16.
    if (n == 9)
        return 9;
    if (n <= 16)
        return 16;
    if (n <= 36)
        return 36;
    return 64;
}

const std::vector<ScaleItem>& ScaleItems()
{
    static const std::vector<ScaleItem> items = {
        {TEXT_KEY("LiveView.Original"), true, 0},
        {TEXT_KEY("LiveView.Full-Win"), true, 1},
        {"4:3", false, 3},
        {"3:4", false, 4},
        {"5:4", false, 5},
        {"4:5", false, 6},
        {"16:9", false, 7},
        {"9:16", false, 8},
        {"64:9", false, 9},
        {"9:64", false, 10},
    };
    return items;
}

int ScaleOfMenuId(int id)
{
    if (id == 12)
        return 0;
    if (id == 13)
        return 1;
    // Id 14 and ratio 2 have no entry, so the mappings skip them: 15 -> 3, 22 -> 10.
    if (id >= 15 && id <= 22)
        return id - 12;
    return -1;
}

int MenuIdOfScale(int scale)
{
    if (scale == 0)
        return 12;
    if (scale == 1)
        return 13;
    if (scale >= 3 && scale <= 10)
        return scale + 12;
    return -1;
}

bool IsNoRegionFamily(int fac)
{
    return fac == 4 || fac == 9;
}

} // namespace VideoPaneRules
