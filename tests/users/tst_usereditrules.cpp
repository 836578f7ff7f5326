// The users page's editor rules over scratch role and user stores: password grading and rules, name
// checks (users case-blind), what a save writes for each of the four tasks, renaming a user with its
// password left alone, a store that cannot be written, and moving a user to another role.
#include <QFile>
#include <QtTest>

#include "LoginRules.h"
#include "UserEditRules.h"
#include "UsersFixture.h"

using namespace UserEditRules;

namespace {

// Builds an add-user input whose confirm equals its password and whose grade is computed from that
// password, the way the editor fills it. The menu mask is 0x8000. Edit tests start from this and
// then override mode, currentName and the password fields.
EditInput NewUser(const QString& name, const QString& role, const QString& pwd = QStringLiteral("secret99"))
{
    EditInput in;
    in.mode = kAddUser;
    in.name = name;
    in.roleName = role;
    in.menuMask = 0x8000;
    in.password = pwd;
    in.confirm = pwd;
    in.passwordGrade = PasswordGrade(pwd);
    return in;
}

// A null problem key becomes an empty QString. So a save or check that reports no problem compares
// equal to QString(), and two keys compare by text.
QString Key(const char* key)
{
    return key ? QString::fromLatin1(key) : QString();
}

} // namespace

// Each test runs against fresh role and user stores from UsersFixture and calls the UserEditRules
// functions directly. Results are read back through XMLRoleInfo, XMLUserInfo and the fixture's
// helpers.
class TstUserEditRules : public QObject {
    Q_OBJECT
    UsersFixture* fx = nullptr;

private slots:
    void init()
    {
        // Every test gets a new fixture, so stores written by one test never reach the next.
        fx = new UsersFixture(1);
        // The tests below expect admin and guards to get role ids 1 and 2 in this order, so the
        // first role saved by a test gets id 3.
        UsersFixture::AddRole(QStringLiteral("admin"), 0xFFFF, ChannelRights::AllChannels());
        // Guards grants 12:0 with value 3 and 12:1 with value 1. Bob below holds only 12:0 with
        // value 3, and later tests check how his rights follow changes to this role.
        UsersFixture::AddRole(QStringLiteral("guards"), 0xC000, {{"12:0", "3"}, {"12:1", "1"}});
        UsersFixture::AddUser(QStringLiteral("admin"), QStringLiteral("Admin1234"), QStringLiteral("admin"),
                              0xFFFF);
        UsersFixture::AddUser(QStringLiteral("bob"), QStringLiteral("bobpass12"), QStringLiteral("guards"),
                              0xC000, {{"12:0", "3"}});
    }
    // Deleting the fixture drops the scratch stores. The pointer is reset so a later init starts
    // clean.
    void cleanup()
    {
        delete fx;
        fx = nullptr;
    }

    // The rows expect the grade to count the character classes present. "aA1" has lower, upper and
    // digit, giving 3. "!@#" has marks only, giving 1. The bar count squeezes grades 0 to 4 into 0
    // to 3 bars, with grades 2 and 3 both lighting two.
    void grades_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("grade");
        QTest::addColumn<int>("bars");
        QTest::newRow("empty") << "" << 0 << 0;
        QTest::newRow("lower") << "a" << 1 << 1;
        QTest::newRow("lower digit") << "a1" << 2 << 2;
        QTest::newRow("lower upper digit") << "aA1" << 3 << 2;
        QTest::newRow("all four") << "aA1!" << 4 << 3;
        QTest::newRow("marks only") << "!@#" << 1 << 1;
    }
    // Both the grade and its bar count are checked on every row, so a change to either mapping
    // shows here.
    void grades()
    {
        QFETCH(QString, text);
        QFETCH(int, grade);
        QFETCH(int, bars);
        QCOMPARE(PasswordGrade(text), grade);
        QCOMPARE(LitBars(grade), bars);
    }

    // The rows pin the rules by example. Seven characters are refused even with many classes.
    // Eight characters of one class are refused. Eight characters of lowercase plus one digit
    // pass. Thirty-four characters are too long. The confirm rows use a password that passes on
    // its own, so only the confirm field can cause their problem.
    void passwordRules_data()
    {
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << ""
                               << "" << Key(kPasswordEmpty);
        QTest::newRow("seven of three classes") << "aB1!xyz"
                                                << "aB1!xyz" << Key(kPasswordShort);
        QTest::newRow("eight lower") << "abcdefgh"
                                     << "abcdefgh" << Key(kPasswordClasses);
        QTest::newRow("seven lower and a digit") << "abcdefg1"
                                                 << "abcdefg1" << QString();
        QTest::newRow("confirm empty") << "abcdefg1"
                                       << "" << Key(kConfirmEmpty);
        QTest::newRow("confirm differs") << "abcdefg1"
                                         << "abcdefg2" << Key(kPasswordDiffers);
        QTest::newRow("too long") << QString(33, QLatin1Char('a')) + "1"
                                  << QString(33, QLatin1Char('a')) + "1" << Key(kPasswordTooLong);
    }
    // The grade is computed from the password the same way NewUser does, so each row tests the
    // rules on a real grade.
    void passwordRules()
    {
        QFETCH(QString, pwd);
        QFETCH(QString, confirm);
        QFETCH(QString, problem);
        QCOMPARE(Key(PasswordProblem(pwd, confirm, PasswordGrade(pwd))), problem);
    }

    // A role is saved, then a user under it, checking that each field is stored and can be read
    // back.
    void addRoleAndUserRoundTrip()
    {
        EditInput role;
        role.mode = kAddRole;
        role.name = QStringLiteral("night shift");
        role.desc = QStringLiteral("after 22:00");
        role.menuMask = 0xE1FB;
        role.chnl = {{"12:0", "1"}, {"12:1", "3"}};
        // The save reports no problem, and the new role gets id 3, after admin and guards.
        QCOMPARE(Key(Save(role)), QString());
        QCOMPARE(XMLRoleInfo::GetRoleId(role.name), QStringLiteral("3"));
        QCOMPARE(UsersFixture::RoleMask(role.name), 0xE1FB);
        QCOMPARE(XMLRoleInfo::GetRoleDesc(role.name), role.desc);
        QCOMPARE(UsersFixture::RoleChannels(role.name), role.chnl);

        // The user names the new role by name, and the stored user must carry that role's id, 3.
        EditInput user = NewUser(QStringLiteral("carol"), role.name, QStringLiteral("Carol-2026"));
        user.menuMask = 0x8001;
        user.desc = QStringLiteral("desk 4");
        user.chnl = {{"12:1", "2"}};
        QCOMPARE(Key(Save(user)), QString());
        QCOMPARE(XMLUserInfo::GetUserRoleId(QStringLiteral("carol")), QStringLiteral("3"));
        QCOMPARE(UsersFixture::PasswordOf(QStringLiteral("carol")), QStringLiteral("Carol-2026"));
        QCOMPARE(UsersFixture::UserMask(QStringLiteral("carol")), 0x8001);
        QCOMPARE(XMLUserInfo::GetUserDesc(QStringLiteral("carol")), QStringLiteral("desk 4"));
        QCOMPARE(UsersFixture::UserChannels(QStringLiteral("carol")), user.chnl);
    }

    // User names are compared without regard to case: "BOB" clashes with bob, and "Admin" clashes
    // with admin. Names made only of blanks count as empty, including a tab and the ideographic
    // space U+3000. Thirty-three bytes is over the length limit for plain ASCII.
    void refusedNames_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("problem");
        QTest::newRow("new role existing") << int(kAddRole) << "guards"
                                           << "" << Key(kRoleNameExisted);
        QTest::newRow("new role empty") << int(kAddRole) << ""
                                        << "" << Key(kRoleNameEmpty);
        QTest::newRow("role renamed onto another") << int(kEditRole) << "admin"
                                                   << "guards" << Key(kRoleNameExisted);
        QTest::newRow("role name too long")
            << int(kAddRole) << QString(33, QLatin1Char('r')) << "" << Key(kNameTooLong);
        QTest::newRow("new user existing") << int(kAddUser) << "bob"
                                           << "" << Key(kUserNameExisted);
        QTest::newRow("new user case only") << int(kAddUser) << "BOB"
                                            << "" << Key(kUserNameExisted);
        QTest::newRow("new user case of admin") << int(kAddUser) << "Admin"
                                                << "" << Key(kUserNameExisted);
        QTest::newRow("user renamed onto case") << int(kEditUser) << "ADMIN"
                                                << "bob" << Key(kUserNameExisted);
        QTest::newRow("new user empty") << int(kAddUser) << ""
                                        << "" << Key(kUserNameEmpty);
        // Blanks only are no name: the tree would show an empty row that nobody can tell apart.
        QTest::newRow("new user blanks") << int(kAddUser) << "   "
                                         << "" << Key(kUserNameEmpty);
        QTest::newRow("user renamed to blanks")
            << int(kEditUser) << QString(QStringLiteral(" \t") + QChar(0x3000)) << "bob"
            << Key(kUserNameEmpty);
        QTest::newRow("new role blanks") << int(kAddRole) << "  "
                                         << "" << Key(kRoleNameEmpty);
        QTest::newRow("role renamed to blanks") << int(kEditRole) << " "
                                                << "guards" << Key(kRoleNameEmpty);
        // 11 three-byte characters are 33 bytes of UTF-8.
        QTest::newRow("user name too long")
            << int(kAddUser) << QString(11, QChar(0x4e2d)) << "" << Key(kNameTooLong);
    }
    // Every row starts from NewUser, so password and role are valid and only the name can be
    // refused. For edit rows the password is marked unchanged.
    void refusedNames()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(QString, current);
        QFETCH(QString, problem);
        EditInput in = NewUser(name, QStringLiteral("guards"));
        in.mode = mode;
        in.currentName = current;
        in.passwordUnchanged = mode == kEditUser;
        // Both store files are read in full before the save and again after it. A refused save
        // must leave them byte for byte as they were.
        QFile rf(fx->Context()->strRoleInfoPath), uf(fx->Context()->strUserInfoPath);
        QVERIFY(rf.open(QIODevice::ReadOnly) && uf.open(QIODevice::ReadOnly));
        const QByteArray roleBytes = rf.readAll(), userBytes = uf.readAll();
        rf.close();
        uf.close();
        QCOMPARE(Key(Save(in)), problem);
        QVERIFY(rf.open(QIODevice::ReadOnly) && uf.open(QIODevice::ReadOnly));
        QCOMPARE(rf.readAll(), roleBytes);
        QCOMPARE(uf.readAll(), userBytes);
    }

    // A user stored under a name of blanks (before names were checked) still loads, and the
    // operator can give it a name: it keeps its password and logs in under the new one.
    void storedBlankUserNameCanBeMended()
    {
        // Adding the user through the fixture bypasses Save's name checks, which is how a blank
        // name gets into the store. Its role id comes back as 2, the id of guards.
        UsersFixture::AddUser(QStringLiteral("   "), QStringLiteral("blank1234"), QStringLiteral("guards"),
                              0x8000);
        QCOMPARE(XMLUserInfo::GetUserRoleId(QStringLiteral("   ")), QStringLiteral("2"));
        EditInput in = NewUser(QStringLiteral("   "), QStringLiteral("guards"));
        in.mode = kEditUser;
        in.currentName = QStringLiteral("   ");
        in.passwordUnchanged = true;
        // Editing it while keeping the blank name is refused like any blank name.
        QCOMPARE(Key(Save(in)), Key(kUserNameEmpty));
        in.name = QStringLiteral("carl");
        // Renaming it to "carl" is accepted. Afterwards the old blank name no longer resolves, and
        // carl keeps the password blank1234.
        QCOMPARE(Key(Save(in)), QString());
        QVERIFY(XMLUserInfo::GetUserRoleId(QStringLiteral("   ")).isEmpty());
        QCOMPARE(UsersFixture::PasswordOf(QStringLiteral("carl")), QStringLiteral("blank1234"));
    }

    // Saving a role under its own current name does not count as a clash with an existing role.
    void roleRenamedToItsOwnNameAndUsersRestricted()
    {
        EditInput in;
        in.mode = kEditRole;
        in.name = in.currentName = QStringLiteral("guards");
        in.desc = QStringLiteral("new remark");
        in.menuMask = 0x8000;
        in.chnl = {{"12:0", "1"}};
        QCOMPARE(Key(Save(in)), QString());
        // The role's mask drops from 0xC000 to 0x8000. Bob's mask of 0xC000 is then also expected
        // to be 0x8000.
        QCOMPARE(UsersFixture::RoleMask(QStringLiteral("guards")), 0x8000);
        QCOMPARE(UsersFixture::UserMask(QStringLiteral("bob")), 0x8000); // cut to the role's new mask
        // Bob's channels stay {12:0: 3} even though the role now grants 12:0 only value 1. This
        // edit cuts the mask but not the channel map.
        QCOMPARE(UsersFixture::UserChannels(QStringLiteral("bob")), (ChannelRightsMap{{"12:0", "3"}}));

        in.name = QStringLiteral("wardens"); // renamed: the mask is enciphered under the new name
        QCOMPARE(Key(Save(in)), QString());
        // After the rename the role keeps its id 2 and its mask, both found under the new name.
        QCOMPARE(XMLRoleInfo::GetRoleId(QStringLiteral("wardens")), QStringLiteral("2"));
        QCOMPARE(UsersFixture::RoleMask(QStringLiteral("wardens")), 0x8000);
    }

    // The password fields hold the stored form of the password, not the text the user logs in
    // with.
    void editUserKeepingPassword()
    {
        const QString stored = XMLUserInfo::GetUserPassword(QStringLiteral("bob"));
        EditInput in = NewUser(QStringLiteral("bob"), QStringLiteral("guards"));
        in.mode = kEditUser;
        in.currentName = QStringLiteral("bob");
        in.passwordUnchanged = true;
        in.password = in.confirm = stored; // the fields show the stored text
        // Grade 0, which the grades table gives only to empty text, does not block the save while
        // passwordUnchanged is set.
        in.passwordGrade = 0;
        QCOMPARE(Key(Save(in)), QString());
        QCOMPARE(XMLUserInfo::GetUserPassword(QStringLiteral("bob")), stored); // byte for byte

        // Only the case of its own name changes: allowed.
        in.name = QStringLiteral("Bob");
        // A change of case only, on the user's own name, is accepted. Bob being renamed "ADMIN" is
        // refused because of the other user's name.
        QCOMPARE(Key(Save(in)), QString());
        // Under the new name, the password bob logs in with is still bobpass12.
        QCOMPARE(UsersFixture::PasswordOf(QStringLiteral("Bob")), QStringLiteral("bobpass12"));
    }

    // A renamed user still logs in: password and rights are readable under the new name.
    void renamedUserStillLogsIn()
    {
        // After a rename, login is checked through LoginRules: the old password must work under
        // the new name, and the stored menu rights must be the edited mask, 0x4000.
        EditInput in = NewUser(QStringLiteral("robert"), QStringLiteral("guards"));
        in.mode = kEditUser;
        in.currentName = QStringLiteral("bob");
        in.passwordUnchanged = true;
        in.password = in.confirm = XMLUserInfo::GetUserPassword(QStringLiteral("bob"));
        in.menuMask = 0x4000;
        QCOMPARE(Key(Save(in)), QString());
        QVERIFY(XMLUserInfo::GetUserId(QStringLiteral("bob")).isEmpty());
        QCOMPARE(CheckUserPassword(QStringLiteral("robert"), QStringLiteral("bobpass12")),
                 LoginCheck::Accepted);
        QCOMPARE(StoredMenuRights(QStringLiteral("robert")), 0x4000);
    }

    // A mismatched confirm is refused and leaves bob's stored password untouched. Once it matches,
    // the new password replaces the old one.
    void editUserWithNewPassword()
    {
        EditInput in = NewUser(QStringLiteral("bob"), QStringLiteral("guards"), QStringLiteral("fresh-one"));
        in.mode = kEditUser;
        in.currentName = QStringLiteral("bob");
        in.confirm = QStringLiteral("fresh-two");
        QCOMPARE(Key(Save(in)), Key(kPasswordDiffers));
        QCOMPARE(UsersFixture::PasswordOf(QStringLiteral("bob")), QStringLiteral("bobpass12"));
        in.confirm = in.password;
        QCOMPARE(Key(Save(in)), QString());
        QCOMPARE(UsersFixture::PasswordOf(QStringLiteral("bob")), QStringLiteral("fresh-one"));
    }

    void userNeedsARole()
    {
        // An empty role name is refused with kNoRole, and no user named dave is stored.
        QCOMPARE(Key(Save(NewUser(QStringLiteral("dave"), QString()))), Key(kNoRole));
        QVERIFY(XMLUserInfo::GetUserId(QStringLiteral("dave")).isEmpty());
    }

    // A store file that cannot be read is reported and left whole.
    void unreadableStoreIsReported()
    {
        // The user store is replaced by a cut-off XML fragment, which cannot be parsed as a whole
        // document.
        const QString path = fx->Context()->strUserInfoPath;
        QFile::remove(path);
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("<UserInfo><Users MaxID=\"1\"><User id=\"1\" name=\"bob\"");
        broken.close();
        // The save reports kSaveFailed. The file is then read back and must still hold exactly the
        // fragment.
        QCOMPARE(Key(Save(NewUser(QStringLiteral("dave"), QStringLiteral("guards")))), Key(kSaveFailed));
        QVERIFY(broken.open(QIODevice::ReadOnly));
        QCOMPARE(broken.readAll(), QByteArray("<UserInfo><Users MaxID=\"1\"><User id=\"1\" name=\"bob\""));
    }

    // Moving eve from guards to viewers ANDs her 0xFFFF mask with the viewers mask 0x8000, giving
    // 0x8000. Her channel values are cut to what viewers grants. 12:0 goes from 3 to 1, since
    // viewers grants 1 there. 12:1 goes from 1 to 0, since viewers does not list it. The 12:1 key
    // stays in the map with value 0.
    void moveUserToRole()
    {
        UsersFixture::AddRole(QStringLiteral("viewers"), 0x8000, {{"12:0", "1"}});
        UsersFixture::AddUser(QStringLiteral("eve"), QStringLiteral("evepass12"), QStringLiteral("guards"),
                              0xFFFF, {{"12:0", "3"}, {"12:1", "1"}});
        QCOMPARE(MoveUserToRole(QStringLiteral("eve"), QStringLiteral("viewers")), 0);
        QCOMPARE(XMLUserInfo::GetUserRoleId(QStringLiteral("eve")),
                 XMLRoleInfo::GetRoleId(QStringLiteral("viewers")));
        QCOMPARE(UsersFixture::UserMask(QStringLiteral("eve")), 0x8000);
        QCOMPARE(UsersFixture::UserChannels(QStringLiteral("eve")),
                 (ChannelRightsMap{{"12:0", "1"}, {"12:1", "0"}}));
        // Moving to another role leaves eve's password as it was.
        QCOMPARE(UsersFixture::PasswordOf(QStringLiteral("eve")), QStringLiteral("evepass12"));

        // Under "admin" the channel map stays whole and the mask is ANDed with the admin role's.
        UsersFixture::AddUser(QStringLiteral("fay"), QStringLiteral("faypass12"), QStringLiteral("guards"),
                              0xC004, {{"7:7", "31"}});
        // 0xC004 ANDed with 0xFFFF is still 0xC004. Channel 7:7 keeps value 31 because the admin
        // role grants all channels.
        QCOMPARE(MoveUserToRole(QStringLiteral("fay"), QStringLiteral("admin")), 0);
        QCOMPARE(UsersFixture::UserMask(QStringLiteral("fay")), 0xC004);
        QCOMPARE(UsersFixture::UserChannels(QStringLiteral("fay")), (ChannelRightsMap{{"7:7", "31"}}));
    }
};

QTEST_MAIN(TstUserEditRules)
#include "tst_usereditrules.moc"
