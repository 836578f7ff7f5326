#pragma once
// What the download list does to its data, without widgets: the texts of a row, the name and folder of a
// downloaded file, which row the queue starts next, what a progress value or a status means, and where
// the current row goes when a row is removed. Reentrant; PrepareTarget and FinishTarget touch the disk.
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <ctime>
#include <functional>
#include <sys/stat.h>
#include <vector>

#include "DownloadItem.h"

namespace DownloadRules {

// A progress value of 10000 means the file is complete; 0..9999 are per mille of the file.
constexpr int kComplete = 10000;
// The status code of a download that failed.
constexpr int kStatusFailed = 4;
// The status code the playback handle gives a start the logic layer refused.
constexpr int kStatusRefused = 0;
// The longest full path (UTF-8 bytes) a download request can carry.
constexpr int kMaxPathBytes = 255;

// t in local time as "yyyy.MM.dd    hh:mm:ss", every field zero-padded (2016.03.07    08:05:00).
QString TimeCellText(time_t t);

// A file size of bytes in whole KiB, rounded up so that a file of a few bytes does not read 0
// (26942400 -> "26311", 1 -> "1", 0 -> "0"); a negative size reads "0".
QString SizeCellText(qint64 bytes);

// The extension of a download: ".jpg" for a picture; else ".h264" for family 4; else by the record
// setting: 1 ".avi", 2 ".mp4", any other ".h264".
QString FileExtension(bool picture, int family, int recordSetting);

// "<family %02d>_<device>_<channel + 1>_<yyyyMMdd_hhmmss of start><extension>" in folder (joined by "/").
// The device part is the name, or the address when the name is empty, made safe for a file name as the
// live view's recordings are. Empty when folder is empty.
QString DownloadPath(const QString& folder, int family, const char* name, size_t nameSize,
                     const char* address, size_t addressSize, int channel, time_t start,
                     const QString& extension);

// Makes the folder of finalPath (with its missing parents) and gives the download its own hidden
// name, which its files carry until it is complete (*partialPath: ownfiles::NewDownloadPath, beside the
// final name, holding this process's id, so that a later start tells a dead process's leftovers from a
// live one's, and a serial number, so that two downloads of one final name never meet). The file is
// made there now, once (a name where anything stands, a file, a link, another user's file, is passed
// over for the next, never removed), so a folder that cannot be written fails before anything is asked
// of the device; *made (when given) gets what identifies it (its device and inode), and the device's
// stream is written into that very file (the request's nSaveDev/nSaveIno). False with a reason (a
// language text followed by the system's) when the folder cannot be made, no file can be created, or
// the name does not fit a request; nothing is left behind then.
bool PrepareTarget(const QString& finalPath, QString* partialPath, QString* reason,
                   struct stat* made = nullptr);
// Writes the device's stream in the complete download file partialPath (PrepareTarget's) as the type
// finalPath names (DownloadConversion; a raw stream's extension follows its codec), then moves it into
// its folder under that name or, when a file of that name is there already, under the first free
// numbered name ("<base>_1<ext>", ...): a download never replaces a file the folder holds. *keptPath
// is where the file went. False with a reason when the stream cannot be written as that type, the
// download's file is missing or not this user's regular file, or cannot be moved, or no name is free;
// the download's own files are removed then. stopped is asked while the stream is written: true ends
// the work there, false is returned and the stream stays whole under partialPath (nothing takes the
// final name). Any thread; a large recording takes a while.
bool FinishTarget(const QString& finalPath, const QString& partialPath, QString* keptPath, QString* reason,
                  const std::function<bool()>& stopped = {});
// Removes what a download that did not complete left behind: its file at partialPath, when that is this
// user's regular file (no link followed). The final file is never touched; an empty path does nothing.
void DropPartial(const QString& partialPath);

// Whether two items fetch the same file: the same device, channel and first entry (picture flag, start,
// end and the device's file name).
bool SameFile(const DownloadItem& a, const DownloadItem& b);

// The tool tip of a progress value: value / 10 with up to 6 significant digits and "%" (537 -> 53.7%).
QString ProgressTip(int value);

// One Exporting row as the pump sees it.
struct PumpRow {
    bool hasItem = false; // an item is stored under the row's id
    int state = DOWNLOAD_WAITING;
    bool deviceKnown = false;    // the data manager holds the item's device
    bool online = false;         // the device has a login handle
    bool playedRemotely = false; // a playback window plays the item's channel remotely
    bool barHidden = false;      // the row shows the "playing" text instead of its progress bar
};
// What one pump pass does: the row to start (-1 none) and the rows whose "playing" mark changes
// (row, true shows the mark, false brings the bar back), in row order.
struct PumpPlan {
    int start = -1;
    std::vector<std::pair<int, bool>> marks;
};
// Visits every row top to bottom: rows without an item, not waiting, or of an unknown device are passed
// over; an offline device's row is passed over (its mark goes); a row whose channel is played remotely
// waits (its mark comes); every other waiting row's mark goes, and the first of them starts when the
// queue is free. So a row says that its channel plays only while a window plays it, whether or not a
// download runs meanwhile.
PumpPlan PlanPump(const std::vector<PumpRow>& rows, bool queueFree);

// What a progress value does to the running download.
enum class PoseEffect { Ignore, Progress, Complete };
// Ignored when nothing runs or the number is not the running item's; 0..9999 progress; 10000 complete.
PoseEffect EffectOfPose(bool busy, int runningNumber, unsigned long number, int value);

// What a status of the logic layer does to the running download: a failure (4), or a refused start
// (0) of the running item's number, fail it; everything else is ignored.
bool StatusFails(int code, bool busy, int runningNumber, unsigned long number);

// The current row after removing row removed: -1 when it was the current row, one less when it lay
// above it, unchanged otherwise.
int CurrentRowAfterRemove(int current, int removed);

// Column widths of a table total pixels wide. needs: each column's width with its texts on one line;
// twoLineNeeds: a column's width with its texts on two lines (0 for a column that keeps its need);
// flexible: the column that takes what the others leave (the status), never less than flexibleFloor
// (its header); its own texts wrap onto two lines when it is narrower than its need. The other columns
// keep their one-line widths when that leaves the flexible column its need, else they take their
// two-line widths.
std::vector<int> FitColumnWidths(int total, std::vector<int> needs, const std::vector<int>& twoLineNeeds,
                                 int flexible, int flexibleFloor);

// The file an Exported row opens: when the saved file is missing or empty, ".avi" of the path becomes
// ".h265" (case-insensitive).
QString OpenPath(const QString& savedPath, bool savedFileHasData);

} // namespace DownloadRules
