#pragma once
// The e-map dialog as the live notification handling reaches it: hot spots blink on alarms. The
// dialog sits above the logic layer, so it registers itself as a port
// (LogicPort<IEmapAlarmView>::Registration) while it exists.
//
// Threads: registered on the GUI thread while no handler runs; the operations are called on the
// message-pump thread and the implementation hands them to the GUI thread.
#include "LogicPort.h"

class IEmapAlarmView {
public:
    virtual ~IEmapAlarmView() = default;
    // The hot spot of the device channel starts (state 1) or stops (state 0) blinking; kindFlag is 1
    // for a video alarm, 0 for an alarm input.
    virtual void emapAlarm(int devId, int channel, int kindFlag, int state) = 0;
    // Stops every blinking hot spot of a device whose connection was lost.
    virtual void ClearDeviceAlarm(int devId, int alarmInputs) = 0;
};

ZORVIK_LOGIC_PORT(IEmapAlarmView);
