/*
 * Makes and checks test pictures and streams: drawPattern paints a frame whose top band encodes a
 * number in black and white cells, whose lower part holds luma bars, and whose chroma planes split
 * into four known quadrants; readPattern measures those areas in a decoded I420 picture to recover
 * the number and judge the colours. encodePattern runs the pattern through libx264 or libx265 into
 * an EncodedVideo of one packet per frame, which appendVideo, frameStream, annexB and
 * recorderFrame repackage for the code under test. hugePictureH264 hand-writes H.264 access units
 * through NalWriter instead of an encoder. The rest covers G.711 audio, sine samples, file and
 * process helpers, and memory readings from /proc.
 */
#include "TestMedia.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace testmedia {

namespace {
// Largest difference between a measured mean and the value drawn that readPattern still accepts,
// in 8-bit sample units, for both bars and chroma.
constexpr int kTolerance = 14;

// The index band takes the top eighth of the picture, e.g. 60 rows of a 480-row picture; the bars
// fill the rest.
int bandHeight(int height)
{
    return height / 8;
}

// Mean sample of the w by h window whose top-left corner is (x0, y0) in a plane with the given
// stride; the caller keeps w and h above zero.
double meanOf(const uint8_t* p, int stride, int x0, int y0, int w, int h)
{
    double sum = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            sum += p[y * stride + x];
    return sum / (static_cast<double>(w) * h);
}
} // namespace

void drawPattern(uint8_t* y, int yStride, uint8_t* u, uint8_t* v, int cStride, int width, int height,
                 int index, bool chroma444)
{
    const int band = bandHeight(height);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            uint8_t value;
            if (r < band) {
                // Splits the width into kIndexBits equal columns, most significant bit at the
                // left; a set bit is drawn at 235 and a clear one at 16.
                const int bit = c * kIndexBits / width;
                value = ((index >> (kIndexBits - 1 - bit)) & 1) ? 235 : 16;
            } else {
                value = static_cast<uint8_t>(barLuma(c * kBars / width));
            }
            y[r * yStride + c] = value;
        }
    }
    // In 4:2:0 the chroma planes are half the size in each direction; in 4:4:4 they match the luma
    // plane.
    const int cw = chroma444 ? width : width / 2;
    const int ch = chroma444 ? height : height / 2;
    for (int r = 0; r < ch; ++r) {
        for (int c = 0; c < cw; ++c) {
            // U is low on the left half and high on the right, V low on the top half and high on
            // the bottom, so each quadrant has its own U/V pair.
            u[r * cStride + c] = c < cw / 2 ? 64 : 192;
            v[r * cStride + c] = r < ch / 2 ? 64 : 192;
        }
    }
}

// Expects tightly packed I420 of exactly width by height, the layout the display callback and
// readFirstPicture deliver.
PatternReading readPattern(const uint8_t* i420, int width, int height)
{
    PatternReading out;
    const uint8_t* y = i420;
    const uint8_t* u = i420 + width * height;
    const uint8_t* v = u + (width / 2) * (height / 2);
    const int band = bandHeight(height);
    int index = 0;
    bool readable = true;
    for (int bit = 0; bit < kIndexBits; ++bit) {
        const int x0 = bit * width / kIndexBits;
        const int x1 = (bit + 1) * width / kIndexBits;
        const int bw = (x1 - x0) / 2;
        // Samples the middle half of each bit's column and of the band's rows, away from edges
        // blurred by compression; max(...,1) keeps a window from being empty on tiny pictures.
        const double m = meanOf(y, width, x0 + bw / 2, band / 4, std::max(bw, 1), std::max(band / 2, 1));
        // Bright cells read as 1 and dark ones as 0; a mean between 80 and 170 makes the whole
        // index unreadable, reported as -1.
        if (m > 170)
            index = (index << 1) | 1;
        else if (m < 80)
            index <<= 1;
        else
            readable = false;
    }
    out.index = readable ? index : -1;
    out.bars = true;
    for (int i = 0; i < kBars; ++i) {
        const int x0 = i * width / kBars;
        const int bw = width / kBars;
        // Each bar is sampled over its middle half horizontally and over the middle half of the
        // rows below the band.
        const double m = meanOf(y, width, x0 + bw / 4, band + (height - band) / 4, std::max(bw / 2, 1),
                                std::max((height - band) / 2, 1));
        if (std::abs(m - barLuma(i)) > kTolerance) {
            out.bars = false;
            char why[96];
            snprintf(why, sizeof why, "bar %d luma %.1f, expected %d; ", i, m, barLuma(i));
            out.why += why;
        }
    }
    const int cw = width / 2;
    const int ch = height / 2;
    const struct {
        int x, y;
        double u, v;
    } quads[] = {{cw / 8, ch / 8, 64, 64},
                 {cw * 5 / 8, ch / 8, 192, 64},
                 {cw / 8, ch * 5 / 8, 64, 192},
                 {cw * 5 / 8, ch * 5 / 8, 192, 192}};
    out.chroma = true;
    for (const auto& q : quads) {
        const double mu = meanOf(u, cw, q.x, q.y, cw / 4, ch / 4);
        const double mv = meanOf(v, cw, q.x, q.y, cw / 4, ch / 4);
        if (std::abs(mu - q.u) > kTolerance || std::abs(mv - q.v) > kTolerance) {
            out.chroma = false;
            char why[96];
            snprintf(why, sizeof why, "chroma at %d,%d is %.1f/%.1f, expected %.0f/%.0f; ", q.x, q.y, mu, mv,
                     q.u, q.v);
            out.why += why;
        }
    }
    return out;
}

bool encodePattern(AVCodecID codec, int width, int height, int count, int gop, EncodedVideo& out,
                   std::string* error, int first, bool chroma444)
{
    // Sets FFmpeg's log level for the whole process, not just for this encoder.
    av_log_set_level(AV_LOG_ERROR); // the encoders' statistics are noise in test logs
    const char* name = codec == AV_CODEC_ID_H264 ? "libx264" : "libx265";
    const AVCodec* enc = avcodec_find_encoder_by_name(name);
    if (!enc) {
        *error = std::string(name) + " is not available";
        return false;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(enc);
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = chroma444 ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
    ctx->time_base = {1, 25};
    ctx->framerate = {25, 1};
    // The fixed key interval below (keyint and min-keyint equal to gop, scenecut off) puts a key
    // frame exactly every gop frames.
    ctx->gop_size = gop;
    // No B-frames, zero latency and one thread keep output in input order with one packet per
    // frame, which the count check at the end relies on.
    ctx->max_b_frames = 0;
    ctx->thread_count = 1;
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    av_opt_set(ctx->priv_data, "crf", "20", 0);
    // repeat-headers makes every key frame carry its parameter sets, so decoding can start at any
    // key frame.
    const std::string params = "repeat-headers=1:keyint=" + std::to_string(gop) +
                               ":min-keyint=" + std::to_string(gop) + ":scenecut=0:bframes=0" +
                               (codec == AV_CODEC_ID_HEVC ? ":log-level=error" : "");
    av_opt_set(ctx->priv_data, codec == AV_CODEC_ID_H264 ? "x264-params" : "x265-params", params.c_str(), 0);
    if (avcodec_open2(ctx, enc, nullptr) < 0) {
        *error = std::string("cannot open ") + name;
        avcodec_free_context(&ctx);
        return false;
    }
    out = EncodedVideo();
    out.codec = codec;
    out.width = width;
    out.height = height;
    AVFrame* frame = av_frame_alloc();
    frame->width = width;
    frame->height = height;
    frame->format = ctx->pix_fmt;
    // The encoder's pixel format is copied to the frame before its buffers are allocated, so the
    // planes are laid out for 4:2:0 or 4:4:4 accordingly.
    av_frame_get_buffer(frame, 0);
    AVPacket* pkt = av_packet_alloc();
    auto drainPackets = [&] {
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            out.frames.emplace_back(pkt->data, pkt->data + pkt->size);
            out.key.push_back((pkt->flags & AV_PKT_FLAG_KEY) != 0);
            av_packet_unref(pkt);
        }
    };
    for (int i = 0; i < count; ++i) {
        // The encoder may still hold a reference to the last buffer, so the frame is made writable
        // again before each picture is drawn into it.
        av_frame_make_writable(frame);
        drawPattern(frame->data[0], frame->linesize[0], frame->data[1], frame->data[2], frame->linesize[1],
                    width, height, first + i, chroma444);
        frame->pts = i;
        avcodec_send_frame(ctx, frame);
        drainPackets();
    }
    // A null frame drains the packets the encoder still buffers.
    avcodec_send_frame(ctx, nullptr);
    drainPackets();
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    // Every input frame must have produced exactly one packet, or out would not line up frame for
    // frame with the pattern indices.
    if (static_cast<int>(out.frames.size()) != count) {
        *error =
            "the encoder gave " + std::to_string(out.frames.size()) + " frames for " + std::to_string(count);
        return false;
    }
    return true;
}

mediaframe::MediaCodec frameCodec(AVCodecID codec)
{
    return codec == AV_CODEC_ID_H264 ? mediaframe::MediaCodec::H264 : mediaframe::MediaCodec::H265;
}

void appendVideo(std::vector<uint8_t>& out, const EncodedVideo& video, size_t i, uint64_t timeMs)
{
    mediaframe::FrameHeader h;
    h.codec = frameCodec(video.codec);
    h.keyFrame = video.key[i];
    h.width = static_cast<uint16_t>(video.width);
    // Width and height are narrowed to 16 bits in the frame header.
    h.height = static_cast<uint16_t>(video.height);
    h.timeMs = timeMs;
    h.payloadLen = static_cast<uint32_t>(video.frames[i].size());
    mediaframe::appendFrame(h, video.frames[i].data(), video.frames[i].size(), out);
}

void appendAudio(std::vector<uint8_t>& out, mediaframe::MediaCodec codec, int sampleRate, int channels,
                 uint64_t timeMs, const std::vector<uint8_t>& payload)
{
    mediaframe::FrameHeader h;
    h.codec = codec;
    h.channels = static_cast<uint8_t>(channels);
    h.sampleRate = static_cast<uint32_t>(sampleRate);
    h.timeMs = timeMs;
    h.payloadLen = static_cast<uint32_t>(payload.size());
    mediaframe::appendFrame(h, payload.data(), payload.size(), out);
}

std::vector<uint8_t> frameStream(const EncodedVideo& video, uint64_t t0Ms, int intervalMs)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < video.frames.size(); ++i)
        appendVideo(out, video, i, t0Ms + i * static_cast<uint64_t>(intervalMs));
    return out;
}

std::vector<uint8_t> annexB(const EncodedVideo& video)
{
    std::vector<uint8_t> out;
    // The packets are joined as the encoder produced them, with nothing added between them.
    for (const auto& f : video.frames)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

namespace {
// Writes the bits of one NAL unit's payload, then its stop bit and the emulation-prevention bytes.
class NalWriter {
public:
    // Appends the low n bits of v, most significant first.
    void bits(int n, uint32_t v)
    {
        for (int i = n - 1; i >= 0; --i)
            m_bits.push_back(((v >> i) & 1) != 0);
    }
    // Unsigned Exp-Golomb: with v+1 having n+1 significant bits, writes n zeros then v+1 in n+1
    // bits, e.g. 2 becomes 3 and then "011".
    void ue(uint32_t v)
    {
        ++v;
        int n = 0;
        while ((v >> n) > 1)
            ++n;
        bits(n, 0);
        bits(n + 1, v);
    }
    // Signed Exp-Golomb maps positive v to 2v-1 and zero or negative v to -2v, e.g. 1 to 1, -1 to
    // 2, 2 to 3.
    void se(int v) { ue(v > 0 ? uint32_t(2 * v - 1) : uint32_t(-2 * v)); }
    std::vector<uint8_t> nal(uint8_t header)
    {
        // Adds the stop bit and pads with zeros to a whole byte before packing.
        m_bits.push_back(true);
        while (m_bits.size() % 8)
            m_bits.push_back(false);
        std::vector<uint8_t> out = {0, 0, 0, 1, header};
        int zeros = 0;
        for (size_t i = 0; i < m_bits.size(); i += 8) {
            uint8_t b = 0;
            for (size_t k = 0; k < 8; ++k)
                b = uint8_t(b << 1 | (m_bits[i + k] ? 1 : 0));
            // After two zero payload bytes, a byte of 3 or less gets a 3 inserted before it, so no
            // start code appears inside the unit; the inserted byte resets the count.
            if (zeros >= 2 && b <= 3) {
                out.push_back(3);
                zeros = 0;
            }
            out.push_back(b);
            zeros = b == 0 ? zeros + 1 : 0;
        }
        // Clears the bits so the same writer can build the next unit.
        m_bits.clear();
        return out;
    }

private:
    std::vector<bool> m_bits;
};
} // namespace

EncodedVideo hugePictureH264(int width, int height, int count)
{
    NalWriter w;
    // Baseline profile, level 5.2, one reference frame, frame pictures only.
    w.bits(8, 66), w.bits(8, 0), w.bits(8, 52), w.ue(0), w.ue(0), w.ue(2), w.ue(1), w.bits(1, 0);
    // Picture size is given in 16-pixel macroblocks minus one, e.g. a width of 7680 is written as
    // 479, so width and height should be multiples of 16.
    w.ue(uint32_t(width / 16 - 1)), w.ue(uint32_t(height / 16 - 1));
    w.bits(1, 1), w.bits(1, 1), w.bits(1, 0), w.bits(1, 0);
    const std::vector<uint8_t> sps = w.nal(0x67);
    w.ue(0), w.ue(0), w.bits(1, 0), w.bits(1, 0), w.ue(0), w.ue(0), w.ue(0), w.bits(1, 0), w.bits(2, 0);
    w.se(0), w.se(0), w.se(0), w.bits(1, 0), w.bits(1, 0), w.bits(1, 0);
    const std::vector<uint8_t> pps = w.nal(0x68);
    // An I slice of the IDR picture: its header, then filler where the macroblocks would be.
    w.ue(0), w.ue(7), w.ue(0), w.bits(4, 0), w.ue(0), w.se(0), w.bits(1, 0), w.bits(1, 0);
    // 2000 filler bytes make each slice a fixed size, whatever the picture size.
    for (int i = 0; i < 2000; ++i)
        w.bits(8, 0x5A);
    const std::vector<uint8_t> slice = w.nal(0x65);

    EncodedVideo v;
    v.codec = AV_CODEC_ID_H264;
    v.width = width;
    v.height = height;
    for (int i = 0; i < count; ++i) {
        // Every access unit repeats the same parameter sets and IDR slice and is marked as a key
        // frame.
        std::vector<uint8_t> au = sps;
        au.insert(au.end(), pps.begin(), pps.end());
        au.insert(au.end(), slice.begin(), slice.end());
        v.frames.push_back(std::move(au));
        v.key.push_back(true);
    }
    return v;
}

namespace {
long statusMiB(const char* field)
{
    // Reads the Linux status file of this process; any other platform gives -1.
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(field);
    // Keeps the value of the last matching line; atol skips the spaces after the field name and
    // stops at " kB".
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0)
            kb = std::atol(line + n);
    std::fclose(f);
    // Converts kB to MiB rounding down, e.g. 20480 kB gives 20; -1 when the file or the field is
    // missing.
    return kb < 0 ? -1 : kb / 1024;
}
} // namespace

long residentMiB()
{
    return statusMiB("VmRSS:");
}

long peakResidentMiB()
{
    return statusMiB("VmHWM:");
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // An empty vector skips fwrite and still creates an empty file.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is checked too, because buffered data is only written out when the file is closed.
    return std::fclose(f) == 0 && ok;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // Cleared only once the file is open, so a failed open leaves the caller's bytes as they were.
    bytes.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

std::string runCommand(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    // Output is thrown away when the command exits with a nonzero status, so callers see failure
    // as an empty string.
    if (pclose(p) != 0)
        out.clear();
    // Drops trailing line ends, so one-line output compares directly with a plain string.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

playapi::EncodedFrame recorderFrame(const EncodedVideo& video, int i, int64_t t0Ms, int intervalMs)
{
    // Frames repeat cyclically while time keeps advancing, e.g. with 10 frames, i = 23 reuses
    // frame 3 and is stamped t0Ms + 23 * intervalMs.
    const size_t n = size_t(i) % video.frames.size();
    playapi::EncodedFrame f;
    f.codec = video.codec;
    f.video = true;
    f.key = video.key[n];
    f.width = video.width;
    f.height = video.height;
    f.timeMs = t0Ms + int64_t(i) * intervalMs;
    f.hasTime = f.absoluteTime = true;
    // Points into video's buffers rather than copying them, so video must outlive the returned
    // frame.
    f.data = video.frames[n].data();
    f.size = video.frames[n].size();
    return f;
}

std::string probeVideo(const std::string& path)
{
    // Prints "codec,width,height,frames" for the first video stream, the same form readVideo
    // returns; the path is quoted for the shell.
    return runCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                      "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
                      path + "' 2>/dev/null");
}

std::vector<uint8_t> encodeG711(AVCodecID codec, const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    const AVCodec* enc = avcodec_find_encoder(codec);
    AVCodecContext* ctx = avcodec_alloc_context3(enc);
    // G.711 here is 8 kHz mono with 16-bit samples in and out.
    ctx->sample_rate = 8000;
    ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&ctx->ch_layout, 1);
    if (avcodec_open2(ctx, enc, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return out;
    }
    AVFrame* frame = av_frame_alloc();
    // All samples go into one frame and are sent once, without a final drain.
    frame->nb_samples = static_cast<int>(samples.size());
    frame->format = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&frame->ch_layout, 1);
    frame->sample_rate = 8000;
    av_frame_get_buffer(frame, 0);
    std::memcpy(frame->data[0], samples.data(), samples.size() * 2);
    AVPacket* pkt = av_packet_alloc();
    avcodec_send_frame(ctx, frame);
    while (avcodec_receive_packet(ctx, pkt) == 0) {
        out.insert(out.end(), pkt->data, pkt->data + pkt->size);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return out;
}

std::vector<int16_t> decodeG711(AVCodecID codec, const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> out;
    const AVCodec* dec = avcodec_find_decoder(codec);
    AVCodecContext* ctx = avcodec_alloc_context3(dec);
    ctx->sample_rate = 8000;
    av_channel_layout_default(&ctx->ch_layout, 1);
    avcodec_open2(ctx, dec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    // The whole input goes to the decoder as one packet.
    av_new_packet(pkt, static_cast<int>(bytes.size()));
    std::memcpy(pkt->data, bytes.data(), bytes.size());
    AVFrame* frame = av_frame_alloc();
    avcodec_send_packet(ctx, pkt);
    while (avcodec_receive_frame(ctx, frame) == 0) {
        const auto* s = reinterpret_cast<const int16_t*>(frame->data[0]);
        out.insert(out.end(), s, s + frame->nb_samples);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return out;
}

std::vector<int16_t> sine(int sampleRate, int hz, int count, int amplitude)
{
    std::vector<int16_t> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / sampleRate)));
    return out;
}

} // namespace testmedia
