#pragma once
// The user accounts, kept as userinfo.xml at the context's strUserInfoPath: per user an id, the
// name, the enciphered password, the role id, the enciphered menu-rights mask, a description and
// the channel rights (chnl children). Passwords and rights are enciphered by the callers with the
// user name as suffix; the store re-enciphers the rights itself only when a role's mask shrinks.
//
// No state in memory: every call loads the file and, when it changes something, writes it back
// whole through a temporary file and a rename. A missing file is started fresh by the constructor
// and AddUser; a file that exists but cannot be read (or has another root) is never replaced, and
// every call on it fails (-102, -201). Results: 0 done, -1 no such user, -101 no path, -102 the
// file cannot be read or written, -201 wrong root, -202 MaxID or the user list is missing or no id
// is left.
//
// Threads: the GUI thread only (the callers are dialogs and pages); no lock.
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace tinyxml2 {
class XMLElement;
}

// One user as the callers hand it to AddUser.
struct USER_INFO {
    QString name;
    QString pwd;         // enciphered password text, stored unchanged
    uint32_t roleID = 0; // id of the user's role
    QString right;       // enciphered menu-rights text, stored unchanged
    QString desc;
    QMap<QString, QString> chnl; // channel key -> channel-rights value
};

// A fixed-size form of a user: two 256-byte texts and three integers, zero-filled.
struct USER_RECORD {
    USER_RECORD() = default;
    char text1[256] = {};
    char text2[256] = {};
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
};

class XMLUserInfo {
public:
    // Makes sure the file exists: writes a fresh one when there is none (EnsureUserFile).
    XMLUserInfo();
    virtual ~XMLUserInfo() = default;

    // 0 when the file loads or a fresh one was written where there was none; -102 when it exists
    // but cannot be read (it is left alone) or the fresh one cannot be written.
    static int EnsureUserFile();
    // Writes a fresh file (MaxID 0, no users) over any existing one.
    static int CreateUserFile();
    // True when the user file at path is known to hold no user: there is no file, or it reads and
    // has no User element anywhere. False when it holds one or cannot be read (it may hold users).
    // Takes the path because start-up asks before the application context exists.
    static bool FileHoldsNoUser(const QString& path);

    static bool UserExists(const QString& name);
    // The attribute of the user of that name; a null QString when there is none.
    static QString GetUserPassword(const QString& name);
    static QString GetUserRoleId(const QString& name);
    static QString GetUserId(const QString& name);
    static QString GetUserRight(const QString& name);
    static QString GetUserDesc(const QString& name);
    // Inserts channel key -> rights of the user (the map is not cleared first).
    static void GetUserChannelRights(QMap<QString, QString>& out, const QString& name);
    // Inserts user id -> name of every user of the role; false when the file cannot be read.
    static bool GetUsersOfRole(QMap<QString, QString>& out, const QString& roleId);
    // Appends the name of every user in the file, whatever its role; false when the file cannot be
    // read.
    static bool GetUserNames(QStringList& out);

    // Appends the user with the next id (the store does not check that the name is new).
    static int AddUser(USER_INFO user);
    // Changes the attributes the user of that id already has (pwd only WithPassword) and replaces
    // its channel rights; -1 when no user has the id.
    static int ModifyUser(const QString& id, const QString& name, uint32_t roleId, const QString& desc,
                          const QString& right, const QMap<QString, QString>& chnl);
    static int ModifyUserWithPassword(const QString& id, const QString& name, uint32_t roleId,
                                      const QString& pwd, const QString& desc, const QString& right,
                                      const QMap<QString, QString>& chnl);
    // Replaces the password of the user of that name: true when it was replaced and written. When
    // the file cannot be read, the notice handler (if any) is told first.
    static bool ChangePassword(const QString& name, const QString& pwd);
    static int DeleteUser(const QString& name);
    // Removes every user whose roleID is exactly roleId; 0 also when there was none, -1 for an
    // empty roleId (it names no role).
    static int DeleteUsersOfRole(const QString& roleId);
    // A role's mask shrank: every user of the role keeps only the rights the role still has (its
    // deciphered mask AND roleMask, enciphered again with its name as suffix). A user whose right
    // cannot be deciphered is left with none. Nothing is written when one cannot be enciphered.
    static int ApplyRoleRight(const QString& roleId, int roleMask);

    // The depth-first element search of the store (see FindXmlElement).
    static tinyxml2::XMLElement* FindElement(tinyxml2::XMLElement* node, const QString& name,
                                             const QString& attrName, const QString& attrValue);

    // Called on the GUI thread with the translated text when ChangePassword cannot open the file;
    // the GUI installs one that shows the program's message box. Empty: nothing is shown.
    static void SetNoticeHandler(std::function<void(const QString& text)> handler);

private:
    static int ModifyUserImpl(const QString& id, const QString& name, uint32_t roleId, const QString* pwd,
                              const QString& desc, const QString& right, const QMap<QString, QString>& chnl);
};
