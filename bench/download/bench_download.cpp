// The download of a ten-minute recording: how fast the program fetches a record file from devsim into a
// local file, beside how fast devsim can send it at all.
//
// Per repetition, the sides alternate (program, bare, bare, program, ...):
//  - program: the playback request handle asks for a download by file (request 403, download mode) into a
//    fresh file; the program's playback module, plug-in and device module fetch it and write it. Timed
//    from the request to the notice of its end (progress 10000); the rate is the file's bytes over that.
//  - bare: a plain TCP reader logs in to the same devsim device with the wire protocol and asks for the
//    same file as a download, then reads what devsim sends until the end position arrives and writes
//    it to a file, as the program does. Its rate is devsim's bytes read over the time from the request
//    to the end.
// Both rates follow how fast devsim sends on a shared machine (they varied several times over within one
// run), so the table also gives the CPU of this process per MiB on each side, which does not: the work
// the program adds on the receiving side. devsim runs in its own process and is not counted.
// The table gives the median and [min, max] over the repetitions. Goal (printed, never enforced): the
// program's rate at least 0.8 of the bare reader's.
//
// Usage: bench_download [--reps R] [--size WxH] [--quick]
//   default 3 repetitions of a 1920x1080 recording; --quick: 1 repetition at 160x120 (the smoke run).
#include "TestPaths.h"
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "CAppContext.h"
#include "CLogicMdl.h"
#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
#include "FigureTable.h"
#include "Linkwright.h"
#include "LogicTestData.h"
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
};

struct Run {
    double seconds = 0;
    double cpu = 0; // of this process
    double bytes = 0;
    bool ok = false;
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
    }

    // Writes what it reads into path.
    Run Download(int port, const LW_RECORD_FILE& file, const QString& path)
    {
        Run run;
        m_out = std::fopen(QFile::encodeName(path).constData(), "wb");
        if (!m_out)
            return run;
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            return run;
        lwwire::BodyWriter login;
        login.text("admin").text("admin").text("bench");
        if (!Send(lwwire::MsgType::Login, 1, login.data()) || !WaitAnswer(1))
            return run;
        constexpr uint32_t kStream = 7;
        lwwire::BodyWriter play;
        play.u32(kStream).bytes(&file, sizeof file).u8(1);
        const bench::Stopwatch clock;
        if (!Send(lwwire::MsgType::PlayFile, 2, play.data()))
            return run;
        m_read = 0;
        run.ok = ReadUntil([&](const lwwire::Header& h, const uint8_t* body) {
            if (h.type != uint16_t(lwwire::MsgType::Position))
                return false;
            lwwire::BodyReader rd(body, h.length);
            const uint32_t id = rd.u32();
            rd.i32();
            return id == kStream && rd.i32() == -1;
        });
        run.ok = std::fclose(m_out) == 0 && run.ok;
        m_out = nullptr;
        run.seconds = clock.wall();
        run.cpu = clock.cpu();
        run.bytes = double(m_read);
        return run;
    }

private:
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
            m_read += n;
            if (std::fwrite(buffer.data(), 1, size_t(n), m_out) != size_t(n))
                return false;
            if (!m_parser.feed(buffer.data(), size_t(n)))
                return false;
        }
    }

    int m_fd = -1;
    std::FILE* m_out = nullptr;
    qint64 m_read = 0;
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
        return true;
    }
    void Stop()
    {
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

    Run Download(const LW_RECORD_FILE& lw, const QString& path)
    {
        Run run;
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
        frame->Clear();
        const bench::Stopwatch clock;
        if (!handle->DownloadByFile(&request, path))
            return run;
        const int playNo = request.nPlayNo;
        run.ok = frame->WaitNotices(
            MSG_GUI_PLAYBACK_EVENT, 1,
            [&](const Inner_Msg_t& m) {
                return m.param[0] == PLAYBACK_EVENT_PROGRESS && m.param[6] == playNo &&
                       m.param[7] == PLAYBACK_PROGRESS_END;
            },
            600000);
        run.seconds = clock.wall();
        run.cpu = clock.cpu();
        handle->StopDownloadByFile(playNo);
        const std::vector<Inner_Msg_t> closes = frame->Posted(MSG_PB_CLOSE);
        if (!closes.empty())
            frame->WaitAnswer(closes.back().seq, nullptr, 10000);
        run.bytes = double(QFileInfo(path).size());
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
    std::vector<double> programRates, bareRates, programCpu, bareCpu, sizes;
    bool ok = true;
    for (int rep = 0; rep < options.reps && ok; ++rep) {
        for (int side = 0; side < 2 && ok; ++side) {
            const bool bareFirst = rep % 2 == 1;
            const bool bare = (side == 0) == bareFirst;
            Run run;
            const QString path = dir.filePath(QStringLiteral("download-%1-%2.zvmf").arg(rep).arg(side));
            if (bare) {
                BareReader reader;
                run = reader.Download(port, file, path);
            } else {
                run = program.Download(file, path);
                sizes.push_back(run.bytes / (1024.0 * 1024.0));
            }
            QFile::remove(path);
            if (!run.ok) {
                std::fprintf(stderr, "repetition %d: the %s download did not end\n", rep + 1,
                             bare ? "bare" : "program's");
                ok = false;
                break;
            }
            (bare ? bareRates : programRates).push_back(run.rate());
            (bare ? bareCpu : programCpu).push_back(run.cpuMsPerMiB());
        }
    }
    program.Stop();
    sim.stop();
    if (!ok)
        return 1;

    const bench::Spread p = bench::spreadOf(programRates);
    const bench::Spread b = bench::spreadOf(bareRates);
    const double ratio = b.median > 0 ? p.median / b.median : 0;
    bench::FigureTable table(QStringLiteral("Download of a ten-minute %1 recording (%2 MiB), %3 interleaved "
                                            "repetition(s), median [min, max]")
                                 .arg(options.size)
                                 .arg(bench::spreadOf(sizes).median, 0, 'f', 1)
                                 .arg(options.reps)
                                 .toStdString(),
                             "%.1f");
    table.add("rate, MiB/s (ref: a bare socket reader that writes what it reads)", p, b, "ratio >= 0.80",
              ratio >= 0.8 ? bench::GoalState::Met : bench::GoalState::Missed);
    table.add("CPU of this process per MiB, ms (ref: the bare reader)", bench::spreadOf(programCpu),
              bench::spreadOf(bareCpu));
    table.print();
    return 0;
}
