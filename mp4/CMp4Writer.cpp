#include "CMp4Writer.h"

#include "Flowtap.h"
#include "OwnFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

// A fragmented MP4 that any reader takes: the moov first (written with the first fragment, so that it
// holds each track's start and the parameter sets), fragments whose offsets count from their own moof,
// each fragment ended by the writer.
const char kFragmentFlags[] = "empty_moov+delay_moov+default_base_moof+frag_custom";
constexpr int kIoBufferBytes = 64 * 1024; // bytes gathered before a write to the descriptor
// Sound kept for the end of a fragment; more (a stream that sends no pictures) is encoded at once.
constexpr size_t kMaxPendingAudioBytes = 64 * 1024;
constexpr int kAacBufferBytes = 1024;
constexpr int kAudioLengthExtra = 8; // an audio record's length counts 8 bytes besides the payload
constexpr int kAudioSampleRate = 8000;
constexpr int kMinVideoBytes = 4; // the start code the writer puts in place
const unsigned char kStartCode[4] = {0, 0, 0, 1};

// Test knob MP4_TEST_DISK_BYTES: the bytes all MP4 files of the process may take together; past
// them every write fails as on a full disk (ENOSPC, after writing what still fitted). Unset or
// negative: no limit.
std::atomic<int64_t>& DiskBudget()
{
    static std::atomic<int64_t> budget{[] {
        const char* text = std::getenv("MP4_TEST_DISK_BYTES");
        return text && *text ? std::strtoll(text, nullptr, 10) : int64_t(-1);
    }()};
    return budget;
}

// How many of `wanted` bytes the disk budget lets through.
size_t TakeDiskBudget(size_t wanted)
{
    std::atomic<int64_t>& budget = DiskBudget();
    int64_t left = budget.load();
    for (;;) {
        if (left < 0)
            return wanted;
        const int64_t take = std::min<int64_t>(left, int64_t(wanted));
        if (budget.compare_exchange_weak(left, left - take))
            return size_t(take);
    }
}

// The parameter sets (VPS, SPS, PPS) of an Annex-B key frame, in Annex-B form, by libavcodec's
// extract_extradata filter; empty when it finds none.
std::vector<uint8_t> ParameterSets(AVCodecID codec, const uint8_t* data, int size)
{
    std::vector<uint8_t> sets;
    const AVBitStreamFilter* filter = av_bsf_get_by_name("extract_extradata");
    AVBSFContext* bsf = nullptr;
    AVPacket* packet = av_packet_alloc();
    if (filter && packet && av_bsf_alloc(filter, &bsf) == 0) {
        bsf->par_in->codec_id = codec;
        if (av_bsf_init(bsf) == 0 && av_new_packet(packet, size) == 0) {
            std::memcpy(packet->data, data, size_t(size));
            size_t length = 0;
            if (av_bsf_send_packet(bsf, packet) == 0 && av_bsf_receive_packet(bsf, packet) == 0)
                if (const uint8_t* extra =
                        av_packet_get_side_data(packet, AV_PKT_DATA_NEW_EXTRADATA, &length))
                    sets.assign(extra, extra + length);
        }
    }
    av_bsf_free(&bsf);
    av_packet_free(&packet);
    return sets;
}

} // namespace

CMp4Writer::CMp4Writer() = default;

CMp4Writer::~CMp4Writer()
{
    if (m_context && !m_fragmented && m_headerWritten && !(m_context->oformat->flags & AVFMT_NOFILE))
        avio_closep(&m_context->pb);
    if (m_context)
        avformat_free_context(m_context);
    m_context = nullptr;
    CloseOutput();
    if (m_givenFd >= 0)
        ::close(m_givenFd);
    if (m_reader)
        Flowtap_Destroy(m_reader);
    av_packet_free(&m_packet);
    delete[] m_aacBuffer;
}

CMp4Writer* CMp4Writer::Start(const char* fileName, Mp4Codecs* lent, const char* format)
{
    if (!fileName)
        return nullptr;
    const size_t nameLen = strnlen(fileName, sizeof m_fileName);
    if (nameLen == 0 || nameLen >= sizeof m_fileName)
        return nullptr;

    auto* w = new (std::nothrow) CMp4Writer;
    if (!w)
        return nullptr;
    std::memcpy(w->m_fileName, fileName, nameLen);
    w->m_aacBuffer = new (std::nothrow) unsigned char[kAacBufferBytes];
    w->m_packet = av_packet_alloc();
    w->m_reader = Flowtap_Create(0, 0);
    if (!lent)
        w->m_ownCodecs.reset(new (std::nothrow) Mp4Codecs);
    w->m_codecs = lent ? lent : w->m_ownCodecs.get();
    if (!w->m_aacBuffer || !w->m_packet || !w->m_reader || !w->m_codecs) {
        delete w;
        return nullptr;
    }
    avformat_alloc_output_context2(&w->m_context, nullptr, format, w->m_fileName);
    if (!w->m_context && !format) {
        printf("Could not deduce output format from file extension: using MPEG. \n");
        avformat_alloc_output_context2(&w->m_context, nullptr, "mpeg", w->m_fileName);
    }
    if (!w->m_context) {
        delete w;
        return nullptr;
    }
    w->m_fragmented = std::strcmp(w->m_context->oformat->name, "mp4") == 0;
    w->m_headerPending = true;
    return w;
}

CMp4Writer* CMp4Writer::StartOnFile(int fd, const char* fileName, Mp4Codecs* lent, const char* format)
{
    if (fd < 0)
        return nullptr;
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return nullptr;
    CMp4Writer* w = Start(fileName, lent, format);
    if (!w) {
        ::close(own);
        return nullptr;
    }
    w->m_givenFd = own;
    return w;
}

int CMp4Writer::TakeOutputFile()
{
    m_file = {};
    m_fileId = {};
    int fd = -1;
    if (m_givenFd < 0) {
        fd = ownfiles::CreateNewFile(m_fileName);
    } else {
        // A second try (without sound) starts the file again.
        fd = ::fcntl(m_givenFd, F_DUPFD_CLOEXEC, 0);
        if (fd >= 0 && (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
    }
    if (fd >= 0 && ::fstat(fd, &m_file) != 0)
        m_file = {};
    m_fileId = fd >= 0 && m_file.st_ino != 0 ? ownfiles::IdOf(fd, m_file) : ownfiles::FileId{};
    return fd;
}

void CMp4Writer::DropOutputFile()
{
    if (m_givenFd >= 0) {
        if (::ftruncate(m_givenFd, 0) != 0)
            std::fprintf(stderr, "mp4 writer: %s cannot be emptied\n", m_fileName);
        return;
    }
    // Only while the name holds the file made: what another put at the name since is not the writer's.
    if (m_file.st_ino != 0 && !ownfiles::RemoveOwnFile(m_fileName, m_file))
        std::fprintf(stderr, "mp4 writer: %s no longer holds the file made; nothing is removed\n",
                     m_fileName);
    m_file = {};
    m_fileId = {};
}

int CMp4Writer::WriteStream(const void* data, int length)
{
    if (Flowtap_Input(m_reader, data, length) != 0)
        return -1;
    return WriteReadyFrames();
}

int CMp4Writer::WriteReadyFrames()
{
    int result = 0;
    while (const StreamFrame* frame = Flowtap_NextFrame(m_reader)) {
        const int r = WriteOneFrame(*frame);
        if (r != kNothingWritten)
            result = r;
    }
    return result;
}

int CMp4Writer::WriteOneFrame(const StreamFrame& frame)
{
    switch (frame.mediaType) {
    case STREAM_MEDIA_VIDEO:
        return WriteVideo(frame);
    case STREAM_MEDIA_AUDIO:
        return WriteAudio(frame);
    default:
        return kNothingWritten;
    }
}

int CMp4Writer::WriteVideo(const StreamFrame& frame)
{
    if (m_openFailed || !frame.data || frame.videoSize < kMinVideoBytes)
        return -1;
    if (m_ioError)
        return m_ioError;
    if (m_headerPending) {
        if (frame.keyFlag != STREAM_KEY_FRAME)
            return kNothingWritten;
        if (frame.frameRate <= 0 || frame.width <= 0 || frame.height <= 0)
            return -1;
        m_hevc = frame.codec == STREAM_CODEC_H265;
        std::memcpy(frame.data, kStartCode, sizeof kStartCode);
        if (!m_codecs->check.Accepts(m_hevc, frame.data, frame.videoSize)) {
            std::fprintf(
                stderr, "mp4 writer: the first key frame's parameter sets are refused; nothing is written\n");
            m_openFailed = true;
            return -1;
        }
        // The moov goes first, before any packet: it takes the parameter sets from here.
        if (m_fragmented)
            m_parameterSets =
                ParameterSets(m_hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264, frame.data, frame.videoSize);
        const bool opened = OpenStreams(frame.height, frame.width, frame.frameRate);
        m_parameterSets.clear();
        if (!opened) {
            m_openFailed = true;
            return -1;
        }
        m_headerPending = false;
    }
    if (m_videoIndex < 0)
        return -1;
    const bool key = frame.keyFlag == STREAM_KEY_FRAME;
    if (m_fragmented && m_fragmentFrames > 0 && (key || m_fragmentFrames >= m_framesPerFragment)) {
        const int flushed = FlushFragment();
        if (flushed < 0)
            return flushed;
    }

    std::memcpy(frame.data, kStartCode, sizeof kStartCode);
    const AVRational codecTimeBase{m_videoTimeBaseNum, m_videoTimeBaseDen};
    const AVRational streamTimeBase = m_context->streams[m_videoIndex]->time_base;
    AVPacket* pkt = m_packet;
    pkt->data = frame.data;
    pkt->size = frame.videoSize;
    pkt->stream_index = m_videoIndex;
    pkt->flags = key ? AV_PKT_FLAG_KEY : 0;
    // The frames come in decoding order and carry no time of their own: one frame period each.
    pkt->pts = av_rescale_q(m_videoFrames, codecTimeBase, streamTimeBase);
    pkt->dts = pkt->pts;
    pkt->duration = av_rescale_q(1, codecTimeBase, streamTimeBase);
    ++m_videoFrames;
    ++m_fragmentFrames;
    return WritePacket(pkt);
}

int CMp4Writer::WritePacket(AVPacket* packet)
{
    // A fragment holds each stream's packets apart until it is written, so a fragmented MP4 needs no
    // interleaving (and then its fragments hold exactly what was handed over).
    int ret =
        m_fragmented ? av_write_frame(m_context, packet) : av_interleaved_write_frame(m_context, packet);
    av_packet_unref(packet);
    if (m_fragmented && m_io->error < 0) {
        m_ioError = m_io->error;
        ret = m_ioError;
    }
    return ret;
}

int CMp4Writer::WriteAudio(const StreamFrame& frame)
{
    if (m_openFailed || !frame.data || frame.audioLength < kAudioLengthExtra)
        return -1;
    if (m_ioError)
        return m_ioError;
    if (m_headerPending)
        return kNothingWritten;
    if (m_audioIndex < 0)
        return -1;
    const int length = frame.audioLength - kAudioLengthExtra;
    const bool pcm16 = frame.audioEncoding == STREAM_AUDIO_PCM16;
    if (!m_fragmented)
        return EncodeAudio(frame.data, length, pcm16);
    // A fragmented MP4 takes its sound when its fragment ends: the encoder then runs over about a
    // second of sound at once instead of a block at a time between other files' frames, which keeps
    // its state in the cache (encoding the sound is most of a recording's work). What the converter
    // would refuse is refused now.
    if (length > g711aToAcc::kMaxInputBytes) {
        printf("\033[1;31m g711a To PCM Error ! \n \033[m");
        return -1;
    }
    m_pendingAudio.push_back({m_pendingAudioBytes.size(), length, pcm16});
    m_pendingAudioBytes.insert(m_pendingAudioBytes.end(), frame.data, frame.data + length);
    if (m_pendingAudioBytes.size() > kMaxPendingAudioBytes)
        return EncodePendingAudio();
    return kNothingWritten;
}

int CMp4Writer::EncodePendingAudio()
{
    int result = kNothingWritten;
    for (const PendingAudio& block : m_pendingAudio) {
        const int r = EncodeAudio(m_pendingAudioBytes.data() + block.offset, block.length, block.pcm16);
        if (r != kNothingWritten)
            result = r;
        if (m_ioError)
            break;
    }
    m_pendingAudio.clear();
    m_pendingAudioBytes.clear();
    return result;
}

int CMp4Writer::EncodeAudio(const unsigned char* data, int length, bool pcm16)
{
    int result = kNothingWritten;
    const AVRational sampleTimeBase{1, kAudioSampleRate};
    const AVRational streamTimeBase = m_context->streams[m_audioIndex]->time_base;
    const int r =
        m_converter->Encode(data, length, m_aacBuffer, pcm16, [&](const unsigned char* aac, int size) {
            AVPacket* pkt = m_packet;
            pkt->data = const_cast<unsigned char*>(aac);
            pkt->size = size;
            pkt->flags = AV_PKT_FLAG_KEY;
            pkt->stream_index = m_audioIndex;
            pkt->pos = -1;
            m_audioSamples += 1024;
            pkt->pts = av_rescale_q(m_audioSamples, sampleTimeBase, streamTimeBase);
            pkt->dts = pkt->pts;
            pkt->duration = av_rescale_q(1024, sampleTimeBase, streamTimeBase);
            result = WritePacket(pkt);
        });
    if (r == g711aToAcc::kRefused) {
        printf("\033[1;31m g711a To PCM Error ! \n \033[m");
        return -1;
    }
    if (r < 0)
        return -1; // the encoder failed; nothing of this block was written
    return result;
}

bool CMp4Writer::OpenStreams(int height, int width, int rateCode)
{
    if (!m_context)
        return false;
    bool headerRefused = false;
    // The AAC encoder (half a megabyte) is set up only for a file that is written: with the streams.
    // A converter that cannot be set up only costs the audio: audio frames are then refused.
    const bool globalHeader = (m_context->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    m_converter = &m_codecs->converters[globalHeader ? 1 : 0];
    if (m_ownCodecs)
        m_converter->Init(globalHeader);
    else
        m_converter->Reuse(globalHeader);
    const bool withAudio = m_converter->IsReady();
    if (TryOpen(height, width, rateCode, withAudio, &headerRefused))
        return true;
    if (!withAudio || !headerRefused)
        return false;
    // The format cannot carry AAC (the MPEG program stream of the fallback): write the video alone
    // rather than no file at all. Streams cannot be taken out of a context, so start a new one.
    printf("the output format refused the audio stream: writing video only \n");
    const AVOutputFormat* format = m_context->oformat;
    avformat_free_context(m_context);
    m_context = nullptr;
    m_videoIndex = -1;
    m_audioIndex = -1;
    if (avformat_alloc_output_context2(&m_context, format, nullptr, m_fileName) < 0 || !m_context)
        return false;
    return TryOpen(height, width, rateCode, false, &headerRefused);
}

bool CMp4Writer::TryOpen(int height, int width, int rateCode, bool withAudio, bool* headerRefused)
{
    const AVOutputFormat* format = m_context->oformat;
    if (format->video_codec != AV_CODEC_ID_NONE && !AddStream(format->video_codec, height, width, rateCode))
        return false;
    if (format->audio_codec != AV_CODEC_ID_NONE && withAudio && !AddStream(format->audio_codec, 0, 0, 0))
        return false;
    av_dump_format(m_context, 0, m_fileName, 1);
    AVDictionary* options = nullptr;
    if (m_fragmented) {
        if (!OpenOwnOutput())
            return false;
        av_dict_set(&options, "movflags", kFragmentFlags, 0);
    } else if (!(format->flags & AVFMT_NOFILE) && !OpenPlainOutput()) {
        return false;
    }
    int written = avformat_write_header(m_context, &options);
    av_dict_free(&options);
    if (written >= 0 && m_fragmented) {
        // The header reaches the file at once: from here on the file is readable.
        avio_flush(m_io);
        written = m_io->error;
    }
    if (written < 0) {
        // A refusal of the streams writes nothing; a failed write (a full disk) is the file's, and
        // trying without audio would not help.
        AVIOContext* pb = m_fragmented ? m_io : m_context->pb;
        *headerRefused = !pb || pb->error == 0;
        // Leave no half-made file behind.
        if (m_fragmented) {
            CloseOutput();
            DropOutputFile();
        } else if (!(format->flags & AVFMT_NOFILE)) {
            avio_closep(&m_context->pb);
            CloseOutput();
            DropOutputFile();
        }
        return false;
    }
    m_headerWritten = true;
    m_readableBytes = m_writtenBytes;
    return true;
}

bool CMp4Writer::OpenPlainOutput()
{
    // Made new, as OpenOwnOutput makes its file; FFmpeg's file writer then opens it by the name of the
    // descriptor, which is this very file whatever stands at m_fileName by then (the muxer seeks back
    // to finish its header, which the writer's own output does not offer).
    m_fd = TakeOutputFile();
    if (m_fd < 0)
        return false;
    char byDescriptor[64];
    std::snprintf(byDescriptor, sizeof byDescriptor, "/proc/self/fd/%d", m_fd);
    if (avio_open(&m_context->pb, byDescriptor, AVIO_FLAG_WRITE) < 0) {
        CloseOutput();
        DropOutputFile();
        return false;
    }
    return true;
}

bool CMp4Writer::OpenOwnOutput()
{
    // Made new: a name that exists, a link among them, is never written through (and so never removed
    // by a failure below, which removes only this file).
    m_fd = TakeOutputFile();
    if (m_fd < 0)
        return false;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    m_io = buffer
               ? avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, &CMp4Writer::WriteOut, nullptr)
               : nullptr;
    if (!m_io) {
        av_free(buffer);
        ::close(m_fd);
        m_fd = -1;
        DropOutputFile();
        return false;
    }
    m_context->pb = m_io;
    m_context->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

void CMp4Writer::CloseOutput()
{
    if (m_io) {
        if (m_context && m_context->pb == m_io)
            m_context->pb = nullptr;
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int CMp4Writer::WriteOut(void* opaque, uint8_t* data, int size)
{
    auto* w = static_cast<CMp4Writer*>(opaque);
    const size_t allowed = TakeDiskBudget(size_t(size));
    size_t done = 0;
    int error = 0;
    while (done < allowed) {
        const ssize_t n = ::write(w->m_fd, data + done, allowed - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    w->m_writtenBytes += int64_t(done);
    if (error == 0 && done < size_t(size))
        error = ENOSPC; // the test knob's disk is full
    return error ? AVERROR(error) : size;
}

int CMp4Writer::FlushFragment()
{
    if (m_ioError)
        return m_ioError;
    if (m_audioIndex >= 0)
        EncodePendingAudio();
    if (m_ioError)
        return m_ioError;
    int ended = av_write_frame(m_context, nullptr);
    if (ended >= 0 && m_fragments == 0 && m_fragmentFrames > 0)
        ended = av_write_frame(m_context, nullptr); // the first flush wrote the moov alone
    avio_flush(m_io);
    if (m_io->error < 0)
        m_ioError = m_io->error;
    if (m_ioError)
        return m_ioError;
    if (ended < 0)
        return ended;
    if (m_fragmentFrames > 0)
        ++m_fragments;
    m_fragmentFrames = 0;
    m_readableBytes = m_writtenBytes;
    return 0;
}

bool CMp4Writer::AddStream(AVCodecID codec, int height, int width, int rateCode)
{
    // The format's default codec tells the kind of stream; what it carries is ours whatever that
    // default: H.264 or H.265 as the first key frame said, AAC from the converter.
    AVStream* st = avformat_new_stream(m_context, nullptr);
    if (!st) {
        printf("could not allocate stream \n");
        return false;
    }
    st->id = int(m_context->nb_streams) - 1;
    if (avcodec_get_type(codec) == AVMEDIA_TYPE_AUDIO) {
        m_audioIndex = st->index;
        printf("AVMEDIA_TYPE_AUDIO\n");
        // The encoder's own parameters, its AudioSpecificConfig included.
        if (avcodec_parameters_from_context(st->codecpar, m_converter->Encoder()) < 0)
            return false;
        st->time_base = AVRational{1, kAudioSampleRate};
        return true;
    }
    m_videoIndex = st->index;
    printf("AVMEDIA_TYPE_VIDEO\n");
    // The rate code is frames per second, or per 100 s for 2997 (29.97 fps); 1498 counts per 200 s.
    m_videoTimeBaseNum = rateCode == 1498 ? 200 : (rateCode == 2997 ? 100 : 1);
    m_videoTimeBaseDen = rateCode;
    m_framesPerFragment = std::max(1, (rateCode + m_videoTimeBaseNum / 2) / m_videoTimeBaseNum);
    AVCodecParameters* par = st->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = m_hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    // FFmpeg's AVI writer has no tag of its own for H.265 and would write 0 (read back as raw video).
    if (m_hevc && std::strcmp(m_context->oformat->name, "avi") == 0)
        par->codec_tag = MKTAG('H', 'E', 'V', 'C');
    par->bit_rate = 0;
    par->width = width;
    par->height = height;
    par->format = AV_PIX_FMT_YUV420P;
    if (!m_parameterSets.empty()) {
        par->extradata =
            static_cast<uint8_t*>(av_mallocz(m_parameterSets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!par->extradata)
            return false;
        std::memcpy(par->extradata, m_parameterSets.data(), m_parameterSets.size());
        par->extradata_size = int(m_parameterSets.size());
    }
    st->time_base = AVRational{m_videoTimeBaseNum, m_videoTimeBaseDen};
    st->avg_frame_rate = AVRational{m_videoTimeBaseDen, m_videoTimeBaseNum};
    return true;
}

int CMp4Writer::Close()
{
    // What the reader still holds to tell the rate (a stream shorter than a second) is the file's too.
    Flowtap_Flush(m_reader);
    WriteReadyFrames();
    int result = 0;
    if (m_context && m_headerWritten && m_fragmented) {
        // The frames and sound since the last fragment, then the fragment index at the end (mfra).
        if (FlushFragment() == 0 && av_write_trailer(m_context) >= 0) {
            avio_flush(m_io);
            if (m_io->error == 0)
                m_readableBytes = m_writtenBytes;
        }
        if (m_readableBytes != m_writtenBytes || m_ioError || m_io->error < 0) {
            // Cut after the last complete fragment, so that no reader meets half a fragment; a file
            // without one holds no picture and goes.
            result = -1;
            if (m_fragments == 0)
                DropOutputFile();
            else if (::ftruncate(m_fd, m_readableBytes) != 0)
                std::fprintf(stderr, "mp4 writer: %s cannot be cut after its last fragment\n", m_fileName);
        }
    }
    m_videoIndex = -1;
    m_audioIndex = -1;
    if (m_ownCodecs && m_converter)
        m_converter->Release();
    if (m_context && m_headerWritten && !m_fragmented) {
        if (av_write_trailer(m_context) < 0)
            result = -1;
        if (!(m_context->oformat->flags & AVFMT_NOFILE) && avio_closep(&m_context->pb) < 0)
            result = -1;
    }
    delete this;
    return result;
}
