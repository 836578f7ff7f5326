#include "CMp4Writer.h"

#include "Flowtap.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <cstdio>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

constexpr int kAacBufferBytes = 1024;
constexpr int kAudioLengthExtra = 8; // an audio record's length counts 8 bytes besides the payload
constexpr int kAudioSampleRate = 8000;
constexpr int kMinVideoBytes = 4; // the start code the writer puts in place
const unsigned char kStartCode[4] = {0, 0, 0, 1};

} // namespace

CMp4Writer::CMp4Writer() = default;

CMp4Writer::~CMp4Writer()
{
    if (m_context) {
        if (m_headerWritten && !(m_context->oformat->flags & AVFMT_NOFILE))
            avio_closep(&m_context->pb);
        avformat_free_context(m_context);
    }
    if (m_reader)
        Flowtap_Destroy(m_reader);
    av_packet_free(&m_packet);
    delete[] m_aacBuffer;
}

CMp4Writer* CMp4Writer::Start(const char* fileName, Mp4Codecs* lent)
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
    avformat_alloc_output_context2(&w->m_context, nullptr, nullptr, w->m_fileName);
    if (!w->m_context) {
        printf("Could not deduce output format from file extension: using MPEG. \n");
        avformat_alloc_output_context2(&w->m_context, nullptr, "mpeg", w->m_fileName);
    }
    if (!w->m_context) {
        delete w;
        return nullptr;
    }
    w->m_headerPending = true;
    return w;
}

int CMp4Writer::WriteStream(const void* data, int length)
{
    if (Flowtap_Input(m_reader, data, length) != 0)
        return -1;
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
        if (!OpenStreams(frame.height, frame.width, frame.frameRate)) {
            m_openFailed = true;
            return -1;
        }
        m_headerPending = false;
    }
    if (m_videoIndex < 0)
        return -1;

    std::memcpy(frame.data, kStartCode, sizeof kStartCode);
    const AVRational codecTimeBase{m_videoTimeBaseNum, m_videoTimeBaseDen};
    const AVRational streamTimeBase = m_context->streams[m_videoIndex]->time_base;
    AVPacket* pkt = m_packet;
    pkt->data = frame.data;
    pkt->size = frame.videoSize;
    pkt->stream_index = m_videoIndex;
    pkt->flags = frame.keyFlag == STREAM_KEY_FRAME ? AV_PKT_FLAG_KEY : 0;
    // The frames come in decoding order and carry no time of their own: one frame period each.
    pkt->pts = av_rescale_q(m_videoFrames, codecTimeBase, streamTimeBase);
    pkt->dts = pkt->pts;
    pkt->duration = av_rescale_q(1, codecTimeBase, streamTimeBase);
    ++m_videoFrames;
    const int ret = av_interleaved_write_frame(m_context, pkt);
    av_packet_unref(pkt);
    return ret;
}

int CMp4Writer::WriteAudio(const StreamFrame& frame)
{
    if (m_openFailed || !frame.data || frame.audioLength < kAudioLengthExtra)
        return -1;
    if (m_headerPending)
        return kNothingWritten;
    if (m_audioIndex < 0)
        return -1;

    int result = kNothingWritten;
    const AVRational sampleTimeBase{1, kAudioSampleRate};
    const AVRational streamTimeBase = m_context->streams[m_audioIndex]->time_base;
    const int r = m_converter->Encode(
        frame.data, frame.audioLength - kAudioLengthExtra, m_aacBuffer,
        frame.audioEncoding == STREAM_AUDIO_PCM16, [&](const unsigned char* aac, int size) {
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
            result = av_interleaved_write_frame(m_context, pkt);
            av_packet_unref(pkt);
        });
    if (r == g711aToAcc::kRefused) {
        printf("\033[1;31m g711a To PCM Error ! \n \033[m");
        return -1;
    }
    if (r < 0)
        return -1; // the encoder failed; nothing of this frame was written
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
    if (!(format->flags & AVFMT_NOFILE) && avio_open(&m_context->pb, m_fileName, AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header(m_context, nullptr) < 0) {
        // A refusal of the streams writes nothing; a failed write (a full disk) is the file's, and
        // trying without audio would not help.
        *headerRefused = !m_context->pb || m_context->pb->error == 0;
        // Leave no half-made file behind.
        if (!(format->flags & AVFMT_NOFILE)) {
            avio_closep(&m_context->pb);
            unlink(m_fileName);
        }
        return false;
    }
    m_headerWritten = true;
    return true;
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
    AVCodecParameters* par = st->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = m_hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    par->bit_rate = 0;
    par->width = width;
    par->height = height;
    par->format = AV_PIX_FMT_YUV420P;
    st->time_base = AVRational{m_videoTimeBaseNum, m_videoTimeBaseDen};
    st->avg_frame_rate = AVRational{m_videoTimeBaseDen, m_videoTimeBaseNum};
    return true;
}

int CMp4Writer::Close()
{
    int result = 0;
    m_videoIndex = -1;
    m_audioIndex = -1;
    if (m_ownCodecs && m_converter)
        m_converter->Release();
    if (m_context && m_headerWritten) {
        if (av_write_trailer(m_context) < 0)
            result = -1;
        if (!(m_context->oformat->flags & AVFMT_NOFILE) && avio_closep(&m_context->pb) < 0)
            result = -1;
    }
    delete this;
    return result;
}
