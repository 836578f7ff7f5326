/*
 * Shows the stored groups and devices as a tree, adds channel and alarm-output items under devices
 * that are logged in, and keeps the tree in step with signals from the data notifier and the
 * configuration handle. A double-click, or a drop onto a video pane, opens or closes a live view.
 * Each item owns a TreeItemRecord (kind, id, channel, state) that is freed by hand. m_groupItems
 * and m_deviceItems find items by id. Page 0 is the primary tree: it also writes its group and
 * device items into the data manager's pTreeItem fields and clears them when the items go, while
 * other pages use only their own maps. Building runs groups before devices and a group's parents
 * before the group, and channel items are made only once their device item exists.
 */
#include "COrganizationswnd.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSet>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <cstring>

#include "CAppContext.h"
#include "CChannelNameWidget.h"
#include "CConfigureHandle.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPaneron.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "CSearchEdit.h"
#include "DataNotifier.h"
#include "DeviceTreeBuilder.h"
#include "FieldText.h"
#include "IMainFrame.h"
#include "LiveRules.h"
#include "LiveService.h"
#include "MsgPayloads.h"
#include "TextKey.h"
#include "UnwrittenFileNotice.h"
#include "UserRights.h"

namespace {

// Values read from GetDeviceLoginState: only 2 gives a device channel items, any other value
// strips them, and 0 lets activating an NVR-style device log it in.
constexpr int kLoginStateLoggedOut = 0;
constexpr int kLoginStateLoggedIn = 2;
constexpr int kNotifyLoginState = 1; // GUI notification: a device's login state changed
// Stored names cover channel indexes 0 to 31; for example, channel index 40 always gets the
// default text "Channel41".
constexpr int kNamedChannels = 32;   // entries of the stored channel-name block
constexpr int kFamilyWithAlarmOutputs = 3;
// A device of this family is opened with stream 1 and no stream following; see ChannelAction.
constexpr int kFamilyMainStreamOnly = 4;
// Groups nest far less deeply than this; a parent chain that runs longer loops and is not placed.
constexpr int kMaxGroupDepth = 256;
// Channels hang four levels deep in a 210-pixel frame; a smaller step than the default 20 keeps their
// names in view.
constexpr int kTreeIndentPx = 14;

// The operator's questions before something running stops (whole literals: the language file is
// generated from them).
// clang-format off
constexpr const char* kRecordQuestion = TEXT_KEY("LiveView.This operation will stop local record,continue or not?");
constexpr const char* kPollingQuestion = TEXT_KEY("LiveView.The window is polling now,the operation will stop polling until you close the window again,continue or not?");
// clang-format on

QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

QString ChannelKey(int devId, int channel)
{
    // Key under which the data manager keeps a channel's state and recording, for example device 7
    // channel 3 gives "7:3".
    return QStringLiteral("%1:%2").arg(devId).arg(channel);
}

// The alarm outputs a logged-in device shows: only the family that reports them.
int AlarmOutputsOf(const DEVICE_INFO& device)
{
    return device.devcFac == kFamilyWithAlarmOutputs ? device.nAlarmOutChannel : 0;
}

int ChannelItemsOf(const DEVICE_INFO& device)
{
    return ChannelItemCount(device.nTotalChannel, device.nDigitChannel, device.nIPChannel);
}

} // namespace

// The order matters: widgets first, then group and device items, then channel items for devices
// already logged in (these need their device items), and the signal connections last, so no
// notification reaches a half-built tree.
COrganizationswnd::COrganizationswnd(int page, QWidget* parent) : QWidget(parent), m_nPage(page)
{
    SetupUi();
    CAppContext::GetInstance()->BuildRightsMap();
    Devicetree->header()->hide();
    // Names stay whole in the narrow frame: the column takes the width of its widest row and the tree
    // scrolls sideways when that is wider than the frame.
    Devicetree->setIndentation(kTreeIndentPx);
    Devicetree->header()->setStretchLastSection(false);
    Devicetree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    Devicetree->setMouseTracking(true);
    lineSearch->setTreeWidget(Devicetree);
    BuildTree();
    CreateLoggedInChannels();
    ConnectSignals();
}

// Page 0 wrote its items into the data manager's records, so those pointers are cleared before the
// items are destroyed.
COrganizationswnd::~COrganizationswnd()
{
    // At the program's end the data manager may be gone before the page: nothing refers to the
    // items then.
    if (m_nPage == 0 && CDataManager::HasInstance())
        ForgetReferences();
    // Records are not owned by the items: each shown item's record is freed here, and the tree
    // widget deletes the items themselves.
    for (int i = 0; i < Devicetree->topLevelItemCount(); ++i)
        FreeRecords(Devicetree->topLevelItem(i));
    // Unshown items belong to no tree, so both the record and the item are deleted here.
    for (QTreeWidgetItem* item : std::as_const(m_unshownItems)) {
        FreeRecords(item);
        delete item;
    }
    m_unshownItems.clear();
}

void COrganizationswnd::SetupUi()
{
    setObjectName(QStringLiteral("COrganizationswnd"));
    // The frame's minimum and maximum widths are both 210, so the page never gets wider than that.
    resize(210, 473);
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    frameTree = new QFrame(this);
    frameTree->setObjectName(QStringLiteral("frameTree"));
    frameTree->setMinimumWidth(210);
    frameTree->setMaximumWidth(210);
    frameTree->setFrameShape(QFrame::StyledPanel);
    frameTree->setFrameShadow(QFrame::Raised);
    verticalLayout = new QVBoxLayout(frameTree);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    lineSearch = new CSearchEdit(frameTree);
    lineSearch->setObjectName(QStringLiteral("lineSearch"));
    lineSearch->setMinimumSize(0, 23);
    verticalLayout->addWidget(lineSearch);
    Devicetree = new CDeviceTreeWidget(frameTree);
    Devicetree->setObjectName(QStringLiteral("Devicetree"));
    Devicetree->setColumnCount(1);
    Devicetree->headerItem()->setText(0, QStringLiteral("1"));
    // The tree reads an item's node through LiveTreeNodeOf.
    Devicetree->setNodeReader(&LiveTreeNodeOf);
    verticalLayout->addWidget(Devicetree);
    horizontalLayout->addWidget(frameTree);
    setWindowTitle(QStringLiteral("COrganizationswnd"));
}

void COrganizationswnd::ConnectSignals()
{
    // slot_LoginStateChanged reaches the tree only through these three signals. With the default
    // connection type, an emit from another thread is queued to this widget's thread, which is why
    // slot_CreateDevChannelItem looks its parent item up again.
    connect(this, &COrganizationswnd::OnCreateDevChannelItem, this,
            &COrganizationswnd::slot_CreateDevChannelItem);
    connect(this, &COrganizationswnd::OnSetDevImage, this, &COrganizationswnd::slot_SetDevImage);
    connect(this, &COrganizationswnd::OnDeleteDevTreeItem, this,
            qOverload<long, bool>(&COrganizationswnd::slot_DeleteDevTreeItem));
    connect(Devicetree, &QAbstractItemView::doubleClicked, this, &COrganizationswnd::OnNMDblclkTree1);
    // Groups and placed channels are written by the device list's saver: a write that fails is told here.
    UnwrittenFileNotice::ForDeviceList(this);
    DataNotifier* data = DataNotifier::Instance();
    connect(data, &DataNotifier::sig_LoginStateChanged, this, &COrganizationswnd::slot_LoginStateChanged);
    connect(data, &DataNotifier::sig_DeviceIconChanged, this, &COrganizationswnd::slot_SetDevImage);
    connect(data, &DataNotifier::sig_ChannelIconChanged, this, &COrganizationswnd::slot_SetChannelImage);
    connect(data, &DataNotifier::sig_DeviceChannelsKnown, this,
            [this](int devId, int channels, int alarmOutputs, bool ipc) {
                // The slot finds the device item itself, so no item is passed.
                slot_CreateDevChannelItem(nullptr, devId, channels, alarmOutputs, ipc);
            });
    connect(data, &DataNotifier::sig_GroupAdded, this, &COrganizationswnd::slot_AddGroupOrg);
    connect(data, &DataNotifier::sig_GroupChanged, this, &COrganizationswnd::slot_EditGroup);
    connect(data, &DataNotifier::sig_GroupMoved, this, &COrganizationswnd::slot_DropGroup);
    connect(data, &DataNotifier::sig_GroupRemoved, this,
            [this](int groupId) { slot_DeleteOrgItem(groupId, true); });
    connect(data, &DataNotifier::sig_DeviceAdded, this, &COrganizationswnd::slot_AddDevice);
    connect(data, &DataNotifier::sig_DeviceChanged, this, &COrganizationswnd::slot_UpdateDevice);
    connect(data, &DataNotifier::sig_DeviceMoving, this, &COrganizationswnd::slot_DropDevice);
    connect(data, &DataNotifier::sig_DeviceRemoving, this,
            [this](int devId) { slot_DeleteDevTreeItem(long(devId), true); });
    CConfigureHandle* config = CConfigureHandle::GetInstance();
    connect(config, &CConfigureHandle::sig_RefreshChannelName, this,
            &COrganizationswnd::slot_RefreshChannelName);
    connect(config, &CConfigureHandle::sig_GetChannelNameResult, this,
            &COrganizationswnd::slot_GetChannelNameRes);
    connect(config, &CConfigureHandle::sig_SetChannelResult, this, &COrganizationswnd::slot_SetChannelResult);
    connect(Devicetree, &CDeviceTreeWidget::sig_RclickAddGroup, this,
            &COrganizationswnd::slot_RClickAddGroup);
    connect(Devicetree, &CDeviceTreeWidget::rightClicked, this, &COrganizationswnd::slot_rightclick);
    connect(Devicetree, &CDeviceTreeWidget::sig_drop, this, &COrganizationswnd::slot_drag);
}

// A drop from a tree onto a pane arrives as sig_DragEvent. A null window gives no connection, and
// ShownPanes then returns an empty group.
void COrganizationswnd::AttachVideoWindow(CPaneron* videoWindow)
{
    if (videoWindow)
        connect(videoWindow, &CPaneron::sig_DragEvent, this, &COrganizationswnd::slot_DragEvent);
    m_videoWindow = videoWindow;
}

PaneGroup COrganizationswnd::ShownPanes(bool wholePage) const
{
    if (!m_videoWindow)
        return {};
    // Grid is the mode used if GetShowMode leaves the value unchanged.
    __WND_SHOW_MODE mode = WND_SHOW_GRID;
    m_videoWindow->GetShowMode(mode);
    return ShownPaneGroup(m_videoWindow->CurrentPage(), m_videoWindow->PanesPerPage(), int(mode),
                          m_videoWindow->activeWndNo(), wholePage);
}

// Falls back to the application-wide split count when no window is attached or the window reports
// zero panes per page.
int COrganizationswnd::PageSplit() const
{
    if (m_videoWindow && m_videoWindow->PanesPerPage() > 0)
        return m_videoWindow->PanesPerPage();
    return CAppContext::GetInstance()->nLiveSplit.load();
}

// ---- Items ---------------------------------------------------------------------------------------

QTreeWidgetItem* COrganizationswnd::NewItem(const QString& text, TreeItemKind kind, int id, int channel)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setToolTip(0, text);
    // The record is owned by this code and freed in FreeRecords or slot_DeleteDevTreeItem, never
    // by Qt.
    auto* record = new TreeItemRecord;
    record->nKind = kind;
    record->nId = id;
    record->nChannel = channel;
    // Only groups and devices keep a back pointer to their item; channel and alarm-output records
    // leave pItem as constructed.
    if (kind == kTreeGroup || kind == kTreeOtherGroup || kind == kTreeDevice)
        record->pItem = item;
    SetTreeRecord(item, record);
    return item;
}

// Icon kinds as used in this file: 0 group, 1 device, 2 channel, 3 IPC device, 4 alarm output.
// When no icon is found, the item keeps the icon it had.
void COrganizationswnd::SetItemIcon(QTreeWidgetItem* item, int kind, int state) const
{
    if (const QIcon* icon = CAppContext::GetInstance()->GetTreeIcon(kind, state))
        item->setIcon(0, *icon);
}

// Depth first over the subtree. The record pointer is cleared after the delete so that a later
// pass over the same item does not free it twice. The items themselves stay.
void COrganizationswnd::FreeRecords(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        FreeRecords(item->child(i));
    delete TreeRecordOf(item);
    SetTreeRecord(item, nullptr);
}

// Gathers every item of this page, both shown and unshown, then clears any group or device record
// in the data manager that still points at one of them.
void COrganizationswnd::ForgetReferences()
{
    QSet<const QTreeWidgetItem*> mine;
    for (QTreeWidgetItemIterator it(Devicetree); *it; ++it)
        mine.insert(*it);
    for (const QTreeWidgetItem* item : std::as_const(m_unshownItems))
        mine.insert(item);
    CDataManager* mgr = CDataManager::GetInstance();
    ORG_INFO org;
    // GetFirstOrg and GetNextOrg return 0 while a group was read; the loop ends on the first
    // non-zero result.
    for (int r = mgr->GetFirstOrg(&org); r == 0; r = mgr->GetNextOrg(org.nOrgID, &org)) {
        if (org.pTreeItem && mine.contains(org.pTreeItem)) {
            org.pTreeItem = nullptr;
            mgr->ModifyOrg(org);
        }
    }
    // GetFirstDevice and GetNextDevice hand out a held device. The id is taken before Release
    // because d must not be read afterwards. pTreeItem is written under the manager's lock, as
    // elsewhere in this file.
    for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
        const int id = d->nDevID;
        mgr->Lock();
        if (d->pTreeItem && mine.contains(d->pTreeItem))
            d->pTreeItem = nullptr;
        mgr->Unlock();
        d->Release();
        d = mgr->GetNextDevice(id);
    }
}

// Descends only through items of kind kTreeGroup. An other-type group or a device stops the
// search, so a group below one of those is not found.
QTreeWidgetItem* COrganizationswnd::FindOrgItem(QTreeWidgetItem* from, int orgId) const
{
    const TreeItemRecord* record = TreeRecordOf(from);
    if (!record || record->nKind != kTreeGroup)
        return nullptr;
    if (record->nId == orgId)
        return from;
    for (int i = 0; i < from->childCount(); ++i)
        if (QTreeWidgetItem* hit = FindOrgItem(from->child(i), orgId))
            return hit;
    return nullptr;
}

QTreeWidgetItem* COrganizationswnd::GroupItemOf(int orgId) const
{
    return m_groupItems.value(orgId, nullptr);
}

// The group comes from the device's stored nOrgID when the device exists, and from orgId
// otherwise. The item is returned only when it sits directly under that group's item. For example,
// device 5 stored in group 2 whose item hangs under group 3 gives null, and so does an unshown
// item, which has no parent.
QTreeWidgetItem* COrganizationswnd::FindDeviceItem(int devId, int orgId) const
{
    int groupId = orgId;
    if (DeviceRef device{CDataManager::GetInstance()->GetDevice(devId)})
        groupId = device->nOrgID;
    QTreeWidgetItem* group = GroupItemOf(groupId);
    QTreeWidgetItem* item = m_deviceItems.value(devId, nullptr);
    return group && item && item->parent() == group ? item : nullptr;
}

// Page 0 reads the pointer it wrote into the device record; other pages search their own maps.
QTreeWidgetItem* COrganizationswnd::DeviceItemOf(int devId) const
{
    if (m_nPage != 0)
        return FindDeviceItem(devId, 0);
    DeviceRef device{CDataManager::GetInstance()->GetDevice(devId)};
    return device ? device->pTreeItem : nullptr;
}

// Checks b's parent against a through DeviceTreeBuilder::IsWithin; a b without a parent gives
// false. The move code returns when this is true.
bool COrganizationswnd::IsAncestorItem(QTreeWidgetItem* a, QTreeWidgetItem* b)
{
    return b && b->parent() && DeviceTreeBuilder::IsWithin(b->parent(), a);
}

bool COrganizationswnd::Ask(const char* key) const
{
    // When m_ask is set it replaces the dialog. Otherwise only an exec result of 1 counts as yes.
    if (m_ask)
        return m_ask(key);
    CInformation box;
    box.setText(Translate(key));
    box.showCancel();
    return box.exec() == 1;
}

// ---- Building ------------------------------------------------------------------------------------

void COrganizationswnd::BuildTree()
{
    CDataManager* mgr = CDataManager::GetInstance();
    ORG_INFO org;
    for (int r = mgr->GetFirstOrg(&org); r == 0; r = mgr->GetNextOrg(org.nOrgID, &org)) {
        // CreateOrgItem writes the item into its argument, so it gets a copy and org stays as read
        // for GetNextOrg.
        ORG_INFO copy = org;
        CreateOrgItem(copy);
    }
    for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
        const int id = d->nDevID;
        const int orgId = d->nOrgID;
        d->Release();
        ORG_INFO group;
        if (mgr->GetOrg(orgId, &group) == 0) {
            // On page 0 a group that already has an item is taken as it is. Other pages swap the
            // primary tree's pointer for their own item through CreateOrgItem. If that fails, the
            // device is not placed.
            if (!(m_nPage == 0 && group.pTreeItem) && CreateOrgItem(group) != 0)
                group.pTreeItem = nullptr;
            if (group.pTreeItem)
                CreateDeviceItem(group.pTreeItem, id);
        }
        d = mgr->GetNextDevice(id);
    }
}

int COrganizationswnd::CreateOrgItem(ORG_INFO& org)
{
    return CreateOrgItem(org, 0);
}

// Returns 0 once the group has an item in this tree (made now or earlier), -1 past kMaxGroupDepth
// or when a parent got no item, and otherwise GetOrg's failure code. A group whose parent id is
// its own id becomes a top-level item. For example, group 5 under 3 under 0 (0 being its own
// parent) makes 0 at the top, then 3, then 5.
int COrganizationswnd::CreateOrgItem(ORG_INFO& org, int depth)
{
    if (m_nPage != 0) {
        // This tree's own item, whatever the group's type: a second item is never made for a group.
        const auto found = m_groupItems.constFind(org.nOrgID);
        if (found != m_groupItems.constEnd()) {
            org.pTreeItem = found.value();
            return 0;
        }
    } else if (org.pTreeItem) {
        return 0;
    }
    if (depth > kMaxGroupDepth)
        return -1;
    QTreeWidgetItem* parentItem = nullptr;
    if (org.nParentID != org.nOrgID) {
        ORG_INFO parent;
        const int r = CDataManager::GetInstance()->GetOrg(org.nParentID, &parent);
        if (r != 0)
            return r;
        // The parent chain is built first, one level deeper each call, so a loop in the chain ends
        // at the depth limit.
        const int made = CreateOrgItem(parent, depth + 1);
        if (made != 0)
            return made;
        if (!parent.pTreeItem)
            return -1;
        parentItem = parent.pTreeItem;
    }
    const QString name = Utf8(FieldString(org.szOrgName));
    // Groups of type 0 are ordinary groups. Any other type becomes kTreeOtherGroup, which
    // slot_drag refuses as a drop target.
    QTreeWidgetItem* item = NewItem(name, org.nOrgType == 0 ? kTreeGroup : kTreeOtherGroup, org.nOrgID, 0);
    SetItemIcon(item, 0, 0);
    if (parentItem) {
        parentItem->addChild(item);
    } else {
        Devicetree->addTopLevelItem(item);
        m_pRootItem = item;
    }
    m_groupItems.insert(org.nOrgID, item);
    org.pTreeItem = item;
    // Only the primary tree stores its item in the data manager, so other pages never overwrite
    // page 0's pointer.
    if (m_nPage == 0) {
        ORG_INFO stored = org;
        CDataManager::GetInstance()->ModifyOrg(stored);
    }
    return 0;
}

void COrganizationswnd::CreateDeviceItem(QTreeWidgetItem* groupItem, int devId)
{
    CDataManager* mgr = CDataManager::GetInstance();
    DeviceRef device{mgr->GetDevice(devId)};
    if (!device || !groupItem)
        return;
    const bool ipc = IsIpcDevice(device->devcType);
    QTreeWidgetItem* item = NewItem(DeviceTreeBuilder::DeviceText(device.get()), kTreeDevice, devId, 0);
    // The device role value separates a single camera (IPC) from a device with channels.
    item->setData(0, ItemRoleDevice, ipc ? kSingleCameraMark : kDeviceMark);
    SetItemIcon(item, ipc ? 3 : 1, 1);
    // The item is mapped even when it is not shown. Without the preview right it waits in
    // m_unshownItems, and the destructor frees it.
    m_deviceItems.insert(devId, item);
    if (UserRights::HasDevicePreviewRight(devId))
        groupItem->addChild(item);
    else
        m_unshownItems.append(item);
    if (m_nPage == 0) {
        mgr->Lock();
        device->pTreeItem = item;
        mgr->Unlock();
    }
}

// A non-zero login handle counts as logged in here. These devices get their channel items and the
// logged-in icon state 0 when the page is built.
void COrganizationswnd::CreateLoggedInChannels()
{
    CDataManager* mgr = CDataManager::GetInstance();
    for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
        const int id = d->nDevID;
        if (d->lLoginHandle != 0) {
            const bool ipc = IsIpcDevice(d->devcType);
            QTreeWidgetItem* item = m_nPage == 0 ? d->pTreeItem : FindDeviceItem(id, d->nOrgID);
            slot_CreateDevChannelItem(item, id, ChannelItemsOf(*d), AlarmOutputsOf(*d), ipc);
            slot_SetDevImage(id, 0, ipc);
        }
        d->Release();
        d = mgr->GetNextDevice(id);
    }
}

// Makes a device's children only while it has none, so a repeated login notice adds nothing. IPC
// devices get no channel items, only alarm outputs.
void COrganizationswnd::slot_CreateDevChannelItem(QTreeWidgetItem* pParent, long lDevID, int nChannelNo,
                                                  int nAlarmChannel, bool bIpc)
{
    CDataManager* mgr = CDataManager::GetInstance();
    const int devId = int(lDevID);
    int totalChannels = 0;
    {
        DeviceRef device{mgr->GetDevice(devId)};
        // The item handed over may have gone while the signal was queued: this tree's current item
        // of the device is taken instead, and nothing happens for a device that is gone.
        if (!device)
            return;
        pParent = m_nPage == 0 ? device->pTreeItem : FindDeviceItem(devId, device->nOrgID);
        totalChannels = device->nTotalChannel;
    }
    // A device item that already has children keeps them, which keeps each channel from being
    // added twice.
    if (!pParent || pParent->childCount() > 0)
        return;
    if (!bIpc) {
        VG_CHANNELNAME_CFG names;
        // Zeroed first, so entries that GetDeviceChannelNames does not fill read as unnamed and
        // take the default text.
        std::memset(&names, 0, sizeof(names));
        mgr->GetDeviceChannelNames(devId, &names);
        for (int i = 0; i < nChannelNo; ++i) {
            // A channel the user may not preview gets no item. Its index is skipped, so the
            // remaining items keep their own channel numbers.
            if (!UserRights::HasPreviewRight(devId, i))
                continue;
            QString text;
            // Indexes past nTotalChannel are remote-control items. For example, with nTotalChannel
            // 4 and nChannelNo 5, index 4 gets the RemoteControl text.
            if (i >= totalChannels)
                text = Translate("LiveView.RemoteControl");
            else if (i < kNamedChannels && names.entries[i].szName[0] != 0)
                text = Utf8(FieldString(names.entries[i].szName));
            else
                text = QStringLiteral("%1%2").arg(Translate("LiveView.Channel")).arg(i + 1);
            QTreeWidgetItem* item = NewItem(text, kTreeChannel, devId, i);
            CHANNEL_STATE state;
            const bool open =
                mgr->GetChannelState(ChannelKey(devId, i).toStdString(), &state) && state.bOpen == 1;
            // Icon state 2 for a channel the data manager holds as open, 1 otherwise.
            SetItemIcon(item, 2, open ? 2 : 1);
            pParent->addChild(item);
        }
    }
    for (int n = 0; n < nAlarmChannel; ++n) {
        QTreeWidgetItem* item = NewItem(Translate("LiveView.Alarm output Channel") + QString::number(n + 1),
                                        kTreeAlarmOutput, devId, n);
        SetItemIcon(item, 4, 1);
        pParent->addChild(item);
    }
    if (!bIpc)
        pParent->setExpanded(true);
}

// ---- Following the live service and the data notifier
// ---------------------------------------------------------------------

void COrganizationswnd::slot_OnLogicMsgNotify(const Inner_Msg_t& msg)
{
    // Only the login-state message is handled; other message ids are ignored.
    if (msg.id == kNotifyLoginState)
        slot_LoginStateChanged(LoginStateNotice::Unpack(msg).devId);
}

// Logged in: channel items and icon state 0. Any other state: icon state 1, and the device's
// children are deleted while the device item stays (false).
void COrganizationswnd::slot_LoginStateChanged(long lDevID)
{
    CDataManager* mgr = CDataManager::GetInstance();
    const int devId = int(lDevID);
    const int state = mgr->GetDeviceLoginState(devId);
    DeviceRef device{mgr->GetDevice(devId)};
    if (!device)
        return;
    const bool ipc = IsIpcDevice(device->devcType);
    if (state == kLoginStateLoggedIn) {
        emit OnCreateDevChannelItem(device->pTreeItem, devId, ChannelItemsOf(*device),
                                    AlarmOutputsOf(*device), ipc);
        emit OnSetDevImage(devId, 0, ipc);
    } else {
        emit OnSetDevImage(devId, 1, ipc);
        emit OnDeleteDevTreeItem(devId, false);
    }
}

void COrganizationswnd::slot_SetDevImage(long lID, int nImage, bool bIpc)
{
    if (QTreeWidgetItem* item = DeviceItemOf(int(lID)))
        SetItemIcon(item, bIpc ? 3 : 1, nImage);
}

// For a non-IPC channel or an alarm output, the matching child item takes the icon. For an IPC
// channel, the device item itself does, with icon kind 3. Channel states, never alarm outputs, are
// also passed on to the channel items in the type-1 groups.
void COrganizationswnd::slot_SetChannelImage(long lID, int nChannel, int nImage, bool bIpc, bool bAlarm)
{
    QTreeWidgetItem* deviceItem = DeviceItemOf(int(lID));
    if (!deviceItem)
        return;
    const int iconKind = bAlarm ? 4 : (bIpc ? 3 : 2);
    const int recordKind = bAlarm ? kTreeAlarmOutput : kTreeChannel;
    if (!bIpc || bAlarm) {
        for (int i = 0; i < deviceItem->childCount(); ++i) {
            QTreeWidgetItem* child = deviceItem->child(i);
            TreeItemRecord* record = TreeRecordOf(child);
            if (!record || record->nKind != recordKind || record->nChannel != nChannel)
                continue;
            if (record->nKind == kTreeAlarmOutput)
                record->nState = nImage == 0 ? 1 : 0;
            SetItemIcon(child, iconKind, nImage);
            break;
        }
    }
    if (bIpc && !bAlarm)
        SetItemIcon(deviceItem, 3, nImage);
    if (bAlarm)
        return;
    int state = nImage;
    // IPC images are mapped before the group items take them: 2 becomes 0, 0 becomes 1, and any
    // other value stays.
    if (bIpc)
        state = nImage == 2 ? 0 : (nImage == 0 ? 1 : nImage);
    SetGroupChannelImage(int(lID), nChannel, state);
}

// Only the type-1 groups directly under group 0 are searched, and only their direct children,
// using the primary tree's group items.
void COrganizationswnd::SetGroupChannelImage(int devId, int channel, int state)
{
    CDataManager* mgr = CDataManager::GetInstance();
    ORG_INFO root;
    if (mgr->GetOrg(0, &root) != 0)
        return;
    for (int childId : root.childIds) {
        ORG_INFO group;
        if (mgr->GetOrg(childId, &group) != 0 || group.nOrgType != 1 || !group.pTreeItem)
            continue;
        for (int i = 0; i < group.pTreeItem->childCount(); ++i) {
            QTreeWidgetItem* child = group.pTreeItem->child(i);
            const TreeItemRecord* record = TreeRecordOf(child);
            // Only channel items take a channel icon; a device item in such a group keeps its own.
            if (record && record->nKind == kTreeChannel && record->nId == devId &&
                record->nChannel == channel)
                SetItemIcon(child, 2, state);
        }
    }
}

void COrganizationswnd::slot_AddDevice(long lDevID)
{
    CDataManager* mgr = CDataManager::GetInstance();
    int orgId = 0;
    {
        DeviceRef device{mgr->GetDevice(int(lDevID))};
        if (!device)
            return;
        orgId = device->nOrgID;
    }
    ORG_INFO group;
    // A device whose group cannot be read gets no item.
    if (mgr->GetOrg(orgId, &group) != 0)
        return;
    QTreeWidgetItem* groupItem = GroupItemOf(orgId);
    if (!groupItem) {
        // CreateOrgItem yields this tree's own item of the group (made when missing).
        if (CreateOrgItem(group) != 0)
            return;
        groupItem = group.pTreeItem;
    }
    CreateDeviceItem(groupItem, int(lDevID));
}

void COrganizationswnd::slot_UpdateDevice(long lDevID)
{
    QString text;
    {
        DeviceRef device{CDataManager::GetInstance()->GetDevice(int(lDevID))};
        if (!device)
            return;
        text = DeviceTreeBuilder::DeviceText(device.get());
    }
    QTreeWidgetItem* item = DeviceItemOf(int(lDevID));
    // The text is set only when it changed, which leaves the item alone on other device edits.
    if (item && item->text(0) != text) {
        item->setText(0, text);
        item->setToolTip(0, text);
    }
}

// Runs on sig_DeviceMoving, before the device record changes, so nOrgID still names the old group
// and FindDeviceItem finds the item where it stands. Nothing moves when the primary tree has no
// item for the device or the target group.
void COrganizationswnd::slot_DropDevice(long lDevID, long lOrgID)
{
    CDataManager* mgr = CDataManager::GetInstance();
    QTreeWidgetItem* deviceRef = nullptr;
    int oldOrgId = 0;
    {
        DeviceRef device{mgr->GetDevice(int(lDevID))};
        if (!device)
            return;
        deviceRef = device->pTreeItem;
        oldOrgId = device->nOrgID;
    }
    ORG_INFO group;
    if (mgr->GetOrg(int(lOrgID), &group) != 0 || !deviceRef || !group.pTreeItem)
        return;
    QTreeWidgetItem* deviceItem = deviceRef;
    QTreeWidgetItem* groupItem = group.pTreeItem;
    if (m_nPage != 0) {
        deviceItem = FindDeviceItem(int(lDevID), oldOrgId);
        groupItem = GroupItemOf(int(lOrgID));
    }
    // An unshown item has no parent and is not moved, and an item already under the target stays.
    if (!deviceItem || !groupItem || !deviceItem->parent() || deviceItem->parent() == groupItem)
        return;
    DeviceTreeBuilder::MoveItem(deviceItem, groupItem);
}

void COrganizationswnd::slot_AddGroupOrg(long lOrgID)
{
    ORG_INFO group;
    // CreateOrgItem also makes any missing parent groups, and does nothing for a group this tree
    // already shows.
    if (CDataManager::GetInstance()->GetOrg(int(lOrgID), &group) == 0)
        CreateOrgItem(group);
}

void COrganizationswnd::slot_DeleteDevTreeItem(long lID, bool bDeleteItem)
{
    slot_DeleteDevTreeItem(DeviceItemOf(int(lID)), bDeleteItem);
}

// The id is looked up in this tree's group map.
void COrganizationswnd::slot_DeleteOrgItem(long lDevID, bool bDelete)
{
    slot_DeleteDevTreeItem(GroupItemOf(int(lDevID)), bDelete);
}

// Children are always deleted. The node itself is deleted only when bDeleteItem is true and it is
// not the first top-level item. For example, a logout of a device with four channels deletes the
// four channel items and keeps the device item.
void COrganizationswnd::slot_DeleteDevTreeItem(QTreeWidgetItem* pCurNode, bool bDeleteItem)
{
    if (!pCurNode)
        return;
    // Deleting a child item takes it out of its parent, so child(0) walks through all n children.
    for (int n = pCurNode->childCount(); n > 0; --n)
        slot_DeleteDevTreeItem(pCurNode->child(0), true);
    if (pCurNode == Devicetree->topLevelItem(0) || !bDeleteItem)
        return;
    TreeItemRecord* record = TreeRecordOf(pCurNode);
    if (record && (record->nKind == kTreeGroup || record->nKind == kTreeOtherGroup)) {
        m_groupItems.remove(record->nId);
        ORG_INFO group;
        // Only the primary tree's own reference is cleared; the other trees never wrote one.
        if (m_nPage == 0 && CDataManager::GetInstance()->GetOrg(record->nId, &group) == 0 &&
            group.pTreeItem == pCurNode) {
            group.pTreeItem = nullptr;
            CDataManager::GetInstance()->ModifyOrg(group);
        }
    }
    // The map entry is dropped only when it still names this item.
    if (record && record->nKind == kTreeDevice && m_deviceItems.value(record->nId) == pCurNode)
        m_deviceItems.remove(record->nId);
    if (record && record->nKind == kTreeDevice && m_nPage == 0) {
        CDataManager* mgr = CDataManager::GetInstance();
        if (DeviceRef device{mgr->GetDevice(record->nId)}) {
            mgr->Lock();
            if (device->pTreeItem == pCurNode)
                device->pTreeItem = nullptr;
            mgr->Unlock();
        }
    }
    if (pCurNode == m_pRootItem)
        m_pRootItem = nullptr;
    m_unshownItems.removeOne(pCurNode);
    delete record;
    delete pCurNode;
}

// ---- Opening channels ------------------------------------------------------------------------------

void COrganizationswnd::OnNMDblclkTree1(const QModelIndex& index)
{
    // Acts only when the double-clicked index is the current item. The target -1 lets
    // ChannelAction choose the window.
    if (!index.isValid() || Devicetree->currentIndex() != index)
        return;
    ActOnItem(Devicetree->currentItem(), -1);
}

void COrganizationswnd::slot_DragEvent(QTreeWidgetItem* item, int nWndIndex)
{
    if (!item || nWndIndex < 0 || nWndIndex >= CAppContext::kLiveWindows)
        return;
    // Only items of a device and organisation tree carry a TreeItemRecord; the other trees' items
    // (which a pane may also take) hold plain numbers under the same role.
    bool ours = false;
    // Walks up the QObject parents of the item's tree; an item from any organisation page counts.
    for (QObject* o = item->treeWidget(); o && !ours; o = o->parent())
        ours = qobject_cast<COrganizationswnd*>(o) != nullptr;
    if (ours)
        ActOnItem(item, nWndIndex);
}

void COrganizationswnd::ActOnItem(QTreeWidgetItem* item, int target)
{
    const TreeItemRecord* record = TreeRecordOf(item);
    if (!record)
        return;
    switch (record->nKind) {
    // Activating a non-IPC device can only log it in. An IPC device is treated as its channel 0
    // under the device stream rule.
    case kTreeDevice: {
        CDataManager* mgr = CDataManager::GetInstance();
        bool ipc = false;
        {
            DeviceRef device{mgr->GetDevice(record->nId)};
            if (!device)
                return;
            ipc = IsIpcDevice(device->devcType);
        }
        if (!ipc) {
            // Logging it in changes it for every page: only with the Devices page's right.
            if (mgr->GetDeviceLoginState(record->nId) == kLoginStateLoggedOut &&
                UserRights::HasMenuRight(MenuRights::kDevices))
                CRealPlayHandle::GetInstance()->LoginDevice(record->nId);
            return;
        }
        ChannelAction(record->nId, 0, target, true);
        return;
    }
    case kTreeChannel:
        ChannelAction(record->nId, record->nChannel, target, false);
        return;
    case kTreeAlarmOutput:
        // Switching the output changes the device for every user: the request asks for the user's right.
        CConfigureHandle::GetInstance()->IoControl(record->nId, record->nChannel, 1, record->nState == 0);
        return;
    default:
        return;
    }
}

// An open channel is closed in every window, after the recording question if it records. Otherwise
// it is opened in a chosen or given window.
void COrganizationswnd::ChannelAction(int devId, int channel, int target, bool deviceRule)
{
    CAppContext* ctx = CAppContext::GetInstance();
    CDataManager* mgr = CDataManager::GetInstance();
    const std::string key = ChannelKey(devId, channel).toStdString();
    const bool channelRecords = mgr->GetChannelRecording(key) != 0;
    CHANNEL_STATE state;
    bool open = mgr->GetChannelState(key, &state) && state.bOpen == 1;
    if (open) {
        // The live module stores a channel as closed once it has handled the close of its last
        // window, so a channel whose windows were all closed a moment ago (close all, then the same
        // channel dropped again) still reads as open: it opens, after those closes.
        const auto lock = CAppContext::LockWndStates();
        open = ChannelShownInAWindow(devId, channel);
    }
    if (open) {
        if (channelRecords && !Ask(kRecordQuestion))
            return;
        CRealPlayHandle::GetInstance()->CloseChannelViews(devId, channel);
        return;
    }

    bool polling = false;
    bool windowRecords = false;
    int nextActive = 0;
    {
        // The window states are read under the lock. The lock is released before the questions, so
        // a modal dialog never holds it.
        const auto lock = CAppContext::LockWndStates();
        if (target < 0) {
            const OpenTarget chosen =
                ChooseOpenWindow(ShownPanes(false), ctx->nActiveWnd[m_nPage].load(), [&](int pane) {
                    const CPlayWndInfo* w = ctx->GetLiveWndState(m_nPage, pane);
                    return w && w->nState == 0;
                });
            target = chosen.window;
            nextActive = chosen.nextActive;
        } else {
            nextActive = NextActiveAfter(ShownPanes(false), target);
        }
        const CPlayWndInfo* wnd = ctx->GetLiveWndState(m_nPage, target);
        if (!wnd)
            return;
        polling = ctx->GetRunState().bTourRunning != 0 && wnd->nWndKind == WND_KIND_TOUR;
        windowRecords = wnd->bLocalRecord != 0;
    }
    if (polling && !Ask(kPollingQuestion))
        return;
    if ((channelRecords || windowRecords) && !Ask(kRecordQuestion))
        return;

    // The order of the overrides decides the stream. Under the device rule, a cloud model wins
    // (stream 2). Under the channel rule, the main-stream-only family wins (stream 1). Either
    // override turns following off.
    int stream = WantedStreamType(ctx->nLiveShowMode.load());
    int follow = 1;
    {
        DeviceRef device{mgr->GetDevice(devId)};
        if (device && deviceRule) {
            if (device->devcFac == kFamilyMainStreamOnly) {
                stream = 1;
                follow = 0;
            }
            if (device->Model >= CONNECT_CLOUD_ID) {
                stream = 2;
                follow = 0;
            }
        } else if (device) {
            if (device->Model >= CONNECT_CLOUD_ID) {
                stream = 2;
                follow = 0;
            }
            if (device->devcFac == kFamilyMainStreamOnly) {
                stream = 1;
                follow = 0;
            }
        }
    }
    // A screen channel always opens with stream 1 and no following, but only for channel items.
    if (!deviceRule && mgr->IsScreenChannel(devId, channel)) {
        stream = 1;
        follow = 0;
    }
    // Window numbers carry the page: page 2, pane 5 gives 2005. The next active window takes the
    // same base.
    const int pageBase = m_nPage * 1000;
    CRealPlayHandle::GetInstance()->OpenLiveView(devId, channel, stream, pageBase + target,
                                                 WND_KIND_LIVE_USER, 1, 0, 0, 0, follow);
    LiveService::Instance()->setActiceWnd(pageBase + nextActive);
}

// ---- Moving items inside the tree ----------------------------------------------------------------

void COrganizationswnd::slot_drag(QTreeWidgetItem* childpnode, QTreeWidgetItem* fatherpnode)
{
    const TreeItemRecord* child = TreeRecordOf(childpnode);
    const TreeItemRecord* father = TreeRecordOf(fatherpnode);
    // Only devices and groups move, and only into a group of kind kTreeGroup. Any other
    // combination, an alarm output among them, does nothing.
    if (!child || !father || child->nKind == kTreeChannel || father->nKind != kTreeGroup)
        return;
    // A move changes the device store: only a user with the Devices page's right makes it.
    if (!UserRights::MayChange(MenuRights::kDevices, "move a device or group"))
        return;
    CDataManager* mgr = CDataManager::GetInstance();
    const int targetId = father->nId;
    if (child->nKind == kTreeDevice) {
        DeviceRef device{mgr->GetDevice(child->nId)};
        if (!device || device->nOrgID == targetId)
            return;
        // The trees move the item while the record still names the old group.
        DataNotifier::Instance()->DeviceMoving(child->nId, targetId);
        mgr->Lock();
        // The record is copied under the manager's lock, the same lock that guards the pTreeItem
        // writes, and changed outside it.
        DEVICE_INFO changed = *device;
        mgr->Unlock();
        changed.nOrgID = targetId;
        mgr->ModifyDevice(child->nId, &changed);
        return;
    }
    if (child->nKind == kTreeGroup) {
        ORG_INFO group;
        // Nothing happens when the group is already under the target, or when the target lies
        // inside the group being moved.
        if (mgr->GetOrg(child->nId, &group) != 0 || group.nParentID == targetId)
            return;
        if (IsAncestorItem(childpnode, fatherpnode))
            return;
        // Stored first: a move the data manager refuses (too deep, or inside itself) is not shown.
        const int childId = child->nId;
        group.nParentID = targetId;
        if (mgr->ModifyOrg(group) != 0)
            return;
        // Every tree moves its item through slot_DropGroup once the store has accepted the move.
        DataNotifier::Instance()->GroupMoved(childId, targetId);
    }
}

// Both groups must have a primary-tree item. Other pages then use their own items. A move into
// itself, into its current parent, or into its own subtree is refused.
void COrganizationswnd::slot_DropGroup(long nchildID, long nfatherID)
{
    CDataManager* mgr = CDataManager::GetInstance();
    ORG_INFO child, father;
    if (mgr->GetOrg(int(nchildID), &child) != 0 || mgr->GetOrg(int(nfatherID), &father) != 0)
        return;
    if (!child.pTreeItem || !father.pTreeItem)
        return;
    QTreeWidgetItem* childItem = child.pTreeItem;
    QTreeWidgetItem* fatherItem = father.pTreeItem;
    if (m_nPage != 0) {
        childItem = GroupItemOf(int(nchildID));
        fatherItem = GroupItemOf(int(nfatherID));
    }
    if (!childItem || !fatherItem || childItem == fatherItem || !childItem->parent() ||
        childItem->parent() == fatherItem || IsAncestorItem(childItem, fatherItem))
        return;
    DeviceTreeBuilder::MoveItem(childItem, fatherItem);
}
