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

// The translated question asked before the program ends (exit, switch user, restart; questionKey its
// text key). The helper quits with the program and is started again at the next start only when
// System Config's "Start time record" is ticked, so while it records by plan the question says so
// first. Any thread (it reads the state under the context's lock).
QString ProgramEndQuestion(const char* questionKey);
