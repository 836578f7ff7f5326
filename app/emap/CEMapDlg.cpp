/*
 * Builds the read-only e-map window: a fixed-width tree of maps and hot spots beside a map view,
 * both reading one EmapDocument loaded from disk. loadMaps fills the document, creates the view on
 * its first run and rebuilds the tree from the document's map elements. Clicks in the tree or on a
 * link spot switch the view's map. Alarms come in through emapAlarm, which only emits a signal,
 * and reach the view in onEmapAlarm. Device and group deletions prune the tree's device entries
 * and the view's device spots.
 */
#include "CEMapDlg.h"

#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>
#include <tinyxml2.h>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "CMapLabelItem.h"
#include "CMapView.h"
#include "DeviceRecords.h"
#include "EmapFile.h"
#include "PlayWndDeviceName.h"
#include "SkinStyleSheet.h"
#include "TextKey.h"
#include "UserRights.h"

using tinyxml2::XMLElement;

namespace {
constexpr int kEmapWindow = 1; // the viewer's e-map window record
} // namespace

CEMapDlg::CEMapDlg(QWidget* parent, bool registerPorts) : CTitleDialog(parent, true)
{
    QWidget* central = addInnerForm(QSize(830, 516));
    if (QWidget* form = central->parentWidget(); form && form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("CEMapDlg"));
    central->setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/e-mapsheet.qss")) +
                           QStringLiteral("\nQToolButton{background:rgba(255, 255, 255, 0);}"));
    auto* row = new QHBoxLayout(central);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_structureTree = new QTreeWidget(central);
    m_structureTree->setObjectName(QStringLiteral("m_structureTree"));
    m_structureTree->setColumnCount(1);
    m_structureTree->setHeaderHidden(true);
    m_structureTree->setMinimumSize(210, 0);
    m_structureTree->setMaximumSize(210, QWIDGETSIZE_MAX);
    row->addWidget(m_structureTree);
    auto* mapWidget = new QWidget(central);
    mapWidget->setObjectName(QStringLiteral("m_mapWidget"));
    mapWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_mapLayout = new QHBoxLayout(mapWidget);
    m_mapLayout->setObjectName(QStringLiteral("m_mapLayout"));
    m_mapLayout->setSpacing(0);
    m_mapLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(mapWidget);
    setTitle(Translate(TEXT_KEY("Emap.Emap")));
    resize(1024, 768);

    CAppContext* ctx = CAppContext::GetInstance();
    m_mapIcon = QIcon(ctx->GetTreeIconPath(QStringLiteral("Emap")));
    m_cameraIcon = QIcon(ctx->GetTreeIconPath(QStringLiteral("CameraOnline")));
    loadMaps();
    m_structureTree->show();
    // The connection is automatic: an emit from the message-pump thread is queued to the GUI
    // thread, and an emit on the GUI thread runs at once.
    connect(this, &CEMapDlg::sig_emapAlarm, this, &CEMapDlg::onEmapAlarm);
    // The ports are registered last, after loadMaps has created the view that the alarms reach.
    if (registerPorts) {
        m_alarmPort.emplace(static_cast<IEmapAlarmView*>(this));
        m_openerPort.emplace(static_cast<IEmapOpener*>(this));
    }
}

CEMapDlg::~CEMapDlg()
{
    // Nobody below reaches the dialog once its end has begun.
    m_alarmPort.reset();
    m_openerPort.reset();
    // The view's hot spots point into the document: the view goes first.
    delete m_view;
    m_view = nullptr;
}

void CEMapDlg::emapAlarm(int devId, int channel, int kindFlag, int state)
{
    emit sig_emapAlarm(devId, channel, kindFlag, state);
}

void CEMapDlg::ClearDeviceAlarm(int devId, int)
{
    // A device's clear travels the same path as an alarm, as channel 0, kind -1 and state 0; the
    // alarm-input count is not used.
    emit sig_emapAlarm(devId, 0, -1, 0);
}

void CEMapDlg::ShowEmap()
{
    // The maps name devices and alarm inputs of the whole fleet: they show only to a user with the
    // E-Map page's right, whichever road asks (the live page's button, an alarm's pop-up).
    if (!UserRights::MayOpenPage(kTabEmap))
        return;
    show();
    raise();
    activateWindow();
}

void CEMapDlg::onEmapAlarm(int devId, int channel, int channelType, int status)
{
    if (m_view)
        m_view->on_emapAlarm(devId, channel, channelType, status);
}

void CEMapDlg::onUpdateMap()
{
    loadMaps();
}

void CEMapDlg::loadMaps()
{
    // The document is created once and reused by every reload.
    if (!m_document)
        m_document = std::make_unique<EmapDocument>();
    // The view's hot spots point into the document that is about to be emptied: remember what it
    // shows and drop its maps first.
    const int shownId = m_view ? m_view->currentMapId() : 0;
    const QPoint shownCentre = m_view ? m_view->center() : QPoint();
    if (m_view)
        m_view->clearScenes(false);
    m_document->Load();
    m_mapIds.clear();
    // First run, from the constructor: the view is created and the tree's click is connected only
    // here, so a reload does not connect either signal twice.
    if (!m_view) {
        m_view = new CMapView(false, this);
        m_mapLayout->addWidget(m_view);
        m_view->setMapInfo(m_document->MapInfo(), m_document->ImgInfo());
        m_view->setEmapWndIndex(kEmapWindow);
        connect(m_view, &CMapView::itemClickedItem, this, &CEMapDlg::mapItemClicked);
        connect(m_structureTree, &QTreeWidget::itemClicked, this, &CEMapDlg::onTreeItemClicked);
    } else {
        m_view->setMapInfo(m_document->MapInfo(), m_document->ImgInfo());
        m_structureTree->clear();
        // shownId 0 means no map was shown, so nothing is switched back; the tree needs clearing
        // only on a reload, since on the first run it is still empty.
        if (shownId > 0)
            m_view->switchMapScene(shownId, shownCentre);
    }
    // Only the first child is looked up by name; after it the loop takes every following sibling
    // element whatever its name, and addMapEntry skips any without an id.
    for (XMLElement* scene = m_document->MapInfo()->FirstChildElement("SCENE"); scene;
         scene = scene->NextSiblingElement())
        addMapEntry(scene);
}

void CEMapDlg::addMapEntry(XMLElement* scene)
{
    if (!EmapHas(scene, "id"))
        return;
    const int id = EmapInt(scene, "id");
    // A map id seen before is skipped, so a duplicated map element lists the map once, with the
    // hot spots of its first element.
    if (m_mapIds.contains(id))
        return;
    m_mapIds.append(id);
    auto* entry = new QTreeWidgetItem(m_structureTree);
    // The map's name is the name of the picture with the same id, looked up through the view.
    const XMLElement* img = m_view->findImage(id);
    if (!img)
        return;
    entry->setText(0, EmapText(img, "name"));
    entry->setData(0, kRoleId, id);
    entry->setData(0, kRoleElement, QStringLiteral("SCENE"));
    entry->setIcon(0, m_mapIcon);
    for (XMLElement* spot = scene->FirstChildElement(); spot; spot = spot->NextSiblingElement()) {
        if (!EmapHas(spot, "id"))
            continue;
        QTreeWidgetItem* child = nullptr;
        const int spotId = EmapInt(spot, "id");
        if (std::strcmp(spot->Name(), "IDEV") == 0) {
            // A device hot spot for which GetDeviceDisplayName fails gets no tree entry.
            if (!GetDeviceDisplayName(spotId, nullptr))
                continue;
            // The tree takes a missing channel type for a camera.
            const bool camera = !EmapHas(spot, "channelType") || EmapInt(spot, "channelType") == 1;
            child = new QTreeWidgetItem(entry);
            child->setText(0, SpotLabelText(spot, camera ? SpotKind::Camera : SpotKind::AlarmInput));
            child->setData(0, kRoleId, spotId);
            child->setIcon(0, m_cameraIcon);
            child->setData(0, kRoleElement, QStringLiteral("IDEV"));
        } else if (std::strcmp(spot->Name(), "IIMG") == 0) {
            child = new QTreeWidgetItem(entry);
            if (const XMLElement* linked = m_view->findImage(spotId)) {
                child->setText(0, EmapText(linked, "name"));
                child->setData(0, kRoleId, spotId);
                child->setIcon(0, m_mapIcon);
            } else {
                // The linked picture was removed: the link still shows what it was called.
                child->setText(0, EmapText(spot, "name"));
            }
            child->setData(0, kRoleElement, QStringLiteral("IIMG"));
        } else {
            continue;
        }
        // The position is stored as text; onTreeItemClicked reads it back with toInt, so a value
        // that is not a number centres on 0.
        child->setData(0, kRolePosX, EmapText(spot, "posx"));
        child->setData(0, kRolePosY, EmapText(spot, "posy"));
    }
}

void CEMapDlg::onTreeItemClicked(QTreeWidgetItem* item)
{
    if (!item || !m_view)
        return;
    // A map entry shows its map; a child shows its parent's map and centres on the spot's
    // position, so a link child does not follow the link from the tree.
    if (item->data(0, kRoleElement).toString() == QLatin1String("SCENE")) {
        m_view->showMap(item->data(0, kRoleId).toInt());
        return;
    }
    QTreeWidgetItem* parent = item->parent();
    if (!parent)
        return;
    m_view->showMap(parent->data(0, kRoleId).toInt());
    m_view->moveCenterTo(qreal(item->data(0, kRolePosX).toInt()), qreal(item->data(0, kRolePosY).toInt()));
}

void CEMapDlg::mapItemClicked(CMapLabelItem* item)
{
    // Only link hot spots react to a click: the view switches to the id that SpotId takes from the
    // item's key.
    if (item && m_view && item->kind() == SpotKind::MapLink)
        m_view->showMap(int(SpotId(item->key())));
}

// Walks one tree entry. A map entry recurses over its children from the last one, so a deletion
// does not shift the children still to visit. A device entry is deleted when devId matches it or,
// with devId 0, when the data manager no longer finds its device. Returns whether anything was
// deleted.
bool CEMapDlg::deleteDeviceEntries(QTreeWidgetItem* entry, long devId)
{
    const QString element = entry->data(0, kRoleElement).toString();
    if (element == QLatin1String("SCENE")) {
        bool removed = false;
        for (int i = entry->childCount() - 1; i >= 0; --i)
            removed |= deleteDeviceEntries(entry->child(i), devId);
        return removed;
    }
    if (element != QLatin1String("IDEV"))
        return false;
    const int id = entry->data(0, kRoleId).toInt();
    // devId 0 gives no single id, so every device entry is checked against the data manager
    // instead.
    const bool gone = devId == 0 ? !DeviceRef(CDataManager::GetInstance()->GetDevice(id)) : id == devId;
    if (gone)
        delete entry;
    return gone;
}

void CEMapDlg::slot_DelDevice(long devId, long)
{
    bool removed = false;
    // Top-level entries are maps and are never deleted themselves, so this forward loop over them
    // stays valid.
    for (int i = 0; i < m_structureTree->topLevelItemCount(); ++i)
        removed |= deleteDeviceEntries(m_structureTree->topLevelItem(i), devId);
    if (!m_view)
        return;
    // The device is still known while its deletion is announced: its hot spots go by its id.
    if (devId != 0)
        m_view->removeDeviceSpots(int(devId));
    else if (removed)
        m_view->removeDeletedDevices();
}

void CEMapDlg::slot_DelGroupOrg(long)
{
    // A group's deletion can take any number of devices with it, so devId 0 checks every device
    // entry.
    slot_DelDevice(0, 0);
}
