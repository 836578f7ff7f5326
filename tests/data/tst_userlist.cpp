// userlist.xml and the in-memory user list: its file, its id counter (never handing out a stored id
// again), case rules of names, the walk that drops entries, and the error codes.
#include <QtTest>
#include <cstring>

#include "CXmlUserList.h"
#include "StoreTestUtil.h"

using namespace storetest;

namespace {

// Builds an entry with only its name copied in; strncpy copies at most one byte less than the
// field holds, and for the short names used here it pads the rest of that span with zeros, so the
// name ends in a terminator.
USERLIST_ITEM Item(const char* name)
{
    USERLIST_ITEM item;
    std::strncpy(item.name, name, sizeof item.name - 1);
    return item;
}

// Wraps child elements in the declaration and the Userinfo root that a load accepts, so a data row
// only has to spell out the children.
QByteArray File(const QByteArray& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Userinfo>" + inner + "</Userinfo>";
}

} // namespace

class TstUserList : public QObject {
    Q_OBJECT
    TempStoreFile file{"userlist.xml"};
    // Binds to the path held by file, which works only because file is declared above and so is
    // built first.
    const QString& path = file.path;

private slots:
    // Runs before each test function, so every test starts with no userlist.xml on disk.
    void init() { file.Remove(); }

    void newListAndRoundTrip()
    {
        // A new list saves a file holding only GlobalID with ID 1, and 1 is the id the first
        // AddUser then hands out.
        CXmlUserList list;
        QCOMPARE(list.Save(file.Path()), 0);
        {
            Parsed xml(path);
            QCOMPARE(xml.Declaration(), QByteArray("xml version=\"1.0\" encoding=\"UTF-8\""));
            QCOMPARE(QString(xml.Root()->Name()), QStringLiteral("Userinfo"));
            QCOMPARE(ChildNames(xml.Root()), QStringList({"GlobalID"}));
            QCOMPARE(Attr(xml.Root()->FirstChildElement(), "ID"), QStringLiteral("1"));
        }
        USERLIST_ITEM a = Item("admin");
        QCOMPARE(list.AddUser(&a), 1);
        QCOMPARE(a.id, 1);
        // Names are compared without regard to case, so "ADMIN" clashes with "admin" and AddUser
        // refuses it with -1 instead of giving an id.
        USERLIST_ITEM a2 = Item("ADMIN");
        QCOMPARE(list.AddUser(&a2), -1);
        USERLIST_ITEM u = Item("\xc3\x9cser"); // Unicode letter case
        QCOMPARE(list.AddUser(&u), 2);
        // Like the ASCII pair above, this name differs from the stored one only in letter case, so
        // it is refused too.
        USERLIST_ITEM u2 = Item("\xc3\xbcSER");
        QCOMPARE(list.AddUser(&u2), -1);
        QCOMPARE(list.Save(file.Path()), 0);
        {
            Parsed xml(path);
            QCOMPARE(ChildNames(xml.Root()), QStringList({"GlobalID", "User", "User"}));
            tinyxml2::XMLElement* user = xml.Root()->FirstChildElement("User");
            QCOMPARE(AttributeNames(user), QStringList({"UserID", "UserName"}));
            // After ids 1 and 2 the stored counter is 3: GlobalID holds the next id to give, not
            // the last one given.
            QCOMPARE(Attr(xml.Root()->FirstChildElement(), "ID"), QStringLiteral("3"));
        }
        CXmlUserList back;
        QCOMPARE(back.Load(file.Path()), 0);
        // Load takes the counter from GlobalID, so the reloaded list would go on at 3.
        QCOMPARE(back.GetGlobalId(), 3);
        USERLIST_ITEM out;
        QCOMPARE(back.GetUserById(2, &out), 0);
        QCOMPARE(QByteArray(out.name), QByteArray("\xc3\x9cser"));
        QCOMPARE(back.GetUserById(5, &out), -1);
    }

    // NameExists ignores case like AddUser does, but DeleteUserByName needs the exact spelling.
    void namesAndDeletes()
    {
        CXmlUserList list;
        USERLIST_ITEM a = Item("Alice");
        list.AddUser(&a);
        QVERIFY(list.NameExists("alice"));
        QCOMPARE(list.DeleteUserByName("alice"), -1); // deleting by name is exact
        QCOMPARE(list.DeleteUserByName("Alice"), 0);
        // Id 1 was Alice's and she is already gone, so there is nothing left to delete.
        QCOMPARE(list.DeleteUserById(1), -1);
        USERLIST_ITEM b = Item("Bob");
        QCOMPARE(list.AddUser(&b), 2);
        QCOMPARE(list.DeleteUserById(2), 0);
        list.Clear();
        USERLIST_ITEM c = Item("Carol");
        QCOMPARE(list.AddUser(&c), 3); // Clear keeps the counter
    }

    void counterRules()
    {
        CXmlUserList list;
        // LoadText from the test utilities writes the text into the file and loads it; a GlobalID
        // of 7 makes 7 the first id given.
        QCOMPARE(LoadText(list, file, File("<GlobalID ID=\"7\"/>")), 0);
        USERLIST_ITEM a = Item("a"), b = Item("b"), c = Item("c");
        QCOMPARE(list.AddUser(&a), 7);
        QCOMPARE(list.AddUser(&b), 8);

        // No GlobalID: the counter the list had stays.
        QCOMPARE(LoadText(list, file, File("<User UserID=\"2\" UserName=\"x\"/>")), 0);
        // Ids 7 and 8 were handed out before this load, so the counter it keeps is 9, while the
        // entries are replaced by the single one in the file.
        QCOMPARE(list.GetGlobalId(), 9);
        QCOMPARE(list.Count(), size_t(1));

        // A counter that is not above the stored ids never hands one of them out again.
        QCOMPARE(LoadText(list, file,
                          File("<GlobalID ID=\"2\"/><User UserID=\"2\" UserName=\"x\"/>"
                               "<User UserID=\"5\" UserName=\"y\"/>")),
                 0);
        // The file's counter 2 is not above the stored ids 2 and 5, so the list goes on from 6,
        // one past the largest, and the counter then reads 7.
        QCOMPARE(list.AddUser(&c), 6);
        USERLIST_ITEM out;
        QCOMPARE(list.GetUserById(2, &out), 0);
        QCOMPARE(QByteArray(out.name), QByteArray("x"));
        QCOMPARE(list.GetGlobalId(), 7);

        QCOMPARE(
            LoadText(list, file, File("<GlobalID ID=\"1\"/><User UserID=\"2147483647\" UserName=\"top\"/>")),
            0);
        USERLIST_ITEM d = Item("d");
        // The stored id 2147483647 is the largest an int holds, so no id lies above it and AddUser
        // refuses with -1.
        QCOMPARE(list.AddUser(&d), -1); // no id left
    }

    void parseErrors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        // Entries read before the error stay; a load that finds no root leaves the old entry.
        QTest::addColumn<int>("entriesLeft");
        // Root names are matched with exact case, so UserInfo is not taken for Userinfo and the
        // load ends with -201.
        QTest::newRow("root of userinfo.xml")
            << QByteArray("<UserInfo><GlobalID ID=\"1\"/></UserInfo>") << -201 << 1;
        // -401 marks a missing id attribute; no entry is left, so by this point the load has
        // already cleared the list.
        QTest::newRow("GlobalID without ID") << File("<GlobalID/>") << -401 << 0;
        QTest::newRow("User without UserID") << File("<User UserName=\"a\"/>") << -401 << 0;
        // -402 marks a missing name; the first User, read before it, is the one entry that
        // remains.
        QTest::newRow("second User without UserName")
            << File("<User UserID=\"1\" UserName=\"a\"/><User UserID=\"2\"/>") << -402 << 1;
        // A name of 256 bytes is refused with the same code as a missing name.
        QTest::newRow("name of 256 bytes")
            << File("<User UserID=\"1\" UserName=\"a\"/><User UserID=\"2\" UserName=\"" +
                    QByteArray(256, 'n') + "\"/>")
            << -402 << 1;
        // Two entries with id 3 do not fail the load; one entry is kept, the later one named b.
        QTest::newRow("same id twice: the later one")
            << File("<User UserID=\"3\" UserName=\"a\"/><User UserID=\"3\" UserName=\"b\"/>") << 0 << 1;
    }
    // Each row starts from a list holding one entry named old, so entriesLeft shows whether the
    // load cleared it.
    void parseErrors()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(int, entriesLeft);
        CXmlUserList list;
        USERLIST_ITEM old = Item("old");
        list.AddUser(&old);
        QCOMPARE(LoadText(list, file, text), result);
        QCOMPARE(int(list.Count()), entriesLeft);
        if (result == 0) {
            USERLIST_ITEM out;
            QCOMPARE(list.GetUserById(3, &out), 0);
            QCOMPARE(QByteArray(out.name), QByteArray("b"));
        } else {
            // What was read stays in memory, but never replaces the file it came from.
            QCOMPARE(list.Save(file.Path()), -102);
            // Byte-for-byte check that the refused save left the file exactly as the row wrote it.
            QCOMPARE(ReadAll(path), text);
        }
    }

    void loadAndSaveErrors()
    {
        CXmlUserList list;
        USERLIST_ITEM a = Item("a");
        list.AddUser(&a);
        // A null path is refused with -101 by both Load and Save.
        QCOMPARE(list.Load(nullptr), -101);
        QCOMPARE(list.Save(nullptr), -101);
        QCOMPARE(list.Load(file.Path()), -102); // missing: the list stays
        QCOMPARE(list.Count(), size_t(1));
        QCOMPARE(LoadText(list, file, "<Userinfo><User"), -102);
        QCOMPARE(list.Count(), size_t(1));
        // The last load of this path failed, so Save will not write over it, while a save to
        // another file in the same folder still succeeds.
        QCOMPARE(list.Save(file.Path()), -102); // damaged: not replaced
        QCOMPARE(ReadAll(path), QByteArray("<Userinfo><User"));
        QCOMPARE(list.Save(file.Sibling("elsewhere.xml").toUtf8().constData()), 0);
    }

    void walkThatDropsEntries()
    {
        CXmlUserList list;
        // The three entries get ids 1 to 3 in the order they are added.
        for (const char* name : {"a", "b", "c"}) {
            USERLIST_ITEM item = Item(name);
            list.AddUser(&item);
        }
        USERLIST_ITEM out;
        QCOMPARE(list.GetFirstUser(&out), 0);
        QCOMPARE(QByteArray(out.name), QByteArray("a"));
        // With true, GetNextUser drops the entry it returned last before moving on: a goes here, b
        // and c with the next two calls, which is why the list ends up empty.
        QCOMPARE(list.GetNextUser(&out, true), 0);
        QCOMPARE(QByteArray(out.name), QByteArray("b"));
        QCOMPARE(list.GetNextUser(&out, true), 0);
        QCOMPARE(QByteArray(out.name), QByteArray("c"));
        QCOMPARE(list.GetNextUser(&out, true), -1);
        QCOMPARE(list.Count(), size_t(0));
        // Once the list is empty, both walk calls answer -1.
        QCOMPARE(list.GetNextUser(&out), -1);
        QCOMPARE(list.GetFirstUser(&out), -1);

        for (const char* name : {"d", "e"}) {
            USERLIST_ITEM item = Item(name);
            list.AddUser(&item);
        }
        QCOMPARE(list.GetFirstUser(&out), 0);
        QCOMPARE(list.DeleteUserById(out.id), 0); // erased under the cursor by another call
        QCOMPARE(list.GetNextUser(&out), 0);      // the walk still goes on safely
        QCOMPARE(QByteArray(out.name), QByteArray("e"));
    }

    void copies()
    {
        CXmlUserList list;
        USERLIST_ITEM a = Item("a");
        list.AddUser(&a);
        // Clone returns a new list that the test owns through unique_ptr; it carries the counter 2
        // and the entry, and its name lookup still ignores case.
        std::unique_ptr<CXmlUserList> clone(list.Clone());
        QCOMPARE(clone->GetGlobalId(), 2);
        QVERIFY(clone->NameExists("A"));
        // Clearing the source leaves the clone's entry in place, so the clone does not share its
        // entries with the source.
        list.Clear();
        QCOMPARE(clone->Count(), size_t(1));
        CXmlUserList other;
        // CopyFrom fills an existing list from another one and brings the counter along with the
        // entries.
        QCOMPARE(other.CopyFrom(*clone), 0);
        QCOMPARE(other.GetGlobalId(), 2);
        QCOMPARE(other.Count(), size_t(1));
    }

    void saveReplacesByRename()
    {
        CXmlUserList list;
        QCOMPARE(list.Save(file.Path()), 0);
        const QByteArray before = ReadAll(path);
        // SecondName, from the test utilities, is set up on the saved file before the second save
        // happens.
        SecondName old(path);
        QVERIFY(old.Ok());
        USERLIST_ITEM a = Item("a");
        list.AddUser(&a);
        QCOMPARE(list.Save(file.Path()), 0);
        // The bytes seen through old are still those of the first save, which the test takes to
        // mean that Save writes a new file and renames it over the path instead of rewriting the
        // old one in place.
        QCOMPARE(old.OldBytes(), before);
    }
};

// QTEST_APPLESS_MAIN runs the tests without creating a QApplication.
QTEST_APPLESS_MAIN(TstUserList)
#include "tst_userlist.moc"
