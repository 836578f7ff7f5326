// The map view's paint time per frame: a map of 2,000 hot spots (cameras and alarm inputs of 250
// devices, and a link) on a 4000 x 3000 picture, shown in a 1280 x 720
// view, panned across the picture frame by frame at zoom values 30 (the whole picture smaller than
// the view), 50 (one map pixel a screen pixel) and 70; beside it, in the same run, a bare
// QGraphicsView of the same size painting the picture alone at the same scales and centres. Each
// frame is a full repaint of the viewport into an image. The table gives the median and the 95th
// percentile per frame in milliseconds; a display at 60 Hz has 16.7 ms a frame.
//   bench_emap [--quick] [--frames N]
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSlider>
#include <algorithm>
#include <cstdio>
#include <tinyxml2.h>
#include <vector>

#include "CAppContext.h"
#include "CMapView.h"
#include "EmapFile.h"
#include "ScratchData.h"

namespace {

const char kRootOnlyDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="1"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Root" OrgType="0"/>
</OrgInfo>
<DeviceInfo/>
)";
constexpr int kPictureW = 4000, kPictureH = 3000, kSpots = 2000;
const QSize kViewSize(1280, 720);

void DrawPicture(const QString& path)
{
    QImage image(kPictureW, kPictureH, QImage::Format_RGB32);
    image.fill(QColor(236, 232, 222));
    QPainter p(&image);
    p.setPen(QPen(QColor(70, 70, 80), 8));
    for (int x = 0; x < kPictureW; x += 250)
        p.drawLine(x, 0, x, kPictureH);
    for (int y = 0; y < kPictureH; y += 250)
        p.drawLine(0, y, kPictureW, y);
    p.end();
    image.save(path);
}

QByteArray MapFile(const std::vector<int>& devices)
{
    QByteArray text = "<EMAPDATA><GlobalID id=\"10002\"/><IMGINFO>"
                      "<IMG id=\"10001\" name=\"Big\" image=\"big.png\" desc=\"\" parentid=\"0\"/>"
                      "<IMG id=\"10002\" name=\"Other\" image=\"big.png\" desc=\"\" parentid=\"0\"/>"
                      "</IMGINFO><MAPINFO><SCENE id=\"10001\">";
    QRandomGenerator random(7);
    for (int i = 0; i < kSpots; ++i) {
        const int x = random.bounded(kPictureW), y = random.bounded(kPictureH);
        if (i == 0)
            text += QStringLiteral("<IIMG id=\"10002\" posx=\"%1\" posy=\"%2\" name=\"Other\"/>")
                        .arg(x)
                        .arg(y)
                        .toUtf8();
        else
            text +=
                QStringLiteral("<IDEV id=\"%1\" channel=\"%2\" channelType=\"%3\" posx=\"%4\" posy=\"%5\"/>")
                    .arg(1 + i / 8)
                    .arg(i % 4)
                    .arg((i / 4) % 2)
                    .arg(x)
                    .arg(y)
                    .toUtf8();
    }
    return text + "</SCENE><SCENE id=\"10002\"/></MAPINFO></EMAPDATA>";
}

struct Figures {
    double median = 0, p95 = 0;
};

Figures Summary(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

// Frames of a view panned along a diagonal of the picture, each painted whole into an image.
Figures PaintFrames(QGraphicsView& view, int frames)
{
    QImage target(view.viewport()->size(), QImage::Format_RGB32);
    std::vector<double> ms;
    for (int f = 0; f < frames; ++f) {
        const double t = double(f) / std::max(1, frames - 1);
        view.centerOn(kPictureW * (0.1 + 0.8 * t), kPictureH * (0.1 + 0.8 * t));
        QElapsedTimer clock;
        clock.start();
        QPainter p(&target);
        view.viewport()->render(&p);
        p.end();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    return Summary(ms);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int frames = args.contains(QStringLiteral("--quick")) ? 20 : 200;
    if (const int at = args.indexOf(QStringLiteral("--frames")); at >= 0 && at + 1 < args.size())
        frames = std::max(2, args.at(at + 1).toInt());

    ScratchTree tree;
    // The hot spots' devices are known to the data manager (a map drops those of unknown devices).
    if (!LoadScratchData(tree, kRootOnlyDataXml)) {
        std::fprintf(stderr, "bench_emap: the data manager did not load\n");
        return 1;
    }
    std::vector<int> devices;
    for (int d = 0; d < kSpots / 8; ++d)
        devices.push_back(
            AddNamedDevice(QStringLiteral("Camera %1").arg(d).toUtf8().constData(),
                           QStringLiteral("10.1.%1.%2").arg(d / 200).arg(d % 200 + 1).toUtf8().constData()));
    tree.Write(QStringLiteral("Organization/maps/map.info"), MapFile(devices));
    DrawPicture(tree.Path(QStringLiteral("Organization/maps/big.png")));
    CAppContext::GetInstance();
    EmapDocument doc;
    if (doc.Load() != EmapDocument::LoadResult::Loaded) {
        std::fprintf(stderr, "bench_emap: the map file did not load\n");
        return 1;
    }
    CMapView view(false, nullptr);
    view.resize(kViewSize);
    view.setMapInfo(doc.MapInfo(), doc.ImgInfo());
    view.showMap(10001);
    if (!view.currentScene() || view.currentScene()->itemMap().size() != kSpots) {
        std::fprintf(stderr, "bench_emap: the map has %d hot spots\n",
                     view.currentScene() ? int(view.currentScene()->itemMap().size()) : 0);
        return 1;
    }
    view.show();

    QGraphicsScene bareScene;
    bareScene.setSceneRect(-500, -500, kPictureW + 1000, kPictureH + 1000);
    bareScene.addPixmap(QPixmap(tree.Path(QStringLiteral("Organization/maps/big.png"))));
    QGraphicsView bare(&bareScene);
    bare.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bare.resize(kViewSize);
    bare.show();
    QApplication::processEvents();

    std::printf("map view, %d hot spots on a %d x %d picture, %d x %d view, %d frames a row\n", kSpots,
                kPictureW, kPictureH, kViewSize.width(), kViewSize.height(), frames);
    std::printf("%-6s %-8s %24s %24s\n", "zoom", "scale", "map view ms (median/p95)",
                "bare view ms (median/p95)");
    for (const int zoom : {30, 50, 70}) {
        view.slider()->setValue(zoom);
        bare.setTransform(QTransform::fromScale(ZoomScale(zoom), ZoomScale(zoom)));
        // The sides interleave: a warm-up pass of each, then the measured ones.
        PaintFrames(view, 3);
        PaintFrames(bare, 3);
        const Figures map = PaintFrames(view, frames);
        const Figures plain = PaintFrames(bare, frames);
        std::printf("%-6d %-8.3f %11.2f / %-11.2f %11.2f / %-11.2f\n", zoom, ZoomScale(zoom), map.median,
                    map.p95, plain.median, plain.p95);
    }
    return 0;
}
