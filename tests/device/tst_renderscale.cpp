// The renderer's scaling quality: pictures scaled to a pane are compared with an exact area average
// computed in floating point here (each pane pixel the mean of the source area it covers, then BT.601
// video-range YUV to RGB). A scaler that aliases (a bilinear filter on a large reduction) or shifts the
// picture falls far below the bounds; both of the renderer's scalers meet them on a natural-looking
// scene and on a zone plate whose rings reach the source's finest detail.
#include <QtTest>
#include <cmath>

#include "QImageRender.h"
#include "TestPane.h"

extern "C" {
#include <libavutil/cpu.h>
}

namespace {

using Plane = std::vector<double>;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> bytes; // tightly packed I420; an odd side rounds its chroma side up

    int cw() const { return (w + 1) / 2; }
    int ch() const { return (h + 1) / 2; }
    unsigned char* y() { return bytes.data(); }
    unsigned char* u() { return bytes.data() + w * h; }
    unsigned char* v() { return u() + cw() * ch(); }
};

unsigned char Clamp(double v)
{
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Luma and chroma from functions of the position in luma pixels (chroma sampled at 2x, 2y).
template <class Y, class U, class V> Picture Make(int w, int h, Y fy, U fu, V fv)
{
    Picture p;
    p.w = w;
    p.h = h;
    p.bytes.resize(size_t(w) * h + 2 * size_t(p.cw()) * p.ch());
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            p.y()[r * w + c] = Clamp(fy(c, r));
    for (int r = 0; r < p.ch(); ++r)
        for (int c = 0; c < p.cw(); ++c) {
            p.u()[r * p.cw() + c] = Clamp(fu(2 * c, 2 * r));
            p.v()[r * p.cw() + c] = Clamp(fv(2 * c, 2 * r));
        }
    return p;
}

// Smooth shading, a mid-frequency texture and hard-edged blocks, with coloured gradients.
Picture Scene(int w, int h)
{
    auto y = [w, h](int x, int r) {
        double v = 40 + 150.0 * x / w + 20 * std::sin(x * 0.21) * std::cos(r * 0.17);
        if ((x / 97 + r / 61) % 3 == 0)
            v = 225 - 0.3 * v;
        if (x > w / 3 && x < w / 2 && r > h / 4 && r < h / 2)
            v = 20;
        return v;
    };
    auto u = [w](int x, int) { return 90 + 80.0 * x / w; };
    auto v = [h](int, int r) { return 170 - 80.0 * r / h; };
    return Make(w, h, y, u, v);
}

// Rings cos(k r^2) about the centre whose frequency grows to 0.45 cycles a pixel at the corners.
Picture ZonePlate(int w, int h)
{
    const double rmax = std::hypot(w / 2.0, h / 2.0);
    const double k = 0.45 * M_PI / rmax;
    auto y = [=](int x, int r) {
        const double dx = x - w / 2.0, dy = r - h / 2.0;
        return 128 + 100 * std::cos(k * (dx * dx + dy * dy));
    };
    auto flat = [](int, int) { return 128.0; };
    return Make(w, h, y, flat, flat);
}

// Each target sample is the mean of the source area it covers (fractional edges weighted).
Plane AreaAverage(const unsigned char* src, int sw, int sh, int tw, int th)
{
    auto weights = [](int s, int t, int i) {
        const double scale = double(s) / t;
        const double a = i * scale, b = (i + 1) * scale;
        std::vector<std::pair<int, double>> out;
        for (int j = int(std::floor(a)); j < int(std::ceil(b)) && j < s; ++j)
            out.emplace_back(j, (std::min(b, j + 1.0) - std::max(a, double(j))) / scale);
        return out;
    };
    Plane rows(size_t(sh) * tw);
    for (int x = 0; x < tw; ++x) {
        const auto wx = weights(sw, tw, x);
        for (int r = 0; r < sh; ++r) {
            double sum = 0;
            for (const auto& [j, wgt] : wx)
                sum += wgt * src[r * sw + j];
            rows[size_t(r) * tw + x] = sum;
        }
    }
    Plane out(size_t(th) * tw);
    for (int r = 0; r < th; ++r) {
        const auto wy = weights(sh, th, r);
        for (int x = 0; x < tw; ++x) {
            double sum = 0;
            for (const auto& [j, wgt] : wy)
                sum += wgt * rows[size_t(j) * tw + x];
            out[size_t(r) * tw + x] = sum;
        }
    }
    return out;
}

// The picture as the pane should show it: an exact area average of each plane to the pane's I420
// size, converted with BT.601 video-range coefficients, each chroma sample covering 2 x 2 pixels.
QImage Reference(Picture& p, QSize pane)
{
    const int tw = pane.width(), th = pane.height();
    const int cw = (tw + 1) / 2, ch = (th + 1) / 2;
    const Plane y = AreaAverage(p.y(), p.w, p.h, tw, th);
    const Plane u = AreaAverage(p.u(), p.cw(), p.ch(), cw, ch);
    const Plane v = AreaAverage(p.v(), p.cw(), p.ch(), cw, ch);
    QImage out(pane, QImage::Format_RGB32);
    for (int r = 0; r < th; ++r)
        for (int x = 0; x < tw; ++x) {
            const double l = 1.164 * (y[size_t(r) * tw + x] - 16);
            const double cb = u[size_t(r / 2) * cw + x / 2] - 128;
            const double cr = v[size_t(r / 2) * cw + x / 2] - 128;
            out.setPixel(
                x, r, qRgb(Clamp(l + 1.596 * cr), Clamp(l - 0.392 * cb - 0.813 * cr), Clamp(l + 2.017 * cb)));
        }
    return out;
}

double Psnr(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int r = 0; r < a.height(); ++r)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, r), q = b.pixel(x, r);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += double(d) * d;
        }
    const double mse = sum / (3.0 * a.width() * a.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// What the renderer leaves in a pane of the size for the picture.
QImage Render(Picture& p, QSize pane)
{
    TestPane sink(pane);
    QImageRender render;
    const unsigned char* const planes[3] = {p.y(), p.u(), p.v()};
    const int strides[3] = {p.w, p.cw(), p.cw()};
    if (render.Init(&sink) != 0 || render.Draw(planes, strides, p.w, p.h, nullptr) != 0)
        return QImage();
    return sink.Frame().copy();
}

} // namespace

class TestRenderScale : public QObject {
    Q_OBJECT

private slots:
    void scalerFollowsTheFactors_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("pane");
        QTest::addColumn<int>("scaler");
        const int box = int(QImageRender::Scaler::LibyuvBox), area = int(QImageRender::Scaler::SwsArea);
        QTest::newRow("1080p quarter") << QSize(1920, 1080) << QSize(480, 270) << box;
        QTest::newRow("1080p eighth") << QSize(1920, 1080) << QSize(240, 135) << box;
        QTest::newRow("D1 half") << QSize(704, 576) << QSize(352, 288) << box;
        QTest::newRow("D1 fraction") << QSize(704, 576) << QSize(480, 270) << area;
        QTest::newRow("D1 small fraction") << QSize(704, 576) << QSize(240, 135) << area;
        QTest::newRow("one side kept") << QSize(1920, 1080) << QSize(960, 1080) << area;
        QTest::newRow("enlarged") << QSize(352, 288) << QSize(704, 576) << area;
        QTest::newRow("same size") << QSize(704, 576) << QSize(704, 576) << int(QImageRender::Scaler::None);
    }
    void scalerFollowsTheFactors()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, pane);
        QFETCH(int, scaler);
        QCOMPARE(int(QImageRender::ChooseScaler(source, pane)), scaler);
    }

    // Close to the exact area average on both patterns, whichever scaler the sizes pick.
    void scaledPicturesMatchTheAreaAverage_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("pane");
        QTest::newRow("1080p into 480x270") << QSize(1920, 1080) << QSize(480, 270);
        QTest::newRow("1080p into 240x135") << QSize(1920, 1080) << QSize(240, 135);
        QTest::newRow("720p into 640x360") << QSize(1280, 720) << QSize(640, 360);
        QTest::newRow("D1 into 480x270") << QSize(704, 576) << QSize(480, 270);
        QTest::newRow("D1 into 240x135") << QSize(704, 576) << QSize(240, 135);
        // The playback pane: odd sizes, where the step to RGB must keep its quality too.
        QTest::newRow("D1 into 559x313") << QSize(704, 576) << QSize(559, 313);
        QTest::newRow("1080p into 558x313") << QSize(1920, 1080) << QSize(558, 313);
    }
    void scaledPicturesMatchTheAreaAverage()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, pane);
        Picture scene = Scene(source.width(), source.height());
        Picture zone = ZonePlate(source.width(), source.height());
        const QImage sceneShown = Render(scene, pane);
        const QImage zoneShown = Render(zone, pane);
        QCOMPARE(sceneShown.size(), pane);
        QCOMPARE(zoneShown.size(), pane);
        const double scenePsnr = Psnr(sceneShown, Reference(scene, pane));
        const double zonePsnr = Psnr(zoneShown, Reference(zone, pane));
        qInfo("PSNR against the area average: scene %.1f dB, zone plate %.1f dB", scenePsnr, zonePsnr);
        QVERIFY2(scenePsnr >= 42, qPrintable(QString::number(scenePsnr)));
        QVERIFY2(zonePsnr >= 40, qPrintable(QString::number(zonePsnr)));
    }

    // The step from the pane-sized I420 picture to RGB alone (a picture of the pane's size is not
    // scaled): each pixel within a few levels of the exact BT.601 video-range conversion, at odd sizes
    // too, where the last column and row take the last chroma sample. A swapped byte order, a full-range
    // matrix or a shifted chroma plane is off by tens of levels.
    void conversionMatchesBt601AtEverySize_data()
    {
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(559, 313), QSize(558, 313), QSize(560, 314), QSize(1, 1), QSize(2, 2),
                                 QSize(3, 1), QSize(1, 3), QSize(17, 9), QSize(704, 576)})
            QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()))) << size;
    }
    void conversionMatchesBt601AtEverySize()
    {
        QFETCH(QSize, size);
        QCOMPARE(QImageRender::ChooseScaler(size, size), QImageRender::Scaler::None);
        // Every luma level and a wide spread of chroma, changing from pixel to pixel and row to row.
        auto y = [](int x, int r) { return 16 + (x * 37 + r * 101) % 220; };
        auto u = [](int x, int r) { return 16 + (x * 53 + r * 29) % 225; };
        auto v = [](int x, int r) { return 16 + (x * 17 + r * 71) % 225; };
        Picture p = Make(size.width(), size.height(), y, u, v);
        const QImage shown = Render(p, size);
        QCOMPARE(shown.size(), size);
        const QImage exact = Reference(p, size);
        int worst = 0;
        double sum = 0;
        for (int r = 0; r < size.height(); ++r)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = shown.pixel(x, r), b = exact.pixel(x, r);
                for (int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                    worst = std::max(worst, std::abs(d));
                    sum += std::abs(d);
                }
            }
        const double mean = sum / (3.0 * size.width() * size.height());
        qInfo("largest difference %d, mean %.2f levels", worst, mean);
        QVERIFY2(worst <= 3, qPrintable(QString::number(worst)));
        QVERIFY2(mean <= 1.0, qPrintable(QString::number(mean)));
    }

    // Keeping libswscale off its gather-based scaler changes no byte of a picture.
    void slowGatherFlagKeepsTheBytes()
    {
        const int detected = av_get_cpu_flags();
        Picture zone = ZonePlate(704, 576);
        const QSize pane(480, 270);
        av_force_cpu_flags(detected & ~AV_CPU_FLAG_SLOW_GATHER);
        const QImage withGathers = Render(zone, pane);
        av_force_cpu_flags(detected | AV_CPU_FLAG_SLOW_GATHER);
        const QImage withoutGathers = Render(zone, pane);
        av_force_cpu_flags(detected);
        QVERIFY(!withGathers.isNull());
        QVERIFY(withGathers == withoutGathers);
    }
};

QTEST_MAIN(TestRenderScale)
#include "tst_renderscale.moc"
