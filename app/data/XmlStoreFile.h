#pragma once
// What every XML store of the data folder shares: its result codes, the store file (loading it,
// telling a missing file from a damaged one, and refusing to write over a damaged one), writing
// through the safe-write helper, reading numbers the way the stored files expect, and the
// depth-first element search of the account files. The free functions are stateless; any thread
// (each call uses the caller's document).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "XmlShape.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

// Result codes of the stores.
constexpr int kStoreOk = 0;
constexpr int kStoreNotFound = -1;      // no such record, or already present
constexpr int kStoreNoPath = -101;      // no path or no document
constexpr int kStoreFileError = -102;   // the file cannot be loaded or written
constexpr int kStoreNoRight = -103;     // the user lacks the right of the page that owns the store
constexpr int kStoreNoRoot = -201;      // the root element is missing
constexpr int kStoreNoAttribute = -202; // a required attribute is missing (record plans, tours, accounts)
constexpr int kStoreNoRequired = -401;  // a required attribute is missing (alarm links); user id (user list)
constexpr int kStoreNoUserName = -402;  // the user name is missing (user list)

// The largest store file that is read. data.xml is by far the largest: a fleet of 100,000 devices
// with 16 placed channels each prints to about 103 MB (some 400 bytes a device, 60 a channel). Its
// load peaks at about fourteen times the file's size (the text and the parsed document of both reads,
// and the records: 1.0 GB for a file of 73 MB), so the bound, two and a half such fleets, asks at most
// some 3.5 GB of a workstation while a damaged or hostile file cannot exhaust it.
constexpr qint64 kMaxStoreFileBytes = 256 * 1024 * 1024;

// Writes like SafeWriteFile, a failure kept (UnwrittenFiles): 0, kStoreNoPath or kStoreFileError.
int SaveXmlDocument(const QString& path, const tinyxml2::XMLDocument& doc);

// Starts the document with <?xml version="1.0" encoding="..."?> (no standalone part).
void AddXmlDeclaration(tinyxml2::XMLDocument* doc, const char* encoding);

// The number at the start of a stored text, read like the C atoi on this platform: leading blanks,
// an optional sign, the digits up to the first other character; 0 when there are none or for null.
// Out-of-range values saturate to 64 bits and keep their low 32 bits, so an id written unsigned
// ("%lu") reads back as the same 32 bits.
int32_t LeadingInt(const char* text);
// The same number whole (saturated to 64 bits), for a caller that checks a range before it keeps the
// low 32 bits.
int64_t LeadingInt64(const char* text);

// A decimal text that is exactly the form "%d" gives ("7", "-3"; not "07", "+7" or "7x"), into *value.
bool ParseExactInt(const QString& text, int* value);

// The depth-first element search of the account and view files: a node named tag is the hit when
// attrName or attrValue is empty, or when it has that attribute with that value (decoded from UTF-8,
// compared exactly); a node named tag that does not match is not searched further. Other nodes are
// searched child by child in document order.
tinyxml2::XMLElement* FindXmlElement(tinyxml2::XMLElement* node, const char* tag, const QString& attrName,
                                     const QString& attrValue);

// An attribute as text decoded from UTF-8; a null QString when the element or attribute is missing.
QString XmlAttributeText(const tinyxml2::XMLElement* element, const char* name);

// The file of an XML store and the one way every store loads it: the file is read whole (at most
// kMaxStoreFileBytes), parsed whole (ParseWholeXml), its root found, and what stands where the store
// reads its records checked against the store's shape (XmlShape).
//
// A save that fails is kept in memory and loads read that (UnwrittenFiles); the refuse-to-overwrite
// rule: a file that cannot be read, is too large, does not parse, has no root, holds what its shape
// does not allow, or that the store could not read (NoteRead) is kept: Save refuses to write over it
// until a later load of it succeeds. A load that finds no file lifts the block: the first save creates
// the file.
//
// When memory is cleared, the rule of every store: a store touches its records only after the load
// found the root (LoadRecords calls its reader only then); the reader clears the records and reads
// the document. A load that fails (no path, no file, a damaged file, no root) leaves the store's
// records as they were. A reading error part-way leaves what was read before it (NoteRead keeps the
// file).
//
// Owned by one store; its owner's lock, if any, guards it.
class XmlStoreFile {
public:
    // The root: the first top-level element named as the shape's root; a shape without a root means
    // the store has no root element (data.xml: its top-level elements are the document, and an empty
    // document is fine). A root name alone stands for a shape that checks nothing else. Results: 0
    // (and *root set when asked); kStoreNoPath for an empty path; kStoreFileError when there is no
    // file (FoundNoFile) or it cannot be read, is larger than kMaxStoreFileBytes, does not parse whole
    // (a file without any element does not, when a root is needed) or holds what the shape does not
    // allow (logged with its line); kStoreNoRoot when no top-level element has the root's name.
    int Load(const QString& path, const XmlShape& shape, tinyxml2::XMLDocument* doc,
             tinyxml2::XMLElement** root = nullptr);
    // The same for a text in memory; the file's state (FoundNoFile, the block) stays as it is.
    static int Parse(QByteArray text, const XmlShape& shape, tinyxml2::XMLDocument* doc,
                     tinyxml2::XMLElement** root = nullptr);
    // The whole load of a store that keeps its records in memory: kStoreNoPath for a null path;
    // otherwise Load, and when the root is found, read (which clears the store's records and reads
    // the root) and NoteRead of its result. read is not called when the load fails.
    int LoadRecords(const char* path, const XmlShape& shape,
                    const std::function<int(tinyxml2::XMLElement* root)>& read);
    // The store's result of reading the loaded document; a failure keeps the file. Returned unchanged.
    int NoteRead(int result);

    // The last Load failed because there was no file.
    bool FoundNoFile() const { return m_noFile; }
    // The last Load refused the file for its size (larger than kMaxStoreFileBytes); it logged so.
    bool FoundTooLarge() const { return m_tooLarge; }
    // A file is kept: the last load of it failed, and no later load of it succeeded.
    bool IsKept() const { return !m_keptPath.isEmpty(); }
    // Whether Save would refuse the path (it is the kept file).
    bool Refuses(const QString& path) const;
    // SaveXmlDocument (a failed write kept in memory): 0, kStoreNoPath, or kStoreFileError when it
    // cannot be written or the path is the kept file (StoreErrors.h: why, and a save keeping nothing).
    int Save(const QString& path, const tinyxml2::XMLDocument& doc) const;

private:
    // Parse, and where the shape finds damage, its description in *damage.
    static int ParseText(QByteArray text, const XmlShape& shape, tinyxml2::XMLDocument* doc,
                         tinyxml2::XMLElement** root, QString* damage);

    QString m_loadedPath; // absolute path of the last load
    QString m_keptPath;   // absolute; empty when nothing is kept
    bool m_noFile = false;
    bool m_tooLarge = false;
};
