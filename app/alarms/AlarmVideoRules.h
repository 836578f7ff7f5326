#pragma once
// The rules of the alarm video pop-up (CAlarmVideoDlg) that need no widget: what a linked target does
// to the pane it names, when the link timer closes a pane, the picture type code that names alarm
// snapshots, the stream a device is opened on, and the header texts. Plain functions; any thread.
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace AlarmVideoRules {

// Panes of the pop-up's video window and how many it shows before an alarm names another count.
constexpr int kPanes = 75;
constexpr int kPanesShownAtStart = 4;
// The link timer's period: a pane outlives its stay time by less than this.
constexpr int kLinkTimerMs = 1000;
// Starting values of the picture type code: opening a pane, and a snapshot of an open one.
constexpr int kPictureTypeOnOpen = 11;
constexpr int kPictureTypeOnSnapshot = 0;
// The pane's window-state record: idle and live.
constexpr int kPaneIdle = 0;
constexpr int kPaneLive = 1;

// What a target does to its pane.
enum class PaneStep {
    Open,    // the pane is idle: open the target in it
    Restart, // the pane shows the target's channel: its stay time starts again
    Replace, // the pane shows something else: close it, then open the target
};
PaneStep StepForPane(int paneState, int paneDevId, int paneChannel, int devId, int channel);

// Whether the link timer closes a pane at now (seconds since 1970): the alarm pop-up opened it (window
// kind 2), its stream has opened (a link start not 0) and more than its stay time has passed since
// then. The difference is compared unsigned: exactly the stay time does not close it yet.
bool StayOver(int wndKind, int linkStart, int stayTime, int64_t now);

// The picture type code of an alarm type: 0 gives 11, 1 gives 12, 2 gives 17, 3 gives 16; any other
// type keeps startValue.
int PictureTypeCode(int alarmType, int startValue);

// The stream a target is opened on: 2 for the P2P and cloud connection methods (3 and above),
// whatever the target asks; else the target's stream.
int OpenStream(int connectMode, int targetStream);

// The device and channel of the header: "Gate/3" for channel index 2 of the device shown as Gate.
QString SourceText(const QString& deviceText, int channel);
// The handling time of the header: "yyyy-MM-dd hh:mm:ss " (with its trailing blank).
QString HandledTimeText(const QDateTime& when);

} // namespace AlarmVideoRules
