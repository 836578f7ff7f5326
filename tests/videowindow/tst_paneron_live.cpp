// A real split window under X: 64 panes, 16 of them showing devsim's live video through the plug-in,
// the decode channels and the frame store, switched to 16, 1, 4, 9, 64 panes and a custom layout. Each
// layout is grabbed from the window and checked by its pixels: the gaps between panes lie where the
// layout puts them, the video panes show devsim's colour bars, and their pictures change between two
// grabs. The screenshots stay in the test's build folder (paneron_live_*.png).
#include <QtTest>

#include "CPaneron.h"
#include "CVideoWidget.h"
#include "DevsimBars.h"
#include "LibrarySettings.h"
#include "LiveDevsim.h"
#include "QMyLabel.h"
#include "TestWaits.h"

#include <QScreen>

namespace {

constexpr int kStreams = 4;
constexpr int kVideoPanes = 16;

const char* const kFleet = "[fleet]\nclip_seconds=1\n"
                           "[device.Wall DVR]\ntype=dvr\nanalog=4\ndigital=0\naudio=0\n"
                           "main=704x576\nsub=352x288\n";

} // namespace

class TestPaneronLive : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString failed = m_live.start(kFleet, QStringLiteral("Wall DVR"));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        // The mouse away from the window: the title bar would show over the pane under it.
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
        m_window = new CPaneron(nullptr, WND_TYPE_LIVE, 64);
        m_window->resize(1282, 772); // a display area of 1282 x 722
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window, kScreenWaitMs));
        m_window->SetShowWndNo(16);

        // Stream s feeds panes s, s + 4, s + 8, s + 12.
        for (int s = 0; s < kStreams; ++s) {
            int port = -1;
            QCOMPARE(m_live.pool.FindFreePort(&port), 0);
            CDecodeChannel* channel = m_live.pool.GetChannel(port);
            QVERIFY(channel);
            for (int pane = s; pane < kVideoPanes; pane += kStreams)
                channel->AddWindow(static_cast<QWidget*>(m_window->GetHWND(pane)), WND_KIND_LIVE);
            QVERIFY(channel->OpenStream(0, true));
            QVERIFY(channel->StartPlay(nullptr));
            m_live.pool.SetPortFree(port, 0);
            int streamError = 0;
            const int stream = m_live.net()->StartRealPlay(m_live.login, s, 2, 0, &LiveDevsim::OnLiveData,
                                                           channel, &streamError);
            QVERIFY2(stream > 0, qPrintable(QStringLiteral("stream error %1").arg(streamError)));
            m_streams.append({port, stream, s});
        }
    }

    void cleanupTestCase()
    {
        NetSdkApi* net = m_live.net();
        for (const Stream& s : m_streams) {
            net->StopRealPlay(s.stream, m_live.login, s.channel);
            CDecodeChannel* channel = m_live.pool.GetChannel(s.port);
            channel->StopPlay();
            channel->CloseStream();
            m_live.pool.SetPortFree(s.port, 1);
        }
        delete m_window; // after every channel let go of its panes
        m_live.logout();
    }

    void layoutsOnScreen_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("choice");
        QTest::newRow("16") << 0 << 16;
        QTest::newRow("1") << 0 << 1;
        QTest::newRow("4") << 0 << 4;
        QTest::newRow("9") << 0 << 9;
        QTest::newRow("64") << 0 << 64;
        QTest::newRow("custom") << 1 << 0;
    }
    void layoutsOnScreen()
    {
        QFETCH(int, table);
        QFETCH(int, choice);
        if (table == 0) {
            m_window->SetShowWndNo(choice);
        } else {
            // A large pane with four small ones down the right and one wide one below.
            SplitLayout custom;
            custom.rows = 4;
            custom.cols = 4;
            custom.cells = {{0, 0, 3, 3}, {0, 3, 1, 4}, {1, 3, 2, 4}, {2, 3, 3, 4}, {3, 0, 4, 4}};
            custom.paneCount = 5;
            LibrarySettings::instance()->layout(LibrarySettings::Custom, 0) = custom;
            m_window->slot_changePageNo(1, 0);
        }
        const int perPage = m_window->PanesPerPage();
        QCOMPARE(perPage, table == 0 ? choice : 5);
        const SplitLayout& layout = LibrarySettings::instance()->layout(table, m_window->LayoutIndex());
        const QSize area = m_window->DisplayArea()->size();

        // The shown video panes paint pictures of their new size.
        QList<int> video;
        for (int pane = 0; pane < qMin(perPage, kVideoPanes); ++pane)
            video << pane;
        auto freshPictures = [&] {
            for (int pane : video) {
                const QMyLabel* label =
                    static_cast<QMyLabel*>(static_cast<QWidget*>(m_window->GetHWND(pane)));
                if (label->Frame().size() != label->size())
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(freshPictures(), 20000);
        const QImage first =
            Grab(QStringLiteral("paneron_live_%1.png").arg(QLatin1String(QTest::currentDataTag())));

        // Gaps: one pixel around every pane, the window's own colour; the top-left corner is one.
        const QRgb gap = first.pixel(0, 0);
        for (int k = 0; k < perPage; ++k) {
            const QRect cell = perPage == 1 ? QRect(QPoint(1, 1), QPoint(area.width() - 2, area.height() - 2))
                                            : CPaneron::CalcPageRect(layout, k, area);
            QCOMPARE(m_window->GetVideoWidget(k)->geometry(),
                     perPage == 1 ? m_window->DisplayArea()->geometry() : cell);
            if (perPage == 1)
                break;
            const QPoint c = cell.center();
            const QPoint outside[] = {{cell.left() - 1, c.y()},
                                      {cell.right() + 1, c.y()},
                                      {c.x(), cell.top() - 1},
                                      {c.x(), cell.bottom() + 1}};
            // The last column and row of the area belong to the panes along the right and bottom edges.
            for (const QPoint& p : outside)
                if (p.x() < area.width() && p.y() < area.height())
                    QVERIFY2(first.pixel(p) == gap,
                             qPrintable(QStringLiteral("pane position %1: no gap at %2,%3")
                                            .arg(k)
                                            .arg(p.x())
                                            .arg(p.y())));
            QVERIFY(first.pixel(cell.left() + 3, c.y()) != gap);
        }

        // Video: the bars in every video pane, and a different picture a few frames later.
        QList<quint64> counts;
        for (int pane : video)
            counts << static_cast<QMyLabel*>(static_cast<QWidget*>(m_window->GetHWND(pane)))->PresentCount();
        auto advanced = [&] {
            for (int i = 0; i < video.size(); ++i)
                if (static_cast<QMyLabel*>(static_cast<QWidget*>(m_window->GetHWND(video[i])))
                        ->PresentCount() < counts[i] + 3)
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(advanced(), 20000);
        // The screen shows a presented picture a moment after the present: wait until every video
        // pane shows a new one (bounded), then check them.
        QImage second;
        const auto allChanged = [&] {
            second =
                Grab(QStringLiteral("paneron_live_%1_later.png").arg(QLatin1String(QTest::currentDataTag())));
            for (int pane : video) {
                const QRect g = m_window->GetVideoWidget(pane)->geometry().adjusted(2, 2, -2, -2);
                if (first.copy(g) == second.copy(g))
                    return false;
            }
            return true;
        };
        (void)QTest::qWaitFor(allChanged, kScreenWaitMs);
        for (int pane : video) {
            const QRect g = m_window->GetVideoWidget(pane)->geometry().adjusted(2, 2, -2, -2);
            const int row = g.top() + g.height() * 4 / 5; // below the moving square and the counter
            QVERIFY2(DevsimBarsSeen(first, row, g) >= 6, qPrintable(QStringLiteral("pane %1").arg(pane)));
            QVERIFY2(first.copy(g) != second.copy(g),
                     qPrintable(QStringLiteral("pane %1 did not change").arg(pane)));
        }
    }

private:
    struct Stream {
        int port;
        int stream;
        int channel;
    };

    // The window as it paints itself now (the screen may still show an older picture), saved beside the
    // test binary.
    QImage Grab(const QString& name)
    {
        const QImage image = m_window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
        return image;
    }

    LiveDevsim m_live;
    CPaneron* m_window = nullptr;
    QList<Stream> m_streams;
};

QTEST_MAIN(TestPaneronLive)
#include "tst_paneron_live.moc"
