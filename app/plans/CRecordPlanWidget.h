#pragma once
// The record-plan page (tab type 15): which channels the outside backup process records and when,
// and its Run button. Two views chosen on the left: channel management (the login device tree
// beside the channel tiles, CChannelWidget, with Save) and the weekly plan (CRecordTimeWidget).
// After either view saved, the page asks whether to restart the backup process so that it reads the
// new configuration (yes: sig_SendBackUpProgressInfo(4)) and writes an operation-log entry.
//
// The Run button shows the backup state of the application context (0 not started, 2 recording by
// plan, 3 paused, 4 stopped for lack of space, 5 running with a plan that records no channel, as the
// helper answered): a click asks to start the process with timed recording (state 0), to pause (2),
// to resume (3, 4) or to read the plan again (5) through the signals below, which the program
// connects to the main window's backup controller; the controller's sig_BackStatusChange() is
// connected to slot_ChangeBackUpBtn(), which sets the button back from the state after every command
// and every state the process reports. A click that starts or resumes a run first asks to save the
// channel or plan changes not saved yet, since the helper records what is saved (a resume after such
// a save has the helper read the plan again).
//
// GUI thread only. The page registry creates the page once, without a parent.
#include <QWidget>

class CChannelWidget;
class CIconButton;
class CLoginDeviceTree;
class CRecordTimeWidget;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

class CRecordPlanWidget : public QWidget {
    Q_OBJECT
public:
    explicit CRecordPlanWidget(QWidget* parent = nullptr);

    CChannelWidget* ChannelWidget() const { return m_channels; }
    CRecordTimeWidget* TimeWidget() const { return m_time; }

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

private:
    void BuildForm();
    // When the channel list or the weekly plan holds unsaved changes: asks whether to save them and
    // saves them on OK (without the restart question). True when something was saved.
    bool SaveBeforeRun();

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
    bool m_savingForRun = false; // SaveBeforeRun is saving
};
