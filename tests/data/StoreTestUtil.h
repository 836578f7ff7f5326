#pragma once
// Helpers of the store tests: files with exact bytes, the parsed structure of a written file
// (declaration, element names, attribute names in order), and a check that a save replaced the
// file by a rename rather than writing into it.
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

namespace storetest {

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// One store file in a temporary folder, written with exact bytes before a load.
class TempStoreFile {
public:
    explicit TempStoreFile(const char* name) : path(m_dir.filePath(QLatin1String(name))), path8(path.toUtf8())
    {
    }
    // Another file in the same folder.
    QString Sibling(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    void Remove() const { QFile::remove(path); }
    // Writes the bytes and returns the path as the stores take it.
    const char* Write(const QByteArray& bytes) const
    {
        WriteAll(path, bytes);
        return path8.constData();
    }
    const char* Path() const { return path8.constData(); }

private:
    QTemporaryDir m_dir;

public:
    const QString path;
    const QByteArray path8;
};

// Writes the text as the store's file and loads it.
template <class Store> int LoadText(Store& store, const TempStoreFile& file, const QByteArray& text)
{
    return store.Load(file.Write(text));
}

// A parsed copy of a file; null root when it does not parse.
struct Parsed {
    tinyxml2::XMLDocument doc;
    explicit Parsed(const QString& path)
    {
        const QByteArray bytes = ReadAll(path);
        doc.Parse(bytes.constData(), size_t(bytes.size()));
    }
    tinyxml2::XMLElement* Root() { return doc.Error() ? nullptr : doc.RootElement(); }
    // The text of the declaration, e.g. xml version="1.0" encoding="UTF-8".
    QByteArray Declaration()
    {
        const tinyxml2::XMLNode* first = doc.FirstChild();
        return first && first->ToDeclaration() ? QByteArray(first->Value()) : QByteArray();
    }
};

inline QStringList AttributeNames(const tinyxml2::XMLElement* e)
{
    QStringList names;
    for (const tinyxml2::XMLAttribute* a = e ? e->FirstAttribute() : nullptr; a; a = a->Next())
        names << QString::fromUtf8(a->Name());
    return names;
}

inline QStringList ChildNames(const tinyxml2::XMLElement* e)
{
    QStringList names;
    for (const tinyxml2::XMLElement* c = e ? e->FirstChildElement() : nullptr; c; c = c->NextSiblingElement())
        names << QString::fromUtf8(c->Name());
    return names;
}

inline QString Attr(const tinyxml2::XMLElement* e, const char* name)
{
    const char* v = e ? e->Attribute(name) : nullptr;
    return v ? QString::fromUtf8(v) : QString();
}

// Gives the file a second name, so that its old bytes can be checked after a save: a save that
// renames a new file into place leaves the second name holding the old bytes.
class SecondName {
public:
    explicit SecondName(const QString& path) : m_link(path + QStringLiteral(".old-inode"))
    {
        ::unlink(m_link.toLocal8Bit().constData());
        m_ok = ::link(path.toLocal8Bit().constData(), m_link.toLocal8Bit().constData()) == 0;
    }
    ~SecondName() { ::unlink(m_link.toLocal8Bit().constData()); }
    bool Ok() const { return m_ok; }
    QByteArray OldBytes() const { return ReadAll(m_link); }

private:
    QString m_link;
    bool m_ok = false;
};

} // namespace storetest
