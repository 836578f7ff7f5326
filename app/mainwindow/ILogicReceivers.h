#pragma once
// The receivers that the logic-message dispatcher routes answers and notifications to. The main window
// implements them (forwarding to the live-view handle, the pages and its own services); tests record
// them.
//
// Threads: the "pump" group runs on the message-pump thread and must never touch a widget. The "GUI"
// group is always called on the GUI thread: the dispatcher hands each of those calls over through the
// event queue of its GUI object, so a receiver there may use widgets and the page registry freely (a
// page that does not exist drops the call).
#include <QString>

#include "Inner_Msg_t.h"
#include "QuenSDK.h"

class ILogicReceivers {
public:
    virtual ~ILogicReceivers() = default;

    // ---- pump thread -------------------------------------------------------------------------
    // Live-view answers (152-159, 202, 272, 352, 353) and notifications (1, 3, 4, 6, 7, 8, 12, 13, 16).
    virtual void RealPlayAck(const Inner_Msg_t& request, const Inner_Msg_t& response) = 0;
    virtual void RealPlayNotify(const Inner_Msg_t& msg) = 0;
    // Configuration answers 264-271 and 273.
    virtual void ConfigureAck(const Inner_Msg_t& request, const Inner_Msg_t& response) = 0;
    // Notification 2, queued for the alarm filter.
    virtual void AddAlarm(const Inner_Msg_t& msg) = 0;
    // Notification 10: the device's record changed at login.
    virtual void SaveDevice(int devId) = 0;
    // Notification 5: an operation-log record (param[1] 10) or an alarm-log record.
    virtual void InsertOperateInfo(const Inner_Msg_t& msg) = 0;
    virtual void InsertAlarmInfo(const Inner_Msg_t& msg) = 0;

    // ---- GUI thread --------------------------------------------------------------------------
    // PTZ answers 252-257 and 259-261 for the live view's PTZ panel.
    virtual void PtzAck(const Inner_Msg_t& request, const Inner_Msg_t& response) = 0;
    // Answers 262/263 for the device-configuration page: request number, param[7], param[4], result.
    virtual void CfgGetResult(int seq, int command, int channel, int result) = 0;
    virtual void CfgSetResult(int seq, int command, int channel, int result) = 0;
    // Answer 274 (network settings of a logged-in device) and 275 (over the LAN search); both records
    // travel by value.
    virtual void ChangeDevInfoResult(int result, const LOGININFO& login, const VG_NET_CONFIGURE& net) = 0;
    virtual void ChangeOverNetDevInfoResult(int result, const LOGININFO& login,
                                            const VG_CONFIG_NET_COMMON& net) = 0;
    // Answers 402-406 and notification 9 for the playback page.
    virtual void PlaybackAck(const Inner_Msg_t& request, const Inner_Msg_t& response) = 0;
    virtual void PlaybackNotify(const Inner_Msg_t& msg) = 0;
    // Notification 11: result, family (-1 start), count.
    virtual void SearchResult(int result, int family, int count) = 0;
    // A notice (the record's folder and file name, a written file).
    virtual void ShowTip(const QString& text) = 0;
    // Notification 15: a message in live window 0..74 or in playback window 0..8.
    virtual void SetLiveWndMessage(int window, const QString& text) = 0;
    virtual void SetPlaybackWndMessage(int window, const QString& text) = 0;
    // Notification 17.
    virtual void UpdateDevice(long devId) = 0;
    // Notifications 14 and 18 for the active live window.
    virtual void SetVoice(int volume) = 0;
    virtual void SetColor(int brightness, int contrast, int saturation, int hue) = 0;
};
