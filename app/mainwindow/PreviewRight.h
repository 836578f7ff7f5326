#pragma once
// The start-page restore's use of the live-preview right (UserRights.h): a saved live window is
// reopened only when the user may watch its channel.
//
// Threads: the GUI thread (the context's channel-rights map is filled by the login on that thread).
#include <vector>

#include "PagePersistence.h"

// The saved live windows of page 0 to reopen on a split window of paneCount panes (in file order,
// playing, with the preview right); a window without the right is passed over.
std::vector<PagePersistence::SavedWindow>
WindowsWithPreviewRight(const PagePersistence::SavedPreview& preview, int paneCount);
