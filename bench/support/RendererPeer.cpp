/*
 * Builds one QImageRender per pane, initialised on that pane, and hands out per-stream hooks that
 * pass each decoded frame's first three planes to the renderer of that pane.
 */
#include "RendererPeer.h"

#include "QImageRender.h"

namespace bench {

RendererPeer::RendererPeer(const std::vector<QWidget*>& panes)
{
    for (QWidget* pane : panes) {
        auto render = std::make_unique<QImageRender>();
        render->Init(pane);
        m_renders.push_back(std::move(render));
    }
}

RendererPeer::~RendererPeer() = default;

PictureHook RendererPeer::hookFor(int i)
{
    // at() throws for an index outside the panes. The hook keeps only a raw pointer, so it is
    // usable only while the peer lives.
    QImageRender* render = m_renders.at(size_t(i)).get();
    return [render](const AVFrame* frame) {
        if (!render->PaneWantsPicture())
            return;
        const unsigned char* const planes[3] = {frame->data[0], frame->data[1], frame->data[2]};
        const int strides[3] = {frame->linesize[0], frame->linesize[1], frame->linesize[2]};
        // A frame without a pts is drawn with time 0.
        render->Draw(planes, strides, frame->width, frame->height, nullptr,
                     frame->pts != AV_NOPTS_VALUE ? frame->pts : 0);
    };
}

} // namespace bench
