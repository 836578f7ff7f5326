#pragma once
// What the backup helper is doing, as its status reply tells the controller: recording by plan,
// paused by the controller, stopped because the backup folder's disk is full, or recording nothing
// because the plan it read names no channel it can record (no channel saved, none of a known device,
// or no folder to record into).
enum class RecorderState { Recording, Paused, NoSpace, NoChannels };
