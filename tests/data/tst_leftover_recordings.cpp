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
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "CRecordIndex.h"
#include "LeftoverRecordings.h"
#include "ProcProcessProbe.h"
#include "ReadBack.h"
#include "StreamRecorder.h"
#include "TestMedia.h"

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
        const size_t n = size_t(i) % clip.frames.size();
        playapi::EncodedFrame f;
        f.codec = AV_CODEC_ID_H264;
        f.video = true;
        f.key = clip.key[n];
        f.width = 352;
        f.height = 288;
        f.timeMs = int64_t(kStart) * 1000 + i * 40;
        f.hasTime = f.absoluteTime = true;
        f.data = clip.frames[n].data();
        f.size = clip.frames[n].size();
        recorder.write(f);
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
            if (type == 2) {
                // Up to the last complete fragment (a key frame or a second), and the row says so.
                QVERIFY2(kept > given - 2 * kGop - 2,
                         qPrintable(QStringLiteral("%1 of %2").arg(kept).arg(given)));
                QVERIFY(qAbs(int(rows[0].tEnd - rows[0].tStart) - kept * 40 / 1000) <= 1);
            } else {
                // To its last write.
                QVERIFY(rows[0].tEnd >= rows[0].tStart && rows[0].tEnd - rows[0].tStart < 120);
            }
            std::vector<CRecordIndexDb::OpenRow> open;
            QCOMPARE(index.Db().SelectOpen(&open), 0); // the note went with the row
            ++survived;
        }
        const int trials = int(std::size(killsAt));
        qInfo("%s killed mid-recording: %d trials, %d survived, %d lost", QTest::currentDataTag(), trials,
              survived, trials - survived);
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
