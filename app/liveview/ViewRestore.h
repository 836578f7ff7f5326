#pragma once
// Restoring a saved view on a live-view page, after the page has closed its windows and taken the
// view's split count: each window entry that can be opened is written into the page's window-state
// record (device, channel, stream, opener kind 1, live, playing, reopen wanted, open option), the
// login module is told to keep the device logged in, the window gets its title, and the main
// window starts the pages' reconnect timers, which open the windows once their devices are logged
// in. Nothing is opened here directly.
//
// Entries that cannot be restored are skipped and the rest still restored: an incomplete entry,
// one not marked as playing, numbers that do not read as numbers, a window outside 0..74, a stream
// other than main (1) or sub (2), a channel the user may not watch, an unknown device.
//
// Threads: the GUI thread. The device is looked up before the window-state lock is taken (the
// device lock comes first).
#include <QString>
#include <functional>
#include <vector>

#include "XMLViewInfo.h"

// One window of a view that is to be reopened.
struct ViewWindowToOpen {
    int window = 0; // 0..74 within the page
    int devId = 0;
    int channel = 0;
    int streamType = 1; // 1 main, 2 sub
    int openOption = 0; // the open option value (NerverFocus)
};

// The split count a view asks for: ScreenNumber when it reads as a number above 0, else 0 (the
// page keeps its split).
int ViewSplitCount(const VIEW_INFO& view);

// The entries of the view to reopen, in file order (see above); hasRight(key) tells whether the
// user may watch the channel of the key "device id:channel". refused (optional) receives the number
// of entries left out for the right alone.
std::vector<ViewWindowToOpen> WindowsToReopen(const VIEW_INFO& view,
                                              const std::function<bool(const QString& key)>& hasRight,
                                              int* refused = nullptr);

// Prepares the windows on live page 0..3 (devices unknown to the data manager are skipped) and,
// when at least one was prepared, asks the main window to start the reconnect timers. Returns the
// windows prepared.
int PrepareViewWindows(int page, const std::vector<ViewWindowToOpen>& windows);

// WindowsToReopen with the logged-in user's rights, then PrepareViewWindows. When windows were left
// closed for lack of the Preview right, the operator is told so (a tip of the main window).
int RestoreViewWindows(int page, const VIEW_INFO& view);
