#pragma once
// The user list of the data manager: user names with ids of its own counter (GlobalID), held in
// memory and read from / written to userlist.xml only when told to. No link to the ids of
// userinfo.xml.
//
// GUI thread only; no lock. The data manager owns one list.
#include <cstdint>
#include <map>

#include "WalkCursor.h"
#include "XmlStoreFile.h"

namespace tinyxml2 {
class XMLDocument;
}

// One entry, copied byte for byte.
struct USERLIST_ITEM {
    USERLIST_ITEM() = default;
    char name[256] = {}; // UTF-8, zero-terminated: at most 255 bytes
    int32_t id = 0;
};

class CXmlUserList {
public:
    CXmlUserList() = default;

    // -101 without a path; -102 when the file cannot be loaded, -201 without the root Userinfo (the
    // list stays as it was: XmlStoreFile); else clears the entries (GlobalID stays) and returns
    // ParseDocument's result. After a load that failed on an existing file, Save refuses to write
    // over it until a load succeeds.
    int Load(const char* path);
    // -101 without a path; -102 when the file cannot be written; else 0.
    int Save(const char* path);
    // 0; -201 without the root Userinfo; -401 GlobalID without ID or a User without UserID; -402 a
    // User without UserName or with one of 256 bytes or more. Entries read before an error stay.
    int ParseDocument(tinyxml2::XMLDocument& doc);
    int BuildDocument(tinyxml2::XMLDocument& doc) const;

    // Whether an entry has the name, ignoring (Unicode) letter case.
    bool NameExists(const char* name) const;
    // Gives the entry the next id (written into *entry) and stores a copy; returns the id. Never
    // takes an id an entry already has. -1 when the name exists (ignoring case) or no id is left.
    int AddUser(USERLIST_ITEM* entry);
    // Erases the first entry whose name is exactly that (case matters); 0 or -1.
    int DeleteUserByName(const char* name);
    int DeleteUserById(int id);
    int GetUserById(int id, USERLIST_ITEM* out) const;
    // The walk in ascending id: 0 and a copy of the entry, -1 at the end. With removeCurrent the
    // entry under the cursor is erased before moving on.
    int GetFirstUser(USERLIST_ITEM* out);
    int GetNextUser(USERLIST_ITEM* out, bool removeCurrent = false);
    // Erases every entry; GlobalID stays.
    int Clear();
    int CopyFrom(const CXmlUserList& other);
    // A copy owned by the caller.
    CXmlUserList* Clone() const;

    int GetGlobalId() const { return m_globalId; }
    size_t Count() const { return m_entries.size(); }
    // The file could not be read at its last load and is kept: saves are refused (XmlStoreFile).
    bool IsFileKept() const { return m_file.IsKept(); }

private:
    std::map<int, USERLIST_ITEM> m_entries; // by id
    WalkCursor<std::map<int, USERLIST_ITEM>> m_cursor;
    int m_globalId = 1; // the id the next entry gets
    XmlStoreFile m_file;
};
