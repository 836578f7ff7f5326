#pragma once
// Result texts that the pages show for logic messages, maps from device SDK codes to the program's
// result codes, the command texts of the backup process and the maps between alarm kinds and device
// alarm type codes. Texts come back translated. Stateless; any thread once the language is chosen.
#include <QString>

#include "Inner_Msg_t.h"

// By message id: 16 snapshot, 403 playback open, 9 playback error, 3 live open, 6 stream status;
// any other id gives an empty text.
QString GetResultText(const Inner_Msg_t& msg);
QString GetCaptureResultText(const Inner_Msg_t& msg);      // by result
QString GetPlaybackOpenResultText(const Inner_Msg_t& msg); // by result when id is 403
// Notification 9's failure: the system's reason when a download's local file cannot be written (the
// error number in param[7]), the device's offline text when its link was lost (param[7] -1), else the
// playback error.
QString GetPlaybackErrorText(const Inner_Msg_t& msg);
QString GetOpenChannelResultText(const Inner_Msg_t& msg); // by param[1]
QString GetRtspResultText(const Inner_Msg_t& msg);        // by param[1]
// What a pane says when its channel cannot play because the device is not logged in (the open
// result of an offline device).
QString DeviceNotOnlineText();

// What the download list is told when the playback module refuses a download's start (the answer to
// 403 with a negative result): the status and its text. A device that is not online (-3, or a failed
// start while linkUp is false: the link went down as the start was made) and a busy channel (-10) fail
// the download with their reason (status 4); an unknown device (-7) and any other failed start are
// status 0 with "Playback.Waiting", which the list reads as a start that could not be made.
struct DownloadRefusal {
    int status = 0;
    QString text;
};
DownloadRefusal GetDownloadRefusal(const Inner_Msg_t& answer, bool linkUp);
// A snapshot that the disk did not take, with the system's reason of its error number.
QString SnapshotNotWrittenText(int systemError);
// A local recording refused because its file cannot be made (a folder not writable), with the
// system's reason of its error number.
QString RecordingNotMadeText(int systemError);

void MapOpenErrorCode(int sdkCode, int* programCode);
void MapStreamStatus(int sdkStatus, int* programCode);

// Command texts exchanged with the backup process ("qprocess::start\n" ... ); unknown numbers or
// texts leave the output unchanged.
void GetBackupCommandText(int number, QString* text);
void ParseBackupCommandText(const QString& text, int* number);

// Alarm kind 0..3 <-> device alarm type code; a kind or code without an entry leaves the output
// unchanged.
void AlarmKindToType(int kind, int* type, bool flag);
void AlarmTypeToKind(int type, int* kind);
