#pragma once
// The rules of the device tree's context menus and of opening channels that need no widget: which
// entries an item's menu shows, which pane a double-click or a drop fills, how "open all channels"
// spreads a device's channels over the panes shown, what one channel's stream entry does, and how a
// channel item is labelled after the channel names were read. Plain functions of their arguments and,
// for the entries that need a page's right, of the logged-in user's rights (UserRights::HasMenuRight);
// any thread (the labels translate through CInitLanguage).
#include <QString>
#include <functional>
#include <vector>

#include "QuenSDK.h" // VG_CHANNELNAME_CFG

// The ids carried in the data of the menu actions. No menu carries another id.
enum TreeMenuId : int {
    kMenuRemoteConfig = 300,
    kMenuSyncTime = 301,
    kMenuTalk = 302,
    kMenuRefreshChanName = 303,
    kMenuMainStream = 305,
    kMenuSubStream = 306,
    kMenuOpenAll = 307,
    kMenuOpenAllMain = 308,
    kMenuOpenAllSub = 309,
    kMenuCloseAll = 310,
    kMenuDelGroup = 319,
    kMenuAddGroup = 320,
    kMenuEditGroup = 321,
    kMenuLogin = 328,
    kMenuLogout = 329,
};

// What the item menu depends on, copied from the item's record, its device record, the data
// manager's login state and the application context (the user's rights are asked of UserRights).
struct TreeMenuFacts {
    int kind = 0;             // TreeItemKind of the item's record
    bool deviceKnown = false; // the data manager holds the record's device
    int loginState = 0;       // 0 logged out, 2 logged in, 3 connection lost
    int devType = 0;
    int fac = 0; // SDK family key
    int connectMode = 0;
    int talkChannels = 0;
    int loginByte = 0;      // the login-answer byte
    int loginWord = 0;      // the login-answer word
    bool talking = false;   // the context's talk device is this device
    bool rootGroup = false; // the item is the root group, which nobody deletes
};

struct TreeMenuEntry {
    int id = 0;
    const char* key = nullptr; // language key of the entry's text
};

// The entries of an item's menu in their order; empty when the item gets no menu. A group offers its
// entries only to a user who holds the right of the Devices page (they change the device store), and
// the root group offers no delete; a device offers the entries that change it only to a user who
// holds their right (DeviceEntryRight).
std::vector<TreeMenuEntry> TreeItemMenu(const TreeMenuFacts& facts);
// The menu right (MenuRights::k...) a device entry needs, 0 for none: logging a device in or out and
// setting its clock change it for every page and user and need the right of the Devices page; the
// remote configuration and renaming its channels change its own settings and need the right of the
// Devices CFG page. Every other entry (opening, closing, talk) is the live view's own.
int DeviceEntryRight(int id);
// The menu on empty space: "Add Group" for a user who holds the right of the Devices page, else
// nothing.
std::vector<TreeMenuEntry> TreeSpaceMenu();
// Single-camera devices (IPC).
bool IsSingleChannelDevice(int devType);

// A run of panes of a live page: the panes the video window shows (first .. first + count - 1).
// count 0: not known (no video window, or no split chosen yet).
struct PaneGroup {
    int first = 0;
    int count = 0;
    bool Contains(int pane) const { return count > 0 && pane >= first && pane < first + count; }
    // The pane after pane inside the group, the first one after the last.
    int After(int pane) const { return count > 0 ? first + (pane - first + 1) % count : pane; }
};
// The panes of the split page that holds pane, for a split of `split` panes per page, cut at the
// page's 75 windows: the group a page shows when only the split is known.
PaneGroup SplitGroupOf(int pane, int split);
// The group the video window shows: its current split page (panes page x perPage on, up to the 75th
// window) in the grid (showMode 0) and in one pane per page (1, perPage 1); in one pane enlarged
// (2) the active pane alone, unless wholePage asks for the split page behind it. Empty without a
// split (perPage below 1).
PaneGroup ShownPaneGroup(int currentPage, int perPage, int showMode, int activePane, bool wholePage);

// Where a double-click opens a channel and which window is active afterwards.
struct OpenTarget {
    int window = 0;
    int nextActive = 0;
};
// A double-click fills a pane the operator sees: the active one when it is idle, else the next idle
// pane of the group after it (wrapping inside the group); when every shown pane plays, the active one
// (or the group's first when the active one is not shown) is replaced. The window after the one
// filled, inside the group, becomes active. Without a known group, the active window and the one
// after it (the last window stays active).
OpenTarget ChooseOpenWindow(const PaneGroup& shown, int activeWindow, const std::function<bool(int)>& idle);
// The window active after a drop on window target: the next one of the shown group when target is in
// it, else the one after target (the last window stays active).
int NextActiveAfter(const PaneGroup& shown, int target);

// "Open all channels" (307, 308, 309) once the split holds the device's channels (or is 64).
struct OpenAllPlan {
    struct Fill {
        int channel = 0;
        int window = 0; // window index on the page
    };
    int stream = 2; // 1 main, 2 sub
    int follow = 0; // 1: the live module may switch the stream when the layout changes
    std::vector<Fill> fills;
    bool moveActive = false; // 307 and 308 make nextWindow the active window
    int nextWindow = 0;      // the window after the last one filled
    int notFitted = 0;       // channels left over when every pane of the group was filled
};
// The split a layout change has to reach before open-all; 0 when the current split is enough.
int OpenAllWantedSplit(int channels, int split);
// Fills the panes of the shown group from the active window on (from the group's first pane when the
// active window is not in it), wrapping inside the group, until the channels run out or every pane of
// the group was filled. channels: the channels to open, in order. showMode: 0 grid, 1 one pane per
// page, 2 (or 3) one pane enlarged.
OpenAllPlan PlanOpenAll(int id, const std::vector<int>& channels, const PaneGroup& shown, int activeWindow,
                        int showMode, int connectMode);

// What a channel's main-stream (305) or sub-stream (306) entry does.
struct ChannelStreamPlan {
    bool askPolling = false; // ask the polling question first
    bool askRecord = false;  // then the record question
    bool closeViews = false; // close the channel in every window
    bool open = false;       // then open it on `stream` in the active window
    int stream = 1;
};
// channelOpen/channelStream: the channel's state in the data manager; channelRecording: its manual
// recording flag; activePolling: the active window was opened by the tour; activeRecording: the
// active window records locally.
ChannelStreamPlan PlanChannelStream(int id, bool channelOpen, int channelStream, bool channelRecording,
                                    bool activePolling, bool activeRecording);

// The label of child `index` (a channel item) of a device after its names were read: remote-control
// channels (index at or above totalChannels) by their fixed name; without stored names (namesResult
// below 0) "Channel" and the number; otherwise the stored name, or "LiveView.Channel" and the number
// when it is empty or the index has no entry. Stored names are read to their terminator or their
// 128th byte, whichever comes first.
QString ChannelItemLabel(int index, int totalChannels, int namesResult, const VG_CHANNELNAME_CFG& names);
