/*
 * Decides the device tree's context menus and the plans its actions follow, without touching
 * widgets. TreeItemMenu reads a TreeMenuFacts snapshot and picks entries, and Offer filters some
 * of them by the user's rights through DeviceEntryRight. Group editing depends on the Devices
 * right. The window helpers work on a PaneGroup of consecutive live windows. SplitGroupOf and
 * ShownPaneGroup find the visible group, then ChooseOpenWindow and PlanOpenAll walk it with
 * PaneGroup::After, starting at the active window when it is visible. PlanChannelStream decides
 * whether a stream entry opens or closes a channel and which confirmations to ask first, and
 * ChannelItemLabel names a channel item from the device's name table.
 */
#include "TreeMenuRules.h"

#include <algorithm>
#include <cstring>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "TextKey.h"
#include "TreeItemRecord.h"
#include "UserRights.h"

namespace {

constexpr TreeMenuEntry kRemoteConfig{kMenuRemoteConfig, TEXT_KEY("LiveView.RemoteConfig")};
constexpr TreeMenuEntry kSyncTime{kMenuSyncTime, TEXT_KEY("LiveView.Sync time")};
constexpr TreeMenuEntry kStartTalk{kMenuTalk, TEXT_KEY("LiveView.StartTalk")};
// Start and stop share kMenuTalk, so the handler decides by the device's talk state.
constexpr TreeMenuEntry kStopTalk{kMenuTalk, TEXT_KEY("LiveView.StopTalk")};
constexpr TreeMenuEntry kRefreshNames{kMenuRefreshChanName, TEXT_KEY("LiveView.Refresh ChanName")};
constexpr TreeMenuEntry kMainStream{kMenuMainStream, TEXT_KEY("LiveView.Main Stream")};
constexpr TreeMenuEntry kSubStream{kMenuSubStream, TEXT_KEY("LiveView.Extern Stream")};
constexpr TreeMenuEntry kOpenAll{kMenuOpenAll, TEXT_KEY("LiveView.Open All Channel")};
constexpr TreeMenuEntry kOpenAllMain{kMenuOpenAllMain, TEXT_KEY("LiveView.Open All MainStream")};
constexpr TreeMenuEntry kOpenAllSub{kMenuOpenAllSub, TEXT_KEY("LiveView.Open All SubStream")};
constexpr TreeMenuEntry kCloseAll{kMenuCloseAll, TEXT_KEY("LiveView.Close All Channel")};
constexpr TreeMenuEntry kDelGroup{kMenuDelGroup, TEXT_KEY("LiveView.Delete Group")};
constexpr TreeMenuEntry kAddGroup{kMenuAddGroup, TEXT_KEY("LiveView.Add Group")};
constexpr TreeMenuEntry kEditGroup{kMenuEditGroup, TEXT_KEY("LiveView.Edit Group")};
constexpr TreeMenuEntry kLogin{kMenuLogin, TEXT_KEY("LiveView.Login")};
constexpr TreeMenuEntry kLogout{kMenuLogout, TEXT_KEY("LiveView.Logout")};

// Family keys with menu rules of their own.
constexpr int kFacConfigurable = 0; // remote configuration and clock sync
constexpr int kFacPlain = 1;        // logged in: clock sync and streams for cameras only
constexpr int kFacMainAndSub = 4;   // open-all offers main and sub stream
constexpr int kFacNoNames6 = 6;     // no channel names to read
constexpr int kFacNoNames7 = 7;
constexpr int kFacSyncOnly = 10;  // clock sync always
constexpr int kFacNoStreams = 12; // no stream entries; configuration through the request
constexpr int kConnectCloud = 3;  // connection methods from 3 on go through a relay

// Whether the user holds the right of the Devices page, which every change of groups and devices
// from a device tree needs.
bool MayEditDeviceStore()
{
    return UserRights::HasMenuRight(MenuRights::kDevices);
}

// Adds the entry when the user holds the right it needs (DeviceEntryRight).
void Offer(const TreeMenuEntry& entry, std::vector<TreeMenuEntry>* out)
{
    // A right of 0 means the entry needs none. Entries pushed directly elsewhere (streams, talk,
    // open and close all) skip this check.
    const int right = DeviceEntryRight(entry.id);
    if (right == 0 || UserRights::HasMenuRight(right))
        out->push_back(entry);
}

void DeviceMenu(const TreeMenuFacts& f, std::vector<TreeMenuEntry>* out)
{
    const bool single = IsSingleChannelDevice(f.devType);
    // Login state 0 offers Login, plus stream entries for single cameras outside family 12.
    if (f.loginState == 0) {
        if (single && f.fac != kFacNoStreams) {
            out->push_back(kMainStream);
            out->push_back(kSubStream);
        }
        Offer(kLogin, out);
        return;
    }
    // Any login state other than 0 and 2 leaves the menu empty.
    if (f.loginState != 2)
        return;
    if (f.fac == kFacPlain) {
        if (single) {
            Offer(kSyncTime, out);
            out->push_back(kMainStream);
            out->push_back(kSubStream);
        }
        Offer(kLogout, out);
        return;
    }
    // Configuration needs family 0, a device type other than 3, and loginWord 0. It also needs a
    // connect mode other than exactly 3, or loginByte 1.
    const bool configurable = f.fac == kFacConfigurable && f.devType != 3 &&
                              (f.connectMode != kConnectCloud || f.loginByte == 1) && f.loginWord == 0;
    if (configurable)
        Offer(kRemoteConfig, out);
    if (configurable || f.fac == kFacSyncOnly)
        Offer(kSyncTime, out);
    // Talk needs at least one talk channel and loginWord 0.
    if (f.talkChannels > 0 && f.loginWord == 0)
        out->push_back(f.talking ? kStopTalk : kStartTalk);
    if (f.fac != kFacNoNames6 && f.fac != kFacNoNames7 && !single)
        Offer(kRefreshNames, out);
    // A single camera of family 12 falls into the else branch: it gets Close All but no open
    // entries.
    if (single && f.fac != kFacNoStreams) {
        out->push_back(kMainStream);
        out->push_back(kSubStream);
    } else {
        if (f.fac != kFacNoStreams) {
            // Connect mode 3 offers only the sub stream for opening all channels.
            if (f.connectMode == kConnectCloud) {
                out->push_back(kOpenAllSub);
            } else if (f.fac == kFacMainAndSub) {
                out->push_back(kOpenAllMain);
                out->push_back(kOpenAllSub);
            } else {
                out->push_back(kOpenAll);
            }
        }
        out->push_back(kCloseAll);
    }
    Offer(kLogout, out);
}

} // namespace

int DeviceEntryRight(int id)
{
    switch (id) {
    case kMenuLogin:
    case kMenuLogout:
    case kMenuSyncTime:
        return MenuRights::kDevices;
    case kMenuRemoteConfig:
    case kMenuRefreshChanName:
        return MenuRights::kDevicesCfg;
    default:
        return 0;
    }
}

bool IsSingleChannelDevice(int devType)
{
    return devType == 2 || devType == 3;
}

std::vector<TreeMenuEntry> TreeItemMenu(const TreeMenuFacts& facts)
{
    std::vector<TreeMenuEntry> out;
    // Only kTreeGroup gets group entries. kTreeOtherGroup and alarm outputs match none of the
    // branches below, so their menu comes back empty.
    if (facts.kind == kTreeGroup) {
        if (!MayEditDeviceStore())
            return out;
        // A root group can be edited but never deleted.
        if (!facts.rootGroup)
            out.push_back(kDelGroup);
        out.push_back(kEditGroup);
        return out;
    }
    if (!facts.deviceKnown)
        return out;
    if (facts.kind == kTreeChannel)
        out = {kMainStream, kSubStream};
    else if (facts.kind == kTreeDevice)
        DeviceMenu(facts, &out);
    return out;
}

std::vector<TreeMenuEntry> TreeSpaceMenu()
{
    if (!MayEditDeviceStore())
        return {};
    return {kAddGroup};
}

int OpenAllWantedSplit(int channels, int split)
{
    // Example: 16 channels with split 9 gives 16; 4 channels with split 9 gives 0, meaning the
    // split stays.
    return split < channels ? channels : 0;
}

PaneGroup SplitGroupOf(int pane, int split)
{
    const int windows = CAppContext::kLiveWindows;
    if (split < 1 || pane < 0 || pane >= windows)
        return {};
    // Example: split 4 and pane 6 give first 4 and count 4; the min shortens a last group that
    // would run past the window count.
    const int first = (pane / split) * split;
    return {first, std::min(split, windows - first)};
}

PaneGroup ShownPaneGroup(int currentPage, int perPage, int showMode, int activePane, bool wholePage)
{
    if (perPage < 1 || currentPage < 0)
        return {};
    const PaneGroup page = SplitGroupOf(currentPage * perPage, perPage);
    // Show mode 2 narrows the view to the active pane alone, unless the whole page is asked for or
    // the active pane lies off the page.
    if (showMode == 2 && !wholePage && page.Contains(activePane))
        return {activePane, 1};
    return page;
}

OpenTarget ChooseOpenWindow(const PaneGroup& shown, int activeWindow, const std::function<bool(int)>& idle)
{
    const int windows = CAppContext::kLiveWindows;
    OpenTarget out;
    if (shown.count <= 0) {
        // When nothing is shown, the active window is clamped into range and the next active
        // window is the one after it, capped at the last window.
        out.window = std::clamp(activeWindow, 0, windows - 1);
        out.nextActive = std::min(out.window + 1, windows - 1);
        return out;
    }
    // The search visits at most shown.count panes from start. If none is idle, the target stays at
    // start even though that pane is busy.
    const int start = shown.Contains(activeWindow) ? activeWindow : shown.first;
    out.window = start;
    for (int k = 0, pane = start; k < shown.count; ++k, pane = shown.After(pane)) {
        if (idle(pane)) {
            out.window = pane;
            break;
        }
    }
    out.nextActive = shown.After(out.window);
    return out;
}

int NextActiveAfter(const PaneGroup& shown, int target)
{
    if (shown.Contains(target))
        return shown.After(target);
    // A target outside the shown group just steps to the next index, capped at the last window.
    return std::min(target + 1, CAppContext::kLiveWindows - 1);
}

OpenAllPlan PlanOpenAll(int id, const std::vector<int>& channels, const PaneGroup& shown, int activeWindow,
                        int showMode, int connectMode)
{
    OpenAllPlan plan;
    if (id == kMenuOpenAll) {
        // Connect modes 3 and up force stream 2 with no follow. Otherwise the stream depends on
        // show mode, and follow is 1 only for a plain open-all.
        if (connectMode >= kConnectCloud) {
            plan.stream = 2;
            plan.follow = 0;
        } else {
            plan.stream = showMode == 0 ? 2 : 1;
            plan.follow = 1;
        }
    } else {
        plan.stream = id == kMenuOpenAllMain ? 1 : 2;
        plan.follow = 0;
    }
    // Only the open-all-sub entry leaves the active window where it is.
    plan.moveActive = id != kMenuOpenAllSub;
    if (shown.count <= 0) {
        // With nothing shown, no window is filled and every channel counts as not fitted.
        plan.notFitted = int(channels.size());
        plan.nextWindow = activeWindow;
        return plan;
    }
    int w = shown.Contains(activeWindow) ? activeWindow : shown.first;
    for (int channel : channels) {
        // At most shown.count channels are placed. Example: 4 shown windows and 6 channels give 4
        // fills and notFitted 2.
        if (int(plan.fills.size()) == shown.count)
            break;
        plan.fills.push_back({channel, w});
        w = shown.After(w);
    }
    plan.notFitted = int(channels.size() - plan.fills.size());
    plan.nextWindow = w;
    return plan;
}

ChannelStreamPlan PlanChannelStream(int id, bool channelOpen, int channelStream, bool channelRecording,
                                    bool activePolling, bool activeRecording)
{
    ChannelStreamPlan plan;
    // Any id other than kMenuMainStream means stream 2.
    plan.stream = id == kMenuMainStream ? 1 : 2;
    if (channelOpen && channelStream == plan.stream) {
        // The stream that already plays: the entry closes the channel everywhere.
        plan.askRecord = channelRecording;
        plan.closeViews = true;
        return plan;
    }
    // The polling question is asked only on the opening path, never when the entry just closes the
    // channel.
    plan.askPolling = activePolling;
    if (channelOpen) {
        // Switching the stream of an open channel asks about recording when either the channel or
        // the active window records.
        plan.askRecord = channelRecording || activeRecording;
        plan.closeViews = true;
    } else {
        plan.askRecord = activeRecording;
    }
    plan.open = true;
    return plan;
}

QString ChannelItemLabel(int index, int totalChannels, int namesResult, const VG_CHANNELNAME_CFG& names)
{
    // Indexes at or past the channel count are the remote-control channel, the same rule the pane
    // menu uses.
    if (index >= totalChannels)
        return QStringLiteral("%1").arg(Translate(TEXT_KEY("LiveView.RemoteControl")));
    // A failed name read falls back to a label from the "Channel" key, while the fallback below
    // uses "LiveView.Channel".
    if (namesResult < 0)
        return QStringLiteral("%1%2").arg(Translate(TEXT_KEY("Channel"))).arg(index + 1);
    constexpr int kEntries = sizeof names.entries / sizeof names.entries[0];
    if (index >= 0 && index < kEntries) {
        const char* name = names.entries[index].szName;
        // strnlen is bounded by the field size, so a name filling the whole field without a
        // terminator is still read within the field.
        const size_t length = strnlen(name, sizeof names.entries[index].szName);
        if (length > 0)
            return QString::fromUtf8(name, static_cast<qsizetype>(length));
    }
    // An empty name or an index outside the name table gives a numbered label, counting from 1.
    return QStringLiteral("%1%2").arg(Translate(TEXT_KEY("LiveView.Channel"))).arg(index + 1);
}
