/*
 * Reads and writes the drive path list. Load checks the file against a one-level shape and,
 * through XmlStoreFile, rebuilds the list from each Drive's FilePath. Save builds a fresh document
 * from the list in order and hands it to the same file object, which decides whether writing goes
 * ahead. AddPath keeps the list free of equal paths, and the First/Next pair walks it with the
 * list's cursor.
 */
#include "XMLDrivesInfo.h"

#include <tinyxml2.h>

using tinyxml2::XMLElement;

int XMLDrivesInfo::Load(const char* path)
{
    static const XmlShape shape{"DrivesInfo", {{"DrivesInfo", {"Drive"}}}};
    return m_file.LoadRecords(path, shape, [this](const XMLElement* root) {
        m_paths.Clear();
        for (const XMLElement* d = root->FirstChildElement("Drive"); d; d = d->NextSiblingElement("Drive")) {
            const char* value = d->Attribute("FilePath");
            if (!value)
                return kStoreNoAttribute;
            // AddPath drops a repeated FilePath, so a file that lists one path twice loads it only
            // once.
            AddPath(QString::fromUtf8(value));
        }
        return kStoreOk;
    });
}

int XMLDrivesInfo::Save(const char* path)
{
    if (!path)
        return kStoreNoPath;
    tinyxml2::XMLDocument doc;
    AddXmlDeclaration(&doc, "UTF-8");
    XMLElement* root = doc.NewElement("DrivesInfo");
    m_paths.ForEach([&](const QString& p) {
        XMLElement* d = doc.NewElement("Drive");
        d->SetAttribute("FilePath", p.toUtf8().constData());
        root->InsertEndChild(d);
    });
    doc.InsertEndChild(root);
    return m_file.Save(QString::fromUtf8(path), doc);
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
