// What a port writes: snapshots (JPEG, BMP) and local recordings (raw, AVI, MP4), read back with
// libavformat in this process (and by ffprobe and ffmpeg, for one row of each kind) and by the library
// itself.

#include "DisplayProbe.h"
#include "FileWrite.h"
#include "HiddenNameSwap.h"
#include "OwnFiles.h"
#include "PlayApi.h"
#include "ReadBack.h"
#include "RecordFile.h"
#include "SmallVolume.h"
#include "StreamRecorder.h"
#include "StreamSource.h"
#include "TestMedia.h"
#include "TestPaths.h"
#include "WavFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace testmedia;

namespace {

constexpr int kPort = 9;
constexpr int kGop = 5;

bool openLive(int port, DisplayProbe& probe)
{
    return PlayApi_OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, &DisplayProbe::callback,
                                PLAYAPI_PICTURE_I420, &probe) &&
           PlayApi_StartPlay(port, nullptr);
}

bool feedFrames(int port, const EncodedVideo& v, int from, int to, uint64_t t0 = 1'700'000'000'000ULL)
{
    for (int i = from; i < to; ++i) {
        std::vector<uint8_t> one;
        appendVideo(one, v, size_t(i), t0 + uint64_t(i) * 40);
        if (!PlayApi_InputData(port, one.data(), int(one.size()), 0))
            return false;
    }
    return true;
}

// The permission bits of the file at path (-1 when it cannot be read).
int FileMode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QStringList leftovers(const QString& dir)
{
    return QDir(dir).entryList(
        {QStringLiteral("*") + QLatin1String(ownfiles::kPartialMark) + QStringLiteral("*")},
        QDir::Files | QDir::Hidden);
}

// A disk of limitBytes holding the files of one folder: a write or a reservation that would take the
// folder's files beyond the limit is refused with ENOSPC (a write is cut at the limit first, as a
// file system does). Without reservations the disk answers EOPNOTSUPP to them.
class FolderDisk : public playapi::RecordDisk {
public:
    FolderDisk(QString folder, qint64 limitBytes, bool reservations)
        : m_folder(std::move(folder)), m_limit(limitBytes), m_reservations(reservations)
    {
    }
    ssize_t write(int fd, const void* data, size_t size) override
    {
        const qint64 room = m_limit - used() + (fileSize(fd) - ::lseek(fd, 0, SEEK_CUR));
        if (room <= 0) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, std::min<size_t>(size, size_t(room)));
    }
    int allocate(int fd, off_t offset, off_t length) override
    {
        if (!m_reservations)
            return EOPNOTSUPP;
        if (used() + std::max<qint64>(0, offset + length - fileSize(fd)) > m_limit)
            return ENOSPC;
        return ::posix_fallocate(fd, offset, length);
    }

private:
    static qint64 fileSize(int fd)
    {
        struct stat st;
        return ::fstat(fd, &st) == 0 ? st.st_size : 0;
    }
    qint64 used() const
    {
        qint64 sum = 0;
        for (const QFileInfo& f : QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden))
            sum += f.size();
        return sum;
    }
    QString m_folder;
    qint64 m_limit;
    bool m_reservations;
};

} // namespace

class TestPlayApiOutput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void snapshotsAsTheTypeSays_data();
    void snapshotsAsTheTypeSays();
    void snapshotNeedsAPicture();
    void snapshotOnAFullDisk();
    void existingFilesAreNeverReplaced();
    void recordingsAsTheTypeSays_data();
    void recordingsAsTheTypeSays();
    void recordingEndsWhenTheCodecChanges();
    void recordingWithoutAKeyFrameLeavesNoFile();
    void recordingRefusesParameterSetsTheContainerCannotTake_data();
    void recordingRefusesParameterSetsTheContainerCannotTake();
    void recordingOnAFullDiskKeepsItsWholeFrames_data();
    void recordingOnAFullDiskKeepsItsWholeFrames();
    void recordStateTellsOfAFullDisk();
    void recordingOnAFilledSmallFilesystemEndsReadable_data();
    void recordingOnAFilledSmallFilesystemEndsReadable();
    void recordingPassesOverWhatTakesItsHiddenNames_data();
    void recordingPassesOverWhatTakesItsHiddenNames();
    void recordingIsRefusedWhereNoFileCanBeMade();
    void writersNameOnlyTheFileTheyWrote_data();
    void writersNameOnlyTheFileTheyWrote();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Picture i of the H.264 clip played again and again, 25 a second from a fixed wall-clock time.
    playapi::EncodedFrame clipFrame(int i) const { return recorderFrame(m_h264, i, 1'700'000'000'000LL, 40); }
    QTemporaryDir m_dir;
    EncodedVideo m_h264;
    EncodedVideo m_h265;
};

void TestPlayApiOutput::initTestCase()
{
    QVERIFY(m_dir.isValid());
    std::string error;
    QVERIFY2(encodePattern(AV_CODEC_ID_H264, 352, 288, 20, kGop, m_h264, &error), error.c_str());
    QVERIFY2(encodePattern(AV_CODEC_ID_HEVC, 352, 288, 20, kGop, m_h265, &error), error.c_str());
}

void TestPlayApiOutput::snapshotsAsTheTypeSays_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("sameColours"); // a bitmap is RGB: the pattern's strong chroma is clipped
    QTest::addColumn<bool>("tools");       // ffprobe and ffmpeg read it too, and agree with us
    QTest::newRow("0 is JPEG") << 0 << "shot.jpg"
                               << "mjpeg" << true << true;
    QTest::newRow("1 is BMP") << 1 << "shot.bmp"
                              << "bmp" << false << false;
    QTest::newRow("other types are BMP") << 7 << "shot7.bmp"
                                         << "bmp" << false << false;
}

void TestPlayApiOutput::snapshotsAsTheTypeSays()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, codec);
    QFETCH(bool, sameColours);
    QFETCH(bool, tools);
    DisplayProbe probe;
    PortGuard guard{kPort};
    QVERIFY(openLive(kPort, probe));
    QVERIFY(feedFrames(kPort, m_h264, 0, 3));
    QVERIFY(probe.waitForCount(3));
    const std::string file = path(name).toStdString();
    QVERIFY(PlayApi_CatchPic(kPort, file.c_str(), type));
    QCOMPARE(QString::fromStdString(readVideo(file)), codec + ",352,288,1");
    QVERIFY(leftovers(m_dir.path()).isEmpty());

    // The picture in the file is the one shown: decode it back to I420 and read the pattern.
    std::vector<uint8_t> yuv;
    int width = 0, height = 0;
    QVERIFY(readFirstPicture(file, yuv, &width, &height));
    QCOMPARE(QList<int>({width, height}), QList<int>({352, 288}));
    const PatternReading r = readPattern(yuv.data(), 352, 288);
    if (sameColours)
        QVERIFY2(r.bars && r.chroma, r.why.c_str());
    QCOMPARE(r.index, 2);

    if (tools) {
        QCOMPARE(QString::fromStdString(probeVideo(file)), codec + ",352,288,1");
        const std::string raw = path(name + ".yuv").toStdString();
        QVERIFY(!runCommand("ffmpeg -v error -y -i '" + file + "' -pix_fmt yuv420p -f rawvideo '" + raw +
                            "' && echo ok")
                     .empty());
        std::vector<uint8_t> theirs;
        QVERIFY(readFile(raw, theirs));
        QCOMPARE(theirs.size(), yuv.size());
        const PatternReading t = readPattern(theirs.data(), 352, 288);
        QCOMPARE(QList<bool>({t.bars, t.chroma}), QList<bool>({r.bars, r.chroma}));
        QCOMPARE(t.index, r.index);
    }
}

void TestPlayApiOutput::snapshotNeedsAPicture()
{
    QVERIFY(!PlayApi_CatchPic(kPort, path("closed.jpg").toUtf8().constData(), 0));
    DisplayProbe probe;
    PortGuard guard{kPort};
    QVERIFY(openLive(kPort, probe));
    errno = EINTR;
    QVERIFY(!PlayApi_CatchPic(kPort, path("none.jpg").toUtf8().constData(), 0));
    QCOMPARE(errno, 0); // no picture yet is no system error
    QVERIFY(feedFrames(kPort, m_h264, 0, 1));
    QVERIFY(probe.waitForCount(1));
    // A file that cannot be written leaves the system's reason in errno.
    QVERIFY(!PlayApi_CatchPic(kPort, path("no/such/folder.jpg").toUtf8().constData(), 0));
    QCOMPARE(errno, ENOENT);
    QVERIFY(!PlayApi_CatchPic(kPort, nullptr, 0));
    QVERIFY(!QFileInfo::exists(path("none.jpg")));
    QVERIFY(leftovers(m_dir.path()).isEmpty());
}

// A snapshot on a full disk writes no file, leaves nothing behind and says why (ENOSPC in errno).
void TestPlayApiOutput::snapshotOnAFullDisk()
{
    QString why;
    // Room for a whole BMP once the filler is gone.
    const std::unique_ptr<SmallVolume> disk = SmallVolume::MakeTmpfs(8192, &why);
    if (!disk)
        QSKIP(qPrintable("no tmpfs here: " + why));
    DisplayProbe probe;
    PortGuard guard{kPort};
    QVERIFY(openLive(kPort, probe));
    QVERIFY(feedFrames(kPort, m_h264, 0, 1));
    QVERIFY(probe.waitForCount(1));
    QVERIFY(disk->Fill());
    const QString file = disk->Path() + QStringLiteral("/shot.bmp");
    QVERIFY(!PlayApi_CatchPic(kPort, file.toUtf8().constData(), 1));
    QCOMPARE(errno, ENOSPC);
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(leftovers(disk->Path()), QStringList());
    disk->Free();
    QVERIFY(PlayApi_CatchPic(kPort, file.toUtf8().constData(), 1));
}

// A file at the name (the operator's, or a link another user planted) is never written over nor
// through: a snapshot there fails with EEXIST, a recording whose name is taken by its end is kept
// beside it under the first free numbered name. What the library makes is its owner's alone.
void TestPlayApiOutput::existingFilesAreNeverReplaced()
{
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("data.xml"));
    const auto write = [](const QString& at, const QByteArray& bytes) {
        QFile f(at);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const auto read = [](const QString& at) {
        QFile f(at);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QVERIFY(write(target, "<data/>"));
    QVERIFY(write(path("mine.jpg"), "the operator's picture"));
    QVERIFY(QFile::link(target, path("planted.jpg")));
    DisplayProbe shown;
    PortGuard guard{kPort};
    QVERIFY(openLive(kPort, shown));
    QVERIFY(feedFrames(kPort, m_h264, 0, 2));
    QVERIFY(shown.waitForCount(2));
    for (const char* name : {"mine.jpg", "planted.jpg"}) {
        errno = 0;
        QVERIFY(!PlayApi_CatchPic(kPort, path(name).toUtf8().constData(), 0));
        QCOMPARE(errno, EEXIST);
    }
    QCOMPARE(read(path("mine.jpg")), QByteArray("the operator's picture"));
    QCOMPARE(read(target), QByteArray("<data/>"));
    QVERIFY(PlayApi_CatchPic(kPort, path("new.jpg").toUtf8().constData(), 0));
    QCOMPARE(FileMode(path("new.jpg")), 0600);

    const QByteArray file = path("rec.mp4").toUtf8();
    QVERIFY(PlayApi_StartDataRecord(kPort, file.constData(), 2));
    QVERIFY(feedFrames(kPort, m_h264, 2, 18));
    QVERIFY(shown.waitForCount(18));
    QVERIFY(write(path("rec.mp4"), "the operator's recording"));
    QVERIFY(PlayApi_StopDataRecord(kPort));
    QCOMPARE(read(path("rec.mp4")), QByteArray("the operator's recording"));
    QCOMPARE(QString::fromStdString(readVideo(path("rec_1.mp4").toStdString())),
             QStringLiteral("h264,352,288,13"));
    QCOMPARE(FileMode(path("rec_1.mp4")), 0600);
    QVERIFY(leftovers(m_dir.path()).isEmpty());
}

void TestPlayApiOutput::recordingsAsTheTypeSays_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<bool>("tools"); // ffprobe reads it too, and agrees with us
    QTest::newRow("H.264 raw") << int(AV_CODEC_ID_H264) << 0 << "rec.h264"
                               << "h264,352,288,13" << false;
    QTest::newRow("H.264 AVI") << int(AV_CODEC_ID_H264) << 1 << "rec264.avi"
                               << "h264,352,288,13" << true;
    QTest::newRow("H.264 MP4") << int(AV_CODEC_ID_H264) << 2 << "rec264.mp4"
                               << "h264,352,288,13" << false;
    QTest::newRow("H.265 raw") << int(AV_CODEC_ID_HEVC) << 0 << "rec.h265"
                               << "hevc,352,288,13" << true;
    QTest::newRow("H.265 AVI") << int(AV_CODEC_ID_HEVC) << 1 << "rec265.avi"
                               << "hevc,352,288,13" << false;
    QTest::newRow("H.265 MP4") << int(AV_CODEC_ID_HEVC) << 2 << "rec265.mp4"
                               << "hevc,352,288,13" << true;
}

void TestPlayApiOutput::recordingsAsTheTypeSays()
{
    QFETCH(int, codec);
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, probe);
    QFETCH(bool, tools);
    const EncodedVideo& video = codec == AV_CODEC_ID_H264 ? m_h264 : m_h265;
    const QByteArray file = path(name).toUtf8();
    {
        DisplayProbe shown;
        PortGuard guard{kPort};
        QVERIFY(openLive(kPort, shown));
        QVERIFY(feedFrames(kPort, video, 0, 2));
        QVERIFY(shown.waitForCount(2));
        QVERIFY(!PlayApi_StartDataRecord(kPort, file.constData(), 3));
        QVERIFY(PlayApi_StartDataRecord(kPort, file.constData(), type));
        QVERIFY(!PlayApi_StartDataRecord(kPort, file.constData(), type)); // already recording
        // The file made at the start is the one kept: its disk and inode, told at the start, hold.
        uint64_t device = 0, inode = 0;
        QVERIFY(PlayApi_GetRecordFileId(kPort, &device, &inode));
        QVERIFY(feedFrames(kPort, video, 2, 18));
        QVERIFY(shown.waitForCount(18));
        QVERIFY(!QFileInfo::exists(path(name))); // appears when complete
        QVERIFY(PlayApi_StopDataRecord(kPort));
        QVERIFY(!PlayApi_GetRecordFileId(kPort, &device, &inode));
        QVERIFY(!PlayApi_StopDataRecord(kPort));
        struct stat st;
        QCOMPARE(::stat(file.constData(), &st), 0);
        QCOMPARE(uint64_t(st.st_dev), device);
        QCOMPARE(uint64_t(st.st_ino), inode);
    }
    // From the key frame after the start (5) to the last frame given (17).
    QCOMPARE(QString::fromStdString(readVideo(file.toStdString())), probe);
    if (tools)
        QCOMPARE(QString::fromStdString(probeVideo(file.toStdString())), probe);
    QVERIFY(leftovers(m_dir.path()).isEmpty());

    // The library plays its own recording back from that key frame.
    DisplayProbe played;
    EndProbe end;
    PortGuard guard{kPort};
    QVERIFY(PlayApi_OpenFileEx(kPort, file.constData(), nullptr, &DisplayProbe::callback, &played));
    QVERIFY(PlayApi_SetFileEndCallBack(kPort, &EndProbe::callback, &end));
    for (int i = 0; i < 3; ++i)
        QVERIFY(PlayApi_PlayFast(kPort));
    QVERIFY(PlayApi_StartPlay(kPort, nullptr));
    QVERIFY(end.waitFor(1));
    const auto pics = played.pictures();
    QCOMPARE(int(pics.size()), 13);
    QCOMPARE(pics.front().reading.index, 5);
    QCOMPARE(pics.back().reading.index, 17);
    // An MP4 keeps the stream's time.
    QCOMPARE(pics.front().timeSec != 0, type == 2);
    if (type == 2)
        QCOMPARE(pics.front().timeSec, int((1'700'000'000'000LL + 5 * 40) / 1000));
}

void TestPlayApiOutput::recordingEndsWhenTheCodecChanges()
{
    const QByteArray file = path("switch.mp4").toUtf8();
    DisplayProbe shown;
    PortGuard guard{kPort};
    QVERIFY(openLive(kPort, shown));
    QCOMPARE(PlayApi_GetRecordState(kPort), int(PLAYAPI_RECORD_STATE_NONE));
    QVERIFY(PlayApi_StartDataRecord(kPort, file.constData(), 2));
    QCOMPARE(PlayApi_GetRecordState(kPort), int(PLAYAPI_RECORD_STATE_RUNNING));
    QVERIFY(feedFrames(kPort, m_h264, 0, 10));
    QVERIFY(feedFrames(kPort, m_h265, 0, 10, 1'700'000'000'400ULL));
    QVERIFY(shown.waitForCount(20));
    // The H.264 part was closed when H.265 came; the file is complete already, and the port says so.
    QTRY_VERIFY(QFileInfo::exists(path("switch.mp4")));
    QCOMPARE(PlayApi_GetRecordState(kPort), int(PLAYAPI_RECORD_STATE_ENDED));
    QCOMPARE(QString::fromStdString(readVideo(file.toStdString())), QString("h264,352,288,10"));
    QVERIFY(PlayApi_StopDataRecord(kPort));
    QCOMPARE(PlayApi_GetRecordState(kPort), int(PLAYAPI_RECORD_STATE_NONE));
    QCOMPARE(PlayApi_GetRecordState(-1), -1);
    QCOMPARE(PlayApi_GetRecordState(PLAYAPI_MAX_PORT + 1), -1);
    // A new recording can start on the new codec.
    QVERIFY(PlayApi_StartDataRecord(kPort, path("after.h265").toUtf8().constData(), 0));
    QVERIFY(feedFrames(kPort, m_h265, 10, 20, 1'700'000'000'400ULL));
    QVERIFY(shown.waitForCount(30));
    QVERIFY(PlayApi_StopDataRecord(kPort));
    QCOMPARE(QString::fromStdString(readVideo(path("after.h265").toStdString())), QString("hevc,352,288,10"));
}

void TestPlayApiOutput::recordingWithoutAKeyFrameLeavesNoFile()
{
    DisplayProbe shown;
    PortGuard guard{kPort};
    QVERIFY(!PlayApi_StartDataRecord(kPort, path("closed.mp4").toUtf8().constData(), 2));
    QVERIFY(openLive(kPort, shown));
    QVERIFY(feedFrames(kPort, m_h264, 0, 1));
    QVERIFY(shown.waitForCount(1)); // the key frame has passed
    QVERIFY(PlayApi_StartDataRecord(kPort, path("empty.mp4").toUtf8().constData(), 2));
    QVERIFY(feedFrames(kPort, m_h264, 1, 4));
    QVERIFY(shown.waitForCount(4));
    // Nothing recorded is told apart from a file that could not be written.
    errno = 0;
    char kept[PATH_MAX] = "x";
    QVERIFY(!PlayApi_StopDataRecordEx(kPort, kept, int(sizeof kept)));
    QCOMPARE(errno, ENODATA);
    QCOMPARE(kept[0], '\0');
    QVERIFY(!QFileInfo::exists(path("empty.mp4")));
    QVERIFY(leftovers(m_dir.path()).isEmpty());
}

void TestPlayApiOutput::recordingRefusesParameterSetsTheContainerCannotTake_data()
{
    QTest::addColumn<QString>("seed"); // a frame stream of the recording fuzz target's seeds
    QTest::addColumn<int>("type");
    // The key frame's sets carry hostile reference picture counts: a set the decoder checks (and
    // refuses), and one of layer 1, which the decoder passes over and FFmpeg's MP4 muxer parses.
    for (const char* seed :
         {"h265_sps_that_stalls_the_mp4_muxer", "h265_sps_of_layer_1_that_stalls_the_mp4_muxer"}) {
        QTest::addRow("%s, AVI", seed) << QString::fromLatin1(seed) << 1;
        QTest::addRow("%s, MP4", seed) << QString::fromLatin1(seed) << 2;
    }
}

// The recording is refused before any container is written, at once, and leaves nothing behind.
void TestPlayApiOutput::recordingRefusesParameterSetsTheContainerCannotTake()
{
    QFETCH(QString, seed);
    QFETCH(int, type);
    QFile in(TestPaths::TestSourceDir() + QStringLiteral("/corpus_record/") + seed);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray stream = in.readAll().mid(1); // the seed's first byte chooses the target's file type
    const std::string file = path(QStringLiteral("hostile.") + (type == 1 ? "avi" : "mp4")).toStdString();
    // The recorder runs on a thread of its own, so a muxer that never returns fails the test in bound.
    auto outcome = std::make_shared<std::promise<std::pair<bool, playapi::StreamRecorder::State>>>();
    std::future<std::pair<bool, playapi::StreamRecorder::State>> done = outcome->get_future();
    std::thread([stream, file, type, outcome] {
        mediaframe::FrameParser parser;
        parser.feed(reinterpret_cast<const uint8_t*>(stream.constData()), size_t(stream.size()));
        playapi::StreamRecorder recorder(0, file, playapi::StreamRecorder::Type(type));
        mediaframe::FrameHeader h;
        const uint8_t* payload = nullptr;
        while (parser.next(&h, &payload) == mediaframe::FrameParser::Result::Frame && !recorder.ended())
            recorder.write(playapi::toEncodedFrame(h, payload));
        const bool kept = recorder.finish();
        outcome->set_value({kept, recorder.state()});
    }).detach();
    QVERIFY2(done.wait_for(std::chrono::seconds(60)) == std::future_status::ready,
             "the recorder did not return within 60 s");
    const auto [kept, state] = done.get();
    QVERIFY(!kept);
    QCOMPARE(int(state), int(playapi::StreamRecorder::State::Failed));
    QVERIFY(leftovers(m_dir.path()).isEmpty());
}

void TestPlayApiOutput::recordingOnAFullDiskKeepsItsWholeFrames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("reservations");
    QTest::addColumn<qint64>("limit");
    QTest::newRow("raw") << 0 << true << qint64(900'000);
    QTest::newRow("AVI") << 1 << true << qint64(900'000);
    QTest::newRow("MP4") << 2 << true << qint64(900'000);
    // A file system without reservations: a raw recording is cut after its last whole frame.
    QTest::newRow("raw, no reservations") << 0 << false << qint64(300'000);
}

void TestPlayApiOutput::recordingOnAFullDiskKeepsItsWholeFrames()
{
    QFETCH(int, type);
    QFETCH(bool, reservations);
    QFETCH(qint64, limit);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    FolderDisk disk(folder.path(), limit, reservations);
    const QString name = QStringList{"full.h264", "full.avi", "full.mp4"}.at(type);
    const std::string file = folder.filePath(name).toStdString();
    playapi::StreamRecorder recorder(0, file, playapi::StreamRecorder::Type(type), &disk);
    size_t given = 0;
    // The clip again and again, each time from its first key frame, until the disk is full.
    for (int i = 0; !recorder.ended() && i < 100'000; ++i) {
        recorder.write(clipFrame(i));
        given = size_t(i) + 1;
    }
    QVERIFY2(recorder.ended(), "the disk never filled");
    QCOMPARE(recorder.state(), playapi::StreamRecorder::State::DiskFull);
    QVERIFY(recorder.finish());
    QVERIFY(recorder.frames() > 20 && recorder.frames() <= given);
    // Readable, every frame it says it holds.
    QCOMPARE(QString::fromStdString(readVideo(file)), QString("h264,352,288,%1").arg(recorder.frames()));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

// A full disk that nobody saw coming (here a file-size limit, as a quota gives): the port says so
// until the recording is stopped, and a failed recording says it failed.
void TestPlayApiOutput::recordStateTellsOfAFullDisk()
{
    DisplayProbe shown;
    PortGuard guard{kPort};
    QVERIFY(openLive(kPort, shown));
    QVERIFY(PlayApi_StartDataRecord(kPort, path("quota.mp4").toUtf8().constData(), 2));
    {
        // No file may grow past 64 KiB while the key frame arrives: the recording's room is refused.
        struct rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit limited = saved;
        limited.rlim_cur = 64 * 1024;
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool fed = feedFrames(kPort, m_h264, 0, 3) && shown.waitForCount(3);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
        QVERIFY(fed);
    }
    QCOMPARE(PlayApi_GetRecordState(kPort), int(PLAYAPI_RECORD_STATE_DISK_FULL));
    QVERIFY(!PlayApi_StopDataRecord(kPort));
    QCOMPARE(PlayApi_GetRecordState(kPort), int(PLAYAPI_RECORD_STATE_NONE));
    QVERIFY(leftovers(m_dir.path()).isEmpty());

    // A key frame whose parameter sets no container may take: nothing readable can be written, and
    // the port says the recording failed.
    QFile in(TestPaths::TestSourceDir() +
             QStringLiteral("/corpus_record/h265_sps_that_stalls_the_mp4_muxer"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray hostile = in.readAll().mid(1); // the seed's first byte chooses the target's file type
    QVERIFY(PlayApi_StartDataRecord(kPort, path("failed.mp4").toUtf8().constData(), 2));
    QVERIFY(PlayApi_InputData(kPort, reinterpret_cast<const uint8_t*>(hostile.constData()),
                              int(hostile.size()), 0));
    QTRY_COMPARE_WITH_TIMEOUT(PlayApi_GetRecordState(kPort), int(PLAYAPI_RECORD_STATE_FAILED), 20000);
    QVERIFY(!PlayApi_StopDataRecord(kPort));
    QVERIFY(leftovers(m_dir.path()).isEmpty());
}

void TestPlayApiOutput::recordingOnAFilledSmallFilesystemEndsReadable_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("raw") << 0;
    QTest::newRow("AVI") << 1;
    QTest::newRow("MP4") << 2;
}

// The same on a real small file system (a tmpfs of 2 MiB; skipped where the machine refuses the mount):
// the recording ends after its last whole frame, readable, and says the disk is full.
void TestPlayApiOutput::recordingOnAFilledSmallFilesystemEndsReadable()
{
    QFETCH(int, type);
    QString why;
    const std::unique_ptr<SmallVolume> disk = SmallVolume::MakeTmpfs(2048, &why);
    if (!disk)
        QSKIP(qPrintable("no tmpfs here: " + why));
    const QDir mount(disk->Path());
    const QString name = QStringList{"full.h264", "full.avi", "full.mp4"}.at(type);
    const std::string file = mount.filePath(name).toStdString();
    playapi::StreamRecorder recorder(0, file, playapi::StreamRecorder::Type(type));
    for (int i = 0; !recorder.ended() && i < 100'000; ++i) {
        recorder.write(clipFrame(i));
    }
    QVERIFY2(recorder.ended(), "the disk never filled");
    QCOMPARE(recorder.state(), playapi::StreamRecorder::State::DiskFull);
    QVERIFY(recorder.finish());
    QVERIFY(recorder.frames() > 20);
    QCOMPARE(QString::fromStdString(readVideo(file)), QString("h264,352,288,%1").arg(recorder.frames()));
    QCOMPARE(mount.entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestPlayApiOutput::recordingPassesOverWhatTakesItsHiddenNames_data()
{
    QTest::addColumn<bool>("partials"); // something stands at the next hidden names of the recording
    QTest::addColumn<bool>("reserves"); // ... of its reserve
    QTest::addColumn<bool>("links");    // links to the operator's file (else files of the operator)
    QTest::newRow("links at the hidden names") << true << false << true;
    QTest::newRow("links at the reserves' names") << false << true << true;
    QTest::newRow("files at both") << true << true << false;
}

// Links or files another user put at the hidden names the recording would take next (a process id
// and serial numbers are easy to guess in a shared folder): the recording takes the next free hidden
// name and is made; nothing planted is written through, replaced or removed.
void TestPlayApiOutput::recordingPassesOverWhatTakesItsHiddenNames()
{
    QFETCH(bool, partials);
    QFETCH(bool, reserves);
    QFETCH(bool, links);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString mine = folder.filePath(QStringLiteral("mine.txt"));
    const QByteArray mineBytes("the operator's notes");
    {
        QFile f(mine);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(mineBytes) == mineBytes.size());
    }
    const QString file = folder.filePath(QStringLiteral("rec.mp4"));
    // The serial number the recording's hidden name takes next: one past this one.
    const std::string probe = ownfiles::NewPartialPath(file.toStdString());
    const int next = std::stoi(probe.substr(probe.rfind('-') + 1)) + 1;
    QStringList planted;
    for (int serial = next; serial < next + 40; ++serial) {
        const std::string partial = ownfiles::NewPartialPath(file.toStdString());
        const QString name = QString::fromStdString(partial);
        const QString hidden = name.left(name.lastIndexOf(QLatin1Char('-')) + 1) + QString::number(serial);
        if (partials)
            planted << hidden;
        if (reserves)
            planted << QString::fromStdString(ownfiles::ReservePathFor(hidden.toStdString()));
    }
    for (const QString& at : planted) {
        if (links) {
            QVERIFY(QFile::link(mine, at));
        } else {
            QFile f(at);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("the operator's") == 14);
        }
    }

    DisplayProbe shown;
    PortGuard guard{kPort};
    QVERIFY(openLive(kPort, shown));
    QVERIFY(PlayApi_StartDataRecord(kPort, file.toUtf8().constData(), 2));
    QCOMPARE(PlayApi_GetRecordState(kPort), int(PLAYAPI_RECORD_STATE_RUNNING));
    QVERIFY(feedFrames(kPort, m_h264, 0, 12));
    QVERIFY(shown.waitForCount(12));
    char kept[PATH_MAX] = "x";
    QVERIFY(PlayApi_StopDataRecordEx(kPort, kept, int(sizeof kept)));
    QCOMPARE(QString::fromUtf8(kept), file);
    QCOMPARE(QString::fromStdString(readVideo(file.toStdString())), QStringLiteral("h264,352,288,12"));
    QCOMPARE(FileMode(file), 0600);
    for (const QString& at : planted) {
        const QFileInfo left(at);
        QVERIFY2(links ? left.isSymLink() && left.symLinkTarget() == mine : left.size() == 14,
                 qPrintable(at));
    }
    QFile back(mine);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), mineBytes);
    // Nothing of the recording is left beside what was planted.
    QStringList hidden = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    hidden.removeAll(QStringLiteral("rec.mp4"));
    hidden.removeAll(QStringLiteral("mine.txt"));
    QCOMPARE(hidden.size(), planted.size());
}

// Where no file can be made (a folder the user may not write, or that does not exist), the start is
// refused and errno says why; nothing is left behind, and the port records again where it can.
void TestPlayApiOutput::recordingIsRefusedWhereNoFileCanBeMade()
{
    DisplayProbe shown;
    PortGuard guard{kPort};
    QVERIFY(openLive(kPort, shown));
    std::unique_ptr<SmallVolume> volume;
    QString closed;
    int reason = EACCES;
    if (::geteuid() == 0) {
        // Root writes into any folder: a read-only volume is what it cannot write.
        QString why;
        volume = SmallVolume::MakeTmpfs(1024, &why);
        if (!volume || !volume->MakeReadOnly(&why))
            QSKIP(qPrintable("no read-only volume here: " + why));
        closed = volume->Path();
        reason = EROFS;
    } else {
        closed = path(QStringLiteral("closed"));
        QVERIFY(QDir().mkpath(closed));
        QVERIFY(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    errno = 0;
    QVERIFY(!PlayApi_StartDataRecord(kPort, (closed + QStringLiteral("/rec.mp4")).toUtf8().constData(), 2));
    QCOMPARE(errno, reason);
    QCOMPARE(PlayApi_GetRecordState(kPort), int(PLAYAPI_RECORD_STATE_NONE));
    errno = 0;
    QVERIFY(!PlayApi_StartDataRecord(kPort, path(QStringLiteral("no/such/rec.avi")).toUtf8().constData(), 1));
    QCOMPARE(errno, ENOENT);
    QVERIFY(!PlayApi_StopDataRecord(kPort));
    QVERIFY(QDir(closed).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    QVERIFY(PlayApi_StartDataRecord(kPort, path(QStringLiteral("open.h264")).toUtf8().constData(), 0));
    QVERIFY(feedFrames(kPort, m_h264, 0, 6));
    QVERIFY(shown.waitForCount(6));
    QVERIFY(PlayApi_StopDataRecord(kPort));
    QCOMPARE(QString::fromStdString(readVideo(path(QStringLiteral("open.h264")).toStdString())),
             QStringLiteral("h264,352,288,6"));
}

void TestPlayApiOutput::writersNameOnlyTheFileTheyWrote_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("swap");
    for (const char* writer : {"recording", "snapshot", "sound"}) {
        QTest::addRow("%s, a link over its hidden name", writer) << writer << int(Swap::LinkOverIt);
        QTest::addRow("%s, moved aside and a link there", writer) << writer << int(Swap::MovedAsideLinked);
        QTest::addRow("%s, the operator's file moved there", writer)
            << writer << int(Swap::OperatorsFileMoved);
    }
}

// Every writer of a file under a hidden name gives it its final name from the file written: whatever
// another user of a group-shared folder puts at the hidden name just before (a link to the operator's
// file elsewhere, the operator's notes from the same folder) never takes a recording's, snapshot's or
// sound file's name nor a numbered one beside it; what the link names and the operator's notes keep
// their bytes, the writer says it kept nothing, and its file stands under one name at most.
void TestPlayApiOutput::writersNameOnlyTheFileTheyWrote()
{
    QFETCH(QString, writer);
    QFETCH(int, swap);
    QTemporaryDir folder, elsewhere;
    QVERIFY(folder.isValid() && elsewhere.isValid());
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 02775) == 0);
    const auto write = [](const QString& at, const QByteArray& bytes) {
        QFile f(at);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const auto read = [](const QString& at) {
        QFile f(at);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    const QString store = elsewhere.filePath(QStringLiteral("takings.xls"));
    QVERIFY(write(notes, "the operator's notes"));
    QVERIFY(write(store, "the operator's takings"));
    const QString finalName = writer == "recording"  ? "rec.mp4"
                              : writer == "snapshot" ? "snap-1.jpg"
                                                     : "talk.wav";
    const std::string finalPath = folder.filePath(finalName).toStdString();

    bool kept = false;
    QString hidden;
    {
        SwapBeforeNaming swapper(Swap(swap), folder.path(), notes, store);
        if (writer == "recording") {
            playapi::StreamRecorder recorder(0, finalPath, playapi::StreamRecorder::Type::Mp4);
            for (int i = 0; i < 12; ++i)
                recorder.write(clipFrame(i));
            kept = recorder.finish();
            QVERIFY(recorder.keptPath().empty() || kept);
        } else if (writer == "snapshot") {
            const QByteArray picture(2000, '\x7f');
            std::string error;
            kept =
                playapi::writeFileAtomically(finalPath, reinterpret_cast<const uint8_t*>(picture.constData()),
                                             size_t(picture.size()), &error);
        } else {
            playapi::WavWriter sound(finalPath, 8000, 1);
            QVERIFY(sound.ok());
            const std::vector<int16_t> samples(800, 1000);
            sound.write(samples.data(), samples.size());
            kept = sound.close();
        }
        hidden = QFileInfo(swapper.Hidden()).fileName();
    }
    QVERIFY2(!hidden.isEmpty(), "the writer gave no hidden file a name");
    QVERIFY(!kept);
    QCOMPARE(read(store), QByteArray("the operator's takings"));
    // Nothing at the final name or beside it: the folder holds what the other user left, and the
    // writer's file (moved aside) under that one name.
    QStringList expected{hidden};
    if (Swap(swap) == Swap::LinkOverIt)
        expected << QStringLiteral("notes.txt");
    else if (Swap(swap) == Swap::MovedAsideLinked)
        expected << QStringLiteral("notes.txt") << QStringLiteral("aside");
    else
        expected << QStringLiteral("aside");
    expected.sort();
    QStringList listed = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    listed.sort();
    QCOMPARE(listed, expected);
    if (Swap(swap) == Swap::OperatorsFileMoved)
        QCOMPARE(read(folder.filePath(hidden)), QByteArray("the operator's notes"));
    else
        QCOMPARE(QFileInfo(folder.filePath(hidden)).symLinkTarget(), store);
    if (Swap(swap) != Swap::LinkOverIt) {
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(folder.filePath(QStringLiteral("aside"))).constData(), &st), 0);
        QCOMPARE(int(st.st_nlink), 1);
    }
}

QTEST_GUILESS_MAIN(TestPlayApiOutput)
#include "tst_playapi_output.moc"
