/*
 * Keeps user entries in a map by id, next to a GlobalID counter. Load clears the entries and runs
 * ParseDocument on the parsed file. Save writes what BuildDocument produces through XmlStoreFile.
 * AddUser gives each new entry an id above both the counter and the largest id stored.
 * GetFirstUser and GetNextUser walk the ids in ascending order with a WalkCursor.
 */
#include "CXmlUserList.h"

#include <QString>
#include <climits>
#include <cstring>
#include <tinyxml2.h>

using tinyxml2::XMLElement;

namespace {

// The whole field is zeroed before at most 255 bytes are copied in. The name is therefore always
// terminated, and the bytes after it are zero in an entry that is copied byte for byte.
void CopyName(const char* name, USERLIST_ITEM* entry)
{
    std::memset(entry->name, 0, sizeof entry->name);
    std::strncpy(entry->name, name, sizeof entry->name - 1);
}

} // namespace

int CXmlUserList::Load(const char* path)
{
    static const XmlShape shape{"Userinfo", {{"Userinfo", {"GlobalID", "User"}}}};
    return m_file.LoadRecords(path, shape, [this](XMLElement* root) {
        // Clear keeps m_globalId, so a file without GlobalID leaves the counter as it was.
        Clear();
        // The document is parsed from its top, so ParseDocument makes its own root check.
        return ParseDocument(*root->GetDocument());
    });
}

int CXmlUserList::Save(const char* path)
{
    // An empty string is refused like a null one.
    if (!path || !*path)
        return kStoreNoPath;
    tinyxml2::XMLDocument doc;
    BuildDocument(doc);
    return m_file.Save(QString::fromUtf8(path), doc);
}

int CXmlUserList::ParseDocument(tinyxml2::XMLDocument& doc)
{
    const XMLElement* root = doc.FirstChildElement("Userinfo");
    if (!root)
        return kStoreNoRoot;
    if (const XMLElement* global = root->FirstChildElement("GlobalID")) {
        const char* value = global->Attribute("ID");
        if (!value)
            return kStoreNoRequired;
        m_globalId = LeadingInt(value);
    }
    for (const XMLElement* u = root->FirstChildElement("User"); u; u = u->NextSiblingElement("User")) {
        const char* id = u->Attribute("UserID");
        if (!id)
            return kStoreNoRequired;
        const char* name = u->Attribute("UserName");
        // A name that does not fit the record is refused rather than cut: two cut names could meet.
        if (!name || std::strlen(name) >= sizeof USERLIST_ITEM::name)
            return kStoreNoUserName;
        USERLIST_ITEM entry;
        entry.id = LeadingInt(id);
        CopyName(name, &entry);
        // A repeated UserID replaces the earlier entry. Names are not checked for duplicates here,
        // unlike in AddUser.
        m_entries[entry.id] = entry;
    }
    return kStoreOk;
}

int CXmlUserList::BuildDocument(tinyxml2::XMLDocument& doc) const
{
    AddXmlDeclaration(&doc, "UTF-8");
    XMLElement* root = doc.NewElement("Userinfo");
    XMLElement* global = doc.NewElement("GlobalID");
    global->SetAttribute("ID", m_globalId);
    root->InsertEndChild(global);
    // The map iterates in ascending id order, so the file lists users by id.
    for (const auto& [id, entry] : m_entries) {
        XMLElement* u = doc.NewElement("User");
        u->SetAttribute("UserID", id);
        u->SetAttribute("UserName", entry.name);
        root->InsertEndChild(u);
    }
    doc.InsertEndChild(root);
    return kStoreOk;
}

bool CXmlUserList::NameExists(const char* name) const
{
    if (!name)
        return false;
    // Both sides are lowercased through QString, so "Admin" matches "ADMIN".
    const QString wanted = QString::fromUtf8(name).toLower();
    for (const auto& [id, entry] : m_entries) {
        if (QString::fromUtf8(entry.name).toLower() == wanted)
            return true;
    }
    return false;
}

int CXmlUserList::AddUser(USERLIST_ITEM* entry)
{
    if (!entry)
        return -1;
    // The last byte is forced to zero before the name is read, so a caller's unterminated buffer
    // is cut to 255 bytes.
    entry->name[sizeof entry->name - 1] = 0;
    if (NameExists(entry->name))
        return -1;
    // int64_t lets the +1 below pass INT_MAX without overflow. For example, with counter 5 and
    // largest id 9, the entry gets 10 and the counter becomes 11.
    int64_t id = m_globalId;
    // A counter that is not above every stored id (an edited or old file) must not hand out an id
    // that an entry already has.
    if (!m_entries.empty() && id <= m_entries.rbegin()->first)
        id = int64_t(m_entries.rbegin()->first) + 1;
    // When the largest id is INT_MAX, no id is left and nothing is stored.
    if (id > INT_MAX)
        return -1;
    entry->id = int32_t(id);
    m_entries[entry->id] = *entry;
    m_globalId = id < INT_MAX ? int(id) + 1 : INT_MAX;
    return entry->id;
}

int CXmlUserList::DeleteUserByName(const char* name)
{
    if (!name)
        return -1;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        // The compare is exact and case-sensitive. Because the map is walked in id order, the
        // lowest matching id is erased.
        if (std::strcmp(it->second.name, name) == 0) {
            m_entries.erase(it);
            return 0;
        }
    }
    return -1;
}

int CXmlUserList::DeleteUserById(int id)
{
    return m_entries.erase(id) ? 0 : -1;
}

int CXmlUserList::GetUserById(int id, USERLIST_ITEM* out) const
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return -1;
    if (out)
        *out = it->second;
    return 0;
}

int CXmlUserList::GetFirstUser(USERLIST_ITEM* out)
{
    // An empty map gives end and -1.
    const auto it = m_cursor.First(m_entries);
    if (it == m_entries.end())
        return -1;
    if (out)
        *out = it->second;
    return 0;
}

int CXmlUserList::GetNextUser(USERLIST_ITEM* out, bool removeCurrent)
{
    // The cursor keeps the id it stands on, so an entry erased meanwhile cannot leave it dangling.
    const int* current = m_cursor.Current();
    if (!current)
        return -1;
    const int id = *current;
    // The cursor moves before the erase. Erasing a different map element leaves the next iterator
    // valid.
    const auto next = m_cursor.Next(m_entries);
    if (removeCurrent)
        m_entries.erase(id);
    // When the removed entry was the last one, it is still erased, and -1 is returned.
    if (next == m_entries.end())
        return -1;
    if (out)
        *out = next->second;
    return 0;
}

int CXmlUserList::Clear()
{
    m_entries.clear();
    // The cursor is reset so that a later GetNextUser cannot resume over entries that are gone.
    m_cursor.Reset();
    return 0;
}

int CXmlUserList::CopyFrom(const CXmlUserList& other)
{
    // Copying into itself would clear its own entries first, so it returns early.
    if (&other == this)
        return 0;
    Clear();
    // Only the counter and the entries are taken. The file state is not copied, and the cursor
    // stays reset by Clear.
    m_globalId = other.m_globalId;
    m_entries = other.m_entries;
    return 0;
}

CXmlUserList* CXmlUserList::Clone() const
{
    // The caller owns the copy and must delete it.
    auto* copy = new CXmlUserList;
    copy->CopyFrom(*this);
    return copy;
}
