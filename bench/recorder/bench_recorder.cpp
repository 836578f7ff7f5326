// The backup helper recording: one devsim NVR with 16 D1 channels (704x576 main streams of devsim's
// "motion" clip at a camera's bit rate, with G.711 sound) recorded by a plan that covers the whole run,
// in a scratch installation (bin/ linked from the runnable tree). Once every channel has its file, the
// CPU time of Rivelta.exe and of its writer (user + system, /proc/<pid>/stat) is taken over S seconds
// of recording: CPU per second of recorded video = CPU / (channels x S).
//
// Reference, in the same run: the packets of the files the helper wrote (H.264 and AAC) remuxed into
// new MP4 files through libavformat in this process, stream copy, no decoding: CPU of this process per
// second of video remuxed. The helper receives, parses, re-encodes the sound and muxes; the reference
// only muxes. Goal (printed, never enforced): the helper at most 1.5 times the remux, since recording
// must not re-encode video.
//
// Beside the CPU it prints how many video frames the files hold against the frames devsim sent in the
// spans the index gives them (25 a second): frames lost on the way.
//
// The sound is part of the helper's work (the MP4 library re-encodes it to AAC) but not of the remux;
// --audio 0 records channels without sound, which shows what the video road alone costs.
//
// Usage: bench_recorder [--seconds S] [--channels N] [--audio 0|1]   (default 60 s, 16 channels, sound)
// It takes the helper's fixed port 9800.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "CRecordIndexDb.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "DevsimProcess.h"
#include "LinkTree.h"
#include "Measure.h"
#include "XMLDeviceInfo.h"

namespace {

constexpr int kFps = 25; // devsim's streams

struct Options {
    int seconds = 60;
    int channels = 16;
    bool audio = true;
};

[[noreturn]] void Fail(const QString& why)
{
    std::fprintf(stderr, "bench_recorder: %s\n", qPrintable(why));
    std::exit(1);
}

// User + system CPU seconds of a process so far; -1 when it is gone.
double ProcessCpu(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // After the command: state (0), ppid (1) ... utime (11), stime (12).
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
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

QByteArray Command(const char* name)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, 9800);
    if (!s.waitForConnected(5000))
        return QByteArray();
    s.write(QByteArray("qprocess::") + name + '\n');
    s.waitForReadyRead(5000);
    return s.readAll();
}

// Remuxes every packet of in into out (stream copy). The seconds the file holds, -1 on failure; its
// video packets are added to *videoPackets.
double Remux(const QString& in, const QString& out, long* videoPackets)
{
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, in.toUtf8().constData(), nullptr, nullptr) < 0)
        return -1;
    double seconds = -1;
    AVFormatContext* output = nullptr;
    if (avformat_find_stream_info(input, nullptr) >= 0 &&
        avformat_alloc_output_context2(&output, nullptr, "mp4", out.toUtf8().constData()) >= 0) {
        bool ok = true;
        for (unsigned i = 0; i < input->nb_streams && ok; ++i) {
            AVStream* s = avformat_new_stream(output, nullptr);
            ok = s && avcodec_parameters_copy(s->codecpar, input->streams[i]->codecpar) >= 0;
            if (ok) {
                s->codecpar->codec_tag = 0;
                s->time_base = input->streams[i]->time_base;
            }
        }
        if (ok && avio_open(&output->pb, out.toUtf8().constData(), AVIO_FLAG_WRITE) >= 0) {
            if (avformat_write_header(output, nullptr) >= 0) {
                AVPacket* packet = av_packet_alloc();
                while (av_read_frame(input, packet) >= 0) {
                    if (input->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                        ++*videoPackets;
                    av_packet_rescale_ts(packet, input->streams[packet->stream_index]->time_base,
                                         output->streams[packet->stream_index]->time_base);
                    av_interleaved_write_frame(output, packet);
                }
                av_packet_free(&packet);
                av_write_trailer(output);
                seconds = double(input->duration) / AV_TIME_BASE;
            }
            avio_closep(&output->pb);
        }
        avformat_free_context(output);
    }
    avformat_close_input(&input);
    return seconds;
}

// The data folder's files for one NVR of that many channels, all recorded all week: its device id.
int WriteInstallation(const QString& org, const QString& backup, int port, int channels)
{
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds"))
            o.seconds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--channels"))
            o.channels = std::clamp(args[i + 1].toInt(), 1, 64);
        else if (args[i] == QLatin1String("--audio"))
            o.audio = args[i + 1].toInt() != 0;
    }

    QTemporaryDir root(QStringLiteral(ZORVIK_BIN_DIR "/../../bench-recorder-XXXXXX"));
    const QString org = root.filePath(QStringLiteral("Organization"));
    const QString backup = root.filePath(QStringLiteral("backup"));
    if (!root.isValid() || !LinkTree(QStringLiteral(ZORVIK_BIN_DIR), root.filePath(QStringLiteral("bin"))) ||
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIVELTA_LOG"), root.filePath(QStringLiteral("rivelta.log")));
    helper.setProcessEnvironment(env);
    helper.start(root.filePath(QStringLiteral("bin/Rivelta.exe")),
                 {QStringLiteral("admin"), QStringLiteral("TimeRecord")});
    if (!helper.waitForStarted())
        Fail(QStringLiteral("the helper does not start"));
    const auto files = [&] { return QDir(backup).entryList({QStringLiteral("*.mp4")}, QDir::Files); };
    if (!QTest::qWaitFor([&] { return files().size() >= o.channels; }, 60000))
        Fail(QStringLiteral("the helper did not start every file (see %1)")
                 .arg(root.filePath(QStringLiteral("rivelta.log"))));
    QTest::qWait(2000); // every stream past its start
    const qint64 writer = ChildNamed(helper.processId(), QStringLiteral("RiveltaWriter"));
    if (writer <= 0)
        Fail(QStringLiteral("no writer process"));

    const double helper0 = ProcessCpu(helper.processId()), writer0 = ProcessCpu(writer);
    const double wall0 = bench::wallSeconds();
    QTest::qWait(o.seconds * 1000);
    const double helper1 = ProcessCpu(helper.processId()), writer1 = ProcessCpu(writer);
    const double wall = bench::wallSeconds() - wall0;
    Command("quite");
    if (!helper.waitForFinished(60000))
        Fail(QStringLiteral("the helper does not end"));
    (void)QTest::qWaitFor([&] { return ProcessCpu(writer) < 0; }, 60000); // the files finished
    const double videoSeconds = wall * o.channels;
    const double helperCpu = (helper1 - helper0) + (writer1 - writer0);

    // The reference: the same packets remuxed.
    double remuxed = 0;
    long videoPackets = 0;
    const bench::Stopwatch remux;
    for (const QString& f : files()) {
        const double s =
            Remux(QDir(backup).filePath(f), root.filePath(QStringLiteral("remux.mp4")), &videoPackets);
        if (s < 0)
            Fail(QStringLiteral("%1 cannot be remuxed").arg(f));
        remuxed += s;
    }
    const double remuxCpu = remux.cpu();

    const double ours = 1000.0 * helperCpu / videoSeconds;
    const double reference = 1000.0 * remuxCpu / std::max(remuxed, 1e-9);
    std::printf("Backup helper recording %d D1 channels %s for %.0f s (%.0f s of video; files hold %.0f s)\n",
                o.channels, o.audio ? "with G.711 sound (AAC in the files)" : "without sound", wall,
                videoSeconds, remuxed);
    std::printf("  %-34s %8.3f ms CPU per second of video (helper %.2f s, writer %.2f s)\n",
                "Rivelta.exe + RiveltaWriter", ours, helper1 - helper0, writer1 - writer0);
    std::printf("  %-34s %8.3f ms CPU per second of video (%.2f s)\n", "libavformat remux, stream copy",
                reference, remuxCpu);
    std::printf("  ratio %.2f (goal <= 1.5)\n", ours / std::max(reference, 1e-9));
    const double expected = IndexedSeconds(org, devId, o.channels) * kFps;
    std::printf(
        "  video frames in the files: %ld of about %.0f that the indexed spans took (%.1f%% missing)\n",
        videoPackets, expected, expected > 0 ? 100.0 * (expected - double(videoPackets)) / expected : 0.0);
    sim.stop();
    return 0;
}
