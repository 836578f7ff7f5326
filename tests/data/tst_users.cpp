// userinfo.xml and roleinfo.xml: the structure the stores write, ids that are never given twice,
// exact name matching, the role delete cascade and the restriction of users' rights when a role
// changes, the enciphering of passwords and rights with the user name as suffix, and damaged files
// that are never replaced.
#include <QtTest>

#include "CAppContext.h"
#include "ScratchTree.h"
#include "StoreTestUtil.h"
#include "TextCipher.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

using namespace storetest;

namespace {

// Enciphers text under the given suffix with EncryptToHex and returns the hex as text, or a null
// QString when enciphering fails.
QString Hex(const QString& text, const QString& suffix)
{
    QByteArray hex;
    return EncryptToHex(text.toUtf8(), suffix.toUtf8(), &hex) ? QString::fromLatin1(hex) : QString();
}

// The reverse of Hex: deciphers under the suffix and yields the UTF-8 text, or a null QString when
// the hex cannot be deciphered.
QString Plain(const QString& hex, const QString& suffix)
{
    QByteArray text;
    return DecryptFromHex(hex.toUtf8(), suffix.toUtf8(), &text) ? QString::fromUtf8(text) : QString();
}

// A user as the users page makes one: password and rights enciphered with the name as suffix.
USER_INFO User(const QString& name, uint32_t role, int mask, const QMap<QString, QString>& chnl = {})
{
    USER_INFO u;
    u.name = name;
    // The password is "pw-" plus the name, so for "admin" the stored text is "pw-admin" enciphered
    // under "admin".
    u.pwd = Hex(QStringLiteral("pw-") + name, name);
    u.roleID = role;
    // The rights mask is stored as its decimal text enciphered, so 65535 becomes Hex("65535",
    // name).
    u.right = Hex(QString::number(mask), name);
    u.desc = QStringLiteral("desc of ") + name;
    u.chnl = chnl;
    return u;
}

// Roles use the same scheme with the role name as suffix; their channel rights are left empty
// here.
ROLE_INFO Role(const QString& name, int mask)
{
    ROLE_INFO r;
    r.name = name;
    r.right = Hex(QString::number(mask), name);
    r.desc = QStringLiteral("role ") + name;
    return r;
}

// Reads a user's stored right and deciphers it under that user's name; a right that cannot be
// deciphered gives a null string, and toInt of that is 0.
int UserMask(const QString& name)
{
    return Plain(XMLUserInfo::GetUserRight(name), name).toInt();
}

} // namespace

// Each test gets a fresh scratch tree; the store paths come from the application context, and both
// stores are reached mostly through static calls.
class TstUsers : public QObject {
    Q_OBJECT
    ScratchTree* tree = nullptr;
    // Paths of userinfo.xml and roleinfo.xml as the context reports them for the current scratch
    // tree.
    QString users, roles;

private slots:
    void init()
    {
        tree = new ScratchTree;
        tree->MakeDir(QStringLiteral("Organization"));
        CAppContext* ctx = CAppContext::GetInstance();
        users = ctx->strUserInfoPath;
        roles = ctx->strRoleInfoPath;
        // Empty paths would make every later check read the wrong file, so the test stops here
        // instead.
        QVERIFY(!users.isEmpty() && !roles.isEmpty());
    }
    void cleanup()
    {
        // Clears any handler a test installed; those handlers capture the test's own locals, which
        // are gone once the test returns.
        XMLUserInfo::SetNoticeHandler(nullptr);
        // The context is destroyed so that the next init asks CAppContext::GetInstance again under
        // the next scratch tree.
        CAppContext::Destroy();
        delete tree;
    }

    void freshFilesAndStructure()
    {
        XMLUserInfo userStore; // the data manager's object makes sure the files exist
        XMLRoleInfo roleStore;
        // Each file gets a utf-8 declaration, a MaxID of 0 and an empty list element; the two
        // files differ only in their root and list names.
        for (const QString& path : {users, roles}) {
            Parsed file(path);
            QCOMPARE(file.Declaration(), QByteArray("xml version=\"1.0\" encoding=\"utf-8\""));
            QCOMPARE(ChildNames(file.Root()), QStringList({"MaxID", path == users ? "Users" : "Roles"}));
            QCOMPARE(Attr(file.Root()->FirstChildElement("MaxID"), "value"), QStringLiteral("0"));
        }
        QCOMPARE(QString(Parsed(users).Root()->Name()), QStringLiteral("UserInfo"));
        QCOMPARE(QString(Parsed(roles).Root()->Name()), QStringLiteral("RoleInfo"));

        // Channel rights are written in text order of their keys.
        QCOMPARE(XMLUserInfo::AddUser(User("admin", 1, 65535, {{"10:1", "3"}, {"2:1", "7"}, {"1:0", "1"}})),
                 0);
        // A role with one channel right, to check that roles write chnl children as users do.
        ROLE_INFO r = Role("operators", 255);
        r.chnl = {{"5:0", "1"}};
        QCOMPARE(XMLRoleInfo::AddRole(r), 0);

        Parsed u(users);
        tinyxml2::XMLElement* user = u.Root()->FirstChildElement("Users")->FirstChildElement();
        // Attributes come in this fixed order, and the channel rights are child elements rather
        // than attributes.
        QCOMPARE(AttributeNames(user), QStringList({"id", "name", "pwd", "roleID", "right", "desc"}));
        QCOMPARE(Attr(user, "id"), QStringLiteral("1"));
        // MaxID now holds 1, the id just given.
        QCOMPARE(Attr(u.Root()->FirstChildElement("MaxID"), "value"), QStringLiteral("1"));
        QStringList keys;
        // Every child of the user must be a chnl element with id and right; their ids are
        // collected here to check the order.
        for (auto* c = user->FirstChildElement(); c; c = c->NextSiblingElement()) {
            QCOMPARE(QString(c->Name()), QStringLiteral("chnl"));
            QCOMPARE(AttributeNames(c), QStringList({"id", "right"}));
            keys << Attr(c, "id");
        }
        QCOMPARE(keys, QStringList({"10:1", "1:0", "2:1"})); // text order: ':' sorts after '0'
        Parsed rf(roles);
        tinyxml2::XMLElement* role = rf.Root()->FirstChildElement("Roles")->FirstChildElement();
        QCOMPARE(AttributeNames(role), QStringList({"id", "name", "right", "desc"}));
        QCOMPARE(ChildNames(role), QStringList({"chnl"}));
    }

    void userRecordsAndGetters()
    {
        QCOMPARE(XMLUserInfo::AddUser(User("admin", 1, 65535, {{"3:1", "15"}})),
                 0); // no file yet: made fresh
        // Ids come back as text, and the first user gets "1".
        QCOMPARE(XMLUserInfo::GetUserId("admin"), QStringLiteral("1"));
        QCOMPARE(XMLUserInfo::AddUser(User("Bob", 2, 3)), 0);
        QCOMPARE(XMLUserInfo::GetUserId("Bob"), QStringLiteral("2"));
        QVERIFY(XMLUserInfo::UserExists("admin"));
        QVERIFY(!XMLUserInfo::UserExists("Admin")); // exact names
        // An empty name matches no user.
        QVERIFY(!XMLUserInfo::UserExists(""));
        // An unknown name yields a null QString, not merely an empty one.
        QVERIFY(XMLUserInfo::GetUserPassword("Admin").isNull());
        QCOMPARE(XMLUserInfo::GetUserRoleId("Bob"), QStringLiteral("2"));
        QCOMPARE(XMLUserInfo::GetUserDesc("Bob"), QStringLiteral("desc of Bob"));

        // Password and rights are kept as the callers enciphered them, with the user name as suffix.
        QCOMPARE(Plain(XMLUserInfo::GetUserPassword("admin"), "admin"), QStringLiteral("pw-admin"));
        QCOMPARE(UserMask("admin"), 65535);

        // GetUserChannelRights adds the user's rights into the map without clearing it, so "keep"
        // survives the call.
        QMap<QString, QString> rights{{"keep", "me"}};
        XMLUserInfo::GetUserChannelRights(rights, "admin");
        QCOMPARE(rights, (QMap<QString, QString>{{"keep", "me"}, {"3:1", "15"}}));
        XMLUserInfo::GetUserChannelRights(rights, "Bob"); // none: unchanged
        QCOMPARE(rights.size(), 2);

        QCOMPARE(XMLUserInfo::DeleteUser("Bob"), 0);
        // The second delete finds no Bob and returns -1.
        QCOMPARE(XMLUserInfo::DeleteUser("Bob"), -1);
        QCOMPARE(XMLUserInfo::AddUser(User("Carol", 2, 1)), 0);
        QCOMPARE(XMLUserInfo::GetUserId("Carol"), QStringLiteral("3")); // ids are not given twice
    }

    void modifyingUsers()
    {
        XMLUserInfo::AddUser(User("dave", 1, 7, {{"1:1", "1"}}));
        const QByteArray before = ReadAll(users);
        // An id that no user has gives -1, and the file keeps its bytes.
        QCOMPARE(XMLUserInfo::ModifyUser("9", "x", 1, "", "", {}), -1);
        QCOMPARE(ReadAll(users), before);

        // A rename passes texts enciphered with the new name; the password stays.
        QCOMPARE(XMLUserInfo::ModifyUser("1", "david", 4, "new desc", Hex("3", "david"), {{"2:2", "2"}}), 0);
        QVERIFY(!XMLUserInfo::UserExists("dave"));
        QCOMPARE(XMLUserInfo::GetUserRoleId("david"), QStringLiteral("4"));
        QCOMPARE(UserMask("david"), 3);
        // The password still equals the text enciphered under "dave"; ModifyUser does not encipher
        // it again under the new name.
        QCOMPARE(XMLUserInfo::GetUserPassword("david"), Hex("pw-dave", "dave"));
        QMap<QString, QString> rights;
        XMLUserInfo::GetUserChannelRights(rights, "david");
        QCOMPARE(rights, (QMap<QString, QString>{{"2:2", "2"}}));

        // ModifyUserWithPassword also replaces the password, and its empty channel map removes
        // every chnl child, as the count of zero children below shows.
        QCOMPARE(XMLUserInfo::ModifyUserWithPassword("1", "david", 4, Hex("secret", "david"), "d",
                                                     Hex("3", "david"), {}),
                 0);
        QCOMPARE(Plain(XMLUserInfo::GetUserPassword("david"), "david"), QStringLiteral("secret"));
        QCOMPARE(ChildNames(Parsed(users).Root()->FirstChildElement("Users")->FirstChildElement()).size(), 0);

        // ChangePassword answers with a bool rather than a code, and false for an unknown name.
        QVERIFY(XMLUserInfo::ChangePassword("david", Hex("other", "david")));
        QCOMPARE(Plain(XMLUserInfo::GetUserPassword("david"), "david"), QStringLiteral("other"));
        QVERIFY(!XMLUserInfo::ChangePassword("nobody", "x"));

        // Only attributes the user has are changed; none is added.
        WriteAll(users, "<?xml version=\"1.0\" encoding=\"utf-8\"?><UserInfo><MaxID value=\"1\"/><Users>"
                        "<User id=\"1\" name=\"e\"/></Users></UserInfo>");
        const QByteArray bare = ReadAll(users);
        QVERIFY(!XMLUserInfo::ChangePassword("e", "x")); // no pwd attribute
        QCOMPARE(ReadAll(users), bare);
        // On the bare user the call still returns 0, yet only id and name remain, since the other
        // values it was given have no attribute to go into.
        QCOMPARE(XMLUserInfo::ModifyUserWithPassword("1", "f", 2, "p", "d", "r", {}), 0);
        QCOMPARE(AttributeNames(Parsed(users).Root()->FirstChildElement("Users")->FirstChildElement()),
                 QStringList({"id", "name"}));
    }

    void walksVisitIdsOneToMaxId()
    {
        // MaxID is 2 while the role-5 users carry ids 1, 3, "02" and 1 again, each a case the walk
        // has to judge.
        WriteAll(users, "<?xml version=\"1.0\" encoding=\"utf-8\"?><UserInfo><MaxID value=\"2\"/><Users>"
                        "<User id=\"1\" name=\"a\" roleID=\"5\" right=\"\"/>"
                        "<User id=\"3\" name=\"above\" roleID=\"5\"/>"
                        "<User id=\"02\" name=\"padded\" roleID=\"5\"/>"
                        "<User id=\"2\" name=\"b\" roleID=\"6\"/>"
                        "<User id=\"1\" name=\"again\" roleID=\"5\"/>"
                        "</Users></UserInfo>");
        QMap<QString, QString> out;
        QVERIFY(XMLUserInfo::GetUsersOfRole(out, "5"));
        // Only "a" is listed: 3 is beyond MaxID, "02" is not taken as 2, the second id 1 repeats
        // one already seen, and id 2 belongs to role 6.
        QCOMPARE(out, (QMap<QString, QString>{{"1", "a"}}));
        QVERIFY(XMLUserInfo::UserExists("above")); // found by name all the same
        // DeleteUsersOfRole follows the same walk, so only "a" is removed.
        QCOMPARE(XMLUserInfo::DeleteUsersOfRole("5"), 0);
        QVERIFY(!XMLUserInfo::UserExists("a"));
        for (const char* name : {"above", "padded", "b", "again"})
            QVERIFY(XMLUserInfo::UserExists(name));
        // A hostile counter costs nothing: the walk is one pass over the users.
        WriteAll(users,
                 "<UserInfo><MaxID value=\"2147483647\"/><Users><User id=\"7\" name=\"z\" roleID=\"1\"/>"
                 "</Users></UserInfo>");
        out.clear();
        QVERIFY(XMLUserInfo::GetUsersOfRole(out, "1"));
        // Id 7 lies between 1 and MaxID, so z is found even with the counter at its largest value.
        QCOMPARE(out.value("7"), QStringLiteral("z"));
    }

    void newIdsAreNeverTaken()
    {
        // A counter behind the stored ids (an edited or old file) must not hand one out again.
        WriteAll(users,
                 "<UserInfo><MaxID value=\"abc\"/><Users><User id=\"4\" name=\"a\"/></Users></UserInfo>");
        // MaxID "abc" is no number and the largest stored id is 4, so b gets 5 and MaxID is
        // rewritten as 5.
        QCOMPARE(XMLUserInfo::AddUser(User("b", 1, 1)), 0);
        QCOMPARE(XMLUserInfo::GetUserId("b"), QStringLiteral("5"));
        QCOMPARE(Attr(Parsed(users).Root()->FirstChildElement("MaxID"), "value"), QStringLiteral("5"));

        const QList<QByteArray> refused = {
            "<UserInfo><MaxID/><Users/></UserInfo>",                      // no value
            "<UserInfo><Users/></UserInfo>",                              // no counter
            "<UserInfo><MaxID value=\"1\"/></UserInfo>",                  // no list
            "<UserInfo><MaxID value=\"2147483647\"/><Users/></UserInfo>", // no id left
        };
        for (const QByteArray& text : refused) {
            WriteAll(users, text);
            // Each refused file gives -202 and is left exactly as written.
            QCOMPARE(XMLUserInfo::AddUser(User("c", 1, 1)), -202);
            QCOMPARE(ReadAll(users), text);
        }
    }

    // ApplyRoleRight(roleId, mask) restricts every user of that role to the bits both masks share
    // and enciphers the result again under the user's name.
    void applyRoleRight()
    {
        XMLUserInfo::AddUser(User("full", 1, 65535));
        XMLUserInfo::AddUser(User("part", 1, 6));
        XMLUserInfo::AddUser(User("other", 2, 65535));
        const QString fullBefore = XMLUserInfo::GetUserRight("full");

        QCOMPARE(XMLUserInfo::ApplyRoleRight("1", 65535), 0);
        QCOMPARE(XMLUserInfo::GetUserRight("full"), fullBefore); // enciphered again, to the same text

        QCOMPARE(XMLUserInfo::ApplyRoleRight("1", 5), 0);
        QCOMPARE(UserMask("full"), 5);
        // 6 has the bits 4 and 2 and 5 has the bits 4 and 1, so 6 & 5 leaves 4, while full gets
        // 65535 & 5 = 5 and the role-2 user keeps 65535.
        QCOMPARE(UserMask("part"), 4);
        QCOMPARE(UserMask("other"), 65535);
        QCOMPARE(XMLUserInfo::ApplyRoleRight("1", 65535), 0); // nothing is given back
        QCOMPARE(UserMask("full"), 5);
        QCOMPARE(XMLUserInfo::ApplyRoleRight("1", 0), 0);
        QCOMPARE(UserMask("part"), 0);
        // The zero mask is stored as Hex("0", "part"), so the same input enciphers to the same
        // text each time.
        QCOMPARE(XMLUserInfo::GetUserRight("part"), Hex("0", "part"));

        // A right enciphered under another name cannot be read back: that user is left with none.
        XMLUserInfo::AddUser(User("x", 3, 9));
        // Renames x to y and gives it only the first 10 hex characters of a right enciphered under
        // "x".
        QCOMPARE(XMLUserInfo::ModifyUser(XMLUserInfo::GetUserId("x"), "y", 3, "", Hex("9", "x").left(10), {}),
                 0);
        QCOMPARE(XMLUserInfo::ApplyRoleRight("3", 65535), 0);
        QCOMPARE(UserMask("y"), 0);
        QCOMPARE(XMLUserInfo::ApplyRoleRight("", 0), -1); // an empty id names no role
    }

    void roleIdsAndGetters()
    {
        // CreateRoleFile starts an empty file, and an empty list still counts as read, so
        // GetRoleList returns true.
        XMLRoleInfo::CreateRoleFile();
        QMap<QString, QString> list;
        QVERIFY(XMLRoleInfo::GetRoleList(list));
        QVERIFY(list.isEmpty());
        QCOMPARE(XMLRoleInfo::AddRole(Role("admin", 65535)), 0);
        QCOMPARE(XMLRoleInfo::AddRole(Role("guest", 1)), 0);
        QCOMPARE(XMLRoleInfo::GetRoleId("admin"), QStringLiteral("1"));
        QCOMPARE(XMLRoleInfo::GetRoleId("guest"), QStringLiteral("2"));
        // Role names are exact too, so "Admin" gives a null id.
        QVERIFY(XMLRoleInfo::GetRoleId("Admin").isNull());
        QCOMPARE(XMLRoleInfo::GetRoleName("2"), QStringLiteral("guest"));
        QCOMPARE(XMLRoleInfo::GetRoleDesc("guest"), QStringLiteral("role guest"));
        QCOMPARE(Plain(XMLRoleInfo::GetRoleRight("guest"), "guest"), QStringLiteral("1"));
        QCOMPARE(XMLRoleInfo::DeleteRole("admin"), 0);
        // After role 1 is deleted the next role gets 3; the id of a deleted role is not handed out
        // again.
        QCOMPARE(XMLRoleInfo::AddRole(Role("ops", 3)), 0);
        QCOMPARE(XMLRoleInfo::GetRoleId("ops"), QStringLiteral("3"));
        QVERIFY(XMLRoleInfo::GetRoleList(list));
        // GetRoleList maps each id text to its role name.
        QCOMPARE(list, (QMap<QString, QString>{{"2", "guest"}, {"3", "ops"}}));
    }

    void deleteRoleCascade()
    {
        XMLRoleInfo::AddRole(Role("r1", 65535));
        XMLRoleInfo::AddRole(Role("r2", 65535));
        XMLUserInfo::AddUser(User("only", 1, 1));
        XMLUserInfo::AddUser(User("alsoR1", 1, 1));
        XMLUserInfo::AddUser(User("keep", 2, 1));
        USER_INFO noRole = User("noRole", 0, 1);
        XMLUserInfo::AddUser(noRole);
        // Rewrites the user with id 4 with role 0 and its own right, so the file holds roleID="0"
        // for this user alone.
        XMLUserInfo::ModifyUser("4", "noRole", 0, "", noRole.right, {});
        // Make one user's roleID empty, as a broken editor might have left it.
        QByteArray text = ReadAll(users);
        // Every roleID="0" in the text becomes empty, which only touches noRole.
        text.replace("roleID=\"0\"", "roleID=\"\"");
        WriteAll(users, text);

        // An unknown role deletes nobody, not even users without a role.
        const QByteArray usersBefore = ReadAll(users);
        const QByteArray rolesBefore = ReadAll(roles);
        QCOMPARE(XMLRoleInfo::DeleteRole("nope"), -1);
        // An empty role name is refused as well, so the user whose roleID is empty is not deleted
        // through it.
        QCOMPARE(XMLRoleInfo::DeleteRole(""), -1);
        QCOMPARE(ReadAll(users), usersBefore);
        QCOMPARE(ReadAll(roles), rolesBefore);

        // r1 has id 1, so every user with roleID 1 goes with it, while users of role 2 and the one
        // with an empty roleID stay.
        QCOMPARE(XMLRoleInfo::DeleteRole("r1"), 0);
        QVERIFY(!XMLUserInfo::UserExists("only"));
        QVERIFY(!XMLUserInfo::UserExists("alsoR1"));
        QVERIFY(XMLUserInfo::UserExists("keep"));
        QVERIFY(XMLUserInfo::UserExists("noRole"));
        QVERIFY(XMLRoleInfo::GetRoleId("r1").isNull());
        QCOMPARE(XMLRoleInfo::GetRoleId("r2"), QStringLiteral("2"));

        // When the users cannot be deleted, the role stays too.
        WriteAll(users, "<UserInfo><MaxID value=\"1\"");
        // The user file is cut short, so the users of r2 cannot be removed and DeleteRole stops
        // with -102.
        QCOMPARE(XMLRoleInfo::DeleteRole("r2"), -102);
        QCOMPARE(XMLRoleInfo::GetRoleId("r2"), QStringLiteral("2"));
    }

    void modifyRoleRestrictsItsUsers()
    {
        XMLRoleInfo::AddRole(Role("team", 65535));
        XMLUserInfo::AddUser(User("u1", 1, 65535));
        XMLUserInfo::AddUser(User("u2", 1, 6));
        XMLUserInfo::AddUser(User("other", 2, 65535));
        // ModifyRole(id, name, desc, right, chnl) renames the role, and when its new right
        // deciphers it restricts the role's users the way ApplyRoleRight does.
        QCOMPARE(XMLRoleInfo::ModifyRole("1", "team2", "d2", Hex("1", "team2"), {{"1:1", "4"}}), 0);
        QCOMPARE(XMLRoleInfo::GetRoleId("team2"), QStringLiteral("1"));
        QCOMPARE(XMLRoleInfo::GetRoleDesc("team2"), QStringLiteral("d2"));
        // 65535 & 1 = 1 for u1 and 6 & 1 = 0 for u2, while other belongs to role 2.
        QCOMPARE(UserMask("u1"), 1);
        QCOMPARE(UserMask("u2"), 0);
        QCOMPARE(UserMask("other"), 65535);
        QMap<QString, QString> chnl;
        XMLRoleInfo::GetRoleChannelRights(chnl, "team2");
        QCOMPARE(chnl, (QMap<QString, QString>{{"1:1", "4"}}));

        QCOMPARE(XMLRoleInfo::ModifyRole("1", "team2", "d2", Hex("65535", "team2"), {}), 0);
        QCOMPARE(UserMask("u1"), 1); // a right the role gains is not given to its users
        // The empty channel map removes the role's chnl children.
        QCOMPARE(ChildNames(Parsed(roles).Root()->FirstChildElement("Roles")->FirstChildElement()).size(), 0);

        // A right that cannot be deciphered changes no user (the role stores it as given).
        const QByteArray usersBefore = ReadAll(users);
        // "NOT-HEX" does not decipher under "team2", yet the call still returns 0.
        QCOMPARE(XMLRoleInfo::ModifyRole("1", "team2", "d3", QStringLiteral("NOT-HEX"), {}), 0);
        QCOMPARE(ReadAll(users), usersBefore);
        QCOMPARE(XMLRoleInfo::GetRoleRight("team2"), QStringLiteral("NOT-HEX"));

        const QByteArray rolesBefore = ReadAll(roles);
        // An unknown role id gives -1 and neither file changes.
        QCOMPARE(XMLRoleInfo::ModifyRole("7", "x", "", Hex("0", "x"), {}), -1);
        QCOMPARE(ReadAll(roles), rolesBefore);
        QCOMPARE(ReadAll(users), usersBefore);

        // When the users cannot be restricted, the role keeps its old mask too.
        WriteAll(users, "<Broken");
        // The user file cannot be read, so ModifyRole stops with -102 and roleinfo.xml keeps the
        // bytes it had before this call.
        QCOMPARE(XMLRoleInfo::ModifyRole("1", "team2", "d4", Hex("0", "team2"), {}), -102);
        QCOMPARE(ReadAll(roles), rolesBefore);
    }

    void damagedFilesAreNeverReplaced_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        // A valid user file with one user; each row below damages it in one way.
        const QByteArray good =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UserInfo><MaxID value=\"1\"/><Users>"
            "<User id=\"1\" name=\"admin\" pwd=\"00\" roleID=\"1\" right=\"00\" desc=\"\"/>"
            "</Users></UserInfo>";
        // Drops the last 20 bytes, which leaves elements unclosed.
        QTest::newRow("truncated") << good.left(good.size() - 20) << -102;
        QTest::newRow("empty") << QByteArray() << -102;
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00<", 4) << -102;
        // Content after the root element has closed counts as damage too.
        QTest::newRow("stray closing tag") << good + "</UserInfo><UserInfo/>" << -102;
        // replace changes both the opening and the closing root tag, so the file still parses but
        // has the wrong root, which gives -201 rather than -102.
        QTest::newRow("wrong root") << QByteArray(good).replace("UserInfo", "ViewInfo") << -201;
    }
    void damagedFilesAreNeverReplaced()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        // The same text goes into both files, so each row damages users and roles alike.
        for (const QString& path : {users, roles})
            WriteAll(path, text);

        QString shown;
        // Captures shown by reference, so the handler must not run after this function returns;
        // cleanup removes it.
        XMLUserInfo::SetNoticeHandler([&](const QString& t) { shown = t; });
        {
            // Constructing the stores on damaged files must not repair them; their bytes are
            // checked at the end.
            XMLUserInfo construct;
        }
        {
            XMLRoleInfo construct;
        }
        // Every modifier answers with the row's code instead of writing anything.
        QCOMPARE(XMLUserInfo::EnsureUserFile(), code);
        QCOMPARE(XMLRoleInfo::EnsureRoleFile(), code);
        QCOMPARE(XMLUserInfo::AddUser(User("new", 1, 1)), code);
        QCOMPARE(XMLUserInfo::ModifyUser("1", "x", 1, "", "", {}), code);
        QCOMPARE(XMLUserInfo::DeleteUser("admin"), code);
        QCOMPARE(XMLUserInfo::DeleteUsersOfRole("1"), code);
        QCOMPARE(XMLUserInfo::ApplyRoleRight("1", 0), code);
        // ChangePassword only answers false; the notice checked next is what the handler received.
        QVERIFY(!XMLUserInfo::ChangePassword("admin", "x"));
        // The notice text is compared exactly as the store sends it.
        QCOMPARE(shown, QStringLiteral("Failed to open resource file in Chinese path"));
        // Getters on a damaged file find nothing.
        QVERIFY(!XMLUserInfo::UserExists("admin"));
        QVERIFY(XMLUserInfo::GetUserPassword("admin").isNull());
        QMap<QString, QString> map;
        QVERIFY(!XMLUserInfo::GetUsersOfRole(map, "1"));
        QCOMPARE(XMLRoleInfo::AddRole(Role("r", 1)), code);
        QCOMPARE(XMLRoleInfo::ModifyRole("1", "r", "", Hex("1", "r"), {}), code);
        QCOMPARE(XMLRoleInfo::DeleteRole("r"), code);
        QVERIFY(!XMLRoleInfo::GetRoleList(map));
        // Neither file was touched by any of the calls above.
        QCOMPARE(ReadAll(users), text);
        QCOMPARE(ReadAll(roles), text);
    }

    // Start-up asks whether the user file holds no user (the first-run wizard is due): only a
    // missing file or one that reads and has no user says so; a damaged one may hold users.
    void fileHoldsNoUser_data()
    {
        QTest::addColumn<QByteArray>("text"); // "-" for no file
        QTest::addColumn<bool>("holdsNone");
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UserInfo><MaxID value=\"1\"/>";
        QTest::newRow("no file") << QByteArray("-") << true;
        QTest::newRow("no user") << head + "<Users/></UserInfo>" << true;
        QTest::newRow("a user") << head + "<Users><User id=\"1\" name=\"op1\"/></Users></UserInfo>" << false;
        // A User element anywhere under the root counts, not only one inside Users.
        QTest::newRow("a user outside the list")
            << head + "<Other><User id=\"1\"/></Other></UserInfo>" << false;
        QTest::newRow("damaged") << head + "<Users><User id=\"1\"" << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("wrong root") << QByteArray("<ViewInfo/>") << false;
    }
    void fileHoldsNoUser()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, holdsNone);
        if (text != "-")
            WriteAll(users, text);
        QCOMPARE(XMLUserInfo::FileHoldsNoUser(users), holdsNone);
        QCOMPARE(QFile::exists(users), text != "-"); // nothing written
    }

    void missingFiles()
    {
        // Nothing to read: getters answer nothing and the modifiers find nobody.
        QVERIFY(!XMLUserInfo::UserExists("a"));
        QCOMPARE(XMLUserInfo::ModifyUser("1", "a", 1, "", "", {}), -1);
        QCOMPARE(XMLUserInfo::DeleteUser("a"), -1);
        // With no user file, deleting a role's users has nothing to do and reports 0, while
        // deleting one named user reports -1.
        QCOMPARE(XMLUserInfo::DeleteUsersOfRole("1"), 0);
        QCOMPARE(XMLRoleInfo::DeleteRole("a"), -1);
        QString shown;
        XMLUserInfo::SetNoticeHandler([&](const QString& t) { shown = t; });
        // ChangePassword on a missing file answers false and sends a notice.
        QVERIFY(!XMLUserInfo::ChangePassword("a", "b"));
        QVERIFY(!shown.isEmpty());
        // None of the calls above creates a file.
        QVERIFY(!QFile::exists(users));
        QVERIFY(!QFile::exists(roles));
        QCOMPARE(XMLRoleInfo::AddRole(Role("first", 1)), 0); // adding starts a fresh file
        QCOMPARE(XMLRoleInfo::GetRoleId("first"), QStringLiteral("1"));
    }

    void savesReplaceByRename()
    {
        XMLUserInfo::AddUser(User("a", 1, 1));
        const QByteArray before = ReadAll(users);
        // SecondName is set up on the current file before the next add rewrites it.
        SecondName old(users);
        QVERIFY(old.Ok());
        XMLUserInfo::AddUser(User("b", 1, 1));
        // The bytes seen through old are still the earlier ones, so the add put a new file in
        // place of the old one rather than changing the old one.
        QCOMPARE(old.OldBytes(), before);
        QVERIFY(XMLUserInfo::UserExists("b"));

        XMLRoleInfo::AddRole(Role("r", 1));
        const QByteArray rolesBefore = ReadAll(roles);
        SecondName oldRoles(roles);
        XMLRoleInfo::AddRole(Role("s", 1));
        // roleinfo.xml is replaced in the same way.
        QCOMPARE(oldRoles.OldBytes(), rolesBefore);
    }
};

// QTEST_MAIN creates the application object the tests run under.
QTEST_MAIN(TstUsers)
#include "tst_users.moc"
