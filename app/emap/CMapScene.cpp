/*
 * Turns one "SCENE" element into a scene of hot-spot items and keeps the two in step. setSceneNode
 * builds items for the element's "IDEV" and "IIMG" children and files the keyed ones in m_items,
 * and addMapItem does the same for a single drop after writing its position into the element.
 * Every removal, whether from a close button, removeItem, removeAll or removeInvalidItems, runs
 * through removeSpot and dropSpot. They take the element out of the document, drop the map entry
 * and schedule the item's deletion, then emit itemChanged and updateItems.
 */
#include "CMapScene.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneDragDropEvent>
#include <cstring>
#include <tinyxml2.h>

#include "CDataManager.h"
#include "DeviceRecords.h"
#include "EmapFile.h"

using tinyxml2::XMLElement;

CMapScene::CMapScene(QObject* parent, bool editable) : QGraphicsScene(parent), m_editable(editable) {}

// A picture that fails to load returns before anything changes, so the earlier background, its
// item and the scene rect stay. The rect adds kMargin on every side: an 800 x 600 picture gives
// (-500, -500, 1800, 1600).
const QPixmap* CMapScene::loadBackground(const QString& picture)
{
    QPixmap pixmap(EmapPicturePath(picture));
    if (pixmap.isNull())
        return nullptr;
    m_background = pixmap;
    if (m_backgroundItem) {
        QGraphicsScene::removeItem(m_backgroundItem);
        delete m_backgroundItem;
    }
    setSceneRect(-kMargin, -kMargin, m_background.width() + 2 * kMargin, m_background.height() + 2 * kMargin);
    m_backgroundItem = addPixmap(m_background);
    m_backgroundItem->setPos(0, 0);
    return &m_background;
}

// Removal requests from the item's close button come back through removeSpot, so they take the
// element out and emit the scene's change signals.
void CMapScene::connectItem(CMapLabelItem* item, bool placedNow)
{
    connect(item, &CMapLabelItem::Clicked, this, &CMapScene::itemClicked);
    connect(item, &CMapLabelItem::RClicked, this, &CMapScene::itemRClicked);
    connect(item, &CMapLabelItem::DoubleClicked, this, &CMapScene::itemDoubleClicked);
    connect(item, &CMapLabelItem::ClickedItem, this, &CMapScene::itemClickedItem);
    connect(item, &CMapLabelItem::DoubleClickedItem, this, &CMapScene::itemDoubleClickedItem);
    connect(item, &CMapLabelItem::itemRmoved, this, [this, item](qint64) { removeSpot(item); });
    // A hot spot moved in the editor is a change of the map, whether it was placed now or read
    // from the file (its new position is written into its element either way).
    Q_UNUSED(placedNow);
    connect(item, &CMapLabelItem::itemMoved, this, &CMapScene::itemChanged);
}

void CMapScene::setSceneNode(XMLElement* scene)
{
    m_sceneNode = scene;
    if (!scene)
        return;
    for (XMLElement* child = scene->FirstChildElement(); child; child = child->NextSiblingElement()) {
        CMapLabelItem* spot = nullptr;
        if (std::strcmp(child->Name(), "IDEV") == 0)
            spot = new CMapLabelItem(child, m_editable);
        else if (std::strcmp(child->Name(), "IIMG") == 0)
            spot = new CMapImageItem(child, m_editable);
        else
            continue;
        spot->setPos(EmapInt(child, "posx"), EmapInt(child, "posy"));
        QGraphicsScene::addItem(spot);
        const std::optional<qint64> key = ElementSpotKey(child);
        // A child without a key stays drawn but is neither filed nor connected, so its clicks,
        // moves and removal requests reach no scene signal.
        if (!key)
            continue;
        spot->setKey(*key);
        // insert replaces an earlier entry under the same key, so the later child is the one
        // found.
        m_items.insert(*key, spot);
        connectItem(spot, false);
    }
}

bool CMapScene::addMapItem(XMLElement* element, const QPoint& pos)
{
    if (!m_sceneNode || !EmapHas(element, "id"))
        return false;
    const bool device = std::strcmp(element->Name(), "IDEV") == 0;
    const int id = EmapInt(element, "id");
    const std::optional<qint64> key =
        device ? DeviceSpotKey(id, EmapInt(element, "channelType"), EmapInt(element, "channel"))
               : LinkSpotKey(id);
    // A link's key comes from "id" alone and a device's from "id", "channelType" and "channel", so
    // one channel can be placed once per map. Every refusal returns before the document is
    // touched.
    if (!key || m_items.contains(*key))
        return false;
    CMapLabelItem* spot = nullptr;
    if (device) {
        element->SetAttribute("posx", pos.x());
        element->SetAttribute("posy", pos.y());
        m_sceneNode->InsertEndChild(element);
        spot = new CMapLabelItem(element, m_editable);
    } else {
        if (EmapHas(m_sceneNode, "id") && EmapInt(m_sceneNode, "id") == id)
            return false; // a map never links to itself
        // The dropped picture element stays with the caller; only its "id" and, when present, its
        // "name" are copied into the new link.
        XMLElement* link = m_sceneNode->GetDocument()->NewElement("IIMG");
        link->SetAttribute("id", id);
        link->SetAttribute("posx", pos.x());
        link->SetAttribute("posy", pos.y());
        if (EmapHas(element, "name"))
            link->SetAttribute("name", element->Attribute("name"));
        m_sceneNode->InsertEndChild(link);
        spot = new CMapImageItem(link, m_editable);
    }
    spot->setPos(pos);
    QGraphicsScene::addItem(spot);
    spot->setKey(*key);
    m_items.insert(*key, spot);
    connectItem(spot, true);
    emit updateItems(m_items);
    return true;
}

CMapLabelItem* CMapScene::addItem(const QString& name, const QPoint& pos)
{
    auto* label = new CMapLabelItem(name, m_editable);
    label->setPos(pos);
    QGraphicsScene::addItem(label);
    connectItem(label, true);
    return label;
}

// The map entry is removed only while it points at this item, so dropping an earlier duplicate
// leaves the later item's entry in place.
void CMapScene::dropSpot(CMapLabelItem* item)
{
    item->removeElement();
    if (item->hasKey() && m_items.value(item->key()) == item)
        m_items.remove(item->key());
    QGraphicsScene::removeItem(item);
    // The press on the item's close button may still be on the stack.
    item->deleteLater();
}

void CMapScene::removeSpot(CMapLabelItem* item)
{
    // An item that is null or belongs to another scene is skipped, yet both signals are still
    // emitted.
    if (item && item->scene() == this)
        dropSpot(item);
    emit itemChanged();
    emit updateItems(m_items);
}

void CMapScene::removeItem(qint64 key)
{
    removeSpot(m_items.value(key, nullptr));
}

void CMapScene::removeAll()
{
    while (!m_items.isEmpty())
        removeSpot(m_items.first());
}

void CMapScene::removeInvalidItems()
{
    // Works on a copy because removeSpot changes m_items. Map links are skipped; for the other
    // keys SpotId gives the device id, and a device the data manager no longer returns loses its
    // spot.
    const ItemMap items = m_items;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (it.value()->kind() == SpotKind::MapLink)
            continue;
        const DeviceRef device(CDataManager::GetInstance()->GetDevice(int(SpotId(it.key()))));
        if (!device)
            removeSpot(it.value());
    }
}

void CMapScene::releaseNode()
{
    // Deleting the "SCENE" element through tinyxml2 deletes its hot-spot children with it; the
    // pointer is cleared so a second call does nothing.
    if (!m_sceneNode)
        return;
    if (tinyxml2::XMLNode* parent = m_sceneNode->Parent())
        parent->DeleteChild(m_sceneNode);
    else
        m_sceneNode->GetDocument()->DeleteNode(m_sceneNode);
    m_sceneNode = nullptr;
}

void CMapScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    // Accepts every drag move that reaches the scene, so the drop can land anywhere on the map.
    event->accept();
}
