#pragma once
// A self-contained channel picker: a search line over a tree of the organisation groups, the
// devices that are logged in, and their video channels (and, on request, alarm inputs). It fills
// itself from the data manager when created and then follows the data notifier's device, group and
// login signals (DataNotifier.h). Owners learn the selection through sig_currentCHNNL, sig_disable and
// sig_ChannelDouble, and may drag items out of it (drag tag "2", each item described by
// DeviceTreeBuilder::NodeOf); the tree accepts no drops.
//
// Items and roles: DeviceTreeBuilder.h. Channel texts: the device's stored channel name (entry j
// of its name block, also when empty) for the first 32 channels, else the translated "Channel" and
// the number from 1. Without alarm inputs, a refresh keeps the first N channel items unchanged,
// deletes the items beyond the device's channel count N and adds missing ones; with alarm inputs
// the channel items are built once.
//
// Threads: GUI thread, where the notifier emits.
#include <QWidget>

#include "CDeviceTreeWidget.h" // the form's members are the owners' interface
#include "CSearchEdit.h"
#include "DeviceTreeBuilder.h"

class QTreeWidgetItem;
class QVBoxLayout;

class CLoginDeviceTree : public QWidget {
    Q_OBJECT
public:
    explicit CLoginDeviceTree(QWidget* parent = nullptr, bool withAlarmChannels = false);

    // CDeviceTreeWidget::setCanDrag on the embedded tree.
    void setTreeDragEnabled(bool enabled);

    QTreeWidgetItem* rootGroupItem() const { return m_builder.rootGroupItem(); }
    // The item of a device, video channel or alarm input, or null when the tree does not show it.
    QTreeWidgetItem* findNodeItem(const DraggedNode& node) const { return m_builder.FindNodeItem(node); }

    // The form.
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* TreeWnd = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    CSearchEdit* lineSearch = nullptr;
    CDeviceTreeWidget* treeWidget = nullptr;

signals:
    // Current item became a video channel (device, channel, 0), an alarm input (device, input, 1) or
    // a device (device, 0, 2).
    void sig_currentCHNNL(int devId, int index, int kind);
    // Current item became a group (or anything else), or the tree has no current item.
    void sig_disable();
    void sig_ChannelDouble(int devId, int channel);

public slots:
    void slot_AddDevice(long devId);
    void slot_DelDevice(long devId, long groupId);
    void slot_UpDateDevice(long devId);
    void slot_DropDevice(long devId, long newGroupId);
    void slot_DelGroup(long groupId);
    void slot_UpDateGroup(long groupId);
    void slot_AddGroupOrg(long groupId);
    void slot_DropGroup(long nchildID, long nfatherID);
    void slot_currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void slot_itemDoubleClicked(QTreeWidgetItem* item, int column);
    void slot_refreshChannel(QTreeWidgetItem* item);
    // A device's login and logout: it leaves the tree at its logout and comes back at its next login
    // in its row, expanded as it was, its item current again unless the operator chose another
    // meanwhile (DeviceTreeBuilder::ParkDevice).
    void slot_LoginDevice(long devId);
    void slot_LogoutDevice(long devId, long groupId);

private:
    void BuildForm();
    void ConnectDataChanges();
    void LoadDevices();

    DeviceTreeBuilder m_builder;
    bool m_withAlarmChannels = false;
};
