#pragma once
// The device name a video window or an event row shows, looked up in the data manager. It lives in
// the data library because the window-state record (CPlayWndInfo, in the foundation below) does not
// know the data manager.
#include <QString>

class CPlayWndInfo;

// The name of the window's device (its address when the name is empty); false, out unchanged, when
// the data manager has no such device. The device id is read under the record lock, which is released
// before the data manager's lock is taken. Any thread.
bool GetPlayWndDeviceName(const CPlayWndInfo& window, QString* out);

// The name of the stored device (its address when the name is empty); false, out unchanged, when the
// data manager has no such device. Any thread.
bool GetDeviceDisplayName(int devId, QString* out);
