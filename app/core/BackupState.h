#pragma once
// The shared backup state (CAppContext RunStateInfo::nBackupState): what the backup helper under the
// controller's care is doing, as its replies tell it. 1 is never set; pages treat it as paused.
constexpr int kBackupStateNone = 0;      // no helper under control (never started, ended, quit)
constexpr int kBackupStateRecording = 2; // recording by plan
constexpr int kBackupStatePaused = 3;    // running, recording paused
constexpr int kBackupStateNoSpace = 4;   // running, recording stopped for lack of disk space
constexpr int kBackupStateNoChannel = 5; // running, but the plan it read records no channel
