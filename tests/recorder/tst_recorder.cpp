// The backup helper (bin/Rivelta.exe and its writer) against devsim: a plan for two channels of the
// default fleet written through the program's stores in a scratch installation, the helper started by
// the test. The files it leaves must be clean for ffprobe and ffmpeg, as long as the plan said (within
// a second), indexed where the playback page's local search finds them; pause and resume, a device
// that drops, a helper killed between frames, a helper killed together with its writer, and a disk
// that fills up never leave an unreadable file or a row that claims more than its file holds. The
// full disk is a small tmpfs the test mounts where the machine lets it (else the MP4 library's fault
// knob), and the main window's backup controller shows that recording stopped for lack of space.
#include "TestPaths.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

#include "AdminRights.h"
#include "BackupHelperPort.h"
#include "BackupState.h"
#include "CAppContext.h"
#include "CClient.h"
#include "CRecordIndexDb.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "DevsimFleet.h"
#include "FieldText.h"
#include "LinkTree.h"
#include "Mp4Fragments.h"
#include "ProcProcessProbe.h"
#include "RecordFileName.h"
#include "StreamFixture.h"
#include "XMLDeviceInfo.h"

namespace {

const QString kDist = (TestPaths::BinDir() + QStringLiteral("/.."));
// The type the helper indexes its files under ("Time Records" in the Local pane).
constexpr int kTimeRecordType = 3;
constexpr int kWaitMs = 30000;

struct Row {
    uint32_t start = 0;
    uint32_t end = 0;
    QString path;
};

struct Probe {
    bool ok = false;
    QStringList codecs;  // "video:h264", "audio:aac"
    double duration = 0; // of the video stream
};

Probe ProbeFile(const QString& path)
{
    Probe p;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromStdString(mp4test::ProbeJson(path.toStdString())));
    const QJsonObject root = doc.object();
    if (!root.contains(QStringLiteral("format")))
        return p;
    for (const QJsonValue& s : root[QStringLiteral("streams")].toArray()) {
        const QString type = s[QStringLiteral("codec_type")].toString();
        p.codecs << type + QLatin1Char(':') + s[QStringLiteral("codec_name")].toString();
        // The video's own length: its frames at their rate (a lost frame shortens it, while the
        // file's length may come from the sound).
        if (type == QLatin1String("video"))
            p.duration = s[QStringLiteral("duration")].toString().toDouble();
    }
    p.ok = true;
    return p;
}

} // namespace

class TstRecorder : public QObject {
    Q_OBJECT

    QTemporaryDir m_root{(TestPaths::BinDir() + QStringLiteral("/../../recorder-XXXXXX"))};
    DevsimProcess m_sim;
    QProcess m_helper;
    int m_nvr = 0; // device ids in data.xml
    int m_ipc = 0;
    int m_ipcFamily = 0; // the camera's family and name, which its files are named after
    QByteArray m_ipcName;
    QString m_folder; // the backup recording folder of the current case
    QString m_org;    // the data folder of the current installation
    QString m_mount;  // a tmpfs the test mounted, unmounted at cleanup

    QString Org() const { return m_org; }

    // Config.ini's backup folder, backup.xml with channel 1 of the devices (the NVR and the first camera),
    // and backupPeriod.xml with the one period [begin, end) (split at midnight), all through the program's
    // stores and settings format.
    // A begin that is not valid writes the whole of every day: a plan that records for as long as
    // a case takes, whenever it starts.
    void WritePlan(const QString& folderName, const QDateTime& begin, const QDateTime& end,
                   QVector<int> devices = {})
    {
        if (devices.isEmpty())
            devices = {m_nvr, m_ipc};
        m_folder = m_root.filePath(folderName);
        {
            QSettings ini(Org() + QStringLiteral("/Config.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Storage/BackupRecordPath"), m_folder);
            ini.setValue(QStringLiteral("Storage/TimePackInterval"), 0);
        }
        HoldAllMenuRights(); // the plan is written as the Record Plan page's user writes it
        CXmlBackUpManager channels;
        channels.Load((Org() + QStringLiteral("/backup.xml")).toUtf8().constData());
        channels.ClearChannels();
        for (int devId : devices)
            channels.AddChannel(devId, 0, "Channel0", 2);
        QCOMPARE(channels.Save(), 0);

        CXmlBackupPeriodTimeManager periods;
        periods.Load((Org() + QStringLiteral("/backupPeriod.xml")).toUtf8().constData());
        periods.ClearWeeks();
        for (int day = 0; day < 7; ++day)
            periods.AddWeek(day);
        if (!begin.isValid())
            for (int day = 0; day < 7; ++day)
                periods.FindWeek(day)->AddPeriod(0, 2, 0, 86400, 4);
        for (QDateTime from = begin; begin.isValid() && from < end;) {
            const QDateTime midnight(from.date().addDays(1), QTime(0, 0));
            const QDateTime to = std::min(end, midnight);
            const int startSecond = from.time().msecsSinceStartOfDay() / 1000;
            const int endSecond = to == midnight ? 86400 : to.time().msecsSinceStartOfDay() / 1000;
            periods.FindWeek(from.date().dayOfWeek() % 7)->AddPeriod(0, 2, startSecond, endSecond, 4);
            from = to;
        }
        QCOMPARE(periods.Save(), 0);
    }

    void StartHelper(const QString& mode = QStringLiteral("TimeRecord"))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RIVELTA_LOG"), m_root.filePath(QStringLiteral("rivelta.log")));
        env.insert(QStringLiteral("RIVELTA_RETRY_MS"), QStringLiteral("500"));
        m_helper.setProcessEnvironment(env);
        m_helper.start(m_root.filePath(QStringLiteral("bin/Rivelta.exe")), {QStringLiteral("admin"), mode});
        QVERIFY(m_helper.waitForStarted(kWaitMs));
        QVERIFY2(QTest::qWaitFor([] { return Listening(); }, kWaitMs), "the helper never listened on 9800");
    }

    static bool Listening() { return HelperListening(); }

    // One command on a connection of its own, as the controller sends it; the reply line.
    static QByteArray Command(const char* name) { return HelperCommand(name, kWaitMs); }

    void QuitHelper()
    {
        QCOMPARE(Command("quite"), QByteArray("qprocess::quite\n"));
        QVERIFY(m_helper.waitForFinished(kWaitMs));
        QCOMPARE(m_helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_helper.exitCode(), 0);
    }

    QStringList Files() const
    {
        return QDir(m_folder).entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name);
    }

    // The files of the case that are not among `before`.
    QStringList FilesBut(const QStringList& before) const
    {
        QStringList added;
        for (const QString& name : Files())
            if (!before.contains(name))
                added << name;
        return added;
    }

    // Waits until each of the files holds at least `ms` of video in complete fragments, as written
    // so far: the recording itself is waited for, however slowly a busy machine writes it.
    bool WaitVideo(const QStringList& names, int64_t ms) const
    {
        return QTest::qWaitFor(
            [&] {
                for (const QString& name : names)
                    if (ScanMp4File(m_folder + QLatin1Char('/') + name).videoMs < ms)
                        return false;
                return !names.isEmpty();
            },
            kWaitMs);
    }

    // The plan records all day, and a recording changes files at midnight: a case that would run
    // across it starts after it.
    static void AwayFromMidnight()
    {
        if (QTime::currentTime() > QTime(23, 56))
            QTest::qWaitFor([] { return QTime::currentTime() < QTime(0, 10); }, 5 * 60000);
    }

    // The channel's rows that the local search finds (TimeRecord, record type 3), files of this case
    // only, oldest first.
    QVector<Row> Rows(int devId) const
    {
        CRecordIndexDb db;
        QVector<Row> rows;
        if (!db.Open(Org()))
            return rows;
        VG_Record_Query_Info q;
        std::memset(&q, 0, sizeof q);
        q.nDeviceId = devId;
        q.nChannel = 0;
        q.tBegin = 0;
        q.tEnd = UINT32_MAX;
        q.nRecordType = kTimeRecordType;
        q.nMaxEntries = 320;
        std::vector<VG_Record_File_Info> found;
        db.SelectByChannel(q, &found);
        db.Close();
        for (const VG_Record_File_Info& e : found) {
            const QString path = CRecordIndexDb::EntryPath(e);
            if (path.startsWith(m_folder + QLatin1Char('/')))
                rows.push_back({e.tStart, e.tEnd, path});
        }
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.start < b.start; });
        return rows;
    }

    // Every file of the case is indexed, readable by ffprobe and decodes without a word from ffmpeg,
    // holds H.264 and AAC, and lasts what its row says within a second.
    // A file's video against the span it should cover: never longer than the span by more than a second,
    // shorter by at most a key-frame interval and a bit (the stream opens at the span's start and the
    // file starts at its first key frame, which devsim sends every 2 s and a loaded machine may delay).
    static bool CoversSpan(double video, double span) { return video <= span + 1.0 && video >= span - 2.5; }

    // What a file's row must say of its length: as long as its video within the bounds of
    // CoversSpan (a recording by plan), or never more than the video holds (a recording cut short,
    // whose frames may have come in a burst at its start on a loaded machine).
    enum class Span { Covers, NeverMore };

    void CheckFiles(int expected, Span span = Span::Covers)
    {
        QVector<Row> rows = Rows(m_nvr) + Rows(m_ipc);
        QCOMPARE(rows.size(), expected);
        QCOMPARE(Files().size(), expected);
        for (const Row& row : rows) {
            const Probe p = ProbeFile(row.path);
            QVERIFY2(p.ok, qPrintable(row.path));
            QVERIFY2(p.codecs.contains(QStringLiteral("video:h264")) &&
                         p.codecs.contains(QStringLiteral("audio:aac")),
                     qPrintable(p.codecs.join(' ')));
            QCOMPARE(QString::fromStdString(mp4test::DecodeErrors(row.path.toStdString())), QString());
            qInfo("%s %s %.3f row %u", qPrintable(row.path), qPrintable(p.codecs.join(" ")), p.duration,
                  row.end - row.start);
            QVERIFY2(p.duration >= 1.0, qPrintable(QString::number(p.duration)));
            const double rowSeconds = double(row.end - row.start);
            QVERIFY2(span == Span::Covers ? CoversSpan(p.duration, rowSeconds)
                                          : rowSeconds <= p.duration + 1.0,
                     qPrintable(QStringLiteral("%1: %2 s, row %3 s")
                                    .arg(row.path)
                                    .arg(p.duration)
                                    .arg(row.end - row.start)));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_org = m_root.filePath(QStringLiteral("Organization"));
        QVERIFY2(HelperPortFree(), "port 9800 is taken");
        QVERIFY(LinkTree(kDist + QStringLiteral("/bin"), m_root.filePath(QStringLiteral("bin"))));
        QVERIFY(QDir().mkpath(Org()));
        QVERIFY2(m_sim.start(DevsimFleetText()), qPrintable(m_sim.error()));
        const QByteArray data = DemoDataForSim(kDist + QStringLiteral("/Organization/data.xml"), m_sim);
        QVERIFY(!data.isEmpty());
        XMLDeviceInfo store;
        QCOMPARE(store.LoadText(data), 0);
        DEVICE_INFO d;
        for (int r = store.GetFirstDevice(&d); r == 0; r = store.GetNextDevice(&d)) {
            if (FieldString(d.szDevName) == "Demo NVR")
                m_nvr = d.nDevID;
            if (FieldString(d.szDevName) == "Demo IPC 1") {
                m_ipc = d.nDevID;
                m_ipcFamily = d.devcFac;
                m_ipcName = QByteArray::fromStdString(FieldString(d.szDevName));
            }
            d.Clear();
        }
        QVERIFY(m_nvr > 0 && m_ipc > 0);
        QFile file(Org() + QStringLiteral("/data.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    void cleanup()
    {
        if (m_helper.state() != QProcess::NotRunning) {
            m_helper.kill();
            m_helper.waitForFinished(kWaitMs);
        }
        if (QTest::currentTestFailed()) {
            QFile log(m_root.filePath(QStringLiteral("rivelta.log")));
            if (log.open(QIODevice::ReadOnly))
                qInfo("%s", log.readAll().constData());
        }
        QFile::remove(m_root.filePath(QStringLiteral("rivelta.log")));
        if (!m_mount.isEmpty())
            ::umount2(QFile::encodeName(m_mount).constData(), MNT_DETACH);
        m_mount.clear();
        m_org = m_root.filePath(QStringLiteral("Organization"));
        for (const char* knob :
             {"MP4_TEST_DISK_BYTES", "RIVELTA_RESUME_FREE_MB", "RIVELTA_LOG", "RIVELTA_RETRY_MS"})
            qunsetenv(knob);
    }

    // One period a few seconds ahead: the helper logs in ahead and records exactly that period into one
    // file per channel, indexed in TimeRecord.
    void recordsThePeriod()
    {
        // A period across midnight would give two files a channel.
        QVERIFY(QTest::qWaitFor([] { return QTime::currentTime() < QTime(23, 59, 30); }, 60000));
        // The helper is started on a plan whose period lies an hour ahead and is given the period once
        // it listens: its start-up, however long a busy machine makes it, comes before the period.
        const QDateTime later = QDateTime::currentDateTime().addSecs(3600);
        WritePlan(QStringLiteral("period"), later, later.addSecs(12));
        StartHelper();
        const QDateTime begin = QDateTime::currentDateTime().addSecs(3);
        const QDateTime end = begin.addSecs(12);
        WritePlan(QStringLiteral("period"), begin, end);
        QCOMPARE(Command("restart"), QByteArray("qprocess::start\n"));
        QVERIFY2(QTest::qWaitFor([&] { return Rows(m_nvr).size() == 1 && Rows(m_ipc).size() == 1; },
                                 int(QDateTime::currentDateTime().msecsTo(end)) + kWaitMs),
                 "no indexed file for each channel");
        QVERIFY(QFileInfo::exists(Org() + QStringLiteral("/StoryageInfo.db")));
        CheckFiles(2);
        for (const Row& row : Rows(m_nvr) + Rows(m_ipc)) {
            const double duration = ProbeFile(row.path).duration;
            QVERIFY2(CoversSpan(duration, 12.0), qPrintable(QString::number(duration)));
        }
        QuitHelper();
    }

    // Pause closes the files and starts none, resume starts new ones; a device that drops mid-period
    // leaves a gap and goes on in a new file; restart reads the plan again; the files in progress are
    // finished on quit.
    void pauseResumeAndDrop()
    {
        AwayFromMidnight();
        WritePlan(QStringLiteral("pause"), QDateTime(), QDateTime());
        StartHelper();
        QVERIFY2(QTest::qWaitFor([&] { return Files().size() == 2; }, kWaitMs), "recording did not start");
        QVERIFY2(WaitVideo(Files(), 2000), "no recording in the first files");

        QCOMPARE(Command("pause"), QByteArray("qprocess::pause\n"));
        QCOMPARE(Command("status"), QByteArray("qprocess::pause\n"));
        QVERIFY(QTest::qWaitFor([&] { return Rows(m_nvr).size() == 1 && Rows(m_ipc).size() == 1; }, kWaitMs));
        QTest::qWait(2000); // paused inside the period: no new file
        QCOMPARE(Files().size(), 2);

        const QStringList paused = Files();
        QCOMPARE(Command("resum"), QByteArray("qprocess::start\n"));
        QVERIFY2(QTest::qWaitFor([&] { return Files().size() == 4; }, kWaitMs), "resume started no files");
        QVERIFY2(WaitVideo(FilesBut(paused), 2000), "no recording after resume");

        const QString answer =
            m_sim.control(QStringLiteral("drop %1").arg(m_sim.port(QStringLiteral("Demo IPC 1"))));
        QVERIFY2(answer.startsWith(QStringLiteral("OK")), qPrintable(answer));
        QVERIFY2(QTest::qWaitFor([&] { return Rows(m_ipc).size() == 2; }, kWaitMs),
                 "the drop closed no file");
        const QStringList beforeDrop = Files();
        QVERIFY2(QTest::qWaitFor([&] { return Files().size() == 5; }, kWaitMs), "no new file after the drop");
        QVERIFY2(WaitVideo(FilesBut(beforeDrop), 2000), "no recording after the drop");
        QCOMPARE(Rows(m_nvr).size(), 1); // the other device went on in its file

        // A plan without the camera, read again on restart: only the recorder goes on, in a new file.
        WritePlan(QStringLiteral("pause"), QDateTime(), QDateTime(), {m_nvr});
        const QStringList beforeRestart = Files();
        QCOMPARE(Command("restart"), QByteArray("qprocess::start\n"));
        QVERIFY2(QTest::qWaitFor([&] { return Rows(m_ipc).size() == 3 && Files().size() == 6; }, kWaitMs),
                 "restart did not follow the new plan");
        QVERIFY2(WaitVideo(FilesBut(beforeRestart), 2000), "no recording after restart");
        QCOMPARE(Files().size(), 6);

        QuitHelper();
        CheckFiles(6);
        const QVector<Row> ipc = Rows(m_ipc);
        QCOMPARE(ipc.size(), 3);
        QVERIFY(ipc[1].start >= ipc[0].end); // the pause
        QVERIFY(ipc[2].start >= ipc[1].end); // the drop
        QCOMPARE(Rows(m_nvr).size(), 3);
    }

    // A helper killed by SIGKILL between two frames: its writer still finishes and indexes the files.
    void killedHelperLeavesReadableFiles()
    {
        AwayFromMidnight();
        WritePlan(QStringLiteral("killed"), QDateTime(), QDateTime());
        StartHelper();
        QVERIFY2(QTest::qWaitFor([&] { return Files().size() == 2; }, kWaitMs), "recording did not start");
        QVERIFY2(WaitVideo(Files(), 2000), "no recording before the kill");
        m_helper.kill();
        QVERIFY(m_helper.waitForFinished(kWaitMs));
        QCOMPARE(m_helper.exitStatus(), QProcess::CrashExit);
        QVERIFY2(QTest::qWaitFor([&] { return Rows(m_nvr).size() == 1 && Rows(m_ipc).size() == 1; }, kWaitMs),
                 "the killed helper's files were not finished");
        CheckFiles(2);
        QVERIFY(Listening() == false);
    }

    // Links another user planted in a shared recording folder at the names the camera's files would
    // take (dangling, so a check that follows them takes the names for free): the helper records under
    // the next free numbered name, and the links stay as they are.
    void linksAtTheFileNamesTakeTheNextName()
    {
        AwayFromMidnight();
        WritePlan(QStringLiteral("links"), QDateTime(), QDateTime(), {m_ipc});
        QVERIFY(QDir().mkpath(m_folder));
        const QDateTime now = QDateTime::currentDateTime();
        QStringList links;
        for (int second = -2; second < 180; ++second) {
            const QString name = RecordFileName(m_ipcFamily, m_ipcName.constData(), size_t(m_ipcName.size()),
                                                0, now.addSecs(second), QStringLiteral(".mp4"));
            links << m_folder + QLatin1Char('/') + name;
            QVERIFY(QFile::link(m_root.filePath(QStringLiteral("nowhere/") + name), links.last()));
        }
        StartHelper();
        const auto numbered = [&] {
            return QDir(m_folder).entryList({QStringLiteral("*_1.mp4")}, QDir::Files, QDir::Name);
        };
        QVERIFY2(QTest::qWaitFor([&] { return numbered().size() == 1; }, kWaitMs),
                 "recording did not start beside the links");
        QVERIFY2(WaitVideo(numbered(), 2000), "the recording holds no fragments");
        QuitHelper();
        const QVector<Row> rows = Rows(m_ipc);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(QFileInfo(rows[0].path).fileName(), numbered().value(0));
        QVERIFY(links.contains(rows[0].path.left(rows[0].path.size() - 6) + QStringLiteral(".mp4")));
        QVERIFY2(ProbeFile(rows[0].path).ok, qPrintable(rows[0].path));
        for (const QString& link : links)
            QVERIFY2(QFileInfo(link).isSymLink() && !QFileInfo::exists(link), qPrintable(link));
    }

    // A helper killed together with its writer (SIGKILL to both, mid-recording) leaves files that
    // are not yet indexed; the next start cuts each after its last complete fragment and indexes it
    // with what it holds, readable by ffprobe and ffmpeg.
    void killedWithItsWriterThenStarted()
    {
        AwayFromMidnight();
        WritePlan(QStringLiteral("killedboth"), QDateTime(), QDateTime());
        StartHelper();
        QVERIFY2(QTest::qWaitFor([&] { return Files().size() == 2; }, kWaitMs), "recording did not start");
        QVERIFY2(WaitVideo(Files(), 3000), "no fragments before the kill"); // a few fragments
        const QList<qint64> writers =
            ProcProcessProbe().FindProcesses(m_root.filePath(QStringLiteral("bin/RiveltaWriter")));
        QCOMPARE(writers.size(), 1);
        ::kill(pid_t(writers.first()), SIGKILL);
        m_helper.kill();
        QVERIFY(m_helper.waitForFinished(kWaitMs));
        QVERIFY(QTest::qWaitFor([&] { return !ProcProcessProbe().IsAlive(writers.first()); }, kWaitMs));
        const QStringList killed = Files();
        QCOMPARE(killed.size(), 2);
        QVERIFY(Rows(m_nvr).isEmpty() && Rows(m_ipc).isEmpty());

        // The plan goes on: the start records new files, and its writer indexes the killed ones.
        StartHelper();
        QVERIFY2(QTest::qWaitFor([&] { return Rows(m_nvr).size() == 1 && Rows(m_ipc).size() == 1; }, kWaitMs),
                 "the killed files were not indexed at the next start");
        for (const Row& row : Rows(m_nvr) + Rows(m_ipc)) {
            QVERIFY(killed.contains(QFileInfo(row.path).fileName()));
            QVERIFY2(row.end - row.start >= 2, qPrintable(row.path)); // what was recorded before the kill
            // The row of a recovered file is its video's length.
            const double video = ProbeFile(row.path).duration;
            QVERIFY2(
                std::abs(video - double(row.end - row.start)) <= 1.0,
                qPrintable(
                    QStringLiteral("%1: %2 s, row %3 s").arg(row.path).arg(video).arg(row.end - row.start)));
        }
        QVERIFY2(QTest::qWaitFor([&] { return Files().size() == 4; }, kWaitMs),
                 "the start recorded no new files");
        QVERIFY2(WaitVideo(FilesBut(killed), 2000), "the new files hold no fragments");
        QuitHelper();
        CheckFiles(Files().size(), Span::NeverMore);
    }

    // The backup folder's disk fills up while recording (and, where a tmpfs can be mounted, the data
    // folder with the index is on it too): every file ends readable after its last complete fragment,
    // its row says how far it goes, the controller shows recording stopped for lack of space, and once
    // there is room again the index rows are written and recording goes on in new files.
    void fullDiskStopsRecordingAndSaysSo()
    {
        const QString disk = m_root.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        const bool tmpfs = ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=8m") == 0;
        QString installation = m_root.path();
        if (tmpfs) {
            m_mount = disk;
            // An installation whose data folder lies on the small disk.
            installation = m_root.filePath(QStringLiteral("fullroot"));
            QVERIFY(LinkTree(kDist + QStringLiteral("/bin"), installation + QStringLiteral("/bin")));
            QVERIFY(QDir().mkpath(disk + QStringLiteral("/Organization")));
            QVERIFY(QFile::copy(Org() + QStringLiteral("/data.xml"),
                                disk + QStringLiteral("/Organization/data.xml")));
            QFile::remove(installation + QStringLiteral("/Organization"));
            QVERIFY(QFile::link(disk + QStringLiteral("/Organization"),
                                installation + QStringLiteral("/Organization")));
            m_org = installation + QStringLiteral("/Organization");
            qputenv("RIVELTA_RESUME_FREE_MB", "3");
        } else {
            qInfo("no tmpfs can be mounted here (%s): the MP4 library's fault knob fills the disk",
                  std::strerror(errno));
            qputenv("MP4_TEST_DISK_BYTES", "160000");
            qputenv("RIVELTA_RESUME_FREE_MB", "100000000"); // the real disk never counts as room
        }
        AwayFromMidnight();
        WritePlan(QStringLiteral("disk/records"), QDateTime(), QDateTime());
        {
            CRecordIndexDb db; // made before the disk is full, as an installation has it
            QVERIFY(db.Open(Org()));
            db.Close();
        }
        QString filler = disk + QStringLiteral("/filler");
        if (tmpfs) {
            // All but about 160 KiB taken: a few seconds of the two channels.
            QFile f(filler);
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QByteArray block(16 * 1024, 'f');
            QStorageInfo info(disk);
            while (info.refresh(), info.bytesAvailable() > 160 * 1024)
                QVERIFY(f.write(block) == block.size() && f.flush());
        }

        qputenv("RIVELTA_LOG", m_root.filePath(QStringLiteral("rivelta.log")).toLocal8Bit());
        qputenv("RIVELTA_RETRY_MS", "500");
        CAppContext::GetInstance()->strUserName = QStringLiteral("admin");
        CClient client;
        CClient::Settings settings;
        settings.programPath = installation + QStringLiteral("/bin/Rivelta.exe");
        settings.statusPollMs = 250;
        settings.quitTimeoutMs = 20000;
        settings.watchIntervalMs = 100;
        client.SetSettings(settings);
        const auto state = [] { return CAppContext::GetInstance()->GetRunState().nBackupState; };
        QVERIFY(client.StartProcess(true));
        QCOMPARE(state(), kBackupStateRecording);
        QVERIFY2(QTest::qWaitFor([&] { return state() == kBackupStateNoSpace; }, 60000),
                 "the controller never showed the full disk");
        const QStringList cut = Files();
        QVERIFY(cut.size() >= 2);

        if (tmpfs) {
            // Room again: the rows the full index could not take are written, recording goes on.
            QVERIFY(QFile::remove(filler));
            QVERIFY2(QTest::qWaitFor([&] { return state() == kBackupStateRecording; }, kWaitMs),
                     "recording did not go on once there was room");
            QVERIFY2(QTest::qWaitFor([&] { return Files().size() > cut.size(); }, kWaitMs), "no new file");
            QVERIFY2(QTest::qWaitFor([&] { return Rows(m_nvr).size() + Rows(m_ipc).size() >= cut.size(); },
                                     kWaitMs),
                     "the files cut by the full disk were not indexed once there was room");
            QVERIFY2(QTest::qWaitFor([&] { return Files().size() >= cut.size() + 2; }, kWaitMs),
                     "no new file for each channel");
            QVERIFY2(WaitVideo(FilesBut(cut), 2000), "the new files hold no fragments");
        }
        // Any process on the machine reaches the helper's fixed port: a helper gone by now was quit
        // by another client (its log, printed below, names the process) or crashed.
        QVERIFY2(client.HasProcess(), "the helper ended before the test quit it");
        QVERIFY(client.QuitProcess());
        QVERIFY(QTest::qWaitFor([&] { return !client.HasProcess(); }, kWaitMs));
        QVERIFY(QTest::qWaitFor([&] { return Rows(m_nvr).size() + Rows(m_ipc).size() == Files().size(); },
                                kWaitMs));
        // The cut files are among the indexed ones, each as long as its row says.
        for (const QString& name : cut)
            QVERIFY2(QFileInfo::exists(m_folder + QLatin1Char('/') + name), qPrintable(name));
        CheckFiles(Files().size(), Span::NeverMore);
    }

    void cleanupTestCase() { m_sim.stop(); }
};

QTEST_GUILESS_MAIN(TstRecorder)
#include "tst_recorder.moc"
