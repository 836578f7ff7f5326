// The map scene, its hot spots, the map view, its thumbnail and its live pop-up, offscreen: hot spots
// built from a "SCENE" element, their labels, drops and their refusals, moves and removals written
// back into the document, blinking, alarms that switch the map, the zoom arithmetic and panning, the
// thumbnail's geometry, and the live pop-up's open and close messages.
#include <QApplication>
#include <QDropEvent>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QtTest>
#include <cmath>
#include <tinyxml2.h>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "CMapPictureDrag.h"
#include "CMapScene.h"
#include "CMapView.h"
#include "CPlayWndInfo.h"
#include "CThumbnail.h"
#include "CViewDialog.h"
#include "ChannelRights.h"
#include "DeviceTreeBuilder.h"
#include "EmapFile.h"
#include "EmapFixture.h"
#include "Inner_Msg_ID.h"
#include "MyMimeData.h"

using tinyxml2::XMLElement;

namespace {

// Two maps: A (10001, 400 x 300) with a camera, an alarm input, a link to B, an element of another
// name and, last, a second camera element of the first one's channel; B (10002, 800 x 600) with
// camera 2 of the device.
QByteArray TwoMaps(int dev)
{
    return QStringLiteral(R"(<EMAPDATA><GlobalID id="10002"/><IMGINFO>
<IMG id="10001" name="A" image="a.png" desc="" parentid="0"/>
<IMG id="10002" name="B" image="b.png" desc="" parentid="0"/></IMGINFO><MAPINFO>
<SCENE id="10001"><IDEV id="%1" channel="0" channelType="1" posx="50" posy="60"/>
<IDEV id="%1" channel="0" channelType="0" posx="70" posy="80"/>
<IIMG id="10002" posx="300" posy="200" name="B"/><NOTE id="4" posx="1" posy="1"/>
<IDEV id="%1" channel="0" channelType="1" posx="90" posy="100"/></SCENE>
<SCENE id="10002"><IDEV id="%1" channel="2" channelType="1" posx="400" posy="300"/></SCENE>
</MAPINFO></EMAPDATA>)")
        .arg(dev)
        .toUtf8();
}

qint64 Camera(int dev, int channel)
{
    return *DeviceSpotKey(dev, 1, channel);
}

int SpotCount(const XMLElement* scene)
{
    int n = 0;
    for (const XMLElement* c = scene->FirstChildElement(); c; c = c->NextSiblingElement())
        ++n;
    return n;
}

} // namespace

class TestEmapView : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<EmapFixture>();
        m_dev = EmapFixture::AddDevice("Gate", "10.0.0.7", true);
        m_fixture->DrawPicture(QStringLiteral("a.png"), 400, 300, QColor(40, 120, 60));
        m_fixture->DrawPicture(QStringLiteral("b.png"), 800, 600, QColor(40, 60, 140));
        m_fixture->WriteMapInfo(TwoMaps(m_dev));
        m_doc = std::make_unique<EmapDocument>();
        QCOMPARE(m_doc->Load(), EmapDocument::LoadResult::Loaded);
    }
    void cleanup()
    {
        for (int n = 0; n < CAppContext::kEmapWindows; ++n)
            CAppContext::GetInstance()->GetEmapWndState(n)->Reset();
        m_view.reset();
        m_doc.reset();
        m_fixture.reset();
    }

    void sceneBuildsTheHotSpotsOfItsElement()
    {
        MakeView(false);
        CMapScene* a = m_view->scene(10001);
        QVERIFY(a);
        // Three keys: the camera (the later element of its key), the alarm input, the link.
        QCOMPARE(a->itemMap().size(), 3);
        CMapLabelItem* camera = a->item(Camera(m_dev, 0));
        QCOMPARE(camera->pos(), QPointF(90, 100));
        QCOMPARE(camera->kind(), SpotKind::Camera);
        QCOMPARE(a->item(*DeviceSpotKey(m_dev, 0, 0))->kind(), SpotKind::AlarmInput);
        QCOMPARE(a->item(LinkSpotKey(10002))->kind(), SpotKind::MapLink);
        // Both camera elements are drawn; the element of another name is not.
        int spots = 0;
        for (QGraphicsItem* item : a->items())
            spots += dynamic_cast<CMapLabelItem*>(item) ? 1 : 0;
        QCOMPARE(spots, 4);
        QCOMPARE(a->sceneRect(), QRectF(-500, -500, 1400, 1300));
    }

    void labels_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("text");
        QTest::newRow("camera") << QByteArray("<IDEV id=\"1\" channel=\"3\" channelType=\"1\"/>") << "Gate:4";
        QTest::newRow("alarm input 0")
            << QByteArray("<IDEV id=\"1\" channel=\"0\" channelType=\"0\"/>") << "Gate:%ALARM%1";
        QTest::newRow("no channel") << QByteArray("<IDEV id=\"1\" channelType=\"1\"/>") << "Gate:0";
        QTest::newRow("no name: the address")
            << QByteArray("<IDEV id=\"2\" channel=\"0\" channelType=\"1\"/>") << "10.0.0.9:1";
        QTest::newRow("unknown device: its id")
            << QByteArray("<IDEV id=\"77\" channel=\"1\" channelType=\"1\"/>") << "77:2";
    }
    void labels()
    {
        QFETCH(QByteArray, element);
        QFETCH(QString, text);
        QCOMPARE(m_dev, 1);
        QCOMPARE(EmapFixture::AddDevice("", "10.0.0.9"), 2);
        tinyxml2::XMLDocument doc;
        doc.Parse(element.constData());
        CMapLabelItem item(doc.FirstChildElement(), false);
        QCOMPARE(item.text(),
                 QString(text).replace(QStringLiteral("%ALARM%"), Translate("Emap.Alarm Channel")));
        tinyxml2::XMLDocument link;
        link.Parse("<IIMG id=\"10002\" name=\"Yard\"/>");
        CMapImageItem image(link.FirstChildElement(), false);
        QCOMPARE(image.text(), QStringLiteral("%1:Yard").arg(Translate("Emap.Map")));
    }

    // A drop is refused when the map holds its key already, when the key cannot be made, when a
    // picture would link its own map and when the linked map links back.
    void dropsAndTheirRefusals()
    {
        MakeView(true);
        m_view->showMap(10002);
        XMLElement* b = m_view->scene(10002)->sceneNode();
        auto device = [this](int type, int channel) {
            XMLElement* e = m_doc->Xml().NewElement("IDEV");
            e->SetAttribute("id", m_dev);
            e->SetAttribute("channel", channel);
            e->SetAttribute("channelType", type);
            return e;
        };
        QVERIFY(!m_view->addMapItem(device(1, 2), QPoint(1, 1)));  // camera 2 is on B
        QVERIFY(m_view->addMapItem(device(0, 2), QPoint(10, 20))); // alarm input 2 is not
        QVERIFY(!m_view->addMapItem(device(1, 600), QPoint(1, 1)));
        QVERIFY(!m_view->addMapItem(m_doc->FindPicture(10002), QPoint(1, 1))); // B on itself
        QVERIFY(!m_view->addMapItem(m_doc->FindPicture(10001), QPoint(1, 1))); // A links to B
        QCOMPARE(SpotCount(b), 2);
        const XMLElement* placed = b->LastChildElement();
        QCOMPARE(EmapInt(placed, "posx"), 10);
        QCOMPARE(EmapInt(placed, "posy"), 20);
        // The same channel on another map is accepted.
        m_view->showMap(10001);
        m_view->scene(10001)->removeItem(LinkSpotKey(10002));
        m_view->showMap(10002);
        QVERIFY(m_view->addMapItem(m_doc->FindPicture(10001), QPoint(5, 6)));
        const XMLElement* link = b->LastChildElement();
        QCOMPARE(QString::fromUtf8(link->Name()), QStringLiteral("IIMG"));
        QCOMPARE(EmapText(link, "name"), QStringLiteral("A"));
    }

    // A channel dragged from the device tree becomes an "IDEV" with its attributes in file order at
    // the drop point; a picture dragged from the list becomes a link.
    void dropEventsPlaceHotSpots()
    {
        MakeView(true);
        m_view->resize(400, 300);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->showMap(10002);
        QTreeWidget tree;
        auto* channel = new QTreeWidgetItem(&tree);
        channel->setData(0, Qt::UserRole + 3, 2);
        channel->setData(0, Qt::UserRole + 2, m_dev);
        channel->setData(0, Qt::UserRole + 1, 5);
        auto* data = new MyMimeData;
        data->setText(QStringLiteral("2"));
        data->SetItem(channel);
        data->SetSource(&tree);
        data->SetNode(DeviceTreeBuilder::NodeOf(channel));
        const QPoint at(120, 90);
        const QPoint scenePoint = m_view->mapToScene(at).toPoint();
        Drop(data, at);
        const XMLElement* b = m_view->scene(10002)->sceneNode();
        const XMLElement* spot = b->LastChildElement();
        QStringList names;
        for (const tinyxml2::XMLAttribute* a = spot->FirstAttribute(); a; a = a->Next())
            names << QString::fromUtf8(a->Name());
        QCOMPARE(names, (QStringList{"id", "channel", "channelType", "posx", "posy"}));
        QCOMPARE(QPoint(EmapInt(spot, "posx"), EmapInt(spot, "posy")), scenePoint);
        QCOMPARE(EmapInt(spot, "channel"), 5);
        QVERIFY(m_view->scene(10002)->item(Camera(m_dev, 5)));
        // A group item of the tree places nothing.
        auto* group = new QTreeWidgetItem(&tree);
        group->setData(0, Qt::UserRole + 3, 0);
        auto* groupData = new MyMimeData;
        groupData->setText(QStringLiteral("2"));
        groupData->SetItem(group);
        groupData->SetSource(&tree);
        groupData->SetNode(DeviceTreeBuilder::NodeOf(group));
        Drop(groupData, at);
        QCOMPARE(SpotCount(b), 2);
        m_doc->AddPicture(QStringLiteral("C"), QStringLiteral("a.png"), QString());
        Drop(new CMapPictureDrag(10003), QPoint(30, 40));
        QCOMPARE(EmapInt(b->LastChildElement(), "id"), 10003);
    }

    void editableHotSpotsMoveAndGo()
    {
        MakeView(true);
        m_view->resize(600, 400);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->showMap(10001);
        CMapScene* a = m_view->scene(10001);
        CMapLabelItem* input = a->item(*DeviceSpotKey(m_dev, 0, 0));
        XMLElement* element = input->element();
        QSignalSpy changed(a, &CMapScene::itemChanged);
        const QPoint grab = m_view->mapFromScene(input->pos()) + QPoint(4, -8);
        QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, grab);
        QMouseEvent move(QEvent::MouseMove, grab + QPoint(30, 20),
                         m_view->viewport()->mapToGlobal(grab + QPoint(30, 20)), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(m_view->viewport(), &move);
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, grab + QPoint(30, 20));
        const QPointF moved = input->pos();
        QVERIFY(moved != QPointF(70, 80));
        QCOMPARE(QPoint(EmapInt(element, "posx"), EmapInt(element, "posy")), moved.toPoint());
        QCOMPARE(changed.count(), 1);
        // The close button: the hot spot and its element go.
        const QPoint close = m_view->mapFromScene(input->pos()) + input->closeRect().center();
        QTest::mouseMove(m_view->viewport(), close);
        QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, close);
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, close);
        QVERIFY(!a->item(*DeviceSpotKey(m_dev, 0, 0)));
        QCOMPARE(SpotCount(a->sceneNode()), 4);
        // Read-only: no close button, nothing written.
        CMapView viewer(false, nullptr);
        viewer.setMapInfo(m_doc->MapInfo(), m_doc->ImgInfo());
        viewer.showMap(10001);
        QCOMPARE(viewer.scene(10001)->item(Camera(m_dev, 0))->closeRect(), QRect(0, 0, 0, 0));
    }

    void blinking()
    {
        tinyxml2::XMLDocument doc;
        doc.Parse("<IDEV id=\"1\" channel=\"0\" channelType=\"1\"/>");
        CMapLabelItem item(doc.FirstChildElement(), false);
        item.stop();
        QCOMPARE(item.textColor(), Qt::white);
        item.start();
        item.start();
        QVERIFY(item.isBlinking());
        QVERIFY(QTest::qWaitFor([&] { return item.textColor() == Qt::yellow; }, 2000));
        QVERIFY(QTest::qWaitFor([&] { return item.textColor() == Qt::green; }, 2000));
        item.stop();
        QVERIFY(!item.isBlinking());
        QCOMPARE(item.textColor(), Qt::white);
    }

    // An alarm of a hot spot on another map switches to it while the shown map blinks nothing; the
    // count follows the map shown; the end of every alarm of the device stops all its hot spots.
    void alarmsBlinkAndSwitchMaps()
    {
        MakeView(false);
        m_view->showMap(10001);
        m_view->on_emapAlarm(m_dev, 2, 1, 1);
        QCOMPARE(m_view->currentMapId(), 10002);
        QCOMPARE(m_view->center(), QPoint(400, 300));
        QVERIFY(m_view->scene(10002)->item(Camera(m_dev, 2))->isBlinking());
        QCOMPARE(m_view->scene(10002)->blinkCount(), 1);
        // While B blinks, an alarm of a hot spot on A leaves the view on B.
        m_view->on_emapAlarm(m_dev, 0, 1, 1);
        QCOMPARE(m_view->currentMapId(), 10002);
        QVERIFY(!m_view->scene(10001)->item(Camera(m_dev, 0))->isBlinking());
        // An alarm of no hot spot changes nothing.
        m_view->on_emapAlarm(m_dev + 50, 0, 1, 1);
        QCOMPARE(m_view->currentMapId(), 10002);
        m_view->on_emapAlarm(m_dev, 2, 1, 0);
        QVERIFY(!m_view->scene(10002)->item(Camera(m_dev, 2))->isBlinking());
        QCOMPARE(m_view->scene(10002)->blinkCount(), 0);
        // With no blink left, the alarm input on A switches back.
        m_view->on_emapAlarm(m_dev, 0, 0, 1);
        QCOMPARE(m_view->currentMapId(), 10001);
        QVERIFY(m_view->scene(10001)->item(*DeviceSpotKey(m_dev, 0, 0))->isBlinking());
        // The end of every alarm of the device stops its hot spots on every map.
        m_view->scene(10002)->item(Camera(m_dev, 2))->start();
        m_view->on_emapAlarm(m_dev, 0, -1, 0);
        QVERIFY(!m_view->scene(10001)->item(*DeviceSpotKey(m_dev, 0, 0))->isBlinking());
        QVERIFY(!m_view->scene(10002)->item(Camera(m_dev, 2))->isBlinking());
    }

    void zoomArithmetic()
    {
        QCOMPARE(ZoomScale(50), 1.0);
        QVERIFY(std::abs(ZoomScale(1) - std::pow(1.125, -49)) < 1e-12);
        QVERIFY(std::abs(ZoomScale(100) - 361.0) < 1.0);
        {
            // Without a map the zoom is not taken.
            CMapView empty(false, nullptr);
            empty.slider()->setValue(60);
            QCOMPARE(empty.zoom(), 50.0);
            QCOMPARE(empty.transform().m11(), 1.0);
        }
        MakeView(false);
        m_view->resize(800, 600);
        m_view->showMap(10002);
        m_view->slider()->setValue(60);
        QVERIFY(std::abs(m_view->transform().m11() - std::pow(1.125, 10)) < 1e-9);
        // A pan step is 50 picture pixels at any zoom.
        const QPoint before = m_view->center();
        m_view->findChild<QToolButton*>(QStringLiteral("right"))->click();
        QCOMPARE(m_view->center(), before + QPoint(50, 0));
        m_view->on_moveCenterDown();
        QCOMPARE(m_view->center(), before + QPoint(50, 50));
        // Zooming out from 60 keeps the centre; from 47 it comes back to the picture's middle.
        m_view->on_zoomSmaller();
        QCOMPARE(m_view->zoom(), 59.0);
        QCOMPARE(m_view->center(), before + QPoint(50, 50));
        m_view->slider()->setValue(47);
        m_view->on_moveCenterLeft();
        m_view->on_zoomSmaller();
        QCOMPARE(m_view->zoom(), 46.0);
        QCOMPARE(m_view->center(), QPoint(400, 300));
        QVERIFY(std::abs(m_view->transform().m11() - std::pow(1.125, -4)) < 1e-9);
        // The wheel: a notch away from the user lowers the value by one, and the value stays in 1..100.
        QWheelEvent away(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, {},
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view->viewport(), &away);
        QCOMPARE(m_view->zoom(), 45.0);
        m_view->slider()->setValue(1);
        QApplication::sendEvent(m_view->viewport(), &away);
        QCOMPARE(m_view->zoom(), 1.0);
    }

    void thumbnail()
    {
        CThumbnail thumb;
        QCOMPARE(thumb.size(), QSize(15, 15));
        QPixmap picture(800, 600);
        picture.fill(Qt::gray);
        thumb.setAspectRatio(600.0 / 800);
        QCOMPARE(thumb.thumbHeight(), 150);
        thumb.setAspectRatio(500.0 / 1000);
        QCOMPARE(thumb.thumbHeight(), 100);
        thumb.setAspectRatio(0.75);
        thumb.setPixmap(picture);
        thumb.scaled(2);
        thumb.translate(400, 300);
        QCOMPARE(thumb.frameRect(), QRect(50, 38, 100, 75)); // 300 x 0.25 - 75 / 2
        thumb.scaled(0.5);
        thumb.translate(700, 500);
        QCOMPARE(thumb.frameRect(), QRect(0, 0, 200, 150));
        thumb.button()->click();
        QCOMPARE(thumb.size(), QSize(201, 151));
        // A click asks the view to centre on that point of the map.
        QPixmap big(800, 600);
        thumb.setPixmap(big);
        QSignalSpy asked(&thumb, &CThumbnail::translateto);
        QTest::mouseClick(&thumb, Qt::LeftButton, {}, QPoint(50, 30));
        QCOMPARE(asked.last().at(0).toPoint(), QPoint(200, 120));
        // An empty picture collapses it.
        thumb.setPixmap(QPixmap());
        QCOMPARE(thumb.size(), QSize(15, 15));
        QVERIFY(thumb.dots().isEmpty());
    }

    // A press on a camera opens its live video in the pop-up (160 with the pop-up as pane and the
    // record live); a second press closes it (152, record reset). Alarm inputs and links open nothing;
    // channels keep their full 9 bits.
    void livePopup()
    {
        MakeView(false);
        m_view->setEmapWndIndex(1);
        m_view->showMap(10001);
        CMapScene* a = m_view->scene(10001);
        CPlayWndInfo* rec = CAppContext::GetInstance()->GetEmapWndState(1);
        emit a->itemClicked(*DeviceSpotKey(m_dev, 0, 0));
        emit a->itemClicked(LinkSpotKey(10002));
        QVERIFY(m_fixture->posted.empty());
        QVERIFY(!m_view->popup()->isVisible());

        emit a->itemClicked(Camera(m_dev, 0));
        QCOMPARE(int(m_fixture->posted.size()), 1);
        const Inner_Msg_t open = m_fixture->posted.back();
        QCOMPARE(open.id, int(MSG_RP_OPEN_VIEW));
        QCOMPARE(open.kind, int(MSG_KIND_NOTIFY));
        QCOMPARE(open.param[0], intptr_t(0));
        QCOMPARE(open.param[1], intptr_t(2));
        QCOMPARE(open.param[2], intptr_t(WND_KIND_EMAP));
        QCOMPARE(open.param[4], reinterpret_cast<intptr_t>(static_cast<QWidget*>(m_view->popup())));
        QCOMPARE(open.param[5], intptr_t(m_view->popup()->winId()));
        QCOMPARE(open.param[6], intptr_t(m_dev));
        QCOMPARE(open.param[8], intptr_t(1));
        QCOMPARE(rec->nState, 1);
        QCOMPARE(rec->pWnd, static_cast<QWidget*>(m_view->popup()));
        QVERIFY(m_view->popup()->isVisible());

        emit a->itemClicked(Camera(m_dev, 0));
        QCOMPARE(int(m_fixture->posted.size()), 2);
        const Inner_Msg_t close = m_fixture->posted.back();
        QCOMPARE(close.id, int(MSG_RP_CLOSE_VIEW));
        QCOMPARE(close.kind, int(MSG_KIND_REQUEST));
        QCOMPARE(close.param[6], intptr_t(m_dev));
        QCOMPARE(close.param[3], intptr_t(WND_KIND_EMAP));
        QCOMPARE(close.param[4], reinterpret_cast<intptr_t>(static_cast<QWidget*>(m_view->popup())));
        QCOMPARE(rec->nState, 0);
        QCOMPARE(m_view->openKey(), qint64(-1));
        QVERIFY(!m_view->popup()->isVisible());

        // Channel 300 is asked for as 300.
        XMLElement* spot = m_doc->Xml().NewElement("IDEV");
        spot->SetAttribute("id", m_dev);
        spot->SetAttribute("channel", 300);
        spot->SetAttribute("channelType", 1);
        QVERIFY(m_view->addMapItem(spot, QPoint(5, 5)));
        emit a->itemClicked(Camera(m_dev, 300));
        QCOMPARE(m_fixture->posted.back().param[0], intptr_t(300));
        // The pop-up's own close ends it (152) and only hides it.
        m_view->popup()->slot_Closewindow();
        QCOMPARE(m_fixture->posted.back().id, int(MSG_RP_CLOSE_VIEW));
        QCOMPARE(rec->nState, 0);
        QVERIFY(!m_view->popup()->isVisible());
    }

    // The pop-up goes with its stream when its camera's hot spot goes, by every road that takes hot
    // spots away (the editor's Clear, its own removal, its device's, its map's); it stays while its
    // hot spot stays (another spot removed, the map read again with it).
    void popupClosesWhenItsHotSpotGoes_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Clear") << "clear" << true;
        QTest::newRow("its hot spot removed") << "spot" << true;
        QTest::newRow("its device's hot spots removed") << "device" << true;
        QTest::newRow("its map removed") << "map" << true;
        QTest::newRow("another hot spot removed") << "link" << false;
        QTest::newRow("the map read again with it") << "reload" << false;
    }
    void popupClosesWhenItsHotSpotGoes()
    {
        QFETCH(QString, road);
        QFETCH(bool, closes);
        MakeView(true);
        m_view->setEmapWndIndex(1);
        m_view->showMap(10001);
        CMapScene* a = m_view->scene(10001);
        emit a->itemClicked(Camera(m_dev, 0));
        QVERIFY(m_view->popup()->isVisible());
        CPlayWndInfo* rec = CAppContext::GetInstance()->GetEmapWndState(1);
        QCOMPARE(rec->nState, 1);
        if (road == QLatin1String("clear"))
            a->removeAll(); // what the editor's Clear does
        else if (road == QLatin1String("spot"))
            a->removeItem(Camera(m_dev, 0));
        else if (road == QLatin1String("device"))
            m_view->removeDeviceSpots(m_dev);
        else if (road == QLatin1String("map"))
            m_view->removeMapScene(10001);
        else if (road == QLatin1String("link"))
            a->removeItem(LinkSpotKey(10002));
        else
            m_view->setMapInfo(m_doc->MapInfo(), m_doc->ImgInfo());
        QCOMPARE(m_view->popup()->isVisible(), !closes);
        QCOMPARE(rec->nState, closes ? 0 : 1);
        QCOMPARE(m_fixture->posted.back().id, int(closes ? MSG_RP_CLOSE_VIEW : MSG_RP_OPEN_VIEW));
        QCOMPARE(m_view->openKey(), closes ? qint64(-1) : Camera(m_dev, 0));
    }

    // A camera of a device that is not logged in: the pop-up says the device is offline, as a live
    // pane does, and asks for no stream; the next camera's pop-up starts without the text.
    void devicesNotLoggedInSayTheyAreOffline()
    {
        const int offline = EmapFixture::AddDevice("Yard", "10.0.0.8", false);
        MakeView(false);
        m_view->setEmapWndIndex(1);
        m_view->showMap(10001);
        XMLElement* spot = m_doc->Xml().NewElement("IDEV");
        spot->SetAttribute("id", offline);
        spot->SetAttribute("channel", 0);
        spot->SetAttribute("channelType", 1);
        QVERIFY(m_view->addMapItem(spot, QPoint(5, 5)));
        emit m_view->scene(10001)->itemClicked(Camera(offline, 0));
        QVERIFY(m_view->popup()->isVisible());
        QCOMPARE(m_view->popup()->message(), Translate("toolFuction.The device is not online!"));
        QVERIFY(m_fixture->posted.empty());
        emit m_view->scene(10001)->itemClicked(Camera(m_dev, 0));
        QCOMPARE(m_view->popup()->message(), QString());
        QCOMPARE(int(m_fixture->posted.size()), 1);
    }

    // A restricted user clicks a camera it may not preview: the pop-up says the live page's refusal
    // and no stream is asked for; a camera it may preview still opens.
    void restrictedUserIsRefusedOnTheMap()
    {
        m_fixture->LogInAs(QStringLiteral("guard"), {{ChannelRights::Key(m_dev, 2), QStringLiteral("1")},
                                                     {ChannelRights::Key(m_dev, 0), QStringLiteral("2")}});
        MakeView(false);
        m_view->setEmapWndIndex(1);
        m_view->showMap(10001);
        emit m_view->scene(10001)->itemClicked(Camera(m_dev, 0)); // playback right only
        QVERIFY(m_view->popup()->isVisible());
        QCOMPARE(m_view->popup()->message(),
                 Translate("LiveView.You have no right to preview this channel."));
        QVERIFY(m_fixture->posted.empty());
        QCOMPARE(CAppContext::GetInstance()->GetEmapWndState(1)->nState, 0);

        m_view->showMap(10002);
        emit m_view->scene(10002)->itemClicked(Camera(m_dev, 2));
        QCOMPARE(m_view->popup()->message(), QString());
        QCOMPARE(int(m_fixture->posted.size()), 1);
        QCOMPARE(m_fixture->posted.back().id, int(MSG_RP_OPEN_VIEW));
        QCOMPARE(m_fixture->posted.back().param[0], intptr_t(2));
    }

    // The renderer's pictures paint over the whole pop-up; a reset leaves the style's background.
    void popupPaintsTheLatestPicture()
    {
        CViewDialog popup;
        popup.resize(300, 200);
        QImage frame(704, 576, QImage::Format_RGB888);
        frame.fill(QColor(200, 30, 30));
        popup.Present(frame);
        const QImage shown = popup.grab().toImage();
        QCOMPARE(shown.pixelColor(150, 100), QColor(200, 30, 30));
        QCOMPARE(shown.pixelColor(299, 199), QColor(200, 30, 30));
        QVERIFY(!popup.closeLive()); // no record yet
        popup.ClearFrame();
        QVERIFY(popup.grab().toImage().pixelColor(150, 100) != QColor(200, 30, 30));
    }

    void deletedDevicesLeaveTheMaps()
    {
        MakeView(false);
        m_view->showMap(10001);
        const int other = EmapFixture::AddDevice("Other", "10.0.0.10");
        XMLElement* spot = m_doc->Xml().NewElement("IDEV");
        spot->SetAttribute("id", other);
        spot->SetAttribute("channel", 0);
        spot->SetAttribute("channelType", 1);
        QVERIFY(m_view->addMapItem(spot, QPoint(5, 5)));
        m_view->removeDeviceSpots(m_dev);
        QCOMPARE(m_view->scene(10001)->itemMap().size(), 2); // the link and the other device
        QVERIFY(m_view->scene(10002)->itemMap().isEmpty());
        CDataManager::GetInstance()->DeleteDevice(other);
        m_view->removeDeletedDevices();
        QCOMPARE(m_view->scene(10001)->itemMap().keys(), QList<qint64>{LinkSpotKey(10002)});
    }

private:
    void MakeView(bool editable)
    {
        m_view = std::make_unique<CMapView>(editable, nullptr);
        m_view->setMapInfo(m_doc->MapInfo(), m_doc->ImgInfo());
    }

    void Drop(MyMimeData* data, const QPoint& at)
    {
        QVERIFY(m_view->dropData(data, at));
        delete data;
    }

    std::unique_ptr<EmapFixture> m_fixture;
    std::unique_ptr<EmapDocument> m_doc;
    std::unique_ptr<CMapView> m_view;
    int m_dev = 0;
};

QTEST_MAIN(TestEmapView)
#include "tst_emap_view.moc"
