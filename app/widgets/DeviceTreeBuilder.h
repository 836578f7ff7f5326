#pragma once
// Turns the data manager's groups, devices and channels into the items of a device tree: the root
// group (its own parent) is the one top-level item, every other group hangs under its parent's
// item, devices under their group, channels (and alarm inputs, on request) under their device.
// Items carry ItemRoleId (33), ItemRoleDevice (34) and ItemRoleKind (35) in column 0:
//   group:       33 group id (qlonglong), kind 0, icon Group
//   device:      33 device id, kind 1, icon DVROnline (IPCOnline for device types 2 and 3)
//   channel:     33 channel index, 34 device id, kind 2, icon CameraOnline
//   alarm input: 33 input index, 34 device id, kind 3, icon AlarmIn
// Groups are never searched below a device, so group and device ids may coincide. Device records
// taken from the data manager are released on every path. GUI thread only; the tree must outlive
// the builder.
// The builder finds its group and device items through an index by id, which each item leaves when
// it is deleted (whoever deletes it): a device's notice (a login of a fleet) costs a lookup, not a
// walk of the tree.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include "DataNotifier.h"
#include "MyMimeData.h" // DraggedNode

struct DEVICE_INFO;
struct ORG_INFO;
struct VG_CHANNELNAME_CFG;
class QTreeWidget;
class QTreeWidgetItem;
struct DeviceTreeItemIndex;

// Connects the data notifier's device and group changes that every device tree follows to tree's
// slots of the same shape: slot_DelDevice(long,long) (sig_DeviceRemoving), slot_UpDateDevice(long),
// slot_DropDevice(long,long), slot_DelGroup(long), slot_UpDateGroup(long), slot_AddGroupOrg(long) and
// slot_DropGroup(long,long). The notifier emits on the GUI thread (DataNotifier.h).
template <typename Tree> void ConnectTreeChanges(Tree* tree)
{
    DataNotifier* data = DataNotifier::Instance();
    QObject::connect(data, &DataNotifier::sig_DeviceRemoving, tree, &Tree::slot_DelDevice);
    QObject::connect(data, &DataNotifier::sig_DeviceChanged, tree, &Tree::slot_UpDateDevice);
    QObject::connect(data, &DataNotifier::sig_DeviceMoving, tree, &Tree::slot_DropDevice);
    QObject::connect(data, &DataNotifier::sig_GroupRemoved, tree, &Tree::slot_DelGroup);
    QObject::connect(data, &DataNotifier::sig_GroupChanged, tree, &Tree::slot_UpDateGroup);
    QObject::connect(data, &DataNotifier::sig_GroupAdded, tree, &Tree::slot_AddGroupOrg);
    QObject::connect(data, &DataNotifier::sig_GroupMoved, tree, &Tree::slot_DropGroup);
}

class DeviceTreeBuilder {
public:
    DeviceTreeBuilder(QTreeWidget* tree, bool withAlarmChannels);

    QTreeWidgetItem* rootGroupItem() const { return m_rootGroupItem; }

    // Which channels get an item (the channel-rights trees show only the channels a right allows);
    // none set: every channel. With a filter, a refresh keeps the existing channel items whose index
    // is below the device's channel count and adds the missing indices the filter lets through.
    using ChannelFilter = std::function<bool(int devId, int channel)>;
    void SetChannelFilter(ChannelFilter filter) { m_channelFilter = std::move(filter); }
    // The text of a channel the device stores no name for (an empty name, or an index beyond the name
    // table); none set: DefaultChannelText. With checkable, new channel items get an unchecked box.
    using ChannelText = std::function<QString(int channel)>;
    void SetChannelItemStyle(ChannelText defaultText, bool checkable)
    {
        m_defaultChannelText = std::move(defaultText);
        m_checkableChannels = checkable;
    }

    // Depth-first through group items only, from start; null when not found.
    static QTreeWidgetItem* FindGroupItem(QTreeWidgetItem* start, qlonglong groupId);
    // The item of the group this builder made, or null.
    QTreeWidgetItem* FindGroupItem(qlonglong groupId) const;
    // 0 when the group's item has the device among its direct children; -1 otherwise.
    int HasDeviceItem(int devId, int groupId) const;
    // The device's item under the group the data manager names for it (fallbackGroupId when the
    // manager has no such device); null when not found.
    QTreeWidgetItem* FindDeviceItem(int devId, int fallbackGroupId) const;
    // Finds or creates the group's item (creating missing ancestors first) and writes it into
    // org.pTreeItem: 0, or -1 when the group or an ancestor is unknown or the parent chain loops.
    int AddGroupItem(ORG_INFO& org);
    // Adds the device under groupItem, with its channels.
    void AddDeviceItem(QTreeWidgetItem* groupItem, const DEVICE_INFO* device);
    // (Re)builds the channel items of a device item; see the class comment of CLoginDeviceTree.
    void RefreshChannels(QTreeWidgetItem* deviceItem);
    // Deletes the item's children and, with deleteSelf, the item itself (never the root group's). A
    // current item among them gives way to the nearest item that stays (the item, or its parent), not to
    // a neighbour as the tree itself would choose.
    void DeleteItem(QTreeWidgetItem* item, bool deleteSelf);

    // Moves item (with its branch) from its parent to newParent, at index (last when out of range),
    // keeping the tree's current item when it lies in the branch (the tree would move it to a
    // neighbour: another device would stand for the operator's choice). Any tree.
    static void MoveItem(QTreeWidgetItem* item, QTreeWidgetItem* newParent, int index = -1);
    // Whether item is branch or lies below it.
    static bool IsWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* branch);
    // Keeps the tree's current item, when it is branch or lies below it, across a change that takes
    // items of the branch out and puts them back: the destructor makes it current again (selected as
    // it was). An item about to be deleted is named to Deleting first; a current item inside it gives
    // way to branch.
    class CurrentItemKeeper {
    public:
        explicit CurrentItemKeeper(QTreeWidgetItem* branch);
        ~CurrentItemKeeper();
        CurrentItemKeeper(const CurrentItemKeeper&) = delete;
        CurrentItemKeeper& operator=(const CurrentItemKeeper&) = delete;
        void Deleting(const QTreeWidgetItem* item);

    private:
        QTreeWidget* m_view = nullptr;
        QTreeWidgetItem* m_branch = nullptr;
        QTreeWidgetItem* m_current = nullptr;
        bool m_selected = false;
    };
    // Every group of the data manager, in its order.
    void LoadGroups();

    // A device that logs out leaves the tree and comes back at its next login where the operator had
    // it. ParkDevice deletes the device's item (as DeleteItem does: a current item in it gives way to
    // the group) and keeps its place among the group's items, its expansion, and which of its items
    // was the tree's current item (and whether selected). The place is kept as the group's order of
    // items with every parked device of the group standing in it, not as a row number: the rows of
    // devices that drop and come back one after another shift under each other. RestoreParked,
    // called once AddDeviceItem has made the device's item again, puts it right after the nearest
    // item shown before it in that order (first when none), so devices come back in the order they
    // were in whichever returns first, with that expansion and, while the group is still the current
    // item it gave way to (the operator chose nothing else meanwhile), makes the same item current
    // again, selected as it was. It returns the device's item, or null when there is none yet: what
    // was kept then waits for a later login. ForgetParked drops it (the device was deleted).
    void ParkDevice(QTreeWidgetItem* deviceItem);
    QTreeWidgetItem* RestoreParked(int devId);
    void ForgetParked(int devId);

    // The announced changes, applied to the tree; each does nothing when an item it needs is
    // missing. MoveDeviceItem moves the device's item (found under the group its record still names:
    // a move is announced before it is written) to the new group's item and returns it.
    QTreeWidgetItem* MoveDeviceItem(int devId, qlonglong newGroupId);
    // Deletes a group's item with everything under it; the root group's item stays, emptied (the root
    // group stays in the data manager, emptied).
    void RemoveGroupItem(qlonglong groupId);
    // Shows the group's name as the data manager has it now.
    void RenameGroupItem(qlonglong groupId);
    // Moves a group's item under another group's; refused (false) when the new parent lies in the
    // group's own branch, which the tree would lose.
    bool MoveGroupItem(qlonglong childId, qlonglong fatherId);
    // Sets a device item's text and tooltip from the record (DeviceText) when they changed.
    static void UpdateDeviceText(QTreeWidgetItem* item, const DEVICE_INFO* device);

    // What an item of such a tree stands for (the node reader of the trees it builds).
    static DraggedNode NodeOf(const QTreeWidgetItem* item);
    // The item that stands for node (a device, channel or alarm input), or null.
    QTreeWidgetItem* FindNodeItem(const DraggedNode& node) const;

    // The text of a device item: its name, or its address when the name is empty.
    static QString DeviceText(const DEVICE_INFO* device);
    // The default text of channel index j ("Channel" translated, then j + 1) and of alarm input k.
    static QString DefaultChannelText(int j);
    static QString AlarmInputText(int k);

private:
    // Deletes without asking where the current item goes.
    void DeleteBranch(QTreeWidgetItem* item, bool deleteSelf);
    // Before item's branch is deleted (with the item itself when itemGoes): a current item in it goes to
    // the nearest item that stays.
    static void GiveWay(QTreeWidgetItem* item, bool itemGoes);
    int AddGroupItem(ORG_INFO& org, QSet<int>& visiting);
    QTreeWidgetItem* NewGroupItem(const ORG_INFO& org) const;
    // The item of the device this builder made (under any group), or null.
    QTreeWidgetItem* DeviceItem(int devId) const;
    void AddChannelItems(QTreeWidgetItem* deviceItem, int devId, int from, int videoCount);
    QTreeWidgetItem* NewChannelItem(int devId, int j, const VG_CHANNELNAME_CFG* names) const;

    QTreeWidget* m_tree = nullptr;
    bool m_withAlarmChannels = false;
    QTreeWidgetItem* m_rootGroupItem = nullptr;
    ChannelFilter m_channelFilter;
    ChannelText m_defaultChannelText;
    bool m_checkableChannels = false;
    std::shared_ptr<DeviceTreeItemIndex> m_index;
    // A group item's child: a subgroup (NodeGroup) or a device (NodeDevice), by id.
    struct ChildKey {
        int kind = -1;
        qlonglong id = 0;
        bool operator==(const ChildKey& other) const { return kind == other.kind && id == other.id; }
    };
    static ChildKey KeyOf(const QTreeWidgetItem* item);
    // The group's items in their order with the parked devices of the group standing where they
    // were (the order kept at the last park or restore), leaving out except (a device item just made
    // again, which stands where it was parked).
    QList<ChildKey> OrderWithParked(qlonglong groupId, const QTreeWidgetItem* group,
                                    const QTreeWidgetItem* except) const;
    // Keeps the group's order while a parked device of it waits; drops it once none waits.
    void KeepOrder(qlonglong groupId, QList<ChildKey> order);
    bool IsParkedIn(int devId, qlonglong groupId) const;

    // What ParkDevice kept of a device's item, by device id.
    struct ParkedDevice {
        qlonglong group = -1; // the group whose item held it
        bool expanded = false;
        int currentKind = -1; // the node kind of the current item in the device's branch; -1 none
        int currentId = 0;    // its ItemRoleId (the device id, or the channel or input index)
        bool selected = false;
    };
    QHash<int, ParkedDevice> m_parked;
    // By group id, for groups with a parked device: the order of OrderWithParked.
    QHash<qlonglong, QList<ChildKey>> m_groupOrder;
};
