/*
 * Fills a QTreeWidget with organisation groups, their devices and each device's channel and
 * alarm-input items from CDataManager, and keeps it in step as groups and devices are added,
 * moved, renamed and removed. Every item stores its kind and id in data roles, and child items
 * their device id too; group and device items register in a shared index by id, which the lookups
 * use instead of walking the tree, and leave it when deleted. Changes that take items out go
 * through GiveWay or CurrentItemKeeper so the current item lands on something that stays. Parking
 * removes a device item but keeps its place, expansion and current child for RestoreParked.
 */
#include "DeviceTreeBuilder.h"

#include <QHash>
#include <QTreeWidget>
#include <cstring>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CInitLanguage.h"
#include "FieldText.h"

namespace {

constexpr int kNamedChannels = 32; // entries of VG_CHANNELNAME_CFG

// Takes the bytes as UTF-8 by their stored length.
QString FieldText(const std::string& text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

// When the app context has no icon for kind and state, the item is left as it is.
void SetIcon(QTreeWidgetItem* item, int kind, int state)
{
    if (const QIcon* icon = CAppContext::GetInstance()->GetTreeIcon(kind, state))
        item->setIcon(0, *icon);
}

// An item with no kind data gives 0.
int KindOf(const QTreeWidgetItem* item)
{
    return item->data(0, ItemRoleKind).toInt();
}

} // namespace

// The group and device items a builder made, by id.
struct DeviceTreeItemIndex {
    QHash<qlonglong, QTreeWidgetItem*> groups;
    QHash<int, QTreeWidgetItem*> devices;
};

namespace {

// A group or device item that leaves its builder's index when it is deleted. The items may outlive
// the builder (they belong to the tree): they hold the index weakly.
class IndexedItem : public QTreeWidgetItem {
public:
    // Registers at once; an item whose id is already indexed takes that entry over, as
    // QHash::insert replaces.
    IndexedItem(const std::shared_ptr<DeviceTreeItemIndex>& index, bool group, qlonglong id)
        : m_index(index), m_group(group), m_id(id)
    {
        if (group)
            index->groups.insert(id, this);
        else
            index->devices.insert(int(id), this);
    }
    // Removes the entry only when it still points at this item, so deleting an older item with the
    // same id keeps the newer one findable; once the builder and its index are gone, nothing
    // happens.
    ~IndexedItem() override
    {
        const std::shared_ptr<DeviceTreeItemIndex> index = m_index.lock();
        if (!index)
            return;
        if (m_group) {
            if (index->groups.value(m_id) == this)
                index->groups.remove(m_id);
        } else if (index->devices.value(int(m_id)) == this) {
            index->devices.remove(int(m_id));
        }
    }

private:
    std::weak_ptr<DeviceTreeItemIndex> m_index;
    bool m_group;
    qlonglong m_id;
};

} // namespace

DeviceTreeBuilder::DeviceTreeBuilder(QTreeWidget* tree, bool withAlarmChannels)
    : m_tree(tree), m_withAlarmChannels(withAlarmChannels), m_index(std::make_shared<DeviceTreeItemIndex>())
{
}

// The device's name, or its IP address when the name is empty.
QString DeviceTreeBuilder::DeviceText(const DEVICE_INFO* device)
{
    const QString name = FieldText(FieldString(device->szDevName));
    return name.isEmpty() ? FieldText(FieldString(device->szDevIP)) : name;
}

// The translated word followed directly by the 1-based number: j = 0 gives the translation of
// "Channel" then 1.
QString DeviceTreeBuilder::DefaultChannelText(int j)
{
    return QStringLiteral("%1%2").arg(Translate("Channel")).arg(j + 1);
}

QString DeviceTreeBuilder::AlarmInputText(int k)
{
    return QStringLiteral("%1%2").arg(Translate("Alarm Channel")).arg(k + 1);
}

// Reads the item's roles back into a DraggedNode: a group node gets no ids, and a null item or one
// of another kind gives a default node.
DraggedNode DeviceTreeBuilder::NodeOf(const QTreeWidgetItem* item)
{
    DraggedNode node;
    if (!item)
        return node;
    const int id = item->data(0, ItemRoleId).toInt();
    switch (item->data(0, ItemRoleKind).toInt()) {
    case NodeGroup:
        node.kind = DraggedNode::Group;
        break;
    case NodeDevice:
        node.kind = DraggedNode::Device;
        node.devId = id;
        break;
    case NodeChannel:
        node.kind = DraggedNode::Channel;
        node.devId = item->data(0, ItemRoleDevice).toInt();
        node.channel = id;
        break;
    case NodeAlarmIn:
        node.kind = DraggedNode::AlarmInput;
        node.devId = item->data(0, ItemRoleDevice).toInt();
        node.channel = id;
        break;
    default:
        break;
    }
    return node;
}

// Finds the device item as FindDeviceItem does, with fallback group 0, then its first child of the
// same kind and index; any other node kind gives null.
QTreeWidgetItem* DeviceTreeBuilder::FindNodeItem(const DraggedNode& node) const
{
    if (node.kind != DraggedNode::Device && node.kind != DraggedNode::Channel &&
        node.kind != DraggedNode::AlarmInput)
        return nullptr;
    QTreeWidgetItem* device = FindDeviceItem(node.devId, 0);
    if (!device || node.kind == DraggedNode::Device)
        return device;
    for (int i = 0; i < device->childCount(); ++i) {
        const DraggedNode child = NodeOf(device->child(i));
        if (child.kind == node.kind && child.channel == node.channel)
            return device->child(i);
    }
    return nullptr;
}

// Depth-first search from start that descends only through group items, so devices and channels
// are never visited; the first match is returned.
QTreeWidgetItem* DeviceTreeBuilder::FindGroupItem(QTreeWidgetItem* start, qlonglong groupId)
{
    if (!start || KindOf(start) != NodeGroup)
        return nullptr;
    if (start->data(0, ItemRoleId).toLongLong() == groupId)
        return start;
    for (int i = 0; i < start->childCount(); ++i)
        if (QTreeWidgetItem* hit = FindGroupItem(start->child(i), groupId))
            return hit;
    return nullptr;
}

QTreeWidgetItem* DeviceTreeBuilder::FindGroupItem(qlonglong groupId) const
{
    return m_index->groups.value(groupId, nullptr);
}

QTreeWidgetItem* DeviceTreeBuilder::DeviceItem(int devId) const
{
    return m_index->devices.value(devId, nullptr);
}

// 0 when the device item sits directly under that group item, -1 otherwise, including when either
// is not indexed.
int DeviceTreeBuilder::HasDeviceItem(int devId, int groupId) const
{
    const QTreeWidgetItem* group = FindGroupItem(groupId);
    const QTreeWidgetItem* item = DeviceItem(devId);
    return group && item && item->parent() == group ? 0 : -1;
}

// The group is the device's nOrgID when CDataManager knows the device, else fallbackGroupId; a
// device item under any other group is not returned.
QTreeWidgetItem* DeviceTreeBuilder::FindDeviceItem(int devId, int fallbackGroupId) const
{
    int groupId = fallbackGroupId;
    if (DeviceRef device{CDataManager::GetInstance()->GetDevice(devId)})
        groupId = device->nOrgID;
    QTreeWidgetItem* group = FindGroupItem(groupId);
    QTreeWidgetItem* item = DeviceItem(devId);
    return group && item && item->parent() == group ? item : nullptr;
}

QTreeWidgetItem* DeviceTreeBuilder::NewGroupItem(const ORG_INFO& org) const
{
    const QString name = FieldText(FieldString(org.szOrgName));
    auto* item = new IndexedItem(m_index, true, org.nOrgID);
    item->setText(0, name);
    item->setToolTip(0, name);
    item->setData(0, ItemRoleKind, int(NodeGroup));
    item->setData(0, ItemRoleId, qlonglong(org.nOrgID));
    SetIcon(item, 0, 0);
    return item;
}

int DeviceTreeBuilder::AddGroupItem(ORG_INFO& org)
{
    QSet<int> visiting;
    return AddGroupItem(org, visiting);
}

// Places a group under its parent's item, placing the parents first. A group whose parent id is
// its own id is a root: it goes top level and becomes m_rootGroupItem. E.g. group 5 with parent 3,
// whose parent is 3: 3 becomes the root and 5 its child. A chain 5 → 7 → 5 has visiting {5, 7}
// when 5 comes again and returns -1.
int DeviceTreeBuilder::AddGroupItem(ORG_INFO& org, QSet<int>& visiting)
{
    if (QTreeWidgetItem* found = FindGroupItem(org.nOrgID)) {
        org.pTreeItem = found;
        return 0;
    }
    if (org.nParentID == org.nOrgID) {
        QTreeWidgetItem* item = NewGroupItem(org);
        m_tree->addTopLevelItem(item);
        m_rootGroupItem = item;
        org.pTreeItem = item;
        return 0;
    }
    // A parent chain that comes back to a group already on it never reaches the root: not placed.
    if (visiting.contains(org.nOrgID))
        return -1;
    visiting.insert(org.nOrgID);
    // A local copy: its pTreeItem is set by the recursive call and read right after.
    ORG_INFO parent;
    if (CDataManager::GetInstance()->GetOrg(org.nParentID, &parent) != 0)
        return -1;
    if (AddGroupItem(parent, visiting) != 0 || !parent.pTreeItem)
        return -1;
    QTreeWidgetItem* item = NewGroupItem(org);
    parent.pTreeItem->addChild(item);
    org.pTreeItem = item;
    return 0;
}

// Walks the groups in CDataManager's order; one that cannot be placed is left out and the walk
// goes on. A group already placed as some child's parent is found in the index and only gets its
// pTreeItem.
void DeviceTreeBuilder::LoadGroups()
{
    CDataManager* manager = CDataManager::GetInstance();
    ORG_INFO org;
    for (int r = manager->GetFirstOrg(&org); r == 0; r = manager->GetNextOrg(org.nOrgID, &org))
        AddGroupItem(org);
}

// The id and kind are set before RefreshChannels, which reads the device id from the item; device
// types 2 and 3 take icon kind 3, all others kind 1.
void DeviceTreeBuilder::AddDeviceItem(QTreeWidgetItem* groupItem, const DEVICE_INFO* device)
{
    const QString text = DeviceText(device);
    auto* item = new IndexedItem(m_index, false, device->nDevID);
    item->setText(0, text);
    item->setToolTip(0, text);
    item->setData(0, ItemRoleId, device->nDevID);
    item->setData(0, ItemRoleKind, int(NodeDevice));
    groupItem->addChild(item);
    if (device->devcType == 2 || device->devcType == 3)
        SetIcon(item, 3, 0);
    else
        SetIcon(item, 1, 0);
    RefreshChannels(item);
}

QTreeWidgetItem* DeviceTreeBuilder::NewChannelItem(int devId, int j, const VG_CHANNELNAME_CFG* names) const
{
    // The stored block names the first 32 channels only; later channels, and channels stored without a
    // name, get the default text.
    QString text;
    if (names && j < kNamedChannels)
        text = FieldText(FieldString(names->entries[j].szName));
    if (text.isEmpty())
        text = m_defaultChannelText ? m_defaultChannelText(j) : DefaultChannelText(j);
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    if (m_checkableChannels) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    item->setData(0, ItemRoleId, j);
    item->setData(0, ItemRoleDevice, devId);
    item->setData(0, ItemRoleKind, int(NodeChannel));
    SetIcon(item, 2, 1);
    return item;
}

// The names are read once per call; when that fails every channel gets its default text. The
// filter, when set, skips the indexes it rejects.
void DeviceTreeBuilder::AddChannelItems(QTreeWidgetItem* deviceItem, int devId, int from, int videoCount)
{
    VG_CHANNELNAME_CFG names;
    const bool haveNames = CDataManager::GetInstance()->GetDeviceChannelNames(devId, &names) == 0;
    for (int j = from; j < videoCount; ++j) {
        if (m_channelFilter && !m_channelFilter(devId, j))
            continue;
        deviceItem->addChild(NewChannelItem(devId, j, haveNames ? &names : nullptr));
    }
}

void DeviceTreeBuilder::RefreshChannels(QTreeWidgetItem* deviceItem)
{
    if (!deviceItem)
        return;
    const int devId = deviceItem->data(0, ItemRoleId).toInt();
    DeviceRef device{CDataManager::GetInstance()->GetDevice(devId)};
    if (!device)
        return;
    const int videoCount = device->nTotalChannel;
    // With alarm channels the children are built once: the video channels first, then one item per
    // alarm input with icon kind 4.
    if (m_withAlarmChannels) {
        if (deviceItem->childCount() > 0)
            return; // built once, never rebuilt
        AddChannelItems(deviceItem, devId, 0, videoCount);
        for (int k = 0; k < device->nAlarmInChannel; ++k) {
            auto* item = new QTreeWidgetItem;
            item->setText(0, AlarmInputText(k));
            item->setData(0, ItemRoleId, k);
            item->setData(0, ItemRoleDevice, devId);
            item->setData(0, ItemRoleKind, int(NodeAlarmIn));
            SetIcon(item, 4, 0);
            deviceItem->addChild(item);
        }
        return;
    }
    // The channels are taken out and put back: the tree's current item comes back to its channel, or to
    // the device when its channel goes.
    CurrentItemKeeper keeper(deviceItem);
    if (m_channelFilter) {
        // Filtered: the items are not one per index, so they are kept and added by their index.
        QSet<int> present;
        const QList<QTreeWidgetItem*> kept = deviceItem->takeChildren();
        for (QTreeWidgetItem* child : kept) {
            const int index = child->data(0, ItemRoleId).toInt();
            // An item whose index is at or past the channel count, or repeats an index already
            // kept, is deleted after telling the keeper, so a current item inside it falls back to
            // the device.
            if (index < videoCount && !present.contains(index)) {
                present.insert(index);
                deviceItem->addChild(child);
            } else {
                keeper.Deleting(child);
                delete child;
            }
        }
        VG_CHANNELNAME_CFG names;
        const bool haveNames = CDataManager::GetInstance()->GetDeviceChannelNames(devId, &names) == 0;
        for (int j = 0; j < videoCount; ++j) {
            if (present.contains(j) || !m_channelFilter(devId, j))
                continue;
            int at = 0; // after the kept items of lower index, so the channels stay in index order
            while (at < deviceItem->childCount() && deviceItem->child(at)->data(0, ItemRoleId).toInt() < j)
                ++at;
            deviceItem->insertChild(at, NewChannelItem(devId, j, haveNames ? &names : nullptr));
        }
        return;
    }
    // Keep the first videoCount items (text and index unchanged), drop the rest, add what is missing.
    const QList<QTreeWidgetItem*> children = deviceItem->takeChildren();
    int i = 0;
    for (QTreeWidgetItem* child : children) {
        // Kept by position: e.g. 8 children and 4 channels keep the first 4, texts and index data
        // unchanged, and delete the other 4; 2 children and 4 channels keep both and add channels
        // 2 and 3 below.
        if (i < videoCount) {
            child->setData(0, ItemRoleDevice, devId);
            child->setData(0, ItemRoleKind, int(NodeChannel));
            deviceItem->addChild(child);
        } else {
            keeper.Deleting(child);
            delete child;
        }
        ++i;
    }
    AddChannelItems(deviceItem, devId, std::min(i, videoCount), videoCount);
}

// The root group item itself is never deleted, only emptied.
void DeviceTreeBuilder::DeleteItem(QTreeWidgetItem* item, bool deleteSelf)
{
    if (!item)
        return;
    GiveWay(item, deleteSelf && item != m_rootGroupItem);
    DeleteBranch(item, deleteSelf);
}

void DeviceTreeBuilder::GiveWay(QTreeWidgetItem* item, bool itemGoes)
{
    // The tree would make a neighbour (another device) its current item: the current item goes to the
    // nearest item that stays.
    QTreeWidget* view = item->treeWidget();
    QTreeWidgetItem* current = view ? view->currentItem() : nullptr;
    // Moves only when the current item is inside the branch: to the branch's parent when the
    // branch goes, else to the branch itself; NoUpdate leaves the selection alone.
    if (current && IsWithin(current, item) && (itemGoes || current != item))
        view->setCurrentItem(itemGoes ? item->parent() : item, 0, QItemSelectionModel::NoUpdate);
}

// Each delete takes the child out of its parent, so child(0) is the next one and the count is
// fixed before the loop; indexed items leave the index as they go.
void DeviceTreeBuilder::DeleteBranch(QTreeWidgetItem* item, bool deleteSelf)
{
    for (int n = item->childCount(); n > 0; --n)
        DeleteBranch(item->child(0), true);
    if (deleteSelf && item != m_rootGroupItem)
        delete item;
}

bool DeviceTreeBuilder::IsWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* branch)
{
    for (const QTreeWidgetItem* up = item; up; up = up->parent())
        if (up == branch)
            return true;
    return false;
}

// Takes the item out of its parent or the top level, then inserts it at index, or appends it when
// index is negative or past the end; the keeper puts the current item back after the move.
void DeviceTreeBuilder::MoveItem(QTreeWidgetItem* item, QTreeWidgetItem* newParent, int index)
{
    if (!item || !newParent)
        return;
    CurrentItemKeeper keeper(item);
    if (QTreeWidgetItem* parent = item->parent())
        parent->removeChild(item);
    else if (QTreeWidget* view = item->treeWidget())
        view->takeTopLevelItem(view->indexOfTopLevelItem(item));
    if (index < 0 || index > newParent->childCount())
        newParent->addChild(item);
    else
        newParent->insertChild(index, item);
}

// Remembers the current item and whether it was selected, only when it lies in branch (the branch
// itself included).
DeviceTreeBuilder::CurrentItemKeeper::CurrentItemKeeper(QTreeWidgetItem* branch)
    : m_view(branch ? branch->treeWidget() : nullptr), m_branch(branch)
{
    QTreeWidgetItem* current = m_view ? m_view->currentItem() : nullptr;
    if (current && IsWithin(current, branch)) {
        m_current = current;
        m_selected = current->isSelected();
    }
}

// Called before deleting an item: if the remembered one is inside it, the keeper falls back to the
// branch, unselected.
void DeviceTreeBuilder::CurrentItemKeeper::Deleting(const QTreeWidgetItem* item)
{
    if (m_current && IsWithin(m_current, item)) {
        m_current = m_branch;
        m_selected = false;
    }
}

DeviceTreeBuilder::CurrentItemKeeper::~CurrentItemKeeper()
{
    // Nothing is restored when the remembered item has left the view.
    if (!m_current || !m_view || m_current->treeWidget() != m_view)
        return;
    m_view->setCurrentItem(m_current, 0,
                           m_selected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
}

DeviceTreeBuilder::ChildKey DeviceTreeBuilder::KeyOf(const QTreeWidgetItem* item)
{
    return ChildKey{KindOf(item), item->data(0, ItemRoleId).toLongLong()};
}

bool DeviceTreeBuilder::IsParkedIn(int devId, qlonglong groupId) const
{
    const auto it = m_parked.constFind(devId);
    return it != m_parked.constEnd() && it->group == groupId;
}

// E.g. group children [A, C] and kept order [A, B, C] with B parked there give [A, B, C]; kept [B,
// A] gives [B, A, C].
QList<DeviceTreeBuilder::ChildKey> DeviceTreeBuilder::OrderWithParked(qlonglong groupId,
                                                                      const QTreeWidgetItem* group,
                                                                      const QTreeWidgetItem* except) const
{
    QList<ChildKey> order;
    for (int i = 0; i < group->childCount(); ++i)
        if (group->child(i) != except)
            order.append(KeyOf(group->child(i)));
    // Each parked device goes right after the nearest item before it in the kept order that is in
    // the new one (a shown item, or a parked device placed before it); first when none is.
    const QList<ChildKey> kept = m_groupOrder.value(groupId);
    for (int k = 0; k < kept.size(); ++k) {
        const ChildKey key = kept[k];
        if (key.kind != NodeDevice || !IsParkedIn(int(key.id), groupId) || order.contains(key))
            continue;
        int at = 0;
        for (int before = k - 1; before >= 0; --before) {
            const qsizetype found = order.indexOf(kept[before]);
            if (found >= 0) {
                at = int(found) + 1;
                break;
            }
        }
        order.insert(at, key);
    }
    return order;
}

// The order is stored only while it holds a device still parked in that group; else the group's
// entry is dropped.
void DeviceTreeBuilder::KeepOrder(qlonglong groupId, QList<ChildKey> order)
{
    for (const ChildKey& key : order)
        if (key.kind == NodeDevice && IsParkedIn(int(key.id), groupId)) {
            m_groupOrder.insert(groupId, std::move(order));
            return;
        }
    m_groupOrder.remove(groupId);
}

void DeviceTreeBuilder::ParkDevice(QTreeWidgetItem* deviceItem)
{
    if (!deviceItem || KindOf(deviceItem) != NodeDevice)
        return;
    const int devId = deviceItem->data(0, ItemRoleId).toInt();
    ParkedDevice kept;
    QList<ChildKey> order;
    if (const QTreeWidgetItem* group = deviceItem->parent()) {
        kept.group = group->data(0, ItemRoleId).toLongLong();
        // Taken while the item is still a child, so its own key is in the order.
        order = OrderWithParked(kept.group, group, nullptr);
    }
    kept.expanded = deviceItem->isExpanded();
    const QTreeWidget* view = deviceItem->treeWidget();
    if (const QTreeWidgetItem* current = view ? view->currentItem() : nullptr;
        current && IsWithin(current, deviceItem)) {
        kept.currentKind = KindOf(current);
        kept.currentId = current->data(0, ItemRoleId).toInt();
        kept.selected = current->isSelected();
    }
    // The device is in m_parked before KeepOrder runs, so it counts as a parked device and the
    // order is stored.
    m_parked.insert(devId, kept);
    if (kept.group >= 0)
        KeepOrder(kept.group, std::move(order));
    // Deleting removes the item and its children from the index; GiveWay moves a current item
    // inside it to the group.
    DeleteItem(deviceItem, true);
}

QTreeWidgetItem* DeviceTreeBuilder::RestoreParked(int devId)
{
    const auto it = m_parked.constFind(devId);
    if (it == m_parked.constEnd())
        return nullptr;
    QTreeWidgetItem* item = FindDeviceItem(devId, 0);
    if (!item)
        return nullptr; // not shown yet (no group item): kept for a later login
    const ParkedDevice kept = *it;
    QTreeWidgetItem* group = item->parent();
    if (!group || group->data(0, ItemRoleId).toLongLong() != kept.group) {
        // Moved to another group meanwhile: it takes its place there as a newcomer does.
        m_parked.remove(devId);
        KeepOrder(kept.group, m_groupOrder.value(kept.group));
        return item;
    }
    // The item is left out of the shown items but is still parked here, so its key lands where the
    // kept order places it; only then is it unparked.
    const QList<ChildKey> order = OrderWithParked(kept.group, group, item);
    m_parked.remove(devId);
    // Right after the nearest item before it in the order that is shown; first when none is.
    const qsizetype at = order.indexOf(KeyOf(item));
    // Without its key in the order the item stays at its row; with it, row 0 unless an earlier key
    // is shown. E.g. children [X, A, B] and order [A, X, B]: A is row 1, X lies before it so row
    // stays 1, and MoveItem gives [A, X, B]; children [A, B, X] give row 0 + 1 = 1 and the same
    // result.
    int row = at >= 0 ? 0 : group->indexOfChild(item);
    for (qsizetype k = at - 1; k >= 0; --k) {
        QTreeWidgetItem* shown = nullptr;
        for (int i = 0; i < group->childCount() && !shown; ++i)
            if (group->child(i) != item && KeyOf(group->child(i)) == order[k])
                shown = group->child(i);
        if (shown) {
            row = group->indexOfChild(shown);
            if (group->indexOfChild(item) > row)
                ++row; // counted without the item itself, as MoveItem inserts
            break;
        }
    }
    if (group->indexOfChild(item) != row)
        MoveItem(item, group, row);
    // The order stays stored only if another parked device of the group is in it.
    KeepOrder(kept.group, order);
    item->setExpanded(kept.expanded);
    QTreeWidget* view = item->treeWidget();
    // The current item is restored only while it still rests on the group, where parking left it,
    // so a current item chosen since is kept.
    if (kept.currentKind < 0 || !view || view->currentItem() != group)
        return item;
    // The same item again; the device itself when that channel or input is no longer there.
    QTreeWidgetItem* back = item;
    // A saved kind of NodeDevice skips the search and keeps the device.
    for (int i = 0; i < item->childCount() && kept.currentKind != NodeDevice && back == item; ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (KindOf(child) == kept.currentKind && child->data(0, ItemRoleId).toInt() == kept.currentId)
            back = child;
    }
    view->setCurrentItem(back, 0,
                         kept.selected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
    return item;
}

// Drops the parked state, then rechecks whether the group's stored order is still needed.
void DeviceTreeBuilder::ForgetParked(int devId)
{
    const auto it = m_parked.constFind(devId);
    if (it == m_parked.constEnd())
        return;
    const qlonglong group = it->group;
    m_parked.erase(it);
    KeepOrder(group, m_groupOrder.value(group));
}

// The item is looked up under the device's stored group; a top-level item is not moved, and the
// move appends it to the new group.
QTreeWidgetItem* DeviceTreeBuilder::MoveDeviceItem(int devId, qlonglong newGroupId)
{
    DeviceRef device{CDataManager::GetInstance()->GetDevice(devId)};
    if (!device)
        return nullptr;
    QTreeWidgetItem* item = FindDeviceItem(device->nDevID, device->nOrgID);
    QTreeWidgetItem* group = FindGroupItem(newGroupId);
    if (!item || !group || !item->parent())
        return nullptr;
    MoveItem(item, group);
    return item;
}

// A top-level group other than the root is taken out of the tree first; the root itself stays,
// emptied of its children.
void DeviceTreeBuilder::RemoveGroupItem(qlonglong groupId)
{
    QTreeWidgetItem* item = FindGroupItem(groupId);
    if (!item)
        return;
    GiveWay(item, item != m_rootGroupItem);
    if (item != m_rootGroupItem && m_tree->indexOfTopLevelItem(item) >= 0)
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(item));
    DeleteItem(item, true);
}

void DeviceTreeBuilder::RenameGroupItem(qlonglong groupId)
{
    QTreeWidgetItem* item = FindGroupItem(groupId);
    ORG_INFO org;
    // The name is read up to its first zero byte or the field's size.
    if (item && CDataManager::GetInstance()->GetOrg(int(groupId), &org) == 0)
        item->setText(0, QString::fromUtf8(org.szOrgName, int(strnlen(org.szOrgName, sizeof org.szOrgName))));
}

bool DeviceTreeBuilder::MoveGroupItem(qlonglong childId, qlonglong fatherId)
{
    QTreeWidgetItem* child = FindGroupItem(childId);
    QTreeWidgetItem* father = FindGroupItem(fatherId);
    if (!child || !father || !child->parent())
        return false;
    // Refuses to put a group inside its own branch, father equal to child included; a top-level
    // group is never moved.
    if (IsWithin(father, child))
        return false;
    MoveItem(child, father);
    return true;
}

// The text and tooltip change only when the shown text differs.
void DeviceTreeBuilder::UpdateDeviceText(QTreeWidgetItem* item, const DEVICE_INFO* device)
{
    const QString text = DeviceText(device);
    if (text != item->text(0)) {
        item->setText(0, text);
        item->setToolTip(0, text);
    }
}
