/*
 * Holds one CMapScene per map id, built from the "SCENE" children of "MAPINFO" with pictures found
 * in the picture list. It shows at most one of them (m_curScene), whose picture is copied into
 * m_picture. The slider is the one path to the zoom: buttons and the wheel set it, and
 * on_zoomChanged scales the view and the thumbnail, while m_center tracks the pan. Drops of
 * pictures or device channels add hot spots to the shown map, and alarms make spots blink,
 * switching maps when needed. A click on a camera opens a live pop-up by posting an open notice,
 * and a one-second timer reopens it after its device goes away.
 */
#include "CMapView.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsPixmapItem>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QWheelEvent>
#include <cmath>
#include <cstring>
#include <tinyxml2.h>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "CMapPictureDrag.h"
#include "CPlayWndInfo.h"
#include "CThumbnail.h"
#include "CViewDialog.h"
#include "DeviceLoginRules.h"
#include "DeviceRecords.h"
#include "EmapFile.h"
#include "LiveRules.h"
#include "LiveService.h"
#include "LogicRoutes.h"
#include "MsgPayloads.h"
#include "MyMimeData.h"
#include "ResultTexts.h"
#include "SkinStyleSheet.h"
#include "TextKey.h"
#include "UserRights.h"

using tinyxml2::XMLElement;

namespace {
constexpr double kZoomBase = 1.125;
// Zooming out below this value brings the whole picture back to the middle of the view.
constexpr double kRecentreBelowZoom = 48;
constexpr int kMinZoom = 1, kMaxZoom = 100;
// The live stream the pop-up asks for: the sub stream (a 300 x 200 window).
constexpr int kPopupStream = 2;
const QSize kPopupSize(300, 200);
// How often the pop-up looks at its dropped device, as the live page's reconnect does.
constexpr int kReconnectIntervalMs = 1000;
} // namespace

// The view's scale at a slider value relative to kStartZoom, where it is 1: two steps above gives
// 1.125^2 = 1.265625.
double ZoomScale(double zoom)
{
    return std::pow(kZoomBase, zoom - CMapView::kStartZoom);
}

// The step between two slider values: from 10 to 8 it is 1.125^-2, about 0.79. scale() multiplies
// it onto the view's current transform.
double ZoomFactor(double from, double to)
{
    return std::pow(kZoomBase, to - from);
}

CMapView::CMapView(bool editable, QWidget* parent) : QGraphicsView(parent), m_editable(editable)
{
    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/e-mapsheet.qss")));
    setMouseTracking(true);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setAcceptDrops(true);
    // Drops arrive at the viewport, which was made before the view accepted them.
    viewport()->setAcceptDrops(true);
    // With scroll bars hidden, panning goes through the hand drag, the arrow buttons and the
    // thumbnail.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the view-centre anchor, scale() zooms about the middle of the viewport.
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    buildPanel();
    m_thumbnail = new CThumbnail(this);
    m_popup = new CViewDialog(this);
    m_popup->resize(kPopupSize);
    connect(m_thumbnail, &CThumbnail::translateto, this, &CMapView::translateto);
    // What the live module answers for this view's e-map window (an open that failed, a channel it
    // cannot show) is said in the pop-up, as a live pane says it.
    if (LiveService* live = LiveService::Instance()) {
        connect(live, &LiveService::sig_SetWndMessage, this,
                [this](int wnd, int wndType, const QString& text) {
                    // Only messages for this view's e-map window reach the pop-up, and only while
                    // it is shown.
                    if (wndType == kWndTypeEmap && wnd == m_wndIndex && m_popup->isVisible())
                        m_popup->setMessage(text);
                });
        connect(live, &LiveService::sig_LogoutDevice, this,
                [this](long devId, long) { popupDeviceGone(devId); });
        // A login only matters while a reopen is pending, and then it hurries the next attempt.
        connect(live, &LiveService::sig_LoginDevice, this, [this](long) {
            if (m_reconnectTimer.isActive())
                reconnectPopup();
        });
    }
    m_reconnectTimer.setInterval(kReconnectIntervalMs);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &CMapView::reconnectPopup);
}

CMapView::~CMapView()
{
    m_popup->closeLive();
}

void CMapView::buildPanel()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("ContralPanel"));
    m_panel->resize(56, 218);
    m_panel->setStyleSheet(
        QStringLiteral("QToolButton{border:1px solid rgb(102, 136, 204);border-radius:4px;}\n"
                       "QToolButton:pressed{border-style:inset;}"));
    // Each button is 16 x 16 inside the panel and takes no focus, so a click leaves keyboard focus
    // where it was.
    auto button = [this](const char* name, int x, int y, void (CMapView::*slot)()) {
        auto* b = new QToolButton(m_panel);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, 16, 16);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, slot);
    };
    button("up", 20, 0, &CMapView::on_moveCenterUp);
    button("down", 20, 40, &CMapView::on_moveCenterDown);
    button("left", 10, 20, &CMapView::on_moveCenterLeft);
    button("right", 30, 20, &CMapView::on_moveCenterRight);
    m_slider = new QSlider(Qt::Vertical, m_panel);
    m_slider->setObjectName(QStringLiteral("slider"));
    m_slider->setGeometry(18, 72, 21, 131);
    // The slider clamps every value to 1..100 and emits valueChanged only on a change, which
    // on_zoomChanged turns into a scale step.
    m_slider->setRange(kMinZoom, kMaxZoom);
    m_slider->setValue(int(kStartZoom));
    m_slider->setFocusPolicy(Qt::NoFocus);
    connect(m_slider, &QSlider::valueChanged, this, &CMapView::on_zoomChanged);
    button("smaller", 20, 200, &CMapView::on_zoomSmaller);
    button("larger", 20, 59, &CMapView::on_zoomLarger);
    m_panel->move(10, 10);
}

void CMapView::setEmapWndIndex(int index)
{
    m_wndIndex = index;
    // The index is what live messages are matched against and what open notices carry as their
    // window code.
    m_popup->setEmapWndIndex(index);
}

// ---- Maps ---------------------------------------------------------------------------------------------

XMLElement* CMapView::findImage(int id) const
{
    return FindPictureIn(m_imgInfo, id);
}

void CMapView::setMapInfo(XMLElement* mapInfo, XMLElement* imgInfo)
{
    // Old scenes are dropped without deleting their elements. The loop visits every sibling
    // element after the first "SCENE", and setMapScene refuses those without an "id" or a loadable
    // picture. No scene is shown afterwards; m_picture holds the last picture loaded, which
    // feedThumbnail then uses.
    dropScenes(false);
    m_mapInfo = mapInfo;
    m_imgInfo = imgInfo;
    if (mapInfo)
        for (XMLElement* scene = mapInfo->FirstChildElement("SCENE"); scene;
             scene = scene->NextSiblingElement())
            setMapScene(scene, false, false);
    feedThumbnail();
    // A pop-up stays open only while its hot spot is on the map read again.
    closeGonePopup();
}

void CMapView::connectScene(CMapScene* scene)
{
    connect(scene, &CMapScene::itemClicked, this, &CMapView::itemClicked);
    // Clicks are forwarded from every scene, but only a spot of the shown scene opens the pop-up.
    connect(scene, &CMapScene::itemClicked, this, [this, scene](qint64 key) {
        if (scene == m_curScene)
            openview(key);
    });
    connect(scene, &CMapScene::itemRClicked, this, &CMapView::itemRClicked);
    connect(scene, &CMapScene::itemDoubleClicked, this, &CMapView::itemDoubleClicked);
    connect(scene, &CMapScene::itemClickedItem, this, &CMapView::itemClickedItem);
    connect(scene, &CMapScene::itemDoubleClickedItem, this, &CMapView::itemDoubleClickedItem);
    connect(scene, &CMapScene::itemChanged, this, &CMapView::mapChanged);
    connect(scene, &CMapScene::updateItems, m_thumbnail, &CThumbnail::updateItems);
    // Emitted after every removal of a hot spot (one, a device's, Clear).
    connect(scene, &CMapScene::updateItems, this, &CMapView::closeGonePopup);
}

// Returns 0 on success and for a null element, and -1 when the element has no "id", the picture
// list has no such picture or it does not load. A scene that fails is deleted before it is kept.
// The element goes into "MAPINFO" only when bNew is set and everything else succeeded.
int CMapView::setMapScene(XMLElement* nodeInfo, bool bNew, bool bShow)
{
    if (!nodeInfo)
        return 0;
    if (!EmapHas(nodeInfo, "id"))
        return -1;
    const int id = EmapInt(nodeInfo, "id");
    XMLElement* img = findImage(id);
    if (!img)
        return -1;
    auto* scene = new CMapScene(this, m_editable);
    scene->setMapId(id);
    const QPixmap* picture = scene->loadBackground(EmapText(img, "image"));
    if (!picture) {
        delete scene;
        return -1;
    }
    scene->setSceneNode(nodeInfo);
    m_picture = *picture;
    if (bShow)
        showScene(scene);
    // A hand-edited file may hold two maps of one id: the one set up last is kept.
    if (CMapScene* earlier = m_scenes.value(id, nullptr)) {
        // The shown duplicate is unset first unless the new scene was just shown, so the view
        // never holds the deleted scene.
        if (earlier == m_curScene && !bShow)
            showScene(nullptr);
        delete earlier;
    }
    m_scenes.insert(id, scene);
    // The centre moves to the picture's middle even when the scene is not shown.
    m_center = QPoint(picture->width() / 2, picture->height() / 2);
    moveCenterTo(m_center);
    if (bNew && m_mapInfo)
        m_mapInfo->InsertEndChild(nodeInfo);
    connectScene(scene);
    return 0;
}

void CMapView::showScene(CMapScene* scene)
{
    m_curScene = scene;
    setScene(scene);
    // Every kept scene loaded its background, so background() is not null here.
    if (scene)
        m_picture = *scene->background();
}

void CMapView::feedThumbnail()
{
    m_thumbnail->setPixmap(m_picture);
    if (m_curScene)
        m_thumbnail->setItems(m_curScene->itemMap());
    if (!m_picture.isNull())
        m_thumbnail->scaled(m_picture.width() * ZoomScale(m_zoom) / width());
    m_thumbnail->translate(m_center);
    m_thumbnail->update();
}

void CMapView::showMap(int id)
{
    CMapScene* scene = m_scenes.value(id, nullptr);
    if (!scene || scene == m_curScene)
        return;
    // Spots of devices the data manager dropped go before the map is shown; a map already shown is
    // left as it is, centre included.
    scene->removeInvalidItems();
    showScene(scene);
    m_center = QPoint(m_picture.width() / 2, m_picture.height() / 2);
    moveCenterTo(m_center);
    feedThumbnail();
}

bool CMapView::switchMapScene(XMLElement* mapSource)
{
    if (!mapSource)
        return false;
    const int id = EmapInt(mapSource, "id");
    // When a scene of this id is already kept, the given element is deleted and the kept scene
    // shown; otherwise the element becomes a new scene appended to "MAPINFO" and shown. Returns
    // false only for a null element or a scene that could not be set up.
    if (CMapScene* scene = m_scenes.value(id, nullptr)) {
        scene->removeInvalidItems();
        showScene(scene);
        m_center = QPoint(m_picture.width() / 2, m_picture.height() / 2);
        moveCenterTo(m_center);
        mapSource->GetDocument()->DeleteNode(mapSource);
    } else if (setMapScene(mapSource, true, true) != 0) {
        return false;
    }
    feedThumbnail();
    return true;
}

bool CMapView::switchMapScene(int id, const QPointF& center)
{
    CMapScene* scene = m_scenes.value(id, nullptr);
    if (!scene)
        return false;
    showScene(scene);
    // A null point, (0, 0), stands for the picture's middle, so a spot placed exactly at the
    // origin also recentres.
    if (center.isNull())
        m_center = QPoint(m_picture.width() / 2, m_picture.height() / 2);
    else
        m_center = QPoint(int(center.x()), int(center.y()));
    moveCenterTo(m_center);
    feedThumbnail();
    return true;
}

void CMapView::removeMapScene(int id)
{
    CMapScene* scene = m_scenes.value(id, nullptr);
    if (!scene)
        return;
    // The shown scene is unset before it is deleted, and afterwards the pop-up closes if its spot
    // was on this map.
    if (scene == m_curScene) {
        showScene(nullptr);
        m_picture = QPixmap();
        m_thumbnail->setPixmap(QPixmap());
    }
    scene->releaseNode();
    m_scenes.remove(id);
    delete scene;
    closeGonePopup();
}

void CMapView::clearScenes(bool deleteNodes)
{
    dropScenes(deleteNodes);
    closeGonePopup();
}

void CMapView::dropScenes(bool deleteNodes)
{
    // Unsetting the shown scene first keeps the view from holding a deleted scene.
    showScene(nullptr);
    while (!m_scenes.isEmpty()) {
        CMapScene* scene = m_scenes.take(m_scenes.firstKey());
        if (deleteNodes)
            scene->releaseNode();
        delete scene;
    }
    m_picture = QPixmap();
    m_thumbnail->setPixmap(QPixmap());
}

void CMapView::removeDeletedDevices()
{
    if (m_curScene)
        m_curScene->removeInvalidItems();
}

void CMapView::removeDeviceSpots(int devId)
{
    // Map links are skipped, so only camera and alarm-input spots are matched by SpotId. Each
    // removeSpot emits updateItems, which may close the pop-up through closeGonePopup.
    for (CMapScene* scene : std::as_const(m_scenes)) {
        const CMapScene::ItemMap items = scene->itemMap(); // removal changes the scene's map
        for (CMapLabelItem* item : items)
            if (item->kind() != SpotKind::MapLink && SpotId(item->key()) == devId)
                scene->removeSpot(item);
    }
}

bool CMapView::addMapItem(XMLElement* element, const QPoint& pos)
{
    if (!element || !EmapHas(element, "id") || !m_curScene)
        return false;
    // The picture's own map linking back to the shown one would close a loop between two maps.
    if (std::strcmp(element->Name(), "IDEV") != 0) {
        // With map 3 shown, a picture whose map 5 already links to map 3 is refused. mapChanged is
        // emitted only when the scene accepts the drop.
        const CMapScene* linked = m_scenes.value(EmapInt(element, "id"), nullptr);
        if (linked && linked->item(LinkSpotKey(m_curScene->mapId())))
            return false;
    }
    if (!m_curScene->addMapItem(element, pos))
        return false;
    emit mapChanged();
    return true;
}

// ---- Centre, pan and zoom ------------------------------------------------------------------------------

void CMapView::moveCenterTo(const QPoint& p)
{
    centerOn(p);
    m_thumbnail->translate(p);
    m_thumbnail->update();
}

void CMapView::moveCenterTo(qreal x, qreal y)
{
    centerOn(x, y);
    m_thumbnail->translate(int(x), int(y));
    m_thumbnail->update();
}

void CMapView::on_moveCenterUp()
{
    // Each pan adds kPanStep scene units to m_center, with no limit of its own.
    m_center.ry() -= kPanStep;
    moveCenterTo(m_center);
}

void CMapView::on_moveCenterDown()
{
    m_center.ry() += kPanStep;
    moveCenterTo(m_center);
}

void CMapView::on_moveCenterLeft()
{
    m_center.rx() -= kPanStep;
    moveCenterTo(m_center);
}

void CMapView::on_moveCenterRight()
{
    m_center.rx() += kPanStep;
    moveCenterTo(m_center);
}

void CMapView::translateto(QPoint p)
{
    m_center = p;
    moveCenterTo(p);
}

void CMapView::on_zoomChanged(int val)
{
    // Ignored for the current value, a value out of range, or when there is no picture. The
    // recentring test uses the old value: going from 30 to 29 scales by 1/1.125 and brings the
    // picture's middle back, while going from 60 to 59 keeps the centre.
    if (val == m_zoom || val < kMinZoom || val > kMaxZoom || m_picture.isNull())
        return;
    const double factor = ZoomFactor(m_zoom, val);
    scale(factor, factor);
    if (m_zoom < kRecentreBelowZoom && factor < 1) {
        m_center = QPoint(m_picture.width() / 2, m_picture.height() / 2);
        moveCenterTo(m_center);
    }
    m_zoom = val;
    m_thumbnail->scaled(m_picture.width() * ZoomScale(m_zoom) / width());
    m_thumbnail->translate(m_center);
    m_thumbnail->update();
    emit zoomChanged(int(m_zoom));
}

void CMapView::on_zoomLarger()
{
    // Goes through the slider, which clamps the value and calls on_zoomChanged only on a change.
    m_slider->setValue(int(m_zoom + 1));
}

void CMapView::on_zoomSmaller()
{
    m_slider->setValue(int(m_zoom - 1));
}

void CMapView::wheelEvent(QWheelEvent* event)
{
    // angleDelta is in eighths of a degree and a usual notch is 15 degrees (120), so one notch
    // forward gives -1 and zooms out. int() truncates: at zoom 30 a half notch forward gives 29.5
    // and so 29, while a half notch back gives 30.5 and no change.
    const double steps = -event->angleDelta().y() / 8.0 / 15.0;
    m_slider->setValue(int(m_zoom + steps));
    event->accept();
}

void CMapView::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->pos();
    QGraphicsView::mousePressEvent(event);
}

void CMapView::mouseReleaseEvent(QMouseEvent* event)
{
    QGraphicsView::mouseReleaseEvent(event);
    // The remembered centre follows what the view shows after a drag of the background (a drag of
    // a hot spot in the editor leaves the view where it was).
    if (!m_picture.isNull())
        m_center = mapToScene(viewport()->rect().center()).toPoint();
    m_thumbnail->translate(m_center);
    m_thumbnail->update();
}

void CMapView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The thumbnail takes the view's aspect ratio and stays in the bottom-right corner; the width
    // checks keep the divisions away from zero.
    if (width() > 0)
        m_thumbnail->setAspectRatio(double(height()) / width());
    m_thumbnail->move(width() - m_thumbnail->width(), height() - m_thumbnail->height());
    moveCenterTo(m_center);
    if (!m_picture.isNull() && width() > 0)
        m_thumbnail->scaled(m_picture.width() * ZoomScale(m_zoom) / width());
    m_thumbnail->translate(m_center);
}

// ---- Drops ---------------------------------------------------------------------------------------------

void CMapView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the program's own drag data is accepted here; anything else gets the default handling.
    if (event->mimeData() && event->mimeData()->hasFormat(QLatin1String(MyMimeData::kFormat)))
        event->acceptProposedAction();
    else
        QGraphicsView::dragEnterEvent(event);
}

void CMapView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(QLatin1String(MyMimeData::kFormat)))
        event->acceptProposedAction();
    else
        QGraphicsView::dragMoveEvent(event);
}

void CMapView::dropEvent(QDropEvent* event)
{
    // A drop that dropData takes counts as a move; one it refuses is left unaccepted.
    if (dropData(DragDataOf(event), event->position().toPoint())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

bool CMapView::dropData(const MyMimeData* data, const QPoint& viewPos)
{
    // True means the drag was this view's to handle, even when nothing was added: an unknown
    // picture or device, no shown map, or a node that is neither a channel nor an alarm input.
    // False comes only for no data or data whose text is not "2".
    if (!data)
        return false;
    const QPoint p = mapToScene(viewPos).toPoint();
    if (auto* picture = qobject_cast<const CMapPictureDrag*>(data)) {
        // The picture is looked up by id in this view's own list and handed over as a link drop.
        if (XMLElement* img = findImage(picture->pictureId()))
            addMapItem(img, p);
        return true;
    }
    if (data->text() != QLatin1String("2"))
        return false;
    const DraggedNode& node = data->GetNode();
    const bool video = node.kind == DraggedNode::Channel;
    if (!data->GetItem() || (!video && node.kind != DraggedNode::AlarmInput) || !m_curScene ||
        !m_curScene->sceneNode())
        return true;
    const int devId = node.devId;
    const DeviceRef device(CDataManager::GetInstance()->GetDevice(devId));
    if (!device)
        return true;
    // The new "IDEV" belongs to the shown scene's document, with channelType 1 for a camera
    // channel and 0 for an alarm input. A refused element was never inserted, so it is deleted
    // here; an accepted one now sits under the "SCENE" element.
    XMLElement* spot = m_curScene->sceneNode()->GetDocument()->NewElement("IDEV");
    spot->SetAttribute("id", unsigned(devId));
    spot->SetAttribute("channel", node.channel);
    spot->SetAttribute("channelType", video ? 1 : 0);
    if (!addMapItem(spot, p))
        spot->GetDocument()->DeleteNode(spot);
    return true;
}

// ---- Alarms --------------------------------------------------------------------------------------------

void CMapView::on_emapAlarm(int devId, int channel, int channelType, int status)
{
    // A channelType of -1 ends every alarm of the device on every map.
    if (channelType == -1) {
        AllAlarmMiss(devId);
        return;
    }
    const std::optional<qint64> key = DeviceSpotKey(devId, channelType, channel);
    if (!key)
        return;
    CMapLabelItem* item = m_curScene ? m_curScene->item(*key) : nullptr;
    // Other maps are searched only when the shown map lacks the spot and is not blinking (count at
    // most 0). If map 7 holds the spot while the shown map counts 0, a start switches to map 7
    // centred on the spot, and the blink is counted on map 7, now shown. An end found elsewhere
    // only stops the spot, and its count change goes to the shown map.
    if (!item && (!m_curScene || m_curScene->blinkCount() <= 0)) {
        for (CMapScene* scene : std::as_const(m_scenes)) {
            item = scene->item(*key);
            if (!item)
                continue;
            if (status == 1)
                switchMapScene(scene->mapId(), item->pos());
            break;
        }
    }
    // An alarm start whose hot spot is on no map, or on another map while the shown one blinks,
    // leaves the shown map as it is.
    if (!item)
        return;
    if (status == 1) {
        item->start();
        if (m_curScene)
            m_curScene->addBlink(1);
    } else {
        item->stop();
        if (m_curScene)
            m_curScene->addBlink(-1);
    }
}

void CMapView::AllAlarmMiss(int devId)
{
    // Stops the device's spots without touching any scene's blink count.
    for (CMapScene* scene : std::as_const(m_scenes))
        for (CMapLabelItem* item : scene->itemMap())
            if (item->kind() != SpotKind::MapLink && SpotId(item->key()) == devId)
                item->stop();
}

// ---- Live pop-up ---------------------------------------------------------------------------------------

void CMapView::closePopup()
{
    m_popup->closeLive();
    m_popup->hide();
    // -1 marks that no spot has the pop-up.
    m_openKey = -1;
}

void CMapView::closeGonePopup()
{
    // The pop-up stays only while its map is kept and still has the spot under m_openKey.
    const CMapScene* scene = m_scenes.value(m_openMapId, nullptr);
    if (m_openKey >= 0 && (!scene || !scene->item(m_openKey)))
        closePopup();
}

void CMapView::hideEvent(QHideEvent* event)
{
    // The pop-up is a window of its own: it goes, with its stream, when its viewer closes or its
    // page is left.
    closePopup();
    QGraphicsView::hideEvent(event);
}

void CMapView::openview(qint64 key)
{
    // Only cameras open video: links and alarm inputs are told apart by their kind.
    const CMapLabelItem* item = m_curScene ? m_curScene->item(key) : nullptr;
    if (!item || item->kind() != SpotKind::Camera)
        return;
    // A running stream is closed first, and a second click on the open spot only closes the
    // pop-up.
    if (m_popup->closeLive())
        m_popup->hide();
    if (m_openKey == key) {
        closePopup();
        return;
    }
    // The 300-wide pop-up is centred horizontally on the cursor, 5 pixels below it.
    m_popup->move(QCursor::pos() + QPoint(-150, 5));
    m_popup->setMessage(QString());
    m_popup->show();
    m_openKey = key;
    // The map is remembered so closeGonePopup can check that the spot still exists after maps
    // change.
    m_openMapId = m_curScene->mapId();
    const int devId = int(SpotId(key));
    const int channel = SpotChannel(key);
    // A channel the user may not watch is refused as the live page refuses it.
    if (!UserRights::HasPreviewRight(devId, channel)) {
        m_popup->setMessage(Translate(UserRights::NoPreviewRightKey()));
        return;
    }
    CPlayWndInfo* rec = m_popup->record();
    if (!rec)
        return;
    // The device first: its lock is never taken under the window-state lock.
    const DeviceFacts device = ReadDeviceFacts(devId);
    OpenViewNotice open;
    {
        const auto lock = CAppContext::LockWndStates();
        // Only an idle record of an existing device is filled; otherwise the pop-up stays up with
        // no stream and no message.
        if (rec->nState != 0 || !device.exists)
            return;
        rec->SetWindow(m_popup, m_popup->winId());
        // With a login handle, the record is filled and the notice built under the lock, and the
        // notice is posted only after the lock is released.
        if (device.loginHandle != 0) {
            rec->lDevID = devId;
            rec->nChannel = channel;
            rec->nStreamType = kPopupStream;
            rec->nPlayStatus = 1;
            rec->nState = 1;
            rec->nWndKind = WND_KIND_EMAP;
            open.devId = devId;
            open.channel = channel;
            open.streamType = kPopupStream;
            open.wndKind = WND_KIND_EMAP;
            open.pane = m_popup;
            open.nativeWindow = uintptr_t(m_popup->winId());
            open.wndCode = m_wndIndex;
        }
    }
    if (device.loginHandle == 0) {
        // Nothing can play: the pop-up says that the device is offline, as a live pane does.
        m_popup->setMessage(DeviceNotOnlineText());
        return;
    }
    Inner_Msg_t msg = open.Pack();
    PostLogicMsg(&msg);
}

void CMapView::popupDeviceGone(long devId)
{
    CPlayWndInfo* rec = m_popup->record();
    // Acts only when the shown pop-up is playing the device that went away.
    if (!rec || !m_popup->isVisible())
        return;
    {
        const auto lock = CAppContext::LockWndStates();
        if (rec->nState != 1 || rec->lDevID != devId)
            return;
        // Keeps the record through failed attempts: the open answer empties a record otherwise.
        rec->bReopen = 1;
    }
    // One attempt is made at once, then one every second until reconnectPopup stops the timer.
    m_reopenPosted = false;
    reconnectPopup();
    m_reconnectTimer.start();
}

void CMapView::reconnectPopup()
{
    CPlayWndInfo* rec = m_popup->record();
    // The record is read into locals under the window-state lock, so the later steps need no lock.
    bool playing = false, waiting = false;
    OpenViewNotice open;
    if (rec) {
        const auto lock = CAppContext::LockWndStates();
        playing = rec->nState == 1;
        waiting = playing && rec->bReopen;
        open.devId = rec->lDevID;
        open.channel = rec->nChannel;
        open.streamType = rec->nStreamType;
    }
    if (!waiting) {
        // Played again (the open answer ended the wait), or closed.
        m_reconnectTimer.stop();
        if (m_reopenPosted && playing)
            m_popup->setMessage(QString());
        m_reopenPosted = false;
        return;
    }
    if (CDataManager::GetInstance()->GetDeviceLoginState(open.devId) == kLoginTableLoggedOut) {
        // Logged out on purpose: nothing comes back by itself.
        m_reconnectTimer.stop();
        m_reopenPosted = false;
        m_popup->closeLive();
        m_popup->setMessage(DeviceNotOnlineText());
        return;
    }
    if (!DeviceLinkUp(open.devId)) {
        // Clearing the flag lets a fresh open be posted once the link is back.
        m_reopenPosted = false;
        // A picture that reached the pop-up after its stream ended must not stay there looking live.
        m_popup->ClearFrame();
        m_popup->setMessage(Translate(TEXT_KEY("LiveView.Connecting device now")));
        m_popup->update();
        return;
    }
    if (m_reopenPosted)
        return; // its answer ends the wait or says why the channel did not open
    // The preview right is checked again before each post.
    if (!UserRights::HasPreviewRight(open.devId, open.channel)) {
        m_reconnectTimer.stop();
        m_popup->closeLive();
        m_popup->setMessage(Translate(UserRights::NoPreviewRightKey()));
        return;
    }
    open.wndKind = WND_KIND_EMAP;
    open.pane = m_popup;
    open.nativeWindow = uintptr_t(m_popup->winId());
    open.wndCode = m_wndIndex;
    Inner_Msg_t msg = open.Pack();
    PostLogicMsg(&msg);
    // One open is posted for each time the link comes up, and the timer keeps running until the
    // record stops waiting.
    m_reopenPosted = true;
}
