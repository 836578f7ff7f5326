#include "XmlStoreFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <tinyxml2.h>
#include <utility>

#include "SafeFile.h"
#include "XmlParse.h"

XmlLoad LoadXmlDocument(const QString& path, tinyxml2::XMLDocument* doc)
{
    if (path.isEmpty() || !doc)
        return XmlLoad::NoPath;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return XmlLoad::Missing;
    QFile file(path);
    if (!info.isFile() || info.size() > kMaxStoreFileBytes || !file.open(QIODevice::ReadOnly))
        return XmlLoad::Damaged;
    // read() reserves what it is asked for, so ask for the size the file has (one byte more shows a
    // file that grew meanwhile; its content is then cut short and fails to parse).
    QByteArray bytes = file.read(info.size() + 1);
    if (file.error() != QFileDevice::NoError)
        return XmlLoad::Damaged;
    // The whole text or nothing: a parse that stops early would let a save drop the rest.
    // A file without any element (empty, or a lone declaration) is no document either.
    if (!ParseWholeXml(doc, std::move(bytes)) || !doc->RootElement())
        return XmlLoad::Damaged;
    return XmlLoad::Ok;
}

int SaveXmlDocument(const QString& path, const tinyxml2::XMLDocument& doc)
{
    if (path.isEmpty())
        return kStoreNoPath;
    return SafeWriteXml(path, doc) ? kStoreOk : kStoreFileError;
}

void AddXmlDeclaration(tinyxml2::XMLDocument* doc, const char* encoding)
{
    const QByteArray text = QByteArray("xml version=\"1.0\" encoding=\"") + encoding + '"';
    doc->InsertEndChild(doc->NewDeclaration(text.constData()));
}

int32_t LeadingInt(const char* text)
{
    if (!text)
        return 0;
    const int saved = errno;
    const long long value = std::strtoll(text, nullptr, 10); // saturates at the 64-bit limits
    errno = saved;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

bool ParseExactInt(const QString& text, int* value)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (!ok || QString::number(n) != text)
        return false;
    *value = n;
    return true;
}

tinyxml2::XMLElement* FindXmlElement(tinyxml2::XMLElement* node, const char* tag, const QString& attrName,
                                     const QString& attrValue)
{
    if (!node)
        return nullptr;
    if (qstrcmp(node->Name(), tag) == 0) {
        if (attrName.isEmpty() || attrValue.isEmpty())
            return node;
        const QByteArray name = attrName.toUtf8();
        for (const tinyxml2::XMLAttribute* a = node->FirstAttribute(); a; a = a->Next()) {
            if (qstrcmp(a->Name(), name.constData()) == 0)
                return QString::fromUtf8(a->Value()) == attrValue ? node : nullptr;
        }
        return nullptr;
    }
    // The parser bounds the depth of a document, so this recursion is bounded too.
    for (tinyxml2::XMLElement* child = node->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (tinyxml2::XMLElement* hit = FindXmlElement(child, tag, attrName, attrValue))
            return hit;
    }
    return nullptr;
}

QString XmlAttributeText(const tinyxml2::XMLElement* element, const char* name)
{
    if (!element)
        return QString();
    const char* value = element->Attribute(name);
    return value ? QString::fromUtf8(value) : QString();
}

int StoreFile::Load(const QString& path, tinyxml2::XMLDocument* doc)
{
    m_loadedPath = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    const XmlLoad state = LoadXmlDocument(path, doc);
    if (state == XmlLoad::Missing)
        m_damagedPath.clear();
    else if (state == XmlLoad::Damaged)
        m_damagedPath = m_loadedPath;
    switch (state) {
    case XmlLoad::Ok:
        return kStoreOk;
    case XmlLoad::NoPath:
        return kStoreNoPath;
    default:
        return kStoreFileError;
    }
}

int StoreFile::NoteRead(int result)
{
    m_damagedPath = result == kStoreOk ? QString() : m_loadedPath;
    return result;
}

int StoreFile::Save(const QString& path, const tinyxml2::XMLDocument& doc) const
{
    if (path.isEmpty())
        return kStoreNoPath;
    if (!m_damagedPath.isEmpty() && QFileInfo(path).absoluteFilePath() == m_damagedPath)
        return kStoreFileError;
    return SaveXmlDocument(path, doc);
}
