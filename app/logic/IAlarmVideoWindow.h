#pragma once
// The alarm-video dialog as the live notification handling reaches it. The dialog sits above the
// logic layer, so it registers itself as a port (LogicPort<IAlarmVideoWindow>::Registration) while it
// exists; without one, alarm links open no video.
//
// Threads: registered on the GUI thread while no handler runs; ShowAlarmVideo is called on the message-pump
// thread. The implementation copies what it needs (the task and its item) and hands the showing to
// the GUI thread; the item belongs to the caller, who deletes it when the call returns.
#include "AlarmLinkTask.h"
#include "LogicPort.h"

class IAlarmVideoWindow {
public:
    virtual ~IAlarmVideoWindow() = default;
    // Shows the alarm (device, channel, kind, time) and opens the item's linked channels in panes.
    virtual void ShowAlarmVideo(const AlarmLinkTask& task) = 0;
};

ZORVIK_LOGIC_PORT(IAlarmVideoWindow);
