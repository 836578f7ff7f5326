#include "StreamRecorder.h"

#include "FileWrite.h"
#include "Log.h"
#include "OwnFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace playapi {

namespace {
constexpr int kDefaultFps = 25;
constexpr int kMaxFps = 120;
// The longest fragment of an MP4 recording: what a kill may cost at most (besides the fragment being
// written).
constexpr int64_t kMaxFragmentUs = 1'000'000;

// SPS/PPS (and VPS) of a key frame, for the container's codec set-up.
std::vector<uint8_t> extractParameterSets(AVCodecID codec, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out;
    AVCodecParameters* par = avcodec_parameters_alloc();
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = codec;
    BsfPtr bsf = openBsf("extract_extradata", par, {1, 1000});
    avcodec_parameters_free(&par);
    if (!bsf)
        return out;
    PacketPtr pkt(av_packet_alloc());
    if (av_new_packet(pkt.get(), static_cast<int>(size)) < 0)
        return out;
    std::memcpy(pkt->data, data, size);
    if (av_bsf_send_packet(bsf.get(), pkt.get()) < 0 || av_bsf_receive_packet(bsf.get(), pkt.get()) < 0)
        return out;
    size_t sdSize = 0;
    const uint8_t* sd = av_packet_get_side_data(pkt.get(), AV_PKT_DATA_NEW_EXTRADATA, &sdSize);
    if (sd && sdSize)
        out.assign(sd, sd + sdSize);
    return out;
}

// Whether libavcodec's decoder takes the parameter sets. The MP4 muxer parses them again for its
// codec box and trusts counts that the decoder checks (hostile reference picture counts in an H.265
// SPS have it loop for minutes), so a container gets only sets the decoder takes.
bool decoderTakes(AVCodecID codec, const std::vector<uint8_t>& extradata)
{
    const AVCodec* dec = avcodec_find_decoder(codec);
    if (!dec)
        return false;
    CodecContextPtr ctx(avcodec_alloc_context3(dec));
    if (!ctx)
        return false;
    ctx->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!ctx->extradata)
        return false;
    std::memcpy(ctx->extradata, extradata.data(), extradata.size());
    ctx->extradata_size = static_cast<int>(extradata.size());
    ctx->err_recognition |= AV_EF_EXPLODE; // else a parameter set in error is skipped, not refused
    return avcodec_open2(ctx.get(), dec, nullptr) >= 0;
}

// Whether every H.265 parameter set is of the base layer (nuh_layer_id 0). The decoder passes over
// the sets of higher layers unchecked, while the MP4 muxer's codec box parses every set it is given
// and trusts its counts: a hostile set of layer 1 keeps avformat_write_header from returning.
// The sets are in Annex-B form (extract_extradata's), so a start code begins each.
bool allOfTheBaseLayer(AVCodecID codec, const std::vector<uint8_t>& extradata)
{
    if (codec != AV_CODEC_ID_HEVC)
        return true;
    const size_t n = extradata.size();
    for (size_t i = 0; i + 4 < n; ++i) {
        if (extradata[i] != 0 || extradata[i + 1] != 0 || extradata[i + 2] != 1)
            continue;
        const int layer = ((extradata[i + 3] & 1) << 5) | (extradata[i + 4] >> 3);
        if (layer != 0)
            return false;
        i += 2;
    }
    return true;
}

std::string isoTime(int64_t ms)
{
    const time_t t = static_cast<time_t>(ms / 1000);
    struct tm tmv;
    gmtime_r(&t, &tmv);
    char buf[40];
    strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tmv);
    char out[64];
    snprintf(out, sizeof out, "%s.%06dZ", buf, static_cast<int>(ms % 1000) * 1000);
    return out;
}
} // namespace

StreamRecorder::StreamRecorder(int port, std::string path, Type type, RecordDisk* disk)
    : m_port(port), m_path(std::move(path)), m_type(type), m_file(std::make_unique<RecordFile>(m_path, disk))
{
    // The file is made at once, so that a recording that cannot be made is refused at its start.
    if (!m_file->open()) {
        m_error = errno;
        logLimited(m_port, LogKind::Record, "cannot record %s: %s", m_path.c_str(), std::strerror(m_error));
        m_file.reset();
        m_started = m_ended = true;
        m_state = State::Failed;
        return;
    }
    m_fileDevice = m_file->device();
    m_fileInode = m_file->inode();
}

bool StreamRecorder::fileId(dev_t* device, ino_t* inode) const
{
    if (m_fileInode == 0)
        return false;
    *device = m_fileDevice;
    *inode = m_fileInode;
    return true;
}

StreamRecorder::~StreamRecorder()
{
    finish();
}

void StreamRecorder::write(const EncodedFrame& f)
{
    if (m_ended || !f.video)
        return;
    if (!m_started) {
        if (!f.key)
            return;
        if (!begin(f)) {
            end(false);
            return;
        }
        return;
    }
    if (f.codec != m_codec || (f.width && f.height && (f.width != m_width || f.height != m_height))) {
        logLimited(m_port, LogKind::Record, "the stream changed (%s %dx%d); recording %s ends here",
                   avcodec_get_name(f.codec), f.width, f.height, m_path.c_str());
        end(true);
        return;
    }
    if (m_type == Type::Avi && !m_held.empty()) {
        const int64_t step = f.timeMs - m_heldMs;
        const int fps = step > 0 ? static_cast<int>(std::lround(1000.0 / step)) : kDefaultFps;
        if (!openContainer(m_held.data(), m_held.size(), m_heldAbsolute,
                           std::min(std::max(fps, 1), kMaxFps)) ||
            !writePacket(m_held.data(), m_held.size(), true, m_heldMs)) {
            end(false);
            return;
        }
        m_held.clear();
        m_held.shrink_to_fit();
    }
    if (!keepRoom()) {
        end(true);
        return;
    }
    if (!writePacket(f.data, f.size, f.key, f.timeMs) || (m_file && m_file->diskFull()))
        end(m_file && (m_file->diskFull() || m_type == Type::Raw));
}

bool StreamRecorder::keepFirstRoom()
{
    if (m_file->keepRoomFor(0))
        return true;
    logLimited(m_port, LogKind::Record, "no room for %s: %s", m_file->path().c_str(),
               std::strerror(m_file->error()));
    return false;
}

bool StreamRecorder::keepRoom()
{
    return !m_file || m_file->keepRoomFor(m_frames + 1);
}

bool StreamRecorder::begin(const EncodedFrame& key)
{
    m_started = true;
    m_codec = key.codec;
    m_width = key.width;
    m_height = key.height;
    m_firstMs = key.timeMs;
    if (m_type == Type::Raw)
        return keepFirstRoom() && writePacket(key.data, key.size, true, key.timeMs);
    if (m_type == Type::Avi) {
        m_held.assign(key.data, key.data + key.size);
        m_heldMs = key.timeMs;
        m_heldAbsolute = key.absoluteTime;
        return true;
    }
    return openContainer(key.data, key.size, key.absoluteTime, 0) &&
           writePacket(key.data, key.size, true, key.timeMs);
}

bool StreamRecorder::openContainer(const uint8_t* keyData, size_t keySize, bool absoluteTime, int fps)
{
    const std::vector<uint8_t> extradata = extractParameterSets(m_codec, keyData, keySize);
    if (extradata.empty()) {
        logLimited(m_port, LogKind::Record, "the key frame carries no parameter sets; cannot record %s",
                   m_path.c_str());
        return false;
    }
    if (!allOfTheBaseLayer(m_codec, extradata)) {
        logLimited(m_port, LogKind::Record,
                   "the key frame carries parameter sets of a layer above the base one, which the "
                   "container cannot take; cannot record %s",
                   m_path.c_str());
        return false;
    }
    if (!decoderTakes(m_codec, extradata)) {
        logLimited(m_port, LogKind::Record, "the key frame's parameter sets are damaged; cannot record %s",
                   m_path.c_str());
        return false;
    }
    const char* format = m_type == Type::Mp4 ? "mp4" : "avi";
    if (avformat_alloc_output_context2(&m_out, nullptr, format, m_path.c_str()) < 0 || !m_out)
        return false;
    m_stream = avformat_new_stream(m_out, nullptr);
    if (!m_stream)
        return false;
    AVCodecParameters* par = m_stream->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = m_codec;
    par->width = m_width;
    par->height = m_height;
    if (m_type == Type::Avi && m_codec == AV_CODEC_ID_HEVC)
        par->codec_tag = MKTAG('H', 'E', 'V', 'C'); // FFmpeg's AVI writer knows no tag of its own for it
    par->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata)
        return false;
    std::memcpy(par->extradata, extradata.data(), extradata.size());
    par->extradata_size = static_cast<int>(extradata.size());
    if (m_type == Type::Avi) {
        m_stream->time_base = {1, fps};
        m_stream->avg_frame_rate = {fps, 1};
    } else {
        m_stream->time_base = {1, 1000};
        if (absoluteTime)
            av_dict_set(&m_out->metadata, "creation_time", isoTime(m_firstMs).c_str(), 0);
    }
    if (!keepFirstRoom())
        return false;
    if (!m_file->avio()) {
        logLimited(m_port, LogKind::Record, "cannot write %s: %s", m_file->path().c_str(),
                   std::strerror(m_file->error() ? m_file->error() : ENOMEM));
        return false;
    }
    m_out->pb = m_file->avio();
    m_out->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    if (m_type == Type::Mp4) {
        // A fragmented MP4 (the index goes with each fragment, the empty moov first): a recording
        // cut by a kill or a full disk stays readable up to its last complete fragment. A fragment
        // begins at each key frame, and at least every kMaxFragmentUs, so a kill loses little.
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set_int(&options, "frag_duration", kMaxFragmentUs, 0);
        // Each fragment leaves the writer's buffer as soon as it is complete, not 32 KiB later.
        m_out->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    }
    const int err = avformat_write_header(m_out, &options);
    av_dict_free(&options);
    if (err < 0) {
        logLimited(m_port, LogKind::Record, "cannot start %s: %s", m_path.c_str(), avErrorText(err).c_str());
        return false;
    }
    m_pkt.reset(av_packet_alloc());
    return true;
}

bool StreamRecorder::writePacket(const uint8_t* data, size_t size, bool key, int64_t timeMs)
{
    if (m_type == Type::Raw) {
        if (!m_file->write(data, size)) {
            logLimited(m_port, LogKind::Record, "cannot write %s: %s", m_path.c_str(),
                       std::strerror(m_file->error()));
            // The recording keeps its whole frames.
            m_file->truncate(m_wholeBytes);
            return false;
        }
        m_wholeBytes += static_cast<int64_t>(size);
        ++m_frames;
        return true;
    }
    if (!m_out)
        return false;
    // Time in the stream's base, never going backwards (a muxer refuses that).
    int64_t ts = av_rescale_q(timeMs - m_firstMs, {1, 1000}, m_stream->time_base);
    if (ts <= m_lastTs)
        ts = m_lastTs + 1;
    // Each picture lasts as long as the step before it (the last one too, so a player shows it).
    int64_t duration =
        m_lastTs >= 0
            ? ts - m_lastTs
            : std::max<int64_t>(1, av_rescale_q(1000 / kDefaultFps, {1, 1000}, m_stream->time_base));
    m_lastTs = ts;
    if (av_new_packet(m_pkt.get(), static_cast<int>(size)) < 0)
        return false;
    std::memcpy(m_pkt->data, data, size);
    m_pkt->pts = m_pkt->dts = ts;
    m_pkt->duration = duration;
    m_pkt->stream_index = m_stream->index;
    if (key)
        m_pkt->flags |= AV_PKT_FLAG_KEY;
    const int err = av_write_frame(m_out, m_pkt.get());
    av_packet_unref(m_pkt.get());
    if (err < 0) {
        logLimited(m_port, LogKind::Record, "cannot write %s: %s", m_path.c_str(), avErrorText(err).c_str());
        return false;
    }
    ++m_frames;
    return true;
}

void StreamRecorder::end(bool ok)
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_type == Type::Avi && !m_held.empty() && ok) {
        // A recording of one frame: its rate cannot be measured.
        ok = openContainer(m_held.data(), m_held.size(), m_heldAbsolute, kDefaultFps) &&
             writePacket(m_held.data(), m_held.size(), true, m_heldMs);
        m_held.clear();
    }
    if (m_out) {
        if (m_out->pb && ok && m_frames)
            ok = av_write_trailer(m_out) >= 0;
        m_out->pb = nullptr; // the file's own output, closed with the file
        avformat_free_context(m_out);
        m_out = nullptr;
    }
    const bool diskFull = m_file && m_file->diskFull();
    if (m_file) {
        ok = m_file->close() && ok;
        m_ok = ok && m_frames > 0;
        if (m_ok) {
            // Never over a file: a name taken since the caller chose it gives the first free numbered
            // one. Put in place from the file written, so only it can take the name.
            const int error = m_file->keep(&m_kept);
            if (error != 0) {
                // The whole recording stays under its hidden name, which the next start puts in place.
                logLimited(m_port, LogKind::Record, "cannot give %s the name %s: %s; left for the next start",
                           m_file->path().c_str(), m_path.c_str(), std::strerror(error));
                m_ok = false;
            } else if (m_kept != m_path) {
                logLine("port %d: %s exists; the recording is kept as %s", m_port, m_path.c_str(),
                        m_kept.c_str());
            }
        } else {
            m_file->discard();
        }
        m_file.reset();
    }
    if (diskFull)
        logLine("port %d: the disk is full; recording %s ends after %zu frames%s", m_port, m_path.c_str(),
                m_frames, m_ok ? ", which the file keeps" : " and no file could be kept");
    if (diskFull)
        m_state = State::DiskFull;
    else
        m_state = !m_ok && (m_frames > 0 || !ok) ? State::Failed : State::Ended;
}

bool StreamRecorder::finish()
{
    end(true);
    return m_ok;
}

} // namespace playapi
