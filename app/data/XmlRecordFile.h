#pragma once
// The pattern shared by userinfo.xml, roleinfo.xml and viewinfo.xml: no state in memory, every call
// loads the file, works on the document and writes it back whole when it changed something. Records
// carry a decimal id given from the counter element MaxID, which only grows.
//
// Every call loads the file with XmlStoreFile: a missing file may be started fresh; a file that
// exists but cannot be read, or has no root of the expected name, is never replaced: the call fails
// with its code. Stateless; the callers run on the GUI thread.
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <tinyxml2.h>

#include "StoreErrors.h"
#include "XmlStoreFile.h"

// A loaded store file: the document, its root element, and the file it came from (which refuses a
// save over the file when the load failed on it).
struct RecordDocument {
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = nullptr;
    XmlStoreFile file;
    // The file's Save: 0, kStoreNoPath, or kStoreFileError (LastStoreError says why). These
    // stores keep nothing in memory: a change that cannot be written is refused, not kept.
    int Save(const QString& path) const { return SaveWithoutKeeping(file, path, doc); }
};

// How one kind of record lives in its file.
struct RecordLayout {
    const XmlShape& shape;     // the root element and what stands where records are read
    QList<const char*> lists;  // the list elements of a fresh file, after MaxID
    const char* list;          // where new records are appended (the root's first child of the name)
    const char* tag;           // the record element
    QList<const char*> idTags; // every record element that takes its id from MaxID
    bool counterIsNextId;      // MaxID holds the next free id (viewinfo.xml), not the last one given
};

// XmlStoreFile::Load with the layout's shape: 0 with doc->root set; kStoreNoPath; kStoreFileError for
// a missing (doc->file.FoundNoFile()) or damaged file; kStoreNoRoot without a top-level root element.
int OpenRecordDocument(const QString& path, const RecordLayout& layout, RecordDocument* doc);

// A fresh document: the declaration with encoding "utf-8", the root, MaxID value="0" and the empty
// list elements.
void BuildFreshRecordDocument(tinyxml2::XMLDocument* doc, const RecordLayout& layout);

// Opens the file, or, when there is none, starts fresh content in memory (nothing written yet;
// doc->file.FoundNoFile() tells).
int OpenOrStartRecordDocument(const QString& path, const RecordLayout& layout, RecordDocument* doc);

// 0 when the file opens; writes a fresh file where there is none; otherwise the open's error (an
// existing file is never replaced).
int EnsureRecordFile(const QString& path, const RecordLayout& layout);

// Appends a record with the next id to the document and lets fill set the rest of it.
// kStoreNoAttribute when the list, MaxID or an id is missing.
int AppendRecord(RecordDocument* doc, const RecordLayout& layout,
                 const std::function<void(tinyxml2::XMLElement*)>& fill);

// Opens the file (or starts a fresh one where there is none), appends a record as AppendRecord
// does and writes the file.
int AddRecord(const QString& path, const RecordLayout& layout,
              const std::function<void(tinyxml2::XMLElement*)>& fill);

// The first element named tag with the attribute value, searched from each child of the root in
// document order (FindXmlElement). An empty value matches nothing.
tinyxml2::XMLElement* FindRecord(tinyxml2::XMLElement* root, const char* tag, const char* attr,
                                 const QString& value);

// The records that a walk "for i = 1 .. MaxID, the record whose id is the text of i" visits, in
// that order, found in one pass (so a hostile MaxID costs nothing).
QList<tinyxml2::XMLElement*> RecordsById(tinyxml2::XMLElement* root, const char* tag);

// Sets an attribute the element already has (none is added); false when it has none.
bool SetExistingAttribute(tinyxml2::XMLElement* e, const char* name, const QString& value);

// Replaces every child of the record by one chnl (id, right) per map entry, in ascending key order.
void WriteChannelRights(tinyxml2::XMLElement* record, const QMap<QString, QString>& rights);
// Inserts id -> right of each child element of the record (missing values read as empty texts).
void ReadChannelRights(const tinyxml2::XMLElement* record, QMap<QString, QString>& out);
