#include "XMLDrivesInfo.h"

#include <tinyxml2.h>

using tinyxml2::XMLElement;

int XMLDrivesInfo::Load(const char* path)
{
    if (!path)
        return kStoreNoPath;
    const QString file = QString::fromUtf8(path);
    tinyxml2::XMLDocument doc;
    const XmlLoad state = LoadXmlDocument(file, &doc);
    if (state != XmlLoad::Ok) {
        m_damaged.NoteLoad(file, state == XmlLoad::Damaged);
        return kStoreFileError;
    }
    m_paths.Clear();
    int result = kStoreNoRoot;
    if (const XMLElement* root = doc.FirstChildElement("DrivesInfo")) {
        result = kStoreOk;
        for (const XMLElement* d = root->FirstChildElement("Drive"); d; d = d->NextSiblingElement("Drive")) {
            const char* value = d->Attribute("FilePath");
            if (!value) {
                result = kStoreNoAttribute;
                break;
            }
            AddPath(QString::fromUtf8(value));
        }
    }
    m_damaged.NoteLoad(file, result != kStoreOk);
    return result;
}

int XMLDrivesInfo::Save(const char* path)
{
    if (!path)
        return kStoreNoPath;
    const QString file = QString::fromUtf8(path);
    if (m_damaged.Blocks(file))
        return kStoreFileError;
    tinyxml2::XMLDocument doc;
    AddXmlDeclaration(&doc, "UTF-8");
    XMLElement* root = doc.NewElement("DrivesInfo");
    m_paths.ForEach([&](const QString& p) {
        XMLElement* d = doc.NewElement("Drive");
        d->SetAttribute("FilePath", p.toUtf8().constData());
        root->InsertEndChild(d);
    });
    doc.InsertEndChild(root);
    return SaveXmlDocument(file, doc);
}

bool XMLDrivesInfo::AddPath(const QString& path)
{
    if (Contains(path))
        return false;
    m_paths.Append(std::make_unique<QString>(path));
    return true;
}

bool XMLDrivesInfo::Contains(const QString& path) const
{
    return m_paths.Find([&](const QString& p) { return p == path; });
}

void XMLDrivesInfo::RemovePath(const QString& path)
{
    m_paths.RemoveFirst([&](const QString& p) { return p == path; });
}

int XMLDrivesInfo::GetFirstPath(QString& out)
{
    const QString* p = m_paths.First();
    if (!p)
        return -1;
    out = *p;
    return 0;
}

int XMLDrivesInfo::GetNextPath(QString& out)
{
    const QString* p = m_paths.Next();
    if (!p)
        return -1;
    out = *p;
    return 0;
}
