#pragma once
// The alarm video pop-up: when an alarm linkage passes (GUI notification 4), it shows the alarm's
// device and channel, type and handling time in its header and opens each linked channel in the pane
// the linkage names (75 panes, as many shown as the linkage asks), calls presets, takes snapshots,
// plays the alarm sound and puts sources on decoder outputs. A 1-second link timer closes each pane
// its stay time after its stream opened. "Stop Refresh" freezes it (new alarms change nothing);
// "Stop Popup" shows and sets the pop-up setting (CAppContext::bPopDialog) that decides whether the
// main window brings the window up. A linked channel the user may not preview never opens: its pane
// says the refusal (CRealPlayHandle::RefuseLiveView).
//
// Ownership: the main window creates the one instance with itself as parent and keeps it for the run;
// while it exists it is the logic layer's IAlarmVideoWindow port.
//
// Threads: everything runs on the GUI thread except ShowAlarmVideo(const AlarmLinkTask&), which the
// message-pump thread calls: it copies the task and its item and queues the showing to the GUI thread
// (the caller deletes its item afterwards). The window-state records of the panes (the application
// context's alarm-window table) are read and changed under CAppContext::LockWndStates(); device records
// are read before that lock is taken. The instance must outlive the message pump (the main window
// stops the pump before its children go).
#include <QTimer>
#include <cstdint>
#include <functional>

#include "CTitleDialog.h"
#include "IAlarmVideoWindow.h"
#include "PaneronTypes.h"

class AlarmLinkItem;
struct AlarmLinkTarget;
class AlarmSoundPlayer;
class CPaneron;
class LiveService;
class QCheckBox;
class QLabel;

class CAlarmVideoDlg : public CTitleDialog, public IAlarmVideoWindow {
    Q_OBJECT
public:
    // What the window takes from outside, so that a test can give its own; empty members mean the
    // program's: the clock (seconds since 1970) and the request for room on the picture drive
    // (CRecordIndex::RequestRecycle without waiting).
    struct Hooks {
        std::function<int64_t()> now;
        std::function<void()> makePictureRoom;
    };

    // live: the service whose window messages, titles and resets of window type 1 reach the panes
    // (null: none).
    explicit CAlarmVideoDlg(QWidget* parent, LiveService* live, Hooks hooks = Hooks());
    ~CAlarmVideoDlg() override;

    // Message-pump thread (the logic layer's port).
    void ShowAlarmVideo(const AlarmLinkTask& task) override;
    // GUI thread: the alarm and its linkage item (the caller's). 0 when handled; -1 without an item,
    // for an alarm the user may not hear of (UserRights::MayHearOfAlarm), while "Stop Refresh" is
    // checked, or for an unknown device, with nothing changed.
    int ShowAlarmVideo(int taskNo, int devId, int channel, int alarmType, AlarmLinkItem* item);
    // Stops the link timer (the main window's shutdown; the destructor too).
    void StopTimer();

signals:
    void sig_playSound(int nType);
    void sig_setShowWndNo(int count);

public slots:
    void slot_timerOut();
    void slot_playSound(int nType);
    void slot_setShowWndNo(int count);
    void slot_OnWndBtnClicked(int nWndIndex, Btn_type_EX btnType);
    void slot_SetMessage(int nWndNo, int nWndType, const QString& strMsg);
    void slot_SetWindTitle(int nWndNo, int nWndType, const QString& strMsg);
    void slot_resetWnd(int nWndIndex);
    void slot_Popup();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    int64_t Now() const;
    // "Stop Popup" checked exactly while the pop-up setting is off.
    void ShowPopupSetting();
    void OpenPane(int devId, int channel, int stayTime, int pane, bool capture, int pictureType, int stream);
    // The target's pane: opened, restarted or replaced, with its preset called.
    void ShowTarget(const AlarmLinkTarget& target, int alarmType, bool capture);
    void ClosePane(int pane);
    void TakeSnapshot(int devId, int channel, int pictureType);

    Hooks m_hooks;
    CPaneron* m_paneron = nullptr;
    QLabel* m_labAlarmStr = nullptr;
    QLabel* m_labAlarmType = nullptr;
    QLabel* m_labAlarmTime = nullptr;
    QCheckBox* m_cbkRefresh = nullptr;
    QCheckBox* m_ckbPopup = nullptr;
    QTimer m_linkTimer;
    AlarmSoundPlayer* m_sound = nullptr;
    LogicPort<IAlarmVideoWindow>::Registration m_port;
};
