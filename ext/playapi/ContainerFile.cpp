/*
 * Reads a media file through libavformat and hands out its H.264 or H.265 video as Annex-B access
 * units, and its decodable audio as plain packets. open() bounds what probing may allocate, picks
 * the video stream and a related audio stream, and checks H.265 parameter sets before building the
 * Annex-B filter. next() drains that filter before reading on, and stamps frames through
 * FileStampMs. seekToMs() repositions the demuxer and flushes the filter.
 */
#include "ContainerFile.h"

#include "MediaFrame.h"

extern "C" {
#include <libavutil/parseutils.h>
}

#include <algorithm>
#include <cstdint>
#include <vector>

namespace playapi {

namespace {
constexpr int64_t kDefaultFrameMs = 40; // when a raw stream gives no time stamps: 25 frames a second
} // namespace

bool HvccLooksSane(const uint8_t* data, int size)
{
    constexpr int kHeaderBytes = 23; // the fixed fields and numOfArrays
    if (!data || size < kHeaderBytes || (data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[3] == 1)))
        return true;
    // numOfArrays is byte 22. Each array then holds a type byte and a 2-byte unit count, and each
    // unit holds a 2-byte length followed by its bytes.
    int at = 22;
    const int arrays = data[at++];
    int units = 0;
    for (int a = 0; a < arrays; ++a) {
        if (at + 3 > size)
            return false;
        const int count = (data[at + 1] << 8) | data[at + 2];
        at += 3;
        for (int n = 0; n < count; ++n) {
            // Units are counted over all arrays together, so the 65th unit anywhere refuses the
            // record. For example, a 30-byte record whose single unit announces 10 bytes at offset
            // 28 has only 2 bytes left and is refused.
            if (++units > kMaxParameterSetUnits || at + 2 > size)
                return false;
            const int length = (data[at] << 8) | data[at + 1];
            at += 2;
            if (length > size - at)
                return false;
            at += length;
        }
    }
    return true;
}

std::unique_ptr<ContainerFile> ContainerFile::open(const std::string& path, std::string* error)
{
    std::unique_ptr<ContainerFile> f(new ContainerFile);
    AVFormatContext* raw = nullptr;
    int err = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (err < 0) {
        *error = "not a readable media file: " + avErrorText(err);
        return nullptr;
    }
    // Owned from here, so each later failure closes the input when f goes out of scope.
    f->m_fmt.reset(raw);
    // Reading the stream properties decodes a few pictures; they get the ports' picture bound, or
    // parameter sets announcing a huge picture would have libavcodec allocate over a gigabyte.
    std::vector<AVDictionary*> options(raw->nb_streams, nullptr);
    for (AVDictionary*& o : options)
        av_dict_set_int(&o, "max_pixels", kMaxPixels, 0);
    err = avformat_find_stream_info(raw, options.data());
    for (AVDictionary*& o : options)
        av_dict_free(&o);
    if (err < 0) {
        *error = "no stream information: " + avErrorText(err);
        return nullptr;
    }
    f->m_video = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (f->m_video < 0) {
        *error = "no video stream";
        return nullptr;
    }
    const AVStream* vs = raw->streams[f->m_video];
    const AVCodecID codec = vs->codecpar->codec_id;
    if (codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC) {
        *error = std::string("unsupported video codec ") + avcodec_get_name(codec);
        return nullptr;
    }
    if (codec == AV_CODEC_ID_HEVC && !HvccLooksSane(vs->codecpar->extradata, vs->codecpar->extradata_size)) {
        *error = "damaged H.265 parameter sets";
        return nullptr;
    }
    f->m_bsf = openBsf(codec == AV_CODEC_ID_H264 ? "h264_mp4toannexb" : "hevc_mp4toannexb", vs->codecpar,
                       vs->time_base);
    if (!f->m_bsf) {
        *error = "cannot convert the video to Annex-B";
        return nullptr;
    }
    // Audio is kept only when a decoder exists for it; otherwise m_audio stays -1 and next() drops
    // its packets.
    const int audio = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, f->m_video, nullptr, 0);
    if (audio >= 0 && avcodec_find_decoder(raw->streams[audio]->codecpar->codec_id))
        f->m_audio = audio;

    f->m_videoStart = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    if (vs->duration > 0 && vs->duration != AV_NOPTS_VALUE)
        f->m_durationMs = BoundFileMs(av_rescale_q(vs->duration, vs->time_base, {1, 1000}));
    else if (raw->duration > 0)
        f->m_durationMs = BoundFileMs(av_rescale(raw->duration, 1000, AV_TIME_BASE));
    f->m_durationMs = std::max<int64_t>(f->m_durationMs, 0);
    // The duration runs to the end of the last picture; positions count to its start.
    if (vs->avg_frame_rate.num > 0 && vs->avg_frame_rate.den > 0) {
        // For example, 25 frames a second gives 40 ms, so a 10000 ms duration becomes 9960.
        const int64_t frameMs = av_rescale(1000, vs->avg_frame_rate.den, vs->avg_frame_rate.num);
        if (f->m_durationMs > frameMs)
            f->m_durationMs -= frameMs;
    }

    if (const AVDictionaryEntry* e = av_dict_get(raw->metadata, "creation_time", nullptr, 0)) {
        int64_t us = 0;
        // With duration 0, av_parse_time reads a date. Only a positive time within the frame
        // format's bound makes the stamps absolute.
        if (av_parse_time(&us, e->value, 0) == 0 && us > 0 &&
            us / 1000 <= static_cast<int64_t>(mediaframe::kMaxTimeMs)) {
            f->m_baseMs = us / 1000;
            f->m_absolute = true;
        }
    }
    f->m_in.reset(av_packet_alloc());
    f->m_out.reset(av_packet_alloc());
    return f;
}

int64_t BoundFileMs(int64_t ms)
{
    const int64_t bound = static_cast<int64_t>(mediaframe::kMaxTimeMs);
    return std::clamp(ms, -bound, bound);
}

// For example, ts 90000 in a 1/90000 time base with start 0 and baseMs 1000 gives 1000 + 1000 =
// 2000 ms.
int64_t FileStampMs(int64_t ts, AVRational tb, int64_t start, int64_t baseMs)
{
    int64_t delta = 0;
    // A difference that overflows saturates towards the side it overflowed.
    if (__builtin_sub_overflow(ts, start, &delta))
        delta = ts < start ? INT64_MIN : INT64_MAX;
    if (tb.num <= 0 || tb.den <= 0) // no usable time base: the stamp says nothing
        return BoundFileMs(baseMs);
    // INT64_MIN and INT64_MAX pass through unscaled; an overflow answers INT64_MIN whatever its sign.
    int64_t ms = av_rescale_q_rnd(delta, tb, {1, 1000},
                                  static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    if (ms == INT64_MIN && delta > 0)
        ms = INT64_MAX;
    // Both terms are within the bound here, so their sum cannot overflow.
    return BoundFileMs(BoundFileMs(baseMs) + BoundFileMs(ms));
}

MediaSource::Result ContainerFile::next(EncodedFrame& out)
{
    AVFormatContext* fmt = m_fmt.get();
    for (;;) {
        // m_out is released at the top of each pass, so the data of a returned frame stays valid
        // only until the next call.
        av_packet_unref(m_out.get());
        // Output still held by the filter is taken before anything more is read from the file.
        if (av_bsf_receive_packet(m_bsf.get(), m_out.get()) == 0) {
            const AVStream* vs = fmt->streams[m_video];
            int64_t ts = m_out->pts != AV_NOPTS_VALUE ? m_out->pts : m_out->dts;
            // Without pts or dts, a frame is placed 40 ms after the previous one, or at baseMs
            // when none came before (after open or a seek).
            int64_t ms = ts != AV_NOPTS_VALUE
                             ? FileStampMs(ts, vs->time_base, m_videoStart, m_baseMs)
                             : (m_lastVideoMs >= 0 ? m_lastVideoMs + kDefaultFrameMs : m_baseMs);
            m_lastVideoMs = ms;
            out = EncodedFrame();
            out.codec = vs->codecpar->codec_id;
            out.video = true;
            out.key = (m_out->flags & AV_PKT_FLAG_KEY) != 0;
            out.width = vs->codecpar->width;
            out.height = vs->codecpar->height;
            out.timeMs = ms;
            out.hasTime = true;
            out.absoluteTime = m_absolute;
            out.data = m_out->data;
            out.size = static_cast<size_t>(m_out->size);
            return Result::Frame;
        }
        if (m_eof)
            return Result::End;

        av_packet_unref(m_in.get());
        const int err = av_read_frame(fmt, m_in.get());
        if (err < 0) {
            m_eof = true;
            av_bsf_send_packet(m_bsf.get(), nullptr); // drain
            continue;
        }
        if (m_in->stream_index == m_video) {
            if (av_bsf_send_packet(m_bsf.get(), m_in.get()) < 0)
                av_packet_unref(m_in.get()); // a packet the filter refuses is skipped
            continue;
        }
        if (m_in->stream_index == m_audio) {
            const AVStream* as = fmt->streams[m_audio];
            // Audio bypasses the filter and is moved into m_out; the loop drops packets of any
            // other stream.
            av_packet_move_ref(m_out.get(), m_in.get());
            out = EncodedFrame();
            out.codec = as->codecpar->codec_id;
            out.sampleRate = as->codecpar->sample_rate;
            out.channels = as->codecpar->ch_layout.nb_channels;
            out.params = as->codecpar;
            // Without pts, an audio block leaves hasTime false.
            if (m_out->pts != AV_NOPTS_VALUE) {
                out.timeMs = FileStampMs(m_out->pts, as->time_base, m_videoStart, m_baseMs);
                out.hasTime = true;
            }
            out.absoluteTime = m_absolute;
            out.data = m_out->data;
            out.size = static_cast<size_t>(m_out->size);
            return Result::Frame;
        }
    }
}

bool ContainerFile::seekToMs(int64_t timeMs)
{
    // The stamp sought is rounded down, so baseMs 0, a wanted time of 1500 ms and a 1/90000 time
    // base starting at 0 give stamp 135000.
    const AVStream* vs = m_fmt->streams[m_video];
    // Rounded down: the key frame found must not lie after the wanted time.
    const int64_t ts =
        m_videoStart + av_rescale_q_rnd(timeMs - m_baseMs, {1, 1000}, vs->time_base,
                                        static_cast<AVRounding>(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
    int err = av_seek_frame(m_fmt.get(), m_video, ts, AVSEEK_FLAG_BACKWARD);
    if (err < 0) // raw elementary streams: fall back to a seek by bytes
        err = av_seek_frame(m_fmt.get(), m_video, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    // A byte seek to the file's start is tried only when the wanted time lies at or before the
    // first.
    if (err < 0 && timeMs <= m_baseMs)
        err = avformat_seek_file(m_fmt.get(), -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE);
    // The filter is flushed and the end and last-stamp state are cleared whatever the seek
    // returned. next() then resumes from the new position, with default stamps counted again from
    // baseMs.
    av_bsf_flush(m_bsf.get());
    m_eof = false;
    m_lastVideoMs = -1;
    return err >= 0;
}

} // namespace playapi
