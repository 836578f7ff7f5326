#pragma once
// One window that shows a decode channel: created by the channel (CDecodeChannel::AddWindow) and shared
// with the frame store (NewPlayer), which keys the window's store by the entry's address. Shared
// ownership (std::shared_ptr) keeps an entry alive while a queued store operation or a decoder
// thread's draw still uses it after the channel dropped it. Immutable after creation.
#include <memory>

class QWidget;

struct DecodeWindowEntry {
    QWidget* pane = nullptr; // the pane widget the pictures go to (a VideoSink to show anything)
    int kind = 0;            // the opener's WndKind; kind 4 (the single window) gets no size signals
    // The store keeps a copy of every picture for the paused repaint. Channels that never pause (the
    // live ports) leave it off and spare the copy.
    bool keepsLast = true;
};

using DecodeWindowRef = std::shared_ptr<const DecodeWindowEntry>;
