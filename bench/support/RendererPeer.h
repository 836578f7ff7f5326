#pragma once
// The reference of the pipeline benchmark: bare libavcodec decoding (a hook of the paced streams of
// LiveRig.h) followed by the work the program's renderer does for each picture, done by the renderer
// itself (QImageRender): the pane is asked whether it wants a picture (a shown pane that has not painted
// its last one does not: the picture is skipped, as the program's frame store skips converting it), and
// a wanted picture is scaled and converted to the pane's size and handed to the pane. What the program
// adds around that (the decoder library's port and buffer, the decode channel, the frame store) is what
// the comparison shows.
//
// Built and deleted on the GUI thread, after the panes and before them; hookFor's hooks run on the
// streams' threads (one thread per stream) and must have returned before the peer is deleted.

#include "BareDecode.h"

#include <memory>
#include <vector>

class QImageRender;
class QWidget;

namespace bench {

class RendererPeer {
public:
    // Every pane must be a VideoSink.
    explicit RendererPeer(const std::vector<QWidget*>& panes);
    ~RendererPeer();
    RendererPeer(const RendererPeer&) = delete;
    RendererPeer& operator=(const RendererPeer&) = delete;

    // The picture hook of stream i: renders the picture into pane i.
    PictureHook hookFor(int i);

private:
    std::vector<std::unique_ptr<QImageRender>> m_renders;
};

} // namespace bench
