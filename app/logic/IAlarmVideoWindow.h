#pragma once
// The alarm-video dialog as the live notification handling reaches it. The dialog sits above the
// logic layer, so the main window registers it here (SetAlarmVideoWindow) when it has one and
// unregisters it before it dies; without one, alarm links open no video.
//
// Threads: Set on the GUI thread while no handler runs; ShowAlarmVideo is called on the message-pump
// thread. The implementation copies what it needs (the task and its item) and hands the showing to
// the GUI thread; the item belongs to the caller, who deletes it when the call returns.
#include <atomic>

#include "AlarmLinkTask.h"

class IAlarmVideoWindow {
public:
    virtual ~IAlarmVideoWindow() = default;
    // Shows the alarm (device, channel, kind, time) and opens the item's linked channels in panes.
    virtual void ShowAlarmVideo(const AlarmLinkTask& task) = 0;
};

inline std::atomic<IAlarmVideoWindow*>& AlarmVideoWindowSlot()
{
    static std::atomic<IAlarmVideoWindow*> slot{nullptr};
    return slot;
}
inline void SetAlarmVideoWindow(IAlarmVideoWindow* window)
{
    AlarmVideoWindowSlot().store(window, std::memory_order_release);
}
// The registered dialog, or null.
inline IAlarmVideoWindow* GetAlarmVideoWindow()
{
    return AlarmVideoWindowSlot().load(std::memory_order_acquire);
}
