// A live pane whose stream the decoder had to skip ahead says so in its tool tip: a backlog of video
// queued before the decoder starts puts the live port more than PLAYAPI_LIVE_LAG_LIMIT_MS behind, so it
// skips to a recent key frame once. The decoder is the runnable tree's libPlayApi.so, fed through a decode
// channel of a pool as a live session feeds it; the pane is a video label the channel draws into.
#include "TestPaths.h"
#include <QHelpEvent>
#include <QScopeGuard>
#include <QToolTip>
#include <QtTest>

#include "CInitLanguage.h"
#include "DecodeChannelPool.h"
#include "LiveSkipTip.h"
#include "NewPlayer.h"
#include "SdkRegistry.h"
#include "TestMedia.h"
#include "TestPane.h"

namespace {

constexpr const char* kSkipText = "LiveView.Skipped ahead %1 time(s) to a recent picture: this computer "
                                  "decodes the video more slowly than it arrives.";

// What a hover over the pane shows: the tool tip's text, empty when none opened.
QString HoverTip(QWidget* pane)
{
    QToolTip::hideText(); // it goes after a moment
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000))
        return QStringLiteral("the last tool tip stays");
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), pane->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(pane, &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class TestLiveSkipTip : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(m_registry.LoadAll(), 0);
        QVERIFY(m_pool.CreateChannels(DecodeChannelPool::kMaxChannels));
        std::string error;
        QVERIFY2(testmedia::encodePattern(AV_CODEC_ID_H264, 176, 144, kFrames, 25, m_video, &error),
                 error.c_str());
    }

    void paneTellsItsSkips_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("skips");
        // 5.6 s of video queued at once: the live port is 5.5 s behind at its start and skips once.
        QTest::newRow("5.6 s behind") << kFrames << 1;
        // 0.6 s queued: within the limit, every picture is shown and there is nothing to tell.
        QTest::newRow("0.6 s behind") << 15 << 0;
    }
    void paneTellsItsSkips()
    {
        QFETCH(int, frames);
        QFETCH(int, skips);
        CDecodeChannel* channel = m_pool.GetChannel(2);
        QVERIFY(channel);
        TestPane pane, idle;
        pane.show();
        idle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        LiveSkipTip tip(nullptr, &m_pool);
        tip.Watch(&pane);
        tip.Watch(&idle);
        channel->AddWindow(&pane, WND_KIND_LIVE);
        const auto closed = qScopeGuard([channel] {
            QToolTip::hideText();
            channel->StopPlay();
            channel->CloseStream();
        });
        QVERIFY(channel->OpenStream(0, true));
        testmedia::EncodedVideo queued = m_video;
        queued.frames.resize(size_t(frames));
        queued.key.resize(size_t(frames));
        const std::vector<uint8_t> backlog = testmedia::frameStream(queued, 1'700'000'000'000ULL, 40);
        QVERIFY(channel->InputData(backlog.data(), int(backlog.size()), 0));
        QVERIFY(channel->StartPlay(nullptr));
        QTRY_COMPARE_WITH_TIMEOUT(channel->GetSourceBufferRemain(), 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(pane.PresentCount() > 0, 30000);
        QCOMPARE(channel->LiveSkips(), skips);

        const QString shown = HoverTip(&pane);
        QCOMPARE(shown, skips > 0 ? Translate(kSkipText).arg(skips) : QString());
        QCOMPARE(HoverTip(&idle), QString()); // a pane with no stream has nothing to tell
        channel->StopPlay();
        channel->CloseStream();
        QCOMPARE(LiveSkipTip::SkipsOf(&m_pool, &pane), 0); // the stream and its count are gone
    }

private:
    static constexpr int kFrames = 140;
    SdkRegistry m_registry{TestPaths::BinDir()};
    NewPlayer m_store;
    DecodeChannelPool m_pool{&m_registry, &m_store, nullptr};
    testmedia::EncodedVideo m_video;
};

QTEST_MAIN(TestLiveSkipTip)
#include "tst_live_skiptip.moc"
