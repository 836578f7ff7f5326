#pragma once
// The main window's emitters: operations that the GUI-side handles of the logic layer and some pages
// call to reach the pages that connected themselves to the main window. Each emits one signal with
// its arguments unchanged (resetWnd and EnableRefresWnd choose the signal by window type). Also the
// notice service (showTipMessage) and the receivers that the main window itself keeps for two of
// these signals (painting of the device-configuration and e-map pop-up video windows).
//
// Threads: the emitters may be called on any thread; the object lives on the GUI thread, so a signal
// emitted on the message-pump thread reaches the GUI receivers queued (a copy of every argument, also
// of sig_OnLogicMsgNotify's message). The slots run on the GUI thread.
//
// The frame connects every signal to its own signal of the same signature (RelaySignals) and, where
// the pop-ups exist, sig_showAlarmVideoDlg and sig_ShowEmap to the slots that show them. The notice
// and the two repaint switches are already connected here: the frame connects no slot of its own to
// its twins of sig_showTipMessage, sig_CFGEnableRefresWnd and sig_EmapEnableRefresWnd.
#include <QObject>
#include <QPointer>
#include <QString>

#include "Inner_Msg_t.h"
#include "PaneronTypes.h"

class CAlarmEventDialog;
class CPlayWndInfo;
class QWidget;

class FrameEmitters : public QObject {
    Q_OBJECT
public:
    // Window types of resetWnd and EnableRefresWnd.
    enum WndType { kLiveWnd = 0, kAlarmWnd = 1, kPlaybackWnd = 2, kConfigWnd = 4, kEmapWnd = 5 };

    explicit FrameEmitters(QObject* parent = nullptr);

    // The parent of the notices (the main window). Without one a notice has no parent.
    void SetNoticeParent(QWidget* parent);
    // The floating alarm badge and the window whose title bar shows the alarm count; neither owned.
    void SetAlarmBadge(CAlarmEventDialog* badge, QWidget* window);

    // GUI thread (the system configuration after saving): shows the badge when the context's
    // Alarm/EventDialog setting is on, else hides it.
    void RefreshEventDialog();
    // GUI thread (the event page when an alarm row is added): the badge's count and the window's
    // title bar are repainted.
    void RefreshAlarmCount();

    void startReconnectTimer();
    void SetWndMessage(int wnd, int wndType, const QString& text);
    void SetWndTitle(int wnd, int wndType, const QString& text);
    void OnLogicMsgNotify(Inner_Msg_t& msg);
    void setActiceWnd(int wnd);
    void SetFunctionParam(int wnd, int value);
    // Type 0 sig_resetWnd, 1 sig_resetAlarmWnd, others nothing.
    void resetWnd(int wnd, int wndType);
    void freshRtMonitor(int wnd);
    void RefreshWndBtnStatus(CPlayWndInfo* info);
    void SetWndBtnState(int wnd, Btn_type_EX button, int state);
    // Type 0 live, 2 playback, 4 device configuration, 5 e-map; others nothing.
    void EnableRefresWnd(int wnd, bool enable, int wndType);
    void ChangeShowWnd(int count);
    // sig_showAlarmVideoDlg(true).
    void showAlarmVideoDlg();
    void ShowEmap();
    void SetToolBtnEnable(bool a, bool b);
    void updateCmbTourPlan();
    // A notice with the translation of text: when show is true, sig_showTipMessage(text, type), which
    // builds the notice on the GUI thread.
    void showTipMessage(const QString& text, bool show, int type);

public slots:
    // GUI thread: a new sliding notice (its own each call) with one line, the translation of text, of
    // the kind type (CHintDialog::addHint), shown at once.
    void slot_showTipMessage(const QString& text, int type);
    // GUI thread: switches the painting of the device-configuration page's video window on or off (the
    // window number is not read); nothing without a pane.
    void slot_CFGEnableRefresWnd(int wnd, bool enable);
    // GUI thread: the same for e-map pop-up window wnd (0 or 1; others nothing).
    void slot_EmapEnableRefresWnd(int wnd, bool enable);

signals:
    void sig_startReconnectTimer();
    void sig_SetWndTitle(int wnd, int wndType, QString text);
    void sig_SetWndMessage(int wnd, int wndType, QString text);
    void sig_OnLogicMsgNotify(Inner_Msg_t msg);
    void sig_resetWnd(int wnd);
    void sig_resetAlarmWnd(int wnd);
    void sig_freshRtMonitor(int wnd);
    void sig_RefreshWndBtnStatus(CPlayWndInfo* info);
    void sig_SetWndBtnState(int wnd, Btn_type_EX button, int state);
    void sig_setActiceWnd(int wnd);
    void sig_SetFunctionParam(int wnd, int value);
    void sig_EnableRefresWnd(int wnd, bool enable);
    void sig_PlaybackEnableRefresWnd(int wnd, bool enable);
    void sig_CFGEnableRefresWnd(int wnd, bool enable);
    void sig_EmapEnableRefresWnd(int wnd, bool enable);
    void sig_showTipMessage(QString text, int type);
    void sig_ChangeShowWnd(int count);
    void sig_showAlarmVideoDlg(bool show);
    void sig_ShowEmap();
    void sig_SetToolBtnEnable(bool a, bool b);
    void sig_updateCmbTourPlan();

private:
    QPointer<QWidget> m_noticeParent;
    QPointer<CAlarmEventDialog> m_badge;
    QPointer<QWidget> m_badgeWindow;
};
