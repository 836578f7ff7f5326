// Writes the demo e-map into a data folder that has none: a floor plan drawn here (maps/demo_floor.png,
// rooms, doors and a yard) and maps/map.info with that picture as a map and the demo fleet's cameras
// and two alarm inputs placed on it, by the device ids data.xml gave them. It never touches an
// existing map.info, so a rebuild keeps the user's maps.
//   gen_demo_map <data folder>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <tinyxml2.h>

#include "EmapFile.h"
#include "XmlStoreFile.h"

namespace {

constexpr int kWidth = 1200, kHeight = 800;
const char kPicture[] = "demo_floor.png";

struct Room {
    QRect rect;
    const char* name;
};
const Room kRooms[] = {
    {{40, 40, 360, 300}, "Lobby"},        {{400, 40, 420, 300}, "Open office"},
    {{820, 40, 340, 300}, "Server room"}, {{40, 340, 560, 420}, "Warehouse"},
    {{600, 340, 220, 420}, "Corridor"},   {{820, 340, 340, 420}, "Loading yard"},
};

QImage DrawFloor()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(236, 232, 222));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A light grid of one-metre squares.
    p.setPen(QPen(QColor(222, 216, 204), 1));
    for (int x = 0; x < kWidth; x += 40)
        p.drawLine(x, 0, x, kHeight);
    for (int y = 0; y < kHeight; y += 40)
        p.drawLine(0, y, kWidth, y);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    for (const Room& room : kRooms) {
        p.fillRect(room.rect.adjusted(6, 6, -6, -6), QColor(250, 248, 242));
        p.setPen(QPen(QColor(70, 70, 80), 10, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(room.rect);
        p.setPen(QColor(110, 110, 120));
        p.drawText(room.rect.adjusted(20, 16, -20, -16), Qt::AlignLeft | Qt::AlignTop,
                   QLatin1String(room.name));
    }
    // Doors: gaps in the walls with their swing.
    p.setPen(QPen(QColor(250, 248, 242), 12));
    const QLine doors[] = {{180, 340, 240, 340}, {400, 150, 400, 210}, {820, 150, 820, 210},
                           {600, 520, 600, 580}, {820, 520, 820, 600}, {700, 760, 760, 760}};
    for (const QLine& door : doors)
        p.drawLine(door);
    p.setPen(QPen(QColor(150, 150, 160), 2, Qt::DashLine));
    p.drawArc(QRect(180, 280, 120, 120), 0, 180 * 16);
    // Racks in the server room, shelves in the warehouse, a truck bay in the yard.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 130, 150));
    for (int i = 0; i < 4; ++i)
        p.drawRect(880 + i * 60, 120, 36, 160);
    p.setBrush(QColor(190, 160, 120));
    for (int i = 0; i < 4; ++i)
        p.drawRect(90, 420 + i * 80, 440, 28);
    p.setBrush(QColor(200, 200, 205));
    p.drawRect(900, 560, 200, 160);
    return image;
}

struct Device {
    int id = 0;
    int channels = 0;
    int alarmInputs = 0;
};

QList<Device> ReadDevices(const QString& folder)
{
    QList<Device> devices;
    tinyxml2::XMLDocument doc;
    XmlStoreFile file;
    if (file.Load(folder + QStringLiteral("/data.xml"), nullptr, &doc) != kStoreOk)
        return devices;
    const tinyxml2::XMLElement* list = doc.FirstChildElement("DeviceInfo");
    for (const tinyxml2::XMLElement* d = list ? list->FirstChildElement("Device") : nullptr; d;
         d = d->NextSiblingElement("Device"))
        devices.append({LeadingInt(d->Attribute("ID")), LeadingInt(d->Attribute("TotalChannel")),
                        LeadingInt(d->Attribute("AlarmChannel"))});
    return devices;
}

void Place(tinyxml2::XMLElement* scene, int devId, int channel, int channelType, QPoint at)
{
    tinyxml2::XMLElement* spot = scene->GetDocument()->NewElement("IDEV");
    spot->SetAttribute("id", unsigned(devId));
    spot->SetAttribute("channel", channel);
    spot->SetAttribute("channelType", channelType);
    spot->SetAttribute("posx", at.x());
    spot->SetAttribute("posy", at.y());
    scene->InsertEndChild(spot);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_demo_map <data folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString maps = folder + QStringLiteral("/maps");
    if (QFileInfo::exists(maps + QStringLiteral("/map.info")))
        return 0;
    const QList<Device> devices = ReadDevices(folder);
    if (!QDir().mkpath(maps) || !DrawFloor().save(maps + QLatin1Char('/') + QLatin1String(kPicture))) {
        std::fprintf(stderr, "gen_demo_map: cannot write %s/%s\n", qPrintable(maps), kPicture);
        return 1;
    }
    EmapDocument doc(maps + QStringLiteral("/map.info"));
    doc.Load();
    tinyxml2::XMLElement* img = doc.AddPicture(QStringLiteral("Demo floor"), QLatin1String(kPicture),
                                               QStringLiteral("The demo fleet's cameras"));
    tinyxml2::XMLElement* scene = doc.Xml().NewElement("SCENE");
    scene->SetAttribute("id", EmapInt(img, "id"));
    doc.MapInfo()->InsertEndChild(scene);
    // Each device's cameras along a wall of a room of its own, and its first alarm input by a door.
    const QPoint rooms[] = {{430, 80}, {80, 380}, {860, 380}, {860, 80}};
    int room = 0;
    for (const Device& device : devices) {
        const QPoint origin = rooms[room++ % 4];
        for (int c = 0; c < qMin(device.channels, 4); ++c)
            Place(scene, device.id, c, 1, origin + QPoint(30 + (c % 2) * 170, 60 + (c / 2) * 120));
        if (device.alarmInputs > 0)
            Place(scene, device.id, 0, 0, origin + QPoint(100, 250));
    }
    QString error;
    if (!doc.SaveProgramMade(&error)) {
        std::fprintf(stderr, "gen_demo_map: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
