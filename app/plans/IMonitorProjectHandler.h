#pragma once
// What the tour executor (CProcessMonitorProject) does to the windows of live page 0: it never touches
// a video window itself but asks its handler, in this order of operations. CProjectCommandHandler is
// the program's handler on the live view's window records; tests give a fake.
//
// Threads: called by the executor on the thread it steps on (the GUI thread). Deleted only through the
// implementing class.
#include <QString>

class XMLChannel;

class IMonitorProjectHandler {
public:
    // True when the window shows something the tour did not open (anything but idle or tour video),
    // also when the window has no record: the tour leaves it alone.
    virtual bool IsWndBusy(int window) = 0;
    // Closes windows 0..count-1 and sets the live view to count windows; nothing for 0. Returns 0.
    virtual int ClearWnds(int count) = 0;
    // "device:channel" of what the window shows ("0:0" when closed); empty when it has no record.
    virtual QString GetWndChannel(int window) = 0;
    // Opens the channel's stream in the window as tour video; nothing when the window shows that
    // channel already. 0, or -1 when the window has no record.
    virtual int OpenChannel(const XMLChannel* channel, int window) = 0;
    // Not used by the executor; returns 0.
    virtual int Reserved(int, int, int, int) = 0;
    // Closes the window unless the operator opened exactly this device and channel in it. Returns 0.
    virtual int CloseWndUnless(int device, int channel, int window) = 0;

protected:
    ~IMonitorProjectHandler() = default;
};
