// The backup helper recording: one devsim NVR with 16 D1 channels (704x576 main streams of devsim's
// "motion" clip at a camera's bit rate, with G.711 sound) recorded by a plan that covers the whole run,
// in a scratch installation (bin/ linked from the runnable tree). Once every channel has its file, the
// run takes R repetitions of two sides, interleaved:
//
//   ours       the CPU time of Rivelta.exe and of its writer (user + system, /proc/<pid>/stat) over W
//              seconds of recording: CPU per second of recorded video = CPU / (channels x W);
//   reference  the same work done with the device plug-in and FFmpeg's libraries alone: the same
//              channels' streams received from devsim through the plug-in (QuenSDK, as the helper
//              receives them) by this process over the same W seconds, with a data callback that only
//              counts what arrives: CPU of this process over the window per second of video received;
//              plus, on the helper's own files: the last W seconds each file holds complete, its video
//              copied (stream copy, no decoding) and its sound brought back to the G.711 the device
//              sent (beforehand, not timed), then the G.711 decoded and encoded to AAC with libavcodec
//              (8000 Hz mono, 24 kbit/s, as the MP4 library does) and both muxed into a fragmented MP4
//              with the helper's fragments (a fragment per key frame or second of video), written to
//              disk: CPU of this thread per second of video. The two added make the reference.
//
// The helper also hands the streams from its recorder to its writer process (so that a killed helper
// still leaves every file finished); that is its overhead over the reference. Goal: at most 1.6 times
// the reference, judged on the medians of the repetitions, each of all channels. Beside it: the
// helper's share against the bare receive, the writer's against the bare muxing, and the video frames
// the files hold against the frames devsim sent in the spans the index gives them (25 a second).
//
// Usage: bench_recorder [--seconds W] [--reps R] [--channels N] [--audio 0|1]
//        (default 10 s, 6 repetitions, 16 channels, sound). It takes the helper's fixed port 9800.
#include "TestPaths.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cstdio>
#include <functional>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "AdminRights.h"
#include "BackupHelperPort.h"
#include "CRecordIndexDb.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "DevsimProcess.h"
#include "FigureTable.h"
#include "LinkTree.h"
#include "Measure.h"
#include "NetSdkApi.h"
#include "QuenSDK.h"
#include "SdkRegistry.h"
#include "XMLDeviceInfo.h"

namespace {

constexpr int kFps = 25;             // devsim's streams
constexpr int kAlawBlockBytes = 320; // 40 ms of G.711 at 8000 Hz, as devsim sends it
constexpr int kSampleRate = 8000;
constexpr int kAacBitRate = 24000;                                                   // the MP4 library's
const char kFragmentFlags[] = "empty_moov+delay_moov+default_base_moof+frag_custom"; // the MP4 library's

struct Options {
    int seconds = 10;
    int reps = 6;
    int channels = 16;
    bool audio = true;
};

// What Fail undoes before the benchmark ends: the helper and devsim it started.
std::function<void()> g_undo;

[[noreturn]] void Fail(const QString& why)
{
    std::fprintf(stderr, "bench_recorder: %s\n", qPrintable(why));
    if (g_undo)
        g_undo();
    std::exit(1);
}

// The child of parent whose program is name; 0 when there is none.
qint64 ChildNamed(qint64 parent, const QString& name)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QByteArray comm =
            text.mid(text.indexOf('(') + 1, text.lastIndexOf(')') - text.indexOf('(') - 1);
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent && name.startsWith(QString::fromUtf8(comm)))
            return entry.toLongLong();
    }
    return 0;
}

// The reference's receive: the streams arrive through the plug-in's data callback (its receive thread)
// and are only counted.
struct BareReceive {
    std::atomic<long long> bytes{0};
    std::atomic<long long> blocks{0};
};

int OnBareData(int, int, const unsigned char*, int length, void* user)
{
    auto* r = static_cast<BareReceive*>(user);
    r->bytes += length > 0 ? length : 0;
    ++r->blocks;
    return 1;
}

// One slice of a recorded file, as the device sent it: the video packets and the G.711 sound.
struct Slice {
    AVCodecParameters* video = nullptr;
    AVRational timeBase{1, kFps};
    std::vector<AVPacket*> packets;         // from a key frame on
    std::vector<std::vector<uint8_t>> alaw; // kAlawBlockBytes each

    Slice() = default;
    Slice(const Slice&) = delete;
    Slice& operator=(const Slice&) = delete;
    ~Slice()
    {
        for (AVPacket*& p : packets)
            av_packet_free(&p);
        avcodec_parameters_free(&video);
    }
};

// Reads the video of the last complete `seconds` of a file being recorded (from its first key frame on),
// and its sound over the same time brought back to G.711: the AAC decoded, then A-law encoded with
// libavcodec. Not timed. False when the file is shorter or cannot be read.
bool ReadSlice(const QString& path, double seconds, Slice* slice)
{
    constexpr double kTailSeconds = 1.5; // the fragment in progress at the file's end is left out
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return false;
    bool ok = avformat_find_stream_info(input, nullptr) >= 0;
    const int videoIndex = ok ? av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    const int audioIndex = ok ? av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    ok = videoIndex >= 0 && input->duration > 0;
    const double length = ok ? double(input->duration) / AV_TIME_BASE : 0;
    const double from = length - seconds - kTailSeconds;
    const double to = from + seconds;
    ok = ok && from >= 0 &&
         av_seek_frame(input, videoIndex, int64_t(from / av_q2d(input->streams[videoIndex]->time_base)),
                       AVSEEK_FLAG_BACKWARD) >= 0;
    AVCodecContext* aac = nullptr;
    AVCodecContext* alaw = nullptr;
    if (ok && audioIndex >= 0) {
        const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_AAC);
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_PCM_ALAW);
        aac = avcodec_alloc_context3(decoder);
        alaw = avcodec_alloc_context3(encoder);
        ok = aac && alaw && avcodec_parameters_to_context(aac, input->streams[audioIndex]->codecpar) >= 0 &&
             avcodec_open2(aac, decoder, nullptr) >= 0;
        if (ok) {
            alaw->sample_rate = kSampleRate;
            alaw->sample_fmt = AV_SAMPLE_FMT_S16;
            av_channel_layout_default(&alaw->ch_layout, 1);
            ok = avcodec_open2(alaw, encoder, nullptr) >= 0;
        }
    }
    if (ok) {
        slice->video = avcodec_parameters_alloc();
        avcodec_parameters_copy(slice->video, input->streams[videoIndex]->codecpar);
        slice->timeBase = input->streams[videoIndex]->time_base;
    }
    std::vector<uint8_t> sound;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVFrame* s16 = av_frame_alloc();
    double videoEnd = 0;
    while (ok && av_read_frame(input, packet) >= 0) {
        const AVStream* st = input->streams[packet->stream_index];
        const double at = packet->pts * av_q2d(st->time_base);
        if (packet->stream_index == videoIndex) {
            if (at >= from && at < to && (!slice->packets.empty() || (packet->flags & AV_PKT_FLAG_KEY)))
                slice->packets.push_back(av_packet_clone(packet));
            videoEnd = at;
        } else if (packet->stream_index == audioIndex && at >= from && at < to) {
            if (avcodec_send_packet(aac, packet) >= 0)
                while (avcodec_receive_frame(aac, frame) >= 0) {
                    // The AAC decoder's planar float, as the device's 16-bit samples, to A-law.
                    s16->format = AV_SAMPLE_FMT_S16;
                    s16->nb_samples = frame->nb_samples;
                    av_channel_layout_default(&s16->ch_layout, 1);
                    s16->sample_rate = kSampleRate;
                    av_frame_get_buffer(s16, 0);
                    const float* in = reinterpret_cast<const float*>(frame->data[0]);
                    auto* out = reinterpret_cast<int16_t*>(s16->data[0]);
                    for (int i = 0; i < frame->nb_samples; ++i)
                        out[i] = int16_t(std::clamp(in[i], -1.0f, 1.0f) * 32767.0f);
                    if (avcodec_send_frame(alaw, s16) >= 0) {
                        AVPacket* coded = av_packet_alloc();
                        while (avcodec_receive_packet(alaw, coded) >= 0) {
                            sound.insert(sound.end(), coded->data, coded->data + coded->size);
                            av_packet_unref(coded);
                        }
                        av_packet_free(&coded);
                    }
                    av_frame_unref(s16);
                    av_frame_unref(frame);
                }
        }
        av_packet_unref(packet);
        if (videoEnd >= to)
            break;
    }
    for (size_t at = 0; at + kAlawBlockBytes <= sound.size(); at += kAlawBlockBytes)
        slice->alaw.emplace_back(sound.begin() + long(at), sound.begin() + long(at + kAlawBlockBytes));
    av_frame_free(&s16);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&aac);
    avcodec_free_context(&alaw);
    avformat_close_input(&input);
    return ok && videoEnd >= to && slice->packets.size() > size_t(kFps);
}

// The reference's work on one slice: the video copied, the G.711 decoded and encoded to AAC, both muxed
// into a fragmented MP4 at out. The seconds of video written, -1 on failure; *cpu gets this thread's
// CPU time for the frames alone (the helper opens its encoders and files once per recording, so their
// setup and end are left out here too).
double MuxSlice(const Slice& slice, const QString& out, double* cpu)
{
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "mp4", out.toUtf8().constData()) < 0)
        return -1;
    AVStream* video = avformat_new_stream(output, nullptr);
    avcodec_parameters_copy(video->codecpar, slice.video);
    video->codecpar->codec_tag = 0;
    video->time_base = AVRational{1, kFps};

    const bool withSound = !slice.alaw.empty();
    AVCodecContext* aac = nullptr;
    AVCodecContext* alaw = nullptr;
    AVStream* audio = nullptr;
    if (withSound) {
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
        const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_PCM_ALAW);
        aac = avcodec_alloc_context3(encoder);
        aac->sample_rate = kSampleRate;
        av_channel_layout_default(&aac->ch_layout, 1);
        aac->sample_fmt = AV_SAMPLE_FMT_FLTP;
        aac->bit_rate = kAacBitRate;
        aac->profile = FF_PROFILE_AAC_LOW;
        aac->time_base = AVRational{1, kSampleRate};
        aac->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        alaw = avcodec_alloc_context3(decoder);
        alaw->sample_rate = kSampleRate;
        av_channel_layout_default(&alaw->ch_layout, 1);
        if (avcodec_open2(aac, encoder, nullptr) < 0 || avcodec_open2(alaw, decoder, nullptr) < 0)
            return -1;
        audio = avformat_new_stream(output, nullptr);
        avcodec_parameters_from_context(audio->codecpar, aac);
        audio->time_base = AVRational{1, kSampleRate};
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", kFragmentFlags, 0);
    if (avio_open(&output->pb, out.toUtf8().constData(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(output, &options) < 0)
        return -1;
    av_dict_free(&options);

    AVPacket* packet = av_packet_alloc();
    AVPacket* coded = av_packet_alloc();
    AVFrame* decoded = av_frame_alloc();
    AVFrame* frame = av_frame_alloc();
    if (withSound) {
        frame->nb_samples = aac->frame_size;
        frame->format = aac->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &aac->ch_layout);
        av_frame_get_buffer(frame, 0);
    }
    int filled = 0;           // samples in frame
    int64_t audioSamples = 0; // the AAC packets' time stamps
    const auto writeAac = [&] {
        while (avcodec_receive_packet(aac, coded) >= 0) {
            coded->stream_index = audio->index;
            coded->pts = coded->dts = audioSamples;
            coded->duration = aac->frame_size;
            audioSamples += aac->frame_size;
            av_packet_rescale_ts(coded, AVRational{1, kSampleRate}, audio->time_base);
            av_write_frame(output, coded);
            av_packet_unref(coded);
        }
    };
    size_t block = 0;
    int inFragment = 0;
    int64_t fragments = 0;
    const double cpu0 = bench::threadCpuSeconds();
    for (size_t i = 0; i < slice.packets.size(); ++i) {
        // The sound up to this picture: G.711 decoded by libavcodec, collected into AAC frames.
        for (; withSound && block < slice.alaw.size() && block * 40 <= i * 1000 / kFps; ++block) {
            av_packet_unref(packet);
            av_new_packet(packet, kAlawBlockBytes);
            std::memcpy(packet->data, slice.alaw[block].data(), kAlawBlockBytes);
            if (avcodec_send_packet(alaw, packet) < 0)
                continue;
            while (avcodec_receive_frame(alaw, decoded) >= 0) {
                const auto* in = reinterpret_cast<const int16_t*>(decoded->data[0]);
                for (int s = 0; s < decoded->nb_samples; ++s) {
                    reinterpret_cast<float*>(frame->data[0])[filled++] = float(in[s]) / 32768.0f;
                    if (filled == aac->frame_size) {
                        av_frame_make_writable(frame);
                        avcodec_send_frame(aac, frame);
                        writeAac();
                        filled = 0;
                    }
                }
                av_frame_unref(decoded);
            }
        }
        const AVPacket* source = slice.packets[i];
        const bool key = source->flags & AV_PKT_FLAG_KEY;
        if (inFragment > 0 && (key || inFragment >= kFps)) {
            av_write_frame(output, nullptr);
            if (fragments++ == 0)
                av_write_frame(output, nullptr); // the first flush wrote the moov alone
            inFragment = 0;
        }
        av_packet_ref(packet, source);
        packet->stream_index = video->index;
        packet->pts = packet->dts = av_rescale_q(int64_t(i), AVRational{1, kFps}, video->time_base);
        packet->duration = av_rescale_q(1, AVRational{1, kFps}, video->time_base);
        av_write_frame(output, packet);
        av_packet_unref(packet);
        ++inFragment;
    }
    av_write_frame(output, nullptr); // the last fragment
    *cpu = bench::threadCpuSeconds() - cpu0;
    av_write_trailer(output);
    avio_closep(&output->pb);
    av_frame_free(&frame);
    av_frame_free(&decoded);
    av_packet_free(&coded);
    av_packet_free(&packet);
    avcodec_free_context(&aac);
    avcodec_free_context(&alaw);
    avformat_free_context(output);
    return double(slice.packets.size()) / kFps;
}

// The data folder's files for one NVR of that many channels, all recorded all week: its device id.
// Written as the administrator writes them on the Devices and Record Plan pages (every store's save
// checks the logged-in user's right).
int WriteInstallation(const QString& org, const QString& backup, int port, int channels)
{
    HoldAllMenuRights();
    XMLDeviceInfo devices;
    devices.Load(org + QStringLiteral("/data.xml")); // no file yet: keeps the path
    devices.LoadText(R"(<?xml version="1.0" encoding="UTF-8"?><GlobalID ID="1"/>
<OrgInfo><Org ID="0" OrgID="0" OrgName="Root" OrgType="0"/></OrgInfo><DeviceInfo/>)");
    DEVICE_INFO d;
    std::snprintf(d.szDevName, sizeof d.szDevName, "Bench NVR");
    std::snprintf(d.szDevIP, sizeof d.szDevIP, "127.0.0.1");
    std::snprintf(d.szUserName, sizeof d.szUserName, "admin");
    std::snprintf(d.szPassWord, sizeof d.szPassWord, "admin");
    d.dwPort = port;
    d.nTotalChannel = channels;
    d.nDigitChannel = channels;
    d.devcType = 4;
    const int devId = devices.AddDevice(&d);
    if (devId <= 0 || devices.Save() != XMLDeviceInfo::kOk)
        Fail(QStringLiteral("data.xml cannot be written"));

    CXmlBackUpManager plan;
    plan.Load((org + QStringLiteral("/backup.xml")).toUtf8().constData());
    for (int c = 0; c < channels; ++c)
        plan.AddChannel(devId, c, qPrintable(QStringLiteral("Channel%1").arg(c)), 2);
    CXmlBackupPeriodTimeManager periods;
    periods.Load((org + QStringLiteral("/backupPeriod.xml")).toUtf8().constData());
    for (int day = 0; day < 7; ++day)
        periods.AddWeek(day)->AddPeriod(0, 2, 0, 86400, 4);
    if (plan.Save() != 0 || periods.Save() != 0)
        Fail(QStringLiteral("the record plan cannot be written"));
    QSettings ini(org + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Storage/BackupRecordPath"), backup);
    ini.setValue(QStringLiteral("Storage/TimePackInterval"), 0);
    return devId;
}

// The seconds the index's rows of the device span, over every channel.
double IndexedSeconds(const QString& org, int devId, int channels)
{
    CRecordIndexDb db;
    if (!db.Open(org))
        return 0;
    double seconds = 0;
    for (int c = 0; c < channels; ++c) {
        VG_Record_Query_Info q{};
        q.nDeviceId = devId;
        q.nChannel = c;
        q.tEnd = UINT32_MAX;
        q.nRecordType = 3;
        q.nMaxEntries = 320;
        std::vector<VG_Record_File_Info> rows;
        db.SelectByChannel(q, &rows);
        for (const VG_Record_File_Info& r : rows)
            seconds += double(r.tEnd - r.tStart);
    }
    db.Close();
    return seconds;
}

// The video packets of a file.
long VideoPackets(const QString& path)
{
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return 0;
    long n = 0;
    if (avformat_find_stream_info(input, nullptr) >= 0) {
        const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(input, packet) >= 0) {
            n += packet->stream_index == video;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&input);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds"))
            o.seconds = std::max(2, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--reps"))
            o.reps = std::clamp(args[i + 1].toInt(), 1, 100);
        else if (args[i] == QLatin1String("--channels"))
            o.channels = std::clamp(args[i + 1].toInt(), 1, 64);
        else if (args[i] == QLatin1String("--audio"))
            o.audio = args[i + 1].toInt() != 0;
    }

    if (!HelperPortFree())
        Fail(QStringLiteral("port 9800 is taken"));
    QTemporaryDir root((TestPaths::BinDir() + QStringLiteral("/../../bench-recorder-XXXXXX")));
    const QString org = root.filePath(QStringLiteral("Organization"));
    const QString backup = root.filePath(QStringLiteral("backup"));
    if (!root.isValid() || !LinkTree(TestPaths::BinDir(), root.filePath(QStringLiteral("bin"))) ||
        !QDir().mkpath(org))
        Fail(QStringLiteral("no scratch installation"));

    DevsimProcess sim;
    const QString config = QStringLiteral("[fleet]\nclip=motion\nfps=25\n[device.BenchNVR]\ntype=nvr\n"
                                          "digital=%1\nmain=704x576\nsub=352x288\naudio=%2\n")
                               .arg(o.channels)
                               .arg(o.audio ? 1 : 0);
    if (!sim.start(config, 180000))
        Fail(sim.error());
    const int devId = WriteInstallation(org, backup, sim.port(QStringLiteral("BenchNVR")), o.channels);

    QProcess helper;
    g_undo = [&] {
        helper.kill();
        helper.waitForFinished();
        sim.stop();
        root.remove();
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIVELTA_LOG"), root.filePath(QStringLiteral("rivelta.log")));
    helper.setProcessEnvironment(env);
    helper.start(root.filePath(QStringLiteral("bin/Rivelta.exe")),
                 {QStringLiteral("admin"), QStringLiteral("TimeRecord")});
    if (!helper.waitForStarted())
        Fail(QStringLiteral("the helper does not start"));
    const auto files = [&] {
        QStringList paths;
        for (const QString& f : QDir(backup).entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name))
            paths << QDir(backup).filePath(f);
        return paths;
    };
    if (!QTest::qWaitFor([&] { return files().size() >= o.channels; }, 60000))
        Fail(QStringLiteral("the helper did not start every file (see %1)")
                 .arg(root.filePath(QStringLiteral("rivelta.log"))));
    QTest::qWait(2000); // every stream past its start
    const qint64 writer = ChildNamed(helper.processId(), QStringLiteral("RiveltaWriter"));
    if (writer <= 0)
        Fail(QStringLiteral("no writer process"));

    // The reference's receive: the same channels' main streams (with their sound) through the plug-in
    // of the runnable tree, in this process, running beside the helper's for the whole measure.
    SdkRegistry registry(TestPaths::BinDir());
    if (registry.LoadAll() != 0 || !registry.GetNetSdk(0))
        Fail(QStringLiteral("the plug-in of %1 does not load").arg(TestPaths::BinDir()));
    NetSdkApi* net = registry.GetNetSdk(0);
    LOGIN_DEVICE_INFO loginInfo{};
    int loginError = 0;
    const int login = net->LoginDevice("127.0.0.1", sim.port(QStringLiteral("BenchNVR")), "admin", "admin",
                                       &loginInfo, &loginError, QUEN_LOGIN_DIRECT);
    if (login <= 0)
        Fail(QStringLiteral("the reference's login fails: %1").arg(loginError));
    BareReceive received;
    std::vector<int> bareStreams;
    for (int c = 0; c < o.channels; ++c) {
        int error = 0;
        const int stream = net->StartRealPlay(login, c, 0, 0, &OnBareData, &received, &error);
        if (stream <= 0)
            Fail(QStringLiteral("the reference's stream %1 fails: %2").arg(c).arg(error));
        bareStreams.push_back(stream);
    }
    const auto stopReceive = [&] {
        for (size_t c = 0; c < bareStreams.size(); ++c)
            net->StopRealPlay(bareStreams[c], login, int(c));
        bareStreams.clear();
        net->Logout(login);
    };
    if (!QTest::qWaitFor([&] { return received.blocks.load() > 25 * o.channels; }, 30000))
        Fail(QStringLiteral("the reference receives nothing"));

    const std::string loadBefore = bench::LoadAverage();
    std::vector<double> ours, reference, helperShare, writerShare, receiveShare, muxShare;
    const QString referenceOut = root.filePath(QStringLiteral("reference.mp4"));
    for (int rep = 0; rep < o.reps; ++rep) {
        const double helper0 = bench::processCpuSeconds(int(helper.processId()));
        const double writer0 = bench::processCpuSeconds(int(writer));
        const double own0 = bench::cpuSeconds();
        const long long bytes0 = received.bytes.load();
        const double wall0 = bench::wallSeconds();
        QTest::qWait(o.seconds * 1000);
        const double helperCpu = bench::processCpuSeconds(int(helper.processId())) - helper0;
        const double writerCpu = bench::processCpuSeconds(int(writer)) - writer0;
        const double receiveCpu = bench::cpuSeconds() - own0; // the plug-in's receive; the loop idles
        const double video = (bench::wallSeconds() - wall0) * o.channels;
        if (received.bytes.load() == bytes0)
            Fail(QStringLiteral("the reference's streams stopped"));
        ours.push_back(1000.0 * (helperCpu + writerCpu) / video);
        helperShare.push_back(1000.0 * helperCpu / video);
        writerShare.push_back(1000.0 * writerCpu / video);
        receiveShare.push_back(1000.0 * receiveCpu / video);

        // Video of the same files: the last seconds each has complete on disk, from as many files as
        // there are channels (the longest, so that a file a drop ended early is passed over); the
        // figure is per second of video, whatever the number of files.
        double cpu = 0, seconds = 0;
        QStringList candidates = files();
        std::sort(candidates.begin(), candidates.end(), [](const QString& a, const QString& b) {
            return QFileInfo(a).size() > QFileInfo(b).size();
        });
        int sliced = 0;
        for (const QString& path : candidates) {
            if (sliced == o.channels)
                break;
            Slice slice;
            if (!ReadSlice(path, o.seconds, &slice))
                continue;
            ++sliced;
            double sliceCpu = 0;
            const double s = MuxSlice(slice, referenceOut, &sliceCpu);
            cpu += sliceCpu;
            if (s < 0)
                Fail(QStringLiteral("the reference cannot write %1").arg(referenceOut));
            seconds += s;
        }
        if (sliced == 0)
            Fail(QStringLiteral("no file holds %1 s for the reference").arg(o.seconds));
        muxShare.push_back(1000.0 * cpu / seconds);
        reference.push_back(receiveShare.back() + muxShare.back());
        std::fprintf(stderr, "repetition %d: ours %.3f, reference %.3f ms CPU per second of video\n", rep + 1,
                     ours.back(), reference.back());
    }
    stopReceive();
    HelperCommand("quite");
    if (!helper.waitForFinished(60000))
        Fail(QStringLiteral("the helper does not end"));
    (void)QTest::qWaitFor([&] { return bench::processCpuSeconds(int(writer)) < 0; }, 60000); // files finished

    long videoPackets = 0;
    for (const QString& f : files())
        videoPackets += VideoPackets(f);
    const double expected = IndexedSeconds(org, devId, o.channels) * kFps;

    const bench::Spread oursSpread = bench::spreadOf(ours);
    const bench::Spread referenceSpread = bench::spreadOf(reference);
    const QString what =
        QStringLiteral("%1 D1 channels %2")
            .arg(o.channels)
            .arg(o.audio ? QStringLiteral("with G.711 sound") : QStringLiteral("without sound"));
    bench::FigureTable table(
        QStringLiteral("Backup helper recording %1: ms CPU per second of recorded video, "
                       "%2 repetitions of %3 s, median [min, max]; load average %4 before, %5 after")
            .arg(what)
            .arg(o.reps)
            .arg(o.seconds)
            .arg(QString::fromStdString(loadBefore), QString::fromStdString(bench::LoadAverage()))
            .toStdString(),
        "%.3f");
    bench::Figure recordingFigure;
    recordingFigure.name = "Rivelta.exe + RiveltaWriter; reference: the streams received through the "
                           "plug-in + stream copy + G.711 to AAC, fragmented MP4";
    recordingFigure.ours = oursSpread;
    recordingFigure.reference = referenceSpread;
    recordingFigure.goal = "ratio <= 1.6";
    recordingFigure.state =
        bench::goalAtMost(oursSpread.median / std::max(referenceSpread.median, 1e-9), 1.6);
    table.add(recordingFigure);
    bench::Figure helperFigure;
    helperFigure.name = "of which Rivelta.exe (receiving, handing over); reference: the bare receive";
    helperFigure.ours = bench::spreadOf(helperShare);
    helperFigure.reference = bench::spreadOf(receiveShare);
    table.add(helperFigure);
    bench::Figure writerFigure;
    writerFigure.name = "of which RiveltaWriter (muxing, AAC, writing); reference: the bare muxing";
    writerFigure.ours = bench::spreadOf(writerShare);
    writerFigure.reference = bench::spreadOf(muxShare);
    table.add(writerFigure);
    table.add("video frames missing from the files, % of those the indexed spans took",
              expected > 0 ? 100.0 * (expected - double(videoPackets)) / expected : 0.0, std::nullopt);
    table.print(); // figures are reported, never enforced
    sim.stop();
    return 0;
}
