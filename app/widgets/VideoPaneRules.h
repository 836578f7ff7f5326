#pragma once
// The rules of a split video window's panes that the live view and the playback page share: the
// layout that holds a number of panes, the picture ratios of the pane menu with their menu ids, and
// the device families whose pictures cannot be zoomed into a region. Plain functions; reentrant.
#include <vector>

namespace VideoPaneRules {

// The layout that holds n panes: <= 1 -> 1, 2..4 -> 4, 5..6 -> 6, 7..8 -> 8, 9 -> 9, 10..16 -> 16,
// 17..36 -> 36, above -> 64.
int RoundSplitCount(int n);

struct ScaleItem {
    const char* text; // a language key when translated is true
    bool translated;
    int scale; // WndScase
};
// The ten ratios of the tool-bar combo and the pane menu, in their order.
const std::vector<ScaleItem>& ScaleItems();
// The ratio of a pane-menu id 12..22 (12 -> 0, 13 -> 1, 15..22 -> 3..10); -1 for any other id.
int ScaleOfMenuId(int id);
// The pane-menu id of a ratio; -1 for a ratio without an entry.
int MenuIdOfScale(int scale);

// Families whose pictures cannot be zoomed into a region, nor their windows exchanged.
bool IsNoRegionFamily(int fac);

} // namespace VideoPaneRules
