// What a client killed while recording or downloading leaves, put right by the next start: a child
// process records (as the live view does: the decoder library's recorder into a temporary name, the
// recording noted in the index) and is killed with SIGKILL at several moments; the recovery then
// indexes a readable file with its true length and leaves nothing partial. Leftovers of live processes
// are never touched; partial downloads, pictures and stale reserves of dead ones are removed.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AviRewrite.h"
#include "CRecordIndex.h"
#include "LeftoverRecordings.h"
#include "OwnFiles.h"
#include "ProcProcessProbe.h"
#include "ReadBack.h"
#include "StreamRecorder.h"
#include "TestMedia.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

constexpr int kGop = 10;
constexpr int kClipFrames = 20;
// The recording's start, seconds since 1970 (its file's last write comes a few seconds later).
const uint32_t kStart = uint32_t(QDateTime::currentSecsSinceEpoch());
constexpr int kDevice = 7;
constexpr int kChannel = 2;
// Serial numbers of hidden names planted before a recovery: more than one run of this test takes.
constexpr int kTakenSerials = 128;
const char* const kChildVariable = "ZORVIK_LEFTOVER_CHILD"; // "<folder>|<data folder>|<type>"
// A recovery run where /proc cannot be read: "<folder>|<data folder>".
const char* const kNoProcChildVariable = "ZORVIK_LEFTOVER_NOPROC_CHILD";
// The no-proc child's exit where it cannot hide /proc (no right to a mount namespace of its own).
constexpr int kNoProcUnavailable = 77;

QString FinalName(int type)
{
    return QStringList{"00_Gate_3_20231114_221320.h264", "00_Gate_3_20231114_221320.avi",
                       "00_Gate_3_20231114_221320.mp4"}
        .at(type);
}

VG_Record_File_Info Entry(const QString& path)
{
    VG_Record_File_Info e;
    std::memset(&e, 0, sizeof e);
    e.nDeviceId = kDevice;
    e.byChannel = kChannel;
    e.byRecordType = CRecordIndexDb::kManualRecordType;
    e.tStart = kStart;
    const QByteArray utf8 = path.toUtf8();
    std::memcpy(e.szFileName, utf8.constData(), size_t(utf8.size()));
    std::memcpy(e.szDeviceAddress, "10.0.0.7", 8);
    return e;
}

// Frame i of the clip played again and again, 40 ms after the one before.
playapi::EncodedFrame Frame(const testmedia::EncodedVideo& clip, int i)
{
    return testmedia::recorderFrame(clip, i, int64_t(kStart) * 1000, 40);
}

// The child: notes its recording as the live view does and records the clip again and again, each
// frame 40 ms after the one before, telling the parent how many frames it gave, until it is killed.
int RunChild(const QString& spec)
{
    const QStringList parts = spec.split(QLatin1Char('|'));
    if (parts.size() != 3)
        return 2;
    const int type = parts[2].toInt();
    const QString path = QDir(parts[0]).filePath(FinalName(type));
    CRecordIndexDb db;
    if (!db.Open(parts[1]) || !db.CreateOpenTable() || !db.InsertOpen(Entry(path), ::getpid()))
        return 3;
    testmedia::EncodedVideo clip;
    std::string error;
    if (!testmedia::encodePattern(AV_CODEC_ID_H264, 352, 288, kClipFrames, kGop, clip, &error))
        return 4;
    playapi::StreamRecorder recorder(0, path.toStdString(), playapi::StreamRecorder::Type(type));
    for (int i = 0; i < 100'000; ++i) {
        recorder.write(Frame(clip, i));
        printf("%d\n", i + 1);
        fflush(stdout);
        usleep(2000);
    }
    return 0;
}

// The no-proc child: in a mount namespace of its own, where an empty file system hides /proc, the
// recovery of folder runs with the real process probe; prints "<recovered> <removed>".
int RunNoProcChild(int argc, char** argv, const QString& spec)
{
    const QStringList parts = spec.split(QLatin1Char('|'));
    if (parts.size() != 2)
        return 2;
    // Private first, so that nothing mounted here reaches the system's own /proc.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
        return kNoProcUnavailable;
    if (QFileInfo::exists(QStringLiteral("/proc/self/stat")))
        return 3;
    QCoreApplication app(argc, argv);
    CRecordIndex index(parts[1]);
    std::atomic<bool> stop{false};
    const LeftoverCounts counts = RecoverLeftovers(index.Db(), {parts[0]}, ProcProcessProbe(), stop);
    printf("%d %d\n", counts.recovered, counts.removed);
    return 0;
}

// The names the program gives a file being written (a recording's with its serial n, a download's
// without) and a recording's reserve, for a process pid.
QString Partial(const QString& finalName, qint64 pid, int n = -1)
{
    return QLatin1Char('.') + finalName + QLatin1String(ownfiles::kPartialMark) + QString::number(pid) +
           (n >= 0 ? QStringLiteral("-%1").arg(n) : QString());
}
QString Reserve(const QString& finalName, qint64 pid, int n)
{
    return QLatin1Char('.') + finalName + QLatin1String(ownfiles::kReserveMark) +
           QStringLiteral("%1-%2").arg(pid).arg(n);
}

// The id of a process that has ended.
qint64 DeadPid()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    if (!p.waitForStarted(10'000))
        return 0;
    const qint64 pid = p.processId();
    p.waitForFinished(10'000);
    return pid;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// The permission bits of the file at path (-1 when it cannot be read).
int FileMode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// What identifies the file at path on its disk, as a recording's note keeps it.
CRecordIndexDb::OpenFileId IdOf(const QString& path)
{
    struct stat st;
    CRecordIndexDb::OpenFileId id;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
        id.device = uint64_t(st.st_dev);
        id.inode = uint64_t(st.st_ino);
    }
    return id;
}

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

QStringList Listing(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

std::vector<VG_Record_File_Info> Indexed(CRecordIndex& index)
{
    VG_Record_Query_Info q;
    std::memset(&q, 0, sizeof q);
    q.nDeviceId = kDevice;
    q.nChannel = kChannel;
    q.tBegin = 0;
    q.tEnd = 0x7fffffff;
    q.nRecordType = CRecordIndexDb::kManualRecordType;
    q.nMaxEntries = 32;
    std::vector<VG_Record_File_Info> out(32);
    const int n = index.QueryRecords(q, out.data(), int(out.size()));
    out.resize(size_t(std::max(n, 0)));
    return out;
}

// What a player that trusts an AVI's header sees: the frames the header states and the entries of its
// index ("frames,entries"), read before any packet; empty when the file cannot be opened.
QString AviHeader(const QString& path)
{
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, QFile::encodeName(path).constData(), av_find_input_format("avi"), nullptr) <
        0)
        return QString();
    const AVStream* st = in->nb_streams > 0 ? in->streams[0] : nullptr;
    const QString header =
        st ? QStringLiteral("%1,%2").arg(st->duration).arg(avformat_index_get_entries_count(st)) : QString();
    avformat_close_input(&in);
    return header;
}

// Where each video packet of a file lies (avformat's position) and its size.
std::vector<std::pair<int64_t, int>> PacketPlaces(const QString& path)
{
    std::vector<std::pair<int64_t, int>> places;
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return places;
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(in, pkt) >= 0) {
        places.emplace_back(pkt->pos, pkt->size);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&in);
    return places;
}

// The clip recorded whole (type: 0 raw, 1 AVI, 2 MP4) in folder: its bytes and the places of its
// packets (the file is removed again).
void RecordWhole(const QString& folder, int type, std::vector<std::pair<int64_t, int>>* places,
                 QByteArray* bytes)
{
    const QString whole = QDir(folder).filePath(QStringLiteral("whole"));
    testmedia::EncodedVideo clip;
    std::string error;
    QVERIFY(testmedia::encodePattern(AV_CODEC_ID_H264, 352, 288, kClipFrames, kGop, clip, &error));
    {
        playapi::StreamRecorder recorder(0, whole.toStdString(), playapi::StreamRecorder::Type(type));
        for (int i = 0; i < kClipFrames; ++i)
            recorder.write(Frame(clip, i));
        QVERIFY(recorder.finish());
    }
    *places = PacketPlaces(whole);
    QFile file(whole);
    QVERIFY(file.open(QIODevice::ReadOnly));
    *bytes = file.readAll();
    file.close();
    QVERIFY(QFile::remove(whole));
}

void RecordWholeAvi(const QString& folder, std::vector<std::pair<int64_t, int>>* places, QByteArray* bytes)
{
    RecordWhole(folder, 1, places, bytes);
}

// Another OS user's name: root (these tests run as root) gives what it made to uid 65534.
void GiveToAnotherUser(const QString& path)
{
    if (::geteuid() == 0)
        QCOMPARE(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0);
}

// What a test plants between the judgement of a leftover and the act on it
// (SetRecoveryJudgedHookForTests), once, for the leftover at path; removed with the object.
class SwapAfterJudgement {
public:
    SwapAfterJudgement(const QString& path, std::function<void()> swap)
    {
        SetRecoveryJudgedHookForTests([this, path, swap = std::move(swap)](const QString& judged) {
            if (judged == path && !m_swapped) {
                m_swapped = true;
                swap();
            }
        });
    }
    ~SwapAfterJudgement() { SetRecoveryJudgedHookForTests({}); }
    SwapAfterJudgement(const SwapAfterJudgement&) = delete;
    SwapAfterJudgement& operator=(const SwapAfterJudgement&) = delete;
    bool Swapped() const { return m_swapped; }

private:
    bool m_swapped = false;
};

LeftoverCounts Recover(CRecordIndex& index, const QStringList& folders)
{
    std::atomic<bool> stop{false};
    return RecoverLeftovers(index.Db(), folders, ProcProcessProbe(), stop);
}

} // namespace

class TstLeftoverRecordings : public QObject {
    Q_OBJECT

private slots:
    // A recording killed at several moments: the next start indexes a readable file as long as its
    // row says, and leaves nothing partial. Figures "N trials, M survived, K lost" per kind.
    void killedRecordingIsIndexedReadable_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("MP4") << 2;
        QTest::newRow("AVI") << 1;
        QTest::newRow("raw H.264") << 0;
    }
    void killedRecordingIsIndexedReadable()
    {
        QFETCH(int, type);
        // From the end of the first fragment on (a kill within it loses at most that fragment).
        const int killsAt[] = {12, 23, 38, 61, 94};
        int survived = 0;
        for (const int frames : killsAt) {
            QTemporaryDir data, folder;
            QVERIFY(data.isValid() && folder.isValid());
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QLatin1String(kChildVariable),
                       QStringLiteral("%1|%2|%3").arg(folder.path(), data.path()).arg(type));
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForStarted(30'000));
            int given = 0;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             while (child.canReadLine())
                                 given = child.readLine().trimmed().toInt();
                             return given >= frames || child.state() == QProcess::NotRunning;
                         },
                         60'000),
                     "the child never recorded");
            QCOMPARE(child.state(), QProcess::Running);
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(30'000));
            QVERIFY2(!Listing(folder.path()).filter(QLatin1String(ownfiles::kPartialMark)).isEmpty(),
                     "the kill left no leftover to recover");

            CRecordIndex index(data.path());
            const LeftoverCounts counts = Recover(index, {folder.path()});
            QCOMPARE(counts.recovered, 1);
            QCOMPARE(Listing(folder.path()), QStringList{FinalName(type)});
            const std::vector<VG_Record_File_Info> rows = Indexed(index);
            QCOMPARE(int(rows.size()), 1);
            const QString path = folder.filePath(FinalName(type));
            QCOMPARE(CRecordIndexDb::EntryPath(rows[0]), path);
            // Readable: every frame decodes (a raw stream cut by the kill may end in half a frame).
            const QStringList probe =
                QString::fromStdString(testmedia::readVideo(path.toStdString())).split(',');
            QCOMPARE(probe.size(), 4);
            QCOMPARE(probe.mid(0, 3), (QStringList{"h264", "352", "288"}));
            const int kept = probe[3].toInt();
            QVERIFY2(kept > 0 && kept <= given + 1, qPrintable(probe.join(',')));
            if (type == 0) {
                // To its last write.
                QVERIFY(rows[0].tEnd >= rows[0].tStart && rows[0].tEnd - rows[0].tStart < 120);
            } else {
                // MP4: up to the last complete fragment (a key frame or a second); AVI: each frame is
                // written as it comes (a kill may catch one in the writer's buffer). The row says so.
                QVERIFY2(kept > given - (type == 2 ? 2 * kGop + 2 : 3),
                         qPrintable(QStringLiteral("%1 of %2").arg(kept).arg(given)));
                QVERIFY(qAbs(int(rows[0].tEnd - rows[0].tStart) - kept * 40 / 1000) <= 1);
            }
            if (type == 1) // a player that trusts the header sees every frame and can seek by the index
                QCOMPARE(AviHeader(path), QStringLiteral("%1,%1").arg(kept));
            std::vector<CRecordIndexDb::OpenRow> open;
            QCOMPARE(index.Db().SelectOpen(&open), 0); // the note went with the row
            ++survived;
        }
        const int trials = int(std::size(killsAt));
        qInfo("%s killed mid-recording: %d trials, %d survived, %d lost", QTest::currentDataTag(), trials,
              survived, trials - survived);
    }

    // An AVI leftover damaged beyond a kill: the frames before the damage are kept (the header and
    // index written anew), a leftover without one readable frame is removed.
    void damagedAviLeftoverKeepsWhatIsReadable_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("kept"); // frames of the recovered file; 0: removed
        QTest::newRow("cut within a chunk") << "cut" << 13;
        QTest::newRow("garbage for its frames") << "garbage" << 0;
        QTest::newRow("cut within its header") << "header" << 0;
        // A stream header whose frame time is 208 days: the copy runs at the recorder's rate.
        QTest::newRow("a frame time of days") << "slow" << kClipFrames;
    }
    void damagedAviLeftoverKeepsWhatIsReadable()
    {
        QFETCH(QString, damage);
        QFETCH(int, kept);
        QTemporaryDir data, folder;
        QVERIFY(data.isValid() && folder.isValid());
        std::vector<std::pair<int64_t, int>> places;
        QByteArray bytes;
        RecordWholeAvi(folder.path(), &places, &bytes);
        QCOMPARE(int(places.size()), kClipFrames);
        const qsizetype firstFrame = qsizetype(places[0].first);
        if (damage == QLatin1String("cut"))
            bytes.truncate(qsizetype(places[size_t(kept)].first) + places[size_t(kept)].second / 2 + 4);
        else if (damage == QLatin1String("garbage"))
            bytes = bytes.left(firstFrame) + QByteArray(bytes.size() - firstFrame, '\xa5');
        else if (damage == QLatin1String("slow")) {
            // strh: fccType, fccHandler, dwFlags, wPriority, wLanguage, dwInitialFrames, dwScale, dwRate.
            const qsizetype strh = bytes.indexOf("strh");
            QVERIFY(strh > 0);
            const quint32 scale = qToLittleEndian<quint32>(1818846721u),
                          rate = qToLittleEndian<quint32>(101u);
            std::memcpy(bytes.data() + strh + 8 + 20, &scale, 4);
            std::memcpy(bytes.data() + strh + 8 + 24, &rate, 4);
        } else
            bytes.truncate(firstFrame / 2);
        const QString leftover = folder.filePath(Partial(FinalName(1), DeadPid(), 0));
        Write(leftover, bytes);

        CRecordIndex index(data.path());
        const LeftoverCounts counts = Recover(index, {folder.path()});
        if (kept == 0) {
            QCOMPARE(counts.removed, 1);
            QCOMPARE(Listing(folder.path()), QStringList());
            return;
        }
        QCOMPARE(counts.recovered, 1);
        QCOMPARE(Listing(folder.path()), QStringList{FinalName(1)});
        const QString path = folder.filePath(FinalName(1));
        QCOMPARE(QString::fromStdString(testmedia::readVideo(path.toStdString())),
                 QStringLiteral("h264,352,288,%1").arg(kept));
        QCOMPARE(AviHeader(path), QStringLiteral("%1,%1").arg(kept));
        QCOMPARE(AviVideoMs(path), int64_t(kept) * 40); // 25 frames a second, the recorder's rate
        // The index marks the key frames (one a group of pictures), so a player seeks to them.
        const QString json = QString::fromStdString(testmedia::readJson(path.toStdString()));
        QCOMPARE(json.count(QLatin1String("\"flags\":\"K")), (kept + kGop - 1) / kGop);
    }

    // A rewrite that the disk does not take (here: a file size limit, as a full disk fails a write)
    // leaves the leftover as it was, the only copy of the recording, and nothing of the rewrite.
    void aviRewriteThatCannotBeWrittenLeavesTheLeftover()
    {
        QTemporaryDir data, folder;
        QVERIFY(data.isValid() && folder.isValid());
        std::vector<std::pair<int64_t, int>> places;
        QByteArray bytes;
        RecordWholeAvi(folder.path(), &places, &bytes);
        QVERIFY(!places.empty());
        bytes.truncate(qsizetype(places.back().first)); // no index, as a kill leaves it
        const QString name = Partial(FinalName(1), DeadPid(), 0);
        Write(folder.filePath(name), bytes);
        CRecordIndex index(data.path());

        rlimit was;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &was), 0);
        rlimit limit = was;
        limit.rlim_cur = rlim_t(bytes.size() / 2);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be written again .*left as it is"));
        const LeftoverCounts counts = Recover(index, {folder.path()});
        ::setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(counts.recovered + counts.removed, 0);
        QCOMPARE(Listing(folder.path()), QStringList{name});
        QFile kept(folder.filePath(name));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll() == bytes);
    }

    // Leftovers of a dead process are put right; those of live processes (this one, init) stay.
    void onlyDeadProcessesLeftoversAreTouched()
    {
        QTemporaryDir data, folder, downloads;
        QVERIFY(data.isValid() && folder.isValid() && downloads.isValid());
        const qint64 dead = DeadPid();
        QVERIFY(dead > 0);
        const QString gone = QString::number(dead);
        const QString f = folder.path() + QLatin1Char('/'), d = downloads.path() + QLatin1Char('/');
        // Dead: a raw recording (noted), one whose name is taken since, an MP4 without a complete
        // fragment, a picture, a reserve, and a complete recording that was never indexed (noted).
        Write(f + Partial("00_A_1_20231114_221320.h264", dead, 0), QByteArray(5000, '\1'));
        Write(f + Partial("00_B_1_20231114_221320.h264", dead, 1), QByteArray(3000, '\2'));
        Write(f + "00_B_1_20231114_221320.h264", "taken");
        Write(f + Partial("00_C_1_20231114_221320.mp4", dead, 2), QByteArray("\0\0\0\x18"
                                                                             "ftypisom",
                                                                             12));
        Write(f + Partial("00_D_1_20231114_221320.jpg", dead, 3), "half a picture");
        Write(f + Reserve("00_C_1_20231114_221320.mp4", dead, 2), QByteArray(4096, '\0'));
        Write(f + "00_E_1_20231114_221320.h264", QByteArray(2000, '\3'));
        // Dead downloads: empty, with data, and a stream that was being converted.
        Write(d + Partial("02_Gate_1_20160307_080500.avi", dead), QByteArray());
        Write(d + Partial("02_Gate_2_20160307_080500.avi", dead), "some frames");
        Write(d + "." + "02_Gate_4_20160307_080500.avi" + ownfiles::kSourceMark + gone, "a stream");
        // A download's file of the numbered form holding a raw stream: removed, never kept as a recording.
        Write(d + "." + "02_Gate_5_20160307_080500.h264" + ownfiles::kSourceMark + gone + "-7", "a stream");
        // Live: a recording, its reserve, a download (this process), a recording of init.
        const qint64 self = QCoreApplication::applicationPid();
        Write(f + Partial("00_F_1_20231114_221320.h264", self, 4), "recording now");
        Write(f + Reserve("00_F_1_20231114_221320.h264", self, 4), "room");
        Write(d + Partial("02_Gate_3_20160307_080500.avi", self), "downloading");
        const QString liveDownload = QStringLiteral(".02_Gate_6_20160307_080500.h264") +
                                     ownfiles::kSourceMark + QString::number(self) + "-8";
        Write(d + liveDownload, "downloading");
        Write(f + Partial("00_G_1_20231114_221320.h264", 1, 5), "init's");

        CRecordIndex index(data.path());
        QVERIFY(index.Db().InsertOpen(Entry(f + "00_A_1_20231114_221320.h264"), dead));
        QVERIFY(index.Db().InsertOpen(Entry(f + "00_E_1_20231114_221320.h264"), dead,
                                      IdOf(f + "00_E_1_20231114_221320.h264")));
        QVERIFY(index.Db().InsertOpen(Entry(f + "00_F_1_20231114_221320.h264"),
                                      QCoreApplication::applicationPid()));
        // A note of the backup helper's writer is its own (another record type).
        VG_Record_File_Info timed = Entry(f + "00_H_1_20231114_221320.mp4");
        timed.byRecordType = 1;
        QVERIFY(index.Db().InsertOpen(timed, dead));

        const LeftoverCounts counts = Recover(index, {folder.path(), downloads.path(), QString()});
        QCOMPARE(counts.recovered, 2);
        QCOMPARE(counts.removed, 6);
        QCOMPARE(counts.reserves, 1);
        QStringList left{Partial("00_F_1_20231114_221320.h264", self, 4),
                         Reserve("00_F_1_20231114_221320.h264", self, 4),
                         Partial("00_G_1_20231114_221320.h264", 1, 5),
                         "00_A_1_20231114_221320.h264",
                         "00_B_1_20231114_221320.h264",
                         "00_B_1_20231114_221320_1.h264",
                         "00_E_1_20231114_221320.h264"};
        left.sort();
        QCOMPARE(Listing(folder.path()), left);
        QStringList downloading{Partial("02_Gate_3_20160307_080500.avi", self), liveDownload};
        downloading.sort();
        QCOMPARE(Listing(downloads.path()), downloading);
        QCOMPARE(QFileInfo(f + "00_A_1_20231114_221320.h264").size(), 5000);

        // The noted ones are indexed (to their last write), their notes gone; the others stay noted.
        QStringList indexed;
        for (const VG_Record_File_Info& row : Indexed(index)) {
            indexed << QFileInfo(CRecordIndexDb::EntryPath(row)).fileName();
            QVERIFY(row.tEnd >= row.tStart && row.tEnd - row.tStart < 120);
        }
        indexed.sort();
        QCOMPARE(indexed, (QStringList{"00_A_1_20231114_221320.h264", "00_E_1_20231114_221320.h264"}));
        std::vector<CRecordIndexDb::OpenRow> open;
        QCOMPARE(index.Db().SelectOpen(&open), 2);
        QStringList noted;
        for (const CRecordIndexDb::OpenRow& row : open)
            noted << QFileInfo(CRecordIndexDb::EntryPath(row.entry)).fileName();
        noted.sort();
        QCOMPARE(noted, (QStringList{"00_F_1_20231114_221320.h264", "00_H_1_20231114_221320.mp4"}));
    }

    // The storage folders pointed at a folder of the operator's: a name of the program's former forms,
    // or of its own form but no regular file of this user (a link planted by another user), is left as
    // it is, and what a link points at is unchanged; a real leftover beside them is recovered and the
    // log names it. %1 stands for the id of a process that has ended.
    void operatorFilesAndLinksAreLeftAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("link"); // a link to a private copy of a store, else the operator's file
        QTest::newRow("notes") << "notes.part-99999" << false;
        QTest::newRow("raw clip") << "clip.h264.part-99998" << false;
        QTest::newRow("talk") << "talk.avi.part-99997" << false;
        QTest::newRow("hidden reserve") << ".song.part-99996-1.reserve" << false;
        QTest::newRow("AVI over a final") << "holiday.avi.part-99994-2" << false;
        QTest::newRow("MP4 over a final") << "wedding.mp4.part-99995-1" << false;
        QTest::newRow("old form, dead process") << "00_A_1_20231114_221320.avi.part-%1-0" << false;
        QTest::newRow("link as a recording") << ".holiday.avi.zorvik-part-%1-3" << true;
        QTest::newRow("link as an empty recording") << ".empty.h264.zorvik-part-%1-0" << true;
        QTest::newRow("link as a reserve") << ".holiday.avi.zorvik-reserve-%1-3" << true;
        QTest::newRow("link as a download") << ".holiday.avi.zorvik-part-%1" << true;
        QTest::newRow("link as a stream") << ".holiday.avi.zorvik-src-%1" << true;
    }
    void operatorFilesAndLinksAreLeftAlone()
    {
        QFETCH(QString, name);
        QFETCH(bool, link);
        QTemporaryDir data, folder, elsewhere;
        QVERIFY(data.isValid() && folder.isValid() && elsewhere.isValid());
        const qint64 dead = DeadPid();
        QVERIFY(dead > 0);
        name = name.contains(QLatin1String("%1")) ? name.arg(dead) : name;
        const QString f = folder.path() + QLatin1Char('/');
        // The operator's finished files, which a recovered leftover of the old form would replace.
        Write(f + "holiday.avi", "the operator's holiday");
        Write(f + "wedding.mp4", "the operator's wedding");
        const QString target = elsewhere.filePath(QStringLiteral("data.xml"));
        const QByteArray store = "<data><device password=\"secret\"/></data>";
        Write(target, store);
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QByteArray own = "bytes of the operator's own file";
        if (link)
            QVERIFY(QFile::link(target, f + name));
        else
            Write(f + name, own);
        // A leftover of this user in the program's form: recovered, and the log says so.
        const QString real = Partial("00_B_1_20231114_221320.h264", dead, 7);
        Write(f + real, QByteArray(3000, '\2'));

        CRecordIndex index(data.path());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QRegularExpression::escape(f + real) +
                                                           " recovered as .*00_B_1_20231114_221320\\.h264$"));
        if (link)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QRegularExpression::escape(f + name) +
                                                               " is not a regular file of this user"));
        const LeftoverCounts counts = Recover(index, {folder.path()});
        if (link) {
            QCOMPARE(QFileInfo(f + name).symLinkTarget(), target);
        } else {
            QVERIFY(!QFileInfo(f + name).isSymLink());
            QCOMPARE(Contents(f + name), own);
        }
        QCOMPARE(Contents(target), store);
        QCOMPARE(Contents(f + "holiday.avi"), QByteArray("the operator's holiday"));
        QCOMPARE(Contents(f + "wedding.mp4"), QByteArray("the operator's wedding"));
        QCOMPARE(counts.recovered, 1);
        QCOMPARE(counts.removed + counts.reserves, 0);
        QStringList expected{"00_B_1_20231114_221320.h264", "holiday.avi", "wedding.mp4", name};
        expected.sort();
        QCOMPARE(Listing(folder.path()), expected);
    }

    // The AVI rewrite goes to a new hidden file of this process: where the next hidden names are
    // taken (another user's link to the operator's store, another user's file), it takes the next free
    // one, never writes through a link, and the recording is recovered whole, the owner's alone.
    void aviLeftoverWhoseNextHiddenNameIsTakenIsRecovered()
    {
        QTemporaryDir data, folder, elsewhere;
        QVERIFY(data.isValid() && folder.isValid() && elsewhere.isValid());
        std::vector<std::pair<int64_t, int>> places;
        QByteArray bytes;
        RecordWholeAvi(folder.path(), &places, &bytes);
        QVERIFY(!places.empty());
        bytes.truncate(qsizetype(places.back().first)); // no index, as a kill leaves it
        const QString leftover = folder.filePath(Partial(FinalName(1), DeadPid(), 0));
        Write(leftover, bytes);
        const QString target = elsewhere.filePath(QStringLiteral("data.xml"));
        const QByteArray store = "<data/>";
        Write(target, store);
        // The hidden names this process takes next for the final name: the recovery's serial numbers
        // are counted in its own library's copy of OwnFiles, so every one it may have reached in this
        // run is taken, in turn by another user's link to the store and another user's file.
        const std::string probe = ownfiles::NewPartialPath(folder.filePath(FinalName(1)).toStdString());
        const QString next = QString::fromStdString(probe.substr(0, probe.rfind('-') + 1));
        QStringList planted;
        for (int serial = 0; serial < kTakenSerials; ++serial) {
            planted << next + QString::number(serial);
            if (serial % 2 == 0)
                QVERIFY(QFile::link(target, planted.last()));
            else
                Write(planted.last(), "another user's file");
            GiveToAnotherUser(planted.last());
        }

        CRecordIndex index(data.path());
        const LeftoverCounts counts = Recover(index, {folder.path()});
        QCOMPARE(counts.recovered, 1);
        const QString path = folder.filePath(FinalName(1));
        QCOMPARE(QString::fromStdString(testmedia::readVideo(path.toStdString())),
                 QStringLiteral("h264,352,288,%1").arg(kClipFrames - 1));
        QCOMPARE(FileMode(path), 0600);
        QCOMPARE(Contents(target), store);
        QStringList expected{FinalName(1)};
        for (int serial = 0; serial < kTakenSerials; ++serial) {
            const QString& name = planted.at(serial);
            if (serial % 2 == 0)
                QCOMPARE(QFileInfo(name).symLinkTarget(), target);
            else
                QCOMPARE(Contents(name), QByteArray("another user's file"));
            expected << QFileInfo(name).fileName();
        }
        expected.sort();
        QCOMPARE(Listing(folder.path()), expected);
    }

    // In a recording folder shared by a group (mode 2775, no sticky bit) another OS user swaps a
    // leftover, between its judgement and the recovery's act, for a link to the operator's 0600 file
    // (the leftover moved aside under a name of theirs). Every step after the judgement works on the
    // file judged: the operator's file keeps its bytes, the final name never holds the link, which
    // stays where it was put. An AVI written again from what was judged takes the final name; a file
    // cut or kept as it is stays under the one name the other user gave it (never two names).
    void leftoverSwappedAfterItsJudgementIsRecoveredAsJudged_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("MP4") << 2;
        QTest::newRow("AVI") << 1;
        QTest::newRow("raw H.264") << 0;
    }
    void leftoverSwappedAfterItsJudgementIsRecoveredAsJudged()
    {
        QFETCH(int, type);
        QTemporaryDir data, folder, elsewhere;
        QVERIFY(data.isValid() && folder.isValid() && elsewhere.isValid());
        QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 02775) == 0);
        std::vector<std::pair<int64_t, int>> places;
        QByteArray whole;
        RecordWhole(folder.path(), type, &places, &whole);
        QByteArray bytes = whole;
        if (type == 2)
            bytes += QByteArray(100, '\x5a'); // half a fragment after the last whole one
        else if (type == 1)
            bytes.truncate(qsizetype(places.back().first)); // no index, as a kill leaves it
        const QString leftover = folder.filePath(Partial(FinalName(type), DeadPid(), 0));
        Write(leftover, bytes);
        const QString operatorFile = elsewhere.filePath(QStringLiteral("takings.xls"));
        const QByteArray own(40000, '\x11');
        Write(operatorFile, own);
        QVERIFY(QFile::setPermissions(operatorFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QString aside = folder.filePath(QStringLiteral("mine"));

        CRecordIndex index(data.path());
        QVERIFY(index.Db().InsertOpen(Entry(folder.filePath(FinalName(type))), DeadPid()));
        LeftoverCounts counts;
        {
            SwapAfterJudgement swap(leftover, [&] {
                QVERIFY(QFile::rename(leftover, aside));
                GiveToAnotherUser(aside);
                QVERIFY(QFile::link(operatorFile, leftover));
                GiveToAnotherUser(leftover);
            });
            counts = Recover(index, {folder.path()});
            QVERIFY(swap.Swapped());
        }
        QCOMPARE(Contents(operatorFile), own);
        QCOMPARE(FileMode(operatorFile), 0600);
        QCOMPARE(QFileInfo(leftover).symLinkTarget(), operatorFile);
        const QString path = folder.filePath(FinalName(type));
        QVERIFY(!QFileInfo(path).isSymLink());
        if (type != 1) {
            // The file judged (an MP4 cut through its descriptor) keeps the one name it has now, the
            // other user's: its hidden name cannot be removed, so it takes no second name.
            QCOMPARE(counts.recovered, 0);
            QVERIFY(!QFileInfo::exists(path));
            QCOMPARE(Contents(aside), whole);
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(aside).constData(), &st), 0);
            QCOMPARE(int(st.st_nlink), 1);
            QVERIFY(Indexed(index).empty());
            return;
        }
        // An AVI is written again into a file of its own, which takes the name.
        QCOMPARE(counts.recovered, 1);
        QCOMPARE(QString::fromStdString(testmedia::readVideo(path.toStdString())),
                 QStringLiteral("h264,352,288,%1").arg(kClipFrames - 1));
        const std::vector<VG_Record_File_Info> rows = Indexed(index);
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(CRecordIndexDb::EntryPath(rows[0]), path);
    }

    // A leftover of a running writer is never touched where /proc cannot be read (not mounted, or
    // hidden): a process whose state is unknown is taken as running, so a backup helper's or another
    // client's recording is not cut while it grows; a dead process's leftover is still recovered.
    void runningWritersLeftoverIsKeptWhereProcCannotBeRead()
    {
        QTemporaryDir data, folder;
        QVERIFY(data.isValid() && folder.isValid());
        QProcess writer; // stands for a writer that runs: its id names the leftover
        writer.start(QStringLiteral("sleep"), {QStringLiteral("120")});
        QVERIFY(writer.waitForStarted(10'000));
        const qint64 dead = DeadPid();
        QVERIFY(dead > 0);
        const QString running = Partial("00_A_1_20231114_221320.h264", writer.processId(), 0);
        Write(folder.filePath(running), QByteArray(5000, '\1'));
        Write(folder.filePath(Partial("00_B_1_20231114_221320.h264", dead, 0)), QByteArray(3000, '\2'));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kNoProcChildVariable), folder.path() + QLatin1Char('|') + data.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60'000));
        writer.kill();
        writer.waitForFinished(10'000);
        if (child.exitCode() == kNoProcUnavailable)
            QSKIP("no mount namespace of this test's own: /proc cannot be hidden");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("1 0"));
        QStringList expected{running, "00_B_1_20231114_221320.h264"};
        expected.sort();
        QCOMPARE(Listing(folder.path()), expected);
        QCOMPARE(QFileInfo(folder.filePath(running)).size(), 5000);
    }

    // A file given its final name whose hidden name cannot be removed after (another user of the
    // group-shared folder moved it aside and put a link there) never stays under two names: the name
    // made goes again, the caller is told, and once the hidden name holds the file again, the next
    // start puts it in place once (not a second time as "_1"). A link put over the hidden name leaves
    // the final name the file's only one.
    void placedFileNeverStandsUnderTwoNames_data()
    {
        QTest::addColumn<bool>("movedAside"); // else a link replaces the hidden name
        QTest::newRow("moved aside, a link put there, then put back") << true;
        QTest::newRow("a link put over the hidden name") << false;
    }
    void placedFileNeverStandsUnderTwoNames()
    {
        QFETCH(bool, movedAside);
        QTemporaryDir data, folder, elsewhere;
        QVERIFY(data.isValid() && folder.isValid() && elsewhere.isValid());
        QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 02775) == 0);
        const QString operatorFile = elsewhere.filePath(QStringLiteral("takings.xls"));
        const QByteArray own(40000, '\x11');
        Write(operatorFile, own);
        const QString from = folder.filePath(Partial(FinalName(0), DeadPid(), 0));
        const QString wanted = folder.filePath(FinalName(0));
        const QString aside = folder.filePath(QStringLiteral("mine"));
        const QString plant = folder.filePath(QStringLiteral("plant"));
        const QByteArray recording(3000, '\2');
        const int fd = ownfiles::CreateNewFile(QFile::encodeName(from).toStdString());
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, recording.constData(), size_t(recording.size())), ssize_t(recording.size()));
        struct stat st;
        QCOMPARE(::fstat(fd, &st), 0);

        int calls = 0;
        ownfiles::SetJudgedHookForTests([&](const std::string& name) {
            // The second call: the final name is made, the hidden name not yet removed.
            if (name != QFile::encodeName(from).toStdString() || ++calls != 2)
                return;
            if (movedAside)
                QCOMPARE(::rename(QFile::encodeName(from).constData(), QFile::encodeName(aside).constData()),
                         0);
            QVERIFY(QFile::link(operatorFile, plant));
            GiveToAnotherUser(plant);
            QCOMPARE(::rename(QFile::encodeName(plant).constData(), QFile::encodeName(from).constData()), 0);
        });
        std::string kept;
        const int error = ownfiles::PlaceOwnFile(fd, st, QFile::encodeName(from).toStdString(),
                                                 QFile::encodeName(wanted).toStdString(), &kept);
        ownfiles::SetJudgedHookForTests({});
        QCOMPARE(calls, 2);
        struct stat now;
        QCOMPARE(::fstat(fd, &now), 0);
        ::close(fd);
        QCOMPARE(int(now.st_nlink), 1);
        QCOMPARE(QFileInfo(from).symLinkTarget(), operatorFile);
        CRecordIndex index(data.path());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("is not a regular file of this user; left alone"));
        if (movedAside) {
            QCOMPARE(error, ESTALE);
            QVERIFY(kept.empty());
            QVERIFY(!QFileInfo::exists(wanted));
            QCOMPARE(Contents(aside), recording);
            // The link seen by the next start is left alone; once the hidden name holds the file
            // again, the start after puts it in place, once.
            Recover(index, {folder.path()});
            QVERIFY(QFile::remove(from));
            QVERIFY(QFile::rename(aside, from));
            const LeftoverCounts counts = Recover(index, {folder.path()});
            QCOMPARE(counts.recovered, 1);
            QCOMPARE(Listing(folder.path()), QStringList{FinalName(0)});
        } else {
            QCOMPARE(error, 0);
            QCOMPARE(QString::fromStdString(kept), wanted);
            const LeftoverCounts counts = Recover(index, {folder.path()});
            QCOMPARE(counts.recovered, 0);
            QStringList expected{FinalName(0), QFileInfo(from).fileName()};
            expected.sort();
            QCOMPARE(Listing(folder.path()), expected);
        }
        QCOMPARE(Contents(wanted), recording);
        QCOMPARE(Contents(operatorFile), own);
    }

    // A recording noted by a process that died, whose final name holds another user's link to the
    // operator's file by the next start: the link is no recording, so it is not indexed (the recycler
    // would later remove what the index names) and its target keeps its bytes; the note goes. The link
    // is never followed, even to the very file the note names.
    void notedNameHoldingALinkIsNotIndexed()
    {
        QTemporaryDir data, folder, elsewhere;
        QVERIFY(data.isValid() && folder.isValid() && elsewhere.isValid());
        const QString operatorFile = elsewhere.filePath(QStringLiteral("takings.xls"));
        const QByteArray own(40000, '\x11');
        Write(operatorFile, own);
        const QString noted = folder.filePath(FinalName(0));
        QVERIFY(QFile::link(operatorFile, noted));
        GiveToAnotherUser(noted);
        CRecordIndex index(data.path());
        QVERIFY(index.Db().InsertOpen(Entry(noted), DeadPid(), IdOf(operatorFile)));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("holds another file than the one noted; not indexed"));
        Recover(index, {folder.path()});
        QVERIFY(Indexed(index).empty());
        std::vector<CRecordIndexDb::OpenRow> open;
        QCOMPARE(index.Db().SelectOpen(&open), 0);
        QCOMPARE(QFileInfo(noted).symLinkTarget(), operatorFile);
        QCOMPARE(Contents(operatorFile), own);
    }

    // A noted recording whose leftover is not found is indexed only where its name holds the very file
    // the recording made (the note's disk and inode): the recording placed at its final name and killed
    // before its row is; an operator's file put at the name (beside a leftover that held nothing, or
    // under a note of an older program, which does not tell its file) is neither indexed nor touched.
    // Every such note goes.
    void aNotedNameIsIndexedOnlyForTheFileTheRecordingMade_data()
    {
        QTest::addColumn<QString>("finalName");
        QTest::addColumn<bool>("operatorsFile"); // else the recording's own file stands at the name
        QTest::addColumn<bool>("noteTellsTheFile");
        QTest::newRow("recording placed, killed before its row") << FinalName(0) << false << true;
        QTest::newRow("operator's file beside an empty leftover") << FinalName(2) << true << true;
        QTest::newRow("operator's file, note of an older program") << FinalName(0) << true << false;
        QTest::newRow("recording placed, note of an older program") << FinalName(0) << false << false;
    }
    void aNotedNameIsIndexedOnlyForTheFileTheRecordingMade()
    {
        QFETCH(QString, finalName);
        QFETCH(bool, operatorsFile);
        QFETCH(bool, noteTellsTheFile);
        QTemporaryDir data, folder;
        QVERIFY(data.isValid() && folder.isValid());
        const qint64 dead = DeadPid();
        QVERIFY(dead > 0);
        const QString noted = folder.filePath(finalName);
        const QByteArray bytes(5000, '\x21');
        CRecordIndexDb::OpenFileId made;
        if (operatorsFile) {
            // The operator's file at the final name; beside it, where the note tells the file, the
            // recorder's hidden file killed before it held a complete fragment (an MP4's header only).
            if (noteTellsTheFile) {
                const QString leftover = folder.filePath(Partial(finalName, dead, 0));
                Write(leftover, QByteArray("\0\0\0\x18"
                                           "ftypisom",
                                           12));
                made = IdOf(leftover);
            }
            Write(noted, bytes);
        } else {
            // The recording at its final name (the hidden file it was written under, given that name).
            const QString hidden = folder.filePath(Partial(finalName, dead, 0));
            Write(hidden, bytes);
            made = IdOf(hidden);
            QCOMPARE(::rename(QFile::encodeName(hidden).constData(), QFile::encodeName(noted).constData()),
                     0);
        }
        QVERIFY(made.Known() || !noteTellsTheFile);
        CRecordIndex index(data.path());
        QVERIFY(index.Db().InsertOpen(Entry(noted), dead,
                                      noteTellsTheFile ? made : CRecordIndexDb::OpenFileId{}));
        const bool indexes = !operatorsFile && noteTellsTheFile;
        if (!indexes)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not indexed, left alone")));
        Recover(index, {folder.path()});
        const std::vector<VG_Record_File_Info> rows = Indexed(index);
        QCOMPARE(int(rows.size()), indexes ? 1 : 0);
        if (indexes)
            QCOMPARE(CRecordIndexDb::EntryPath(rows[0]), noted);
        QCOMPARE(Contents(noted), bytes);
        QCOMPARE(Listing(folder.path()), QStringList{finalName});
        std::vector<CRecordIndexDb::OpenRow> open;
        QCOMPARE(index.Db().SelectOpen(&open), 0);
    }

    // An index file of an older program (OpenRecord without the file's identity) opens, keeps its notes
    // and takes new ones with the identity; the older program's own statements still run on it.
    void anOlderIndexFileKeepsWorking()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const QString path = QStringLiteral("/records/00_Gate_3_20231114_221320.h264");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(QDir(data.path()).filePath(QStringLiteral("StoryageInfo.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral(
                "CREATE TABLE OpenRecord (filePath VARCHAR(256) PRIMARY KEY, devID INTEGER NOT NULL, ip "
                "VARCHAR(256) NOT NULL, channelNo INTEGER NOT NULL, startTime INTEGER NOT NULL, recordType "
                "INTEGER NOT NULL, writerPid INTEGER NOT NULL)")));
            QVERIFY(q.exec(
                QStringLiteral("INSERT INTO OpenRecord VALUES('%1',7,'10.0.0.7',2,1,4,99)").arg(path)));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
        CRecordIndexDb db;
        QVERIFY(db.Open(data.path()));
        QVERIFY(db.CreateOpenTable());
        QVERIFY(db.CreateOpenTable()); // once more: the columns are there now
        std::vector<CRecordIndexDb::OpenRow> open;
        QCOMPARE(db.SelectOpen(&open), 1);
        QVERIFY(!open[0].file.Known());
        QCOMPARE(CRecordIndexDb::EntryPath(open[0].entry), path);
        const QString newer = QStringLiteral("/records/00_Gate_3_20231114_221321.h264");
        QVERIFY(db.InsertOpen(Entry(newer), 98, {5, 1234, 1700000000123456789}));
        open.clear();
        QCOMPARE(db.SelectOpen(&open), 2);
        QCOMPARE(open[1].file.device, uint64_t(5));
        QCOMPARE(open[1].file.inode, uint64_t(1234));
        QCOMPARE(open[1].file.bornNs, int64_t(1700000000123456789));
        db.Close();
        // The older program's insert and select, by their own columns.
        QSqlDatabase older = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older2"));
        older.setDatabaseName(QDir(data.path()).filePath(QStringLiteral("StoryageInfo.db")));
        QVERIFY(older.open());
        {
            QSqlQuery q(older);
            QVERIFY(
                q.exec(QStringLiteral("INSERT OR REPLACE INTO OpenRecord (filePath,devID,ip,channelNo,"
                                      "startTime,recordType,writerPid) VALUES('/r/x.h264',1,'a',0,1,4,3)")));
            QVERIFY(q.exec(QStringLiteral("SELECT devID, channelNo, startTime, recordType, filePath, ip, "
                                          "writerPid FROM OpenRecord ORDER BY rowid")));
            int rows = 0;
            while (q.next())
                ++rows;
            QCOMPARE(rows, 3);
        }
        older.close();
        older = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("older2"));
    }

    // The one parser of the program's hidden names, which every cleaner of leftovers asks (the start-up
    // recovery, the saves of the stores, the settings edits): the forms this version writes and those
    // earlier versions left are told, look-alikes of the operator's are not.
    void hiddenNamesAreParsedByOneParser_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind"); // -1: not one of the program's names
        QTest::addColumn<QString>("finalName");
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<bool>("numbered");
        using K = ownfiles::OwnName::Kind;
        QTest::newRow("recording") << ".00_A.avi.zorvik-part-123-4" << int(K::Partial) << "00_A.avi" << 123ll
                                   << true;
        QTest::newRow("download") << ".02_G.mp4.zorvik-part-77" << int(K::Partial) << "02_G.mp4" << 77ll
                                  << false;
        QTest::newRow("download stream")
            << ".02_G.mp4.zorvik-src-77" << int(K::Source) << "02_G.mp4" << 77ll << false;
        QTest::newRow("numbered download stream")
            << ".02_G.mp4.zorvik-src-77-2" << int(K::Source) << "02_G.mp4" << 77ll << true;
        QTest::newRow("reserve") << ".a.h264.zorvik-reserve-9-0" << int(K::Reserve) << "a.h264" << 9ll
                                 << true;
        QTest::newRow("reserve without serial") << ".a.h264.zorvik-reserve-9" << -1 << "" << 0ll << false;
        QTest::newRow("save of Config.ini")
            << ".Config.ini.zorvik-save-Ab12Cd" << int(K::Save) << "Config.ini" << 0ll << false;
        QTest::newRow("save, five letters") << ".Config.ini.zorvik-save-Ab12C" << -1 << "" << 0ll << false;
        QTest::newRow("save, seven letters") << ".Config.ini.zorvik-save-Ab12Cd7" << -1 << "" << 0ll << false;
        QTest::newRow("save, a dash") << ".Config.ini.zorvik-save-Ab-2Cd" << -1 << "" << 0ll << false;
        QTest::newRow("save, not hidden") << "Config.ini.zorvik-save-Ab12Cd" << -1 << "" << 0ll << false;
        QTest::newRow("settings edit folder")
            << ".zorvik-ini-edit-4242-Ab12Cd" << int(K::EditFolder) << "" << 4242ll << false;
        QTest::newRow("edit folder without pid") << ".zorvik-ini-edit--Ab12Cd" << -1 << "" << 0ll << false;
        QTest::newRow("edit folder, pid and letter")
            << ".zorvik-ini-edit-4242x-Ab12Cd" << -1 << "" << 0ll << false;
        QTest::newRow("edit folder, seven letters")
            << ".zorvik-ini-edit-4242-Ab12Cd7" << -1 << "" << 0ll << false;
        QTest::newRow("operator's part") << "notes.part-99999" << -1 << "" << 0ll << false;
        QTest::newRow("old form") << "00_A.avi.part-12-0" << -1 << "" << 0ll << false;
        QTest::newRow("no final name") << "..zorvik-part-12-0" << -1 << "" << 0ll << false;
        QTest::newRow("serial and letter") << ".a.avi.zorvik-part-12-0x" << -1 << "" << 0ll << false;
        QTest::newRow("eleven-digit pid") << ".a.avi.zorvik-part-12345678901" << -1 << "" << 0ll << false;
    }
    void hiddenNamesAreParsedByOneParser()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, finalName);
        QFETCH(qint64, pid);
        QFETCH(bool, numbered);
        ownfiles::OwnName own;
        const bool parsed = ownfiles::ParseOwnName(name.toStdString(), &own);
        QCOMPARE(parsed, kind >= 0);
        if (!parsed)
            return;
        QCOMPARE(int(own.kind), kind);
        QCOMPARE(QString::fromStdString(own.finalName), finalName);
        QCOMPARE(qint64(own.pid), pid);
        QCOMPARE(own.numbered, numbered);
    }
};

int main(int argc, char** argv)
{
    const QByteArray child = qgetenv(kChildVariable);
    if (!child.isEmpty())
        return RunChild(QString::fromLocal8Bit(child));
    const QByteArray noProc = qgetenv(kNoProcChildVariable);
    if (!noProc.isEmpty())
        return RunNoProcChild(argc, argv, QString::fromLocal8Bit(noProc));
    QCoreApplication app(argc, argv);
    TstLeftoverRecordings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_leftover_recordings.moc"
