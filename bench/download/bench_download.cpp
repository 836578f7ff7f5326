// The download of a ten-minute recording: how fast the program fetches a record file from devsim and
// writes it as the file type its name asks (MP4 by default, as with Storage/Record 2), beside two bare
// readers that get the same file: one writes it the same way, the other writes the MP4 as frames arrive.
//
// Per repetition, the three sides take turns in an order that rotates (program, bare, one-pass; bare,
// one-pass, program; ...):
//  - program: the playback request handle asks for a download by file (request 403, download mode) into
//    the partial file the download list uses; the program's playback module, plug-in and device module
//    fetch it and write it. At the notice of its end (progress 10000) the download is stopped and its
//    file handed to the list's finishing thread (DownloadFinisher), which writes it as its type and
//    moves it onto its name; timed from the request to that result on the main thread.
//  - bare: a plain TCP reader logs in to the same devsim device with the wire protocol, asks for the
//    same file as a download, writes the frames it reads into a partial file until the end position
//    arrives, then writes that file as its type with the same code (DownloadRules::FinishTarget) on
//    its own thread. Timed from the request to the written file. Both sides pay the second pass (the
//    stream read back and written as its type), so their ratio shows what the program adds.
//  - one-pass (MP4 and AVI only): the same reader hands each frame, as it arrives, to the MP4 library's
//    writer (CMp4Writer, the code the conversion uses) and closes the file at the end position: the
//    file written in one pass. Timed from the request to the closed file. The program's ratio to it
//    shows what writing the stream first and converting it afterwards costs.
// The rate of each side is the device's stream (the frames the reader took) over its time. All follow
// how fast devsim sends on a shared machine (they varied several times over within one run), so the
// table also gives the CPU of this process per MiB on each side, which does not: the work each side
// does on the receiving side. devsim runs in its own process and is not counted. The conversion's share
// (from the transfer's end to the written file) is printed on its own.
// The table gives the median and [min, max] over the repetitions. Goal (printed, never enforced): the
// program's rate at least 0.8 of the bare reader's.
//
// Usage: bench_download [--reps R] [--size WxH] [--type mp4|avi|h264] [--quick]
//   default 3 repetitions of a 1920x1080 recording written as MP4; --quick: 1 repetition at 160x120 (the
//   smoke run).
#include "TestPaths.h"
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "CAppContext.h"
#include "CLogicMdl.h"
#include "CMp4Writer.h"
#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
#include "DownloadFinisher.h"
#include "DownloadRules.h"
#include "FigureTable.h"
#include "Linkwright.h"
#include "LogicTestData.h"
#include "LwAnswers.h"
#include "LwWire.h"
#include "Measure.h"
#include "NewPlayer.h"
#include "PlaybackSession.h"
#include "RouterHarness.h"
#include "SdkRegistry.h"

namespace {

struct Options {
    int reps = 3;
    QString size = QStringLiteral("1920x1080");
    QString type = QStringLiteral("mp4");
};

// A bound for each wait: a ten-minute 1080p recording on a loaded machine, with room.
constexpr int kWaitMs = 600000;

struct Run {
    double seconds = 0;  // from the request to the written file
    double transfer = 0; // from the request to the transfer's end
    double cpu = 0;      // of this process
    double bytes = 0;    // the device's stream: the frames written before the conversion
    bool ok = false;
    double conversionMs() const { return 1000 * (seconds - transfer); }
    double rate() const { return seconds > 0 ? bytes / seconds / (1024.0 * 1024.0) : 0; }
    double cpuMsPerMiB() const { return bytes > 0 ? 1000 * cpu / (bytes / (1024.0 * 1024.0)) : 0; }
};

LW_TIME ToLwTime(const QDateTime& t)
{
    return LW_TIME{t.date().year(), t.date().month(),  t.date().day(),
                   t.time().hour(), t.time().minute(), t.time().second()};
}

uint32_t FromFileTime(const LW_FILE_TIME& t)
{
    return uint32_t(
        QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)).toSecsSinceEpoch());
}

// A ten-minute recording of channel 0 from yesterday's noon hour, found through the device module.
bool FindNoonFile(int port, LW_RECORD_FILE* out)
{
    LW_DEVICE_INFO info{};
    int error = 0;
    const int h = LW_Login("127.0.0.1", uint16_t(port), "admin", "admin", &info, 0, &error, 5000, 0);
    if (h <= 0)
        return false;
    const QDate day = QDate::currentDate().addDays(-1);
    const QDateTime noon(day, QTime(12, 0));
    LW_RECORD_COND cond{};
    cond.channel = 0;
    cond.start = ToLwTime(noon);
    cond.end = ToLwTime(noon.addSecs(1200));
    LW_RECORD_FILE files[8];
    int count = 0;
    const bool listed = LW_FindRecordFiles(h, &cond, files, int(sizeof files), &count, 5000) == 1;
    LW_Logout(h);
    for (int i = 0; listed && i < count; ++i) {
        if (FromFileTime(files[i].end) - FromFileTime(files[i].start) == 600) {
            *out = files[i];
            return true;
        }
    }
    return false;
}

// ---- Bare side ---------------------------------------------------------------------------------------

class BareReader {
public:
    ~BareReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_out)
            std::fclose(m_out);
        if (m_writer)
            m_writer->Close();
    }

    // Writes the frames it reads into the partial file of final, then final's type as the program does.
    Run Download(int port, const LW_RECORD_FILE& file, const QString& final)
    {
        Run run;
        QString kept, reason, partial;
        if (!DownloadRules::PrepareTarget(final, &partial, &reason)) {
            std::fprintf(stderr, "bare reader: %s\n", qPrintable(reason));
            return run;
        }
        m_out = std::fopen(QFile::encodeName(partial).constData(), "wb");
        if (!m_out || !Fetch(port, file, &run)) {
            DownloadRules::DropPartial(partial);
            return run;
        }
        run.ok = DownloadRules::FinishTarget(final, partial, &kept, &reason);
        if (!reason.isEmpty())
            std::fprintf(stderr, "bare reader: %s\n", qPrintable(reason));
        run.seconds = m_clock->wall();
        run.cpu = m_clock->cpu();
        QFile::remove(kept);
        return run;
    }

    // Hands each frame, as it arrives, to an MP4 library writer of final's type (mp4 or avi).
    Run DownloadInOnePass(int port, const LW_RECORD_FILE& file, const QString& final)
    {
        Run run;
        const QByteArray name = QFile::encodeName(final);
        m_writer =
            CMp4Writer::Start(name.constData(), nullptr, QFileInfo(final).suffix().toLatin1().constData());
        if (!m_writer || !Fetch(port, file, &run))
            return run;
        const int closed = m_writer->Close();
        m_writer = nullptr;
        run.ok = closed == 0 && QFileInfo(final).size() > 0;
        run.seconds = m_clock->wall();
        run.cpu = m_clock->cpu();
        QFile::remove(final);
        return run;
    }

private:
    // Logs in, asks for the file and passes each frame to the partial file or the writer until the end
    // position; run gets the transfer's time and the stream's size, run->ok whether all of it was taken.
    bool Fetch(int port, const LW_RECORD_FILE& file, Run* run)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            return false;
        lwwire::BodyWriter login;
        login.text("admin").text("admin").text("bench");
        if (!Send(lwwire::MsgType::Login, 1, login.data()) || !WaitAnswer(1))
            return false;
        constexpr uint32_t kStream = 7;
        lwwire::BodyWriter play;
        play.u32(kStream).bytes(&file, sizeof file).u8(1);
        m_clock.emplace();
        if (!Send(lwwire::MsgType::PlayFile, 2, play.data()))
            return false;
        qint64 taken = 0;
        bool written = true;
        bool ended = ReadUntil([&](const lwwire::Header& h, const uint8_t* body) {
            const linkwright::Incoming in = linkwright::readIncoming(h, body);
            if (in.kind == linkwright::Incoming::Kind::Frame && in.streamId == kStream) {
                if (m_out)
                    written = written && std::fwrite(in.frame, 1, in.frameLength, m_out) == in.frameLength;
                else // -1 is a frame the writer passes over; below it the file failed
                    written = written && m_writer->WriteStream(in.frame, int(in.frameLength)) >= -1;
                taken += qint64(in.frameLength);
            }
            return in.kind == linkwright::Incoming::Kind::Position && in.streamId == kStream &&
                   in.current == -1;
        });
        if (m_out) {
            ended = std::fclose(m_out) == 0 && ended;
            m_out = nullptr;
        }
        run->transfer = m_clock->wall();
        run->bytes = double(taken);
        return ended && written;
    }
    bool Send(lwwire::MsgType type, uint32_t seq, const std::vector<uint8_t>& body)
    {
        std::vector<uint8_t> out;
        lwwire::appendMessage(out, uint16_t(type), seq, body);
        size_t at = 0;
        while (at < out.size()) {
            const ssize_t n = ::send(m_fd, out.data() + at, out.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += size_t(n);
        }
        return true;
    }
    bool WaitAnswer(uint32_t seq)
    {
        return ReadUntil([&](const lwwire::Header& h, const uint8_t* body) {
            if (!(h.type & lwwire::kAnswerBit) || h.seq != seq)
                return false;
            lwwire::BodyReader rd(body, h.length);
            return rd.i32() == 0;
        });
    }
    template <class Done> bool ReadUntil(Done done)
    {
        std::vector<uint8_t> buffer(1 << 20);
        for (;;) {
            lwwire::Header h;
            const uint8_t* body = nullptr;
            lwwire::MessageParser::Result r;
            while ((r = m_parser.next(&h, &body)) == lwwire::MessageParser::Result::Message)
                if (done(h, body))
                    return true;
            if (r == lwwire::MessageParser::Result::Failed)
                return false;
            const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                return false;
            if (!m_parser.feed(buffer.data(), size_t(n)))
                return false;
        }
    }

    int m_fd = -1;
    std::FILE* m_out = nullptr;              // the partial file (Download)
    CMp4Writer* m_writer = nullptr;          // the one-pass writer (DownloadInOnePass)
    std::optional<bench::Stopwatch> m_clock; // from the request on
    lwwire::MessageParser m_parser;
};

// ---- Program side ------------------------------------------------------------------------------------

struct ProgramRig {
    std::unique_ptr<SdkRegistry> registry;
    std::unique_ptr<NewPlayer> frameStore;
    std::unique_ptr<DecodeChannelPool> pool;
    std::unique_ptr<LogicTestData> data;
    std::unique_ptr<RouterHarness> frame;
    std::unique_ptr<CLogicMdl> router;
    std::unique_ptr<CPlaybackHandle> handle;
    // The download list's finishing thread, alive for the whole run as the list's is for the program's.
    QObject receiver;
    std::unique_ptr<DownloadFinisher> finisher;
    std::optional<DownloadFinisher::Result> finished;
    QEventLoop* waiting = nullptr;
    int dev = 0;

    bool Start(int port)
    {
        registry = std::make_unique<SdkRegistry>(TestPaths::BinDir());
        if (registry->LoadAll() != 0)
            return false;
        frameStore = std::make_unique<NewPlayer>();
        pool = std::make_unique<DecodeChannelPool>(registry.get(), frameStore.get(), nullptr);
        if (!pool->CreateChannels(DecodeChannelPool::kMaxChannels))
            return false;
        data = std::make_unique<LogicTestData>();
        LogicEnvironment env;
        env.registry = registry.get();
        env.pool = pool.get();
        frame = std::make_unique<RouterHarness>();
        router = std::make_unique<CLogicMdl>(env);
        frame->Attach(router.get());
        dev = LogicTestData::AddDevice("127.0.0.1", port);
        RouterHarness::Answer login;
        if (dev <= 0 || !frame->WaitAnswer(frame->Request(MSG_LOGIN_DEVICE, {{6, dev}}), &login, 30000) ||
            login.response.result != 0)
            return false;
        handle = std::make_unique<CPlaybackHandle>(pool.get(), registry.get());
        finisher = std::make_unique<DownloadFinisher>(&receiver, [this](const DownloadFinisher::Result& r) {
            finished = r;
            if (waiting)
                waiting->quit();
        });
        return true;
    }
    void Stop()
    {
        finisher.reset();
        if (handle)
            handle->StopAll();
        handle.reset();
        if (frame)
            frame->Attach(nullptr);
        router.reset();
        frame.reset();
        pool.reset();
        frameStore.reset();
        data.reset();
        CPlaybackStore::DestroyInstance();
    }

    // Into the partial file of final, then final's type on the download list's finishing thread.
    Run Download(const LW_RECORD_FILE& lw, const QString& final)
    {
        Run run;
        QString reason, partial;
        struct stat made;
        if (!DownloadRules::PrepareTarget(final, &partial, &reason, &made)) {
            std::fprintf(stderr, "program: %s\n", qPrintable(reason));
            return run;
        }
        VG_Record_File_Info file{};
        file.nDeviceId = dev;
        file.byChannel = uint8_t(lw.channel);
        file.tStart = FromFileTime(lw.start);
        file.tEnd = FromFileTime(lw.end);
        file.nFileSize = lw.fileSize;
        std::memcpy(file.szFileName, lw.fileName, sizeof lw.fileName);
        Series_Play_Info_t request;
        request.nDevId = dev;
        request.nChannel = lw.channel;
        request.files = {file};
        request.nSaveDev = uint64_t(made.st_dev);
        request.nSaveIno = uint64_t(made.st_ino);
        frame->Clear();
        finished.reset();
        const bench::Stopwatch clock;
        if (!handle->DownloadByFile(&request, partial))
            return run;
        const int playNo = request.nPlayNo;
        run.ok = frame->WaitNotices(
            MSG_GUI_PLAYBACK_EVENT, 1,
            [&](const Inner_Msg_t& m) {
                return m.param[0] == PLAYBACK_EVENT_PROGRESS && m.param[6] == playNo &&
                       m.param[7] == PLAYBACK_PROGRESS_END;
            },
            kWaitMs);
        run.transfer = clock.wall();
        run.bytes = double(QFileInfo(partial).size());
        // As the list does at the end: the download stops and its file goes to the finishing thread.
        handle->StopDownloadByFile(playNo);
        if (run.ok) {
            finisher->Finish(playNo, final, partial);
            // The result is taken the moment the event loop delivers it.
            QEventLoop loop;
            waiting = &loop;
            QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
            loop.exec();
            waiting = nullptr;
            run.ok = finished && finished->ok;
            if (finished && !finished->ok)
                std::fprintf(stderr, "program: %s\n", qPrintable(finished->reason));
        }
        run.seconds = clock.wall();
        run.cpu = clock.cpu();
        const std::vector<Inner_Msg_t> closes = frame->Posted(MSG_PB_CLOSE);
        if (!closes.empty())
            frame->WaitAnswer(closes.back().seq, nullptr, 10000);
        if (finished)
            QFile::remove(finished->keptPath);
        DownloadRules::DropPartial(partial);
        return run;
    }
};

Options Parse(const QStringList& args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--reps") && i + 1 < args.size())
            o.reps = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--size") && i + 1 < args.size())
            o.size = args[++i];
        else if (args[i] == QLatin1String("--type") && i + 1 < args.size())
            o.type = args[++i];
        else if (args[i] == QLatin1String("--quick")) {
            o.reps = 1;
            o.size = QStringLiteral("160x120");
        }
    }
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const Options options = Parse(app.arguments());
    DevsimProcess sim;
    const QString fleet =
        QStringLiteral("[fleet]\nclip_seconds=2\n[device.nvr]\ntype=nvr\ndigital=1\naudio=0\n"
                       "main=%1\nsub=352x288\nmax_connections=4\n")
            .arg(options.size);
    if (!sim.start(fleet, 120000)) {
        std::fprintf(stderr, "devsim did not start: %s\n", qPrintable(sim.error()));
        return 1;
    }
    const int port = sim.port(QStringLiteral("nvr"));
    LW_RECORD_FILE file{};
    if (!FindNoonFile(port, &file)) {
        std::fprintf(stderr, "devsim has no ten-minute recording after yesterday noon\n");
        return 1;
    }
    ProgramRig program;
    if (!program.Start(port)) {
        std::fprintf(stderr, "the program's logic layer did not log in to devsim\n");
        return 1;
    }
    QTemporaryDir dir;
    // The one-pass reference writes a container; a raw stream has no second pass worth the name.
    const bool onePass = options.type == QLatin1String("mp4") || options.type == QLatin1String("avi");
    const int sides = onePass ? 3 : 2;
    enum Side { Program, Bare, OnePass };
    std::vector<double> rates[3], cpu[3], convert[2], sizes;
    const std::string loadBefore = bench::LoadAverage();
    bool ok = true;
    for (int rep = 0; rep < options.reps && ok; ++rep) {
        for (int turn = 0; turn < sides && ok; ++turn) {
            const Side side = Side((rep + turn) % sides);
            static const char* const kNames[] = {"program's", "bare", "one-pass"};
            Run run;
            const QString final =
                dir.filePath(QStringLiteral("download-%1-%2.%3").arg(rep).arg(int(side)).arg(options.type));
            if (side == Bare) {
                BareReader reader;
                run = reader.Download(port, file, final);
            } else if (side == OnePass) {
                BareReader reader;
                run = reader.DownloadInOnePass(port, file, final);
            } else {
                run = program.Download(file, final);
                sizes.push_back(run.bytes / (1024.0 * 1024.0));
            }
            if (!run.ok) {
                std::fprintf(stderr, "repetition %d: the %s download did not end as a written file\n",
                             rep + 1, kNames[side]);
                ok = false;
                break;
            }
            rates[side].push_back(run.rate());
            cpu[side].push_back(run.cpuMsPerMiB());
            if (side != OnePass)
                convert[side].push_back(run.conversionMs());
        }
    }
    program.Stop();
    sim.stop();
    if (!ok)
        return 1;

    const bench::Spread p = bench::spreadOf(rates[Program]);
    const bench::Spread b = bench::spreadOf(rates[Bare]);
    const double ratio = b.median > 0 ? p.median / b.median : 0;
    bench::FigureTable table(
        QStringLiteral("Download of a ten-minute %1 recording (%2 MiB) written as %3, %4 "
                       "interleaved repetition(s), median [min, max]; machine load %5 "
                       "before, %6 after")
            .arg(options.size)
            .arg(bench::spreadOf(sizes).median, 0, 'f', 1)
            .arg(options.type.toUpper())
            .arg(options.reps)
            .arg(QString::fromStdString(loadBefore), QString::fromStdString(bench::LoadAverage()))
            .toStdString(),
        "%.1f");
    table.add(
        "rate to the written file, MiB/s (ref: a bare socket reader that writes the frames it reads, then "
        "the same conversion)",
        p, b, "ratio >= 0.80", ratio >= 0.8 ? bench::GoalState::Met : bench::GoalState::Missed);
    if (onePass)
        table.add("rate to the written file, MiB/s (ref: the bare reader writing the file in one pass as "
                  "frames arrive; the ratio is what the second pass costs)",
                  p, bench::spreadOf(rates[OnePass]));
    table.add("of which the conversion, from the transfer's end to the written file, ms",
              bench::spreadOf(convert[Program]), bench::spreadOf(convert[Bare]));
    table.add("CPU of this process per MiB, ms (ref: the bare reader)", bench::spreadOf(cpu[Program]),
              bench::spreadOf(cpu[Bare]));
    if (onePass)
        table.add("CPU of this process per MiB, ms (ref: the one-pass reader)", bench::spreadOf(cpu[Program]),
                  bench::spreadOf(cpu[OnePass]));
    table.print();
    return 0;
}
