#pragma once
// Typed payloads of the messages between the pages and the logic layer: one small struct per message
// id, with Pack (a zeroed record of the id and kind, its fields filled) and Unpack (the fields read
// back) beside it, so that no page reads or writes Inner_Msg_t::param by position. Inner_Msg_t stays
// the record on the queue; the ids are in Inner_Msg_ID.h. An answer's payload is read from the answer
// and, where the module does not copy the field back, from its registered request.
//
// Texts: Unpack reads a text field up to its first zero or its end (a field may lack the zero); Pack
// cuts a text to the field at a UTF-8 character boundary. Plain values, any thread.
#include <QMetaType>
#include <QString>
#include <cstdint>

#include "Inner_Msg_ID.h"
#include "Inner_Msg_t.h"
#include "QuenSDK.h"

// The text of a message field (UTF-8) up to its first zero or its end.
QString MsgFieldText(const char* field, size_t size);
template <size_t N> QString MsgFieldText(const char (&field)[N])
{
    return MsgFieldText(field, N);
}

// ---- Notifications ----------------------------------------------------------------------------

// 1: a device's login state changed (the data manager holds the new state); a login handle not 0 is
// one the GUI is to log out (the connection was lost).
struct LoginStateNotice {
    static constexpr int kId = MSG_GUI_LOGIN_STATE;
    int devId = 0;
    intptr_t loginHandle = 0;

    Inner_Msg_t Pack() const;
    static LoginStateNotice Unpack(const Inner_Msg_t& msg);
};

// 2: a device alarm began or ended.
struct DeviceAlarmNotice {
    static constexpr int kId = MSG_GUI_DEVICE_ALARM;
    int devId = 0;
    int channel = 0;
    int kind = 0;     // the alarm kind of the device's alarm report
    int state = 0;    // 1 began, 0 ended
    int64_t time = 0; // seconds since 1970

    Inner_Msg_t Pack() const;
    static DeviceAlarmNotice Unpack(const Inner_Msg_t& msg);
};

// 5: a record for the operation log (type 10) or the alarm log (any other type: the alarm kind).
struct LogRecordNotice {
    static constexpr int kId = MSG_GUI_LOG;
    static constexpr int kOperationType = 10;
    int devId = 0;
    int channel = 0;
    int type = kOperationType;
    int64_t time = 0;      // seconds since 1970
    bool filtered = false; // an alarm record written by the alarm filter
    QString text;          // the operation's description

    bool IsOperation() const { return type == kOperationType; }
    Inner_Msg_t Pack() const;
    static LogRecordNotice Unpack(const Inner_Msg_t& msg);
};

// 9: progress, end or failure of a remote play or download.
struct PlaybackEventNotice {
    static constexpr int kId = MSG_GUI_PLAYBACK_EVENT;
    int event = 0;
    int mode = 0; // the play's mode (by file, by time, download by file or by time)
    int playNo = 0;
    int value = 0; // the event's value (a position, a percentage)

    Inner_Msg_t Pack() const;
    static PlaybackEventNotice Unpack(const Inner_Msg_t& msg);
};

// 11: the LAN search started (family -1) or one plug-in family's search ended.
struct SearchResultNotice {
    static constexpr int kId = MSG_GUI_SEARCH_RESULT;
    int result = 0; // 0 done, -1 failed
    int count = 0;  // devices found
    int family = -1;

    Inner_Msg_t Pack() const;
    static SearchResultNotice Unpack(const Inner_Msg_t& msg);
};

// 160 (to the live module): open a device channel's live stream into a pane. The pane and its
// native window travel as values; the module draws into them until a 152 closes the pane.
struct OpenViewNotice {
    static constexpr int kId = MSG_RP_OPEN_VIEW;
    int devId = 0;
    int channel = 0;
    int streamType = 1;  // 1 main, 2 sub
    int wndKind = 0;     // WndKind of the window
    int pictureType = 0; // names the snapshot taken with capture
    void* pane = nullptr;
    uintptr_t nativeWindow = 0;
    bool capture = false; // a snapshot once the stream runs (reported by notification 16)
    int wndCode = 0;      // the window's code within its kind
    int stayTime = 0;     // alarm windows: the stay time of a copy kept until a login ends, else 0

    Inner_Msg_t Pack() const;
};

// 162 (to the live module): a snapshot of a channel's running live stream, named by the module.
struct CaptureNotice {
    static constexpr int kId = MSG_RP_CAPTURE;
    int devId = 0;
    int channel = 0;
    int captureKind = 0; // the picture type code that names the file
    int wndKind = 0;
    int pictureFormat = 0; // 0 JPEG, else BMP

    Inner_Msg_t Pack() const;
};

// ---- Requests and their answers ---------------------------------------------------------------

// 252-261: a PTZ request of a device channel, as its answer comes back with it.
struct PtzChannelRequest {
    int devId = 0;
    int channel = 0;
    int code = 0; // the command, function or speed (param[1]), by request id

    static PtzChannelRequest Unpack(const Inner_Msg_t& msg);
};

// 152: stop the stream of a pane (the senders do not wait for the answer).
struct CloseViewRequest {
    static constexpr int kId = MSG_RP_CLOSE_VIEW;
    // What the window says once the answer has emptied it (param[9]).
    enum Notice { kNoNotice = 0, kNoPreviewRight = 1 };
    static constexpr int kNoticeParam = 9;
    int devId = 0;
    int channel = 0;
    int wndCode = 0;
    bool stopRecording = false; // the pane's local recording ends with it
    int wndKind = 0;
    void* pane = nullptr;
    Notice notice = kNoNotice;

    Inner_Msg_t Pack() const;
};

// 202: log a device in; deferredKey names a message kept by the live handle
// (CRealPlayHandle::PutDeferredMessage) that the answer posts.
struct LoginRequest {
    static constexpr int kId = MSG_LOGIN_DEVICE;
    int devId = 0;
    bool forTour = false; // a failed login of the tour writes no log entry
    int deferredKey = 0;

    Inner_Msg_t Pack() const;
};

// 261: turn a PTZ channel to a preset.
struct PresetCallRequest {
    static constexpr int kId = MSG_PTZ_CONTROL;
    static constexpr int kGoToPreset = 11;
    int devId = 0;
    int channel = 0;
    int preset = 0;

    Inner_Msg_t Pack() const;
};

// 262 (get) and 263 (set): a configuration block of a device channel. The buffer travels by address
// and stays the caller's until the answer arrives.
struct DeviceConfigRequest {
    int devId = 0;
    int channel = 0;
    int command = 0; // the configuration command
    int value = 0;   // 262 only: the command's value
    void* buffer = nullptr;
    int selector = 0;

    Inner_Msg_t Pack(int id) const;
    static DeviceConfigRequest Unpack(const Inner_Msg_t& msg);
};
struct DeviceConfigAnswer {
    int id = 0;  // 262 or 263
    int seq = 0; // the request number
    int command = 0;
    void* buffer = nullptr; // the request's buffer, now filled (262) or read (263)
    int result = 0;

    static DeviceConfigAnswer Unpack(const Inner_Msg_t& request, const Inner_Msg_t& answer);
};

// 274: the network settings of a logged-in device; 275: the same for a device found by the LAN
// search. Both records travel inside the request; the answer carries the result.
struct NetSettingsRequest {
    LOGININFO login{};
    VG_NET_CONFIGURE net{};

    Inner_Msg_t Pack() const;
};
struct NetSettingsAnswer {
    int result = 0;
    LOGININFO login{};
    VG_NET_CONFIGURE net{};

    static NetSettingsAnswer Unpack(const Inner_Msg_t& request, const Inner_Msg_t& answer);
};
struct LanNetSettingsRequest {
    LOGININFO login{};
    VG_CONFIG_NET_COMMON net{};

    Inner_Msg_t Pack() const;
};
struct LanNetSettingsAnswer {
    int result = 0;
    LOGININFO login{};
    VG_CONFIG_NET_COMMON net{};

    static LanNetSettingsAnswer Unpack(const Inner_Msg_t& request, const Inner_Msg_t& answer);
};

// 402: the record query of a stored condition (CPlaybackStore) under its number.
struct RecordQueryRequest {
    int queryNo = 0;
    bool flag = false; // handed back with the answer for the page's handler

    Inner_Msg_t Pack() const;
};
struct RecordQueryAnswer {
    int queryNo = 0;
    bool flag = false;
    int result = 0; // 0: the result was merged into the store under queryNo

    static RecordQueryAnswer Unpack(const Inner_Msg_t& request, const Inner_Msg_t& answer);
};

// 403 open, 404 close, 405 pause, 406 seek of a remote play or download by its play number.
struct PlayControlAnswer {
    int id = 0;
    int playNo = 0;
    int mode = 0;
    int window = -1; // the playback window 0..8 the request named, -1 none
    int linked = -1; // close, pause and seek: the window linked to it, -1 none
    int result = 0;

    static PlayControlAnswer Unpack(const Inner_Msg_t& request, const Inner_Msg_t& answer);
};

Q_DECLARE_METATYPE(DeviceAlarmNotice)
Q_DECLARE_METATYPE(LogRecordNotice)
Q_DECLARE_METATYPE(PlaybackEventNotice)
Q_DECLARE_METATYPE(SearchResultNotice)
Q_DECLARE_METATYPE(DeviceConfigAnswer)
Q_DECLARE_METATYPE(NetSettingsAnswer)
Q_DECLARE_METATYPE(LanNetSettingsAnswer)
Q_DECLARE_METATYPE(RecordQueryAnswer)
Q_DECLARE_METATYPE(PlayControlAnswer)
