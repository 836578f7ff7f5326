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
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#include "AviRewrite.h"
#include "CRecordIndex.h"
#include "LeftoverRecordings.h"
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
const char* const kChildVariable = "ZORVIK_LEFTOVER_CHILD"; // "<folder>|<data folder>|<type>"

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

// The clip recorded whole as an AVI in folder: its bytes and the places of its packets (the file is
// removed again).
void RecordWholeAvi(const QString& folder, std::vector<std::pair<int64_t, int>>* places, QByteArray* bytes)
{
    const QString whole = QDir(folder).filePath(QStringLiteral("whole.avi"));
    testmedia::EncodedVideo clip;
    std::string error;
    QVERIFY(testmedia::encodePattern(AV_CODEC_ID_H264, 352, 288, kClipFrames, kGop, clip, &error));
    {
        playapi::StreamRecorder recorder(0, whole.toStdString(), playapi::StreamRecorder::Type::Avi);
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
            QVERIFY2(!Listing(folder.path()).filter(QStringLiteral(".part-")).isEmpty(),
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
        const QString leftover = folder.filePath(FinalName(1) + QStringLiteral(".part-%1-0").arg(DeadPid()));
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
        const QString name = FinalName(1) + QStringLiteral(".part-%1-0").arg(DeadPid());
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
        const QString live = QString::number(QCoreApplication::applicationPid());
        const QString gone = QString::number(dead);
        const QString f = folder.path() + QLatin1Char('/'), d = downloads.path() + QLatin1Char('/');
        // Dead: a raw recording (noted), one whose name is taken since, an MP4 without a complete
        // fragment, a picture, a reserve, and a complete recording that was never indexed (noted).
        Write(f + "00_A_1_20231114_221320.h264.part-" + gone + "-0", QByteArray(5000, '\1'));
        Write(f + "00_B_1_20231114_221320.h264.part-" + gone + "-1", QByteArray(3000, '\2'));
        Write(f + "00_B_1_20231114_221320.h264", "taken");
        Write(f + "00_C_1_20231114_221320.mp4.part-" + gone + "-2", QByteArray("\0\0\0\x18"
                                                                               "ftypisom",
                                                                               12));
        Write(f + "00_D_1_20231114_221320.jpg.part-" + gone + "-3", "half a picture");
        Write(f + ".00_C_1_20231114_221320.mp4.part-" + gone + "-2.reserve", QByteArray(4096, '\0'));
        Write(f + "00_E_1_20231114_221320.h264", QByteArray(2000, '\3'));
        // Dead downloads: empty and with data.
        Write(d + "02_Gate_1_20160307_080500.avi.part-" + gone, QByteArray());
        Write(d + "02_Gate_2_20160307_080500.avi.part-" + gone, "some frames");
        // Live: a recording, its reserve, a download (this process), a recording of init.
        Write(f + "00_F_1_20231114_221320.h264.part-" + live + "-4", "recording now");
        Write(f + ".00_F_1_20231114_221320.h264.part-" + live + "-4.reserve", "room");
        Write(d + "02_Gate_3_20160307_080500.avi.part-" + live, "downloading");
        Write(f + "00_G_1_20231114_221320.h264.part-1-5", "init's");

        CRecordIndex index(data.path());
        QVERIFY(index.Db().InsertOpen(Entry(f + "00_A_1_20231114_221320.h264"), dead));
        QVERIFY(index.Db().InsertOpen(Entry(f + "00_E_1_20231114_221320.h264"), dead));
        QVERIFY(index.Db().InsertOpen(Entry(f + "00_F_1_20231114_221320.h264"),
                                      QCoreApplication::applicationPid()));
        // A note of the backup helper's writer is its own (another record type).
        VG_Record_File_Info timed = Entry(f + "00_H_1_20231114_221320.mp4");
        timed.byRecordType = 1;
        QVERIFY(index.Db().InsertOpen(timed, dead));

        const LeftoverCounts counts = Recover(index, {folder.path(), downloads.path(), QString()});
        QCOMPARE(counts.recovered, 2);
        QCOMPARE(counts.removed, 4);
        QCOMPARE(counts.reserves, 1);
        QCOMPARE(Listing(folder.path()),
                 (QStringList{".00_F_1_20231114_221320.h264.part-" + live + "-4.reserve",
                              "00_A_1_20231114_221320.h264", "00_B_1_20231114_221320-1.h264",
                              "00_B_1_20231114_221320.h264", "00_E_1_20231114_221320.h264",
                              "00_F_1_20231114_221320.h264.part-" + live + "-4",
                              "00_G_1_20231114_221320.h264.part-1-5"}));
        QCOMPARE(Listing(downloads.path()), QStringList{"02_Gate_3_20160307_080500.avi.part-" + live});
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
};

int main(int argc, char** argv)
{
    const QByteArray child = qgetenv(kChildVariable);
    if (!child.isEmpty())
        return RunChild(QString::fromLocal8Bit(child));
    QCoreApplication app(argc, argv);
    TstLeftoverRecordings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_leftover_recordings.moc"
