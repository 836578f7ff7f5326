#pragma once
// The pattern shared by userinfo.xml, roleinfo.xml and viewinfo.xml: no state in memory, every call
// loads the file, works on the document and writes it back whole when it changed something. Records
// carry a decimal id given from the counter element MaxID, which only grows.
//
// A missing file may be started fresh; a file that exists but cannot be read, or whose root is not
// the expected one, is never replaced: the call fails with its code. Stateless; the callers run on
// the GUI thread.
#include <QList>
#include <QMap>
#include <QString>
#include <tinyxml2.h>

#include "XmlStoreFile.h"

// A loaded store file: the document and its root element.
struct RecordDocument {
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = nullptr;
    bool missing = false; // set when the open failed because there is no file
};

// 0 with doc->root set; kStoreNoPath; kStoreFileError for a missing (doc->missing) or damaged
// file; kStoreNoRoot when the first element is not named rootName.
int OpenRecordDocument(const QString& path, const char* rootName, RecordDocument* doc);

// A fresh document: the declaration with encoding "utf-8", the root, MaxID value="0" and the empty
// list elements, in the order given.
void BuildFreshRecordDocument(tinyxml2::XMLDocument* doc, const char* rootName,
                              const QList<const char*>& lists);

// The first element named tag with the attribute value, searched from each child of the root in
// document order (FindXmlElement). An empty value matches nothing.
tinyxml2::XMLElement* FindRecord(tinyxml2::XMLElement* root, const char* tag, const char* attr,
                                 const QString& value);

// The records that a walk "for i = 1 .. MaxID, the record whose id is the text of i" visits, in
// that order, found in one pass (so a hostile MaxID costs nothing).
QList<tinyxml2::XMLElement*> RecordsById(tinyxml2::XMLElement* root, const char* tag);

// The id a new record gets: the MaxID value n (its leading number) plus one, raised above every id
// the file already holds (tags), so no id is given twice. kStoreNoAttribute when MaxID or its value
// is missing or no id is left. With startAtCounter, the new id is n itself (viewinfo.xml counts
// the next free id rather than the last one given).
int NextRecordId(tinyxml2::XMLElement* root, const QList<const char*>& tags, bool startAtCounter, int* id,
                 tinyxml2::XMLElement** maxId);

// Sets an attribute the element already has (none is added); false when it has none.
bool SetExistingAttribute(tinyxml2::XMLElement* e, const char* name, const QString& value);

// Replaces every child of the record by one chnl (id, right) per map entry, in ascending key order.
void WriteChannelRights(tinyxml2::XMLElement* record, const QMap<QString, QString>& rights);
// Inserts id -> right of each child element of the record (missing values read as empty texts).
void ReadChannelRights(const tinyxml2::XMLElement* record, QMap<QString, QString>& out);
