// viewinfo.xml: a fresh file, one id counter for groups and views, the lists and the view record,
// exact names, and damaged files that are never replaced.
#include <QtTest>

#include "AdminRights.h"
#include "CAppContext.h"
#include "ScratchTree.h"
#include "StoreTestUtil.h"
#include "XMLViewInfo.h"

using namespace storetest;

namespace {

// Builds a view record with `windows` panes numbered from 0, each pane's DevID being 100 plus its
// number (pane 3 gets "103"). The id "ignored" is never kept: AddView hands out its own id from
// the file's counter.
VIEW_INFO View(const QString& group, const QString& name, int windows)
{
    VIEW_INFO v;
    v.id = QStringLiteral("ignored");
    v.Groudid = group;
    v.ScreenNumber = QString::number(windows);
    v.Name = name;
    for (int i = 0; i < windows; ++i) {
        VIEW_WND_INFO w;
        w.WndNo = QString::number(i);
        w.RealPlayType = "1";
        w.DevID = QString::number(100 + i);
        w.ChannelNo = "2";
        w.PlayStatus = "1";
        w.ShowType = "0";
        w.NerverFocus = "0";
        v.wnds << w;
    }
    return v;
}

} // namespace

class TstViewInfo : public QObject {
    Q_OBJECT
    ScratchTree* tree = nullptr;
    QString path;

private slots:
    // Each test gets its own scratch tree with an Organization folder, so every test starts
    // without a viewinfo.xml at the path the application context reports.
    void init()
    {
        tree = new ScratchTree;
        tree->MakeDir(QStringLiteral("Organization"));
        path = CAppContext::GetInstance()->strViewInfoPath;
        QVERIFY(!path.isEmpty());
        HoldAllMenuRights(); // the Live View page's user changes the views
    }
    // The context goes first so that the next init builds a new one over the next scratch tree.
    void cleanup()
    {
        CAppContext::Destroy();
        delete tree;
    }

    // No file exists yet, so this first AddViewGroup creates one. The group takes id 0 and MaxID
    // then holds 1, the next id to give.
    void firstGroupMakesAFreshFile()
    {
        QCOMPARE(XMLViewInfo::AddViewGroup("A"), 0);
        Parsed file(path);
        QCOMPARE(file.Declaration(), QByteArray("xml version=\"1.0\" encoding=\"utf-8\""));
        QCOMPARE(QString(file.Root()->Name()), QStringLiteral("ViewInfo"));
        QCOMPARE(ChildNames(file.Root()), QStringList({"MaxID", "ViewGroud", "View"}));
        QCOMPARE(Attr(file.Root()->FirstChildElement("MaxID"), "value"), QStringLiteral("1"));
        tinyxml2::XMLElement* group = file.Root()->FirstChildElement("ViewGroud")->FirstChildElement();
        QCOMPARE(AttributeNames(group), QStringList({"id", "Name"}));
        QCOMPARE(Attr(group, "id"), QStringLiteral("0"));
        QCOMPARE(Attr(group, "Name"), QStringLiteral("A"));
    }

    void viewsRoundTrip()
    {
        QCOMPARE(XMLViewInfo::CreateViewFile(), 0);
        // CreateViewFile leaves MaxID at 0. Raising it to 5 by hand shows the ids come from the
        // stored counter, not from counting records.
        WriteAll(path, QByteArray(ReadAll(path)).replace("value=\"0\"", "value=\"5\""));
        QCOMPARE(XMLViewInfo::AddViewGroup("G \xe4\xb8\xad"), 0);
        // The group took 5, so the view takes 6 and MaxID becomes 7. Groups and views draw on the
        // same counter.
        QCOMPARE(XMLViewInfo::AddView(View("5", "Lobby", 4)), 0);
        Parsed file(path);
        QCOMPARE(Attr(file.Root()->FirstChildElement("MaxID"), "value"), QStringLiteral("7"));
        tinyxml2::XMLElement* monitor = file.Root()->FirstChildElement("View")->FirstChildElement();
        QCOMPARE(AttributeNames(monitor), QStringList({"id", "Groudid", "ScreenNumber", "Name"}));
        QCOMPARE(Attr(monitor, "id"), QStringLiteral("6"));
        // One child element per pane, four here, in the attribute order checked next.
        QCOMPARE(ChildNames(monitor).size(), 4);
        QCOMPARE(AttributeNames(monitor->FirstChildElement()),
                 QStringList({"WndNo", "RealPlayType", "DevID", "ChannelNo", "PlayStatus", "ShowType",
                              "NerverFocus"}));

        VIEW_INFO back;
        QCOMPARE(XMLViewInfo::GetView(back, "6"), 0);
        QCOMPARE(back.id, QStringLiteral("6"));
        QCOMPARE(back.Groudid, QStringLiteral("5"));
        QCOMPARE(back.ScreenNumber, QStringLiteral("4"));
        QCOMPARE(back.Name, QStringLiteral("Lobby"));
        QCOMPARE(back.wnds.size(), 4);
        QCOMPARE(back.wnds[3].DevID, QStringLiteral("103"));
        QCOMPARE(back.wnds[3].NerverFocus, QStringLiteral("0"));

        // An unknown id returns -1 and leaves the caller's record exactly as it was, name and
        // panes included.
        VIEW_INFO untouched;
        untouched.Name = "mine";
        QCOMPARE(XMLViewInfo::GetView(untouched, "99"), -1);
        QCOMPARE(untouched.Name, QStringLiteral("mine"));
        QVERIFY(untouched.wnds.isEmpty());
        QMap<QString, QString> groups;
        QCOMPARE(XMLViewInfo::GetViewGroups(groups), 0);
        // The escaped UTF-8 bytes of the group name come back as the same text.
        QCOMPARE(groups.value("5"), QString::fromUtf8("G \xe4\xb8\xad"));
    }

    void listsAndNames()
    {
        // Groups g0 to g10 take ids 0 to 10.
        for (int i = 0; i < 11; ++i)
            XMLViewInfo::AddViewGroup(QStringLiteral("g%1").arg(i));
        QMap<QString, QString> groups{{"keep", "me"}};
        QCOMPARE(XMLViewInfo::GetViewGroups(groups), 0);
        // The preset "keep" entry survives, so GetViewGroups adds to the map without clearing it:
        // 11 groups plus 1 gives 12.
        QCOMPARE(groups.size(), 12);
        QCOMPARE(groups.firstKey(), QStringLiteral("0"));
        QCOMPARE(*std::next(groups.keyBegin(), 2), QStringLiteral("10")); // text order: 10 before 2
        XMLViewInfo::AddView(View("3", "v1", 1));
        XMLViewInfo::AddView(View("3", "v2", 1));
        XMLViewInfo::AddView(View("4", "v3", 1));
        QMap<QString, QString> views;
        QCOMPARE(XMLViewInfo::GetViewsOfGroup(views, "3"), 0);
        // The three views took 11, 12 and 13. Only group 3's two views are listed.
        QCOMPARE(views, (QMap<QString, QString>{{"11", "v1"}, {"12", "v2"}}));

        QVERIFY(XMLViewInfo::ViewGroupNameExists("g3"));
        // Name lookups are case-sensitive, and an empty name never matches.
        QVERIFY(!XMLViewInfo::ViewGroupNameExists("G3"));
        QVERIFY(!XMLViewInfo::ViewGroupNameExists(""));
        QCOMPARE(XMLViewInfo::RenameViewGroup("3", "renamed"), 0);
        QVERIFY(XMLViewInfo::ViewGroupNameExists("renamed"));
        QCOMPARE(XMLViewInfo::RenameViewGroup("99", "x"), -1);
        QCOMPARE(XMLViewInfo::DeleteViewGroup("3"), 0);
        // Deleting twice gives -1 the second time, as does renaming an unknown id.
        QCOMPARE(XMLViewInfo::DeleteViewGroup("3"), -1);
        // The group's views stay: found by id and by name, listed under no group.
        QVERIFY(XMLViewInfo::ViewNameExists("v1"));
        VIEW_INFO v;
        QCOMPARE(XMLViewInfo::GetView(v, "11"), 0);
        QCOMPARE(XMLViewInfo::RenameView("11", "w1"), 0);
        QVERIFY(XMLViewInfo::ViewNameExists("w1"));
        QVERIFY(!XMLViewInfo::ViewNameExists("W1"));
        QCOMPARE(XMLViewInfo::DeleteView("11"), 0);
        QVERIFY(!XMLViewInfo::ViewNameExists("w1"));
        QCOMPARE(XMLViewInfo::DeleteView("11"), -1);
        XMLViewInfo::AddViewGroup("later");
        groups.clear();
        XMLViewInfo::GetViewGroups(groups);
        // After ids 0 to 13 were handed out, the new group gets 14, even though 3 and 11 were
        // freed.
        QCOMPARE(groups.key("later"), QStringLiteral("14")); // ids of deleted records are not given again
    }

    void missingPartsAndCounter()
    {
        WriteAll(
            path,
            "<ViewInfo><ViewGroud/><View><monitor id=\"1\" Groudid=\"0\" Name=\"n\"/></View></ViewInfo>");
        VIEW_INFO v;
        QCOMPARE(XMLViewInfo::GetView(v, "1"), 0);
        QVERIFY(v.ScreenNumber.isEmpty()); // a missing attribute reads as an empty text
        const QByteArray before = ReadAll(path);
        // A file without MaxID refuses a new group with -202 and is left byte for byte unchanged.
        QCOMPARE(XMLViewInfo::AddViewGroup("x"), -202); // no MaxID: refused, nothing written
        QCOMPARE(ReadAll(path), before);

        WriteAll(path, "<ViewInfo><MaxID value=\"0\"/><View/></ViewInfo>");
        QCOMPARE(XMLViewInfo::AddViewGroup("x"), -202); // no ViewGroud
        // A missing ViewGroud blocks only groups. Views still get added while MaxID and View
        // exist.
        QCOMPARE(XMLViewInfo::AddView(View("0", "v", 1)), 0);

        // A counter behind the stored ids does not give one out again.
        WriteAll(path, "<ViewInfo><MaxID value=\"1\"/><ViewGroud><Groud id=\"8\" Name=\"a\"/></ViewGroud>"
                       "<View/></ViewInfo>");
        // MaxID says 1 but a group already holds 8, so the new group gets 9, one past the largest
        // stored id.
        QCOMPARE(XMLViewInfo::AddViewGroup("b"), 0);
        QMap<QString, QString> groups;
        XMLViewInfo::GetViewGroups(groups);
        QCOMPARE(groups.key("b"), QStringLiteral("9"));
    }

    void damagedFilesAreNeverReplaced_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        const QByteArray good = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ViewInfo><MaxID value=\"1\"/>"
                                "<ViewGroud><Groud id=\"0\" Name=\"g\"/></ViewGroud><View/></ViewInfo>";
        // A file that fails to parse (cut short or empty) gives -102. A well-formed file with the
        // wrong root element gives -201.
        QTest::newRow("truncated") << good.left(good.size() - 30) << -102;
        QTest::newRow("empty") << QByteArray() << -102;
        QTest::newRow("wrong root") << QByteArray(good).replace("ViewInfo", "UserInfo") << -201;
    }
    void damagedFilesAreNeverReplaced()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        WriteAll(path, text);
        // Every call, reads and writes alike, returns the same code. No call rewrites the file, as
        // the byte comparison at the end checks.
        QCOMPARE(XMLViewInfo::AddViewGroup("x"), code);
        QCOMPARE(XMLViewInfo::AddView(View("0", "v", 2)), code);
        QCOMPARE(XMLViewInfo::RenameViewGroup("0", "y"), code);
        QCOMPARE(XMLViewInfo::DeleteViewGroup("0"), code);
        QCOMPARE(XMLViewInfo::DeleteView("0"), code);
        QMap<QString, QString> map;
        QCOMPARE(XMLViewInfo::GetViewGroups(map), code);
        QVERIFY(map.isEmpty());
        QVERIFY(!XMLViewInfo::ViewGroupNameExists("g"));
        QCOMPARE(ReadAll(path), text);
    }

    void savesReplaceByRename()
    {
        XMLViewInfo::AddViewGroup("a");
        const QByteArray before = ReadAll(path);
        // `old` is taken on the file before the save. Its bytes still read as before afterwards,
        // so the save puts a new file in place rather than writing into the existing one.
        SecondName old(path);
        QVERIFY(old.Ok());
        XMLViewInfo::AddView(View("0", "v", 1));
        QCOMPARE(old.OldBytes(), before);
        QVERIFY(XMLViewInfo::ViewNameExists("v"));
    }
};

QTEST_MAIN(TstViewInfo)
#include "tst_viewinfo.moc"
