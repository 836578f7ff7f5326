#pragma once
// The rules of the live-view page that need no widget: window codes of a page, the split counts, the
// pane menu's entries, the picture ratios, the mouse-PTZ direction codes, snapshot file names, the
// zoom flag of a drawn region, the checks before two panes exchange their streams and the reconnect
// counter. Plain functions of their arguments; reentrant.
#include <QDateTime>
#include <QPoint>
#include <QString>
#include <cstddef>
#include <vector>

#include "VideoPaneRules.h"

namespace LiveViewRules {

constexpr int kPages = 4;
constexpr int kPanes = 75;
// A waiting window shows its "connecting" message every kReconnectNoticeTicks timer ticks.
constexpr int kReconnectNoticeTicks = 10;
constexpr int kReconnectIntervalMs = 1000;

// ---- Window codes -----------------------------------------------------------------------------------
// A live window across the program: page x 1000 + pane.
int WndCode(int page, int pane);
// The pane a code names on this page; -1 for a code of another page or a pane outside 0..74.
int PaneOfCode(int code, int page);

// ---- Split, picture ratios, region families (shared with the playback page) ---------------------------
using VideoPaneRules::IsNoRegionFamily;
using VideoPaneRules::MenuIdOfScale;
using VideoPaneRules::RoundSplitCount;
using VideoPaneRules::ScaleItem;
using VideoPaneRules::ScaleItems;
using VideoPaneRules::ScaleOfMenuId;

// ---- Pane menu ---------------------------------------------------------------------------------------
enum PaneMenuId {
    kMenuTitle = 0,
    kMenuPtzSimulate = 2,
    kMenuRegionEnlarge = 3,
    kMenuCloseVideo = 4,
    kMenuCloseAll = 5,
    kMenuRecord = 6,
    kMenuRemoteControl = 7,
    kMenuImageAdjust = 9,
    kMenuFullScreen = 10,
    kMenuQuitFullScreen = 11,
};

// What the menu of a pane depends on.
struct PaneFacts {
    bool live = false;         // the pane's record plays live (state 1)
    bool deviceExists = false; // its device record was found
    int fac = 0;               // the device's SDK family
    int mouseMode = -1;        // the record's mouse mode
    bool maySteer = false;     // the user may steer the channel's camera (UserRights::MaySteer)
    bool recording = false;    // the channel records locally
    int channel = 0;
    int totalChannels = 0; // the device's total channel count
    bool fullScreen = false;
};

struct MenuEntry {
    enum Kind { kAction, kSeparator, kScaleMenu };
    Kind kind = kAction;
    int id = 0;
    const char* key = nullptr; // language key of the entry
    bool checkable = false;
    bool checked = false;
};

// The entries of a pane's menu (the title entry first, the ratio submenu as one kScaleMenu entry).
// False when no menu is shown at all: a live pane whose device record is missing.
bool PaneMenuEntries(const PaneFacts& facts, std::vector<MenuEntry>* out);
// Whether an id does anything on a pane that is not live (close all, full screen, ratios).
bool ActsOnIdlePane(int id);

// The family without mouse PTZ.
bool IsNoMousePtzFamily(int fac);

// ---- Mouse PTZ ----------------------------------------------------------------------------------------
// The PTZ command of a video-window direction (1 up .. 8 down-right, 9 / 10 wheel; 0 the centre);
// -1 for an unknown direction.
int PtzCodeOfDirection(int direction);

// ---- Region enlarge -----------------------------------------------------------------------------------
// The on flag of a drawn region: 1 when it was drawn left to right (the first x below the second x,
// a second x below 0 counting as 0), else 0 (back to the whole picture).
int ZoomOnFlag(QPoint first, QPoint second);
// Writes a point as two 32-bit ints (x then y) into the first 8 bytes of a text field.
void PackPoint(QPoint point, char* field, size_t fieldSize);

// ---- Snapshot ------------------------------------------------------------------------------------------
// <folder>/<device>_<channelWord>_<channel + 1>-<yyyyMMdd_hhmmss><.jpg or .bmp>. The device part is the
// name (or the address when the name is empty) made safe for one file name: folder separators, ".."
// and ":" (a drive or stream separator elsewhere) and control characters become "_", at most 64 bytes;
// the channel word (a translation) is made safe the same way. pictureFormat 0 gives ".jpg", any other value
// ".bmp". Empty when folder is empty.
QString SnapshotPath(const QString& folder, const char* name, size_t nameSize, const char* address,
                     size_t addressSize, const QString& channelWord, int channel, const QDateTime& time,
                     int pictureFormat);

// ---- Exchange of two panes ----------------------------------------------------------------------------
struct ExchangeSide {
    bool exists = false; // the pane has a record
    bool live = false;
    int kind = 0; // opener kind
    bool deviceExists = false;
    int fac = 0;
    bool channelOpen = false; // the channel state's open flag
};
// Both records exist, at least one is live, neither was opened by the tour (kind above 1), and every
// side with a device record has a family that allows it and an open channel.
bool CanExchange(const ExchangeSide& source, const ExchangeSide& target);

// ---- Reconnect -----------------------------------------------------------------------------------------
// One tick of a window whose device is away: the counter grows; on reaching kReconnectNoticeTicks it
// goes back to 0 and true says "show the connecting message now".
bool ReconnectTick(int* counter);

} // namespace LiveViewRules
