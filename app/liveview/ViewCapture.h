#pragma once
// What a saved view holds of a live-view page: the split count and, for each of the first
// split-count windows that the operator opened (opener kind 1), its channel and stream. Idle
// windows and windows that the tour filled (kind 3) are not part of a view.
//
// Threads: the GUI thread. CaptureLivePage reads the context's window-state records under their
// lock; CaptureView reads only what recordOf hands it.
#include <QString>
#include <functional>

#include "XMLViewInfo.h"

class CPlayWndInfo;

// The opener kind of a window that the operator opened from a tree or a view.
constexpr int kWndKindOperator = 1;

// The window entry of a view for a live window's record: window number, stream type, device id,
// channel, play status, show type "0" and the open option value (device id and open option written
// as unsigned numbers).
VIEW_WND_INFO ViewWindowOf(const CPlayWndInfo& wnd);

// A view named name in the group groupId (decimal text) of the split count: ScreenNumber is the
// count, and windows 0..splitCount - 1 whose record (recordOf(i), null for none) has opener kind 1
// give one entry each, in window order. The id is left empty (the store gives it).
VIEW_INFO CaptureView(const QString& name, const QString& groupId, int splitCount,
                      const std::function<const CPlayWndInfo*(int window)>& recordOf);

// The same over the live records of page 0..3 in the application context.
VIEW_INFO CaptureLivePage(int page, int splitCount, const QString& name, const QString& groupId);
