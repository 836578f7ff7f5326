#pragma once
// What every XML store of the data folder shares: its result codes, loading a file into a document
// (telling a missing file from a damaged one), writing through the safe-write helper, reading numbers
// the way the stored files expect, and the depth-first element search of the account files.
// Stateless; any thread (each call uses the caller's document).
#include <QString>
#include <cstdint>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

// Result codes of the stores.
constexpr int kStoreOk = 0;
constexpr int kStoreNotFound = -1;      // no such record, or already present
constexpr int kStoreNoPath = -101;      // no path or no document
constexpr int kStoreFileError = -102;   // the file cannot be loaded or written
constexpr int kStoreNoRoot = -201;      // the root element is missing
constexpr int kStoreNoAttribute = -202; // a required attribute is missing (record plans, tours, accounts)
constexpr int kStoreNoRequired = -401;  // a required attribute is missing (alarm links); user id (user list)
constexpr int kStoreNoUserName = -402;  // the user name is missing (user list)

// A store file is a handful of records; anything far larger is not one of ours and is not read.
constexpr qint64 kMaxStoreFileBytes = 64 * 1024 * 1024;

enum class XmlLoad {
    Ok,      // parsed into the document
    NoPath,  // empty path
    Missing, // no file there: a store may start fresh
    Damaged, // the file exists but cannot be read or parsed: never replace it
};

XmlLoad LoadXmlDocument(const QString& path, tinyxml2::XMLDocument* doc);

// Writes the document through a temporary file and a rename: 0, kStoreNoPath or kStoreFileError.
int SaveXmlDocument(const QString& path, const tinyxml2::XMLDocument& doc);

// Starts the document with <?xml version="1.0" encoding="..."?> (no standalone part).
void AddXmlDeclaration(tinyxml2::XMLDocument* doc, const char* encoding);

// The number at the start of a stored text, read like the C atoi on this platform: leading blanks,
// an optional sign, the digits up to the first other character; 0 when there are none or for null.
// Out-of-range values saturate to 64 bits and keep their low 32 bits, so an id written unsigned
// ("%lu") reads back as the same 32 bits.
int32_t LeadingInt(const char* text);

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

// The file of a store that keeps its records in memory. Load reads and parses it; when the file
// cannot be read or parsed, or the store's reading of the document fails (NoteRead), that file is
// remembered as damaged and Save refuses to replace it with what little was read, until a later
// load of it succeeds. A load that finds no file lifts the block: the first save creates it.
// Owned by one store; no lock.
class StoreFile {
public:
    // 0 parsed; kStoreNoPath for an empty path; kStoreFileError when there is no file or it cannot
    // be read or parsed.
    int Load(const QString& path, tinyxml2::XMLDocument* doc);
    // The store's result of reading the loaded document; returned unchanged.
    int NoteRead(int result);
    // Writes through a temporary file and a rename: 0, kStoreNoPath, or kStoreFileError when it
    // cannot be written or the file is the one a load found damaged.
    int Save(const QString& path, const tinyxml2::XMLDocument& doc) const;

private:
    QString m_loadedPath;  // absolute path of the last load
    QString m_damagedPath; // absolute; empty when nothing is blocked
};
