#pragma once
// The roles of the program's users, kept as roleinfo.xml at the context's strRoleInfoPath: per role
// an id, the name, the enciphered menu-rights mask (name as suffix), a description and the channel
// rights. Every user belongs to one role (roleID in userinfo.xml): deleting a role deletes its
// users, and a role whose mask changes restricts its users' masks to it.
//
// No state in memory; every call loads the file and writes it back whole when it changes something
// (through a temporary file and a rename). A file that exists but cannot be read is never replaced.
// Results as XMLUserInfo. GUI thread only; no lock.
#include <QMap>
#include <QString>

// One role as the callers hand it to AddRole.
struct ROLE_INFO {
    QString name;
    QString right; // enciphered menu-rights text, stored unchanged
    QString desc;
    QMap<QString, QString> chnl; // channel key -> channel-rights value
};

class XMLRoleInfo {
public:
    // Makes sure the file exists: writes a fresh one when there is none (EnsureRoleFile).
    XMLRoleInfo();
    virtual ~XMLRoleInfo() = default;

    // 0 when the file loads or a fresh one was written where there was none; -102 when it exists
    // but cannot be read (it is left alone) or the fresh one cannot be written.
    static int EnsureRoleFile();
    // Writes a fresh file (MaxID 0, no roles) over any existing one.
    static int CreateRoleFile();

    static QString GetRoleName(const QString& id);
    static QString GetRoleId(const QString& name);
    static QString GetRoleRight(const QString& name);
    static QString GetRoleDesc(const QString& name);
    static void GetRoleChannelRights(QMap<QString, QString>& out, const QString& name);
    // Inserts id -> name of every role with an id in 1..MaxID; false when the file cannot be read.
    static bool GetRoleList(QMap<QString, QString>& out);

    // Appends the role with the next id (the store does not check that the name is new).
    static int AddRole(ROLE_INFO role);
    // Changes the role of that id (name, desc, right as far as it has them; channel rights replaced
    // whole). When the right deciphers (with the new name as suffix), the role's users first keep
    // only the rights of the new mask; a right that cannot be deciphered changes no user. When the
    // users cannot be updated, the role is left as it was. -1 when no role has the id.
    static int ModifyRole(const QString& id, const QString& name, const QString& desc, const QString& right,
                          const QMap<QString, QString>& chnl);
    // Deletes the role's users, then the role. A name no role has deletes nobody (-1); when the
    // users cannot be deleted, the role stays.
    static int DeleteRole(const QString& name);
};
