// maps/map.info as the e-map pages read and write it: a new installation, the picture ids, the mends
// of a loaded file (missing parts, a counter behind the stored ids), damaged and hostile files that are
// reported and never saved over, the order of elements and attributes a save writes, the declaration,
// the hot-spot keys and the copy of a picture into the maps folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <tinyxml2.h>

#include "AdminRights.h"
#include "CAppContext.h"
#include "EmapFile.h"
#include "EmapKeys.h"
#include "EmapPictures.h"
#include "HiddenNameSwap.h"
#include "LeftoverRecordings.h"
#include "ScratchTree.h"

using tinyxml2::XMLElement;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The e-map copy runs in the shared test library, with the copy of OwnFiles the program's libraries
// hold there: its seam is set through the data library's function.
void SetProgramSeam(std::function<void(const std::string& name)> hook)
{
    if (!hook) {
        SetRecoveryJudgedHookForTests({});
        return;
    }
    SetRecoveryJudgedHookForTests(
        [hook = std::move(hook)](const QString& path) { hook(QFile::encodeName(path).toStdString()); });
}

QStringList AttributeNames(const XMLElement* e)
{
    QStringList names;
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
        names << QString::fromUtf8(a->Name());
    return names;
}

QStringList ChildNames(const XMLElement* e)
{
    QStringList names;
    for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        names << QString::fromUtf8(c->Name());
    return names;
}

} // namespace

class TestEmapFile : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_tree = std::make_unique<ScratchTree>();
        m_tree->MakeDir(QStringLiteral("Organization"));
        CAppContext::Destroy();
        HoldAllMenuRights(); // the E-Map page's user saves the maps
    }
    void cleanup()
    {
        CAppContext::Destroy();
        m_tree.reset();
    }

    void newInstallationHandsOutIdsFromTheCounter()
    {
        EmapDocument doc;
        QCOMPARE(doc.Load(), EmapDocument::LoadResult::NoFile);
        QCOMPARE(ChildNames(doc.Root()), (QStringList{"GlobalID", "IMGINFO", "MAPINFO"}));
        QCOMPARE(doc.Counter(), 10000);
        QCOMPARE(EmapInt(doc.AddPicture("a", "a.png", ""), "id"), 10001);
        XMLElement* second = doc.AddPicture("b", "b.png", "");
        QCOMPARE(EmapInt(second, "id"), 10002);
        doc.ImgInfo()->DeleteChild(second);
        QCOMPARE(EmapInt(doc.AddPicture("c", "c.png", ""), "id"), 10003);
        QCOMPARE(EmapInt(doc.GlobalId(), "id"), 10003);
    }

    // The first save creates maps/ and a file without a declaration; elements and attributes come in
    // the order a new file has them.
    void saveWritesTheFileInItsOrder()
    {
        QVERIFY(!QDir(EmapFolder()).exists());
        EmapDocument doc;
        doc.Load();
        XMLElement* img =
            doc.AddPicture(QStringLiteral("Floor 1"), "floor1.png", QStringLiteral("two\nlines"));
        XMLElement* scene = doc.Xml().NewElement("SCENE");
        scene->SetAttribute("id", EmapInt(img, "id"));
        doc.MapInfo()->InsertEndChild(scene);
        QString error;
        QVERIFY2(doc.Save(&error), qPrintable(error));

        tinyxml2::XMLDocument back;
        const QByteArray bytes = ReadAll(EmapFilePath());
        QVERIFY(!bytes.startsWith("<?xml"));
        QCOMPARE(back.Parse(bytes.constData(), bytes.size()), tinyxml2::XML_SUCCESS);
        const XMLElement* root = back.FirstChildElement("EMAPDATA");
        QCOMPARE(ChildNames(root), (QStringList{"GlobalID", "IMGINFO", "MAPINFO"}));
        const XMLElement* stored = root->FirstChildElement("IMGINFO")->FirstChildElement("IMG");
        QCOMPARE(AttributeNames(stored), (QStringList{"id", "name", "image", "desc", "parentid"}));
        QCOMPARE(EmapText(stored, "desc"), QStringLiteral("two\nlines"));
        QCOMPARE(EmapInt(root->FirstChildElement("GlobalID"), "id"), 10001);
    }

    // A file of the program's own, reloaded and saved again, keeps its declaration and what it holds.
    void roundTripKeepsTheDeclarationAndTheContent()
    {
        const QByteArray text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<EMAPDATA><GlobalID id=\"10002\"/><IMGINFO>"
            "<IMG id=\"10001\" name=\"\xC3\xA9tage\" image=\"a.png\" desc=\"\" parentid=\"0\"/>"
            "<IMG id=\"10002\" name=\"b\" image=\"b.png\" desc=\"\" parentid=\"0\"/></IMGINFO>"
            "<MAPINFO><SCENE id=\"10001\">"
            "<IDEV id=\"3\" channel=\"1\" channelType=\"1\" posx=\"-20\" posy=\"40\"/>"
            "<IIMG id=\"10002\" posx=\"5\" posy=\"6\" name=\"b\"/></SCENE></MAPINFO></EMAPDATA>";
        m_tree->Write(QStringLiteral("Organization/maps/map.info"), text);
        EmapDocument doc;
        QCOMPARE(doc.Load(), EmapDocument::LoadResult::Loaded);
        QCOMPARE(EmapText(doc.FindPicture(10001), "name"), QStringLiteral("\u00e9tage"));
        QVERIFY(doc.Save());
        const QByteArray saved = ReadAll(EmapFilePath());
        QVERIFY(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        tinyxml2::XMLDocument a, b;
        a.Parse(text.constData(), text.size());
        b.Parse(saved.constData(), saved.size());
        tinyxml2::XMLPrinter pa(nullptr, true), pb(nullptr, true);
        a.Print(&pa);
        b.Print(&pb);
        QCOMPARE(QByteArray(pb.CStr()), QByteArray(pa.CStr()));
    }

    void loadMendsTheFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("counter");
        QTest::addColumn<QStringList>("children");
        const QStringList all{"GlobalID", "IMGINFO", "MAPINFO"};
        // The counter behind the stored ids would hand out 10006 and 10007 again.
        QTest::newRow("counter behind the ids")
            << QByteArray("<EMAPDATA><GlobalID id=\"10005\"/><IMGINFO><IMG id=\"10007\"/><IMG id=\"10006\"/>"
                          "</IMGINFO><MAPINFO/></EMAPDATA>")
            << 10007 << all;
        QTest::newRow("no GlobalID")
            << QByteArray("<EMAPDATA><IMGINFO><IMG id=\"10003\"/></IMGINFO><MAPINFO/></EMAPDATA>") << 10003
            << all;
        QTest::newRow("GlobalID without id")
            << QByteArray("<EMAPDATA><GlobalID/><IMGINFO/><MAPINFO/></EMAPDATA>") << 10000 << all;
        QTest::newRow("counter below the first")
            << QByteArray("<EMAPDATA><GlobalID id=\"-7\"/><IMGINFO/><MAPINFO/></EMAPDATA>") << 10000 << all;
        QTest::newRow("only the root") << QByteArray("<EMAPDATA/>") << 10000 << all;
        QTest::newRow("no IMGINFO")
            << QByteArray("<EMAPDATA><GlobalID id=\"10001\"/><MAPINFO><SCENE id=\"1\"/></MAPINFO></EMAPDATA>")
            << 10001 << all;
        QTest::newRow("numbers read like atoi")
            << QByteArray("<EMAPDATA><GlobalID id=\" 10004xyz\"/><IMGINFO><IMG id=\"+10009 "
                          "\"/></IMGINFO><MAPINFO/></EMAPDATA>")
            << 10009 << all;
    }
    void loadMendsTheFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, counter);
        QFETCH(QStringList, children);
        m_tree->Write(QStringLiteral("Organization/maps/map.info"), text);
        EmapDocument doc;
        QCOMPARE(doc.Load(), EmapDocument::LoadResult::Loaded);
        QCOMPARE(ChildNames(doc.Root()).mid(0, 3), children);
        QCOMPARE(doc.Counter(), counter);
        QCOMPARE(EmapInt(doc.AddPicture("n", "n.png", ""), "id"), counter + 1);
    }

    // A file that cannot be read is reported and kept: the page works on the skeleton, and a save
    // never writes the skeleton over it.
    void damagedFileIsKept_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not well formed") << QByteArray("<EMAPDATA><IMGINFO><IMG id=\"10001\"></EMAPDATA>");
        QTest::newRow("cut short") << QByteArray("<EMAPDATA><GlobalID id=\"10001\"/><IMGINFO>");
        QTest::newRow("another root") << QByteArray("<DATA><GlobalID id=\"10001\"/></DATA>");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe<EMAPDATA/>", 14);
        QTest::newRow("closing tag first") << QByteArray("</EMAPDATA><EMAPDATA/>");
        QTest::newRow("too deep") << QByteArray("<EMAPDATA>") + QByteArray("<a>").repeated(2000) +
                                         QByteArray("</a>").repeated(2000) + QByteArray("</EMAPDATA>");
    }
    void damagedFileIsKept()
    {
        QFETCH(QByteArray, text);
        m_tree->Write(QStringLiteral("Organization/maps/map.info"), text);
        EmapDocument doc;
        QCOMPARE(doc.Load(), EmapDocument::LoadResult::Damaged);
        QVERIFY(!doc.LoadError().isEmpty());
        QCOMPARE(ChildNames(doc.Root()), (QStringList{"GlobalID", "IMGINFO", "MAPINFO"}));
        doc.AddPicture("x", "x.png", "");
        QString error;
        QVERIFY(!doc.Save(&error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(ReadAll(EmapFilePath()), text);
    }

    // Once the file is mended by hand, the next load reads it and saves go through again.
    void repairedFileSavesAgain()
    {
        m_tree->Write(QStringLiteral("Organization/maps/map.info"), "<EMAPDATA>");
        EmapDocument doc;
        QCOMPARE(doc.Load(), EmapDocument::LoadResult::Damaged);
        m_tree->Write(QStringLiteral("Organization/maps/map.info"), "<EMAPDATA/>");
        QCOMPARE(doc.Load(), EmapDocument::LoadResult::Loaded);
        QVERIFY(doc.Save());
    }

    void saveFailureIsReported()
    {
        // maps/ is a file: the folder cannot be made.
        m_tree->Write(QStringLiteral("Organization/maps"), "not a folder");
        EmapDocument doc;
        doc.Load();
        QString error;
        QVERIFY(!doc.Save(&error));
        QVERIFY(error.contains(QStringLiteral("maps")));
    }

    void keys_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("valid");
        QTest::newRow("camera 0") << qint64(1) << 1 << 0 << true;
        QTest::newRow("alarm input 511") << qint64(7) << 0 << 511 << true;
        QTest::newRow("channel 512 would reach the next id") << qint64(7) << 1 << 512 << false;
        QTest::newRow("negative channel") << qint64(7) << 1 << -1 << false;
        QTest::newRow("type 2 would reach the link bit") << qint64(7) << 2 << 0 << false;
        QTest::newRow("largest 32-bit id") << qint64(4294967295LL) << 1 << 300 << true;
    }
    void keys()
    {
        QFETCH(qint64, id);
        QFETCH(int, type);
        QFETCH(int, channel);
        QFETCH(bool, valid);
        const std::optional<qint64> key = DeviceSpotKey(id, type, channel);
        QCOMPARE(key.has_value(), valid);
        if (!valid)
            return;
        QCOMPARE(SpotId(*key), id);
        QCOMPARE(SpotChannel(*key), channel);
        QCOMPARE(int(SpotKindOf(*key)), type);
        QVERIFY(*key != LinkSpotKey(id));
    }

    // A link to map 10001 and the alarm input 0 of a device 10001 are different hot spots.
    void linksNeverShareKeysWithChannels()
    {
        QCOMPARE(SpotKindOf(LinkSpotKey(10001)), SpotKind::MapLink);
        QCOMPARE(SpotId(LinkSpotKey(10001)), qint64(10001));
        QVERIFY(LinkSpotKey(10001) != *DeviceSpotKey(10001, 0, 0));
        QVERIFY(LinkSpotKey(10001) != *DeviceSpotKey(10001, 1, 0));
    }

    void pictureCopy()
    {
        const QString maps = EmapFolder();
        m_tree->Write(QStringLiteral("pics/plan.png"), "new");
        m_tree->Write(QStringLiteral("other/plan.png"), "other");
        QString name, error;
        // The first copy creates maps/.
        QVERIFY(CopyPictureIntoMaps(m_tree->Path("pics/plan.png"), maps, &name, &error));
        QCOMPARE(name, QStringLiteral("plan.png"));
        // Another file of that name never replaces it.
        QVERIFY(CopyPictureIntoMaps(m_tree->Path("other/plan.png"), maps, &name, &error));
        QCOMPARE(name, QStringLiteral("plan_1.png"));
        QCOMPARE(ReadAll(maps + "/plan.png"), QByteArray("new"));
        QCOMPARE(ReadAll(maps + "/plan_1.png"), QByteArray("other"));
        // A link at a name (one that leads nowhere too) takes it as a file does, and stays as it is.
        QVERIFY(QFile::link(m_tree->Path("nowhere.png"), maps + "/plan_2.png"));
        QVERIFY(CopyPictureIntoMaps(m_tree->Path("other/plan.png"), maps, &name, &error));
        QCOMPARE(name, QStringLiteral("plan_3.png"));
        QVERIFY(QFileInfo(maps + "/plan_2.png").isSymLink());
        QVERIFY(!QFileInfo::exists(m_tree->Path("nowhere.png")));
        // The copies are the owner's alone, as every store of the program.
        for (const char* copy : {"/plan.png", "/plan_1.png", "/plan_3.png"}) {
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(maps + copy).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 07777), 0600);
        }
        // A file of the maps folder itself is used as it is.
        QVERIFY(CopyPictureIntoMaps(maps + "/plan_1.png", maps, &name, &error));
        QCOMPARE(name, QStringLiteral("plan_1.png"));
        QCOMPARE(QDir(maps).entryList(QDir::Files).size(), 3);
        // Nothing is left under a hidden name.
        QCOMPARE(QDir(maps).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 4);
        // An unreadable source is reported.
        QVERIFY(!CopyPictureIntoMaps(m_tree->Path("pics/missing.png"), maps, &name, &error));
        QVERIFY(error.contains(QStringLiteral("missing.png")));
    }

    // The copy is given its name from the file written: what another user of a group-shared maps
    // folder puts at its hidden name just before (a link to the operator's file elsewhere, the
    // operator's notes from the folder) never takes the picture's name nor one beside it; the copy
    // fails, says so, and its file stands under one name at most.
    void pictureCopyNamesOnlyTheFileItWrote_data()
    {
        QTest::addColumn<int>("swap");
        QTest::newRow("a link over its hidden name") << int(Swap::LinkOverIt);
        QTest::newRow("moved aside and a link there") << int(Swap::MovedAsideLinked);
        QTest::newRow("the operator's file moved there") << int(Swap::OperatorsFileMoved);
    }
    void pictureCopyNamesOnlyTheFileItWrote()
    {
        QFETCH(int, swap);
        QTemporaryDir maps, elsewhere;
        QVERIFY(maps.isValid() && elsewhere.isValid());
        QVERIFY(::chmod(QFile::encodeName(maps.path()).constData(), 02775) == 0);
        m_tree->Write(QStringLiteral("pics/site.png"), "the site plan");
        const QString notes = maps.filePath(QStringLiteral("notes.txt"));
        const QString store = elsewhere.filePath(QStringLiteral("takings.xls"));
        for (const QString& at : {notes, store}) {
            QFile f(at);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("the operator's") == 14);
        }
        QString name, error, hidden;
        bool copied = false;
        {
            SwapBeforeNaming swapper(Swap(swap), maps.path(), notes, store, &SetProgramSeam);
            copied = CopyPictureIntoMaps(m_tree->Path("pics/site.png"), maps.path(), &name, &error);
            hidden = QFileInfo(swapper.Hidden()).fileName();
        }
        QVERIFY(!hidden.isEmpty());
        QVERIFY(!copied);
        QVERIFY(!error.isEmpty());
        QStringList expected{hidden};
        if (Swap(swap) != Swap::OperatorsFileMoved)
            expected << QStringLiteral("notes.txt");
        if (Swap(swap) != Swap::LinkOverIt)
            expected << QStringLiteral("aside");
        expected.sort();
        QStringList listed = QDir(maps.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        listed.sort();
        QCOMPARE(listed, expected);
        QCOMPARE(ReadAll(store), QByteArray("the operator's"));
        if (Swap(swap) == Swap::OperatorsFileMoved)
            QCOMPARE(ReadAll(maps.filePath(hidden)), QByteArray("the operator's"));
        if (Swap(swap) != Swap::LinkOverIt) {
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(maps.filePath(QStringLiteral("aside"))).constData(), &st), 0);
            QCOMPARE(int(st.st_nlink), 1);
        }
    }

private:
    std::unique_ptr<ScratchTree> m_tree;
};

QTEST_GUILESS_MAIN(TestEmapFile)
#include "tst_emap_file.moc"
