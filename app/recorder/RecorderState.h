#pragma once
// What the backup helper is doing, as its status reply tells the controller: recording by plan,
// paused by the controller, stopped because the backup folder's disk is full, or recording nothing
// for a reason the operator can mend: the plan it read names no channel it can record (no channel
// saved, none of a known device), its weekly plan holds no period, or the backup recording folder of
// Config.ini is not set or cannot be made or written.
enum class RecorderState { Recording, Paused, NoSpace, NoChannels, EmptyWeek, NoFolder };
