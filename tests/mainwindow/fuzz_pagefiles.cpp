// LastPage.xml and preview.xml come from disk and may be damaged or edited by hand: whatever they
// hold, the readers keep only windows, tabs and live windows within bounds, a failed read leaves
// nothing, and replaying the tabs never moves the current tab forward.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "FuzzRequire.h"
#include "PagePersistence.h"
#include "XmlStoreFile.h"

using namespace PagePersistence;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<SavedPage> pages;
    if (ParseLastPage(text, &pages) == kStoreOk) {
        for (const SavedPage& p : pages) {
            Require(p.no >= kMainWindow && p.no < kSecondaryWindows);
            for (int type : p.tabTypes)
                Require(IsKnownTabType(type));
            int opened = 0;
            const int current =
                ReplayTabs(p, [&opened](int type) { return type != kDeviceCfgTab && ++opened; });
            Require(current <= p.current);
        }
    } else {
        Require(pages.empty());
    }
    SavedPreview preview;
    if (ParsePreview(text, &preview) == kStoreOk) {
        Require(preview.planId.size() <= 255);
        for (const SavedWindow& w : preview.windows)
            Require(w.wndNo >= 0 && w.wndNo < kLiveWindows);
        Require(WindowsToRestore(preview, 75, [](int, int) { return true; }).size() <=
                preview.windows.size());
    } else {
        Require(preview.windows.empty());
    }
    return 0;
}
