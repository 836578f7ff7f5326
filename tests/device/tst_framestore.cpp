// The frame store and the Qt renderer without a decoder: synthetic I420 pictures go through NewPlayer
// into a pane's latest-frame slot.
#include <QtTest>
#include <thread>

#include "NewPlayer.h"
#include "QImageRender.h"
#include "TestPane.h"

namespace {

struct Yuv {
    int y, u, v;
};
const Yuv kRed{81, 90, 240};
const Yuv kGreen{145, 54, 34};
const Yuv kBlue{41, 240, 110};
const Yuv kWhite{235, 128, 128};

// A tightly packed I420 picture whose four quadrants have the colours given (top-left, top-right,
// bottom-left, bottom-right).
std::vector<unsigned char> Quadrants(int w, int h, Yuv tl, Yuv tr, Yuv bl, Yuv br)
{
    std::vector<unsigned char> p(static_cast<size_t>(w) * h * 3 / 2);
    auto at = [&](int x, int y) { return y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[y * w + x] = at(x, y).y;
    unsigned char* u = p.data() + w * h;
    unsigned char* v = u + w * h / 4;
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            u[y * w / 2 + x] = at(2 * x, 2 * y).u;
            v[y * w / 2 + x] = at(2 * x, 2 * y).v;
        }
    return p;
}

std::vector<unsigned char> Solid(int w, int h, Yuv c)
{
    return Quadrants(w, h, c, c, c, c);
}

bool Near(QRgb pixel, int r, int g, int b)
{
    return qAbs(qRed(pixel) - r) < 24 && qAbs(qGreen(pixel) - g) < 24 && qAbs(qBlue(pixel) - b) < 24;
}

// A started store for a pane, its entry kept by the fixture.
struct Window {
    NewPlayer player;
    TestPane pane;
    DecodeWindowRef entry;
    std::shared_ptr<CWndInfo> store;

    explicit Window(QSize paneSize = QSize(320, 180), bool keepsLast = true) : pane(paneSize)
    {
        entry = std::make_shared<DecodeWindowEntry>(DecodeWindowEntry{&pane, 0, keepsLast});
        player.AddWindow(entry); // the GUI thread: carried out at once
        player.PlayWindow(entry);
        store = player.Find(entry.get());
    }
    ~Window() { player.RemoveWindow(entry); }
    int Input(const std::vector<unsigned char>& p)
    {
        return player.InputFrame(entry.get(), p.data(), static_cast<int>(p.size()));
    }
};

// A tight I420 picture laid out again with wider rows (as a decoder's frame is), the padding bright.
struct Strided {
    std::vector<unsigned char> y, u, v;
    PlayApi_Planes planes{};

    Strided(const std::vector<unsigned char>& tight, int w, int h, int lumaStride, int chromaStride)
        : y(size_t(lumaStride) * h, 255), u(size_t(chromaStride) * h / 2, 255), v(u)
    {
        const unsigned char* tu = tight.data() + w * h;
        const unsigned char* tv = tu + w * h / 4;
        for (int r = 0; r < h; ++r)
            std::copy_n(tight.data() + r * w, w, y.data() + r * lumaStride);
        for (int r = 0; r < h / 2; ++r) {
            std::copy_n(tu + r * w / 2, w / 2, u.data() + r * chromaStride);
            std::copy_n(tv + r * w / 2, w / 2, v.data() + r * chromaStride);
        }
        planes =
            PlayApi_Planes{{y.data(), u.data(), v.data()}, {lumaStride, chromaStride, chromaStride}, w, h, 0};
    }
};

} // namespace

class TestFrameStore : public QObject {
    Q_OBJECT

private slots:
    void pictureIsScaledToThePane()
    {
        Window w(QSize(200, 100));
        QVERIFY(w.store);
        QCOMPARE(w.store->State(), int(CWndInfo::Playing));
        QCOMPARE(w.player.CheckFrameSize(w.entry.get(), 704, 576), 0);
        QCOMPARE(w.store->PictureSize(), QSize(704, 576));
        QCOMPARE(w.Input(Quadrants(704, 576, kRed, kGreen, kBlue, kWhite)), 0);
        const QImage img = w.pane.Frame();
        QCOMPARE(img.size(), QSize(200, 100));
        QVERIFY(Near(img.pixel(20, 20), 254, 0, 0));
        QVERIFY(Near(img.pixel(180, 20), 0, 255, 0) || qGreen(img.pixel(180, 20)) > 200);
        QVERIFY(Near(img.pixel(20, 80), 0, 0, 255) || qBlue(img.pixel(20, 80)) > 200);
        QVERIFY(Near(img.pixel(180, 80), 254, 254, 254));
    }

    // A picture whose length does not fit the store's size is dropped and the pane keeps its picture;
    // a paused store does not take a new size.
    void mismatchedPictureIsDropped()
    {
        Window w;
        QCOMPARE(w.Input(Solid(352, 288, kRed)), 0);
        const qint64 before = w.pane.Frame().cacheKey();
        const auto wrong = Solid(352, 290, kBlue);
        QCOMPARE(w.Input(wrong), -1);
        QCOMPARE(w.pane.Frame().cacheKey(), before);
        QCOMPARE(w.player.InputFrame(w.entry.get(), nullptr, 152064), -1);
        // A size the store cannot take keeps the store's size and picture.
        QCOMPARE(w.player.CheckFrameSize(w.entry.get(), 1 << 16, 1 << 16), -1);
        QCOMPARE(w.store->PictureSize(), QSize(352, 288));
        QCOMPARE(w.Input(Solid(352, 288, kGreen)), 0);
        QVERIFY(qGreen(w.pane.Frame().pixel(10, 10)) > 200);
        const qint64 green = w.pane.Frame().cacheKey();

        w.player.PauseWindow(w.entry);
        QCOMPARE(w.player.CheckFrameSize(w.entry.get(), 704, 576), 0);
        QCOMPARE(w.store->PictureSize(), QSize(352, 288));
        QCOMPARE(w.Input(Solid(704, 576, kBlue)), -1);
        QCOMPARE(w.pane.Frame().cacheKey(), green);
    }

    void zoomIsMappedThroughTheDrawingArea_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QPoint>("p1");
        QTest::addColumn<QPoint>("p2");
        QTest::addColumn<QRect>("zoom");
        // Picture 352 x 288.
        QTest::newRow("top-left quarter")
            << QSize(200, 100) << QPoint(0, 0) << QPoint(100, 50) << QRect(0, 0, 176, 144);
        QTest::newRow("middle") << QSize(352, 288) << QPoint(88, 72) << QPoint(264, 216)
                                << QRect(88, 72, 176, 144);
        QTest::newRow("negative second corner")
            << QSize(200, 100) << QPoint(0, 0) << QPoint(-5, 50) << QRect();
        QTest::newRow("area without size") << QSize(0, 0) << QPoint(0, 0) << QPoint(100, 50) << QRect();
    }
    void zoomIsMappedThroughTheDrawingArea()
    {
        QFETCH(QSize, area);
        QFETCH(QPoint, p1);
        QFETCH(QPoint, p2);
        QFETCH(QRect, zoom);
        Window w(QSize(200, 100));
        w.pane.SetTargetSize(area);
        w.player.SetZoomRect(w.entry.get(), p1, p2, true);
        QCOMPARE(w.store->ZoomRect(), zoom);
    }

    void zoomTogglesAndShowsThePart()
    {
        Window w(QSize(200, 100));
        w.player.SetZoomRect(w.entry.get(), QPoint(0, 0), QPoint(100, 50), true);
        QCOMPARE(w.Input(Quadrants(352, 288, kRed, kGreen, kBlue, kWhite)), 0);
        const QImage zoomed = w.pane.Frame();
        for (QPoint p : {QPoint(2, 2), QPoint(197, 2), QPoint(2, 97), QPoint(197, 97)})
            QVERIFY2(Near(zoomed.pixel(p), 254, 0, 0), qPrintable(QString::number(zoomed.pixel(p), 16)));

        w.player.SetZoomRect(w.entry.get(), QPoint(0, 0), QPoint(100, 50), true); // again: whole picture
        QCOMPARE(w.store->ZoomRect(), QRect());
        w.player.SetZoomRect(w.entry.get(), QPoint(0, 0), QPoint(100, 50), true);
        w.player.SetZoomRect(w.entry.get(), QPoint(0, 0), QPoint(100, 50), false); // off: always whole
        QCOMPARE(w.store->ZoomRect(), QRect());
    }

    void overlaysAreDrawn()
    {
        Window w(QSize(200, 100));
        static int calls = 0;
        w.player.SetDrawBack(
            w.entry,
            [](QPainter* painter, void* user) {
                ++*static_cast<int*>(user);
                painter->fillRect(QRect(150, 60, 10, 10), Qt::blue);
            },
            &calls);
        w.player.SetDrawRect(w.entry.get(), QPoint(10, 10), QPoint(100, 50));
        QCOMPARE(w.Input(Solid(352, 288, kWhite)), 0);
        QCOMPARE(calls, 1);
        const QImage img = w.pane.Frame();
        for (QPoint p : {QPoint(10, 10), QPoint(10, 50), QPoint(100, 50), QPoint(100, 10), QPoint(50, 10)})
            QCOMPARE(img.pixel(p), qRgb(0, 255, 0));
        QVERIFY(Near(img.pixel(50, 30), 254, 254, 254));
        QCOMPARE(img.pixel(155, 65), qRgb(0, 0, 255));

        w.player.SetDrawRect(w.entry.get(), QPoint(10, 10), QPoint(10, 10)); // equal corners: none
        QCOMPARE(w.Input(Solid(352, 288, kWhite)), 0);
        QVERIFY(Near(w.pane.Frame().pixel(10, 10), 254, 254, 254));
    }

    // A shown pane takes a picture only once it has painted the one it holds: pictures that come
    // meanwhile wait unconverted, each replacing the one before, so every picture converted is painted;
    // when the pictures stop, the newest that waited is still drawn.
    void pictureReplacedBeforeItsPaintIsNeverConverted()
    {
        Window w(QSize(160, 90), false);
        w.pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.pane));
        QCoreApplication::processEvents();
        const quint64 presentedBefore = w.pane.PresentCount();
        const int paintedBefore = w.pane.picturesPainted;
        constexpr int kPictures = 200;
        std::atomic<bool> fed{false};
        std::thread decoder([&] {
            const auto red = Solid(352, 288, kRed), green = Solid(352, 288, kGreen),
                       last = Solid(352, 288, kBlue);
            for (int i = 0; i < kPictures; ++i) {
                w.Input(i == kPictures - 1 ? last : i % 2 ? green : red);
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // room for a few paints
            }
            fed = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return fed.load(); }, 20000));
        decoder.join();
        QTRY_VERIFY_WITH_TIMEOUT(qBlue(w.pane.Frame().pixel(80, 45)) > 200, 5000);
        const quint64 converted = w.pane.PresentCount() - presentedBefore;
        QTRY_COMPARE_WITH_TIMEOUT(quint64(w.pane.picturesPainted - paintedBefore), converted, 5000);
        QVERIFY(converted <= quint64(kPictures));
        qInfo("%llu of %d pictures converted, each painted", static_cast<unsigned long long>(converted),
              kPictures);

        // A sink on its own: only the first Present of a burst asks for a repaint; a hidden sink takes
        // every picture, a shown one only after the paint of the one it holds.
        VideoSink sink;
        QVERIFY(sink.Present(QImage(4, 4, QImage::Format_RGB32)));
        QImage last(8, 8, QImage::Format_RGB32);
        QVERIFY(!sink.Present(last));
        QCOMPARE(sink.Frame().cacheKey(), last.cacheKey());
        sink.ClearPending();
        QVERIFY(sink.Present(last));
        QVERIFY(sink.WantsPicture());
        int ready = 0;
        sink.SetReadyCallback([&ready] { ++ready; });
        sink.SetShown(true);
        QVERIFY(!sink.WantsPicture());
        QCOMPARE(sink.FrameToPaint().cacheKey(), last.cacheKey());
        QCOMPARE(ready, 1);
        QVERIFY(sink.WantsPicture());
        sink.FrameToPaint();
        QCOMPARE(ready, 1); // nothing waited
    }

    // The renderer recycles image buffers: a picture someone still holds (a paint, a snapshot) keeps its
    // pixels while later pictures, of the same and of another pane size, are drawn.
    void heldPictureKeepsItsPixels()
    {
        Window w(QSize(160, 90));
        QCOMPARE(w.Input(Solid(352, 288, kRed)), 0);
        const QImage held = w.pane.Frame();
        const Yuv later[] = {kGreen, kBlue, kWhite, kGreen, kBlue, kWhite};
        for (const Yuv& c : later)
            QCOMPARE(w.Input(Solid(352, 288, c)), 0);
        w.pane.SetTargetSize(QSize(80, 60));
        QCOMPARE(w.Input(Solid(352, 288, kGreen)), 0);
        QCOMPARE(w.pane.Frame().size(), QSize(80, 60));
        QVERIFY(qGreen(w.pane.Frame().pixel(40, 30)) > 200);
        QCOMPARE(held.size(), QSize(160, 90));
        for (QPoint p : {QPoint(0, 0), QPoint(80, 45), QPoint(159, 89)})
            QVERIFY2(Near(held.pixel(p), 254, 0, 0), qPrintable(QString::number(held.pixel(p), 16)));
    }

    // A picture given as planes with strides (the decoder's own layout) shows as its tight form does,
    // zoomed too, and is the one a paused window repaints; planes that do not fit are dropped.
    void stridedPlanesShowAsTheTightPicture()
    {
        const auto tight = Quadrants(352, 288, kRed, kGreen, kBlue, kWhite);
        const Strided strided(tight, 352, 288, 384, 200);
        // Area averaging, the same zoomed, and the box scaler of a whole factor.
        for (const auto& [pane, zoomed] :
             {std::pair(QSize(200, 100), false), std::pair(QSize(200, 100), true),
              std::pair(QSize(176, 144), false)}) {
            Window w(pane);
            if (zoomed)
                w.player.SetZoomRect(w.entry.get(), QPoint(100, 50), QPoint(200, 100), true);
            QCOMPARE(w.Input(tight), 0);
            const QImage fromTight = w.pane.Frame();
            QCOMPARE(w.player.InputPlanes(w.entry.get(), strided.planes), 0);
            QVERIFY(w.pane.Frame() == fromTight);
        }

        Window w(QSize(160, 90));
        QCOMPARE(w.player.InputPlanes(w.entry.get(), strided.planes), 0);
        w.player.PauseWindow(w.entry);
        w.pane.SetTargetSize(QSize(80, 60));
        QTRY_COMPARE_WITH_TIMEOUT(w.pane.Frame().size(), QSize(80, 60), 3000);
        const QImage repainted = w.pane.Frame();
        QVERIFY(Near(repainted.pixel(5, 5), 254, 0, 0));
        QVERIFY(Near(repainted.pixel(75, 55), 254, 254, 254));
        w.player.PauseWindow(w.entry);

        PlayApi_Planes narrow = strided.planes;
        narrow.stride[0] = 351;
        PlayApi_Planes otherSize = strided.planes;
        otherSize.height = 286;
        PlayApi_Planes noPlane = strided.planes;
        noPlane.data[2] = nullptr;
        for (const PlayApi_Planes& bad : {narrow, otherSize, noPlane})
            QCOMPARE(w.player.InputPlanes(w.entry.get(), bad), -1);
        QCOMPARE(w.player.InputPlanes(nullptr, strided.planes), 1);
    }

    // A paused window repaints its last picture every second (here: at the pane's new size); resuming
    // ends the repaint; pausing twice resumes.
    void pausedWindowRepaintsItsLastPicture()
    {
        Window w(QSize(160, 90));
        QCOMPARE(w.Input(Solid(352, 288, kGreen)), 0);
        QCOMPARE(w.pane.Frame().size(), QSize(160, 90));
        w.player.PauseWindow(w.entry);
        QCOMPARE(w.store->State(), int(CWndInfo::Paused));
        QVERIFY(w.store->RepaintTimerRunning());
        w.pane.SetTargetSize(QSize(80, 60));
        QTRY_COMPARE_WITH_TIMEOUT(w.pane.Frame().size(), QSize(80, 60), 3000);
        QVERIFY(qGreen(w.pane.Frame().pixel(40, 30)) > 200);
        w.player.PauseWindow(w.entry);
        QCOMPARE(w.store->State(), int(CWndInfo::Playing));
        QVERIFY(!w.store->RepaintTimerRunning());

        QCOMPARE(w.player.StopWindow(w.entry.get()), 0);
        QCOMPARE(w.store->State(), int(CWndInfo::Stopped));
        const qint64 before = w.pane.Frame().cacheKey();
        QCOMPARE(w.Input(Solid(352, 288, kRed)), 0); // stopped: nothing drawn, last picture kept
        QCOMPARE(w.pane.Frame().cacheKey(), before);
    }

    // A window paused while its newest picture waits for the paint of an older one shows the newest at
    // once: the pane's picture does not change after the pause.
    void pausedWindowShowsThePictureThatWaited()
    {
        Window w(QSize(160, 90));
        w.pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.pane));
        QCoreApplication::processEvents();
        QCOMPARE(w.Input(Solid(352, 288, kRed)), 0);
        QCOMPARE(w.Input(Solid(352, 288, kGreen)), 0); // no paint in between: it waits
        QVERIFY(Near(w.pane.Frame().pixel(80, 45), 254, 0, 0));
        w.player.PauseWindow(w.entry);
        QVERIFY(qGreen(w.pane.Frame().pixel(80, 45)) > 200);
        QCoreApplication::processEvents();
        QVERIFY(qGreen(w.pane.Frame().pixel(80, 45)) > 200);
    }

    // A window that keeps no last picture (a live port's) draws every picture at every size the
    // store takes and drops what does not fit, like any other.
    void windowWithoutLastPictureDrawsEachPicture()
    {
        Window w(QSize(160, 90), false);
        QCOMPARE(w.Input(Solid(352, 288, kGreen)), 0);
        QVERIFY(qGreen(w.pane.Frame().pixel(80, 45)) > 200);
        QCOMPARE(w.player.CheckFrameSize(w.entry.get(), 704, 576), 0);
        QCOMPARE(w.Input(Solid(352, 288, kRed)), -1);
        QCOMPARE(w.Input(Quadrants(704, 576, kRed, kGreen, kBlue, kWhite)), 0);
        QVERIFY(Near(w.pane.Frame().pixel(10, 10), 254, 0, 0));
        QCOMPARE(w.pane.PresentCount(), quint64(2));
    }

    void windowsWithoutStore()
    {
        NewPlayer player;
        DecodeWindowEntry entry{nullptr, 0};
        QCOMPARE(player.StopWindow(&entry), -1);
        QCOMPARE(player.CheckFrameSize(&entry, 704, 576), 0);
        unsigned char b[6] = {};
        QCOMPARE(player.InputFrame(&entry, b, 6), 1);
        player.RemoveWindow(std::make_shared<DecodeWindowEntry>(entry)); // never had a store: nothing
    }

    // A decoder thread draws while the GUI thread pauses, zooms, resizes and finally removes the window.
    void decoderThreadAgainstGuiThread()
    {
        auto w = std::make_unique<Window>(QSize(160, 90));
        std::atomic<bool> stop{false};
        std::atomic<int> drawn{0};
        std::thread decoder([&] {
            const auto a = Solid(352, 288, kRed), b = Solid(704, 576, kBlue);
            for (int i = 0; !stop; ++i) {
                const auto& p = (i / 20) % 2 ? b : a;
                const int width = (i / 20) % 2 ? 704 : 352, height = width == 704 ? 576 : 288;
                if (w->player.CheckFrameSize(w->entry.get(), width, height) == 0 && w->Input(p) == 0)
                    ++drawn;
            }
        });
        QElapsedTimer t;
        t.start();
        for (int i = 0; t.elapsed() < 1500; ++i) {
            w->player.PauseWindow(w->entry);
            w->player.SetZoomRect(w->entry.get(), QPoint(0, 0), QPoint(80, 45), i % 3 != 0);
            w->pane.SetTargetSize(QSize(160 + i % 7 * 2, 90));
            QCoreApplication::processEvents();
        }
        w->player.RemoveWindow(w->entry);
        w->store.reset();
        QCOMPARE(w->player.InputFrame(w->entry.get(), nullptr, 0), 1);
        stop = true;
        decoder.join();
        QVERIFY(drawn > 0);
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A pane deleted while a decoder thread still draws for it: the pictures drawn after it went are
    // dropped (Draw answers -1) and nothing reaches the freed pane; its last queued repaint is dropped.
    void paneDeletedWhileItsRendererDraws()
    {
        auto pane = std::make_unique<TestPane>(QSize(160, 90));
        QImageRender render;
        QCOMPARE(render.Init(pane.get()), 0);
        const auto picture = Solid(352, 288, kGreen);
        const unsigned char* planes[3] = {picture.data(), picture.data() + 352 * 288,
                                          picture.data() + 352 * 288 * 5 / 4};
        const int strides[3] = {352, 176, 176};
        std::atomic<bool> gone{false}, stop{false};
        std::atomic<int> drawnBefore{0}, drawnAfter{0}, triedAfter{0};
        std::thread decoder([&] {
            while (!stop) {
                const bool after = gone;
                if (render.Draw(planes, strides, 352, 288, nullptr) == 0)
                    ++(after ? drawnAfter : drawnBefore);
                if (after)
                    ++triedAfter;
            }
        });
        QVERIFY(QTest::qWaitFor([&] { return drawnBefore > 20; }, 5000));
        pane.reset();
        gone = true;
        // The decoder goes on drawing for a pane that is gone.
        QVERIFY(QTest::qWaitFor([&] { return triedAfter > 20; }, 5000));
        stop = true;
        decoder.join();
        QCOMPARE(drawnAfter.load(), 0);
        int width = -1, height = -1;
        render.GetSize(&width, &height);
        QCOMPARE(QSize(width, height), QSize(0, 0));
        QCoreApplication::processEvents(); // the repaints queued for the deleted pane are dropped
    }
};

QTEST_MAIN(TestFrameStore)
#include "tst_framestore.moc"
