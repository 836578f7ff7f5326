#pragma once
// The channel rights of one role or user for one right kind (0 Preview .. 4 E_focus): a search line
// over a tree of the organisation groups, every device (logged in or not) and, under each device, the
// video channels that the available map grants this kind (ChannelRights.h). Devices with no such
// channel are not shown; groups always are. In editable use every item has a check box, a click
// propagates its state down to all children and up through all parents (a parent whose children
// differ shows the partial state), and CollectRights returns the checked channels.
//
// While data.xml cannot be read (CDataManager::IsDeviceFileDamaged) no device is known and the tree
// is empty: a line over it says that the stored rights of the channels it cannot show are kept (a save
// of the page keeps them, UserEditRules).
//
// The tree follows the data notifier's device and group signals (DataNotifier.h) with the kind,
// mode and maps of the last FillRights: a device added elsewhere shows at once where a channel of it
// is available.
//
// Threads: GUI thread, where the notifier emits.
#include <QWidget>

#include "ChannelRights.h"
#include "DeviceTreeBuilder.h"

class CSearchEdit;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

class CUserDeviceTree : public QWidget {
    Q_OBJECT
public:
    explicit CUserDeviceTree(QWidget* parent = nullptr);

    // Rebuilds the tree: the channels for which available grants rightKind get an item; with editable
    // 1 every item gets a check box and a channel starts checked when checked grants the kind.
    void FillRights(int rightKind, int editable, ChannelRightsMap availableRights,
                    ChannelRightsMap checkedRights);
    // Inserts key -> the kind's bit (decimal) for every checked channel item, replacing an entry of
    // the same key.
    void CollectRights(ChannelRightsMap& rights) const;

    int rightKind() const { return m_rightKind; }
    int editable() const { return m_editable; }

    // The form.
    QVBoxLayout* verticalLayout = nullptr;
    CSearchEdit* lineSearch = nullptr;
    QLabel* labUnreadable = nullptr; // shown while data.xml cannot be read
    QTreeWidget* treeWidget = nullptr;

public slots:
    void slot_refreshChannel(QTreeWidgetItem* item);
    void onTreeItemCheckChange(QTreeWidgetItem* item, int column);
    void slot_AddDevice(long devId);
    void slot_DelDevice(long devId, long groupId);
    void slot_UpDateDevice(long devId);
    void slot_DropDevice(long devId, long newGroupId);
    void slot_DelGroup(long groupId);
    void slot_UpDateGroup(long groupId);
    void slot_AddGroupOrg(long groupId);
    void slot_DropGroup(long nchildID, long nfatherID);

private:
    void ResetBuilder();
    // which 1: the available map, else the checked one.
    bool HasRight(const QString& key, int which) const;
    QTreeWidgetItem* AddGroup(long groupId);
    // Adds the device under the group item; discards it again when none of its channels is shown.
    void AddDevice(QTreeWidgetItem* groupItem, int devId);
    // Gives the channel items without a state theirs and propagates it; drops a childless device.
    void DressChannels(QTreeWidgetItem* deviceItem);
    void CheckChildren(QTreeWidgetItem* item);
    void CheckParents(QTreeWidgetItem* item);

    DeviceTreeBuilder m_builder;
    int m_rightKind = 0;
    int m_editable = 0;
    ChannelRightsMap m_availableRights;
    ChannelRightsMap m_checkedRights;
};
