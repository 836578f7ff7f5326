// The microphone capture on Qt Multimedia, without a sound device: an injected input writes known PCM
// in uneven pieces, the null back end (ZORVIK_AUDIO=null) writes silence. Blocks arrive at exactly the
// asked size and in order, from any caller thread's open, and stop at close.
#include <QtTest>
#include <atomic>
#include <mutex>
#include <thread>

#include "CAudioCollection.h"

namespace {

// Writes a counting byte pattern into the sink in pieces of the given sizes, one piece per event-loop
// turn, as an audio input does.
class PatternInput : public PcmInput {
public:
    PatternInput(QList<int> pieces, bool startOk) : m_pieces(std::move(pieces)), m_startOk(startOk) {}
    bool Start(QIODevice* sink, const QAudioFormat& format) override
    {
        format_ = format;
        if (!m_startOk)
            return false;
        m_sink = sink;
        QObject::connect(&m_timer, &QTimer::timeout, [this] { WriteNext(); });
        m_timer.start(1);
        return true;
    }
    void Stop() override
    {
        m_timer.stop();
        m_sink = nullptr;
    }
    QAudioFormat format_;

private:
    void WriteNext()
    {
        if (!m_sink || m_next >= m_pieces.size())
            return;
        QByteArray piece(m_pieces[m_next++], 0);
        for (char& c : piece)
            c = char(m_written++ & 0xFF);
        m_sink->write(piece);
    }
    QList<int> m_pieces;
    bool m_startOk;
    QTimer m_timer;
    QIODevice* m_sink = nullptr;
    int m_next = 0;
    int m_written = 0;
};

struct Collected {
    std::mutex mutex;
    QList<QByteArray> blocks;
    int Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(blocks.size());
    }
};
Collected g_collected;

int Collect(char* block, int length, void* user)
{
    auto* c = user ? static_cast<Collected*>(user) : &g_collected;
    std::lock_guard<std::mutex> lock(c->mutex);
    c->blocks << QByteArray(block, length);
    return 0;
}

void* CollectFn()
{
    return reinterpret_cast<void*>(&Collect);
}

} // namespace

class TestAudioCollection : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_capture = std::make_unique<CAudioCollection>();
        std::lock_guard<std::mutex> lock(g_collected.mutex);
        g_collected.blocks.clear();
    }
    void cleanup() { m_capture.reset(); }

    void blocksOfExactlyTheAskedSize()
    {
        Collected got;
        PatternInput* input = nullptr;
        m_capture->SetInputFactory([&] {
            auto p = std::make_unique<PatternInput>(QList<int>{1, 7, 320, 1000, 33, 2, 600, 1}, true);
            input = p.get();
            return p;
        });
        QVERIFY(m_capture->OpenAudioRecord(CollectFn(), 16, 8000, 320, 0,
                                           long(reinterpret_cast<intptr_t>(&got))));
        QVERIFY(m_capture->IsOpen());
        QCOMPARE(input->format_.sampleRate(), 8000);
        QCOMPARE(input->format_.channelCount(), 1);
        QCOMPARE(input->format_.sampleFormat(), QAudioFormat::Int16);
        QTRY_COMPARE_WITH_TIMEOUT(got.Count(), 6, 5000); // 1964 bytes: six blocks, 44 left over
        QByteArray all;
        for (const QByteArray& b : got.blocks) {
            QCOMPARE(b.size(), 320);
            all += b;
        }
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(uint8_t(all[i]), uint8_t(i & 0xFF));
        // A second open while open changes nothing.
        QVERIFY(!m_capture->OpenAudioRecord(CollectFn(), 16, 8000, 160, 0, 0));
        m_capture->CloseAudioRecord();
        QVERIFY(!m_capture->IsOpen());
        m_capture->CloseAudioRecord(); // closing when closed does nothing
    }

    // The user value 0 is a value like any other: the callback still gets the blocks.
    void userValueZeroStillCalls()
    {
        m_capture->SetInputFactory([] { return std::make_unique<PatternInput>(QList<int>{500}, true); });
        QVERIFY(m_capture->OpenAudioRecord(CollectFn(), 8, 16000, 100, 0, 0));
        QTRY_COMPARE_WITH_TIMEOUT(g_collected.Count(), 5, 5000);
        m_capture->CloseAudioRecord();
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("callback");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("inputStarts");
        QTest::newRow("no callback") << false << 16 << 8000 << 320 << true;
        QTest::newRow("12 bits") << true << 12 << 8000 << 320 << true;
        QTest::newRow("rate 0") << true << 16 << 0 << 320 << true;
        QTest::newRow("no length") << true << 16 << 8000 << 0 << true;
        QTest::newRow("half a sample") << true << 16 << 8000 << 321 << true;
        QTest::newRow("over 64 KiB") << true << 16 << 8000 << 65538 << true;
        QTest::newRow("input fails") << true << 16 << 8000 << 320 << false;
    }
    void refusals()
    {
        QFETCH(bool, callback);
        QFETCH(int, bits);
        QFETCH(int, rate);
        QFETCH(int, length);
        QFETCH(bool, inputStarts);
        m_capture->SetInputFactory(
            [inputStarts] { return std::make_unique<PatternInput>(QList<int>{4000}, inputStarts); });
        QVERIFY(!m_capture->OpenAudioRecord(callback ? CollectFn() : nullptr, bits, rate, length, 0, 0));
        QVERIFY(!m_capture->IsOpen());
        QTest::qWait(20); // nothing may arrive: there is no capture
        QCOMPARE(g_collected.Count(), 0);
    }

    // Open and close from another thread wait for the owner thread's slots.
    void openAndCloseFromAnotherThread()
    {
        m_capture->SetInputFactory([] { return std::make_unique<PatternInput>(QList<int>{640, 640}, true); });
        std::atomic<int> stage{0};
        bool opened = false, openWhenClosed = true;
        std::thread caller([&] {
            opened = m_capture->OpenAudioRecord(CollectFn(), 16, 8000, 320, 0, 0);
            stage = 1;
            while (stage.load() != 2)
                std::this_thread::yield();
            m_capture->CloseAudioRecord();
            openWhenClosed = m_capture->IsOpen();
            stage = 3;
        });
        QTRY_COMPARE_WITH_TIMEOUT(stage.load(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(g_collected.Count(), 4, 5000);
        stage = 2;
        QTRY_COMPARE_WITH_TIMEOUT(stage.load(), 3, 5000);
        caller.join();
        QVERIFY(opened);
        QVERIFY(!openWhenClosed);
    }

    // Without a sound device (ZORVIK_AUDIO=null) the default input delivers silence in real time.
    void nullBackEndDeliversSilence()
    {
        QCOMPARE(qgetenv("ZORVIK_AUDIO"), QByteArray("null"));
        QVERIFY(m_capture->OpenAudioRecord(CollectFn(), 16, 8000, 320, 0, 0));
        QTRY_VERIFY_WITH_TIMEOUT(g_collected.Count() >= 5, 5000); // 20 ms a block
        m_capture->CloseAudioRecord();
        const int count = g_collected.Count();
        QTest::qWait(100);
        QCOMPARE(g_collected.Count(), count); // nothing after the close
        for (const QByteArray& b : g_collected.blocks)
            QCOMPARE(b, QByteArray(320, 0));
    }

    void sinkWithoutCallbackTakesEverything()
    {
        QMyIODevice sink;
        QVERIFY(sink.open(QIODevice::ReadWrite));
        QCOMPARE(sink.write(QByteArray(777, 'x')), qint64(777));
        char buffer[8];
        QCOMPARE(sink.read(buffer, sizeof buffer), qint64(0));
    }

    void singleton()
    {
        CAudioCollection* a = CAudioCollection::GetInstance();
        QCOMPARE(CAudioCollection::GetInstance(), a);
        CAudioCollection::ReleaseInstance();
    }

private:
    std::unique_ptr<CAudioCollection> m_capture;
};

QTEST_GUILESS_MAIN(TestAudioCollection)
#include "tst_audiocollection.moc"
