// The map view's paint time per frame: a map of 2,000 hot spots (cameras and alarm inputs of 250
// devices, and a link) on a 4000 x 3000 picture, shown in a 1280 x 720 view, panned across the picture
// frame by frame at zoom values 30 (the whole picture smaller than the view), 50 (one map pixel a
// screen pixel) and 70. The reference, in the same run, is a bare QGraphicsView of the same size over
// the same picture with the same 2,000 hot spots as plain items that paint what a hot spot paints: the
// translucent box, the skin's icon and the label text (the same texts, font and positions), at the
// same scales and centres. Each frame is a full repaint of the viewport into an image; the sides
// alternate frame by frame (which goes first alternates too). Figures: the GUI thread's CPU per frame,
// median and 95th percentile; goal: the 95th percentile within a frame of a 60 Hz display (16.7 ms)
// at every zoom.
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
#include <QStaticText>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <cstdio>
#include <tinyxml2.h>
#include <vector>

#include "CAppContext.h"
#include "CMapLabelItem.h"
#include "CMapView.h"
#include "EmapFile.h"
#include "FigureTable.h"
#include "Measure.h"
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

// What a hot spot paints, as a plain item: the translucent box, the icon and the label text, at a
// size that ignores the view's scale.
class BareSpot : public QGraphicsItem {
public:
    BareSpot(const QString& text, const QPixmap& icon, const QFont& font) : m_icon(icon), m_font(font)
    {
        setFlag(ItemIgnoresTransformations);
        m_width = QFontMetrics(font).horizontalAdvance(text);
        m_text.setText(text);
        m_text.setTextFormat(Qt::PlainText);
        m_text.prepare(QTransform(), font);
    }
    QRectF boundingRect() const override { return QRectF(-10, -21, m_width + 40, 26); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->setOpacity(0.6);
        painter->drawRoundedRect(boundingRect().adjusted(0.5, 0.5, -3.5, -3.5), 3, 3, Qt::AbsoluteSize);
        painter->setOpacity(1);
        painter->drawPixmap(QPoint(-8, -18), m_icon);
        painter->setPen(Qt::white);
        painter->setFont(m_font);
        painter->drawStaticText(QPointF(12, -20 + (21 - m_text.size().height()) / 2), m_text);
    }

private:
    QPixmap m_icon;
    QFont m_font;
    QStaticText m_text;
    int m_width = 0;
};

// One frame of a view centred at fraction t along a diagonal of the picture, painted whole into the
// image; the GUI thread's CPU milliseconds it took.
double PaintFrame(QGraphicsView& view, QImage& target, double t)
{
    view.centerOn(kPictureW * (0.1 + 0.8 * t), kPictureH * (0.1 + 0.8 * t));
    const double cpu0 = bench::threadCpuSeconds();
    QPainter p(&target);
    view.viewport()->render(&p);
    p.end();
    return (bench::threadCpuSeconds() - cpu0) * 1000;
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

    // The reference: the same picture and, for every hot spot of the map, a plain item with its
    // text, icon, font and position.
    QGraphicsScene bareScene;
    bareScene.setSceneRect(view.currentScene()->sceneRect());
    bareScene.addPixmap(QPixmap(tree.Path(QStringLiteral("Organization/maps/big.png"))));
    const QString skin = CAppContext::GetInstance()->strSkinPath;
    const QPixmap cameraIcon(skin + QStringLiteral("/Emap/map_camera.png"));
    const QPixmap inputIcon(skin + QStringLiteral("/Emap/map_Alarm.png"));
    int spots = 0;
    for (QGraphicsItem* item : view.currentScene()->items()) {
        auto* spot = dynamic_cast<CMapLabelItem*>(item);
        if (!spot)
            continue;
        auto* bareSpot = new BareSpot(spot->text(), spot->kind() == SpotKind::Camera ? cameraIcon : inputIcon,
                                      spot->font());
        bareSpot->setPos(spot->pos());
        bareSpot->setZValue(spot->zValue());
        bareScene.addItem(bareSpot);
        ++spots;
    }
    QGraphicsView bare(&bareScene);
    bare.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bare.resize(kViewSize);
    bare.show();
    QApplication::processEvents();
    if (spots != kSpots || bare.viewport()->size() != view.viewport()->size()) {
        std::fprintf(stderr, "bench_emap: the reference has %d hot spots, viewport %dx%d against %dx%d\n",
                     spots, bare.viewport()->width(), bare.viewport()->height(), view.viewport()->width(),
                     view.viewport()->height());
        return 1;
    }

    bench::FigureTable table(
        QStringLiteral("map view, %1 hot spots with labels on a %2 x %3 picture, %4 x %5 view, "
                       "%6 frames a zoom, sides alternating frame by frame; GUI thread CPU "
                       "ms per frame; load average %7")
            .arg(kSpots)
            .arg(kPictureW)
            .arg(kPictureH)
            .arg(kViewSize.width())
            .arg(kViewSize.height())
            .arg(frames)
            .arg(QString::fromStdString(bench::LoadAverage()))
            .toStdString());
    QImage mapTarget(view.viewport()->size(), QImage::Format_RGB32);
    QImage bareTarget(bare.viewport()->size(), QImage::Format_RGB32);
    for (const int zoom : {30, 50, 70}) {
        view.slider()->setValue(zoom);
        bare.setTransform(QTransform::fromScale(ZoomScale(zoom), ZoomScale(zoom)));
        std::vector<double> mapMs, bareMs;
        for (int f = -3; f < frames; ++f) { // three warm-up frames a side
            const double t = double(std::max(f, 0)) / std::max(1, frames - 1);
            double map = 0, plain = 0;
            if (f % 2 == 0) {
                map = PaintFrame(view, mapTarget, t);
                plain = PaintFrame(bare, bareTarget, t);
            } else {
                plain = PaintFrame(bare, bareTarget, t);
                map = PaintFrame(view, mapTarget, t);
            }
            if (f >= 0) {
                mapMs.push_back(map);
                bareMs.push_back(plain);
            }
        }
        const double mapP95 = bench::percentile(mapMs, 0.95), bareP95 = bench::percentile(bareMs, 0.95);
        const std::string at = "zoom " + std::to_string(zoom) + " (scale " +
                               QString::number(ZoomScale(zoom), 'f', 3).toStdString() + ")";
        table.add(at + ", CPU per frame, median ms", bench::percentile(mapMs, 0.5),
                  bench::percentile(bareMs, 0.5));
        table.add(at + ", CPU per frame, p95 ms", mapP95, bareP95, "p95 <= 16.7 ms (60 Hz)",
                  bench::goalAtMost(mapP95, 16.7));
    }
    table.print();
    return 0;
}
