#pragma once
// The peer a user would pick instead of the program: a Qt + FFmpeg viewer. It decodes each stream with
// libavcodec on a thread of its own and, on that thread, scales each picture with libswscale
// (SWS_BILINEAR, the scaler such viewers ask for) straight to the pane's size into a new RGB32 QImage,
// which it hands to the pane (with the picture's pts as its stream time: the moment a paced decode fed
// its access unit); the pane paints it on the GUI thread. The peer presents into the very panes
// the program's wall uses (their latest-frame slot and one queued update()), so the painting on both
// sides is the same code and only decoding and scaling differ.
//
// Built and deleted on the GUI thread, after the panes and before them; hookFor's hooks run on the
// streams' threads (one thread per stream) and must have returned before the peer is deleted.

#include "BareDecode.h"

#include <memory>
#include <vector>

class QWidget;
class VideoSink;
struct SwsContext;

namespace bench {

class ViewerPeer {
public:
    // Every pane must be a VideoSink with its target size set.
    explicit ViewerPeer(const std::vector<QWidget*>& panes);
    ~ViewerPeer();
    ViewerPeer(const ViewerPeer&) = delete;
    ViewerPeer& operator=(const ViewerPeer&) = delete;

    // The picture hook of stream i: scales the picture into pane i.
    PictureHook hookFor(int i);

private:
    struct Stream {
        QWidget* pane = nullptr;
        VideoSink* sink = nullptr;
        SwsContext* scale = nullptr; // used by the stream's thread alone
    };
    static void show(Stream& s, const AVFrame* frame);

    std::vector<std::unique_ptr<Stream>> m_streams;
};

} // namespace bench
