// Live sessions against devsim through the runnable tree's plug-in and decoder library: pictures in
// the pane, local recordings that FFmpeg reads back, the stream switch with the decoder running, extra
// windows, the data-stall test, colours and volume, and the refusals that must leave nothing behind.
#include <QtTest>
#include <memory>
#include <vector>

#include "CAppContext.h"
#include "LiveSession.h"
#include "OwnFiles.h"
#include "ReadBack.h"
#include "SessionFixture.h"
#include "TestPane.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// Channel 0 H.264, channel 1 H.265.
const char* const kFleet = "[fleet]\nclip_seconds=1\n"
                           "[device.Cam]\ntype=dvr\nanalog=2\ndigital=0\naudio=0\nh265=1\n"
                           "main=352x288\nsub=176x144\n";
// A name that tries to leave the record folder.
const char kHostileName[] = "../Gate/..\\x\x01";

// Waits (bounded) until the session has received `more` buffers beyond what it had.
bool WaitForPackets(const LiveSession& s, int more, int timeoutMs = 15000)
{
    const int target = s.PacketCount() + more;
    QElapsedTimer t;
    t.start();
    while (s.PacketCount() < target && t.elapsed() < timeoutMs)
        QTest::qWait(20);
    return s.PacketCount() >= target;
}

// The frames devsim sends a device's clients as counted by its control socket.
QString Streams(const DevsimProcess& sim)
{
    return sim.control(QStringLiteral("connections Cam"));
}

// Runs the stall test every 300 ms until it reports `wanted` or the timer passes untilMs: "reported",
// "none", or the first other report it gave.
QString PollStall(LiveSession& s, int wanted, const QElapsedTimer& t, int untilMs)
{
    while (t.elapsed() < untilMs) {
        QTest::qWait(300);
        const int r = s.CheckDataStall();
        if (r == wanted)
            return QStringLiteral("reported");
        if (r != LiveSession::kStallNone)
            return QStringLiteral("report %1").arg(r);
    }
    return QStringLiteral("none");
}

// Errors FFmpeg's decoders report in this process (the decoder library shares its libavutil).
std::atomic<int> g_decodeErrors{0};

void CountErrors(void* avcl, int level, const char* format, va_list args)
{
    if (level <= AV_LOG_ERROR)
        ++g_decodeErrors;
    av_log_default_callback(avcl, level, format, args);
}

} // namespace

class TestLiveSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fx.Start(QString::fromLatin1(kFleet), QStringLiteral("Cam"), kHostileName),
                 qPrintable(m_fx.error));
        QVERIFY(m_records.isValid());
        SetRecordFolder(m_records.path() + QStringLiteral("/manual/deep"));
    }

    void liveDecodesAndRecords_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("recordType");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("codec");
        QTest::newRow("H.264 to MP4") << 0 << 2 << QStringLiteral(".mp4") << QStringLiteral("h264");
        QTest::newRow("H.264 to AVI") << 0 << 1 << QStringLiteral(".avi") << QStringLiteral("h264");
        QTest::newRow("H.265 to raw") << 1 << 1 << QStringLiteral(".h265") << QStringLiteral("hevc");
    }
    void liveDecodesAndRecords()
    {
        QFETCH(int, channel);
        QFETCH(int, recordType);
        QFETCH(QString, extension);
        QFETCH(QString, codec);

        LiveSession session(m_fx.deviceId, channel, &m_fx.pool, &m_fx.registry);
        session.SetStreamType(1);
        TestPane pane;
        QCOMPARE(session.Start(&pane, nullptr, 0, WND_KIND_LIVE), 0);
        const int port = session.DecodePort();
        QVERIFY(port >= 0 && port < DecodeChannelPool::kLivePorts);
        int free = -1;
        QCOMPARE(m_fx.pool.FindFreePort(&free), 0);
        QVERIFY(free != port); // marked used
        QTRY_VERIFY_WITH_TIMEOUT(!pane.Frame().isNull(), 20000);
        const QImage first = pane.Frame();
        QTRY_VERIFY_WITH_TIMEOUT(pane.Frame() != first, 10000);

        QVERIFY(session.StartRecord(recordType));
        QVERIFY(session.IsRecording());
        // The file is made at the start under a hidden name; the recording begins in it at the next key
        // frame (one a second) that the decode thread reaches; a second of frames follows.
        const QString folder = m_records.path() + QStringLiteral("/manual/deep");
        const auto written = [&] {
            qint64 bytes = 0;
            for (const QFileInfo& f : QDir(folder).entryInfoList(
                     {QStringLiteral("*") + QLatin1String(ownfiles::kPartialMark) + QStringLiteral("*")},
                     QDir::Files | QDir::Hidden))
                bytes += f.size();
            return bytes;
        };
        QTRY_VERIFY_WITH_TIMEOUT(written() > 0, 30000);
        QVERIFY(WaitForPackets(session, 25));
        session.StopRecord();
        QVERIFY(!session.IsRecording());

        // The file lies in the record folder under a name that stayed inside it.
        const QString name = session.RecordFileName();
        QVERIFY2(
            QRegularExpression(
                QStringLiteral("^00_\\.__Gate_\\.__x__%1_\\d{8}_\\d{6}\\%2$").arg(channel + 1).arg(extension))
                .match(name)
                .hasMatch(),
            qPrintable(name));
        const QString path = session.RecordFolder() + QLatin1Char('/') + name;
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QCOMPARE(QFileInfo(path).canonicalPath(),
                 QDir(m_records.path() + QStringLiteral("/manual/deep")).canonicalPath());
        const QStringList video =
            QString::fromStdString(testmedia::readVideo(path.toStdString())).split(QLatin1Char(','));
        QCOMPARE(video.size(), 4);
        QCOMPARE(video[0], codec);
        QCOMPARE(video[1], QStringLiteral("352"));
        QCOMPARE(video[2], QStringLiteral("288"));
        QVERIFY2(video[3].toInt() >= 10, qPrintable(video[3]));
        QCOMPARE(QString::fromStdString(testmedia::readDecodeErrors(path.toStdString())), QString());

        QCOMPARE(session.Stop(&pane, nullptr), 0);
        QCOMPARE(session.StreamHandle(), 0);
        QCOMPARE(session.DecodePort(), -1);
        QCOMPARE(m_fx.pool.GetChannel(port)->IsOpen(), false);
        QCOMPARE(m_fx.pool.FindFreePort(&free), 0);
        QCOMPARE(free, 0);
    }

    // Switching between main and sub stream goes on decoding into the same pane: the picture size
    // changes, pictures keep coming, and the decoder never decodes one stream's frames with the
    // other's parameter sets.
    void streamSwitchKeepsFramesFlowing()
    {
        av_log_set_callback(&CountErrors);
        g_decodeErrors = 0;
        LiveSession session(m_fx.deviceId, 0, &m_fx.pool, &m_fx.registry);
        session.SetStreamType(1);
        TestPane pane;
        QSignalSpy resized(&pane, &TestPane::sig_VideoResize);
        QCOMPARE(session.Start(&pane, nullptr, 0, WND_KIND_LIVE), 0);
        QTRY_VERIFY_WITH_TIMEOUT(resized.count() >= 1, 20000);
        QCOMPARE(resized.last(), (QList<QVariant>{352, 288}));
        QVERIFY(session.StartRecord(0));
        for (int expected : {2, 1, 2}) {
            const int port = session.DecodePort();
            QCOMPARE(session.SwitchStream(), 0);
            QCOMPARE(session.StreamType(), expected);
            QCOMPARE(session.DecodePort(), port);
            QVERIFY(session.IsRecording());
            const QSize size = expected == 2 ? QSize(176, 144) : QSize(352, 288);
            QTRY_VERIFY_WITH_TIMEOUT(resized.last() == (QList<QVariant>{size.width(), size.height()}), 10000);
            const QImage seen = pane.Frame();
            QVERIFY(WaitForPackets(session, 25));
            QTRY_VERIFY_WITH_TIMEOUT(pane.Frame() != seen, 10000);
        }
        session.StopRecord();
        QCOMPARE(session.Stop(nullptr, nullptr), 0);
        QCOMPARE(session.GetWindowCount(), 0);
        av_log_set_callback(&av_log_default_callback);
        QCOMPARE(g_decodeErrors.load(), 0);
    }

    // A refused switch leaves the session idle with its port free.
    void failedSwitchStopsTheSession()
    {
        LiveSession session(m_fx.deviceId, 0, &m_fx.pool, &m_fx.registry);
        session.SetStreamType(1);
        TestPane pane;
        QCOMPARE(session.Start(&pane, nullptr, 0, WND_KIND_LIVE), 0);
        const int port = session.DecodePort();
        QVERIFY(session.StartRecord(0));
        QCOMPARE(m_fx.sim.control(QStringLiteral("fail Cam stream -11204")), QStringLiteral("OK"));
        QCOMPARE(session.SwitchStream(), -11204);
        QCOMPARE(session.StreamHandle(), 0);
        QCOMPARE(session.DecodePort(), -1);
        QVERIFY(!session.IsRecording());
        QCOMPARE(m_fx.pool.GetChannel(port)->IsOpen(), false);
        QCOMPARE(m_fx.pool.GetChannel(port)->GetWindowCount(), 0);
        QCOMPARE(m_fx.pool.SetPortFree(port, 1), 0);
        int free = -1;
        QCOMPARE(m_fx.pool.FindFreePort(&free), 0);
        QCOMPARE(free, 0);
    }

    void secondWindowKeepsTheStream()
    {
        LiveSession session(m_fx.deviceId, 0, &m_fx.pool, &m_fx.registry);
        session.SetStreamType(2);
        TestPane one, two;
        QCOMPARE(session.Start(&one, nullptr, 0, WND_KIND_LIVE), 0);
        session.AddWindow(&two, nullptr, WND_KIND_LIVE);
        QCOMPARE(session.GetWindowCount(), 2);
        QVERIFY(session.HasWindow(&two));
        QTRY_VERIFY_WITH_TIMEOUT(!two.Frame().isNull() && !one.Frame().isNull(), 20000);
        QCOMPARE(session.Stop(&one, nullptr), 1);
        QVERIFY(session.StreamHandle() != 0);
        const QImage seen = two.Frame();
        QTRY_VERIFY_WITH_TIMEOUT(two.Frame() != seen, 10000);
        TestPane three;
        session.MoveWindow(&two, &three);
        QVERIFY(!session.HasWindow(&two));
        QTRY_VERIFY_WITH_TIMEOUT(!three.Frame().isNull(), 10000);
        QCOMPARE(session.Stop(&three, nullptr), 0);
        QCOMPARE(session.StreamHandle(), 0);
    }

    // The stall test stays quiet while data flows, reports once when devsim stalls, and once when
    // the data comes back.
    void stallTest()
    {
        LiveSession session(m_fx.deviceId, 0, &m_fx.pool, &m_fx.registry);
        session.SetStreamType(2);
        TestPane pane;
        QCOMPARE(session.Start(&pane, nullptr, 0, WND_KIND_LIVE), 0);
        // The first period after a start is a grace period even without data.
        QCOMPARE(session.CheckDataStall(), int(LiveSession::kStallNone));
        QVERIFY(WaitForPackets(session, 5));
        for (int i = 0; i < 6; ++i) { // not otherwise: data flows at 25 frames a second
            QVERIFY(WaitForPackets(session, 3));
            QCOMPARE(session.CheckDataStall(), int(LiveSession::kStallNone));
        }
        QCOMPARE(m_fx.sim.control(QStringLiteral("stall Cam 2500")), QStringLiteral("OK"));
        // Periods of 300 ms: one of them sees no new buffer and reports once, the next stay quiet.
        QElapsedTimer t;
        t.start();
        QCOMPARE(PollStall(session, LiveSession::kStallStopped, t, 2400), QStringLiteral("reported"));
        const int atStall = session.PacketCount();
        QCOMPARE(PollStall(session, LiveSession::kStallResumed, t, 15000), QStringLiteral("reported"));
        QVERIFY(session.PacketCount() > atStall);
        QVERIFY(WaitForPackets(session, 3));
        QCOMPARE(session.CheckDataStall(), int(LiveSession::kStallNone));
        QCOMPARE(session.Stop(&pane, nullptr), 0);
    }

    void colourVolumeAndRectangles()
    {
        LiveSession session(m_fx.deviceId, 0, &m_fx.pool, &m_fx.registry);
        session.SetStreamType(2);
        TestPane pane;
        // Without a stream nothing reaches a decoder.
        QVERIFY(!session.SetColor(10, 20, 30, 40));
        int level = -1;
        QVERIFY(!session.GetVolume(&level));
        QCOMPARE(session.Start(&pane, nullptr, 0, WND_KIND_LIVE), 0);
        QVERIFY(session.SetColor(10, 20, 30, 40));
        int b = 0, c = 0, s = 0, h = 0;
        QVERIFY(session.GetColor(&b, &c, &s, &h));
        QCOMPARE((QList<int>{b, c, s, h}), (QList<int>{10, 20, 30, 40}));
        for (int set : {10, 0, 1, 5, 9}) {
            QVERIFY(session.SetVolume(set));
            QVERIFY(session.GetVolume(&level));
            QCOMPARE(level, set);
        }
        QVERIFY(session.SetVolume(11)); // taken as 10
        QVERIFY(session.GetVolume(&level));
        QCOMPARE(level, 10);
        // Rectangles reach the pane's renderer while pictures keep coming.
        QTRY_VERIFY_WITH_TIMEOUT(!pane.Frame().isNull(), 20000);
        session.SetZoomRect(&pane, 0, 0, 160, 180, true);
        session.SetDrawRect(&pane, 10, 10, 100, 100);
        const QImage zoomedFrom = pane.Frame();
        QTRY_VERIFY_WITH_TIMEOUT(pane.Frame() != zoomedFrom, 10000);
        session.SetZoomRect(&pane, 0, 0, 0, 0, false);
        QVERIFY(session.OpenSound(true));
        const QString shot = m_records.path() + QStringLiteral("/shot.jpg");
        QVERIFY(session.CatchPic(shot.toUtf8().constData(), 0));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(shot).size() > 0, 5000);
        QCOMPARE(session.Stop(nullptr, nullptr), 0);
    }

    // A refused start keeps no port: stopping that idle session later (as a channel stop does) leaves
    // the stream that took the port meanwhile playing, and the stall watch has nothing to say of it.
    void refusedSessionTouchesNoOtherStream()
    {
        TestPane refusedPane, pane;
        LiveSession refused(m_fx.deviceId, 1, &m_fx.pool, &m_fx.registry);
        refused.SetStreamType(2);
        QCOMPARE(m_fx.sim.control(QStringLiteral("fail Cam stream -11202")), QStringLiteral("OK"));
        QCOMPARE(refused.Start(&refusedPane, nullptr, 0, WND_KIND_LIVE), -11202);
        QCOMPARE(refused.DecodePort(), -1);

        LiveSession streaming(m_fx.deviceId, 0, &m_fx.pool, &m_fx.registry);
        streaming.SetStreamType(2);
        QCOMPARE(streaming.Start(&pane, nullptr, 0, WND_KIND_LIVE), 0);
        const int port = streaming.DecodePort();
        QCOMPARE(refused.Stop(nullptr, nullptr), 0);
        QVERIFY(m_fx.pool.GetChannel(port)->IsOpen());
        QCOMPARE(m_fx.pool.GetChannel(port)->GetWindowCount(), 1);
        int free = -1;
        QCOMPARE(m_fx.pool.FindFreePort(&free), 0);
        QVERIFY(free != port);
        QVERIFY(WaitForPackets(streaming, 3));
        for (int pass = 0; pass < 3; ++pass)
            QCOMPARE(refused.CheckDataStall(), int(LiveSession::kStallNone));
        QCOMPARE(streaming.Stop(&pane, nullptr), 0);
    }

    // Refusals: no free port, a device the data manager does not hold, a stream the device refuses.
    void refusals()
    {
        TestPane pane;
        const QString before = Streams(m_fx.sim);
        for (int p = 0; p < DecodeChannelPool::kLivePorts; ++p)
            m_fx.pool.SetPortFree(p, 0);
        LiveSession full(m_fx.deviceId, 0, &m_fx.pool, &m_fx.registry);
        QCOMPARE(full.Start(&pane, nullptr, 0, WND_KIND_LIVE), LiveSession::kErrorNoResource);
        for (int p = 0; p < DecodeChannelPool::kLivePorts; ++p)
            m_fx.pool.SetPortFree(p, 1);
        QCOMPARE(Streams(m_fx.sim), before); // no stream was asked for

        // No record folder configured: nothing is written (least of all at the file-system root).
        {
            LiveSession session(m_fx.deviceId, 0, &m_fx.pool, &m_fx.registry);
            QCOMPARE(session.Start(&pane, nullptr, 0, WND_KIND_LIVE), 0);
            SetRecordFolder(QString());
            QVERIFY(!session.StartRecord(0));
            QVERIFY(!session.IsRecording());
            SetRecordFolder(m_records.path() + QStringLiteral("/manual/deep"));
            QCOMPARE(session.Stop(&pane, nullptr), 0);
        }

        LiveSession unknown(m_fx.deviceId + 100, 0, &m_fx.pool, &m_fx.registry);
        QCOMPARE(unknown.Start(&pane, nullptr, 0, WND_KIND_LIVE), LiveSession::kErrorNoResource);
        QVERIFY(!unknown.StartRecord(0));

        LiveSession refused(m_fx.deviceId, 0, &m_fx.pool, &m_fx.registry);
        QCOMPARE(m_fx.sim.control(QStringLiteral("fail Cam stream -11202")), QStringLiteral("OK"));
        QCOMPARE(refused.Start(&pane, nullptr, 0, WND_KIND_LIVE), -11202);
        int free = -1;
        QCOMPARE(m_fx.pool.FindFreePort(&free), 0);
        QCOMPARE(free, 0);
        QCOMPARE(m_fx.pool.GetChannel(0)->IsOpen(), false);
        QCOMPARE(m_fx.pool.GetChannel(0)->GetWindowCount(), 0);
        QCOMPARE(Streams(m_fx.sim), before);
    }

private:
    static void SetRecordFolder(const QString& folder)
    {
        StorageFolders storage = CAppContext::GetInstance()->GetStorageFolders();
        storage.handleRecord = folder;
        CAppContext::GetInstance()->SetStorageFolders(storage);
    }
    SessionFixture m_fx;
    QTemporaryDir m_records;
};

QTEST_MAIN(TestLiveSession)
#include "tst_livesession.moc"
