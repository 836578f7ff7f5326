#pragma once
// What the logged-in user may open: the menu rights (a 16-bit mask of pages and functions) and the
// rights of each channel. Every entry point asks here, so that one rule decides: the launcher's tiles
// and every road that opens a page (tabs, the restored pages, the alarm badge), the title bar's
// settings button, the device trees, the live windows (tree, views, tours, restored preview), the
// e-map pop-up and the alarm pop-up, and the roads that announce an alarm.
//
// The answers read the application context's nUserRight, mapChannelRight and mapDeviceRight, which
// the login fills on the GUI thread before the main window exists; afterwards they are only read, so
// any thread may ask.
#include <QString>

#include "TabType.h"

// The bits of the menu-rights mask (the users page names each by a language key, MenuRights.h).
namespace MenuRights {
constexpr int kLiveView = 0x8000;
constexpr int kPlayback = 0x4000;
constexpr int kEvent = 0x2000;
constexpr int kAccess = 0x1000;      // never offered nor shown by the users page
constexpr int kIntercom = 0x0800;    // never offered nor shown
constexpr int kVideoWall = 0x0400;   // never offered nor shown
constexpr int kPeopleCount = 0x0200; // never offered nor shown
constexpr int kLog = 0x0100;
constexpr int kDevices = 0x0080;
constexpr int kDevicesCfg = 0x0040;
constexpr int kEventCfg = 0x0020;
constexpr int kTourTask = 0x0010;
constexpr int kRecordPlan = 0x0008;
constexpr int kUsers = 0x0004; // only the role "admin" and its users may hold it
constexpr int kSystemCfg = 0x0002;
constexpr int kEmap = 0x0001;
constexpr int kAll = 0xFFFF;
} // namespace MenuRights

namespace UserRights {

// Whether the user's menu-rights mask holds bit (one of MenuRights::k...): the one question of a
// page's right, which every menu, button, page and gate asks (MayChange logs a refusal).
bool HasMenuRight(int bit);
// The menu-rights bit a page kind needs; 0 for the home tab and for kinds that name no page.
int PageRightBit(tab_type type);
// Whether the user may open a page of that kind: a page when its bit is set; the home tab and kinds
// that name no page pass (they open no page).
bool MayOpenPage(tab_type type);
// Whether the user may steer the camera of the channel or change its presets and cruises: the one
// question of steering, asked without a word by what the PTZ panel, the pane menu and the cruise editor
// offer, and by the one gate of every PTZ request (CRealPlayHandle::MayDrivePtz, which logs and tells a
// refusal). Steering follows the channel's Preview right, the one right of a channel the users page
// gives besides Playback; a PTZ bit stored in a channel's rights by other means counts as well, though
// alone it steers nothing: every PTZ request acts on a channel shown live, and no road shows a channel
// without its Preview right.
bool MaySteer(int devId, int channel);

// The last gate of an action on a user's request that changes a store, the system configuration or
// a device (logging it in or out, its clock, its channel names, its alarm outputs), whichever page,
// tree, menu, drag or dialog reaches it: whether the user holds bit (the menu right of the page that
// owns it). A refusal is logged in one form, with action (what was asked, e.g. "save the view", "log
// out device 3"), the user and the page; the caller then changes and sends nothing and returns its
// failure. What the program does on its own (the first-run wizard, start-up defaults, migrations,
// build tools) does not come through here. What a menu or page offers asks HasMenuRight, which says
// nothing.
bool MayChange(int bit, const QString& action);

// Whether the user holds the right of kind (ChannelRights::Kind) for the channel of key
// (ChannelRights::Key: "device id:channel").
bool HasChannelRight(const QString& key, int kind);
// The live-preview right of a channel.
bool HasPreviewRight(const QString& key);
bool HasPreviewRight(int devId, int channel);
// Whether some channel of the device carries the preview right (the device map the login builds).
bool HasDevicePreviewRight(int devId);
// Whether the user is told of an alarm (event row, badge count, pop-up, sound, e-map) of the kind
// (AlarmLinkKind) from the device's channel or alarm input: an alarm of a video channel needs that
// channel's preview right, an alarm input's and a whole-device alarm the preview right of some channel
// of the device (the device the user's trees show).
bool MayHearOfAlarm(int devId, int channel, int kind);

// The refusals the user reads: a channel it may not watch, the system configuration it may not open.
const char* NoPreviewRightKey();
const char* NoSystemConfigRightKey();
// The refusal of a change the user lacks the page's right for (MayChange).
const char* NoChangeRightKey();

} // namespace UserRights
