// How far a fragmented MP4 of the MP4 library can be read: every prefix of a real file (a file cut by a
// full disk or a kill anywhere) is read up to its last complete fragment with the video that fragment
// reaches, and damaged or hostile boxes end the reading without reading outside the file. The whole
// file and one cut after a fragment play in the program's own decoder library (the Local pane's
// player): every frame in order, its length, a seek.
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "CMp4Writer.h"
#include "ContainerFile.h"
#include "Mp4Fragments.h"
#include "StreamFixture.h"

namespace {

constexpr int kFrames = 100; // 4 s at 25 frames a second, a key frame a second: four fragments
constexpr int kGop = 25;

Mp4Extent Scan(const QByteArray& bytes, int64_t size = -1)
{
    if (size < 0)
        size = bytes.size();
    return ScanMp4Fragments(size, [&](int64_t offset, void* out, size_t length) {
        if (offset < 0 || offset + int64_t(length) > size)
            return false;
        std::memcpy(out, bytes.constData() + offset, length);
        return true;
    });
}

// The offset of the n-th box of that type (its size field).
int BoxAt(const QByteArray& bytes, const char* type, int n = 0)
{
    int at = -1;
    for (int i = 0; i <= n; ++i)
        at = bytes.indexOf(type, at + 1);
    return at < 4 ? -1 : at - 4;
}

void PutU32(QByteArray& bytes, int at, uint32_t value)
{
    qToBigEndian(value, bytes.data() + at);
}

} // namespace

class TstMp4Fragments : public QObject {
    Q_OBJECT

    QByteArray m_file;           // the whole file
    std::vector<int64_t> m_ends; // where the header and each fragment end

private slots:
    void initTestCase()
    {
        mp4test::EncodedVideo video;
        std::string error;
        QVERIFY2(testmedia::encodePattern(AV_CODEC_ID_H264, 64, 48, kFrames, kGop, video, &error),
                 error.c_str());
        const std::vector<uint8_t> alaw = mp4test::ToALaw(mp4test::Tone(kFrames * 320));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("clip.mp4"));
        CMp4Writer* w = CMp4Writer::Start(path.toUtf8().constData());
        QVERIFY(w);
        for (int i = 0; i < kFrames; ++i) {
            mp4test::OwnedFrame f =
                mp4test::VideoRecord(video.frames[size_t(i)], video.key[size_t(i)], false, 64, 48, 25);
            QCOMPARE(w->WriteOneFrame(*f.get()), 0);
            mp4test::OwnedFrame a = mp4test::AudioRecord(alaw.data() + i * 320, 320, false);
            QVERIFY(w->WriteOneFrame(*a.get()) >= 0);
        }
        QCOMPARE(w->Close(), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_file = file.readAll();
        for (int64_t at = 0; at + 8 <= m_file.size();) {
            const QByteArray type = m_file.mid(int(at + 4), 4);
            at += qFromBigEndian<uint32_t>(m_file.constData() + at);
            if (type == "moov" || type == "mdat")
                m_ends.push_back(at);
        }
        QCOMPARE(int(m_ends.size()), 1 + kFrames / kGop);
    }

    void wholeFile()
    {
        const Mp4Extent e = Scan(m_file);
        QVERIFY(e.fragmented);
        QVERIFY(e.Whole()); // the fragment index at the end counts
        QCOMPARE(e.fragments, int64_t(kFrames / kGop));
        QCOMPARE(e.videoMs, int64_t(kFrames * 40));
    }

    // Every prefix reads up to the last fragment (or header) that lies whole within it.
    void everyPrefix()
    {
        for (int64_t cut = 0; cut < m_ends.back(); ++cut) {
            const Mp4Extent e = Scan(m_file, cut);
            int complete = -1; // ends[0] is the header's
            while (complete + 1 < int(m_ends.size()) && m_ends[size_t(complete + 1)] <= cut)
                ++complete;
            if (complete < 0) {
                QVERIFY2(!e.fragmented || e.readableBytes == 0, qPrintable(QString::number(cut)));
                continue;
            }
            QVERIFY2(e.fragmented, qPrintable(QString::number(cut)));
            QCOMPARE(e.readableBytes, m_ends[size_t(complete)]);
            QCOMPARE(e.fragments, int64_t(complete));
            QCOMPARE(e.videoMs, int64_t(complete) * 1000);
        }
    }

    void hostileBoxes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fragmented");
        QTest::addColumn<int>("fragments");
        const int moof1 = BoxAt(m_file, "moof", 1);
        QByteArray b;

        b = m_file;
        PutU32(b, BoxAt(b, "moov"), 0x7fffffff); // past the end
        QTest::newRow("moov past the end") << b << false << 0;
        b = m_file;
        PutU32(b, moof1, 0); // "to the end of the file" is not taken
        QTest::newRow("size 0") << b << true << 1;
        b = m_file;
        PutU32(b, moof1, 1); // a 64-bit size follows: here the moof's own first bytes
        QTest::newRow("64-bit size past the end") << b << true << 1;
        b = m_file;
        PutU32(b, moof1, 4); // smaller than its header
        QTest::newRow("size below the header") << b << true << 1;
        b = m_file;
        PutU32(b, BoxAt(b, "trun", 2) + 12, 0xffffffffu); // the second fragment's video samples
        QTest::newRow("sample count past the box") << b << true << 1;
        b = m_file;
        std::memcpy(b.data() + moof1 + 4, "free", 4); // an mdat without its moof
        QTest::newRow("mdat without moof") << b << true << 1;
        b = m_file;
        std::memcpy(b.data() + BoxAt(b, "hdlr") + 16, "soun", 4); // no video track
        QTest::newRow("no video track") << b << false << 0;
        b = m_file;
        std::memcpy(b.data() + BoxAt(b, "mvex") + 4, "mvez", 4); // not announced as fragmented
        QTest::newRow("no mvex") << b << false << 0;
        b = m_file;
        std::memcpy(b.data() + 4, "free", 4); // no ftyp first
        QTest::newRow("no ftyp") << b << false << 0;
        b = m_file;
        PutU32(b, BoxAt(b, "mdhd") + 20, 0); // time scale 0
        QTest::newRow("time scale 0") << b << false << 0;
        b = m_file;
        PutU32(b, BoxAt(b, "tkhd"), 12); // too short to hold its track id
        QTest::newRow("short tkhd") << b << false << 0;
        QTest::newRow("empty") << QByteArray() << false << 0;
        QTest::newRow("a header alone") << QByteArray::fromHex("0000000866747970") << false << 0;
    }
    void hostileBoxes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fragmented);
        QFETCH(int, fragments);
        const Mp4Extent e = Scan(bytes);
        QCOMPARE(e.fragmented, fragmented);
        QCOMPARE(e.fragments, int64_t(fragments));
        QVERIFY(e.readableBytes <= bytes.size());
        if (fragmented && fragments > 0)
            QCOMPARE(e.readableBytes, m_ends[size_t(fragments)]);
    }

    void playsInTheDecoderLibrary_data()
    {
        QTest::addColumn<int>("fragments"); // 0: the whole file
        QTest::newRow("whole") << 0;
        QTest::newRow("cut after two fragments") << 2;
    }
    void playsInTheDecoderLibrary()
    {
        QFETCH(int, fragments);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("play.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fragments == 0 ? m_file : m_file.left(int(m_ends[size_t(fragments)])));
        file.close();
        const int frames = fragments == 0 ? kFrames : fragments * kGop;
        std::string error;
        std::unique_ptr<playapi::ContainerFile> source =
            playapi::ContainerFile::open(path.toStdString(), &error);
        QVERIFY2(source, error.c_str());
        // The length runs to the last picture's start.
        QCOMPARE(source->lastMs() - source->firstMs(), int64_t(frames - 1) * 40);
        playapi::EncodedFrame frame;
        int video = 0, audio = 0;
        int64_t lastMs = -1;
        for (playapi::MediaSource::Result r;
             (r = source->next(frame)) != playapi::MediaSource::Result::End;) {
            QCOMPARE(r, playapi::MediaSource::Result::Frame);
            if (frame.video) {
                QVERIFY(frame.timeMs > lastMs);
                lastMs = frame.timeMs;
                ++video;
            } else {
                ++audio;
            }
        }
        QCOMPARE(video, frames);
        QVERIFY(audio > 0);
        QVERIFY(source->seekToMs(source->firstMs() + 1000));
        do {
            QCOMPARE(source->next(frame), playapi::MediaSource::Result::Frame);
        } while (!frame.video);
        QVERIFY(frame.timeMs >= source->firstMs() + 960 && frame.timeMs <= source->firstMs() + 1040);
    }

    // Cutting a file that a kill left with half a fragment gives back the readable part.
    void cutFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_file.left(int(m_ends[2] + 100)));
        file.close();
        const Mp4Extent e = ScanMp4File(path);
        QCOMPARE(e.fileBytes, m_ends[2] + 100);
        QVERIFY(!e.Whole());
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(ScanMp4Fd(fd).readableBytes, e.readableBytes);
        QVERIFY(CutMp4File(fd, e));
        ::close(fd);
        QCOMPARE(QFileInfo(path).size(), m_ends[2]);
        QCOMPARE(QString::fromStdString(mp4test::DecodeErrors(path.toStdString())), QString());
        QVERIFY(!ScanMp4File(dir.filePath(QStringLiteral("missing.mp4"))).fragmented);
    }
};

QTEST_GUILESS_MAIN(TstMp4Fragments)
#include "tst_mp4_fragments.moc"
