// Live video end to end: devsim streams reach the plug-in loaded by the registry (NetSdkApi), go into a
// decode channel of the pool (PlaySdkApi), and come out of the frame store as pane-sized pictures of
// devsim's test clip, for H.264 and H.265, main and sub stream.
#include <QtTest>

#include "DevsimBars.h"
#include "LiveDevsim.h"
#include "TestPane.h"

namespace {

// Channel 0 H.264, channel 1 H.265.
const char* const kFleet = "[fleet]\nclip_seconds=1\n"
                           "[device.Demo DVR]\ntype=dvr\nanalog=2\ndigital=0\naudio=0\nh265=1\n"
                           "main=704x576\nsub=352x288\n";

// A live stream into a channel, its frames and bytes counted (on the login's receive thread).
struct CountedStream {
    CDecodeChannel* channel = nullptr;
    std::atomic<qint64> bytes{0};
    std::atomic<int> frames{0};
};

int OnCountedData(int handle, int dataType, const unsigned char* data, int length, void* user)
{
    auto* s = static_cast<CountedStream*>(user);
    s->bytes += length;
    ++s->frames;
    return LiveDevsim::OnLiveData(handle, dataType, data, length, s->channel);
}

} // namespace

class TestDecodeLive : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString failed = m_live.start(kFleet, QStringLiteral("Demo DVR"));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    void cleanupTestCase() { m_live.logout(); }

    void liveVideoReachesThePane_data()
    {
        QTest::addColumn<int>("deviceChannel");
        QTest::addColumn<int>("streamType");
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<bool>("h265");
        QTest::newRow("H.264 main") << 0 << 0 << QSize(704, 576) << false;
        QTest::newRow("H.265 main") << 1 << 0 << QSize(704, 576) << true;
        QTest::newRow("H.264 sub") << 0 << 2 << QSize(352, 288) << false;
        QTest::newRow("H.265 sub") << 1 << 2 << QSize(352, 288) << true;
    }
    void liveVideoReachesThePane()
    {
        QFETCH(int, deviceChannel);
        QFETCH(int, streamType);
        QFETCH(QSize, pictureSize);
        QFETCH(bool, h265);

        int port = -1;
        QCOMPARE(m_live.pool.FindFreePort(&port), 0);
        CDecodeChannel* channel = m_live.pool.GetChannel(port);
        QVERIFY(channel);
        TestPane pane(QSize(320, 180));
        QSignalSpy resized(&pane, &TestPane::sig_VideoResize);
        channel->AddWindow(&pane, WND_KIND_LIVE);
        QVERIFY(channel->OpenStream(0, true));
        QVERIFY(channel->StartPlay(nullptr));
        m_live.pool.SetPortFree(port, 0);

        int streamError = 0;
        NetSdkApi* net = m_live.net();
        const int stream = net->StartRealPlay(m_live.login, deviceChannel, streamType, 0,
                                              &LiveDevsim::OnLiveData, channel, &streamError);
        QVERIFY2(stream > 0, qPrintable(QStringLiteral("stream error %1").arg(streamError)));

        // Two different pictures of the clip at the pane's size.
        QTRY_VERIFY_WITH_TIMEOUT(!pane.Frame().isNull(), 20000);
        const QImage first = pane.Frame();
        QTRY_VERIFY_WITH_TIMEOUT(pane.Frame().cacheKey() != first.cacheKey() && pane.Frame() != first, 10000);
        const QImage later = pane.Frame();
        const bool isH265 = channel->GetH265();

        QVERIFY(net->StopRealPlay(stream, m_live.login, deviceChannel));
        QVERIFY(channel->StopPlay());
        QVERIFY(channel->CloseStream());
        m_live.pool.SetPortFree(port, 1);
        QCOMPARE(channel->GetWindowCount(), 0);

        QCOMPARE(isH265, h265);
        QCOMPARE(first.size(), QSize(320, 180));
        const int row = first.height() * 4 / 5; // below the moving square and the frame counter
        QVERIFY2(DevsimBarsSeen(first, row) >= 6, qPrintable(QString::number(DevsimBarsSeen(first, row))));
        QVERIFY(DevsimBarsSeen(later, row) >= 6);

        // The pane heard the picture size once, then 0 x 0 when it was removed.
        QTRY_COMPARE_WITH_TIMEOUT(resized.count(), 2, 5000);
        QCOMPARE(resized.at(0), (QList<QVariant>{pictureSize.width(), pictureSize.height()}));
        QCOMPARE(resized.at(1), (QList<QVariant>{0, 0}));
    }

    // devsim's motion clip (the benchmarks' camera-like stream): a moving picture at a camera's bit rate
    // (about 650 kbit/s at 352x288), decoded into the pane; an unknown clip name keeps devsim from
    // starting.
    void motionClipMovesAtACameraBitRate()
    {
        DevsimProcess bad;
        QVERIFY(!bad.start(QStringLiteral("[fleet]\nclip=stills\n[device.cam]\ntype=ipc\n")));

        DevsimProcess sim;
        QVERIFY2(sim.start(QStringLiteral("[fleet]\nclip_seconds=1\nclip=motion\n"
                                          "[device.cam]\ntype=ipc\naudio=0\nmain=352x288\nsub=176x144\n"),
                           120000),
                 qPrintable(sim.error()));
        NetSdkApi* net = m_live.net();
        LOGIN_DEVICE_INFO info{};
        int error = 0;
        const int login = net->LoginDevice("127.0.0.1", sim.port(QStringLiteral("cam")), "admin", "admin",
                                           &info, &error, QUEN_LOGIN_DIRECT);
        QVERIFY2(login > 0, qPrintable(QStringLiteral("login error %1").arg(error)));
        int port = -1;
        QCOMPARE(m_live.pool.FindFreePort(&port), 0);
        CountedStream counted;
        counted.channel = m_live.pool.GetChannel(port);
        TestPane pane(QSize(160, 90));
        counted.channel->AddWindow(&pane, WND_KIND_LIVE);
        QVERIFY(counted.channel->OpenStream(0, true));
        QVERIFY(counted.channel->StartPlay(nullptr));
        m_live.pool.SetPortFree(port, 0);
        const int stream = net->StartRealPlay(login, 0, 0, 0, &OnCountedData, &counted, &error);
        QVERIFY2(stream > 0, qPrintable(QStringLiteral("stream error %1").arg(error)));

        QTRY_VERIFY_WITH_TIMEOUT(!pane.Frame().isNull(), 20000);
        const QImage first = pane.Frame();
        QTRY_VERIFY_WITH_TIMEOUT(pane.Frame() != first, 5000); // the picture moves
        // Two loops of the clip, at 25 frames a second.
        const qint64 bytes0 = counted.bytes;
        const int frames0 = counted.frames;
        QTRY_VERIFY_WITH_TIMEOUT(counted.frames - frames0 >= 50, 10000);
        const double kbps = double(counted.bytes - bytes0) * 8 * 25 / (counted.frames - frames0) / 1000;

        QVERIFY(net->StopRealPlay(stream, login, 0));
        QVERIFY(counted.channel->StopPlay());
        QVERIFY(counted.channel->CloseStream());
        m_live.pool.SetPortFree(port, 1);
        net->Logout(login);

        QVERIFY2(kbps > 400 && kbps < 1000, qPrintable(QString::number(kbps)));
        QCOMPARE(first.size(), QSize(160, 90));
    }

private:
    LiveDevsim m_live;
};

QTEST_MAIN(TestDecodeLive)
#include "tst_decode_live.moc"
