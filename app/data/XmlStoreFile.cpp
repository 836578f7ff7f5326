/*
 * Loads store files and decides when a save may write over one. Load first takes the content of a
 * failed save held by UnwrittenFiles; otherwise it reads the file with a size cap. ParseText
 * parses the whole text, finds the root and checks the shape. NoteRead marks the path as kept on
 * any failure, and SaveStoreFile asks Refuses before writing through SafeWriteXml. The last
 * failure reason is stored per thread for messages (WithStoreReason). Number readers and the
 * element search used by the stores are here as well.
 */
#include "XmlStoreFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <tinyxml2.h>
#include <utility>

#include "CInitLanguage.h"
#include "SafeFile.h"
#include "StoreErrors.h"
#include "UnwrittenFiles.h"
#include "UserRights.h"
#include "XmlParse.h"

namespace {
// thread_local, so each thread reads back only the reasons it noted itself.
thread_local QString t_lastStoreError;

int SaveDocument(const QString& path, const tinyxml2::XMLDocument& doc, WriteFailure onFailure)
{
    if (path.isEmpty())
        return kStoreNoPath;
    QString failure;
    if (SafeWriteXml(path, doc, &failure, onFailure))
        return kStoreOk;
    qWarning("store not saved: %s", qPrintable(failure));
    // Replaces any earlier reason, so LastStoreError describes this failure.
    NoteStoreError(WriteFailureReason(path, failure));
    return kStoreFileError;
}

int SaveStoreFile(const XmlStoreFile& file, const QString& path, const tinyxml2::XMLDocument& doc,
                  WriteFailure onFailure)
{
    if (path.isEmpty())
        return kStoreNoPath;
    // The path is the file of a failed load: writing would destroy content that could not be read.
    if (file.Refuses(path)) {
        NoteStoreError(QStringLiteral("the file could not be read and is kept as it is"));
        return kStoreFileError;
    }
    return SaveDocument(path, doc, onFailure);
}
} // namespace

QString LastStoreError()
{
    return t_lastStoreError;
}

void NoteStoreError(const QString& reason)
{
    t_lastStoreError = reason;
}

bool MayChangeStore(int right, const char* action)
{
    if (UserRights::MayChange(right, action))
        return true;
    // The translated no-right text becomes the reason that WithStoreReason appends.
    NoteStoreError(Translate(UserRights::NoChangeRightKey()));
    return false;
}

QString WithStoreReason(const QString& text)
{
    const QString reason = LastStoreError();
    // For example, "Save failed" with the reason "the file is damaged" becomes "Save failed\nthe
    // file is damaged".
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

int SaveXmlDocument(const QString& path, const tinyxml2::XMLDocument& doc)
{
    return SaveDocument(path, doc, WriteFailure::Keep);
}

int SaveXmlDocumentWithoutKeeping(const QString& path, const tinyxml2::XMLDocument& doc)
{
    // Report instead of Keep: a failed write is reported and not held in memory.
    return SaveDocument(path, doc, WriteFailure::Report);
}

int SaveWithoutKeeping(const XmlStoreFile& file, const QString& path, const tinyxml2::XMLDocument& doc)
{
    return SaveStoreFile(file, path, doc, WriteFailure::Report);
}

void AddXmlDeclaration(tinyxml2::XMLDocument* doc, const char* encoding)
{
    const QByteArray text = QByteArray("xml version=\"1.0\" encoding=\"") + encoding + '"';
    doc->InsertEndChild(doc->NewDeclaration(text.constData()));
}

int64_t LeadingInt64(const char* text)
{
    if (!text)
        return 0;
    // strtoll sets errno to ERANGE on overflow; restoring errno keeps that from reaching the
    // caller.
    const int saved = errno;
    const long long value = std::strtoll(text, nullptr, 10); // saturates at the 64-bit limits
    errno = saved;
    return value;
}

int32_t LeadingInt(const char* text)
{
    // "4294967295" saturates to nothing, keeps its low 32 bits 0xFFFFFFFF and reads as -1, the
    // same bits as a "%lu" id.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(LeadingInt64(text))));
}

bool ParseExactInt(const QString& text, int* value)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    // The round trip rejects other spellings: "07" reads as 7, but 7 prints as "7".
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
            // The first attribute with the name decides. A different value ends this branch
            // without searching the node's children.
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

int XmlStoreFile::Parse(QByteArray text, const XmlShape& shape, tinyxml2::XMLDocument* doc,
                        tinyxml2::XMLElement** root)
{
    QString damage;
    const int result = ParseText(std::move(text), shape, doc, root, &damage);
    if (!damage.isEmpty())
        qWarning("store text refused: it holds %s where records are read", qPrintable(damage));
    return result;
}

int XmlStoreFile::ParseText(QByteArray text, const XmlShape& shape, tinyxml2::XMLDocument* doc,
                            tinyxml2::XMLElement** root, QString* damage)
{
    // No document to fill is reported like an empty path.
    if (!doc)
        return kStoreNoPath;
    // Cleared first so every failure below leaves *root null.
    if (root)
        *root = nullptr;
    // The whole text or nothing: a parse that stops early would let a save drop the rest.
    if (text.size() > kMaxStoreFileBytes || !ParseWholeXml(doc, std::move(text)))
        return kStoreFileError;
    tinyxml2::XMLElement* found = nullptr;
    if (shape.Root()) {
        // A file without any element (empty, or a lone declaration) is no document of a rooted store.
        if (!doc->RootElement())
            return kStoreFileError;
        // The first top-level element with the root's name; it need not be the first element.
        found = doc->FirstChildElement(shape.Root());
        if (!found)
            return kStoreNoRoot;
    }
    // Records lost to damage would be lost for good at the next save: the file is refused whole.
    *damage = shape.FindDamage(*doc);
    if (!damage->isEmpty()) {
        // Cleared so the caller never works on a damaged document.
        doc->Clear();
        return kStoreFileError;
    }
    if (root)
        *root = found;
    return kStoreOk;
}

int XmlStoreFile::Load(const QString& path, const XmlShape& shape, tinyxml2::XMLDocument* doc,
                       tinyxml2::XMLElement** root)
{
    // Reset so the flags describe this load only.
    m_noFile = false;
    m_tooLarge = false;
    if (root)
        *root = nullptr;
    if (path.isEmpty() || !doc)
        return kStoreNoPath;
    const QFileInfo info(path);
    // Absolute, so Refuses can compare it with any spelling of the same path.
    m_loadedPath = info.absoluteFilePath();
    QByteArray kept;
    // A failed save held in memory takes precedence over the older file on disk.
    if (UnwrittenFiles::Instance()->Content(path, &kept))
        return NoteRead(Parse(std::move(kept), shape, doc, root)); // what the failed write meant to hold
    // A dangling symlink is not treated as missing: it fails below as "no file" and is kept.
    if (!info.exists() && !info.isSymLink()) {
        m_noFile = true;
        NoteStoreError(QStringLiteral("the file does not exist"));
        // Clears a block left by an earlier failed load of this same path.
        NoteRead(kStoreOk); // nothing there to keep: the first save creates the file
        return kStoreFileError;
    }
    int result = kStoreFileError;
    if (info.isFile() && info.size() > kMaxStoreFileBytes) {
        m_tooLarge = true;
        qWarning("%s is too large to be read: %lld bytes, more than the %lld bytes a store file may have; "
                 "it is kept as it is",
                 qPrintable(path), static_cast<long long>(info.size()),
                 static_cast<long long>(kMaxStoreFileBytes));
        return NoteRead(result);
    }
    QFile file(path);
    QString damage;
    if (!info.isFile()) {
        NoteStoreError(QStringLiteral("it is no file"));
    } else if (info.size() > kMaxStoreFileBytes) {
        NoteStoreError(QStringLiteral("the file is too large"));
    } else if (!file.open(QIODevice::ReadOnly)) {
        NoteStoreError(file.errorString());
    } else {
        // read() reserves what it is asked for, so ask for the size the file has (one byte more shows
        // a file that grew meanwhile; its content is then cut short and fails to parse).
        QByteArray bytes = file.read(info.size() + 1);
        if (file.error() != QFileDevice::NoError)
            NoteStoreError(file.errorString());
        else if ((result = ParseText(std::move(bytes), shape, doc, root, &damage)) != kStoreOk)
            NoteStoreError(QStringLiteral("the file is damaged"));
        if (!damage.isEmpty())
            qWarning("%s is damaged: it holds %s where records are read; it is kept as it is",
                     qPrintable(path), qPrintable(damage));
    }
    return NoteRead(result);
}

int XmlStoreFile::LoadRecords(const char* path, const XmlShape& shape,
                              const std::function<int(tinyxml2::XMLElement* root)>& read)
{
    if (!path)
        return kStoreNoPath;
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = nullptr;
    const int loaded = Load(QString::fromUtf8(path), shape, &doc, &root);
    if (loaded != kStoreOk)
        return loaded;
    // A failure of the reader also keeps the file.
    return NoteRead(read(root));
}

int XmlStoreFile::NoteRead(int result)
{
    if (result != kStoreOk)
        m_keptPath = m_loadedPath;
    else if (m_keptPath == m_loadedPath)
        m_keptPath.clear();
    return result;
}

bool XmlStoreFile::Refuses(const QString& path) const
{
    return !m_keptPath.isEmpty() && QFileInfo(path).absoluteFilePath() == m_keptPath;
}

int XmlStoreFile::Save(const QString& path, const tinyxml2::XMLDocument& doc) const
{
    // Keep: a failed write is held in memory, and later loads of the path read it.
    return SaveStoreFile(*this, path, doc, WriteFailure::Keep);
}
