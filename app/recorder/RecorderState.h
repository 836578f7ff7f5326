#pragma once
// What the backup helper is doing, as its status reply tells the controller: recording by plan,
// paused by the controller, or stopped because the backup folder's disk is full.
enum class RecorderState { Recording, Paused, NoSpace };
