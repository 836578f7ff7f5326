/*
 * Binds WindowsToRestore to the user's live-preview right, checked for each saved device and
 * channel.
 */
#include "PreviewRight.h"

#include "UserRights.h"

std::vector<PagePersistence::SavedWindow>
WindowsWithPreviewRight(const PagePersistence::SavedPreview& preview, int paneCount)
{
    return PagePersistence::WindowsToRestore(preview, paneCount, [](int devId, int channel) {
        return UserRights::HasPreviewRight(devId, channel);
    });
}
