#pragma once
// The rules of the device tree's context menus that need no widget: which entries an item's menu
// shows, how "open all channels" spreads a device's channels over the panes, what one channel's
// stream entry does, and how a channel item is labelled after the channel names were read. Plain
// functions of their arguments; any thread (the labels translate through CInitLanguage).
#include <QString>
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

// The menu-rights bit that allows the remote configuration of devices.
constexpr int kRightDeviceConfig = 0x0040;

// What the item menu depends on, copied from the item's record, its device record, the data
// manager's login state and the application context.
struct TreeMenuFacts {
    int kind = 0;             // TreeItemKind of the item's record
    bool deviceKnown = false; // the data manager holds the record's device
    int loginState = 0;       // 0 logged out, 2 logged in, 3 connection lost
    int devType = 0;
    int fac = 0; // SDK family key
    int connectMode = 0;
    int talkChannels = 0;
    int loginByte = 0;    // the login-answer byte
    int loginWord = 0;    // the login-answer word
    int userRight = 0;    // menu-rights mask of the current user
    bool talking = false; // the context's talk device is this device
};

struct TreeMenuEntry {
    int id = 0;
    const char* key = nullptr; // language key of the entry's text
};

// The entries of an item's menu in their order; empty when the item gets no menu.
std::vector<TreeMenuEntry> TreeItemMenu(const TreeMenuFacts& facts);
// The single entry of the menu on empty space.
std::vector<TreeMenuEntry> TreeSpaceMenu();
// Single-camera devices (IPC).
bool IsSingleChannelDevice(int devType);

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
};
// The split a layout change has to reach before open-all; 0 when the current split is enough.
int OpenAllWantedSplit(int channels, int split);
// Fills the panes from the active window on, wrapping inside the group of `split` panes that shows it
// (never beyond the page's 75 windows), until the channels run out or the first pane filled comes
// round again. showMode: 0 grid, 1 one pane per page, 2 (or 3) one pane enlarged.
OpenAllPlan PlanOpenAll(int id, int channels, int split, int activeWindow, int showMode, int connectMode);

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
