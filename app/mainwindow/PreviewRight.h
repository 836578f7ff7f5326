#pragma once
// The live-preview right of the logged-in user for one channel, and the start-page restore's use of
// it: a saved live window is reopened only when the user may watch its channel.
//
// Threads: the GUI thread (the context's channel-rights map is filled by the login on that thread).
#include <QMap>
#include <QString>
#include <vector>

#include "PagePersistence.h"

// The channel key of the rights map: device id, ":", channel number.
QString ChannelRightKey(int devId, int channel);
// True when the map holds "admin" -> "admin" (the administrator may watch every channel), or when the
// key's value read as a decimal number has bit 0 (live preview) set.
bool HasPreviewRight(const QMap<QString, QString>& rights, const QString& key);
// The same against the logged-in user's map in the application context.
bool HasPreviewRight(const QString& key);

// The saved live windows of page 0 to reopen on a split window of paneCount panes (in file order,
// playing, with the preview right); a window without the right is passed over.
std::vector<PagePersistence::SavedWindow>
WindowsWithPreviewRight(const PagePersistence::SavedPreview& preview, int paneCount);
