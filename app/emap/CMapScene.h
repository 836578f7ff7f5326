#pragma once
// One e-map: its picture as background (the scene reaches 500 units beyond it on each side) and its
// hot spots, built from one "SCENE" element of the page's document and kept under their keys
// (EmapKeys.h). Drops add hot spots and their elements, moves rewrite positions, removals take the
// elements out of the document.
//
// Ownership: the map view owns the scene; the scene owns its hot spots; the "SCENE" element belongs
// to the page's document (releaseNode takes it out and deletes it). GUI thread only.
#include <QGraphicsScene>
#include <QMap>
#include <QPixmap>

#include "CMapLabelItem.h"

class QGraphicsPixmapItem;

class CMapScene : public QGraphicsScene {
    Q_OBJECT
public:
    static constexpr int kMargin = 500;
    using ItemMap = QMap<qint64, CMapLabelItem*>;

    CMapScene(QObject* parent, bool editable);

    // Loads the picture of the maps folder as the background; null (the earlier background stays)
    // when it does not load.
    const QPixmap* loadBackground(const QString& picture);
    const QPixmap* background() const { return m_background.isNull() ? nullptr : &m_background; }

    // Builds the hot spots of a "SCENE" element ("IDEV" and "IIMG" children; others are skipped) and
    // keeps the element. A child whose key would overflow or collide (see EmapKeys.h) is drawn but
    // has no key; of two children with one key the later is found.
    void setSceneNode(tinyxml2::XMLElement* scene);
    tinyxml2::XMLElement* sceneNode() const { return m_sceneNode; }

    // Adds a hot spot from a dropped element at (x, y): an "IDEV" is taken over by the document, any
    // other element is a picture ("IMG") to link to, copied into a new "IIMG". Refused (false, nothing
    // changes, the caller keeps the element): no "id", no "SCENE" element, a key already on the map or
    // not representable, a link to the map itself.
    bool addMapItem(tinyxml2::XMLElement* element, const QPoint& pos);
    // A plain label without element or key.
    CMapLabelItem* addItem(const QString& name, const QPoint& pos);

    // Removes the camera and alarm-input hot spots of devices the data manager no longer knows.
    void removeInvalidItems();
    // Takes the "SCENE" element out of "MAPINFO" and deletes it.
    void releaseNode();

    const ItemMap& itemMap() const { return m_items; }
    CMapLabelItem* item(qint64 key) const { return m_items.value(key, nullptr); }
    bool isEditable() const { return m_editable; }

    int mapId() const { return m_mapId; }
    void setMapId(int id) { m_mapId = id; }
    // Alarm starts minus ends applied while this scene was shown (the map view keeps it).
    int blinkCount() const { return m_blinkCount; }
    void addBlink(int delta) { m_blinkCount += delta; }

signals:
    void itemClicked(qint64 key);
    void itemRClicked(qint64 key);
    void itemDoubleClicked(qint64 key);
    void itemClickedItem(CMapLabelItem* item);
    void itemDoubleClickedItem(CMapLabelItem* item);
    void itemChanged();
    void updateItems(const CMapScene::ItemMap& items);

public slots:
    void removeItem(qint64 key);
    void removeSpot(CMapLabelItem* item);
    void removeAll();

protected:
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    void connectItem(CMapLabelItem* item, bool placedNow);
    void dropSpot(CMapLabelItem* item);

    QPixmap m_background;
    QGraphicsPixmapItem* m_backgroundItem = nullptr;
    tinyxml2::XMLElement* m_sceneNode = nullptr;
    ItemMap m_items;
    bool m_editable = false;
    int m_mapId = -1;
    int m_blinkCount = 0;
};
