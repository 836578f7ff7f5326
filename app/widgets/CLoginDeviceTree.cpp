/*
 * Shows devices under their groups in a searchable tree for the login view. The constructor builds
 * the form, fills it from CDataManager through m_builder, and then follows login, logout and tree
 * changes from DataNotifier. Each slot looks the record up again and hands the item work to
 * DeviceTreeBuilder. Selecting or double-clicking an item turns its item data into
 * sig_currentCHNNL, sig_ChannelDouble or sig_disable.
 */
#include "CLoginDeviceTree.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CSearchEdit.h"
#include "DataNotifier.h"

// m_builder starts without a tree because treeWidget exists only after BuildForm; it is replaced
// once the form is built.
CLoginDeviceTree::CLoginDeviceTree(QWidget* parent, bool withAlarmChannels)
    : QWidget(parent), m_builder(nullptr, withAlarmChannels), m_withAlarmChannels(withAlarmChannels)
{
    BuildForm();
    m_builder = DeviceTreeBuilder(treeWidget, withAlarmChannels);
    lineSearch->setTreeWidget(treeWidget);
    treeWidget->header()->hide();
    treeWidget->setLoginMode();
    treeWidget->dragTag = QStringLiteral("2");
    treeWidget->setNodeReader(&DeviceTreeBuilder::NodeOf);
    // Groups are loaded before the devices, but slot_AddDevice still adds a group item for its
    // device itself.
    m_builder.LoadGroups();
    LoadDevices();
    connect(treeWidget, &QTreeWidget::currentItemChanged, this, &CLoginDeviceTree::slot_currentItemChanged);
    connect(treeWidget, &QTreeWidget::itemDoubleClicked, this, &CLoginDeviceTree::slot_itemDoubleClicked);
    // Connected after the initial load, so the slots see only the changes made from here on.
    ConnectDataChanges();
}

void CLoginDeviceTree::BuildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CLoginDeviceTree"));
    resize(212, 386);
    setWindowTitle(QStringLiteral("CLoginDeviceTree"));
    verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    TreeWnd = new QWidget(this);
    TreeWnd->setObjectName(QStringLiteral("TreeWnd"));
    verticalLayout = new QVBoxLayout(TreeWnd);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(1, 9, 1, 1);
    lineSearch = new CSearchEdit(TreeWnd);
    lineSearch->setObjectName(QStringLiteral("lineSearch"));
    lineSearch->setMinimumHeight(23);
    verticalLayout->addWidget(lineSearch);
    treeWidget = new CDeviceTreeWidget(TreeWnd);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setColumnCount(1);
    treeWidget->headerItem()->setText(0, QStringLiteral("1"));
    verticalLayout->addWidget(treeWidget);
    verticalLayout_2->addWidget(TreeWnd);
}

void CLoginDeviceTree::ConnectDataChanges()
{
    DataNotifier* data = DataNotifier::Instance();
    connect(data, &DataNotifier::sig_DeviceLoggedIn, this, &CLoginDeviceTree::slot_LoginDevice);
    connect(data, &DataNotifier::sig_DeviceLoggedOut, this, &CLoginDeviceTree::slot_LogoutDevice);
    ConnectTreeChanges(this);
}

void CLoginDeviceTree::setTreeDragEnabled(bool enabled)
{
    treeWidget->setCanDrag(enabled);
}

void CLoginDeviceTree::LoadDevices()
{
    CDataManager* manager = CDataManager::GetInstance();
    // Walks by id: the next record is fetched with the id saved before Release, and d is not
    // touched after it is released.
    for (DEVICE_INFO* d = manager->GetFirstDevice(); d;) {
        const int id = d->nDevID;
        // Only a device with a nonzero login handle is added at load.
        const bool loggedIn = d->lLoginHandle != 0;
        d->Release();
        if (loggedIn)
            slot_AddDevice(id);
        d = manager->GetNextDevice(id);
    }
}

void CLoginDeviceTree::slot_AddDevice(long devId)
{
    CDataManager* manager = CDataManager::GetInstance();
    DeviceRef device{manager->GetDevice(int(devId))};
    // Stops when the record is gone, or when HasDeviceItem answers 0 for its id and group.
    if (!device || m_builder.HasDeviceItem(device->nDevID, device->nOrgID) == 0)
        return;
    ORG_INFO org;
    // GetOrg answers 0 when the group is found; any other value leaves the device out.
    if (manager->GetOrg(device->nOrgID, &org) != 0)
        return;
    // The device is added only when AddGroupItem answers 0 and the group record then holds a tree
    // item.
    if (m_builder.AddGroupItem(org) == 0 && org.pTreeItem)
        m_builder.AddDeviceItem(org.pTreeItem, device.get());
}

void CLoginDeviceTree::slot_DelDevice(long devId, long groupId)
{
    // Forgets any parked state first, so a later login of the same id has nothing to restore.
    m_builder.ForgetParked(int(devId));
    if (QTreeWidgetItem* item = m_builder.FindDeviceItem(int(devId), int(groupId)))
        m_builder.DeleteItem(item, true);
}

void CLoginDeviceTree::slot_LoginDevice(long devId)
{
    slot_AddDevice(devId);
    // Order matters: the device is re-added first, then the builder restores what ParkDevice kept
    // at logout.
    m_builder.RestoreParked(int(devId));
}

void CLoginDeviceTree::slot_LogoutDevice(long devId, long groupId)
{
    // A logout parks the device's item through the builder instead of deleting it.
    m_builder.ParkDevice(m_builder.FindDeviceItem(int(devId), int(groupId)));
}

void CLoginDeviceTree::slot_UpDateDevice(long devId)
{
    DeviceRef device{CDataManager::GetInstance()->GetDevice(int(devId))};
    if (!device)
        return;
    // Looked up under the device's current group from the record.
    QTreeWidgetItem* item = m_builder.FindDeviceItem(device->nDevID, device->nOrgID);
    if (!item)
        return;
    DeviceTreeBuilder::UpdateDeviceText(item, device.get());
    // Both the device's text and its channel children are refreshed.
    m_builder.RefreshChannels(item);
}

void CLoginDeviceTree::slot_DropDevice(long devId, long newGroupId)
{
    m_builder.MoveDeviceItem(int(devId), newGroupId);
}

void CLoginDeviceTree::slot_DelGroup(long groupId)
{
    m_builder.RemoveGroupItem(groupId);
}

void CLoginDeviceTree::slot_UpDateGroup(long groupId)
{
    m_builder.RenameGroupItem(groupId);
}

void CLoginDeviceTree::slot_AddGroupOrg(long groupId)
{
    ORG_INFO org;
    // The group item is added only when the record is found (GetOrg answers 0).
    if (CDataManager::GetInstance()->GetOrg(int(groupId), &org) == 0)
        m_builder.AddGroupItem(org);
}

void CLoginDeviceTree::slot_DropGroup(long nchildID, long nfatherID)
{
    m_builder.MoveGroupItem(nchildID, nfatherID);
}

void CLoginDeviceTree::slot_currentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)
{
    const QTreeWidgetItem* item = treeWidget->currentItem();
    if (!item) {
        emit sig_disable(); // nothing selected any more (the last item was removed)
        return;
    }
    // The third value of sig_currentCHNNL gives the kind: 0 for a channel, 1 for an alarm input, 2
    // for a device. For a device the first value is the item's own id and the second is 0.
    switch (item->data(0, ItemRoleKind).toInt()) {
    case NodeChannel:
        emit sig_currentCHNNL(item->data(0, ItemRoleDevice).toInt(), item->data(0, ItemRoleId).toInt(), 0);
        break;
    case NodeAlarmIn:
        emit sig_currentCHNNL(item->data(0, ItemRoleDevice).toInt(), item->data(0, ItemRoleId).toInt(), 1);
        break;
    case NodeDevice:
        emit sig_currentCHNNL(item->data(0, ItemRoleId).toInt(), 0, 2);
        break;
    default:
        // Any other kind, such as a group, disables.
        emit sig_disable();
        break;
    }
}

void CLoginDeviceTree::slot_itemDoubleClicked(QTreeWidgetItem* item, int column)
{
    // Only channel items answer a double-click; the kind is read from the clicked column, but the
    // ids from column 0.
    if (item && item->data(column, ItemRoleKind).toInt() == NodeChannel)
        emit sig_ChannelDouble(item->data(0, ItemRoleDevice).toInt(), item->data(0, ItemRoleId).toInt());
}

void CLoginDeviceTree::slot_refreshChannel(QTreeWidgetItem* item)
{
    // Rebuilds the channel children of the given item.
    m_builder.RefreshChannels(item);
}
