/*
 * Shows the devices, groups and channels for one right kind, with check boxes when editable, so a
 * user's channel rights can be seen and set. FillRights stores the available and checked rights,
 * rebuilds the tree through DeviceTreeBuilder, groups first and then every device through
 * slot_AddDevice, and CollectRights reads the checked channels back. The builder's channel filter
 * keeps only channels in the available rights; DressChannels drops devices left without channels
 * and sets each new channel's box from the checked rights. The other slots keep the tree in step
 * with device and group changes, and a click spreads its state down to children and up to
 * ancestors.
 */
#include "CUserDeviceTree.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <cstring>

#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CInitLanguage.h"
#include "CSearchEdit.h"
#include "DataNotifier.h"

// The builder made here has no tree; ResetBuilder replaces it once treeWidget exists.
CUserDeviceTree::CUserDeviceTree(QWidget* parent) : QWidget(parent), m_builder(nullptr, false)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CUserDeviceTree"));
    resize(216, 401);
    setWindowTitle(QStringLiteral("CUserDeviceTree"));
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    lineSearch = new CSearchEdit(this);
    lineSearch->setObjectName(QStringLiteral("lineSearch"));
    lineSearch->setMinimumHeight(23);
    verticalLayout->addWidget(lineSearch);
    labUnreadable = new QLabel(
        Translate(TEXT_KEY("User.The device list (data.xml) cannot be read: the stored rights of channels "
                           "not shown here are kept.")),
        this);
    labUnreadable->setObjectName(QStringLiteral("labUnreadable"));
    labUnreadable->setWordWrap(true);
    labUnreadable->hide();
    verticalLayout->addWidget(labUnreadable);
    treeWidget = new QTreeWidget(this);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setColumnCount(1);
    treeWidget->headerItem()->setText(0, QStringLiteral("1"));
    verticalLayout->addWidget(treeWidget);

    // Must follow the tree's creation, since the new builder is given treeWidget.
    ResetBuilder();
    lineSearch->setTreeWidget(treeWidget);
    treeWidget->header()->hide();
    // itemClicked comes only from the user, so the setCheckState calls made while spreading a
    // state do not call this slot again.
    connect(treeWidget, &QTreeWidget::itemClicked, this, &CUserDeviceTree::onTreeItemCheckChange);

    connect(DataNotifier::Instance(), &DataNotifier::sig_DeviceAdded, this, &CUserDeviceTree::slot_AddDevice);
    ConnectTreeChanges(this);
}

void CUserDeviceTree::ResetBuilder()
{
    // A fresh builder forgets the root group's item of the cleared tree.
    m_builder = DeviceTreeBuilder(treeWidget, false);
    // Which 1 asks the available rights, so only channels the user may be given at all appear.
    m_builder.SetChannelFilter(
        [this](int devId, int channel) { return HasRight(ChannelRights::Key(devId, channel), 1); });
}

bool CUserDeviceTree::HasRight(const QString& key, int which) const
{
    // Which 1 reads the available rights, any other value the checked rights, e.g. DressChannels
    // passes 2.
    return ChannelRights::HasRight(which == 1 ? m_availableRights : m_checkedRights, key, m_rightKind);
}

void CUserDeviceTree::FillRights(int rightKind, int editable, ChannelRightsMap availableRights,
                                 ChannelRightsMap checkedRights)
{
    // Stored before the rebuild, since the filter and DressChannels read them while it runs.
    m_rightKind = rightKind;
    m_editable = editable;
    m_availableRights = std::move(availableRights);
    m_checkedRights = std::move(checkedRights);

    CDataManager* manager = CDataManager::GetInstance();
    // No device nor group is known then: the tree stays empty, and the line says what a save does.
    labUnreadable->setVisible(manager->IsDeviceFileDamaged());
    // Cleared before the builder is reset, so neither keeps items of the old tree.
    treeWidget->clear();
    ResetBuilder();
    m_builder.LoadGroups();
    // Items without a check state show no box, so in editable mode every loaded group gets one,
    // unchecked until its channels set it.
    if (m_editable == 1)
        for (QTreeWidgetItemIterator it(treeWidget); *it; ++it)
            (*it)->setCheckState(0, Qt::Unchecked);

    QList<int> ids;
    // The walk only gathers ids, releasing each device before the next lookup by id; the devices
    // are then added through slot_AddDevice, the same path a newly announced device takes.
    for (DEVICE_INFO* d = manager->GetFirstDevice(); d;) {
        const int id = d->nDevID;
        d->Release();
        ids << id;
        d = manager->GetNextDevice(id);
    }
    for (int id : ids)
        slot_AddDevice(id);
    treeWidget->expandAll();
}

QTreeWidgetItem* CUserDeviceTree::AddGroup(long groupId)
{
    ORG_INFO org;
    // A non-zero result means the group is unknown: no item.
    if (CDataManager::GetInstance()->GetOrg(int(groupId), &org) != 0)
        return nullptr;
    // Looked up before AddGroupItem, so only a group that call newly makes gets a box; an existing
    // group keeps its state.
    QTreeWidgetItem* known = m_builder.FindGroupItem(groupId);
    if (m_builder.AddGroupItem(org) != 0 || !org.pTreeItem)
        return nullptr;
    if (!known && m_editable == 1) {
        // The new group and any ancestors made with it get their boxes.
        for (QTreeWidgetItem* up = org.pTreeItem; up; up = up->parent())
            if (up->data(0, Qt::CheckStateRole).isNull())
                up->setCheckState(0, Qt::Unchecked);
    }
    return org.pTreeItem;
}

void CUserDeviceTree::AddDevice(QTreeWidgetItem* groupItem, int devId)
{
    DeviceRef device{CDataManager::GetInstance()->GetDevice(devId)};
    if (!device)
        return;
    m_builder.AddDeviceItem(groupItem, device.get()); // appended as the group's last child
    QTreeWidgetItem* item = groupItem->child(groupItem->childCount() - 1);
    if (m_editable == 1)
        item->setCheckState(0, Qt::Unchecked);
    // This may delete the device item again when none of its channels passes the filter.
    DressChannels(item);
}

void CUserDeviceTree::DressChannels(QTreeWidgetItem* deviceItem)
{
    if (deviceItem->childCount() == 0) {
        // None of its channels is shown here: the device is not either.
        m_builder.DeleteItem(deviceItem, true);
        return;
    }
    if (m_editable != 1)
        return;
    for (int i = 0; i < deviceItem->childCount(); ++i) {
        QTreeWidgetItem* channel = deviceItem->child(i);
        // A channel that already has a box keeps its state; only new channels are set from the
        // checked rights.
        if (!channel->data(0, Qt::CheckStateRole).isNull())
            continue;
        const QString key = ChannelRights::Key(channel->data(0, ItemRoleDevice).toInt(),
                                               channel->data(0, ItemRoleId).toInt());
        channel->setCheckState(0, HasRight(key, 2) ? Qt::Checked : Qt::Unchecked);
        // Spreads the channel's state up, so its device and group show checked, unchecked or
        // partly checked.
        onTreeItemCheckChange(channel, 0);
    }
}

void CUserDeviceTree::CollectRights(ChannelRightsMap& rights) const
{
    // Every checked channel is entered with the bit of the current right kind.
    const QString bit = QString::number(ChannelRights::KindBit(m_rightKind));
    for (QTreeWidgetItemIterator it(treeWidget); *it; ++it) {
        const QTreeWidgetItem* item = *it;
        // Only channel items count; a fully checked device or group adds nothing itself.
        if (item->data(0, ItemRoleKind).toInt() == NodeChannel && item->checkState(0) == Qt::Checked &&
            !item->data(0, Qt::CheckStateRole).isNull())
            rights.insert(
                ChannelRights::Key(item->data(0, ItemRoleDevice).toInt(), item->data(0, ItemRoleId).toInt()),
                bit);
    }
}

void CUserDeviceTree::onTreeItemCheckChange(QTreeWidgetItem* item, int column)
{
    // Does nothing unless the tree is editable (non-zero).
    if (m_editable == 0 || column != 0 || !item)
        return;
    CheckChildren(item);
    CheckParents(item);
}

void CUserDeviceTree::CheckChildren(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i) {
        // The whole subtree takes the item's state, depth first.
        item->child(i)->setCheckState(0, item->checkState(0));
        CheckChildren(item->child(i));
    }
}

void CUserDeviceTree::CheckParents(QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item->parent();
    if (!parent)
        return;
    const Qt::CheckState state = item->checkState(0);
    // The parent first takes this item's state and turns partly checked if any child differs: with
    // two channels, one checked and one not, the device becomes partly checked, and every ancestor
    // above it too.
    parent->setCheckState(0, state);
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->checkState(0) != state) {
            parent->setCheckState(0, Qt::PartiallyChecked);
            break;
        }
    }
    CheckParents(parent);
}

void CUserDeviceTree::slot_refreshChannel(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The builder rebuilds the channels first; DressChannels then boxes the new ones or removes
    // the device when none is left.
    m_builder.RefreshChannels(item);
    DressChannels(item);
}

void CUserDeviceTree::slot_AddDevice(long devId)
{
    DeviceRef device{CDataManager::GetInstance()->GetDevice(int(devId))};
    if (!device || m_builder.HasDeviceItem(device->nDevID, device->nOrgID) == 0)
        return;
    const int group = device->nOrgID;
    // Released before AddGroup and AddDevice, which fetch the device themselves.
    device.reset();
    if (QTreeWidgetItem* groupItem = AddGroup(group))
        AddDevice(groupItem, int(devId));
}

void CUserDeviceTree::slot_DelDevice(long devId, long groupId)
{
    if (QTreeWidgetItem* item = m_builder.FindDeviceItem(int(devId), int(groupId)))
        m_builder.DeleteItem(item, true);
}

void CUserDeviceTree::slot_UpDateDevice(long devId)
{
    DeviceRef device{CDataManager::GetInstance()->GetDevice(int(devId))};
    if (!device)
        return;
    QTreeWidgetItem* item = m_builder.FindDeviceItem(device->nDevID, device->nOrgID);
    if (!item) {
        // It may have gained a channel this tree shows.
        const int group = device->nOrgID;
        device.reset();
        if (QTreeWidgetItem* groupItem = AddGroup(group))
            AddDevice(groupItem, int(devId));
        return;
    }
    // If the device now shows no channel, slot_refreshChannel removes its item.
    DeviceTreeBuilder::UpdateDeviceText(item, device.get());
    device.reset();
    slot_refreshChannel(item);
}

void CUserDeviceTree::slot_DropDevice(long devId, long newGroupId)
{
    QTreeWidgetItem* oldGroup = nullptr;
    // The old group is found before the move, since afterwards the item hangs under the new one.
    if (QTreeWidgetItem* item = m_builder.FindDeviceItem(int(devId), -1))
        oldGroup = item->parent();
    QTreeWidgetItem* item = m_builder.MoveDeviceItem(int(devId), newGroupId);
    if (item && m_editable == 1 && item->childCount() > 0) {
        // Both groups show the state of what they now hold.
        if (oldGroup && oldGroup->childCount() > 0)
            CheckParents(oldGroup->child(0));
        CheckParents(item);
    }
}

void CUserDeviceTree::slot_DelGroup(long groupId)
{
    m_builder.RemoveGroupItem(groupId);
}

void CUserDeviceTree::slot_UpDateGroup(long groupId)
{
    m_builder.RenameGroupItem(groupId);
}

// Unlike a plain builder call, AddGroup gives a new group its box when the tree is editable.
void CUserDeviceTree::slot_AddGroupOrg(long groupId)
{
    AddGroup(groupId);
}

void CUserDeviceTree::slot_DropGroup(long nchildID, long nfatherID)
{
    m_builder.MoveGroupItem(nchildID, nfatherID);
}
