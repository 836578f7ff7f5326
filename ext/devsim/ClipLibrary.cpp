/*
 * Builds the media that simulated devices send, and caches it for reuse. encodeVideo encodes a
 * looping H.264 or H.265 clip from either drawn test pictures or the ffmpeg tool's output
 * (ToolPictures). drain moves each finished packet into the Clip's frame list and byte total; the
 * audio clip uses it too. ClipLibrary keeps one video clip per codec and size, one A-law audio
 * clip, and JPEG byte counts per size. ClipLibrary::picture encodes a still on each call, with a
 * date and time drawn along the bottom.
 */
#include "ClipLibrary.h"

#include "MediaFrame.h"

#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace {

// Draws frame n of the test picture: colour bars that scroll, a square that moves across, and a binary
// frame counter along the top, so a decoded picture shows which frame it is.
void drawTestPicture(AVFrame* f, int n, int frameCount)
{
    const int w = f->width, h = f->height;
    // Each row is a Y, Cb, Cr triple for one of the eight bars.
    static const uint8_t bars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                       {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
    // Over frameCount frames the bars scroll one full width. For example, w=640, frameCount=250
    // and n=125 give shift 320, which is half the picture. The max guards against a zero count.
    const int shift = n * w / std::max(1, frameCount);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = f->data[0] + y * f->linesize[0];
        for (int x = 0; x < w; ++x)
            row[x] = bars[((x + shift) * 8 / w) % 8][0];
    }
    // The 4:2:0 chroma planes are half size both ways, so 2*x maps a chroma column back to its
    // luma x and the colours line up with the luma bars.
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* u = f->data[1] + y * f->linesize[1];
        uint8_t* v = f->data[2] + y * f->linesize[2];
        for (int x = 0; x < w / 2; ++x) {
            const int bar = ((2 * x + shift) * 8 / w) % 8;
            u[x] = bars[bar][1];
            v[x] = bars[bar][2];
        }
    }
    // The square's side is a sixth of the height, at least 8, rounded down to even. For h=480 that
    // is 80.
    const int side = std::max(8, h / 6) & ~1;
    // The square moves 7 pixels a frame and wraps within w-side. For example, n=100, w=640 and
    // side=80 give 700%560 = 140.
    const int sx = (n * 7) % std::max(1, w - side), sy = h / 2 - side / 2;
    for (int y = sy; y < sy + side && y < h; ++y)
        for (int x = sx; x < sx + side && x < w; ++x)
            f->data[0][y * f->linesize[0] + x] = 250;
    // The counter's cells are w/40 wide, at least 2 and even; for w=640 that is 16 by 16. Bit 0
    // sits at the left, and cells that would reach the right edge are dropped.
    const int bit = std::max(2, w / 40) & ~1;
    for (int b = 0; b < 16 && (b + 1) * bit < w; ++b)
        for (int y = 0; y < bit && y < h; ++y)
            for (int x = b * bit; x < (b + 1) * bit; ++x)
                f->data[0][y * f->linesize[0] + x] = ((n >> b) & 1) ? 235 : 16;
}

// Glyphs of 5 x 7 dots, a row a byte (bit 4 the left dot), for the digits, '-' and ':'.
const uint8_t* glyph(char c)
{
    static const uint8_t digits[10][7] = {
        {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
        {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
        {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
        {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
        {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}};
    static const uint8_t dash[7] = {0, 0, 0, 0x1F, 0, 0, 0};
    static const uint8_t colon[7] = {0, 0x0C, 0x0C, 0, 0x0C, 0x0C, 0};
    // For any other character drawText skips the glyph but still advances, so the character shows
    // as a space.
    if (c >= '0' && c <= '9')
        return digits[c - '0'];
    if (c == '-')
        return dash;
    if (c == ':')
        return colon;
    return nullptr; // a blank
}

// Writes text in white on a black strip along the bottom of the picture's luma (the chroma of the
// strip turns grey), its dots a seventieth of the height, smaller where the text would not fit across.
void drawText(AVFrame* f, const QByteArray& text)
{
    // Each character takes 6 dots across (5 plus a gap), with 2 dots of margin. At 1920x1080 with
    // 19 characters: min(1080/70=15, 1920/116=16) gives 15.
    const int dot = std::max(1, std::min(f->height / 70, f->width / (6 * int(text.size()) + 2)));
    const int advance = 6 * dot;
    const int stripH = 9 * dot;
    // The text is centred, and x0 is clamped to 0 when it is wider than the picture.
    const int x0 = std::max(0, (f->width - int(text.size()) * advance) / 2);
    // The strip is 9 dots high (a dot above and below the 7 glyph rows) and ends one dot above the
    // bottom.
    const int y0 = std::max(0, f->height - stripH - dot);
    for (int y = y0; y < std::min(f->height, y0 + stripH); ++y) {
        std::memset(f->data[0] + y * f->linesize[0], 16, size_t(f->width));
        // A chroma row covers two luma rows, so it is written once, on the even row; 128 is
        // neutral chroma.
        if (y % 2 == 0) {
            std::memset(f->data[1] + (y / 2) * f->linesize[1], 128, size_t(f->width / 2));
            std::memset(f->data[2] + (y / 2) * f->linesize[2], 128, size_t(f->width / 2));
        }
    }
    for (int i = 0; i < text.size(); ++i) {
        const uint8_t* g = glyph(text[i]);
        if (!g)
            continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (!(g[row] & (0x10 >> col)))
                    continue;
                for (int dy = 0; dy < dot; ++dy)
                    for (int dx = 0; dx < dot; ++dx) {
                        const int x = x0 + i * advance + col * dot + dx, y = y0 + dot + row * dot + dy;
                        if (x < f->width && y < f->height)
                            f->data[0][y * f->linesize[0] + x] = 235;
                    }
            }
    }
}

// The pictures of a Motion clip: the ffmpeg tool's testsrc2 with temporal noise, read from the tool's
// standard output as raw I420, one picture per call.
class ToolPictures {
public:
    // start fails when the tool is not on the PATH, does not start within 10 s, or the frame size
    // gives no bytes. For 704x576, m_bytes is 704*576*3/2 = 608256.
    bool start(QSize size, int fps, int count)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (tool.isEmpty()) {
            std::fprintf(stderr, "devsim: the motion clip needs the ffmpeg tool on the PATH\n");
            return false;
        }
        m_bytes = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, size.width(), size.height(), 1);
        // The tool's errors go to our stderr, while its stdout carries the pictures.
        m_tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_tool.start(
            tool,
            {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc2=size=%1x%2:rate=%3").arg(size.width()).arg(size.height()).arg(fps),
             QStringLiteral("-vf"), QStringLiteral("noise=alls=6:allf=t"), QStringLiteral("-frames:v"),
             QString::number(count), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
             QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")});
        if (!m_tool.waitForStarted(10000)) {
            std::fprintf(stderr, "devsim: cannot start %s\n", qPrintable(tool));
            return false;
        }
        return m_bytes > 0;
    }

    // Kills a tool that is still running, as when encoding stops before all count pictures were
    // read.
    ~ToolPictures()
    {
        if (m_tool.state() != QProcess::NotRunning) {
            m_tool.kill();
            m_tool.waitForFinished(5000);
        }
    }

    // Reads the next picture into f (I420 of the size given to start).
    bool next(AVFrame* f)
    {
        m_raw.clear();
        // It reads at most what the picture still lacks, so the next picture's bytes stay in the
        // pipe. It waits up to 60 s for more, and fails if the tool ends or stalls.
        while (m_raw.size() < m_bytes) {
            if (m_tool.bytesAvailable() == 0 && !m_tool.waitForReadyRead(60000)) {
                std::fprintf(stderr, "devsim: the ffmpeg tool ended after a part of the motion clip\n");
                return false;
            }
            m_raw += m_tool.read(m_bytes - m_raw.size());
        }
        uint8_t* planes[4] = {};
        int strides[4] = {};
        // The raw bytes are tightly packed planes. av_image_copy writes them into f using f's own
        // linesizes, which may include padding.
        av_image_fill_arrays(planes, strides, reinterpret_cast<const uint8_t*>(m_raw.constData()),
                             AV_PIX_FMT_YUV420P, f->width, f->height, 1);
        av_image_copy(f->data, f->linesize, const_cast<const uint8_t**>(planes), strides, AV_PIX_FMT_YUV420P,
                      f->width, f->height);
        return true;
    }

private:
    QProcess m_tool;
    QByteArray m_raw;
    int m_bytes = 0;
};

// A camera's bit rate for the size: 1.5 Mbit/s at D1, 4 Mbit/s at 1080p, growing slower than the area.
int64_t cameraBitRate(QSize size)
{
    // The area is taken relative to 704x576. At 1920x1080 the area is about 5.11, and 5.11^0.6 is
    // about 2.66, which gives about 3.99 Mbit/s. The result never goes below 128 kbit/s.
    const double area = double(size.width()) * size.height() / (704.0 * 576.0);
    return std::max<int64_t>(128000, int64_t(1500000 * std::pow(area, 0.6)));
}

// Takes every packet the encoder has ready. EAGAIN or EOF means none are left and gives true; any
// other error gives false. pkt is unreferenced after each copy so it can be reused.
bool drain(AVCodecContext* ctx, AVPacket* pkt, Clip* clip)
{
    for (;;) {
        const int rc = avcodec_receive_packet(ctx, pkt);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        ClipFrame cf;
        cf.data = QByteArray(reinterpret_cast<const char*>(pkt->data), pkt->size);
        cf.key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
        clip->totalBytes += pkt->size;
        clip->frames.append(cf);
        av_packet_unref(pkt);
    }
}

// Returns null on any failure, and the caller caches that null.
std::unique_ptr<Clip> encodeVideo(bool h265, QSize size, int fps, int seconds, ClipPicture picture)
{
    const bool motion = picture == ClipPicture::Motion;
    av_log_set_level(AV_LOG_ERROR); // the encoders' statistics are not devsim's log
    const char* name = h265 ? "libx265" : "libx264";
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) {
        std::fprintf(stderr, "devsim: encoder %s is missing\n", name);
        return nullptr;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = size.width();
    ctx->height = size.height();
    // With a time base of 1/fps, the frame index n serves directly as pts.
    ctx->time_base = AVRational{1, fps};
    ctx->framerate = AVRational{fps, 1};
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->gop_size = fps; // a key frame every second: a new viewer waits at most that long
    // Without B frames, packets come out in display order, so the clip's frame list can be played
    // in sequence.
    ctx->max_b_frames = 0;
    ctx->thread_count = 1;
    if (motion) {
        // A camera's encoder: CABAC and the loop filter, held to its bit rate over a second.
        ctx->bit_rate = cameraBitRate(size);
        ctx->rc_max_rate = ctx->bit_rate;
        // The rate buffer holds one second of bits at the target rate.
        ctx->rc_buffer_size = int(ctx->bit_rate);
        av_opt_set(ctx->priv_data, "preset", "veryfast", 0);
    } else {
        // Roughly what a recorder spends: 2 Mbit/s at 720p, scaled by area.
        ctx->bit_rate = std::max<int64_t>(64000, int64_t(size.width()) * size.height() * 2);
        av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    }
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    if (h265) {
        // Scene cuts are off and keyint is pinned to fps, so the encoder places key frames only at
        // the forced positions. The x264 repeat-headers option likewise puts the parameter sets
        // before every key frame.
        const QByteArray params = QByteArray("log-level=error:scenecut=0:bframes=0:keyint=") +
                                  QByteArray::number(fps) + ":min-keyint=" + QByteArray::number(fps);
        av_opt_set(ctx->priv_data, "x265-params", params.constData(), 0);
    } else
        av_opt_set(ctx->priv_data, "x264-params", "scenecut=0:repeat-headers=1", 0);
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        std::fprintf(stderr, "devsim: cannot open %s for %dx%d\n", name, size.width(), size.height());
        avcodec_free_context(&ctx);
        return nullptr;
    }
    auto clip = std::make_unique<Clip>();
    clip->codec = int(h265 ? mediaframe::MediaCodec::H265 : mediaframe::MediaCodec::H264);
    clip->size = size;
    clip->fps = fps;
    AVFrame* frame = av_frame_alloc();
    frame->format = ctx->pix_fmt;
    frame->width = ctx->width;
    frame->height = ctx->height;
    av_frame_get_buffer(frame, 0);
    AVPacket* pkt = av_packet_alloc();
    const int count = fps * seconds;
    ToolPictures tool;
    // Drawn pictures need no tool, so ok starts true for them.
    bool ok = !motion || tool.start(size, fps, count);
    for (int n = 0; n < count && ok; ++n) {
        // The encoder may still hold a reference to the frame's buffer, so the frame is made
        // writable before it is drawn into again.
        av_frame_make_writable(frame);
        if (motion)
            ok = tool.next(frame);
        else
            drawTestPicture(frame, n, count);
        frame->pts = n;
        // The loop repeats, so every second starts with a key frame that carries the parameter sets.
        frame->pict_type = (n % fps == 0) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        ok = ok && avcodec_send_frame(ctx, frame) >= 0 && drain(ctx, pkt, clip.get());
    }
    // Sending null flushes the encoder, and drain then collects the delayed packets until EOF.
    ok = ok && avcodec_send_frame(ctx, nullptr) >= 0 && drain(ctx, pkt, clip.get());
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    // A clip that does not start on a key frame is rejected, because the loop has to begin
    // decodable.
    if (!ok || clip->frames.isEmpty() || !clip->frames.first().key) {
        std::fprintf(stderr, "devsim: encoding %s %dx%d failed\n", name, size.width(), size.height());
        return nullptr;
    }
    return clip;
}

} // namespace

// The key is the codec and size. A failed encode stays cached as null, so it is not retried for
// that key.
const Clip* ClipLibrary::video(bool h265, QSize size)
{
    const auto key = std::make_tuple(h265, size.width(), size.height());
    auto it = m_video.find(key);
    if (it == m_video.end())
        it = m_video.emplace(key, encodeVideo(h265, size, m_fps, m_seconds, m_picture)).first;
    return it->second.get();
}

// Builds one A-law clip at 8 kHz mono, m_seconds long. Unlike video, a failure is not cached, so a
// later call tries again.
const Clip* ClipLibrary::audio()
{
    if (m_audio)
        return m_audio.get();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_ALAW);
    if (!codec)
        return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = 8000;
    ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&ctx->ch_layout, 1);
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    auto clip = std::make_unique<Clip>();
    clip->codec = int(mediaframe::MediaCodec::G711A);
    clip->fps = 25; // 40 ms blocks of 320 samples
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = 8000;
    frame->nb_samples = 320;
    av_channel_layout_default(&frame->ch_layout, 1);
    av_frame_get_buffer(frame, 0);
    AVPacket* pkt = av_packet_alloc();
    bool ok = true;
    // The loop encodes 25 blocks of 320 samples per second, each 40 ms long.
    for (int block = 0; block < 25 * m_seconds && ok; ++block) {
        av_frame_make_writable(frame);
        auto* s = reinterpret_cast<int16_t*>(frame->data[0]);
        for (int i = 0; i < 320; ++i) {
            const double t = double(block * 320 + i) / 8000.0;
            // A 440 Hz tone, with a short gap each second so the loop is audible.
            const bool gap = std::fmod(t, 1.0) > 0.9;
            // The tone's amplitude is 8000 out of the 32767 that int16 allows.
            s[i] = gap ? 0 : int16_t(8000.0 * std::sin(2 * M_PI * 440.0 * t));
        }
        // Audio pts counts samples, so block 2 starts at 640.
        frame->pts = block * 320;
        ok = avcodec_send_frame(ctx, frame) >= 0 && drain(ctx, pkt, clip.get());
    }
    // All audio frames are marked non-key, whatever flags the encoder set.
    for (auto& f : clip->frames)
        f.key = false;
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    if (!ok || clip->frames.isEmpty())
        return nullptr;
    m_audio = std::move(clip);
    return m_audio.get();
}

// Encodes a fresh JPEG on every call, showing test picture 0 with t drawn as a date and time in
// local time. It returns an empty array on failure.
QByteArray ClipLibrary::picture(QSize size, qint64 t)
{
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec || size.width() < 2 || size.height() < 2) {
        std::fprintf(stderr, "devsim: no JPEG encoder for a %dx%d picture\n", size.width(), size.height());
        return QByteArray();
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    // The dimensions are rounded down to even so that 4:2:0 chroma covers whole pixels.
    ctx->width = size.width() & ~1;
    ctx->height = size.height() & ~1;
    ctx->time_base = AVRational{1, 25};
    ctx->pix_fmt = AV_PIX_FMT_YUVJ420P; // full range, as JPEG readers take it
    // A fixed quantizer of 4 replaces rate control. The frame carries the same quality, set on the
    // frame's quality field.
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * 4;
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    QByteArray out;
    if (avcodec_open2(ctx, codec, nullptr) >= 0) {
        frame->format = ctx->pix_fmt;
        frame->width = ctx->width;
        frame->height = ctx->height;
        frame->quality = ctx->global_quality;
        if (av_frame_get_buffer(frame, 0) >= 0) {
            drawTestPicture(frame, 0, m_fps * m_seconds);
            drawText(
                frame,
                QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1());
            // After the one frame and a flush, a single packet holds the whole JPEG.
            if (avcodec_send_frame(ctx, frame) >= 0 && avcodec_send_frame(ctx, nullptr) >= 0 &&
                avcodec_receive_packet(ctx, pkt) >= 0) {
                out = QByteArray(reinterpret_cast<const char*>(pkt->data), pkt->size);
                av_packet_unref(pkt);
            }
        }
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    if (out.isEmpty())
        std::fprintf(stderr, "devsim: encoding a %dx%d JPEG failed\n", size.width(), size.height());
    return out;
}

// Encodes the picture at t=0 once per size and reuses that byte count from then on. A failed
// encode is cached as 0.
qint64 ClipLibrary::pictureBytes(QSize size)
{
    const auto key = std::make_pair(size.width(), size.height());
    auto it = m_pictureBytes.find(key);
    if (it == m_pictureBytes.end())
        it = m_pictureBytes.emplace(key, picture(size, 0).size()).first;
    return it->second;
}
