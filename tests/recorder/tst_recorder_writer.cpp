// The backup helper's file writer (bin/RiveltaWriter) fed by the test as Rivelta.exe feeds it: whatever
// way its input ends (Rivelta.exe quit, died within a message, or sent damaged bytes), the open file is
// finished, readable and indexed with the span of the frames written.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "CRecordIndexDb.h"
#include "RecorderWire.h"
#include "StreamFixture.h"

namespace {

using namespace recorderwire;

constexpr uint64_t kBaseMs = 1700000000200ull; // arrival of the first frame
constexpr int kFrames = 50;                    // 2 s at 25 frames a second
constexpr int kFrameMs = 40;

void Append(QByteArray& out, MsgType type, uint32_t key, const QByteArray& payload)
{
    uint8_t header[kHeaderSize];
    WriteHeader(header, type, key, uint32_t(payload.size()));
    out.append(reinterpret_cast<const char*>(header), sizeof header);
    out.append(payload);
}

} // namespace

class TstRecorderWriter : public QObject {
    Q_OBJECT

    QByteArray m_frames; // Open, then kFrames Data messages of key 1

private slots:
    void initTestCase()
    {
        mp4test::EncodedVideo video;
        std::string error;
        QVERIFY2(testmedia::encodePattern(AV_CODEC_ID_H264, 160, 120, kFrames, 25, video, &error),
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
        FileMeta meta;
        meta.path = dir.filePath(QStringLiteral("rec ü.mp4"));
        meta.devId = 7;
        meta.channel = 2;
        meta.recordType = 3;
        meta.address = "127.0.0.1";
        QByteArray input;
        Append(input, MsgType::Open, 1, EncodeOpen(meta));
        input += m_frames + tail;

        QProcess writer;
        writer.start(
            QStringLiteral(ZORVIK_BIN_DIR "/RiveltaWriter"),
            {dir.path(), QStringLiteral(ZORVIK_BIN_DIR "/libMP4.so"), dir.filePath(QStringLiteral("log"))});
        QVERIFY(writer.waitForStarted());
        writer.write(input);
        writer.closeWriteChannel();
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), exitCode);

        const QJsonDocument probe =
            QJsonDocument::fromJson(QByteArray::fromStdString(mp4test::ProbeJson(meta.path.toStdString())));
        QVERIFY2(probe.object().contains(QStringLiteral("format")), "ffprobe refuses the file");
        const double duration =
            probe[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble();
        QVERIFY2(std::abs(duration - 2.0) <= 0.1, qPrintable(QString::number(duration)));
        QCOMPARE(QString::fromStdString(mp4test::DecodeErrors(meta.path.toStdString())), QString());

        CRecordIndexDb db;
        QVERIFY(db.Open(dir.path()));
        VG_Record_Query_Info q{};
        q.nDeviceId = 7;
        q.nChannel = 2;
        q.tEnd = UINT32_MAX;
        q.nRecordType = 3;
        q.nMaxEntries = 10;
        std::vector<VG_Record_File_Info> rows;
        QCOMPARE(db.SelectByChannel(q, &rows), 1);
        db.Close();
        QCOMPARE(CRecordIndexDb::EntryPath(rows[0]), meta.path);
        QCOMPARE(rows[0].tStart, uint32_t((kBaseMs + 500) / 1000));
        QCOMPARE(rows[0].tEnd, uint32_t((kBaseMs + (kFrames - 1) * kFrameMs + 500) / 1000));
    }

    // A file that never got a frame leaves nothing behind, on disk or in the index.
    void fileWithoutFramesLeavesNothing()
    {
        QTemporaryDir dir;
        FileMeta meta;
        meta.path = dir.filePath(QStringLiteral("empty.mp4"));
        QByteArray input;
        Append(input, MsgType::Open, 5, EncodeOpen(meta));
        Append(input, MsgType::Close, 5, QByteArray());
        QProcess writer;
        writer.start(QStringLiteral(ZORVIK_BIN_DIR "/RiveltaWriter"),
                     {dir.path(), QStringLiteral(ZORVIK_BIN_DIR "/libMP4.so"), QString()});
        QVERIFY(writer.waitForStarted());
        writer.write(input);
        writer.closeWriteChannel();
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(meta.path));
    }
};

QTEST_GUILESS_MAIN(TstRecorderWriter)
#include "tst_recorder_writer.moc"
