#pragma once
// The read-only e-map window: a tree of every map with its device and link hot spots on the left,
// the map view on the right. The main window makes one at its construction and keeps it; it shows
// when the live page's e-map button is pressed or an alarm linked to the e-map starts, and its close
// button only hides it. It follows maps/map.info each time the editor saves it (onUpdateMap).
//
// As the logic layer's IEmapAlarmView it is called on the main window's message-pump thread and only
// emits sig_emapAlarm there, which its own connection queues to the GUI thread (starts and ends keep
// their order); as IEmapOpener (the live page's e-map button) it is called on the GUI thread.
//
// Ownership: the main window owns the dialog; the dialog owns its document and view. GUI thread
// apart from the two port operations above.
#include <QIcon>
#include <QList>
#include <memory>
#include <optional>

#include "CTitleDialog.h"
#include "IEmapAlarmView.h"
#include "ITourExecutor.h"
#include "LogicPort.h"

namespace tinyxml2 {
class XMLElement;
}
class CMapLabelItem;
class CMapView;
class EmapDocument;
class QHBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;

class CEMapDlg : public CTitleDialog, public IEmapAlarmView, public IEmapOpener {
    Q_OBJECT
public:
    // The tree's data roles: the element name, the id (map, device or linked map), the position.
    static constexpr int kRoleElement = Qt::UserRole + 1;
    static constexpr int kRoleId = Qt::UserRole + 2;
    static constexpr int kRolePosX = Qt::UserRole + 3;
    static constexpr int kRolePosY = Qt::UserRole + 4;

    // registerPorts: the dialog becomes the program's IEmapAlarmView and IEmapOpener while it lives.
    explicit CEMapDlg(QWidget* parent, bool registerPorts = true);
    ~CEMapDlg() override;

    // IEmapAlarmView (message-pump thread): only emit sig_emapAlarm.
    void emapAlarm(int devId, int channel, int kindFlag, int state) override;
    void ClearDeviceAlarm(int devId, int alarmInputs) override;
    // IEmapOpener (GUI thread): shows the window, for a user with the E-Map page's right only.
    void ShowEmap() override;

    QTreeWidget* tree() const { return m_structureTree; }
    CMapView* view() const { return m_view; }

signals:
    void sig_emapAlarm(int devId, int channel, int channelType, int status);

public slots:
    void onTreeItemClicked(QTreeWidgetItem* item);
    void onEmapAlarm(int devId, int channel, int channelType, int status);
    // Reads maps/map.info again and rebuilds the tree and the maps; the map shown stays shown.
    void onUpdateMap();
    void mapItemClicked(CMapLabelItem* item);
    void slot_DelDevice(long devId, long groupId);
    void slot_DelGroupOrg(long groupId);

private:
    void loadMaps();
    void refreshMaps();
    void addMapEntry(tinyxml2::XMLElement* scene);
    bool deleteDeviceEntries(QTreeWidgetItem* entry, long devId);

    QTreeWidget* m_structureTree = nullptr;
    QHBoxLayout* m_mapLayout = nullptr;
    CMapView* m_view = nullptr;
    QList<int> m_mapIds;
    std::unique_ptr<EmapDocument> m_document;
    QIcon m_mapIcon;
    QIcon m_cameraIcon;
    std::optional<LogicPort<IEmapAlarmView>::Registration> m_alarmPort;
    std::optional<LogicPort<IEmapOpener>::Registration> m_openerPort;
};
