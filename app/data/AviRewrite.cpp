#include "AviRewrite.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

constexpr int kDefaultFps = 25;          // the recorder's rate when the leftover states none that is sane
constexpr int kMaxFps = 1000;            // more frames a second than any camera sends: damaged
constexpr int kMaxFrameSeconds = 60;     // fewer frames than one a minute: damaged
constexpr int64_t kChunkHeaderBytes = 8; // every frame of an AVI, an empty one too, takes a chunk header
constexpr int64_t kMaxVideoMs = int64_t(400) * 24 * 3600 * 1000; // longer than any recording: damaged

constexpr int kIoBufferBytes = 64 * 1024;

// The writer's output on a file made new (ownfiles::CreateNewFile): FFmpeg writes and seeks through
// a duplicate of the descriptor, never by the name, so nothing put at the name meanwhile is written to.
int FdOf(const AVIOContext* pb)
{
    return int(reinterpret_cast<intptr_t>(pb->opaque));
}

int WriteOut(void* opaque, uint8_t* data, int size)
{
    const int fd = int(reinterpret_cast<intptr_t>(opaque));
    int left = size;
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return AVERROR(n < 0 ? errno : EIO);
        data += n;
        left -= int(n);
    }
    return size;
}

int64_t SeekOut(void* opaque, int64_t offset, int whence)
{
    const int fd = int(reinterpret_cast<intptr_t>(opaque));
    if (whence & AVSEEK_SIZE) {
        struct stat st;
        return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// Closes the output's descriptor (its buffer flushed first) and frees it; the close's error or 0.
int CloseOut(AVFormatContext* c)
{
    if (!c->pb)
        return 0;
    avio_flush(c->pb);
    int err = c->pb->error < 0 ? c->pb->error : 0;
    const int fd = FdOf(c->pb);
    av_freep(&c->pb->buffer);
    avio_context_free(&c->pb);
    if (::close(fd) != 0 && err == 0)
        err = AVERROR(errno);
    return err;
}

struct OutputCloser {
    void operator()(AVFormatContext* c) const
    {
        CloseOut(c);
        avformat_free_context(c);
    }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;

struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

QString AvErrorText(int err)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, text, sizeof text);
    return QString::fromUtf8(text);
}

// The input read through a descriptor at offsets (its position is left alone).
struct FdInput {
    int fd = -1;
    int64_t at = 0;
};

int ReadIn(void* opaque, uint8_t* data, int size)
{
    auto* in = static_cast<FdInput*>(opaque);
    for (;;) {
        const ssize_t n = ::pread(in->fd, data, size_t(size), off_t(in->at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return AVERROR(errno);
        if (n == 0)
            return AVERROR_EOF;
        in->at += n;
        return int(n);
    }
}

int64_t SeekIn(void* opaque, int64_t offset, int whence)
{
    auto* in = static_cast<FdInput*>(opaque);
    struct stat st;
    if (::fstat(in->fd, &st) != 0)
        return AVERROR(errno);
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return int64_t(st.st_size);
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += in->at;
        break;
    case SEEK_END:
        offset += int64_t(st.st_size);
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (offset < 0)
        return AVERROR(EINVAL);
    in->at = offset;
    return offset;
}

// An AVI demuxer over a descriptor, with what it reads through.
class Input {
public:
    Input() = default;
    ~Input()
    {
        avformat_close_input(&m_ctx);
        if (m_pb) {
            av_freep(&m_pb->buffer);
            avio_context_free(&m_pb);
        }
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The file read as an AVI whatever its bytes look like (a leftover's name says nothing of its kind).
    bool Open(int fd)
    {
        m_source.fd = fd;
        const AVInputFormat* avi = av_find_input_format("avi");
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
        m_pb = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 0, &m_source, &ReadIn, nullptr, &SeekIn)
                      : nullptr;
        if (!m_pb) {
            av_free(buffer);
            return false;
        }
        m_ctx = avformat_alloc_context();
        if (!avi || !m_ctx)
            return false;
        m_ctx->pb = m_pb;
        m_ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_open_input(&m_ctx, nullptr, avi, nullptr) < 0) {
            m_ctx = nullptr; // freed by the failed open
            return false;
        }
        return true;
    }
    AVFormatContext* get() const { return m_ctx; }
    AVFormatContext* operator->() const { return m_ctx; }

private:
    FdInput m_source;
    AVIOContext* m_pb = nullptr;
    AVFormatContext* m_ctx = nullptr;
};

// An AVI written through (a duplicate of) fd with one video stream like `source`, its header
// written; error says why not, and refused whether the writer refused the stream (its parameters come
// from the leftover) rather than the disk the file.
OutputPtr CreateAvi(int to, const AVStream* source, AVRational frameTime, QString* error, bool* refused)
{
    *refused = false;
    AVFormatContext* raw = nullptr;
    int err = avformat_alloc_output_context2(&raw, nullptr, "avi", nullptr);
    if (err < 0 || !raw) {
        *error = AvErrorText(err);
        return OutputPtr();
    }
    OutputPtr out(raw);
    AVStream* stream = avformat_new_stream(out.get(), nullptr);
    if (!stream || (err = avcodec_parameters_copy(stream->codecpar, source->codecpar)) < 0) {
        *error = stream ? AvErrorText(err) : QStringLiteral("out of memory");
        return OutputPtr();
    }
    stream->time_base = frameTime;
    stream->avg_frame_rate = av_inv_q(frameTime);
    const int fd = ::fcntl(to, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return OutputPtr();
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    out->pb = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 1, reinterpret_cast<void*>(intptr_t(fd)),
                                          nullptr, &WriteOut, &SeekOut)
                     : nullptr;
    if (!out->pb) {
        av_free(buffer);
        ::close(fd);
        *error = QStringLiteral("out of memory");
        return OutputPtr();
    }
    out->flags |= AVFMT_FLAG_CUSTOM_IO;
    if ((err = avformat_write_header(out.get(), nullptr)) < 0) {
        *error = AvErrorText(out->pb->error < 0 ? out->pb->error : err);
        *refused = out->pb->error >= 0 && err != AVERROR(ENOMEM);
        return OutputPtr();
    }
    return out;
}

// Completes the AVI (header sizes, frame counts, index), flushes it to the disk and closes it.
bool FinishAvi(OutputPtr out, QString* error)
{
    int err = av_write_trailer(out.get());
    if (err >= 0 && out->pb->error < 0)
        err = out->pb->error;
    if (err >= 0) {
        avio_flush(out->pb);
        err = out->pb->error;
    }
    // On the disk before it replaces the only other copy.
    if (err >= 0 && ::fsync(FdOf(out->pb)) != 0)
        err = AVERROR(errno);
    const int closed = CloseOut(out.get());
    if (err >= 0)
        err = closed;
    if (err < 0) {
        *error = AvErrorText(err);
        return false;
    }
    return true;
}

} // namespace

AviCopy CopyAviFrames(int from, int to, const std::atomic<bool>& stop)
{
    AviCopy copy;
    Input in;
    const int video =
        in.Open(from) ? av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    if (video < 0)
        return copy;
    const AVStream* source = in->streams[video];
    // AVI has no timestamps: a frame's time is its place in the stream, one frame time each.
    AVRational frameTime = source->time_base;
    if (frameTime.num <= 0 || frameTime.den <= 0 || frameTime.den / frameTime.num > kMaxFps ||
        frameTime.num / frameTime.den >= kMaxFrameSeconds)
        frameTime = {1, kDefaultFps};
    struct stat fromStat;
    const int64_t maxFrameNumber =
        ::fstat(from, &fromStat) == 0 ? int64_t(fromStat.st_size) / kChunkHeaderBytes : 0;
    const std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    if (!pkt) {
        copy.result = AviCopy::Result::Failed;
        copy.error = QStringLiteral("out of memory");
        return copy;
    }
    OutputPtr out;
    int64_t last = -1;
    for (;;) {
        if (stop) {
            copy.result = AviCopy::Result::Stopped;
            break;
        }
        // The end of the file, or the first packet that cannot be read: what came before it counts.
        // A read error of the disk is no end: the rest of the leftover may be whole.
        if (av_read_frame(in.get(), pkt.get()) < 0) {
            const int readError = in->pb ? in->pb->error : 0;
            if (readError < 0 && readError != AVERROR_EOF) {
                copy.result = AviCopy::Result::Failed;
                copy.error = AvErrorText(readError);
            }
            break;
        }
        if (pkt->flags & AV_PKT_FLAG_CORRUPT) { // a chunk cut short
            av_packet_unref(pkt.get());
            break;
        }
        if (pkt->stream_index != video || pkt->size <= 0) {
            av_packet_unref(pkt.get());
            continue;
        }
        bool refused = false;
        if (!out && !(out = CreateAvi(to, source, frameTime, &copy.error, &refused))) {
            av_packet_unref(pkt.get());
            if (!refused)
                copy.result = AviCopy::Result::Failed;
            break;
        }
        int64_t number = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
        if (number == AV_NOPTS_VALUE || number <= last || number > maxFrameNumber)
            number = last + 1;
        last = number;
        AVStream* stream = out->streams[0];
        pkt->stream_index = 0;
        pkt->pts = pkt->dts = av_rescale_q(number, frameTime, stream->time_base);
        pkt->duration = av_rescale_q(1, frameTime, stream->time_base);
        pkt->pos = -1;
        const int err = av_interleaved_write_frame(out.get(), pkt.get()); // takes the packet's data
        if (out->pb->error < 0 || err == AVERROR(ENOMEM)) {
            copy.result = AviCopy::Result::Failed;
            copy.error = AvErrorText(out->pb->error < 0 ? out->pb->error : err);
            break;
        }
        if (err < 0)
            break; // the writer refuses the packet's contents (garbage): the readable part ends here
        ++copy.frames;
    }
    // Unreadable still: the copy reached the leftover's end (or its first bad packet).
    if (copy.result == AviCopy::Result::Unreadable && copy.frames > 0) {
        copy.result =
            FinishAvi(std::move(out), &copy.error) ? AviCopy::Result::Copied : AviCopy::Result::Failed;
    }
    return copy;
}

int64_t AviVideoMs(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    const int64_t ms = AviVideoMsFd(fd);
    ::close(fd);
    return ms;
}

int64_t AviVideoMsFd(int fd)
{
    Input in;
    const int video =
        in.Open(fd) ? av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    if (video < 0)
        return -1;
    const AVStream* stream = in->streams[video];
    if (stream->duration == AV_NOPTS_VALUE || stream->duration < 0 || stream->time_base.num <= 0 ||
        stream->time_base.den <= 0)
        return -1;
    const int64_t ms = av_rescale_q(stream->duration, stream->time_base, {1, 1000});
    return ms >= 0 && ms <= kMaxVideoMs ? ms : -1;
}
