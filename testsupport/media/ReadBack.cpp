/*
 * Opens a file with libavformat, decodes it with libavcodec and reports on it in the text forms
 * the tests compare with ffprobe and ffmpeg. Each FFmpeg object is held by a unique_ptr whose
 * deleter calls the matching free function, so every early return releases whatever was already
 * opened. openInput and openDecoder are the shared first steps, and decodeCount feeds one packet
 * and drains every frame the decoder has ready. readDecodeErrors also creates an ErrorLog, which
 * replaces FFmpeg's process-wide log callback with one that gathers error lines into a static
 * string until the instance is destroyed.
 */
#include "ReadBack.h"

#include <cstdarg>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace testmedia {

namespace {

// The FFmpeg free functions take a pointer to the pointer, so each deleter passes the address of
// its own copy and the unique_ptr's copy is never touched.
struct InputDeleter {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Opened and its streams found, as both tools do first.
InputPtr openInput(const std::string& path)
{
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return nullptr;
    // Owned from here on, so a failure in the stream probe below closes the input when this
    // pointer leaves scope.
    InputPtr in(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return nullptr;
    return in;
}

CodecPtr openDecoder(const AVStream* st)
{
    const AVCodec* dec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!dec)
        return nullptr;
    // Wrapped before it is configured, so a failed parameter copy or open frees the context on
    // return.
    CodecPtr ctx(avcodec_alloc_context3(dec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), st->codecpar) < 0 ||
        avcodec_open2(ctx.get(), dec, nullptr) < 0)
        return nullptr;
    return ctx;
}

// Gives a packet (null: the end) to the decoder and counts the frames it hands back.
int decodeCount(AVCodecContext* ctx, const AVPacket* pkt, AVFrame* frame)
{
    int frames = 0;
    // A failed send of a real packet counts nothing, but a failed drain (null packet, e.g. a
    // decoder already drained) still goes on to collect whatever frames remain buffered.
    if (avcodec_send_packet(ctx, pkt) < 0 && pkt)
        return 0;
    // Receiving stops at the first nonzero result, which covers both "needs more input" and "fully
    // drained"; each frame is unreferenced so the same AVFrame can be reused.
    while (avcodec_receive_frame(ctx, frame) == 0) {
        ++frames;
        av_frame_unref(frame);
    }
    return frames;
}

// Writes a rational as text, e.g. {1, 25} gives "1/25".
std::string rational(AVRational r)
{
    return std::to_string(r.num) + "/" + std::to_string(r.den);
}

// Each field starts with its own comma, so the object that contains it must open with a key
// written without one, as "stream_index" and "index" are.
std::string field(const char* name, const std::string& text)
{
    return std::string(",\"") + name + "\":\"" + text + "\"";
}

std::string field(const char* name, int64_t value)
{
    return std::string(",\"") + name + "\":" + std::to_string(value);
}

// FFmpeg's log lines of error level and worse while an instance lives.
class ErrorLog {
public:
    ErrorLog()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_text.clear();
        av_log_set_callback(&ErrorLog::callback);
    }
    // Restores FFmpeg's default logger, not whatever callback was installed before this instance.
    ~ErrorLog() { av_log_set_callback(av_log_default_callback); }
    std::string text()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_text;
    }

private:
    static void callback(void* avcl, int level, const char* fmt, va_list vl)
    {
        // Lower levels mean more severe in FFmpeg, so this keeps error, fatal and panic lines and
        // drops warnings and below.
        if (level > AV_LOG_ERROR)
            return;
        char line[1024];
        int prefix = 1;
        // With prefix set to 1 the formatted line may start with the logging context's name; lines
        // longer than the buffer are cut to fit it.
        av_log_format_line2(avcl, level, fmt, vl, line, sizeof line, &prefix);
        std::lock_guard<std::mutex> lock(s_mutex);
        s_text += line;
    }
    static std::mutex s_mutex;
    static std::string s_text;
};
std::mutex ErrorLog::s_mutex;
std::string ErrorLog::s_text;

} // namespace

std::string readJson(const std::string& path)
{
    InputPtr in = openInput(path);
    PacketPtr pkt(av_packet_alloc());
    if (!in || !pkt)
        return {};
    std::string packets;
    // Packets are listed in the order the demuxer reads them, before the streams, because the loop
    // reads the whole file first.
    while (av_read_frame(in.get(), pkt.get()) >= 0) {
        std::string p = "{\"stream_index\":" + std::to_string(pkt->stream_index);
        if (pkt->pts != AV_NOPTS_VALUE)
            p += field("pts", pkt->pts);
        // Two characters, 'K' for a key packet and 'D' for a discarded one, '_' where the flag is
        // absent, e.g. "K_" for a kept key frame.
        const char flags[] = {(pkt->flags & AV_PKT_FLAG_KEY) ? 'K' : '_',
                              (pkt->flags & AV_PKT_FLAG_DISCARD) ? 'D' : '_', 0};
        p += field("flags", flags) + "}";
        // Joins objects with commas only between them, so a file with no packets gives an empty
        // array.
        packets += (packets.empty() ? "" : ",") + p;
        av_packet_unref(pkt.get());
    }
    std::string streams;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* st = in->streams[i];
        const AVCodecParameters* par = st->codecpar;
        const char* type = av_get_media_type_string(par->codec_type);
        std::string s = "{\"index\":" + std::to_string(st->index);
        s += field("codec_type", type ? type : "unknown");
        s += field("codec_name", avcodec_get_name(par->codec_id));
        // The profile is written by name when FFmpeg knows one, otherwise by its number, otherwise
        // as "unknown".
        if (const char* profile = avcodec_profile_name(par->codec_id, par->profile))
            s += field("profile", profile);
        else if (par->profile != FF_PROFILE_UNKNOWN)
            s += field("profile", std::to_string(par->profile));
        else
            s += field("profile", "unknown");
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            s += field("width", par->width);
            s += field("height", par->height);
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            // The sample rate goes through the string overload, so it is quoted in the output,
            // while channels stays a bare number.
            s += field("sample_rate", std::to_string(par->sample_rate));
            s += field("channels", par->ch_layout.nb_channels);
        }
        s += field("r_frame_rate", rational(st->r_frame_rate));
        s += field("time_base", rational(st->time_base)) + "}";
        streams += (streams.empty() ? "" : ",") + s;
    }
    return "{\"packets\":[" + packets + "],\"streams\":[" + streams + "],\"format\":{\"format_name\":\"" +
           in->iformat->name + "\"}}";
}

std::string readDecodeErrors(const std::string& path)
{
    ErrorLog log;
    InputPtr in = openInput(path);
    PacketPtr pkt(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!in || !pkt || !frame)
        return log.text() + "cannot read " + path + "\n";
    // Indexed by stream_index; entries for streams that are neither video nor audio stay null, and
    // their packets are skipped below.
    std::vector<CodecPtr> decoders(in->nb_streams);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVMediaType type = in->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) {
            decoders[i] = openDecoder(in->streams[i]);
            // One stream without a decoder ends the whole check, reporting that stream along with
            // any errors logged so far.
            if (!decoders[i])
                return log.text() + "no decoder for stream " + std::to_string(i) + "\n";
        }
    }
    while (av_read_frame(in.get(), pkt.get()) >= 0) {
        if (AVCodecContext* ctx = decoders[size_t(pkt->stream_index)].get())
            decodeCount(ctx, pkt.get(), frame.get());
        av_packet_unref(pkt.get());
    }
    // Each open decoder is drained with a null packet after the last read, so errors in frames it
    // still holds are logged too.
    for (const CodecPtr& ctx : decoders)
        if (ctx)
            decodeCount(ctx.get(), nullptr, frame.get());
    // The log is read before the ErrorLog destructor restores the default logger.
    return log.text();
}

std::string readVideo(const std::string& path)
{
    InputPtr in = openInput(path);
    PacketPtr pkt(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!in || !pkt || !frame)
        return {};
    const int video = av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0)
        return {};
    CodecPtr ctx = openDecoder(in->streams[video]);
    if (!ctx)
        return {};
    int frames = 0;
    while (av_read_frame(in.get(), pkt.get()) >= 0) {
        // Packets of other streams are read and dropped without decoding.
        if (pkt->stream_index == video)
            frames += decodeCount(ctx.get(), pkt.get(), frame.get());
        av_packet_unref(pkt.get());
    }
    // Adds the frames the decoder still held at the end, which a decoder with delay would
    // otherwise leave out of the count.
    frames += decodeCount(ctx.get(), nullptr, frame.get());
    const AVCodecParameters* par = in->streams[video]->codecpar;
    return std::string(avcodec_get_name(par->codec_id)) + "," + std::to_string(par->width) + "," +
           std::to_string(par->height) + "," + std::to_string(frames);
}

bool readFirstPicture(const std::string& path, std::vector<uint8_t>& i420, int* width, int* height)
{
    InputPtr in = openInput(path);
    PacketPtr pkt(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!in || !pkt || !frame)
        return false;
    const int video = av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A file without a video stream, or whose video stream cannot be decoded, both yield false
    // here.
    CodecPtr ctx = video >= 0 ? openDecoder(in->streams[video]) : nullptr;
    if (!ctx)
        return false;
    bool got = false;
    // Stops reading at the first decoded picture; while the decoder answers that it needs more
    // input, the loop keeps feeding packets.
    while (!got && av_read_frame(in.get(), pkt.get()) >= 0) {
        if (pkt->stream_index == video && avcodec_send_packet(ctx.get(), pkt.get()) >= 0)
            got = avcodec_receive_frame(ctx.get(), frame.get()) == 0;
        av_packet_unref(pkt.get());
    }
    // When the file ends before any picture comes out, one drain request gives the decoder a
    // chance to return the first frame it buffered.
    if (!got && avcodec_send_packet(ctx.get(), nullptr) >= 0)
        got = avcodec_receive_frame(ctx.get(), frame.get()) == 0;
    if (!got)
        return false;
    const int w = frame->width, h = frame->height;
    // Converts from the decoder's pixel format to planar 4:2:0 at the same size, whatever format
    // the stream uses.
    SwsContext* sws = sws_getContext(w, h, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_YUV420P,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws)
        return false;
    // Tightly packed I420 of w by h: a full Y plane then quarter-size U and V, e.g. 64x48 gives
    // 3072 + 768 + 768 = 4608 bytes.
    i420.assign(size_t(w) * h * 3 / 2, 0);
    // For 64x48, U starts at byte 3072 (w*h) and V at byte 3840 (w*h*5/4).
    uint8_t* dst[4] = {i420.data(), i420.data() + size_t(w) * h, i420.data() + size_t(w) * h * 5 / 4,
                       nullptr};
    // Strides equal the plane widths, so rows follow each other with no padding; this matches the
    // layout for even widths and heights.
    const int dstStride[4] = {w, w / 2, w / 2, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, h, dst, dstStride);
    sws_freeContext(sws);
    *width = w;
    *height = h;
    return true;
}

} // namespace testmedia
