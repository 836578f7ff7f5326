#pragma once
// The device and organisation tree on the left of a live page: a search line above a tree of the
// device groups, their devices and, for each logged-in device, its video channels and alarm
// outputs. Every item carries a TreeItemRecord. The tree builds itself from the data manager, follows
// the data notifier's device, group, login and icon signals (DataNotifier.h), and shows login and
// stream state by icons.
// Devices and channels without the user's Preview right are not shown.
//
// Page 0's tree is the primary one: it writes its group and device items into the data manager's
// records (ORG_INFO::pTreeItem, DEVICE_INFO::pTreeItem) and uses those references; the trees of
// pages 1 to 3 never write them and find their own items through their indexes by id (m_groupItems,
// m_deviceItems), so that a device's notice costs a lookup whatever the size of the fleet.
// The primary tree clears the references to its items when it is destroyed.
//
// A double-click on an item, or a drop of it on a pane of the page's video window (slot_DragEvent,
// connected by the page through AttachVideoWindow), opens a channel (or closes it when it is open),
// logs a multi-channel device in or switches an alarm output. A device or group dragged onto a group
// inside the tree moves there (slot_drag). The context menus are in COrganizationswndMenus.cpp.
//
// Threads: GUI thread only; the notifier emits there (queued when the change was announced on the
// message-pump thread).
// Ownership: the tree owns its items and their records, including device items made for devices the
// user may not see (kept out of the tree).
#include <QHash>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "Inner_Msg_t.h"
#include "TreeItemRecord.h"
#include "TreeMenuRules.h"

class CChannelNameWidget;
class CDeviceTreeWidget;
class CPaneron;
class CSearchEdit;
class QAction;
class QFrame;
class QHBoxLayout;
class QTreeWidgetItem;
class QVBoxLayout;
struct DEVICE_INFO;
class CPaneron;
struct ORG_INFO;

class COrganizationswnd : public QWidget {
    Q_OBJECT
public:
    // A question to the operator: the language key of the text; true to go on. The default asks
    // with a CInformation box with Cancel shown; tests replace it.
    using AskFn = std::function<bool(const char* key)>;

    COrganizationswnd(int page, QWidget* parent = nullptr);
    ~COrganizationswnd() override;

    // The designer form.
    QHBoxLayout* horizontalLayout = nullptr;
    QFrame* frameTree = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    CSearchEdit* lineSearch = nullptr;
    CDeviceTreeWidget* Devicetree = nullptr;

    int Page() const { return m_nPage; }
    // The top-level item of the root group; null until it is made.
    QTreeWidgetItem* RootItem() const { return m_pRootItem; }

    // Connects the page's video window's sig_DragEvent to slot_DragEvent. The
    // video window also tells the tree which panes the operator sees: double-clicks and "open all"
    // fill those.
    void AttachVideoWindow(CPaneron* videoWindow);
    // The panes the page's video window shows (see ShownPaneGroup; wholePage: the split page behind an
    // enlarged pane); count 0 without a video window or a split.
    PaneGroup ShownPanes(bool wholePage) const;

    // The group item of kind 0 with the id, searched depth first from `from` (itself first), descending
    // only through kind-0 items; null when from is null or nothing matches.
    QTreeWidgetItem* FindOrgItem(QTreeWidgetItem* from, int orgId) const;
    // The device's item when it is a direct child of its group's item (the group the data manager
    // names for the device, else orgId; groups of every type are looked at).
    QTreeWidgetItem* FindDeviceItem(int devId, int orgId) const;
    // This tree's item of the device: page 0 the record's reference, other pages FindDeviceItem.
    QTreeWidgetItem* DeviceItemOf(int devId) const;
    // True when a is b's parent or an ancestor of it; false when b has no parent.
    static bool IsAncestorItem(QTreeWidgetItem* a, QTreeWidgetItem* b);

    // Asks the question of the language key (see AskFn); replaceable for tests.
    bool Ask(const char* key) const;
    void SetAskHook(AskFn ask) { m_ask = std::move(ask); }

    // The tree's channel-name editor, made (without parent) on first use and kept with the tree. The
    // channel-name answers of the configuration handle reach it through slot_RefreshChannelName and
    // slot_GetChannelNameRes; it ignores those of devices it does not wait for.
    CChannelNameWidget* ChannelNameEditor();

signals:
    void OnCreateDevChannelItem(QTreeWidgetItem* pItem, long lDevID, int nChannelNo, int nAlarmChannel,
                                bool bIpc);
    void OnSetDevImage(long lID, int nImage, bool bIpc);
    void OnDeleteDevTreeItem(long lDevID, bool bDeleteItem);
    // The menus ask the page for a split layout that holds num panes (direct connection).
    void sig_ChangeWndNum(int num);

public slots:
    // ---- Tree contents and icons ---------------------------------------------------------------
    void slot_CreateDevChannelItem(QTreeWidgetItem* pParent, long lDevID, int nChannelNo, int nAlarmChannel,
                                   bool bIpc);
    void slot_DeleteDevTreeItem(long lID, bool bDeleteItem);
    void slot_DeleteOrgItem(long lDevID, bool bDelete);
    void slot_DeleteDevTreeItem(QTreeWidgetItem* pCurNode, bool bDeleteItem);
    void slot_SetDevImage(long lID, int nImage, bool bIpc);
    void slot_AddDevice(long lDevID);
    void slot_UpdateDevice(long lDevID);
    void slot_DropDevice(long lDevID, long lOrgID);
    // A logic notification: the login-state one (id 1, device in param[6]) goes to slot_LoginStateChanged.
    void slot_OnLogicMsgNotify(const Inner_Msg_t& msg);
    // The device's login state as the data manager holds it now: logged in, its channel items and the
    // online icon; otherwise the offline icon and no channel items.
    void slot_LoginStateChanged(long lDevID);
    void slot_AddGroupOrg(long lOrgID);
    void slot_SetChannelImage(long lID, int nChannel, int nImage, bool bIpc, bool bAlarm);

    // ---- Opening channels and moving items ------------------------------------------------------
    void OnNMDblclkTree1(const QModelIndex& index);
    void slot_DragEvent(QTreeWidgetItem* item, int nWndIndex);
    void slot_drag(QTreeWidgetItem* childpnode, QTreeWidgetItem* fatherpnode);
    void slot_DropGroup(long nchildID, long nfatherID);

    // ---- Menus (COrganizationswndMenus.cpp) -----------------------------------------------------
    void Onmenutriggered(QAction* action);
    void slot_rightclick(const QModelIndex& index);
    void slot_RClickAddGroup();
    void slot_AddGroup_click();
    void slot_EditGroup_click();
    void slot_DelGroup_click();
    void slot_EditGroup(long lID);
    void slot_sort_click();
    void slot_RefreshChannelName(long lDevID);
    void slot_GetChannelNameRes(long lDevID, int nResult);
    void slot_SetChannelResult(long lDevD, int nReslut);

private:
    // This tree's item of the group, whatever the group's type; null when it has none.
    QTreeWidgetItem* GroupItemOf(int orgId) const;
    void SetupUi();
    void ConnectSignals();
    void BuildTree();
    void CreateLoggedInChannels();
    // 0 when the group's item exists or was made (written into org.pTreeItem); else the failure.
    int CreateOrgItem(ORG_INFO& org);
    int CreateOrgItem(ORG_INFO& org, int depth);
    void CreateDeviceItem(QTreeWidgetItem* groupItem, int devId);
    QTreeWidgetItem* NewItem(const QString& text, TreeItemKind kind, int id, int channel);
    void SetItemIcon(QTreeWidgetItem* item, int kind, int state) const;
    void SetGroupChannelImage(int devId, int channel, int state);
    // Acts on a tree item in live window `target` of this page (a drop), or in the pane a double-click
    // fills (target -1).
    void ActOnItem(QTreeWidgetItem* item, int target);
    // Opens or closes the channel in window `target` (-1: the pane a double-click fills); deviceRule:
    // the item is a single-camera device.
    void ChannelAction(int devId, int channel, int target, bool deviceRule);
    // The panes per page of this page's split: the video window's, else the context's.
    int PageSplit() const;
    // Clears the data manager's references to this tree's items (page 0).
    void ForgetReferences();
    // Frees the records of item and everything below it (not the items).
    static void FreeRecords(QTreeWidgetItem* item);

    int m_nPage = 0;
    QTreeWidgetItem* m_pRootItem = nullptr;
    // This tree's group items by group id, whatever their kind.
    QHash<int, QTreeWidgetItem*> m_groupItems;
    // This tree's device items by device id, shown or not.
    QHash<int, QTreeWidgetItem*> m_deviceItems;
    // Device items made for devices the user may not see: kept out of the tree, owned here.
    QList<QTreeWidgetItem*> m_unshownItems;
    AskFn m_ask;
    QPointer<CPaneron> m_videoWindow;
    std::unique_ptr<CChannelNameWidget> m_channelNames;
};
