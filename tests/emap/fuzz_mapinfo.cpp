// maps/map.info made of arbitrary bytes, loaded as the e-map pages load it. Whatever the file holds, the
// document ends with its three parts, a counter at or above every stored picture id, and hot-spot keys
// that give back their id and channel; a file that does not load is never saved over, and one that
// loads is saved elsewhere and reads back the same.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstring>
#include <tinyxml2.h>

#include "../testlib/FuzzRequire.h"
#include "../testlib/FuzzScratch.h"
#include "CAppContext.h"
#include "EmapFile.h"
#include "EmapKeys.h"
#include "UserRights.h"

namespace {

QByteArray Printed(tinyxml2::XMLDocument& doc)
{
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    return QByteArray(printer.CStr());
}

QByteArray ReadFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzzScratchPath("map.info");
    static const std::string copy = fuzzScratchPath("copy.info");
    writeFuzzFile(path, data, size);
    // The e-map is saved as the E-Map page's user saves it.
    CAppContext::GetInstance()->nUserRight = MenuRights::kAll;
    EmapDocument doc(QString::fromStdString(path));
    const EmapDocument::LoadResult result = doc.Load();
    Require(doc.Root() && doc.GlobalId() && doc.ImgInfo() && doc.MapInfo());
    for (const tinyxml2::XMLElement* img = doc.ImgInfo()->FirstChildElement(); img;
         img = img->NextSiblingElement())
        Require(doc.Counter() >= EmapInt(img, "id"));
    for (const tinyxml2::XMLElement* scene = doc.MapInfo()->FirstChildElement(); scene;
         scene = scene->NextSiblingElement())
        for (const tinyxml2::XMLElement* spot = scene->FirstChildElement(); spot;
             spot = spot->NextSiblingElement())
            if (const std::optional<qint64> key = ElementSpotKey(spot)) {
                Require(SpotId(*key) == EmapInt(spot, "id"));
                if (std::strcmp(spot->Name(), "IIMG") != 0)
                    Require(SpotChannel(*key) == EmapInt(spot, "channel"));
            }
    if (result == EmapDocument::LoadResult::Damaged) {
        Require(!doc.Save());
        Require(ReadFile(path) == QByteArray(reinterpret_cast<const char*>(data), int(size)));
        return 0;
    }
    // The counter can only move on from here.
    if (doc.Counter() < INT32_MAX)
        Require(EmapInt(doc.AddPicture(QStringLiteral("n"), QStringLiteral("n.png"), QString()), "id") ==
                doc.Counter());
    EmapDocument saved(QString::fromStdString(copy));
    {
        EmapDocument writer(QString::fromStdString(copy));
        writer.Load();
        writer.Xml().Clear();
        doc.Xml().DeepCopy(&writer.Xml());
        Require(writer.Save());
    }
    Require(saved.Load() == EmapDocument::LoadResult::Loaded);
    Require(Printed(saved.Xml()) == Printed(doc.Xml()));
    return 0;
}
