/*
 * Turns one decoded picture into a JPEG or BMP image in memory, and writeSnapshot saves that image
 * to a file only once encoding has succeeded. Encoding opens the chosen libavcodec encoder at the
 * picture's size, converts the three I420 planes with swscale into a frame of the encoder's pixel
 * format, sends that frame and takes back one packet.
 */
#include "SnapshotWriter.h"

#include "FfmpegPtr.h"
#include "FileWrite.h"

namespace playapi {

namespace {
constexpr int kJpegQuality = 3; // libavcodec's q scale: 2 best .. 31 worst; 3 is visually lossless
}

bool encodeSnapshot(const Picture& picture, SnapshotFormat format, std::vector<uint8_t>& out,
                    std::string* error)
{
    const bool jpeg = format == SnapshotFormat::Jpeg;
    const AVCodec* codec = avcodec_find_encoder(jpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_BMP);
    if (!codec) {
        *error = "no encoder";
        return false;
    }
    // The context, the frame and the conversion all get this one format: full-range YUV planes for
    // JPEG, packed BGR for the bitmap.
    const AVPixelFormat dstFmt = jpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_BGR24;
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    ctx->width = picture.width;
    ctx->height = picture.height;
    ctx->pix_fmt = dstFmt;
    ctx->time_base = {1, 25};
    if (jpeg) {
        // With QSCALE set the encoder uses a fixed quantizer, given in lambda units: 3 ×
        // FF_QP2LAMBDA.
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * kJpegQuality;
    }
    int err = avcodec_open2(ctx.get(), codec, nullptr);
    if (err < 0) {
        *error = "cannot open the encoder: " + avErrorText(err);
        return false;
    }

    FramePtr frame(av_frame_alloc());
    frame->width = picture.width;
    frame->height = picture.height;
    frame->format = dstFmt;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        *error = "out of memory";
        return false;
    }
    // Limited-range I420 to full-range JPEG planes, or to BGR for the bitmap.
    SwsPtr sws(sws_getContext(picture.width, picture.height, AV_PIX_FMT_YUV420P, picture.width,
                              picture.height, dstFmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!sws) {
        *error = "cannot convert the picture";
        return false;
    }
    const uint8_t* src[4] = {picture.y(), picture.u(), picture.v(), nullptr};
    const int srcStride[4] = {picture.stride(0), picture.stride(1), picture.stride(2), 0};
    sws_scale(sws.get(), src, srcStride, 0, picture.height, frame->data, frame->linesize);
    // The fixed quantizer is read from each frame's quality as well, so the frame carries the same
    // value as the context.
    if (jpeg)
        frame->quality = ctx->global_quality;

    PacketPtr pkt(av_packet_alloc());
    // Both encoders code each picture on its own, so one send yields the packet without draining
    // the encoder.
    err = avcodec_send_frame(ctx.get(), frame.get());
    if (err >= 0)
        err = avcodec_receive_packet(ctx.get(), pkt.get());
    if (err < 0) {
        *error = "cannot encode: " + avErrorText(err);
        return false;
    }
    out.assign(pkt->data, pkt->data + pkt->size);
    return true;
}

bool writeSnapshot(const Picture& picture, SnapshotFormat format, const std::string& path, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!encodeSnapshot(picture, format, bytes, error))
        return false;
    return writeFileAtomically(path, bytes.data(), bytes.size(), error);
}

} // namespace playapi
