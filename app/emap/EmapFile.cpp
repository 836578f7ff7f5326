/*
 * Reads and writes the e-map document, and gives attribute helpers over tinyxml2 elements that
 * accept null. Load always leaves a usable tree: a missing or damaged file is replaced in memory
 * by a skeleton. Locate then finds the three top elements, and Mend adds any that are absent and
 * raises the GlobalID counter to at least every picture id. Save checks the user's right before
 * SaveProgramMade, which will not write over a file the store could not read. AddPicture hands out
 * ids from that counter, one above its stored value.
 */
#include "EmapFile.h"

#include <QDir>
#include <QFileInfo>
#include <climits>
#include <cstring>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "EmapKeys.h"
#include "StoreErrors.h"
#include "UserRights.h"
#include "XmlStoreFile.h"

using tinyxml2::XMLElement;

namespace {
const char kRoot[] = "EMAPDATA";
const char kGlobalId[] = "GlobalID";
const char kImgInfo[] = "IMGINFO";
const char kMapInfo[] = "MAPINFO";
// The root's elements are found by name and every list is walked whatever its elements' names, so
// an element of another name loses nothing; text or a node never written there is a lost record.
const XmlShape kShape{
    kRoot,
    {{kRoot, {kAnyElement}}, {kImgInfo, {kAnyElement}}, {kMapInfo, {kAnyElement}}, {"SCENE", {kAnyElement}}}};
} // namespace

QString EmapFolder()
{
    const QString data = CAppContext::GetInstance()->strDataPath;
    // An empty data path gives an empty folder, and then every path built from it below is empty
    // too.
    return data.isEmpty() ? QString() : data + QStringLiteral("/maps");
}

QString EmapFilePath()
{
    const QString folder = EmapFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/map.info");
}

QString EmapPicturePath(const QString& image)
{
    const QString folder = EmapFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + image;
}

int EmapInt(const XMLElement* element, const char* name)
{
    // A null element gives 0. What an absent or non-numeric attribute gives is up to LeadingInt,
    // so EmapHas is needed to tell absence apart from a stored 0.
    return element ? LeadingInt(element->Attribute(name)) : 0;
}

QString EmapText(const XMLElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

bool EmapHas(const XMLElement* element, const char* name)
{
    return element && element->Attribute(name);
}

std::optional<qint64> ElementSpotKey(const XMLElement* element)
{
    if (!EmapHas(element, "id"))
        return std::nullopt;
    const int id = EmapInt(element, "id");
    // IIMG elements key through LinkSpotKey by their id alone. Any other element keys as a device
    // spot by id, channel type and channel.
    if (std::strcmp(element->Name(), "IIMG") == 0)
        return LinkSpotKey(id);
    return DeviceSpotKey(id, EmapInt(element, "channelType"), EmapInt(element, "channel"));
}

struct EmapDocument::FileState {
    XmlStoreFile store;
};

EmapDocument::EmapDocument(QString path) : m_path(std::move(path)), m_file(std::make_unique<FileState>()) {}

EmapDocument::~EmapDocument() = default;

EmapDocument::LoadResult EmapDocument::Load()
{
    m_doc.Clear();
    m_error.clear();
    m_root = m_globalId = m_imgInfo = m_mapInfo = nullptr;
    const int loaded = m_file->store.Load(m_path, kShape, &m_doc, &m_root);
    LoadResult result = LoadResult::Loaded;
    // NoFile covers both an absent file and an empty path. Anything else is Damaged and is logged,
    // and SaveProgramMade later asks the store's Refuses before writing that path.
    if (loaded != kStoreOk) {
        if (m_file->store.FoundNoFile() || m_path.isEmpty()) {
            result = LoadResult::NoFile;
        } else {
            result = LoadResult::Damaged;
            m_error = loaded == kStoreNoRoot
                          ? QStringLiteral("%1 has no EMAPDATA element").arg(m_path)
                          : QStringLiteral("%1 cannot be read or is not well formed").arg(m_path);
            qWarning("e-map: %s; the file is kept and not saved over", qPrintable(m_error));
        }
        // The partly parsed tree is discarded so that the skeleton starts from an empty document.
        m_doc.Clear();
        AddSkeleton();
    }
    // Locate and Mend also run on a loaded file, because a loaded file may lack any of the three
    // elements.
    Locate();
    Mend();
    return result;
}

void EmapDocument::AddSkeleton()
{
    m_root = m_doc.NewElement(kRoot);
    m_doc.InsertEndChild(m_root);
    XMLElement* counter = m_doc.NewElement(kGlobalId);
    counter->SetAttribute("id", kFirstCounter);
    m_root->InsertEndChild(counter);
    m_root->InsertEndChild(m_doc.NewElement(kImgInfo));
    m_root->InsertEndChild(m_doc.NewElement(kMapInfo));
}

void EmapDocument::Locate()
{
    m_globalId = m_root->FirstChildElement(kGlobalId);
    m_imgInfo = m_root->FirstChildElement(kImgInfo);
    m_mapInfo = m_root->FirstChildElement(kMapInfo);
}

void EmapDocument::Mend()
{
    // The missing parts go where a new file has them: the counter first, then the catalogue, then
    // the maps.
    if (!m_globalId) {
        m_globalId = m_doc.NewElement(kGlobalId);
        m_root->InsertFirstChild(m_globalId);
    }
    if (!m_imgInfo) {
        m_imgInfo = m_doc.NewElement(kImgInfo);
        m_root->InsertAfterChild(m_globalId, m_imgInfo);
    }
    if (!m_mapInfo) {
        m_mapInfo = m_doc.NewElement(kMapInfo);
        m_root->InsertAfterChild(m_imgInfo, m_mapInfo);
    }
    // A counter below a stored id would hand that id out again.
    int counter = EmapHas(m_globalId, "id") ? EmapInt(m_globalId, "id") : kFirstCounter;
    if (counter < kFirstCounter)
        counter = kFirstCounter;
    for (XMLElement* img = m_imgInfo->FirstChildElement(); img; img = img->NextSiblingElement())
        counter = std::max(counter, EmapInt(img, "id"));
    // The attribute is written only when it was absent or its value changes.
    if (!EmapHas(m_globalId, "id") || EmapInt(m_globalId, "id") != counter)
        m_globalId->SetAttribute("id", counter);
}

bool EmapDocument::Save(QString* error)
{
    // Save is the path the user drives, and it needs the e-map change right. SaveProgramMade skips
    // that check.
    if (!UserRights::MayChange(MenuRights::kEmap, "save the e-map")) {
        if (error)
            *error = Translate(UserRights::NoChangeRightKey());
        return false;
    }
    return SaveProgramMade(error);
}

bool EmapDocument::SaveProgramMade(QString* error)
{
    if (m_path.isEmpty()) {
        if (error)
            *error = QStringLiteral("the program has no data folder");
        return false;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("the folder %1 cannot be made").arg(folder);
        qWarning("e-map not saved: the folder %s cannot be made", qPrintable(folder));
        return false;
    }
    if (m_file->store.Refuses(m_path)) {
        if (error)
            *error = QStringLiteral("%1 could not be read and is kept").arg(m_path);
        qWarning("e-map not saved: %s could not be read and is kept", qPrintable(m_path));
        return false;
    }
    if (m_file->store.Save(m_path, m_doc) != kStoreOk) {
        if (error)
            *error = QStringLiteral("%1 cannot be written: %2").arg(m_path, LastStoreError());
        return false;
    }
    return true;
}

int EmapDocument::Counter() const
{
    return EmapInt(m_globalId, "id");
}

XMLElement* EmapDocument::AddPicture(const QString& name, const QString& image, const QString& desc)
{
    if (!m_imgInfo || !m_globalId)
        return nullptr;
    const int counter = Counter();
    // At INT_MAX, id + 1 would overflow, so no more pictures are added.
    if (counter == INT_MAX)
        return nullptr;
    const int id = counter + 1;
    XMLElement* img = m_doc.NewElement("IMG");
    img->SetAttribute("id", id);
    img->SetAttribute("name", name.toUtf8().constData());
    img->SetAttribute("image", image.toUtf8().constData());
    img->SetAttribute("desc", desc.toUtf8().constData());
    img->SetAttribute("parentid", 0);
    m_imgInfo->InsertEndChild(img);
    // The counter moves to the new id, so the next picture gets the id after it.
    m_globalId->SetAttribute("id", id);
    return img;
}

XMLElement* FindPictureIn(XMLElement* imgInfo, int id)
{
    // Returns the first picture with that id. Pictures without an id attribute are skipped, so a
    // missing id never matches id 0.
    for (XMLElement* img = imgInfo ? imgInfo->FirstChildElement() : nullptr; img;
         img = img->NextSiblingElement())
        if (EmapHas(img, "id") && EmapInt(img, "id") == id)
            return img;
    return nullptr;
}

XMLElement* EmapDocument::FindPicture(int id) const
{
    return FindPictureIn(m_imgInfo, id);
}
