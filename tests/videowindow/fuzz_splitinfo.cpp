// SplitInfo.xml: any bytes either give sound tables (every normal layout valid, every custom layout
// storable) or leave the tables as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "LibrarySettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SplitLayout normal[LibrarySettings::kTableSize];
    SplitLayout custom[LibrarySettings::kTableSize];
    for (int i = 0; i < LibrarySettings::kTableSize; ++i)
        normal[i] = custom[i] = presetLayout(i);
    const int result =
        parseSplitInfo(QByteArray(reinterpret_cast<const char*>(data), int(size)), normal, custom);
    for (int i = 0; i < LibrarySettings::kTableSize; ++i) {
        if (!normal[i].IsValid() || !custom[i].IsStorable())
            std::abort();
        if (result != 1 && (!(normal[i] == presetLayout(i)) || !(custom[i] == presetLayout(i))))
            std::abort();
        // Whatever was accepted converts to the grid form and back without leaving the lattice.
        SplitGrid grid;
        layoutToGrid(custom[i], grid);
        SplitLayout back;
        gridToLayout(grid, back);
        if (back.paneCount > SplitLayout::kMaxGrid * SplitLayout::kMaxGrid)
            std::abort();
    }
    return 0;
}
