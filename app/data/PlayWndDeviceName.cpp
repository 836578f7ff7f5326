// The one member of the window-state record that asks the data manager; it lives in the data
// library because the foundation below it does not know the data manager.
#include "CDataManager.h"
#include "CPlayWndInfo.h"
#include "FieldText.h"

bool CPlayWndInfo::GetDeviceName(QString* out) const
{
    int devId = 0;
    {
        // The record's lock is not held while the data manager's is taken.
        std::lock_guard<std::recursive_mutex> lock(StateMutex());
        devId = lDevID;
    }
    const DeviceRef device(CDataManager::GetInstance()->GetDevice(devId));
    if (!device)
        return false;
    if (out) {
        CDataManager::GetInstance()->Lock();
        const std::string name =
            device->szDevName[0] ? FieldString(device->szDevName) : FieldString(device->szDevIP);
        CDataManager::GetInstance()->Unlock();
        *out = QString::fromStdString(name);
    }
    return true;
}
