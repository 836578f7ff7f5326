/*
 * Gives the record stores their load, change and save cycle. OpenOrStartRecordDocument loads
 * through XmlStoreFile, or builds a fresh document in memory when the load failed only because
 * there is no file. AppendRecord takes an id from NextRecordId, which with CollectRecords keeps
 * every new id above all ids already in the file, and then updates MaxID. The caller writes the
 * result with RecordDocument::Save. FindRecord and RecordsById read records, and the chnl helpers
 * rewrite or read one record's children.
 */
#include "XmlRecordFile.h"

#include <algorithm>
#include <climits>

using tinyxml2::XMLElement;

namespace {

// Every element named tag that the depth-first search can reach (it does not look inside one).
void CollectRecords(XMLElement* node, const char* tag, QList<XMLElement*>* out)
{
    for (XMLElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // A match is not descended into, so a record nested inside another record of the same tag
        // is not collected.
        if (qstrcmp(child->Name(), tag) == 0)
            out->append(child);
        else
            CollectRecords(child, tag, out);
    }
}

// The id a new record gets: the MaxID value n (its leading number) plus one, or n itself where MaxID
// holds the next free id, raised above every id the file already holds, so no id is given twice.
// kStoreNoAttribute when MaxID or its value is missing or no id is left.
int NextRecordId(XMLElement* root, const RecordLayout& layout, int* id, XMLElement** maxIdElement)
{
    // Empty attribute arguments make the first MaxID in depth-first order the hit, wherever it
    // stands.
    XMLElement* maxId = FindXmlElement(root, "MaxID", QString(), QString());
    const char* value = maxId ? maxId->Attribute("value") : nullptr;
    if (!value)
        return kStoreNoAttribute;
    // With MaxID "5", next is 6, or 5 when the counter holds the next id; a record with id "9"
    // then raises it to 10. A record without an id reads as 0 and only forces at least 1.
    int64_t next = int64_t(LeadingInt(value)) + (layout.counterIsNextId ? 0 : 1);
    for (const char* tag : layout.idTags) {
        QList<XMLElement*> records;
        CollectRecords(root, tag, &records);
        for (const XMLElement* r : records)
            next = std::max<int64_t>(next, int64_t(LeadingInt(r->Attribute("id"))) + 1);
    }
    // The counter is written after the new id (viewinfo.xml: id + 1), so both must fit.
    if (next >= INT_MAX)
        return kStoreNoAttribute;
    *id = int(next);
    *maxIdElement = maxId;
    return kStoreOk;
}

} // namespace

int OpenRecordDocument(const QString& path, const RecordLayout& layout, RecordDocument* doc)
{
    return doc->file.Load(path, layout.shape, &doc->doc, &doc->root);
}

void BuildFreshRecordDocument(tinyxml2::XMLDocument* doc, const RecordLayout& layout)
{
    doc->Clear();
    AddXmlDeclaration(doc, "utf-8");
    XMLElement* root = doc->NewElement(layout.shape.Root());
    XMLElement* maxId = doc->NewElement("MaxID");
    maxId->SetAttribute("value", "0");
    root->InsertEndChild(maxId);
    for (const char* list : layout.lists)
        root->InsertEndChild(doc->NewElement(list));
    doc->InsertEndChild(root);
}

int OpenOrStartRecordDocument(const QString& path, const RecordLayout& layout, RecordDocument* doc)
{
    const int result = OpenRecordDocument(path, layout, doc);
    // Only a failure caused by a missing file is replaced. A damaged file, a missing root or a
    // missing path returns its own code, and its kept file stays blocked.
    if (result != kStoreFileError || !doc->file.FoundNoFile())
        return result;
    BuildFreshRecordDocument(&doc->doc, layout);
    // Set after the build so the caller's root points into the fresh document.
    doc->root = doc->doc.RootElement();
    return kStoreOk;
}

int EnsureRecordFile(const QString& path, const RecordLayout& layout)
{
    RecordDocument doc;
    const int result = OpenOrStartRecordDocument(path, layout, &doc);
    // An existing file is opened and left as it is; only a missing one is written.
    if (result == kStoreOk && doc.file.FoundNoFile())
        return doc.Save(path);
    return result;
}

int AppendRecord(RecordDocument* doc, const RecordLayout& layout,
                 const std::function<void(XMLElement*)>& fill)
{
    // Only a direct child of the root is used; a list element nested deeper is not found.
    XMLElement* list = doc->root->FirstChildElement(layout.list);
    int id;
    XMLElement* maxId;
    if (!list || NextRecordId(doc->root, layout, &id, &maxId) != kStoreOk)
        return kStoreNoAttribute;
    // With id 5, viewinfo.xml's MaxID becomes 6; a counter that holds the last id becomes 5.
    maxId->SetAttribute("value", layout.counterIsNextId ? id + 1 : id);
    XMLElement* e = doc->doc.NewElement(layout.tag);
    e->SetAttribute("id", id);
    list->InsertEndChild(e);
    // fill receives the element already attached to the list and carrying its id.
    if (fill)
        fill(e);
    return kStoreOk;
}

int AddRecord(const QString& path, const RecordLayout& layout, const std::function<void(XMLElement*)>& fill)
{
    RecordDocument doc;
    int result = OpenOrStartRecordDocument(path, layout, &doc);
    if (result == kStoreOk)
        result = AppendRecord(&doc, layout, fill);
    // Nothing is written when the open or the append failed.
    return result == kStoreOk ? doc.Save(path) : result;
}

XMLElement* FindRecord(XMLElement* root, const char* tag, const char* attr, const QString& value)
{
    // An empty value would make FindXmlElement accept any element named tag, so it is rejected
    // here.
    if (!root || value.isEmpty())
        return nullptr;
    const QString name = QString::fromLatin1(attr);
    // The search starts at each child, so the root itself is never the hit.
    for (XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (XMLElement* hit = FindXmlElement(child, tag, name, value))
            return hit;
    }
    return nullptr;
}

QList<XMLElement*> RecordsById(XMLElement* root, const char* tag)
{
    QList<XMLElement*> result;
    if (!root)
        return result;
    const XMLElement* counter = FindXmlElement(root, "MaxID", QString(), QString());
    // Without MaxID the limit is 0, so no record passes.
    const int maxId = counter ? LeadingInt(counter->Attribute("value")) : 0;
    QList<XMLElement*> all;
    CollectRecords(root, tag, &all);
    QMap<int, XMLElement*> byId; // the first record of each id, ascending
    for (XMLElement* record : all) {
        int id;
        // With MaxID 3 and ids "2", "07", "3", "2", "4": "07" is not exact, the second "2" is a
        // duplicate and "4" is above MaxID, which leaves records 2 and 3.
        if (!ParseExactInt(XmlAttributeText(record, "id"), &id) || id < 1 || id > maxId || byId.contains(id))
            continue;
        byId.insert(id, record);
    }
    // QMap keeps its keys sorted, so the list comes out in ascending id order.
    return byId.values();
}

bool SetExistingAttribute(XMLElement* e, const char* name, const QString& value)
{
    if (!e->FindAttribute(name))
        return false;
    e->SetAttribute(name, value.toUtf8().constData());
    return true;
}

void WriteChannelRights(XMLElement* record, const QMap<QString, QString>& rights)
{
    // Every child is removed, including elements not named chnl.
    record->DeleteChildren();
    tinyxml2::XMLDocument* doc = record->GetDocument();
    for (auto it = rights.constBegin(); it != rights.constEnd(); ++it) {
        XMLElement* c = doc->NewElement("chnl");
        c->SetAttribute("id", it.key().toUtf8().constData());
        c->SetAttribute("right", it.value().toUtf8().constData());
        record->InsertEndChild(c);
    }
}

void ReadChannelRights(const XMLElement* record, QMap<QString, QString>& out)
{
    for (const XMLElement* c = record->FirstChildElement(); c; c = c->NextSiblingElement()) {
        // A repeated id keeps the last one read. Keys already in out that the record lacks stay.
        out.insert(XmlAttributeText(c, "id"), XmlAttributeText(c, "right"));
    }
}
