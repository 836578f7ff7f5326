// The e-map pages offscreen: the viewer dialog's tree and its clicks, alarms handed over from another
// thread, deleted devices and the reload after a save; the editor page's picture catalogue, opening a
// map, dropping, Save (the file, the viewer's reload, the operation log, a failed save said in a box),
// Clear, Restore and removing a picture; the add-picture dialog's checks and its copy.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <thread>
#include <tinyxml2.h>

#include "BoxAnswerer.h"
#include "CEMapDlg.h"
#include "CEMapEditPage.h"
#include "CEditMapSources.h"
#include "CInitLanguage.h"
#include "CMapScene.h"
#include "CMapView.h"
#include "DeviceTreeBuilder.h"
#include "EmapFile.h"
#include "EmapFixture.h"
#include "FileChooser.h"
#include "IEmapAlarmView.h"
#include "ModalDriver.h"
#include "MyMimeData.h"

using tinyxml2::XMLElement;

namespace {

QByteArray Maps(int gate, int unknown)
{
    return QStringLiteral(R"(<EMAPDATA><GlobalID id="10002"/><IMGINFO>
<IMG id="10001" name="Ground" image="a.png" desc="" parentid="0"/>
<IMG id="10002" name="Yard" image="b.png" desc="" parentid="0"/></IMGINFO><MAPINFO>
<SCENE id="10001"><IDEV id="%1" channel="0" channelType="1" posx="50" posy="60"/>
<IDEV id="%1" channel="1" channelType="0" posx="70" posy="80"/>
<IDEV id="%2" channel="0" channelType="1" posx="10" posy="10"/>
<IIMG id="10002" posx="300" posy="200" name="Yard"/><IIMG id="10009" posx="5" posy="5" name="Gone"/></SCENE>
<SCENE id="10002"><IDEV id="%1" channel="2" channelType="1" posx="400" posy="300"/></SCENE>
<SCENE id="10001"/><SCENE id="10005"/>
</MAPINFO></EMAPDATA>)")
        .arg(gate)
        .arg(unknown)
        .toUtf8();
}

QStringList Texts(const QTreeWidgetItem* parent)
{
    QStringList texts;
    for (int i = 0; i < parent->childCount(); ++i)
        texts << parent->child(i)->text(0);
    return texts;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the add-picture dialog: the file chooser gives source, the name is typed, OK clicked.
void AnswerAddPicture(const QString& source, const QString& name)
{
    SetFileChooser([source](QWidget*, const FileChooserRequest&) { return source; });
    WhenWindow(
        [] {
            return QApplication::activeModalWidget()
                       ? qobject_cast<CEditMapSources*>(QApplication::activeModalWidget())
                       : nullptr;
        },
        [name](QWidget* w) {
            auto* dialog = static_cast<CEditMapSources*>(w);
            dialog->browse->click();
            dialog->mapName->setText(name);
            dialog->descriptionEdit->setPlainText(QStringLiteral("first line\nsecond line"));
            dialog->btnOk->click();
        });
}

} // namespace

class TestEmapPages : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<EmapFixture>();
        m_gate = EmapFixture::AddDevice("Gate", "10.0.0.7", true);
        m_fixture->DrawPicture(QStringLiteral("a.png"), 400, 300, QColor(40, 120, 60));
        m_fixture->DrawPicture(QStringLiteral("b.png"), 800, 600, QColor(40, 60, 140));
    }
    void cleanup()
    {
        SetFileChooser({});
        m_fixture.reset();
    }

    void viewerTree()
    {
        const int noName = EmapFixture::AddDevice("", "10.0.0.9");
        QByteArray text = Maps(m_gate, 77);
        text.replace("<SCENE id=\"10002\">",
                     QStringLiteral("<SCENE id=\"10002\"><IDEV id=\"%1\" channel=\"0\" "
                                    "channelType=\"1\" posx=\"1\" posy=\"2\"/>")
                         .arg(noName)
                         .toUtf8());
        m_fixture->WriteMapInfo(text);
        CEMapDlg viewer(nullptr, false);
        QTreeWidget* tree = viewer.tree();
        // One entry per map id (the second SCENE 10001 is skipped); a map without picture record has
        // an entry without text.
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Ground"));
        QCOMPARE(tree->topLevelItem(2)->text(0), QString());
        QCOMPARE(tree->topLevelItem(2)->childCount(), 0);
        // The unknown device has no entry; the link to a removed picture keeps its stored name.
        QCOMPARE(
            Texts(tree->topLevelItem(0)),
            (QStringList{"Gate:1", QStringLiteral("Gate:%1%2").arg(Translate("Emap.Alarm Channel")).arg(2),
                         "Yard", "Gone"}));
        QCOMPARE(Texts(tree->topLevelItem(1)), (QStringList{"10.0.0.9:1", "Gate:3"}));

        // A click on a hot spot's entry shows its map centred on it.
        viewer.onTreeItemClicked(tree->topLevelItem(1)->child(1));
        QCOMPARE(viewer.view()->currentMapId(), 10002);
        viewer.onTreeItemClicked(tree->topLevelItem(0));
        QCOMPARE(viewer.view()->currentMapId(), 10001);
        // A link hot spot clicked on the map shows the linked map (the later SCENE of an id is the one
        // the view keeps: here an empty one).
        QVERIFY(viewer.view()->scene(10001)->itemMap().isEmpty());
        CMapImageItem link(QStringLiteral("Yard"), false);
        link.setKey(LinkSpotKey(10002));
        viewer.mapItemClicked(&link);
        QCOMPARE(viewer.view()->currentMapId(), 10002);
    }

    // The logic layer's calls come on the message pump's thread; the view blinks on the GUI thread,
    // starts and ends in order.
    void alarmsFromAnotherThread()
    {
        m_fixture->WriteMapInfo(Maps(m_gate, 77));
        CEMapDlg viewer(nullptr, true);
        QCOMPARE(LogicPort<IEmapAlarmView>::Get(), static_cast<IEmapAlarmView*>(&viewer));
        QCOMPARE(LogicPort<IEmapOpener>::Get(), static_cast<IEmapOpener*>(&viewer));
        viewer.view()->showMap(10001);
        std::thread pump([&] { LogicPort<IEmapAlarmView>::Get()->emapAlarm(m_gate, 2, 1, 1); });
        pump.join();
        CMapLabelItem* camera = viewer.view()->scene(10002)->item(*DeviceSpotKey(m_gate, 1, 2));
        QVERIFY(QTest::qWaitFor([&] { return camera->isBlinking(); }, 5000));
        QCOMPARE(viewer.view()->currentMapId(), 10002);
        std::thread lost([&] { LogicPort<IEmapAlarmView>::Get()->ClearDeviceAlarm(m_gate, 4); });
        lost.join();
        QVERIFY(QTest::qWaitFor([&] { return !camera->isBlinking(); }, 5000));
    }

    // A deleted device's entries and hot spots go at once (the device is still known while its
    // deletion is announced); the file is not changed.
    void deletedDevice()
    {
        m_fixture->WriteMapInfo(Maps(m_gate, 77));
        const QByteArray before = ReadAll(EmapFilePath());
        CEMapDlg viewer(nullptr, false);
        viewer.view()->showMap(10001);
        viewer.slot_DelDevice(m_gate, 0);
        QCOMPARE(Texts(viewer.tree()->topLevelItem(0)), (QStringList{"Yard", "Gone"}));
        QCOMPARE(viewer.tree()->topLevelItem(1)->childCount(), 0);
        for (CMapLabelItem* item : viewer.view()->scene(10001)->itemMap())
            QVERIFY(SpotId(item->key()) != m_gate);
        QVERIFY(viewer.view()->scene(10002)->itemMap().isEmpty());
        QCOMPARE(ReadAll(EmapFilePath()), before);
    }

    // The editor builds a map from a new picture with two cameras, an alarm input and a link, saves;
    // the viewer reads it again and keeps showing the map it showed.
    void editorBuildsAndSaves()
    {
        m_fixture->WriteMapInfo(Maps(m_gate, 77));
        CEMapDlg viewer(nullptr, false);
        viewer.view()->showMap(10002);
        viewer.view()->translateto(QPoint(420, 310));
        CEMapEditPage page;
        QObject::connect(&page, &CEMapEditPage::sig_updateMap, &viewer, &CEMapDlg::onUpdateMap);
        page.resize(1000, 700);
        QCOMPARE(page.pictureList()->count(), 2);

        m_fixture->DrawPicture(QStringLiteral("../plan.png"), 640, 480, QColor(150, 150, 60));
        AnswerAddPicture(m_fixture->Tree().Path(QStringLiteral("Organization/plan.png")),
                         QStringLiteral("Plan"));
        page.newMapSource->click();
        QCOMPARE(page.pictureList()->count(), 3);
        XMLElement* img = page.document()->FindPicture(10003);
        QVERIFY(img);
        QCOMPARE(EmapText(img, "image"), QStringLiteral("plan.png"));
        QCOMPARE(EmapText(img, "desc"), QStringLiteral("first line\nsecond line"));
        QVERIFY(QFile::exists(EmapPicturePath(QStringLiteral("plan.png"))));

        // Opening it makes its map.
        page.on_mapSourceList_itemActivated(page.pictureList()->item(2));
        QCOMPARE(page.view()->currentMapId(), 10003);
        QCOMPARE(page.m_leMapName->text(), QStringLiteral("Plan"));
        QTreeWidget tree;
        auto drop = [&](int kind, int channel, QPoint at) {
            auto* item = new QTreeWidgetItem(&tree);
            item->setData(0, Qt::UserRole + 3, kind);
            item->setData(0, Qt::UserRole + 2, m_gate);
            item->setData(0, Qt::UserRole + 1, channel);
            MyMimeData data;
            data.setText(QStringLiteral("2"));
            data.SetItem(item);
            data.SetSource(&tree);
            data.SetNode(DeviceTreeBuilder::NodeOf(item));
            QVERIFY(page.view()->dropData(&data, at));
        };
        drop(2, 0, QPoint(100, 100));
        drop(2, 1, QPoint(200, 100));
        drop(3, 0, QPoint(150, 200));
        QVERIFY(page.view()->addMapItem(page.document()->FindPicture(10002), QPoint(20, 20)));
        QVERIFY(page.isChanged());

        QSignalSpy updated(&page, &CEMapEditPage::sig_updateMap);
        QVERIFY(page.on_saveBtn_clicked());
        QCOMPARE(updated.count(), 1);
        QVERIFY(!page.isChanged());
        EmapDocument stored;
        QCOMPARE(stored.Load(), EmapDocument::LoadResult::Loaded);
        QCOMPARE(stored.Counter(), 10003);
        int spots = 0;
        for (XMLElement* scene = stored.MapInfo()->FirstChildElement(); scene;
             scene = scene->NextSiblingElement())
            if (EmapInt(scene, "id") == 10003)
                for (XMLElement* s = scene->FirstChildElement(); s; s = s->NextSiblingElement())
                    ++spots;
        QCOMPARE(spots, 4);
        // The viewer read the file again: the new map is in its tree, and it still shows the yard at
        // the same place.
        QCOMPARE(viewer.tree()->topLevelItemCount(), 4);
        QCOMPARE(viewer.view()->currentMapId(), 10002);
        QCOMPARE(viewer.view()->center(), QPoint(420, 310));
        QVERIFY(viewer.view()->scene(10003));

        // Clear, then Restore brings the hot spots back; Clear and Save writes the map without them.
        page.on_clearBtn_clicked();
        QVERIFY(page.view()->currentScene()->itemMap().isEmpty());
        page.on_backBtn_clicked();
        QCOMPARE(page.view()->currentMapId(), 10003);
        QCOMPARE(page.view()->currentScene()->itemMap().size(), 4);
        QCOMPARE(page.pictureList()->count(), 3);
        page.on_clearBtn_clicked();
        QVERIFY(page.on_saveBtn_clicked());
        QCOMPARE(viewer.view()->scene(10003)->itemMap().size(), 0);

        // Removing a picture drops its map and its record.
        page.pictureList()->setCurrentRow(2);
        page.removeMapSource();
        QVERIFY(!page.view()->currentScene());
        QVERIFY(!page.document()->FindPicture(10003));
        QCOMPARE(page.pictureList()->count(), 2);
    }

    void failedSaveIsSaid()
    {
        CEMapEditPage page;
        // maps/ cannot be made: it is a file.
        QFile::remove(EmapPicturePath(QStringLiteral("a.png")));
        QFile::remove(EmapPicturePath(QStringLiteral("b.png")));
        QDir().rmdir(EmapFolder());
        m_fixture->Tree().Write(QStringLiteral("Organization/maps"), "a file");
        QSignalSpy updated(&page, &CEMapEditPage::sig_updateMap);
        BoxAnswerer boxes;
        QVERIFY(!page.on_saveBtn_clicked());
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().contains(QStringLiteral("maps")));
        QCOMPARE(updated.count(), 0);
    }

    // A damaged file is said once and never replaced by the empty catalogue.
    void damagedFileIsKept()
    {
        m_fixture->WriteMapInfo("<EMAPDATA><IMGINFO>");
        BoxAnswerer boxes;
        CEMapEditPage page;
        QTRY_COMPARE(boxes.texts.size(), 1);
        QVERIFY(!page.on_saveBtn_clicked());
        QCOMPARE(ReadAll(EmapFilePath()), QByteArray("<EMAPDATA><IMGINFO>"));
    }

    void addPictureDialogChecks()
    {
        CEditMapSources dialog;
        {
            BoxAnswerer boxes;
            dialog.on_ok_clicked();
            dialog.filepath->setText(m_fixture->Tree().Path(QStringLiteral("Organization/maps/a.png")));
            dialog.on_ok_clicked();
            dialog.mapName->setText(QStringLiteral("x"));
            dialog.filepath->setText(m_fixture->Tree().Path(QStringLiteral("nowhere.png")));
            dialog.on_ok_clicked();
            QCOMPARE(boxes.texts.size(), 3);
            QCOMPARE(boxes.texts.at(0), Translate("Emap.The path of picture is empty!"));
            QCOMPARE(boxes.texts.at(1), Translate("Emap.The name of picture is empty!"));
            QVERIFY(boxes.texts.at(2).contains(QStringLiteral("nowhere.png")));
        }
        QCOMPARE(dialog.result(), 0);
        // A picture of the maps folder itself is taken as it is.
        dialog.filepath->setText(m_fixture->Tree().Path(QStringLiteral("Organization/maps/a.png")));
        dialog.on_ok_clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.picture(), QStringLiteral("a.png"));
        // A cancelled choice empties the path.
        SetFileChooser([](QWidget*, const FileChooserRequest&) { return QString(); });
        dialog.on_browse_clicked();
        QVERIFY(dialog.filepath->text().isEmpty());
    }

private:
    std::unique_ptr<EmapFixture> m_fixture;
    int m_gate = 0;
};

QTEST_MAIN(TestEmapPages)
#include "tst_emap_pages.moc"
