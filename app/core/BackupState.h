#pragma once
// The shared backup state (CAppContext RunStateInfo::nBackupState): what the backup helper under the
// controller's care is doing, as its replies tell it. 1 is never set; pages treat it as paused.
#include <QString>

constexpr int kBackupStateNone = 0;      // no helper under control (never started, ended, quit)
constexpr int kBackupStateRecording = 2; // recording by plan
constexpr int kBackupStatePaused = 3;    // running, recording paused
constexpr int kBackupStateNoSpace = 4;   // running, recording stopped for lack of disk space
constexpr int kBackupStateNoChannel = 5; // running, but the plan it read records no channel
constexpr int kBackupStateEmptyWeek = 6; // running, but the weekly plan it read holds no period
constexpr int kBackupStateNoFolder = 7;  // running, but its recording folder is not set or unusable

// The ways the program ends while the backup helper may record by plan.
enum class ProgramEnd {
    Exit,       // the program ends
    Restart,    // the program ends and starts again, to the login
    SwitchUser, // the program ends and starts again for the next user's login
};

// The translated question asked before the program ends by that road ("Main.Are you sure to exit
// application?", "Main.Are you restarting?", "Main.Are you sure to switch user now?"). The helper
// quits with the program, and the main window starts it again after the next login, whoever logs in,
// only when System Config's "Start time record" is ticked (Basic/StartRecordPlan): so while it records
// by plan the question first says that recording stops and what follows on that road, as the setting
// stands. Any thread (it reads the state and the setting under the context's lock).
QString ProgramEndQuestion(ProgramEnd road);
