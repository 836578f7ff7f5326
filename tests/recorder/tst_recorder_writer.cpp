// The backup helper's file writer (bin/RiveltaWriter) fed by the test as Rivelta.exe feeds it: whatever
// way its input ends (Rivelta.exe quit, died within a message, or sent damaged bytes), the open file is
// finished, readable and indexed with the span of the frames written; a full disk (the MP4 library's
// fault knob) ends the file after its last complete fragment, indexed with what it holds, and the
// writer says so; the files of a writer that was killed are cut, indexed or removed by the next one,
// and only those files: never what an operator put at their names.
#include "TestPaths.h"
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

#include "CRecordIndexDb.h"
#include "Mp4Fragments.h"
#include "OwnFiles.h"
#include "RecorderWire.h"
#include "StreamFixture.h"

namespace {

using namespace recorderwire;

constexpr uint64_t kBaseMs = 1700000000200ull; // arrival of the first frame
constexpr int kFrames = 100;                   // 4 s at 25 frames a second
constexpr int kFrameMs = 40;
constexpr int kGop = 25; // a key frame a second: a fragment a second

const QString kWriter = (TestPaths::BinDir() + QStringLiteral("/RiveltaWriter"));
const QString kLibrary = (TestPaths::BinDir() + QStringLiteral("/libMP4.so"));

void Append(QByteArray& out, MsgType type, uint32_t key, const QByteArray& payload)
{
    uint8_t header[kHeaderSize];
    WriteHeader(header, type, key, uint32_t(payload.size()));
    out.append(reinterpret_cast<const char*>(header), sizeof header);
    out.append(payload);
}

FileMeta Meta(const QString& path)
{
    FileMeta meta;
    meta.path = path;
    meta.devId = 7;
    meta.channel = 2;
    meta.recordType = 3;
    meta.address = "127.0.0.1";
    return meta;
}

// The index's TimeRecord rows of device 7 channel 2.
std::vector<VG_Record_File_Info> Rows(const QString& folder)
{
    CRecordIndexDb db;
    std::vector<VG_Record_File_Info> rows;
    if (!db.Open(folder))
        return rows;
    VG_Record_Query_Info q{};
    q.nDeviceId = 7;
    q.nChannel = 2;
    q.tEnd = UINT32_MAX;
    q.nRecordType = 3;
    q.nMaxEntries = 10;
    db.SelectByChannel(q, &rows);
    db.Close();
    return rows;
}

std::vector<CRecordIndexDb::OpenRow> OpenRows(const QString& folder)
{
    CRecordIndexDb db;
    std::vector<CRecordIndexDb::OpenRow> rows;
    if (db.Open(folder) && db.CreateOpenTable())
        db.SelectOpen(&rows);
    db.Close();
    return rows;
}

// What identifies the file at path, as a writer's note keeps it (empty when it cannot be opened).
CRecordIndexDb::OpenFileId IdOf(const QString& path)
{
    struct stat st;
    const int fd = ownfiles::OpenOwnFile(QFile::encodeName(path).toStdString(), &st);
    if (fd < 0)
        return {};
    const CRecordIndexDb::OpenFileId id = ownfiles::IdOf(fd, st);
    ::close(fd);
    return id;
}

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Half a fragment at the end of the file, as a kill within a write leaves it.
void AppendHalfAFragment(const QString& path)
{
    QFile tail(path);
    QVERIFY(tail.open(QIODevice::Append));
    tail.write(QByteArray::fromHex("000040006d6f6f66") + QByteArray(300, '\x5a'));
}

double Duration(const QString& path)
{
    const QJsonDocument probe =
        QJsonDocument::fromJson(QByteArray::fromStdString(mp4test::ProbeJson(path.toStdString())));
    if (!probe.object().contains(QStringLiteral("format")))
        return -1;
    return probe[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble();
}

} // namespace

class TstRecorderWriter : public QObject {
    Q_OBJECT

    QByteArray m_frames; // kFrames Data messages of key 1

    // Runs a writer over the data folder with the input, to its end; its notes.
    static QByteArray RunWriter(const QString& folder, const QByteArray& input, int exitCode = 0,
                                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        QProcess writer;
        writer.setProcessEnvironment(env);
        writer.start(kWriter, {folder, kLibrary, QDir(folder).filePath(QStringLiteral("log"))});
        if (!writer.waitForStarted())
            return "not started";
        writer.write(input);
        writer.closeWriteChannel();
        if (!writer.waitForFinished(30000) || writer.exitStatus() != QProcess::NormalExit ||
            writer.exitCode() != exitCode)
            return "failed";
        return writer.readAllStandardOutput();
    }

    // The frames as messages of key 1 (the first `count` of them).
    QByteArray Frames(int count) const
    {
        QByteArray out;
        for (int i = 0, at = 0; i < count; ++i) {
            const uint32_t length = qFromLittleEndian<uint32_t>(m_frames.constData() + at + 5);
            out += m_frames.mid(at, int(kHeaderSize + length));
            at += int(kHeaderSize + length);
        }
        return out;
    }

    // Starts a writer over folder with the file meta under key 1 and its first three fragments (the
    // fourth key frame ends the third): true once they are in the file and the file is noted.
    bool StartWritingThreeFragments(QProcess& writer, const QString& folder, const FileMeta& meta) const
    {
        writer.start(kWriter, {folder, kLibrary, QDir(folder).filePath(QStringLiteral("log"))});
        if (!writer.waitForStarted())
            return false;
        QByteArray input;
        Append(input, MsgType::Open, 1, EncodeOpen(meta));
        input += Frames(3 * kGop + 1);
        writer.write(input);
        return writer.waitForBytesWritten() &&
               QTest::qWaitFor([&] { return ScanMp4File(meta.path).fragments == 3; }, 20000) &&
               QTest::qWaitFor([&] { return OpenRows(folder).size() == 1; }, 5000);
    }

    // A writer killed within the file meta after three complete fragments: the bytes they take, -1
    // when the writer wrote none.
    int64_t KillWriterWithinAFile(const QString& folder, const FileMeta& meta) const
    {
        QProcess writer;
        if (!StartWritingThreeFragments(writer, folder, meta))
            return -1;
        const int64_t complete = ScanMp4File(meta.path).readableBytes;
        ::kill(pid_t(writer.processId()), SIGKILL);
        return writer.waitForFinished() ? complete : -1;
    }

private slots:
    void initTestCase()
    {
        mp4test::EncodedVideo video;
        std::string error;
        QVERIFY2(testmedia::encodePattern(AV_CODEC_ID_H264, 160, 120, kFrames, kGop, video, &error),
                 error.c_str());
        for (int i = 0; i < kFrames; ++i) {
            std::vector<uint8_t> frame;
            testmedia::appendVideo(frame, video, size_t(i), kBaseMs + uint64_t(i * kFrameMs));
            QByteArray payload(int(kTimeSize), '\0');
            WriteTime(reinterpret_cast<uint8_t*>(payload.data()), kBaseMs + uint64_t(i * kFrameMs));
            payload.append(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
            Append(m_frames, MsgType::Data, 1, payload);
        }
    }

    void inputEndFinishesTheFile_data()
    {
        QTest::addColumn<QByteArray>("tail"); // what comes after the frames, before the input ends
        QTest::addColumn<int>("exitCode");
        uint8_t header[kHeaderSize];
        WriteHeader(header, MsgType::Data, 1, 5000);
        const QByteArray cut =
            QByteArray(reinterpret_cast<const char*>(header), sizeof header) + QByteArray(100, 'x');
        QTest::newRow("sender quit") << QByteArray() << 0;
        QTest::newRow("sender died within a message") << cut << 0;
        QTest::newRow("sender died within a header") << QByteArray("\x02\x01\x00", 3) << 0;
        QTest::newRow("damaged header") << QByteArray("\x09\x01\x00\x00\x00\x00\x00\x00\x00", 9) << 4;
        QTest::newRow("oversized open") << QByteArray("\x01\x02\x00\x00\x00\xff\xff\xff\x7f", 9) << 4;
    }
    void inputEndFinishesTheFile()
    {
        QFETCH(QByteArray, tail);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const FileMeta meta = Meta(dir.filePath(QStringLiteral("rec ü.mp4")));
        QByteArray input;
        Append(input, MsgType::Open, 1, EncodeOpen(meta));
        input += m_frames + tail;
        QCOMPARE(RunWriter(dir.path(), input, exitCode), QByteArray());

        QVERIFY2(std::abs(Duration(meta.path) - 4.0) <= 0.1,
                 qPrintable(QString::number(Duration(meta.path))));
        QCOMPARE(QString::fromStdString(mp4test::DecodeErrors(meta.path.toStdString())), QString());
        const std::vector<VG_Record_File_Info> rows = Rows(dir.path());
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(CRecordIndexDb::EntryPath(rows[0]), meta.path);
        QCOMPARE(rows[0].tStart, uint32_t((kBaseMs + 500) / 1000));
        QCOMPARE(rows[0].tEnd, uint32_t((kBaseMs + (kFrames - 1) * kFrameMs + 500) / 1000));
        QVERIFY(OpenRows(dir.path()).empty());
    }

    // A file that never got a frame leaves nothing behind, on disk or in the index.
    void fileWithoutFramesLeavesNothing()
    {
        QTemporaryDir dir;
        const FileMeta meta = Meta(dir.filePath(QStringLiteral("empty.mp4")));
        QByteArray input;
        Append(input, MsgType::Open, 5, EncodeOpen(meta));
        Append(input, MsgType::Close, 5, QByteArray());
        QCOMPARE(RunWriter(dir.path(), input), QByteArray());
        QVERIFY(!QFileInfo::exists(meta.path));
        QVERIFY(Rows(dir.path()).empty());
    }

    // The disk fills within the file: it ends after its last complete fragment, readable and indexed
    // with the span that fragment reaches, and the writer notes the full disk. A disk full before the
    // first fragment leaves no file and no row.
    void fullDiskEndsTheFileWhereItCanBeRead_data()
    {
        QTest::addColumn<int>("fragments"); // complete fragments that fit
        QTest::newRow("third fragment cut") << 2;
        QTest::newRow("first fragment cut") << 0;
    }
    void fullDiskEndsTheFileWhereItCanBeRead()
    {
        QFETCH(int, fragments);
        QTemporaryDir dir;
        QByteArray input;
        const FileMeta whole = Meta(dir.filePath(QStringLiteral("whole.mp4")));
        Append(input, MsgType::Open, 1, EncodeOpen(whole));
        input += m_frames;
        QCOMPARE(RunWriter(dir.path(), input), QByteArray());
        // Where the header and each fragment of the whole file end (its top-level boxes: ftyp, moov,
        // then moof + mdat pairs, then mfra): the disk holds the first fragments and half the next.
        std::vector<int64_t> ends;
        QFile file(whole.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (int64_t at = 0; at + 8 <= bytes.size();) {
            const int64_t size = qFromBigEndian<uint32_t>(bytes.constData() + at);
            const QByteArray type = bytes.mid(int(at + 4), 4);
            QVERIFY(size >= 8);
            at += size;
            if (type == "moov" || type == "mdat")
                ends.push_back(at);
        }
        QCOMPARE(int(ends.size()), 1 + kFrames / kGop); // the header alone, then each fragment
        const int64_t budget = (ends[size_t(fragments)] + ends[size_t(fragments) + 1]) / 2;

        QTemporaryDir full;
        const FileMeta meta = Meta(full.filePath(QStringLiteral("cut.mp4")));
        input.clear();
        Append(input, MsgType::Open, 1, EncodeOpen(meta));
        input += m_frames;
        Append(input, MsgType::Close, 1, QByteArray());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MP4_TEST_DISK_BYTES"), QString::number(budget));
        const QByteArray notes = RunWriter(full.path(), input, 0, env);
        QVERIFY(notes.contains(kNoteNoSpace));

        const std::vector<VG_Record_File_Info> rows = Rows(full.path());
        QVERIFY(OpenRows(full.path()).empty());
        if (fragments == 0) {
            QVERIFY(!QFileInfo::exists(meta.path));
            QVERIFY(rows.empty());
            return;
        }
        QCOMPARE(QFileInfo(meta.path).size(), ends[size_t(fragments)]);
        QVERIFY2(std::abs(Duration(meta.path) - fragments) <= 0.1,
                 qPrintable(QString::number(Duration(meta.path))));
        QCOMPARE(QString::fromStdString(mp4test::DecodeErrors(meta.path.toStdString())), QString());
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].tStart, uint32_t((kBaseMs + 500) / 1000));
        QCOMPARE(rows[0].tEnd, uint32_t((kBaseMs + fragments * 1000 + 500) / 1000));
    }

    // Another OS user (uid 65534, in a recording folder of the operator's group: 2775, no sticky bit)
    // moves the file away between the writer's judgement of it and its index row, and puts a link to
    // the operator's 0600 store at its name: no row names the link, and the file written is not given a
    // second name beside the one the other user gave it (the finish of a file, and the next writer's
    // recovery of a killed one).
    void aNameSwappedAfterItsJudgementIsNeverIndexed_data()
    {
        QTest::addColumn<bool>("recovery");
        QTest::newRow("finish") << false;
        QTest::newRow("recovery") << true;
    }
    void aNameSwappedAfterItsJudgementIsNeverIndexed()
    {
        QFETCH(bool, recovery);
        if (::geteuid() != 0)
            QSKIP("only root can act as another user");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
        const QByteArray folder8 = QFile::encodeName(folder);
        QVERIFY(::chown(folder8.constData(), 0, 65534) == 0 && ::chmod(folder8.constData(), 02775) == 0);
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0); // the other user reaches it
        const QString store = dir.filePath(QStringLiteral("userinfo.xml"));
        {
            QFile f(store);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the operator's store");
            QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        const FileMeta meta = Meta(folder + QStringLiteral("/rec.mp4"));
        QByteArray input;
        if (recovery) {
            // A killed writer's file: three complete fragments, noted and never indexed.
            QByteArray whole;
            Append(whole, MsgType::Open, 1, EncodeOpen(Meta(dir.filePath(QStringLiteral("whole.mp4")))));
            whole += Frames(3 * kGop + 1);
            QCOMPARE(RunWriter(dir.path(), whole), QByteArray());
            QVERIFY(QFile::copy(dir.filePath(QStringLiteral("whole.mp4")), meta.path));
            CRecordIndexDb db;
            QVERIFY(db.Open(folder) && db.CreateOpenTable());
            VG_Record_File_Info noted{};
            noted.nDeviceId = 7;
            noted.byChannel = 2;
            noted.byRecordType = 3;
            noted.tStart = uint32_t((kBaseMs + 500) / 1000);
            std::strcpy(noted.szFileName, QFile::encodeName(meta.path).constData());
            QVERIFY(db.InsertOpen(noted, 999999, IdOf(meta.path)));
            db.Close();
        } else {
            Append(input, MsgType::Open, 1, EncodeOpen(meta));
            input += m_frames;
            Append(input, MsgType::Close, 1, QByteArray());
        }
        // The swap, as uid 65534, once: when the writer has judged the file at its name.
        const QString moved = folder + QStringLiteral("/moved.mp4");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RIVELTA_WRITER_JUDGED_HOOK"),
                   QStringLiteral(
                       "[ \"$1\" = '%1' ] && [ ! -e '%2' ] && setpriv --reuid=65534 --regid=65534 "
                       "--clear-groups sh -c 'mv \"$1\" \"$2\" && ln -s \"$3\" \"$1\"' sh \"$1\" '%2' '%3'")
                       .arg(meta.path, moved, store));
        QCOMPARE(RunWriter(folder, input, 0, env), QByteArray());

        QVERIFY2(QFileInfo(meta.path).isSymLink(), "the swap did not land");
        QVERIFY(QFileInfo::exists(moved));
        // The file written still stands under the name the other user gave it, and a second name made
        // for it would leave it under two: nothing is indexed, and no row names the link.
        QVERIFY(Rows(folder).empty());
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/rec_1.mp4")));
        QVERIFY2(std::abs(Duration(moved) - (recovery ? 3.0 : 4.0)) <= 0.1,
                 qPrintable(QString::number(Duration(moved))));
        QVERIFY(OpenRows(folder).empty());
        QFile f(store);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the operator's store"));
    }

    // A writer killed mid-file leaves its file with half a fragment at the end; the next writer cuts it
    // after the last complete fragment and indexes it with that span. A noted file that is gone, or
    // that holds no picture, is dropped; the file of a writer that still runs is left to it.
    void nextWriterRecoversAKilledWritersFiles()
    {
        QTemporaryDir dir;
        const FileMeta killed = Meta(dir.filePath(QStringLiteral("killed.mp4")));
        QProcess first;
        QVERIFY2(StartWritingThreeFragments(first, dir.path(), killed), "the writer wrote no fragments");

        // A second writer, alive, with a file of its own.
        const FileMeta alive = Meta(dir.filePath(QStringLiteral("alive.mp4")));
        QProcess second;
        second.start(kWriter, {dir.path(), kLibrary, QString()});
        QVERIFY(second.waitForStarted());
        QByteArray input;
        Append(input, MsgType::Open, 2, EncodeOpen(alive));
        input += Frames(2 * kGop + 1); // the library makes the file once its first second tells the rate
        for (int at = 0; at < input.size();) { // the frames' messages under this file's key
            const uint32_t length = qFromLittleEndian<uint32_t>(input.constData() + at + 5);
            qToLittleEndian<uint32_t>(2, input.data() + at + 1);
            at += int(kHeaderSize + length);
        }
        second.write(input);
        QVERIFY(QTest::qWaitFor([&] { return OpenRows(dir.path()).size() == 2; }, 20000));

        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished());
        const int64_t complete = ScanMp4File(killed.path).readableBytes;
        AppendHalfAFragment(killed.path);
        // Noted files of a dead writer that are gone or hold nothing (an MP4's header only).
        {
            const QString gonePath = dir.filePath(QStringLiteral("gone.mp4"));
            const QString emptyPath = dir.filePath(QStringLiteral("empty.mp4"));
            Write(gonePath, "x");
            const CRecordIndexDb::OpenFileId goneFile = IdOf(gonePath);
            QVERIFY(QFile::remove(gonePath));
            Write(emptyPath, QByteArray::fromHex("0000001466747970697336640000000069736f36"));
            CRecordIndexDb db;
            QVERIFY(db.Open(dir.path()));
            VG_Record_File_Info gone{};
            std::strcpy(gone.szFileName, qPrintable(gonePath));
            QVERIFY(db.InsertOpen(gone, 999999, goneFile));
            VG_Record_File_Info empty{};
            std::strcpy(empty.szFileName, qPrintable(emptyPath));
            QVERIFY(db.InsertOpen(empty, 999999, IdOf(emptyPath)));
            db.Close();
        }

        QCOMPARE(RunWriter(dir.path(), QByteArray()), QByteArray());
        QCOMPARE(QFileInfo(killed.path).size(), complete);
        QVERIFY2(std::abs(Duration(killed.path) - 3.0) <= 0.1,
                 qPrintable(QString::number(Duration(killed.path))));
        QCOMPARE(QString::fromStdString(mp4test::DecodeErrors(killed.path.toStdString())), QString());
        const std::vector<VG_Record_File_Info> rows = Rows(dir.path());
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(CRecordIndexDb::EntryPath(rows[0]), killed.path);
        QCOMPARE(rows[0].tStart, uint32_t((kBaseMs + 500) / 1000));
        QCOMPARE(rows[0].tEnd, rows[0].tStart + 3);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("empty.mp4"))));
        const std::vector<CRecordIndexDb::OpenRow> left = OpenRows(dir.path());
        QCOMPARE(left.size(), size_t(1)); // the live writer's own
        QCOMPARE(CRecordIndexDb::EntryPath(left[0].entry), alive.path);

        second.closeWriteChannel();
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(Rows(dir.path()).size(), size_t(2));
        QVERIFY(OpenRows(dir.path()).empty());
    }

    // A killed writer's note tells the file it made (its disk, inode and birth), and the next writer
    // acts on that file only: what an operator put at the name after the writer died (a text file, here
    // under the freed inode of the writer's deleted file, as most file systems give it again; the
    // operator's own copy of the MP4, the writer's file moved aside) is neither removed, cut nor indexed, and
    // a note of an older writer, which does not tell its file (in an index whose OpenRecord lacks the
    // identity's columns), leaves the name as it stands. Every such note ends.
    void aKilledWritersNoteActsOnlyOnTheFileItMade_data()
    {
        QTest::addColumn<QString>("atName");
        QTest::newRow("the writer's own file") << "own";
        QTest::newRow("operator's 5,000-byte text file under the freed inode") << "text";
        QTest::newRow("operator's copy of the MP4, the writer's file moved aside") << "mp4";
        QTest::newRow("older note without the file's identity") << "older";
    }
    void aKilledWritersNoteActsOnlyOnTheFileItMade()
    {
        QFETCH(QString, atName);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const FileMeta killed = Meta(dir.filePath(QStringLiteral("rec.mp4")));
        const int64_t complete = KillWriterWithinAFile(dir.path(), killed);
        QVERIFY2(complete > 0, "the writer wrote no fragments");
        AppendHalfAFragment(killed.path);
        const std::vector<CRecordIndexDb::OpenRow> notes = OpenRows(dir.path());
        QCOMPARE(notes.size(), size_t(1));
        const CRecordIndexDb::OpenRow note = notes[0];

        const QString moved = dir.filePath(QStringLiteral("moved.mp4"));
        if (atName == "own") {
            const CRecordIndexDb::OpenFileId made = IdOf(killed.path);
            QCOMPARE(note.file.device, made.device);
            QCOMPARE(note.file.inode, made.inode);
            QCOMPARE(note.file.bornNs, made.bornNs);
        } else if (atName == "text") {
            if (note.file.Known() && note.file.bornNs == 0)
                QSKIP("the file system does not tell a file's birth");
            QVERIFY(QFile::remove(killed.path));
            QByteArray text;
            while (text.size() < 5000)
                text += "Shift notes: gate 3 camera wiped, recorder checked. ";
            Write(killed.path, text.left(5000));
            // The operator's file under the inode the writer's file had: only its birth tells it apart.
            CRecordIndexDb::OpenFileId reused = IdOf(killed.path);
            reused.bornNs = note.file.bornNs;
            CRecordIndexDb db;
            QVERIFY(db.Open(dir.path()) && db.InsertOpen(note.entry, note.writerPid, reused));
            db.Close();
        } else if (atName == "mp4") {
            // The operator's own copy of the recording, put at the name once the writer's file is aside.
            const QString copy = dir.filePath(QStringLiteral("copy.mp4"));
            QVERIFY(QFile::copy(killed.path, copy));
            QCOMPARE(
                ::rename(QFile::encodeName(killed.path).constData(), QFile::encodeName(moved).constData()),
                0);
            QCOMPARE(
                ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(killed.path).constData()), 0);
        } else {
            // The index as an older writer left it: OpenRecord without the identity's columns.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(QDir(dir.path()).filePath(QStringLiteral("StoryageInfo.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("DROP TABLE OpenRecord")));
            QVERIFY(q.exec(QStringLiteral(
                "CREATE TABLE OpenRecord (filePath VARCHAR(256) PRIMARY KEY, devID INTEGER NOT NULL, ip "
                "VARCHAR(256) NOT NULL, channelNo INTEGER NOT NULL, startTime INTEGER NOT NULL, recordType "
                "INTEGER NOT NULL, writerPid INTEGER NOT NULL)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO OpenRecord VALUES('%1',7,'127.0.0.1',2,%2,3,%3)")
                               .arg(killed.path)
                               .arg(note.entry.tStart)
                               .arg(note.writerPid)));
            q.finish();
            db.close();
        }
        if (atName == "older")
            QSqlDatabase::removeDatabase(QStringLiteral("older"));
        const QByteArray atNameBefore = Contents(killed.path);

        QCOMPARE(RunWriter(dir.path(), QByteArray()), QByteArray());
        QVERIFY(OpenRows(dir.path()).empty());
        const std::vector<VG_Record_File_Info> rows = Rows(dir.path());
        if (atName != "own") {
            QVERIFY(rows.empty());
            QCOMPARE(Contents(killed.path), atNameBefore);
            const QByteArray log = Contents(dir.filePath(QStringLiteral("log")));
            QVERIFY2(log.contains(QFile::encodeName(killed.path) + ", left unfinished, ") &&
                         log.contains("; the note ends and the name is left alone"),
                     log.constData());
            if (atName == "mp4")
                QCOMPARE(QFileInfo(moved).size(), complete + 308);
            return;
        }
        QCOMPARE(QFileInfo(killed.path).size(), complete);
        QVERIFY2(std::abs(Duration(killed.path) - 3.0) <= 0.1,
                 qPrintable(QString::number(Duration(killed.path))));
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(CRecordIndexDb::EntryPath(rows[0]), killed.path);
        QCOMPARE(rows[0].tEnd, rows[0].tStart + 3);
    }

    // The file a writer writes is finished only as that file: an operator's text file put at its name
    // while it was written (the writer's file deleted) is neither removed nor indexed.
    void aFileTakenFromItsNameWhileWrittenIsLeftAlone()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const FileMeta meta = Meta(dir.filePath(QStringLiteral("rec.mp4")));
        QProcess writer;
        QVERIFY2(StartWritingThreeFragments(writer, dir.path(), meta), "the writer wrote no fragments");
        QVERIFY(QFile::remove(meta.path));
        const QByteArray text(5000, 't');
        Write(meta.path, text);
        QByteArray close;
        Append(close, MsgType::Close, 1, QByteArray());
        writer.write(close);
        writer.closeWriteChannel();
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitCode(), 0);
        QCOMPARE(Contents(meta.path), text);
        QVERIFY(Rows(dir.path()).empty());
        QVERIFY(OpenRows(dir.path()).empty());
    }
};

QTEST_GUILESS_MAIN(TstRecorderWriter)
#include "tst_recorder_writer.moc"
