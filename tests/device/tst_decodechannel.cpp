// Decode channels and their pool without video: windows, the decoder chosen for a recording, the port
// ranges, the talk-audio ports and the decode-password notices. The decoder is the runnable tree's
// libPlayApi.so (type 0, serving family 0).
#include "TestPaths.h"
#include <QTemporaryDir>
#include <QtTest>

#include "DecodeChannelPool.h"
#include "NewPlayer.h"
#include "SdkRegistry.h"
#include "TestPane.h"

// Each test builds its own channel or pool on the shared registry and store; the registry is
// loaded once in initTestCase, and every later test depends on that load having returned 0.
class TestDecodeChannel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(m_registry.LoadAll(), 0); }

    void windowsAreKeptOnce()
    {
        CDecodeChannel channel(5, &m_registry, &m_store);
        TestPane pane, single;
        QSignalSpy resized(&pane, &TestPane::sig_VideoResize);
        QSignalSpy singleResized(&single, &TestPane::sig_VideoResize);
        channel.AddWindow(&pane, WND_KIND_LIVE);
        // Adding the same pane a second time does not add another entry, so the count below is 2:
        // the pane once and the single window once.
        channel.AddWindow(&pane, WND_KIND_LIVE);
        channel.AddWindow(&single, WND_KIND_SINGLE);
        QCOMPARE(channel.GetWindowCount(), 2);
        QVERIFY(channel.HasWindow(&pane));
        QVERIFY(m_store.Find(nullptr) == nullptr);
        QCOMPARE(channel.RemoveWindow(&pane), 1);
        QVERIFY(!channel.HasWindow(&pane));
        QCOMPARE(channel.RemoveWindow(&pane), 1); // not shown any more: nothing
        // Not open: the decoder refuses to stop, the windows go all the same.
        QVERIFY(!channel.StopPlay());
        QCOMPARE(channel.GetWindowCount(), 0);
        // The live pane gets exactly one resize signal, carrying 0, 0, after its windows are
        // dropped; the polling wait allows for delivery through the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(resized.count(), 1, 5000);
        QCOMPARE(resized.at(0), (QList<QVariant>{0, 0}));
        // Run pending events first, so a queued signal for the single window would already have
        // arrived before its count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(singleResized.count(), 0); // the single window gets no size signals
    }

    void withoutDecoderEverythingFails()
    {
        CDecodeChannel channel(6, &m_registry, &m_store);
        QVERIFY(!channel.OpenStream(7, true)); // family 7: no decoder of type 7
        // The requested family is remembered even though no decoder opened for it.
        QCOMPARE(channel.DecodeType(), 7);
        QVERIFY(!channel.IsOpen());
        QVERIFY(!channel.PlaySound());
        QCOMPARE(channel.GetPlayPos(), 0.0f);
        QCOMPARE(channel.GetVolume(), 0);
        QVERIFY(!channel.ResetBuffer());
        QVERIFY(channel.CloseStream()); // closed: nothing to do
    }

    void openingTwiceDoesNotReopen()
    {
        CDecodeChannel channel(7, &m_registry, &m_store);
        QVERIFY(channel.OpenStream(0, true));
        // Opening an open channel still answers true.
        QVERIFY(channel.OpenStream(0, true));
        QVERIFY(channel.CloseStream());
        QVERIFY(!channel.IsOpen());
        QVERIFY(channel.CloseStream());
    }

    void recordingDecoder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("type");
        // The 5-byte tag plus 1031 filler bytes; the row below adds one more byte for 1037.
        const QByteArray dv = QByteArray("264DV") + QByteArray(1031, 'x'); // 1036 bytes
        QTest::newRow("family from the name") << "05_1_20240101.h264" << QByteArray("x") << 5;
        QTest::newRow("avi container") << "05_1_20240101.avi" << QByteArray("x") << 0;
        QTest::newRow("mp4 container") << "05_1_20240101.mp4" << QByteArray("x") << 0;
        // The container check is case-sensitive: ".MP4" falls back to family 5 taken from the
        // leading "05".
        QTest::newRow("upper-case extension is no container") << "05_1.MP4" << QByteArray("x") << 5;
        // With the tag, a 1037-byte file gets type 0, while the exact 1036-byte file below keeps
        // family 5, so the tag counts only above 1036 bytes.
        QTest::newRow("264DV file") << "05_1.h264" << (dv + "y") << 0;
        QTest::newRow("264DV of 1036 bytes") << "05_1.h264" << dv << 5;
        QTest::newRow("no number") << "cam_1.h264" << QByteArray("x") << 0;
    }
    void recordingDecoder()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(int, type);
        // The directory and the file written for each row are removed when the row ends.
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        QCOMPARE(CDecodeChannel::FileDecodeType(m_registry, file.fileName().toUtf8().constData()), type);
    }

    void poolSlotsAndPorts()
    {
        DecodeChannelPool pool(&m_registry, &m_store, nullptr);
        // 91 channels are refused, and the refused call leaves no channel behind; 90 are accepted
        // as slots 0 to 89, each slot's port equal to its index.
        QVERIFY(!pool.CreateChannels(91));
        QVERIFY(!pool.GetChannel(0));
        QVERIFY(pool.CreateChannels(90));
        QVERIFY(pool.GetChannel(89));
        QCOMPARE(pool.GetChannel(89)->Port(), 89);
        QVERIFY(!pool.GetChannel(90));
        QVERIFY(!pool.GetChannel(-1));

        int port = -1;
        // FindFreePort answers 0 and writes the lowest free port, or answers -1 when none is free;
        // SetPortFree with 0 marks a port used and with 1 marks it free.
        QCOMPARE(pool.FindFreePort(&port), 0);
        QCOMPARE(port, 0);
        QCOMPARE(pool.FindFreePort(&port), 0); // searching does not mark
        QCOMPARE(port, 0);
        pool.SetPortFree(0, 0);
        pool.SetPortFree(1, 0);
        QCOMPARE(pool.FindFreePort(&port), 0);
        QCOMPARE(port, 2);
        for (int p = 0; p < DecodeChannelPool::kLivePorts; ++p)
            QCOMPARE(pool.SetPortFree(p, 0), 0);
        QCOMPARE(pool.FindFreePort(&port), -1);
        // The live ports are 0 to 63: 64 is refused below while 63 is taken.
        QCOMPARE(pool.SetPortFree(64, 1), -1); // outside the live ports: nothing changes
        QCOMPARE(pool.SetPortFree(-1, 1), -1);
        QCOMPARE(pool.FindFreePort(&port), -1);
        pool.SetPortFree(63, 1);
        QCOMPARE(pool.FindFreePort(&port), 0);
        QCOMPARE(port, 63);
    }

    void talkAudioPorts_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("opens");
        // Only ports 99 and 100 open talk playback; a channel port, 101, a family without a
        // decoder and family -1 all fail in open, input and close alike.
        QTest::newRow("port 99, family 0") << 99 << 0 << true;
        QTest::newRow("port 100, family 0") << 100 << 0 << true;
        QTest::newRow("a channel port") << 3 << 0 << false;
        QTest::newRow("port 101") << 101 << 0 << false;
        QTest::newRow("family without decoder") << 99 << 7 << false;
        QTest::newRow("family -1") << 99 << -1 << false;
    }
    void talkAudioPorts()
    {
        QFETCH(int, port);
        QFETCH(int, family);
        QFETCH(bool, opens);
        DecodeChannelPool pool(&m_registry, &m_store, nullptr);
        QCOMPARE(pool.OpenTalkPlayback(port, family), opens);
        // 160 bytes, only the first set and the rest zero.
        const unsigned char alaw[160] = {0xd5};
        QCOMPARE(pool.InputTalkAudio(port, family, alaw, sizeof alaw, 0), opens);
        QCOMPARE(pool.CloseTalkPlayback(port, family), opens);
        QVERIFY(!pool.CloseTalkPlayback(port, family)); // never open (any more): false
    }

    void passwordNoticesAreThrottled()
    {
        QVector<Inner_Msg_t> notices;
        // The pool reads the time only through this injected clock, so the loop below advances it
        // one unit per call.
        int64_t now = 1000;
        DecodeChannelPool pool(
            &m_registry, &m_store, [&](const Inner_Msg_t& msg) { notices << msg; }, [&] { return now; });
        void* user = &pool;
        // Repeats of the same slot and value are sent only once more than 10 units have passed
        // since the last notice: 1000, then 1011, then 1022.
        for (int second = 0; second < 23; ++second, ++now)
            DecodeChannelPool::OnDecodePassword(3, 7, user);
        QCOMPARE(notices.size(), 3);                     // at 1000, 1011, 1022
        // At 1023, a new value for the slot is sent without waiting.
        DecodeChannelPool::OnDecodePassword(3, 8, user); // another value: at once
        QCOMPARE(notices.size(), 4);
        QCOMPARE(notices.last().id, int(MSG_GUI_DECODE_PASSWORD));
        QCOMPARE(notices.last().kind, int(MSG_KIND_NOTIFY));
        // param[0] carries the slot and param[6] the value.
        QCOMPARE(notices.last().param[0], intptr_t(3));
        QCOMPARE(notices.last().param[6], intptr_t(8));
        // Slot 90 is refused even though the pool here created no channels, so the slot range is
        // checked on its own.
        DecodeChannelPool::OnDecodePassword(90, 1, user); // outside the slots: ignored
        DecodeChannelPool::OnDecodePassword(-1, 1, user);
        // The static callback reaches the pool only through the user pointer; a null one sends
        // nothing.
        DecodeChannelPool::OnDecodePassword(3, 9, nullptr);
        QCOMPARE(notices.size(), 4);
    }

private:
    // The registry loads decoders from the test binaries' directory.
    SdkRegistry m_registry{TestPaths::BinDir()};
    // One store shared by every channel and pool of the tests.
    NewPlayer m_store;
};

QTEST_MAIN(TestDecodeChannel)
#include "tst_decodechannel.moc"
