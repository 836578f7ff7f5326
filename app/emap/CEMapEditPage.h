#pragma once
// The main window's e-map page (tab type 8), where the operator builds the maps: a catalogue of map
// pictures (added with CEditMapSources, removed from a list entry's menu), a picture opened as a map
// (double click or Enter on its entry), camera and alarm-input channels dragged from the device tree
// and pictures dragged from the list onto the map as hot spots, hot spots moved and removed, and Save,
// Clear and Restore. It alone writes maps/map.info; after each successful save it emits
// sig_updateMap, on which the viewer dialog reads the file again.
//
// Edits not yet saved are asked about (Save or drop them) when the page is left: hidden by a switch to
// another tab or by its tab's closing, unless it is shown again at once (moved to another window); and
// when the main window asks its pages before the program ends or the user is switched (UnsavedPage).
//
// Made once by the page registry without parent; owns its document and view. GUI thread only.
#include <QListWidget>
#include <QListWidgetItem>
#include <QWidget>
#include <memory>

#include "EmapFile.h"
#include "UnsavedPage.h"

class CLoginDeviceTree;
class CMapLabelItem;
class CMapView;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// An entry of the picture list: a picture of the catalogue, by its "IMG" element (the document's).
class CMyListWidgetItem : public QListWidgetItem {
public:
    CMyListWidgetItem(const QIcon& icon, const QString& text, tinyxml2::XMLElement* element)
        : QListWidgetItem(icon, text), m_element(element)
    {
    }
    tinyxml2::XMLElement* element() const { return m_element; }

private:
    tinyxml2::XMLElement* m_element;
};

// The picture list: starts its own drags (a picture id, CMapPictureDrag) and reports right presses.
class CListWidgetWithDrag : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

signals:
    void itemRclicked(CMyListWidgetItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint m_pressPos;
};

class CEMapEditPage : public QWidget, public UnsavedPage {
    Q_OBJECT
public:
    explicit CEMapEditPage(QWidget* parent = nullptr);
    ~CEMapEditPage() override;

    CMapView* view() const { return m_view; }
    EmapDocument* document() const { return m_document.get(); }
    CListWidgetWithDrag* pictureList() const { return mapSourceList; }
    CLoginDeviceTree* deviceTree() const { return m_deviceTree; }
    bool isChanged() const { return m_changed; }
    // The unsaved-change question (onShowWaringMesaage).
    void AskToSaveChanges() override { onShowWaringMesaage(); }

    QLineEdit* m_leMapName = nullptr;
    QToolButton* newMapSource = nullptr;
    QToolButton* saveBtn = nullptr;
    QToolButton* clearBtn = nullptr;
    QToolButton* backBtn = nullptr;

signals:
    void sig_updateMap();

public slots:
    void on_newMapSource_clicked();
    // Writes the map file; true when it was written (a failure is said in a message box).
    bool on_saveBtn_clicked();
    void on_clearBtn_clicked();
    void on_backBtn_clicked();
    void on_mapSourceList_itemActivated(QListWidgetItem* item);
    void mapItemClicked(CMapLabelItem* item);
    // Opens the map of a picture element; false when its map cannot be shown.
    bool switchMapScene(tinyxml2::XMLElement* pMapSource);
    void listItemRclicked(CMyListWidgetItem* item);
    void removeMapSource();
    void onMapChanged();
    void slot_delDevice(long devId, long groupId);
    // Asks whether to save unsaved changes: OK saves (a failed save keeps the edits and the changed
    // flag), anything else reads the map file again, also when no map is shown.
    void onShowWaringMesaage();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // Reads the map file again and shows the map that was shown; the changed flag is cleared.
    void restore();
    void buildForm();
    void load();
    void addListEntry(tinyxml2::XMLElement* img);
    void showMapName(const tinyxml2::XMLElement* img, const char* missingKey);

    CLoginDeviceTree* m_deviceTree = nullptr;
    QVBoxLayout* mapviewLayout = nullptr;
    QWidget* title = nullptr;
    CListWidgetWithDrag* mapSourceList = nullptr;
    CMapView* m_view = nullptr;
    std::unique_ptr<EmapDocument> m_document;
    bool m_changed = false;
};
