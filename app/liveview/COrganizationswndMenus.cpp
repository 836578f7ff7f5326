// The device tree's context menus and what their entries do: the item menu by kind, login state,
// family, connection and rights (TreeMenuRules), the empty-space menu, the group dialogs, and the
// relabelling of a device's channel items after its channel names were read. Outward calls go
// through the tree menu port (TreeMenuPort).
#include <QAction>
#include <QMenu>
#include <cstring>

#include "CAppContext.h"
#include "CChannelNameWidget.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CInitLanguage.h"
#include "COrganizationswnd.h"
#include "CPlayWndInfo.h"
#include "LiveRules.h"
#include "TextKey.h"
#include "TreeMenuPort.h"
#include "TreeMenuRules.h"
#include "UserRights.h"

namespace {

constexpr int kFirstMenuId = 300;
constexpr int kLastMenuId = 329;
// The audio format the tree hands to a talk request.
constexpr int kTalkAudioFormat = 2;
// The questions before an entry stops a tour's window or a local recording (language keys).
// clang-format off
constexpr const char* kPollingQuestion = TEXT_KEY("LiveView.The window is polling now,the operation will stop polling until you close the window again,continue or not?");
constexpr const char* kRecordQuestion = TEXT_KEY("LiveView.This operation will stop local record,continue or not?");
// "Open all" with more channels than the panes shown: %1 the channels left closed.
constexpr const char* kNotFittedText = TEXT_KEY("LiveView.%1 channel(s) did not fit into the panes shown and were not opened.");
// clang-format on

TreeItemRecord* RecordOfIndex(const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    const qlonglong address = index.siblingAtColumn(0).data(Qt::UserRole + 1).toLongLong();
    return reinterpret_cast<TreeItemRecord*>(static_cast<intptr_t>(address));
}

// The root group (its own parent) holds every other group and device: nobody deletes it.
bool IsRootGroup(int orgId)
{
    ORG_INFO org;
    return CDataManager::GetInstance()->GetOrg(orgId, &org) == 0 && org.nParentID == org.nOrgID;
}

// Runs a menu of the entries; the chosen action reaches the tree's Onmenutriggered.
void RunMenu(COrganizationswnd* tree, const std::vector<TreeMenuEntry>& entries)
{
    if (entries.empty())
        return;
    QMenu menu;
    menu.setObjectName(QStringLiteral("treeMenu"));
    for (const TreeMenuEntry& entry : entries) {
        QAction* action = menu.addAction(Translate(entry.key));
        action->setData(entry.id);
    }
    QObject::connect(&menu, &QMenu::triggered, tree, &COrganizationswnd::Onmenutriggered);
    CurrentTreeMenuPort().runMenu(menu);
}

// What a device entry that needs a page's right asks for, in the log's plain words.
QString DeviceEntryAction(int id)
{
    switch (id) {
    case kMenuLogin:
        return QStringLiteral("log in");
    case kMenuLogout:
        return QStringLiteral("log out");
    case kMenuSyncTime:
        return QStringLiteral("set the clock of");
    case kMenuRemoteConfig:
        return QStringLiteral("open the remote configuration of");
    case kMenuRefreshChanName:
        return QStringLiteral("rename the channels of");
    default:
        return QStringLiteral("take menu entry %1 of").arg(id);
    }
}
} // namespace

void COrganizationswnd::slot_rightclick(const QModelIndex& index)
{
    const TreeItemRecord* record = RecordOfIndex(index);
    if (!record)
        return;
    CAppContext* ctx = CAppContext::GetInstance();
    TreeMenuFacts facts;
    facts.kind = record->nKind;
    if (record->nKind == kTreeGroup) {
        facts.rootGroup = IsRootGroup(record->nId);
    } else {
        CDataManager* data = CDataManager::GetInstance();
        DeviceRef device(data->GetDevice(record->nId));
        if (!device)
            return;
        facts.deviceKnown = true;
        facts.loginState = data->GetDeviceLoginState(record->nId);
        facts.devType = device->devcType;
        facts.fac = device->devcFac;
        facts.connectMode = device->Model;
        facts.talkChannels = device->nTalkChannel;
        facts.loginByte = device->bLoginFlag;
        facts.loginWord = device->nLoginFlag;
        facts.talking = ctx->lTalkDevID.load() == device->nDevID;
    }
    RunMenu(this, TreeItemMenu(facts));
}

void COrganizationswnd::slot_RClickAddGroup()
{
    RunMenu(this, TreeSpaceMenu());
}

void COrganizationswnd::Onmenutriggered(QAction* action)
{
    if (!action)
        return;
    bool isInt = false;
    const int id = action->data().toInt(&isInt);
    if (!isInt || id < kFirstMenuId || id > kLastMenuId)
        return;
    switch (id) {
    case kMenuDelGroup:
        slot_DelGroup_click();
        return;
    case kMenuAddGroup:
        slot_AddGroup_click();
        return;
    case kMenuEditGroup:
        slot_EditGroup_click();
        return;
    default:
        break;
    }
    const TreeItemRecord* item = TreeRecordOf(Devicetree->currentItem());
    if (!item)
        return;
    // Copies: a question below runs a modal loop in which the item may be deleted.
    const int kind = item->nKind;
    const int devId = item->nId;
    const int channel = item->nChannel;

    CAppContext* ctx = CAppContext::GetInstance();
    CDataManager* data = CDataManager::GetInstance();
    const TreeMenuPort& port = CurrentTreeMenuPort();
    const int page = m_nPage;
    const int active = ctx->nActiveWnd[page].load();
    bool polling = false;
    bool activeRecords = false;
    {
        auto lock = CAppContext::LockWndStates();
        if (const CPlayWndInfo* wnd = ctx->GetLiveWndState(page, active)) {
            polling = wnd->nWndKind == WND_KIND_TOUR;
            activeRecords = wnd->bLocalRecord != 0;
        }
    }

    if (id == kMenuMainStream || id == kMenuSubStream) {
        const std::string key = QStringLiteral("%1:%2").arg(devId).arg(channel).toStdString();
        CHANNEL_STATE state;
        bool open = data->GetChannelState(key, &state) && state.bOpen == 1;
        if (open) {
            // Until the live module has handled the closes of its last windows (close all a moment
            // ago), a channel still reads as open: only a window showing it makes it open here.
            const auto lock = CAppContext::LockWndStates();
            open = ChannelShownInAWindow(devId, channel);
        }
        const bool recording = open && data->GetChannelRecording(key) != 0;
        const ChannelStreamPlan plan =
            PlanChannelStream(id, open, open ? state.nStreamType : 0, recording, polling, activeRecords);
        if (plan.askPolling && !Ask(kPollingQuestion))
            return;
        if (plan.askRecord && !Ask(kRecordQuestion))
            return;
        if (plan.closeViews)
            port.closeChannelViews(devId, channel);
        if (plan.open)
            port.openLiveView(devId, channel, plan.stream, page * 1000 + active, 0);
        return;
    }

    if (kind != kTreeDevice)
        return;
    // Entries that change the device for every user act only with the right their menu asks for,
    // whatever reaches them (a menu of an earlier user's rights, a stray action); the request handles
    // check again.
    if (const int right = DeviceEntryRight(id);
        right != 0 &&
        !UserRights::MayChange(right, QStringLiteral("%1 device %2").arg(DeviceEntryAction(id)).arg(devId)))
        return;
    if (id == kMenuSyncTime) {
        port.syncTime(devId);
        return;
    }
    DeviceRef device(data->GetDevice(devId));
    if (!device)
        return;
    switch (id) {
    case kMenuRefreshChanName:
        port.editChannelNames(*ChannelNameEditor(), devId, device->nTotalChannel);
        break;
    case kMenuRemoteConfig:
        Devicetree->setCursor(Qt::WaitCursor);
        if (device->devcFac == 12)
            port.getDevConfig(devId);
        else
            port.showRemoteConfigure(devId);
        Devicetree->setCursor(Qt::ArrowCursor);
        break;
    case kMenuTalk: {
        const int talking = ctx->lTalkDevID.load();
        if (talking == devId) {
            port.stopTalk(devId);
            break;
        }
        port.stopAllSound();
        if (talking != 0)
            port.stopTalk(talking);
        port.startTalk(devId, kTalkAudioFormat);
        break;
    }
    case kMenuOpenAll:
    case kMenuOpenAllMain:
    case kMenuOpenAllSub: {
        const int channelCount = device->nTotalChannel;
        if (const int wanted = OpenAllWantedSplit(channelCount, PageSplit()))
            emit sig_ChangeWndNum(wanted);
        // Only the channels the user may watch (the tree shows no others).
        std::vector<int> channels;
        for (int c = 0; c < channelCount; ++c)
            if (UserRights::HasPreviewRight(devId, c))
                channels.push_back(c);
        // The split change above has made the page's active window one it shows.
        const int activeNow = ctx->nActiveWnd[page].load();
        PaneGroup shown = ShownPanes(true);
        if (shown.count <= 0)
            shown = SplitGroupOf(activeNow, PageSplit());
        const OpenAllPlan plan =
            PlanOpenAll(id, channels, shown, activeNow, ctx->nLiveShowMode.load(), device->Model);
        for (const OpenAllPlan::Fill& fill : plan.fills) {
            port.closeChannelViews(devId, fill.channel);
            port.openLiveView(devId, fill.channel, plan.stream, page * 1000 + fill.window, plan.follow);
        }
        if (plan.moveActive)
            port.setActiveWnd(page * 1000 + plan.nextWindow);
        if (plan.notFitted > 0)
            port.notice(Translate(kNotFittedText).arg(plan.notFitted));
        break;
    }
    case kMenuCloseAll:
        for (int c = 0; c < device->nTotalChannel; ++c)
            port.closeChannelViews(devId, c);
        break;
    case kMenuLogin:
        port.loginDevice(devId);
        break;
    case kMenuLogout:
        port.logoutDevice(devId);
        break;
    default:
        break;
    }
}

// The group entries change the device store: they act only for a user with the Devices page's right,
// whatever reaches them (a menu of an earlier user's rights, a stray action).
void COrganizationswnd::slot_AddGroup_click()
{
    if (!UserRights::MayChange(MenuRights::kDevices, "add a group"))
        return;
    CurrentTreeMenuPort().groupDialog(false, 0);
}

void COrganizationswnd::slot_EditGroup_click()
{
    const TreeItemRecord* record = TreeRecordOf(Devicetree->currentItem());
    if (!record || record->nKind != kTreeGroup ||
        !UserRights::MayChange(MenuRights::kDevices, "change a group"))
        return;
    CurrentTreeMenuPort().groupDialog(true, record->nId);
}

void COrganizationswnd::slot_DelGroup_click()
{
    const TreeItemRecord* record = TreeRecordOf(Devicetree->currentItem());
    if (!record || record->nKind != kTreeGroup || IsRootGroup(record->nId) ||
        !UserRights::MayChange(MenuRights::kDevices, "delete a group"))
        return;
    const int orgId = record->nId;
    if (!Ask(TEXT_KEY("LiveView.Are you sure to delete the groud?")))
        return;
    ORG_INFO org;
    if (CDataManager::GetInstance()->GetOrg(orgId, &org) != 0)
        return;
    CurrentTreeMenuPort().delGroupOrg(org);
}

void COrganizationswnd::slot_EditGroup(long lID)
{
    ORG_INFO org;
    if (CDataManager::GetInstance()->GetOrg(static_cast<int>(lID), &org) != 0 || !org.pTreeItem)
        return;
    QTreeWidgetItem* item = m_nPage == 0 ? org.pTreeItem : FindOrgItem(m_pRootItem, static_cast<int>(lID));
    if (!item)
        return;
    const QString name = QString::fromUtf8(
        org.szOrgName, static_cast<qsizetype>(strnlen(org.szOrgName, sizeof org.szOrgName)));
    item->setText(0, name);
    item->setToolTip(0, name);
}

void COrganizationswnd::slot_sort_click() {}

void COrganizationswnd::slot_RefreshChannelName(long lDevID)
{
    CDataManager* data = CDataManager::GetInstance();
    const int devId = static_cast<int>(lDevID);
    if (m_channelNames) {
        VG_CHANNELNAME_CFG stored;
        std::memset(&stored, 0, sizeof stored);
        const int result = data->GetDeviceChannelNames(devId, &stored);
        m_channelNames->onGetChannelName(lDevID, stored, result);
    }
    DeviceRef device(data->GetDevice(devId));
    if (!device || !device->pTreeItem)
        return;
    QTreeWidgetItem* deviceItem = m_nPage == 0 ? device->pTreeItem : FindDeviceItem(devId, device->nOrgID);
    if (!deviceItem)
        return;
    VG_CHANNELNAME_CFG names;
    std::memset(&names, 0, sizeof names);
    const int result = data->GetDeviceChannelNames(devId, &names);
    for (int i = 0; i < deviceItem->childCount(); ++i) {
        QTreeWidgetItem* child = deviceItem->child(i);
        const TreeItemRecord* record = TreeRecordOf(child);
        if (!record || record->nKind != kTreeChannel)
            continue;
        // Labelled by the item's own channel: a channel hidden for lack of the preview right leaves
        // no child, so the child's position may be lower than its channel.
        const QString label = ChannelItemLabel(record->nChannel, device->nTotalChannel, result, names);
        child->setText(0, label);
        child->setToolTip(0, label);
    }
}

// The tree's labels stay; the editor, when it waits for this device, learns that the read failed.
void COrganizationswnd::slot_GetChannelNameRes(long lDevID, int nResult)
{
    if (m_channelNames)
        m_channelNames->onGetChannelName(lDevID, VG_CHANNELNAME_CFG{}, nResult);
}

CChannelNameWidget* COrganizationswnd::ChannelNameEditor()
{
    if (!m_channelNames) {
        m_channelNames = std::make_unique<CChannelNameWidget>();
        connect(m_channelNames.get(), &CChannelNameWidget::sig_readFailed, this, [](int) {
            CurrentTreeMenuPort().notice(Translate(TEXT_KEY("Config.tip.Get param error!")));
        });
    }
    return m_channelNames.get();
}

void COrganizationswnd::slot_SetChannelResult(long /*lDevD*/, int nReslut)
{
    if (nReslut != 0)
        CurrentTreeMenuPort().notice(Translate(TEXT_KEY("Config.tip.Set param error!")));
}
