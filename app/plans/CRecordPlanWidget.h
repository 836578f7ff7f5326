#pragma once
// The record-plan page (tab type 15): which channels the outside backup process records and when,
// and its Run button. Two views chosen on the left: channel management (the login device tree
// beside the channel tiles, CChannelWidget, with Save) and the weekly plan (CRecordTimeWidget).
// After either view saved, the page asks whether to restart the backup process so that it reads the
// new configuration (yes: sig_SendBackUpProgressInfo(4)) and writes an operation-log entry.
//
// The Run button shows the backup state of the application context (BackupState.h, as the helper
// answered: not started, recording by plan, paused, or stopped with its reason: a full disk, no
// channel, an empty weekly plan, no writable recording folder; RunStateKey): a click asks to start
// the process with timed recording (state 0), to pause (2), to resume (3, 4) or to read the plan and
// the settings again (5, 6, 7) through the signals below, which the program connects to the main
// window's backup controller; the controller's sig_BackStatusChange() is connected to
// slot_ChangeBackUpBtn(), which sets the button back from the state after every command and every
// state the process reports. A click that starts or resumes a run first asks to save the channel or
// plan changes not saved yet, since the helper records what is saved (a resume after such a save has
// the helper read the plan again).
//
// Channel picks and plan times that differ from what is saved are asked about (saved, or dropped by
// reading the stores again) when the page is left: hidden by a switch to another tab or by its tab's
// closing, unless it is shown again at once; and when the main window asks its pages before the
// program ends or the user is switched (UnsavedPage), then without the restart question, as the
// helper ends with the program.
//
// GUI thread only. The page registry creates the page once, without a parent.
#include <QWidget>

#include "UnsavedPage.h"

class CChannelWidget;
class CIconButton;
class CLoginDeviceTree;
class CRecordTimeWidget;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

class CRecordPlanWidget : public QWidget, public UnsavedPage {
    Q_OBJECT
public:
    explicit CRecordPlanWidget(QWidget* parent = nullptr);

    CChannelWidget* ChannelWidget() const { return m_channels; }
    CRecordTimeWidget* TimeWidget() const { return m_time; }
    // The text key the state label shows for a backup state (BackupState.h).
    static const char* RunStateKey(int state);
    // The channel list or the weekly plan differs from what is saved.
    bool HasUnsavedChanges() const;
    // Before the program ends or the user is switched: the unsaved-change question, without the
    // restart question.
    void AskToSaveChanges() override;

signals:
    // 4: restart the backup process (the main window's backup-progress types).
    void sig_SendBackUpProgressInfo(int nType);
    // Run clicked in state 0: start the backup process, with timed recording.
    void sig_StartBackUpProcess(bool timeRecord);
    // Run clicked in state 2: pause timed recording.
    void sig_SendBackUpPause();
    // Run clicked in state 3: resume timed recording.
    void sig_SendBackUpStart();

public slots:
    void slot_tabclick();
    void slot_ChannelDouble(int devId, int channelNo);
    void slot_btnSaveclick();
    void slot_save();
    void slot_btnRunclick();
    void slot_ChangeBackUpBtn();

protected:
    void hideEvent(QHideEvent* event) override;
    // The first show reserves the room of the widest and tallest run state (ReserveRunStateRoom).
    void showEvent(QShowEvent* event) override;

private:
    // Why unsaved changes are asked about: before a run (Cancel keeps them on the page; the run makes
    // the helper read what was saved), when the page is left (Cancel drops them; a save offers the
    // restart once), before the program ends (Cancel drops them; no restart question).
    enum class AskFor { Run, Leave, End };

    void BuildForm();
    // When the channel list or the weekly plan holds unsaved changes: asks whether to save them and
    // saves them on OK, else keeps or drops them as `why` says. True when something was saved.
    bool AskToSave(AskFor why);
    // The restart question; yes emits sig_SendBackUpProgressInfo(4).
    void OfferRestart();
    // The state beside the Run button changes with the backup helper (running, paused, each reason it
    // stopped) and wraps in some languages: the left column takes the width, and the state's row the
    // height, of the largest of them, so that nothing on the page moves when the state changes.
    void ReserveRunStateRoom();

    QWidget* m_tabWidget = nullptr;
    QFrame* m_frame = nullptr;
    QLabel* m_labRun = nullptr;
    QPushButton* m_btnRun = nullptr;
    CIconButton* m_btnChannelManagement = nullptr;
    CIconButton* m_btnRecordPlan = nullptr;
    QStackedWidget* m_stack = nullptr;
    CLoginDeviceTree* m_tree = nullptr;
    CChannelWidget* m_channels = nullptr;
    QPushButton* m_btnSave = nullptr;
    CRecordTimeWidget* m_time = nullptr;
    bool m_runStateRoomReserved = false;
    bool m_quietSave = false; // AskToSave is saving: the views' sig_save() asks no restart
    int m_quietSaves = 0;     // the views saved while m_quietSave was set
};
