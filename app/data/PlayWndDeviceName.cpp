/*
 * Looks up a device's display name, by id or through a video window's record: its name, or its
 * address when the name is empty, copied out under the data manager's lock.
 */
#include "PlayWndDeviceName.h"

#include "CDataManager.h"
#include "CPlayWndInfo.h"
#include "FieldText.h"

bool GetPlayWndDeviceName(const CPlayWndInfo& window, QString* out)
{
    int devId = 0;
    {
        // The record's lock is not held while the data manager's is taken.
        std::lock_guard<std::recursive_mutex> lock(CPlayWndInfo::StateMutex());
        devId = window.lDevID;
    }
    return GetDeviceDisplayName(devId, out);
}

bool GetDeviceDisplayName(int devId, QString* out)
{
    const DeviceRef device(CDataManager::GetInstance()->GetDevice(devId));
    if (!device)
        return false;
    // A null out only checks that the device exists.
    if (out) {
        CDataManager::GetInstance()->Lock();
        const std::string name =
            device->szDevName[0] ? FieldString(device->szDevName) : FieldString(device->szDevIP);
        CDataManager::GetInstance()->Unlock();
        *out = QString::fromStdString(name);
    }
    return true;
}
