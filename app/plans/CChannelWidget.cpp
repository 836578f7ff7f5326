/*
 * Keeps the record plan's channel list in two matching collections: tiles in a FlowLayout, and
 * RecordChannelEntry values in list order. A third collection holds the entries as last read or
 * saved, for change detection. Loading, AddChannel and drops from the login tree all go through
 * AddTile, which skips unknown devices. SaveChannels checks the user's right and writes to the
 * backup store; only a successful save updates the saved copy and emits sig_save.
 */
#include "CChannelWidget.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QTreeWidgetItem>
#include <algorithm>

#include "CChannelItem.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "FieldText.h"
#include "FlowLayout.h"
#include "MyMimeData.h"
#include "StoreErrors.h"
#include "UnwrittenFiles.h"
#include "UserRights.h"

using namespace RecordPlan;

namespace {

// The tag the login device tree gives its drags.
const QString kLoginTreeTag = QStringLiteral("2");

// The stored name of a known device; false for an unknown id.
bool DeviceName(int devId, QString* name)
{
    DEVICE_INFO* device = CDataManager::GetInstance()->GetDevice(devId);
    if (!device)
        return false;
    *name = QString::fromStdString(FieldString(device->szDevName));
    device->Release();
    return true;
}

} // namespace

CChannelWidget::CChannelWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChannelWidget"));
    setAcceptDrops(true);
    m_layout = new FlowLayout(this, -1, -1, -1);
    m_layout->setContentsMargins(50, 30, 50, 30);
    m_layout->setItemSize(QSize(150, 122));
    // Filling from the store in the constructor means a new widget already shows the stored
    // channels and reports no unsaved change.
    LoadChannels();
}

bool CChannelWidget::AddTile(int devId, int channelNo)
{
    QString name;
    if (!DeviceName(devId, &name))
        return false;
    auto* tile = new CChannelItem(this);
    tile->nDevId = devId;
    tile->nChannelNo = channelNo;
    tile->setText(TileLabel(name, channelNo));
    m_tiles.append(tile);
    m_layout->addItemWidget(tile);
    connect(tile, &CChannelItem::sig_delete, this, &CChannelWidget::slot_Delete);
    return true;
}

void CChannelWidget::LoadChannels()
{
    // Old tiles leave the layout before they are deleted, so the layout keeps no pointer to a
    // freed widget.
    for (CChannelItem* tile : std::as_const(m_tiles)) {
        m_layout->removeWidget(tile);
        delete tile;
    }
    m_tiles.clear();
    m_entries.clear();
    CXmlBackUpManager& store = CDataManager::GetInstance()->GetBackupStore();
    for (CXmlBackupChannel* c = store.GetFirstChannel(); c; c = store.GetNextChannel())
        if (AddTile(c->nDevID, c->nChannelNo))
            m_entries.push_back({c->nDevID, c->nChannelNo, c->nChannelType});
    // The saved copy matches what was loaded, so a list that silently lost unknown-device channels
    // still reports no unsaved change.
    m_savedEntries = m_entries;
}

bool CChannelWidget::bExitChannel(int ndevid, int nchannelno)
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const RecordChannelEntry& e) {
        return e.devId == ndevid && e.channelNo == nchannelno;
    });
}

void CChannelWidget::AddChannel(int devId, int channelNo)
{
    // Duplicates are matched on device id and channel number only, so a channel already listed is
    // refused whatever its type.
    if (bExitChannel(devId, channelNo)) {
        CInformation box;
        box.setText(Translate("RecordPlan.This Channel has added!"));
        box.exec();
        return;
    }
    if (AddTile(devId, channelNo)) {
        m_entries.push_back({devId, channelNo, kVideoChannel});
    }
}

void CChannelWidget::slot_Delete()
{
    auto* tile = qobject_cast<CChannelItem*>(sender());
    if (!tile || !m_tiles.contains(tile))
        return;
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](const RecordChannelEntry& e) {
        return e.devId == tile->nDevId && e.channelNo == tile->nChannelNo;
    });
    // Only the first entry with the tile's device and channel is erased.
    if (entry != m_entries.end())
        m_entries.erase(entry);
    m_tiles.removeOne(tile);
    m_layout->removeWidget(tile);
    tile->hide();
    // The tile is inside its own button's click: it goes once that event is over.
    tile->deleteLater();
}

void CChannelWidget::SaveChannels()
{
    // The store's save refuses too; asked first, a refusal leaves the plan in memory as it was.
    if (!UserRights::MayChange(MenuRights::kRecordPlan, "save the record plan's channels")) {
        CInformation box;
        box.setText(Translate(UserRights::NoChangeRightKey()));
        box.exec();
        return;
    }
    CXmlBackUpManager& store = CDataManager::GetInstance()->GetBackupStore();
    // When the save fails, the saved copy is not updated, so HasUnsavedChanges stays true.
    WriteChannels(m_entries, store);
    if (store.Save() != 0) {
        qWarning("record plan: backup.xml could not be written; the change is kept for a later write");
        CInformation box;
        // A write that failed is kept and written later; a damaged file is kept as it is.
        box.setText(UnwrittenFiles::Instance()->IsUnwritten(store.GetPath())
                        ? Translate(kChannelsNotSavedKey).arg(LastStoreError())
                        : Translate(kChannelsFileKeptKey));
        box.exec();
        return;
    }
    m_savedEntries = m_entries;
    emit sig_save();
}

bool CChannelWidget::IsChannelDrag(const QDropEvent* event)
{
    const MyMimeData* data = DragDataOf(event);
    // A drag counts only when it has the login tree's tag, a known source and an item that is a
    // channel; the three drag handlers ignore anything else.
    if (!data || data->text() != kLoginTreeTag || !DragSourceOf(event))
        return false;
    return data->GetItem() && data->GetNode().IsChannel();
}

void CChannelWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!IsChannelDrag(event))
        return;
    // If the enter event is not accepted, Qt sends this widget no further move or drop events for
    // the drag.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CChannelWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!IsChannelDrag(event))
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CChannelWidget::dropEvent(QDropEvent* event)
{
    if (!IsChannelDrag(event))
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    const DraggedNode& node = DragDataOf(event)->GetNode();
    // A dropped channel goes through AddChannel, so it gets the same duplicate message and
    // unknown-device skip as a double click.
    AddChannel(node.devId, node.channel);
}
