#pragma once
// The main window's life-cycle rules that need no window: when the daily device time sync is due,
// the operation-log message of a login, and the recording stop at exit, which asks every recording
// channel to stop once a pass until none records or the passes run out. Stateless; any thread.
#include <QDateTime>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "Inner_Msg_t.h"

namespace FrameRules {

// The window checks the time sync once a minute.
constexpr int kTimeSyncCheckMs = 60000;
// The pause between two passes of the recording stop.
constexpr int kRecordStopPassMs = 1000;
// A live-view module that never reports a stopped recording would keep the exit waiting for ever:
// after this many passes (about 10 s) the exit goes on and the channels are left as they are.
constexpr int kRecordStopMaxPasses = 10;

// Whether the devices' clocks are set at `now`: the setting is on, the day is every day (0) or
// now's day of the week (1 Monday .. 7 Sunday), and now's "hh:mm" equals checkTime.
bool TimeSyncDue(bool isCheck, int checkDate, const QString& checkTime, const QDateTime& now);

// The text of the login entry of the operation log: the user in square brackets, then the
// translation of "Login System".
QString LoginLogText(const QString& user);

// A log notification (id 5, LogRecordNotice) for the operation log at `seconds` since 1970, with the
// text cut at a character boundary to fit its field with its terminating zero.
Inner_Msg_t OperationLogMessage(const QString& text, qint64 seconds);

// A channel that records, from the data manager's manual-recording table.
struct RecordingChannel {
    int devId = 0;
    int channel = 0;
};

// The channels whose recording flag is set; keys that are not "<device id>:<channel>" are skipped.
std::vector<RecordingChannel> ChannelsRecording(const std::vector<std::pair<std::string, uint8_t>>& table);

struct RecordStopResult {
    int passes = 0;       // walks of the table that found a channel recording
    bool stopped = false; // true when no channel recorded at the last walk
};

// The recording stop at exit: each pass walks `recording()`, posts a stop request per channel with
// `post(devId, channel)` and then waits with `wait(kRecordStopPassMs)`, until a walk finds no
// channel or maxPasses passes were made.
RecordStopResult StopRecordings(const std::function<std::vector<RecordingChannel>()>& recording,
                                const std::function<void(const RecordingChannel&)>& post,
                                const std::function<void(int ms)>& wait,
                                int maxPasses = kRecordStopMaxPasses);

} // namespace FrameRules

namespace FrameRules {

// The page kind of a tab from its title (the reverse of PageTabRules::Title, live views numbered 1..4);
// -1 for an unknown title.
int TabTypeOfTitle(const QString& title);

} // namespace FrameRules
