/*
 * Turns logic messages and device SDK codes into translated texts and program result codes, using
 * small constant tables searched in order. GetResultText picks a per-kind function by message id,
 * and each of those looks up a result or parameter in its table and falls back to a default key.
 * GetDownloadRefusal builds its answers from DeviceNotOnlineText and GetResultText. One backup
 * command table serves both the number-to-text and text-to-number conversions, so an entry's index
 * is its command number. Nothing is kept between calls: texts are translated anew each time.
 */
#include "ResultTexts.h"

#include <cstring>

#include "CInitLanguage.h"

namespace {

struct CodeText {
    int code;
    const char* key;
};

// The fallback is translated first. The loop scans the whole table without stopping, so the last
// matching entry wins. Example: code -5 in kOpenChannelTexts gives "Network time out", while -4
// matches nothing and gives the fallback.
QString Lookup(const CodeText* table, size_t count, int code, const char* fallbackKey)
{
    QString text = Translate(fallbackKey);
    for (size_t i = 0; i < count; ++i)
        if (table[i].code == code)
            text = Translate(table[i].key);
    return text;
}

const char kUnknownError[] = TEXT_KEY("toolFuction.Unknown error!");
constexpr int kOpenDeviceOffline = -3;         // the open result of a device that is not logged in
constexpr intptr_t kPlaybackFailedEvent = 7;   // notification 9's event of a failed playback or download
constexpr intptr_t kPlaybackLinkLost = -1;     // its value when the device's link was lost
constexpr int kPlaybackOpenDeviceOffline = -3; // a 403 answer: the device is not online
constexpr int kPlaybackOpenChannelBusy = -10;  // a 403 answer: the channel plays or downloads already
constexpr int kPlaybackOpenDeviceUnknown = -7; // a 403 answer: the device is not in the data manager
constexpr int kDownloadStatusWaiting = 0;      // the download list's status of a start not made
constexpr int kDownloadStatusFailed = 4;       // its status of a download that failed

const CodeText kOpenChannelTexts[] = {
    {0, TEXT_KEY("toolFuction.Success!")},
    {-14, TEXT_KEY("toolFuction.Camera Is Opened")},
    {-13, TEXT_KEY("toolFuction.The digi channel has not connected!")},
    {-12, TEXT_KEY("toolFuction.Connect Camera Failed!")},
    {-11, TEXT_KEY("toolFuction.Error Happens When Open Channel")},
    {-7, TEXT_KEY("toolFuction.Can't find the device!")},
    {-5, TEXT_KEY("toolFuction.Network time out")},
    {kOpenDeviceOffline, TEXT_KEY("toolFuction.The device is not online!")},
};

const CodeText kCaptureTexts[] = {
    {-8, TEXT_KEY("toolFuction.Capture error:No power!")},
    {-7, TEXT_KEY("toolFuction.Capture error:The device is removed!")},
    {-6, TEXT_KEY("toolFuction.Capture error:Login device failed!")},
    {-2, TEXT_KEY("toolFuction.Capture error:Disk full!")},
};

const CodeText kPlaybackOpenTexts[] = {
    {-10, TEXT_KEY("toolFuction.The channel is opened!")},
    {-9, TEXT_KEY("toolFuction.Open file failed!")},
    {-8, TEXT_KEY("toolFuction.No power!")},
    {-7, TEXT_KEY("toolFuction.The device is removed!")},
};

// Codes 0..5 are the commands; 6..9 are only replies (recording stopped for lack of space; the plan
// records no channel; the weekly plan holds no period; no usable backup recording folder).
const char* const kBackupCommands[] = {
    "qprocess::start\n",   "qprocess::pause\n",    "qprocess::resum\n",    "qprocess::quite\n",
    "qprocess::restart\n", "qprocess::status\n",   "qprocess::diskfull\n", "qprocess::nochannel\n",
    "qprocess::noweek\n",  "qprocess::nofolder\n",
};
// Derived from the array, so a new entry reaches both GetBackupCommandText and
// ParseBackupCommandText. There are 10 entries now.
constexpr int kBackupCommandCount = int(sizeof kBackupCommands / sizeof kBackupCommands[0]);

// Takes the table's size from its array type, so a table cannot be passed with a wrong count.
template <size_t N> constexpr size_t Count(const CodeText (&)[N])
{
    return N;
}

} // namespace

QString GetResultText(const Inner_Msg_t& msg)
{
    switch (msg.id) {
    case 16:
        return GetCaptureResultText(msg);
    case 403:
        return GetPlaybackOpenResultText(msg);
    case 9:
        return GetPlaybackErrorText(msg);
    case 3:
        return GetOpenChannelResultText(msg);
    case 6:
        return GetRtspResultText(msg);
    default:
        return QString();
    }
}

QString GetCaptureResultText(const Inner_Msg_t& msg)
{
    return Lookup(kCaptureTexts, Count(kCaptureTexts), msg.result,
                  TEXT_KEY("toolFuction.Capture error:Unknown error!"));
}

QString GetPlaybackOpenResultText(const Inner_Msg_t& msg)
{
    // This guard serves direct callers; a call through GetResultText always arrives with id 403.
    if (msg.id != 403)
        return Translate(kUnknownError);
    return Lookup(kPlaybackOpenTexts, Count(kPlaybackOpenTexts), msg.result, kUnknownError);
}

QString GetPlaybackErrorText(const Inner_Msg_t& msg)
{
    // A download failure that carries the system's error number: its local file cannot be written.
    const intptr_t systemError = msg.param[7];
    // The bounds keep the int cast and strerror to numbers 1..4095. Event 7 with 0, with -1
    // (handled below) or with any other value gets no system text.
    if (msg.param[0] == kPlaybackFailedEvent && systemError > 0 && systemError < 4096)
        return Translate(TEXT_KEY("PlayBack.The download could not be written (%1)."))
            .arg(QString::fromLocal8Bit(std::strerror(int(systemError))));
    // A device that dropped: said as a pane of the live view says it.
    if (msg.param[0] == kPlaybackFailedEvent && systemError == kPlaybackLinkLost)
        return DeviceNotOnlineText();
    return Translate(TEXT_KEY("toolFuction.Playback or download error!"));
}

QString GetOpenChannelResultText(const Inner_Msg_t& msg)
{
    // param[1] is narrowed to int before the lookup. An SDK code passed through MapOpenErrorCode
    // always lands on an entry or on -1, which has no entry and gives the unknown error text.
    return Lookup(kOpenChannelTexts, Count(kOpenChannelTexts), static_cast<int>(msg.param[1]), kUnknownError);
}

QString DeviceNotOnlineText()
{
    // Uses the live open table's entry for -3, so panes and the download list show the same
    // offline text.
    return Lookup(kOpenChannelTexts, Count(kOpenChannelTexts), kOpenDeviceOffline, kUnknownError);
}

DownloadRefusal GetDownloadRefusal(const Inner_Msg_t& answer, bool linkUp)
{
    // The answer for an unknown device and, while the link is up, for any unlisted code.
    const DownloadRefusal notMade{kDownloadStatusWaiting, Translate(TEXT_KEY("Playback.Waiting"))};
    switch (answer.result) {
    case kPlaybackOpenDeviceOffline:
        return {kDownloadStatusFailed, DeviceNotOnlineText()};
    case kPlaybackOpenChannelBusy:
        // For an answer with id 403 this gives the playback table's "The channel is opened!".
        return {kDownloadStatusFailed, GetResultText(answer)};
    case kPlaybackOpenDeviceUnknown:
        return notMade;
    default:
        // With the link down, any other refusal also counts as an offline device and fails the
        // download.
        return linkUp ? notMade : DownloadRefusal{kDownloadStatusFailed, DeviceNotOnlineText()};
    }
}

QString GetRtspResultText(const Inner_Msg_t& msg)
{
    // param[1] -1 gives the RTSP error; every other value gives the unknown error.
    return Translate(msg.param[1] == -1 ? TEXT_KEY("toolFuction.Rtsp error!") : kUnknownError);
}

void MapOpenErrorCode(int sdkCode, int* programCode)
{
    // Always writes *programCode. An unknown SDK code becomes -1. Example: -11202 becomes -12,
    // which kOpenChannelTexts shows as "Connect Camera Failed!".
    switch (sdkCode) {
    case 0:
        *programCode = 0;
        break;
    case -11200:
        *programCode = -11;
        break;
    case -11202:
        *programCode = -12;
        break;
    case -11204:
        *programCode = -13;
        break;
    case -10005:
        *programCode = -5;
        break;
    default:
        *programCode = -1;
        break;
    }
}

void MapStreamStatus(int sdkStatus, int* programCode)
{
    *programCode = (sdkStatus >= 1 && sdkStatus <= 6) ? -1 : -2;
}

void GetBackupCommandText(int number, QString* text)
{
    // A number outside 0..9 leaves *text as it was.
    if (number >= 0 && number < kBackupCommandCount)
        *text = QLatin1String(kBackupCommands[number]);
}

void ParseBackupCommandText(const QString& text, int* number)
{
    // The match is exact, trailing newline included; "qprocess::start" without "\n" matches
    // nothing and leaves *number unchanged.
    for (int i = 0; i < kBackupCommandCount; ++i)
        if (text == QLatin1String(kBackupCommands[i])) {
            *number = i;
            return;
        }
}

void AlarmKindToType(int kind, int* type, bool flag)
{
    // For kinds 0 and 1, flag picks the code (11/12 when true, 1/2 when false). Kinds 2 and 3 give
    // a code only when flag is true and otherwise leave *type unchanged.
    switch (kind) {
    case 0:
        *type = flag ? 11 : 1;
        break;
    case 1:
        *type = flag ? 12 : 2;
        break;
    case 2:
        if (flag)
            *type = 17;
        break;
    case 3:
        if (flag)
            *type = 16;
        break;
    default:
        break;
    }
}

void AlarmTypeToKind(int type, int* kind)
{
    // Both codes of a kind map back to it (1 and 11 to 0), so turning a kind into a code and back
    // returns the same kind.
    switch (type) {
    case 1:
    case 11:
        *kind = 0;
        break;
    case 2:
    case 12:
        *kind = 1;
        break;
    case 17:
        *kind = 2;
        break;
    case 16:
        *kind = 3;
        break;
    default:
        break;
    }
}

QString SnapshotNotWrittenText(int systemError)
{
    // The system's text for the error number, decoded from the local 8-bit encoding, fills %1.
    return Translate(TEXT_KEY("toolFuction.The snapshot could not be written (%1)."))
        .arg(QString::fromLocal8Bit(std::strerror(systemError)));
}

QString RecordingNotMadeText(int systemError)
{
    return Translate(TEXT_KEY("toolFuction.The recording cannot be made (%1)."))
        .arg(QString::fromLocal8Bit(std::strerror(systemError)));
}
