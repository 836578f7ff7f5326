#pragma once
// The map widget of both e-map pages: one CMapScene per map of the page's document, keyed by map id,
// one shown at a time. It zooms (slider 1..100, two buttons, the wheel; the scale is
// 1.125^(zoom - 50)), pans (four buttons by 50 map pixels, dragging the background, the thumbnail),
// takes drops of device channels (device tree) and pictures (the editor's list), blinks the hot spot
// of an alarm and switches to the map that holds it, and opens a clicked camera's live video in its
// pop-up through the e-map window record (notification 160) and closes it again (request 152).
// When the link of the pop-up's device drops, the pop-up shows the loss as a live pane does (no
// picture, "Connecting device now") and plays again once the device is logged in again; a device
// logged out meanwhile leaves it saying that the device is offline.
//
// Ownership: the page owns the view; the view owns its scenes, panel, thumbnail and pop-up; the
// elements belong to the page's document. GUI thread only (alarms arrive queued from the viewer).
#include <QGraphicsView>
#include <QMap>
#include <QPoint>
#include <QTimer>

#include "CMapScene.h"

class CThumbnail;
class MyMimeData;
class CViewDialog;
class QSlider;
class QToolButton;

// The arithmetic of the zoom value: the scale at a value (1 at 50) and the factor of a change.
double ZoomScale(double zoom);
double ZoomFactor(double from, double to);

class CMapView : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr int kPanStep = 50;
    static constexpr double kStartZoom = 50;

    // The viewer makes it read-only, the editor editable; with the skin's "/e-mapsheet.qss".
    CMapView(bool editable, QWidget* parent);
    // Closes the pop-up's live video first.
    ~CMapView() override;

    // Drops every scene (their elements stay in the document) and builds one per "SCENE".
    void setMapInfo(tinyxml2::XMLElement* mapInfo, tinyxml2::XMLElement* imgInfo);
    // The "IMG" of a map id, or null.
    tinyxml2::XMLElement* findImage(int id) const;

    // Sets up a scene for a "SCENE" element: 0 done (or nothing given), -1 refused (no "id", no
    // picture record, the picture does not load). bShow shows it; bNew appends the element to
    // "MAPINFO" (the document takes it over).
    int setMapScene(tinyxml2::XMLElement* nodeInfo, bool bNew = true, bool bShow = true);
    // Shows a map's scene (after dropping the hot spots of deleted devices).
    void showMap(int id);
    // Shows the map of a new "SCENE" element: the existing map of its id (the element is deleted),
    // or a map built from it (the document takes it over). False when nothing is shown for it (the
    // caller keeps and deletes the element).
    bool switchMapScene(tinyxml2::XMLElement* mapSource);
    // Shows a stored map centred on center ((0, 0): the picture's centre). False without that map.
    bool switchMapScene(int id, const QPointF& center = QPointF());
    // Deletes a map's scene with its "SCENE" element.
    void removeMapScene(int id);
    // Deletes every scene (and, with deleteNodes, their elements).
    void clearScenes(bool deleteNodes);
    // Whatever takes the hot spot of the open pop-up away (its removal, the device's, Clear, its map's
    // removal, a map file read again without it) closes the pop-up with its stream.
    void removeDeletedDevices();
    // Removes every camera and alarm-input hot spot of a device from every map, with its element (a
    // device being deleted is still known to the data manager when its deletion is announced).
    void removeDeviceSpots(int devId);
    // Adds a hot spot from a dropped element to the shown map (see CMapScene::addMapItem); also
    // refused for a link that would close a loop (the linked map links back to the shown one).
    bool addMapItem(tinyxml2::XMLElement* element, const QPoint& pos);

    // A drop at a view position: a channel of the device tree (drag text "2": a video channel or an
    // alarm input of a known device) or a picture of the editor's list. True when the drop is taken
    // (also when the map refuses the hot spot), false for drag data of another kind.
    bool dropData(const MyMimeData* data, const QPoint& viewPos);

    void setEmapWndIndex(int index);
    int emapWndIndex() const { return m_wndIndex; }

    void moveCenterTo(const QPoint& p);
    void moveCenterTo(qreal x, qreal y);

    CMapScene* currentScene() const { return m_curScene; }
    int currentMapId() const { return m_curScene ? m_curScene->mapId() : 0; }
    CMapScene* scene(int id) const { return m_scenes.value(id, nullptr); }
    const QMap<int, CMapScene*>& scenes() const { return m_scenes; }
    QPoint center() const { return m_center; }
    double zoom() const { return m_zoom; }
    QSlider* slider() const { return m_slider; }
    CThumbnail* thumbnail() const { return m_thumbnail; }
    CViewDialog* popup() const { return m_popup; }
    qint64 openKey() const { return m_openKey; }
    QWidget* panel() const { return m_panel; }

signals:
    void mapChanged();
    void zoomChanged(int zoom);
    void itemClicked(qint64 key);
    void itemRClicked(qint64 key);
    void itemDoubleClicked(qint64 key);
    void itemClickedItem(CMapLabelItem* item);
    void itemDoubleClickedItem(CMapLabelItem* item);

public slots:
    void on_moveCenterUp();
    void on_moveCenterRight();
    void on_moveCenterDown();
    void on_moveCenterLeft();
    void translateto(QPoint p);
    void on_zoomLarger();
    void on_zoomSmaller();
    void on_zoomChanged(int val);
    // An alarm of a device channel: channelType 1 camera, 0 alarm input, -1 every alarm of the
    // device is over; status 1 starts it, any other value ends it.
    void on_emapAlarm(int devId, int channel, int channelType, int status);
    void AllAlarmMiss(int devId);
    // A left press on a hot spot of the shown map: a camera's live video opens in the pop-up, or
    // closes when it is the one open. A channel the user may not preview, or of a device that is
    // not logged in, opens the pop-up with the live page's text for it and no stream.
    void openview(qint64 key);
    // The device of the pop-up's live video dropped its link (or was logged out): see the header.
    void popupDeviceGone(long devId);
    // Once a second while the pop-up waits for its device: keeps it without a picture, and opens its
    // channel again once the device is logged in.
    void reconnectPopup();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Hidden with its viewer or its page: the pop-up closes and its stream stops.
    void hideEvent(QHideEvent* event) override;

private:
    // Ends the pop-up's live video, hides it and forgets the open camera.
    void closePopup();
    // closePopup when the open camera's hot spot is no longer on its map.
    void closeGonePopup();
    // Deletes every scene (and, with deleteNodes, their elements); the pop-up is judged by the caller.
    void dropScenes(bool deleteNodes);
    void buildPanel();
    void showScene(CMapScene* scene);
    void feedThumbnail();
    void connectScene(CMapScene* scene);

    double m_zoom = kStartZoom;
    QMap<int, CMapScene*> m_scenes;
    QPixmap m_picture; // background of the scene set up or shown last; null when none
    QWidget* m_panel = nullptr;
    QSlider* m_slider = nullptr;
    CThumbnail* m_thumbnail = nullptr;
    tinyxml2::XMLElement* m_mapInfo = nullptr;
    tinyxml2::XMLElement* m_imgInfo = nullptr;
    QPoint m_pressPos;
    bool m_editable = false;
    CMapScene* m_curScene = nullptr;
    QPoint m_center;
    int m_wndIndex = -1;
    qint64 m_openKey = -1;
    int m_openMapId = -1; // the map of the open camera's hot spot
    CViewDialog* m_popup = nullptr;
    QTimer m_reconnectTimer;
    bool m_reopenPosted = false; // the open of the device's return is under way
};
